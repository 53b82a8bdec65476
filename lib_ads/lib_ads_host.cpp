#include "lib_ads/lib_ads_host.h"

#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/files/files.h"
#include "runtime/globals.h"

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

struct HostService {
  Host h;
  HostService() {
    h.device = [] { return DeviceInfo{}; };
    h.log_event = [](const std::string& name, const json& params) {
      engine::log_line("analytics: " + name + " " + params.dump());
    };
    h.save_session = [] {
      if (auto p = engine::files::path_in(engine::files::Base::Documents, "session.dat"))
        engine::files::write_json(*p, runtime::globals().session);
    };
    // Without a web client every request ends as a network error, on the next frame.
    h.http_get = [](const std::string&, double, HttpCallback done) {
      engine::engine().post([done = std::move(done)] {
        HttpAnswer a;
        a.is_error = true;
        done(a);
      });
    };
    h.url_encode = percent_encode;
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

std::string percent_encode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace lib_ads
