#include "engine/device/alerts.h"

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
