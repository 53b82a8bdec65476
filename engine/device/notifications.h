#pragma once
// The engine's local notifications (the phone's own service): schedule after seconds, cancel
// all, the app-icon badge. On desktop the schedule is kept in a JSON file of the documents folder.
#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

namespace engine::device {

inline constexpr const char* kLocalNotificationsFile = "local_notifications.json";

// Schedules a notification after seconds with options (its "alert" text, "badge", "custom",
// ...). The id, or nothing when seconds is negative or options is not an object.
std::optional<int64_t> schedule_notification(double seconds, const nlohmann::json& options);
// Removes every pending notification of the app.
void cancel_notifications();
// The notifications still pending (not yet due), each {"id", "fire_at", "options"}.
nlohmann::json pending_notifications();
// The app-icon badge number.
void set_badge(int n);
int badge();

}  // namespace engine::device
