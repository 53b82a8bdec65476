#include "engine/device/notifications.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/files/files.h"

namespace engine::device {
namespace {

using json = nlohmann::json;

std::filesystem::path file() { return files::documents_dir() / kLocalNotificationsFile; }

// The file's record: {"next_id": n, "badge": b, "pending": [...]}, repaired when damaged.
json load() {
  auto doc = files::read_json(file());
  if (!doc || !doc->is_object()) doc = json::object();
  if (!(*doc)["next_id"].is_number_integer()) (*doc)["next_id"] = 1;
  if (!(*doc)["badge"].is_number_integer()) (*doc)["badge"] = 0;
  if (!(*doc)["pending"].is_array()) (*doc)["pending"] = json::array();
  return *doc;
}

void save(const json& doc) {
  if (!files::write_json(file(), doc)) log_line("notifications: cannot write " + file().string());
}

}  // namespace

std::optional<int64_t> schedule_notification(double seconds, const json& options) {
  if (!(seconds >= 0) || !options.is_object()) return std::nullopt;
  json doc = load();
  int64_t id = doc["next_id"].get<int64_t>();
  doc["next_id"] = id + 1;
  doc["pending"].push_back(
      {{"id", id}, {"fire_at", engine().epoch_seconds() + seconds}, {"options", options}});
  save(doc);
  return id;
}

void cancel_notifications() {
  json doc = load();
  doc["pending"] = json::array();
  save(doc);
}

json pending_notifications() {
  json out = json::array();
  double now = engine().epoch_seconds();
  json doc = load();
  for (auto& n : doc["pending"])
    if (n["fire_at"].is_number() && n["fire_at"].get<double>() > now) out.push_back(n);
  return out;
}

void set_badge(int n) {
  json doc = load();
  doc["badge"] = n;
  save(doc);
}

int badge() { return load()["badge"].get<int>(); }

}  // namespace engine::device
