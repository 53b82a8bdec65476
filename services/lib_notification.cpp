/*
 * Schedules local reminders through one of two back-ends, a reminder plugin that load() picks or
 * the platform service that start() switches on, and keeps its progress in one State. init()
 * checks that reminders are enabled and that the start gate is open, then start() sets a timer
 * that runs register_notifications(). That call cancels the earlier schedule, draws texts and
 * hands each to schedule_step(). start() also installs on_system_event(), which registers again
 * after a long absence.
 */
#include "services/lib_notification.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "engine/core/engine.h"
#include "engine/device/notifications.h"
#include "engine/input/input.h"
#include "runtime/globals.h"
#include "runtime/start.h"
#include "runtime/utils.h"

namespace services::lib_notification {

namespace {

using runtime::utils::text_form;

constexpr const char* kTag = "LIB_NOTIFICATION";
const std::string kDashes(40, '-');

void debug(const std::string& text) { runtime::utils::debug_line(kTag, text); }

double now() { return engine::engine().epoch_seconds(); }

// Only a JSON true counts; a missing key, 1 or "true" reads as false.
bool session_true(const char* key) {
  const json& s = runtime::globals().session;
  return s.is_object() && s.contains(key) && s[key] == json(true);
}

std::string whole(double seconds) { return text_form(json(std::floor(seconds))); }

std::string local_time(double epoch) {
  std::time_t t = static_cast<std::time_t>(epoch);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

// The iOS start gate: held back until the start delay has passed since this process's first
// unblocked attempt, unless the player has passed it once already.
bool gate_allows() {
  auto& s = state();
  // With a start delay of 60, a first attempt at second 1000 is refused, as is one at 1030; one at
  // 1060 passes. No timer waits for this, so another call to init() is needed once the delay is
  // over.
  if (!(s.start_delay > 0 && s.store == "itunes" && !session_true("notifications_alert_shown")))
    return true;
  if (runtime::globals().notifications_init_blocked) {
    debug("notifications_init_blocked");
    return false;
  }
  const double t = now();
  if (!s.gate_first_attempt) s.gate_first_attempt = t;
  const double elapsed = t - *s.gate_first_attempt;
  if (elapsed >= s.start_delay) {
    runtime::globals().session["notifications_alert_shown"] = true;
    runtime::utils::saveSession();
    debug("Init allowed: " + whole(elapsed) + " / " + text_form(json(s.start_delay)));
    return true;
  }
  debug("Init not allowed at this time: " + whole(elapsed) + " / " + text_form(json(s.start_delay)));
  return false;
}

void start(const InitOptions& opts) {
  auto& s = state();
  s.initialized = true;
  debug("Notifications initialized");
  double delay = 0;
  if (s.store == "itunes" && !s.simulator) {
    s.ios_service = true;
    engine::device::set_badge(0);
    delay = 1000;
  }
  if (s.smart) {
    // The smart module is not part of this build: its entry stays empty.
    debug("load smart notifications");
  } else {
    debug("smart notifications disabled");
  }
  // A caller's delay replaces the default, which is 1000 ms on the iOS store outside the simulator
  // and 0 otherwise.
  if (opts.register_delay) delay = *opts.register_delay;
  if (!opts.dont_register) {
    if (s.register_timer) engine::engine().timers().cancel(s.register_timer);
    s.register_timer = engine::engine().timers().after(delay, [] {
      state().register_timer = {};
      register_notifications();
    });
  } else {
    debug("init - auto register disabled");
  }
  // Leaves a single listener; two would register twice on one resume.
  if (s.system_listener) engine::input().remove_system_listener(s.system_listener);
  s.system_listener = engine::input().add_system_listener(on_system_event);
}

void schedule_step(size_t slot, const json& def, double delay) {
  auto& s = state();
  debug(kDashes);
  debug("Setting notification " + std::to_string(slot) + " to show in " + text_form(json(delay)) +
        " sec. with options >>> " + def.dump());
  // Stays null when neither back-end is active: the step is then only logged. The plugin receives
  // text and delay, the platform service the whole definition.
  json id;
  const std::string alert = def.value("alert", "");
  if (s.plugin) {
    id = s.plugin.call("schedule_notification", json{{"text", alert}, {"delay", delay}});
  } else if (s.ios_service) {
    if (auto n = engine::device::schedule_notification(delay, def)) id = *n;
  }
  debug("Notification " + std::to_string(slot) + " set / id: " + text_form(id) +
        " / time: " + local_time(now() + delay) + " / alert: " + alert);
  debug(kDashes);
}

}  // namespace

State& state() { return engine::engine().service<State>(); }

// register_notifications() indexes this list by slot, so both branches must give at least kSlots
// entries. Debug slots are due after 20, 40 and so on up to 320 s.
std::vector<double> time_def() {
  if (runtime::setting_true("debug")) {
    std::vector<double> out;
    for (size_t i = 1; i <= kSlots; ++i) out.push_back(static_cast<double>(i) * 20);
    return out;
  }
  const double hour = 3600, day = 86400;
  return {hour,    6 * hour, 12 * hour, day,      2 * day,  3 * day,  4 * day,  5 * day,
          6 * day, 7 * day,  14 * day,  21 * day, 28 * day, 35 * day, 42 * day, 49 * day};
}

void load() {
  auto& s = state();
  if (s.loaded) return;
  s.loaded = true;
  s.simulator = runtime::start_state().options.env.simulator;
  s.store = runtime::setting<std::string>("targetPlatform", "");
  s.smart = runtime::setting_true("push_notifications_smart");
  s.duplicates = runtime::setting_true("push_notifications_duplicates");
  const json& cfg = runtime::globals().mivoka_settings;
  const json delay = cfg.is_object() ? cfg.value("push_notifications_delay", json(0)) : json(0);
  s.start_delay = delay.is_number() && std::isfinite(delay.get<double>()) ? delay.get<double>() : 0;
  s.time_def = time_def();
  // Definitions without a text to show are left out.
  const json list = cfg.is_object() ? cfg.value("notifications", json::array()) : json::array();
  if (list.is_array())
    for (const auto& d : list)
      if (d.is_object() && d.contains("alert") && d["alert"].is_string() &&
          !d["alert"].get<std::string>().empty())
        s.texts.push_back(d);

  // Returning here leaves s.plugin empty; on the iOS store start() turns on the platform service
  // instead.
  if (!runtime::setting_true("push_notifications") || s.simulator || s.store == "itunes") return;
  const bool android_store = s.store == "play" || s.store == "amazon" || s.store == "huawei";
  if (runtime::setting_true("premium_version") ||
      (android_store && runtime::setting_true("nativeBuild"))) {
    s.plugin = engine::plugins::require(engine::plugins::kReminders);
    if (s.plugin) {
      s.plugin.call("SetDebugMode", json::array({runtime::setting_true("debug")}));
      s.plugin.call("SetExactMode", json::array({false}));
    }
  }
}

bool notifications_enabled(bool need_initialized) {
  if (!runtime::setting_true("push_notifications")) {
    debug("notifications_enabled: notifications disabled");
    return false;
  }
  if (!session_true("notifications")) {
    debug("notifications_enabled: notifications disabled in session");
    return false;
  }
  if (need_initialized && !state().initialized) {
    debug("notifications_enabled: notifications not initialized");
    return false;
  }
  return true;
}

// Once started, a further call schedules nothing and returns true; a refusal by the gate returns
// false and can be retried.
bool init(const InitOptions& opts) {
  load();
  auto& s = state();
  debug(kDashes);
  if (!notifications_enabled()) {
    debug("Local notifications disabled.");
  } else {
    debug("Local notifications enabled.");
    if (s.initialized)
      debug("Already inititalized");
    else if (!gate_allows())
      debug("Can not initialize at this time");
    else
      start(opts);
  }
  debug(kDashes);
  // Cleared after gate_allows() has read it, so a block holds back one attempt.
  runtime::globals().notifications_init_blocked = false;
  return s.initialized;
}

bool register_notifications() {
  load();
  auto& s = state();
  debug("REGISTER notifications v2");
  if (!notifications_enabled()) return false;
  if (!s.initialized) {
    debug("register : try to auto init");
    InitOptions o;
    // start() must not set its own register timer here, or the same reminders would be registered
    // a second time.
    o.dont_register = true;
    init(o);
    if (!s.initialized) {
      debug("register: notifications not initialized");
      return false;
    }
  }
  // Cancelled only after the checks above, so a refused registration leaves the earlier schedule
  // in place.
  cancel_notifications();
  const size_t n = s.texts.size();
  // With 5 texts this gives 5 slots, or 16 when duplicates are allowed; 20 texts give 16. Without
  // texts it is 0, which also keeps the draw below from an empty bag.
  const size_t count = n == 0 ? 0 : s.duplicates ? kSlots : std::min(kSlots, n);
  debug("max notifications: " + std::to_string(count));
  for (size_t i = 1; i <= count; ++i) {
    // The bag holds positions in s.texts and is refilled only when empty, so no text repeats until
    // all have been drawn. Starting empty, with 5 texts and 16 slots, it fills at slots 1, 6, 11
    // and 16; the 4 left over serve the next registration.
    if (s.bag.empty()) {
      debug(">>> LOAD NOTIFICATION TEXTS <<<");
      for (size_t k = 0; k < n; ++k) s.bag.push_back(k);
    }
    const auto pick = static_cast<size_t>(
        engine::engine().random().range(0, static_cast<int64_t>(s.bag.size()) - 1));
    const json def = s.texts[s.bag[pick]];
    s.bag.erase(s.bag.begin() + static_cast<long>(pick));
    const double delay = s.time_def[i - 1];
    // Spreads the back-end calls: with 100 ms, slot 3 is scheduled after 300 ms. The tag lets
    // cancel_notifications() drop steps still waiting, which would otherwise add reminders of an
    // older registration.
    if (s.schedule_delay > 0) {
      const double ms = static_cast<double>(i) * s.schedule_delay;
      debug("schedule notification " + std::to_string(i) + " with delay: " + text_form(json(ms)));
      engine::engine().timers().after(ms, [i, def, delay] { schedule_step(i, def, delay); }, kTimerTag);
    } else {
      schedule_step(i, def, delay);
    }
  }
  return true;
}

// Leaves the register timer from start() running, because that one has no tag.
void cancel_notifications() {
  auto& s = state();
  debug(std::string("cancel scheduled notification timers with tag: ") + kTimerTag);
  engine::engine().timers().cancel_tag(kTimerTag);
  debug("cancel notifications");
  if (s.plugin) s.plugin.call("cancel_all");
  if (s.ios_service) engine::device::cancel_notifications();
}

// Zero, negative or non-numeric values leave the earlier setting unchanged. A new value applies
// from the next registration.
void set_schedule_delay(const json& ms) {
  load();
  if (ms.is_number() && std::isfinite(ms.get<double>()) && ms.get<double>() > 0) {
    state().schedule_delay = ms.get<double>();
    return;
  }
  debug("ERROR: bad argument passed to set_schedule_delay: " + text_form(ms));
}

json set_notification(const json& record) {
  load();
  auto& s = state();
  // Unlike register_notifications(), this does not try to start the module: it must be initialized
  // already.
  if (!notifications_enabled(true)) return false;
  if (s.store == "itunes") return false;
  if (!s.plugin) {
    debug("Native lib not available");
    return false;
  }
  if (!record.is_object() || !record.contains("text") || record["text"].is_null() ||
      !record.contains("delay") || !record["delay"].is_number()) {
    debug("set_notification - bad params");
    return false;
  }
  json r = {{"text", text_form(record["text"])}, {"delay", record["delay"]}};
  for (const char* k : {"group", "tag"})
    if (record.contains(k)) r[k] = record[k];
  json id = s.plugin.call("schedule_notification", r);
  debug("notification id: " + text_form(id));
  return id;
}

void clear_notifications(const json& arg) {
  load();
  auto& s = state();
  if (s.store == "itunes") return;
  if (!s.plugin) {
    debug("Native lib not available");
    return;
  }
  s.plugin.call("clear_notifications", arg);
}

void set_smart_notifications(const std::string& kind, const json& arg) {
  auto& s = state();
  // An empty std::function throws when called, so it is tested along with the setting.
  if (s.smart && s.smart_notifications_func) {
    debug("set smart notifications: " + kind);
    s.smart_notifications_func(kind, arg);
  } else if (s.smart) {
    debug("smart notifications not available");
  } else {
    debug("smart notifications disabled");
  }
}

void on_system_event(const std::string& type) {
  auto& s = state();
  debug("System event name and type: system -> " + type);
  if (type == "suspend") {
    s.suspend_time = now();
    set_smart_notifications("all");
  } else if (type == "exit") {
    set_smart_notifications("all");
  } else if (type == "resume") {
    if (runtime::setting_true("push_notifications")) {
      if (s.store == "itunes") engine::device::set_badge(0);
      if (s.suspend_time) {
        const double away = now() - *s.suspend_time;
        debug("Seconds since suspend: " + whole(away));
        // The absolute value covers a clock set back while away: -3600 s counts as long, exactly
        // 1800 does not. Registering again makes the slots count from the return.
        if (std::fabs(away) > kReregisterAfter) register_notifications();
      }
    }
    set_smart_notifications("clear");
  }
}

}  // namespace services::lib_notification
