#include "lib_ads/lib_ads_host.h"

#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/files/files.h"
#include "engine/net/net.h"
#include "runtime/globals.h"
#include "runtime/settings.h"
#include "runtime/start.h"
#include "runtime/utils.h"

namespace lib_ads {

namespace {

// A version-4 UUID from the engine's random source: the desktop stand-in of the native plugin.
std::optional<std::string> random_uuid() {
  auto& r = engine::engine().random();
  unsigned char b[16];
  for (auto& c : b) c = static_cast<unsigned char>(r.range(0, 255));
  b[6] = (b[6] & 0x0F) | 0x40;
  b[8] = (b[8] & 0x3F) | 0x80;
  char out[37];
  std::snprintf(out, sizeof out,
                "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0],
                b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                b[14], b[15]);
  return std::string(out);
}

// The device as the start-up was told it (platform, environment, build).
DeviceInfo device_from_start_options() {
  const auto& opt = runtime::start_state().options;
  DeviceInfo d;
  const std::string& name = opt.env.platform_name;
  d.platform = name == "Android"     ? "android"
               : name == "iPhone OS" ? "ios"
               : name == "WinPhone"  ? "windows"
               : name == "Mac OS X"  ? "macos"
                                     : name;
  d.simulator = opt.env.simulator;
  d.android_api = opt.env.android_api;
  d.app_version_string = runtime::settings::EngineConfig::app_version;
  d.build = opt.engine_build;
  return d;
}

struct HostService {
  Host h;
  HostService() {
    h.device = device_from_start_options;
    h.log_event = [](const std::string& name, const json& params) {
      runtime::utils::logEvent(json(name), params);
    };
    h.save_session = [] { runtime::utils::saveSession(); };
    h.http_get = [](const std::string& url, double timeout_s, HttpCallback done) {
      engine::net::RequestParams params;
      if (timeout_s > 0) params.timeout_s = timeout_s;
      engine::net::request(
          url,
          [done = std::move(done)](const engine::net::Response& r) {
            HttpAnswer a;
            a.is_error = r.is_error;
            a.status = r.status;
            a.body = r.body;
            done(a);
          },
          params);
    };
    h.url_encode = [](const std::string& v) { return engine::net::url_encode(v); };
    h.load_native_utils = [] {
      auto p = std::make_shared<NativeUtilsPlugin>();
      p->set_debug = [](bool) {};
      p->get_random_UUID = random_uuid;
      return p;
    };
    h.load_ad_quality = [] { return std::shared_ptr<AdQualityPlugin>(); };
    h.set_audio_mix_ambient = [] { return false; };
  }
};

}  // namespace

Host& host() { return engine::engine().service<HostService>().h; }

}  // namespace lib_ads
