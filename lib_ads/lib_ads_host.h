#pragma once
// What the ad mediation needs of the app around it: the device, analytics, the session file,
// web requests, the native plugins it talks to and the audio mix. Each entry has a working
// default; tests replace entries to script answers.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace lib_ads {

using json = nlohmann::json;

// The device the app runs on.
struct DeviceInfo {
  std::string platform = "android";  // "android", "ios", "winphone", "macos"
  bool simulator = false;            // the engine's desktop simulator environment
  std::string app_version_string = "1.43";
  std::string build = "2026.1";  // the engine's build identifier
  int android_api = 30;          // 0 when the device cannot tell
};

// The answer of a web request.
struct HttpAnswer {
  bool is_error = false;  // a network error (no answer, refused, timed out)
  int status = 0;
  std::string body;
};
using HttpCallback = std::function<void(const HttpAnswer&)>;

// The native utilities plugin.
struct NativeUtilsPlugin {
  std::function<void(bool)> set_debug;
  // A random UUID text, or nothing.
  std::function<std::optional<std::string>()> get_random_UUID;
};

// The ad-quality plugin.
struct AdQualityPlugin {
  std::function<void(bool)> set_debug;
  std::function<bool()> is_initialized;
  // Starts the plugin; the listener is called once with a record carrying `result`.
  std::function<void(const json& params, std::function<void(const json&)> listener)> init;
};

// The ad-quality plugin's name in the native bridge.
inline constexpr const char* kAdQualityPlugin = "plugin.mivoka.ironsource.adquality";

struct Host {
  std::function<DeviceInfo()> device;
  // Sends an analytics event with its parameter record.
  std::function<void(const std::string& name, const json& params)> log_event;
  // Writes the global session table to its file.
  std::function<void()> save_session;
  // Asynchronous GET; the callback runs later on the main thread, once, unless cancelled.
  // timeout_s 0 means the engine's default time-out.
  std::function<void(const std::string& url, double timeout_s, HttpCallback done)> http_get;
  // Percent-encodes a query value.
  std::function<std::string(const std::string&)> url_encode;
  // The plugins, or nullptr when the build has none.
  std::function<std::shared_ptr<NativeUtilsPlugin>()> load_native_utils;
  std::function<std::shared_ptr<AdQualityPlugin>()> load_ad_quality;
  // Switches the app's audio to mix with other audio; false when the platform offers no choice.
  std::function<bool()> set_audio_mix_ambient;
  // Puts up a full-screen black layer that swallows touches (presses go to on_press); the
  // returned function removes it.
  std::function<std::function<void()>(std::function<void()> on_press)> show_blocker;
  // The channel of the background music, 0 when none plays.
  std::function<int()> music_channel;
};

// The host of the running engine (made with the defaults on first use).
Host& host();

}  // namespace lib_ads
