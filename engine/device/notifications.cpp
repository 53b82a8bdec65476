#include "engine/device/notifications.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/files/files.h"

namespace engine::device {
namespace {

using json = nlohmann::json;

std::filesystem::path file() { return files::documents_dir() / kLocalNotificationsFile; }

// The file's record: {"next_id": n, "badge": b, "pending": [...]}, repaired when damaged: an
// entry that is not a record is dropped, a next id that does not fit follows the highest id.
json load() {
  json doc = settle_id_table(files::read_json(file()), "pending");
  doc["badge"] = int_or<int>(doc, "badge", 0);
  return doc;
}

void save(const json& doc) {
  if (!files::write_json(file(), doc)) log_line("notifications: cannot write " + file().string());
}

}  // namespace

std::optional<int64_t> schedule_notification(double seconds, const json& options) {
  if (!(seconds >= 0) || !options.is_object()) return std::nullopt;
  json doc = load();
  int64_t id = next_free_id(doc, "pending");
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

int badge() { return int_or<int>(load(), "badge", 0); }

}  // namespace engine::device
