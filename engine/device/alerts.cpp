#include "engine/device/alerts.h"

#include <SDL.h>

#include "engine/app/desktop.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine::device {
namespace {

struct OpenAlert {
  Alert alert;
  AlertListener listener;
};

struct Alerts {
  std::shared_ptr<AlertPresenter> presenter;
  std::vector<OpenAlert> open;
  // Counts across engines, so an old id never names a new alert.
  static inline uint64_t next_id = 0;
};

Alerts& alerts() { return engine().service<Alerts>(); }

// The desktop window's dialog until the app installs a presenter of its own: modal over the
// window, answered at once. Headless runs and tests never get it (no real window, manual clock).
class SystemDialogPresenter : public AlertPresenter {
 public:
  void present(const Alert& a) override {
    app::App* app = app::current_app();
    if (!app || engine().manual_clock() || app->options().headless) return;
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (size_t i = 0; i < a.buttons.size(); ++i)
      buttons.push_back({0, static_cast<int>(i + 1), a.buttons[i].c_str()});
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_INFORMATION;
    data.window = app->window().sdl();
    data.title = a.title.c_str();
    data.message = a.message.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    int chosen = -1;
    if (SDL_ShowMessageBox(&data, &chosen) != 0) {
      log_line(std::string("alert: no dialog: ") + SDL_GetError());
      return;  // stays open for whoever answers it
    }
    if (chosen >= 1)
      answer_alert(a.id, chosen);
    else
      cancel_alert(a.id);
  }
};

// Takes the alert off the screen and delivers its answer on the next frame's completions.
bool close_alert(AlertId id, json event) {
  Alerts& a = alerts();
  auto it = std::find_if(a.open.begin(), a.open.end(),
                         [id](const OpenAlert& o) { return o.alert.id == id; });
  if (it == a.open.end()) return false;
  AlertListener fn = std::move(it->listener);
  a.open.erase(it);
  if (auto p = a.presenter) guarded("alert presenter", [&] { p->dismiss(id); });
  if (fn)
    engine().post([fn = std::move(fn), event = std::move(event)] {
      guarded("alert listener", [&] { fn(event); });
    });
  return true;
}

}  // namespace

void set_alert_presenter(std::shared_ptr<AlertPresenter> presenter) {
  alerts().presenter = std::move(presenter);
}

AlertId show_alert(const std::string& title, const std::string& message,
                   const std::vector<std::string>& buttons, AlertListener listener) {
  Alerts& a = alerts();
  Alert alert{AlertId{++Alerts::next_id}, title, message, buttons};
  a.open.push_back({alert, std::move(listener)});
  if (!a.presenter && app::current_app() && !engine().manual_clock())
    a.presenter = std::make_shared<SystemDialogPresenter>();
  if (auto p = a.presenter) guarded("alert presenter", [&] { p->present(alert); });
  return alert.id;
}

bool answer_alert(AlertId id, int index) {
  for (const auto& o : alerts().open)
    if (o.alert.id == id) {
      if (index < 1 || index > static_cast<int>(o.alert.buttons.size())) return false;
      return close_alert(id, {{"name", "completion"}, {"action", "clicked"}, {"index", index}});
    }
  return false;
}

bool cancel_alert(AlertId id) {
  return close_alert(id, {{"name", "completion"}, {"action", "cancelled"}});
}

std::vector<Alert> open_alerts() {
  std::vector<Alert> out;
  for (const auto& o : alerts().open) out.push_back(o.alert);
  return out;
}

}  // namespace engine::device
