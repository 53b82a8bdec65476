#pragma once
// The configuration table of the running store flavour, and the engine configuration.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace runtime::settings {

using json = nlohmann::json;

// What the table is built from: the flavour chosen for the build and what the device reports.
struct Environment {
  std::string targetPlatform = "play";  // "play", "itunes", "amazon", "windows", "huawei", "velcora"
  std::string platform_name = "Android";  // "Android", "iPhone OS", "WinPhone", "Mac OS X", ...
  int android_api = 30;                   // 0 when the device cannot tell
  bool simulator = false;
  bool debug = false;
  // Widths in content units: the safe area and the screen's actual content width.
  double safe_width = 480;
  double actual_content_width = 480;
};

// The maker's servers, the defaults of the host keys of the table (a run may point any of them
// elsewhere with `--setting`).
inline constexpr const char* kAdsServerHost = "ads.mivoka.example";
inline constexpr const char* kXpServerHost = "xp.mivoka.example";
inline constexpr const char* kRemoteConfigHost = "config.mivoka.example";
inline constexpr const char* kRemoteConfigLocalHost = "127.0.0.1:8765";
inline constexpr const char* kCrosspromoHost = "crosspromo.mivoka.example";
inline constexpr const char* kGdprHost = "gdpr.mivoka.example";
inline constexpr const char* kWebsiteHost = "www.mivoka.example";

// True for one of the six store flavours.
bool is_flavour(std::string_view name);

// Builds the whole table for the environment's flavour (an unknown flavour builds "play").
json build(const Environment& env);

// The engine configuration, read before any script runs.
struct EngineConfig {
  // Declared portrait, shown landscape: the scripts see a 480 x 320 content area.
  static constexpr int content_width = 320;
  static constexpr int content_height = 480;
  static constexpr const char* scale = "letterbox";
  static constexpr int fps = 60;
  // From this device scale on, images load their "-hd" variant.
  static constexpr double hd_scale = 1.75;
  static constexpr const char* hd_suffix = "-hd";
  static constexpr const char* app_version = "1.43";
  static constexpr const char* package_id = "com.mivoka.quintaro";
  static constexpr const char* mode = "release";
};

}  // namespace runtime::settings
