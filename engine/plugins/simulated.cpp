// The desktop build's stand-ins for the native plugins of the phones: they keep what the phone
// would keep (an analytics log, a reminder schedule) in files of the documents folder.
#include <fstream>
#include <random>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/files/files.h"
#include "engine/plugins/plugins.h"

namespace engine::plugins {
namespace {

json ignore(const json&, const Callback&) { return nullptr; }

// Analytics: every call becomes one JSON line of the log file.
std::shared_ptr<PluginImpl> make_analytics() {
  auto impl = std::make_shared<PluginImpl>();
  impl->name = kAnalytics;
  auto write = [](const std::string& fn) {
    return [fn](const json& args, const Callback&) -> json {
      auto path = files::documents_dir() / kAnalyticsLogFile;
      files::make_dir(path.parent_path());
      std::ofstream out(path, std::ios::app | std::ios::binary);
      json line = {{"time", engine().epoch_seconds()}, {"call", fn}, {"args", args}};
      out << line.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
      if (!out) log_line("analytics: cannot write " + path.string());
      return nullptr;
    };
  };
  for (const char* fn : {"init", "SetDebugMode", "LogEvent", "LogEvent_typed", "LogError",
                         "logScreen"})
    impl->functions[fn] = write(fn);
  return impl;
}

std::string random_uuid() {
  std::random_device rd;
  std::uniform_int_distribution<int> byte(0, 255);
  unsigned char b[16];
  for (auto& x : b) x = static_cast<unsigned char>(byte(rd));
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static const char* hex = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) s.push_back('-');
    s.push_back(hex[b[i] >> 4]);
    s.push_back(hex[b[i] & 15]);
  }
  return s;
}

std::shared_ptr<PluginImpl> make_nativeutils() {
  auto impl = std::make_shared<PluginImpl>();
  impl->name = kNativeUtils;
  impl->functions["SetDebugMode"] = ignore;
  impl->functions["get_random_UUID"] = [](const json&, const Callback&) -> json {
    return random_uuid();
  };
  return impl;
}

// Reminders: the schedule is one JSON file, {"next_id": n, "scheduled": [...]}, repaired when
// damaged: an entry that is not a record is dropped, a next id that does not fit follows the
// highest id.
json load_reminders() {
  return settle_id_table(files::read_json(files::documents_dir() / kRemindersFile), "scheduled");
}

void save_reminders(const json& doc) {
  auto path = files::documents_dir() / kRemindersFile;
  if (!files::write_json(path, doc)) log_line("reminders: cannot write " + path.string());
}

std::shared_ptr<PluginImpl> make_reminders() {
  auto impl = std::make_shared<PluginImpl>();
  impl->name = kReminders;
  impl->functions["SetDebugMode"] = ignore;
  impl->functions["SetExactMode"] = ignore;
  impl->functions["schedule_notification"] = [](const json& args, const Callback&) -> json {
    json rec = arg(args, 0);
    if (!rec.is_object() || !rec["text"].is_string() || !rec["delay"].is_number() ||
        rec["delay"].get<double>() < 0)
      return nullptr;
    json doc = load_reminders();
    int64_t id = next_free_id(doc, "scheduled");
    doc["next_id"] = id + 1;
    json entry = {{"id", id},
                  {"text", rec["text"]},
                  {"delay", rec["delay"]},
                  {"fire_at", engine().epoch_seconds() + rec["delay"].get<double>()}};
    for (const char* k : {"group", "tag"})
      if (rec.contains(k)) entry[k] = rec[k];
    doc["scheduled"].push_back(entry);
    save_reminders(doc);
    return id;
  };
  impl->functions["cancel_all"] = [](const json&, const Callback&) -> json {
    json doc = load_reminders();
    doc["scheduled"] = json::array();
    save_reminders(doc);
    return nullptr;
  };
  // Clears reminders already shown (their time has come) from the notification tray.
  impl->functions["clear_notifications"] = [](const json&, const Callback&) -> json {
    json doc = load_reminders();
    double now = engine().epoch_seconds();
    json kept = json::array();
    for (auto& e : doc["scheduled"])
      if (!e["fire_at"].is_number() || e["fire_at"].get<double>() > now) kept.push_back(e);
    doc["scheduled"] = kept;
    save_reminders(doc);
    return nullptr;
  };
  return impl;
}

// The native library object: no other app is installed on a desktop.
std::shared_ptr<PluginImpl> make_native_lib() {
  auto impl = std::make_shared<PluginImpl>();
  impl->name = kNativeLib;
  impl->functions["Packages"] = [](const json& args, const Callback&) -> json {
    return arg(args, 0) == "get" ? json("") : json(nullptr);
  };
  return impl;
}

}  // namespace

const std::vector<PluginRow>& builtin_plugins() {
  static const std::vector<PluginRow> rows = {
      {kAnalytics, make_analytics},
      {kNativeUtils, make_nativeutils},
      {kReminders, make_reminders},
      {kNativeLib, make_native_lib},
      // The ad networks' plugins are simulated by the ad library (lib_ads/sim), which
      // registers them at start-up.
  };
  return rows;
}

}  // namespace engine::plugins
