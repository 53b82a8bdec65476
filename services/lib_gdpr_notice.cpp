/*
 * Fetches a privacy text over HTTP and shows it as a strip until it is closed, times out or its
 * scene hides. load() runs init() once, which sends the request unless the seen file exists and
 * ties destroy() to the hiding of the current scene. on_answer() turns a usable answer into a
 * Strip, whose create() draws it, fades it in and leads to the seen mark. Request, frame listener
 * and strip live in one shared State, so an old strip must be destroyed before a new one is
 * created.
 */
#include "services/lib_gdpr_notice.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/device/device.h"
#include "engine/display/display.h"
#include "engine/display/stage.h"
#include "engine/net/net.h"
#include "engine/scene/scene.h"
#include "lib_ads/lib_ads_v2.h"
#include "runtime/globals.h"
#include "runtime/lib_system_ui.h"
#include "runtime/settings.h"
#include "runtime/utils.h"
#include "services/service_util.h"
#include "shell/parental_gate.h"

namespace services::lib_gdpr_notice {

namespace {

constexpr double kFontSize = 10;
constexpr double kLineGap = 3;
constexpr double kFadeMs = 50;

void debug(const std::string& text) {
  if (runtime::setting_true("debug")) engine::log_line("LIB_GDPR_NOTICE: " + text);
}

// The module's state in the running engine.
struct State {
  bool loaded = false;
  bool active = false;
  engine::net::RequestId request{};
  std::shared_ptr<Strip> notice;
  engine::ListenerId raise{};
  engine::ListenerId scene_hook{};
};
State& state() { return engine::engine().service<State>(); }

void stop_raise() {
  auto& s = state();
  if (s.raise) engine::engine().frames().remove(s.raise);
  s.raise = {};
}

void write_mark() {
  debug("Save localy");
  runtime::utils::saveTable(json{{"seen", true}}, kSeenFile);
}

// The configured id wins; otherwise the last dotted part of the sku is used, so
// "com.studio.puzzle" gives "puzzle" and a sku without a dot is taken whole.
std::string app_name() {
  auto id = runtime::setting<std::string>("more_games_app_id", "");
  if (!id.empty()) return id;
  auto sku = runtime::setting<std::string>("sku", "");
  if (!sku.empty()) {
    auto dot = sku.rfind('.');
    return dot == std::string::npos ? sku : sku.substr(dot + 1);
  }
  debug("ERROR NO APP NAME");
  return "no_name";
}

std::string default_page() {
  return "https://" +
         runtime::setting<std::string>("website_host", runtime::settings::kWebsiteHost) +
         "/privacy-policy.shtml";
}

// Missing, null and non-numeric service fields all become 0, and so does NaN, which would upset
// the clamp in create().
double finite_or_zero(const json& v) {
  return v.is_number() && std::isfinite(v.get<double>()) ? v.get<double>() : 0;
}

// A report: its answer is only looked at for the open report.
void send_report(const std::string& action, std::function<void(bool ok)> done = {}) {
  const std::string url = request_url() + "&action=" + action;
  debug((action == "open" ? "OPEN: " : "CLOSE: ") + url);
  engine::net::request(url, [done](const engine::net::Response& r) {
    if (done) done(!r.is_error && r.status >= 200 && r.status < 300);
  });
}

void on_answer(const engine::net::Response& r) {
  auto& s = state();
  s.request = {};
  if (!s.active) {
    debug("Not initialized on callback");
    return;
  }
  // Only a 2xx answer is the service's word; any other is treated like a lost connection.
  if (r.is_error || r.status < 200 || r.status >= 300) {
    // No seen mark is written on a failure, so the next process asks again.
    debug("data download error!");
    return;
  }
  debug("data: " + r.body);
  json data = json::parse(r.body, nullptr, false);
  if (data.is_discarded() || !data.is_object()) return;
  if (!data.contains("t") || !data["t"].is_string()) return;
  const std::string t = data["t"].get<std::string>();
  if (t == "e") {
    debug("Not in EU");
    write_mark();
    return;
  }
  // The local copy keeps the old strip alive while its on_destroy() resets s.notice. Destroying it
  // before create() matters too, because on_destroy() removes the shared frame listener and would
  // otherwise remove the new strip's.
  if (auto old = s.notice) old->destroy();
  runtime::ObjectOptions o;
  auto strip = runtime::new_object_of<Strip>(o, &engine::stage().root());
  strip->text = t;
  strip->close_time = std::max(0.0, finite_or_zero(data.value("ttc", json())));
  strip->y_offset = finite_or_zero(data.value("y", json()));
  const json pp = data.value("pp", json());
  strip->privacy_url = pp.is_string() && link_allowed(pp.get<std::string>(), {"https", "http"})
                           ? pp.get<std::string>()
                           : default_page();
  strip->notify = finite_or_zero(data.value("n", json())) > 0;
  s.notice = strip;
  strip->create();
}

}  // namespace

double Strip::height_for(size_t n) { return static_cast<double>(n) * (kFontSize + kLineGap) + 10; }

std::vector<double> Strip::line_offsets(size_t n) {
  const double h = height_for(n);
  // Strips lower than 26 get a larger b, which moves the text down. For one line h is 23, b is 13
  // and the offset is 6.5 - 6.5 = 0; for two lines b is 10 and the offsets are -8 and 5.
  const double b = h < 26 ? 10 + (26 - h) : 10;
  std::vector<double> out;
  for (size_t i = 1; i <= n; ++i)
    out.push_back(b / 2 + (static_cast<double>(i) - 1 - static_cast<double>(n) / 2) *
                              (kFontSize + kLineGap));
  return out;
}

void Strip::create() {
  auto& g = runtime::globals();
  if (g.lib_ads) g.lib_ads->hide_banner();
  // Only one listener id is stored, so an earlier listener goes first; overwriting its id would
  // leave it running with no way to remove it.
  stop_raise();
  // The callbacks below hold a weak pointer: they do not keep the strip alive and do nothing once
  // it is gone.
  std::weak_ptr<GameObject> self = weak();
  state().raise = engine::engine().frames().add([self](const engine::FrameEvent&) {
    if (auto s = self.lock()) s->to_front();
  });

  // The separator is the two characters backslash and n, not a line break. Text without it, even
  // empty text, gives one line, so n is at least 1.
  const auto lines = my_split(text, "\\n");
  const size_t n = lines.size();
  const double h = height_for(n);
  const auto& screen = engine::screen();
  const double W = screen.actual_content_width;
  const double inset = runtime::setting<std::string>("orientation", "") == "landscape"
                           ? 0
                           : runtime::utils::get_safe_offset("portrait");
  // The strip stays on the screen whatever offset the service sends.
  const double visible_h = screen.actual_content_height;
  // The inner max keeps the upper bound from falling below 0, since std::clamp needs ordered
  // bounds. With a visible height of 480, one line and no inset the bound is 457, so an offset of
  // 1000 becomes 457.
  const double y = std::clamp(y_offset, 0.0, std::max(0.0, visible_h - h - inset));
  set_position(screen.centre_x, screen.origin_y + y + inset + h / 2);

  auto bg = engine::display::new_rect(this, 0, 0, W, h);
  bg->set_fill_color(0, 0, 0, 0.6);
  bg->add_touch_listener([self](const engine::TouchEvent& e) {
    auto s = std::static_pointer_cast<Strip>(self.lock());
    if (s && e.phase == engine::TouchPhase::Ended && !s->clicked) {
      const std::string url = s->privacy_url;
      shell::parental_gate::show_dialog({[url] {
                                           runtime::lib_system_ui::show_alert(
                                               "Confirm",
                                               "Would you like to visit our Privacy Policy webpage?",
                                               {"No", "Yes"}, [url](const json& ev) {
                                                 // Button indexes count from 1, so 2 is "Yes"; an
                                                 // event without an index gives 0 and opens nothing.
                                                 if (ev.value("action", "") == "clicked" &&
                                                     ev.value("index", 0) == 2)
                                                   runtime::utils::state().open_url(url);
                                               });
                                         },
                                         nullptr});
    }
    return true;
  });
  items["bg"] = bg;

  auto close_button = engine::display::new_image(this, "images/gdpr_notice/cancel.png", 25, 25);
  close_button->set_position(W / 2 - 13 - runtime::utils::get_safe_offset(), -h / 2 + 13);
  close_button->add_touch_listener([self](const engine::TouchEvent& e) {
    auto s = std::static_pointer_cast<Strip>(self.lock());
    // Acting on Began sets clicked before the touch ends, so the background's Ended handler opens
    // no dialog for a press on this button.
    if (s && e.phase == engine::TouchPhase::Began && !s->clicked) {
      s->clicked = true;
      s->close();
    }
    return true;
  });
  items["close"] = close_button;

  const auto offsets = line_offsets(n);
  std::vector<std::shared_ptr<engine::Text>> texts;
  double widest = 0;
  for (size_t i = 0; i < n; ++i) {
    auto line = engine::display::new_text(this, lines[i], 0, offsets[i],
                                          {"native.systemFontBold", kFontSize});
    line->set_text_color(1, 1, 1);
    widest = std::max(widest, line->width());
    items["line" + std::to_string(i + 1)] = line;
    texts.push_back(line);
  }
  // All lines take the scale of the widest so they keep one size: with W 320 and a widest line of
  // 400 it is 290 / 400 = 0.725.
  if (widest > W - 30)
    for (auto& t : texts) t->set_scale((W - 30) / widest, (W - 30) / widest);

  set_alpha(0);
  engine::TweenParams fade;
  fade.props = {{"alpha", 1}};
  fade.time = kFadeMs;
  fade.easing = "inSine";
  // The mark depends on the strip having faded in, not on its being closed. When reports are
  // wanted it waits for a 2xx answer to the open report, so a failed report leaves the notice due
  // again in the next process.
  fade.on_complete = [self] {
    auto s = std::static_pointer_cast<Strip>(self.lock());
    if (!s) return;
    if (s->notify)
      send_report("open", [](bool ok) {
        if (ok) write_mark();
      });
    else
      write_mark();
  };
  transition = engine::engine().tweens().to(weak_from_this(), fade);

  if (close_time > 0)
    timer = engine::engine().timers().after(close_time, [self] {
      if (auto s = std::static_pointer_cast<Strip>(self.lock())) s->close();
    });
}

void Strip::close() {
  // The button and the timer can both lead here; cancelling first leaves one tween driving alpha,
  // and the end of the latest fade destroys the strip.
  cancel_transition();
  std::weak_ptr<GameObject> self = weak();
  engine::TweenParams fade;
  fade.props = {{"alpha", 0}};
  fade.time = kFadeMs;
  fade.easing = "outSine";
  fade.on_complete = [self] {
    if (auto s = self.lock()) s->destroy();
  };
  transition = engine::engine().tweens().to(weak_from_this(), fade);
}

void Strip::on_destroy() {
  stop_raise();
  auto& g = runtime::globals();
  // The banner policy decides whether the banner comes back; the strip only lets go of it.
  if (g.lib_ads) g.lib_ads->keep_banner_hidden = false;
  if (notify) send_report("close");
  auto& s = state();
  if (s.notice.get() == this) s.notice.reset();
}

std::string request_url() {
  const auto scheme = runtime::setting<std::string>("network_mode", "https://");
  return (scheme.empty() ? std::string("https://") : scheme) +
         runtime::setting<std::string>("gdpr_host", runtime::settings::kGdprHost) + kPath +
         query({{"store", runtime::utils::text_form(runtime::globals().mivoka_settings.value(
                              "targetPlatform", json("")))},
                {"app", app_name()},
                {"bid", engine::device::info().bundle_id},
                {"fv", runtime::setting<bool>("showAds", false) ? "0" : "1"}});
}

std::vector<std::string> my_split(const std::string& text, const std::string& separator,
                                  std::vector<std::string> list) {
  // Searching for an empty separator would match at the same position for ever.
  if (separator.empty()) {
    list.push_back(text);
    return list;
  }
  size_t from = 0;
  for (size_t at = text.find(separator); at != std::string::npos;
       at = text.find(separator, from)) {
    list.push_back(text.substr(from, at - from));
    from = at + separator.size();
  }
  list.push_back(text.substr(from));
  return list;
}

void get_remote_data() {
  auto& s = state();
  // on_answer() clears s.request without checking which request answered, so an older one must not
  // stay pending.
  if (s.request) engine::net::cancel(s.request);
  const std::string url = request_url();
  debug("get_remote_data()");
  debug("URL: " + url);
  s.request = engine::net::request(url, on_answer);
}

void init() {
  auto& s = state();
  debug("init()");
  debug("xxxxxxx boundle_id : " + engine::device::info().bundle_id);
  debug(std::string("xxxxxxx full_version : ") +
        (runtime::setting<bool>("showAds", false) ? "0" : "1"));
  // Must come before the request, since on_answer() ignores answers while the module is inactive.
  s.active = true;
  if (!runtime::utils::fileExists(kSeenFile)) get_remote_data();
  const std::string current = engine::scenes().current_name();
  if (current.empty()) {
    debug("ERROR NO SCENE");
    return;
  }
  if (s.scene_hook) engine::scenes().remove_observer(s.scene_hook);
  s.scene_hook = engine::scenes().add_observer([current](const engine::SceneEvent& e) {
    if (e.type == engine::SceneEventType::Hide && e.phase == engine::ScenePhase::Will &&
        e.scene == current && !e.overlay)
      destroy();
  });
}

// Can be called repeatedly, as the ids and the pointer are emptied. Unlike close(), it removes the
// strip without a fade.
void destroy() {
  auto& s = state();
  debug("destroy()");
  s.active = false;
  if (s.request) engine::net::cancel(s.request);
  s.request = {};
  if (auto n = s.notice) n->destroy();
  s.notice.reset();
  stop_raise();
}

std::shared_ptr<Strip> notice() { return state().notice; }

void load() {
  auto& s = state();
  if (s.loaded) return;
  // Not reset by destroy(), so a later load() does not start the module again.
  s.loaded = true;
  init();
}

}  // namespace services::lib_gdpr_notice
