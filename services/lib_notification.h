#pragma once
// Local reminders that bring the player back: each registration cancels what was scheduled before
// and schedules up to 16 reminders from one hour to seven weeks ahead, each with a text drawn from
// the configuration's reminder texts without repeats. Registers once per process when a scene
// first asks, and again when the app comes back after more than 30 minutes away. On the iOS
// store its start waits until a configured time has passed since the first attempt.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/events.h"
#include "engine/core/timers.h"
#include "engine/plugins/plugins.h"

namespace services::lib_notification {

using json = nlohmann::json;

inline constexpr const char* kTimerTag = "schedule_notification_timer_tag";
inline constexpr double kReregisterAfter = 1800;  // s away
inline constexpr size_t kSlots = 16;

struct InitOptions {
  bool dont_register = false;
  std::optional<double> register_delay;  // ms
};

// The module's state in the running engine (constants are fixed at its load).
struct State {
  bool loaded = false;
  bool simulator = false;
  std::string store;
  bool smart = false;
  bool duplicates = false;
  double start_delay = 0;  // s
  std::vector<double> time_def;
  std::vector<json> texts;

  bool initialized = false;
  double schedule_delay = 0;  // ms
  std::optional<double> gate_first_attempt;  // epoch s of this process's first unblocked attempt
  std::optional<double> suspend_time;
  engine::Timer register_timer{};
  std::function<void(const std::string& kind, const json& arg)> smart_notifications_func;
  engine::plugins::Plugin plugin;  // the maker's reminder plugin, when loaded
  bool ios_service = false;        // the platform's local notifications, once started
  std::vector<size_t> bag;         // text positions not drawn yet
  engine::ListenerId system_listener{};
};
State& state();

// Fixes the constants and picks the back-end (the first call in a process; later ones do nothing).
void load();
// The 16 delays in seconds (slot i gets i x 20 s in debug builds).
std::vector<double> time_def();
bool init(const InitOptions& opts = {});
// False when disabled or when the module cannot start.
bool register_notifications();
void cancel_notifications();
bool notifications_enabled(bool need_initialized = false);
void set_schedule_delay(const json& ms);
// The back-end's id, or false.
json set_notification(const json& record);
void clear_notifications(const json& arg = nullptr);
void set_smart_notifications(const std::string& kind, const json& arg = nullptr);
// The app's system events ("start", "suspend", "resume", "exit").
void on_system_event(const std::string& type);

}  // namespace services::lib_notification
