#pragma once
// The app's globals, in one record reachable from anywhere and reset by tests. Nothing else in
// the game is global. Modules that later issues build add their members here.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace lib_ads {
class LibAdsV2;
}

namespace runtime {
namespace sounds {
class Module;
}

using json = nlohmann::json;

struct Globals {
  // The configuration table of the running store flavour (one flat record of keys).
  json mivoka_settings = json::object();
  // The player-state table stored in "session.dat".
  json session = json::object();
  // Set by a full-screen layer while it owns the back key.
  bool KEY_EVENT_BLOCKED = false;
  // Set by the popup layer while it blocks input.
  bool INTERFACE_BLOCKED = false;
  // Set when an interstitial or the hub's rate dialog should hold back the reminders' start.
  bool notifications_init_blocked = false;
  // The image-resolution suffix: "-hd" from a content scale of 1.75, else "".
  std::string suffix;
  // Scene-change effect and time used by every scene change.
  std::string effect_next = "fade";
  int effect_time = 300;
  // The screen origin the app lays out by: the device's own until the letterbox module clamps it
  // to the design area (modules that read it later lay out inside that area).
  double screenOriginX = 0;
  double screenOriginY = 0;
  // The ad mediation core, made at start-up; it lives as long as the app.
  std::shared_ptr<lib_ads::LibAdsV2> lib_ads;
  // The sound module, loaded by the start-up once the session exists.
  std::shared_ptr<sounds::Module> sounds;
  // The cashier's last payment choices (1 card, 2 cash), oldest first, at most two; memory only.
  std::vector<int> last_cashier_options;
};

// The one globals record.
Globals& globals();
// Restores every global to its start value (tests).
void reset_globals();

// Reads a setting: the value of key in mivoka_settings, or def when absent or of another type.
template <class T>
T setting(const std::string& key, T def) {
  const json& s = globals().mivoka_settings;
  auto it = s.find(key);
  if (it == s.end() || it->is_null()) return def;
  try {
    return it->get<T>();
  } catch (...) {
    return def;
  }
}
// True when the setting is the boolean true.
inline bool setting_true(const std::string& key) {
  const json& s = globals().mivoka_settings;
  auto it = s.find(key);
  return it != s.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace runtime
