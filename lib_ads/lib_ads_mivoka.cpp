#include "lib_ads/lib_ads_mivoka.h"

#include <openssl/evp.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "engine/core/engine.h"
#include "engine/display/stage.h"
#include "engine/files/files.h"
#include "engine/net/net.h"
#include "lib_ads/lib_ads_host.h"
#include "lib_ads/lib_ads_utils.h"
#include "runtime/globals.h"
#include "runtime/utils.h"

namespace lib_ads {

namespace {

constexpr const char* kTag = "LIB_ADS_MIVOKA";
constexpr const char* kCategory = "ads_mivoka";
constexpr const char* kProvider = "mivoka";
constexpr const char* kNilUuid = "00000000-0000-0000-0000-000000000000";
constexpr const char* kReferrerFile = "lam_ref.json";
constexpr const char* kCacheDir = "xpcache";
constexpr const char* kDefaultXpHost = "xp.mivoka.example";
constexpr size_t kMaxUrlParams = 512;
constexpr size_t kMaxLoggedText = 256;

const json& field(const json& o, const char* k) {
  static const json none;
  if (!o.is_object()) return none;
  auto it = o.find(k);
  return it == o.end() ? none : *it;
}

std::string config_text(const char* key) {
  const json& v = field(runtime::globals().mivoka_settings, key);
  if (v.is_null()) return "";
  return v.is_string() ? v.get<std::string>() : text_form(v);
}

std::string enc(const std::string& v) { return engine::net::url_encode(v); }

std::string number_text(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14g", v);
  return buf;
}

// A text for debug lines and event fields, cut to a sane length.
std::string short_text(std::string s) {
  if (s.size() > kMaxLoggedText) s.resize(kMaxLoggedText);
  return s;
}

void log_step(const std::string& action) {
  lib_ads_utils().log({{"category", kCategory}, {"action", action}});
}

void debug(const std::string& text) { debug_print(kTag, text); }

}  // namespace

// ---- protocol ---------------------------------------------------------------------------------

std::string xp_token(const std::string& text, const std::string& password) {
  unsigned char key[32], iv[16];
  const EVP_CIPHER* cipher = EVP_aes_256_cbc();
  if (EVP_BytesToKey(cipher, EVP_sha256(), nullptr,
                     reinterpret_cast<const unsigned char*>(password.data()),
                     static_cast<int>(password.size()), 1, key, iv) != 32)
    return "";
  std::vector<unsigned char> out(text.size() + 32);
  int n1 = 0, n2 = 0;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  bool ok = ctx && EVP_EncryptInit_ex(ctx, cipher, nullptr, key, iv) == 1 &&
            EVP_EncryptUpdate(ctx, out.data(), &n1,
                              reinterpret_cast<const unsigned char*>(text.data()),
                              static_cast<int>(text.size())) == 1 &&
            EVP_EncryptFinal_ex(ctx, out.data() + n1, &n2) == 1;
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) return "";
  const int len = n1 + n2;
  std::string b64(4 * ((len + 2) / 3) + 1, '\0');
  int w = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(b64.data()), out.data(), len);
  b64.resize(w < 0 ? 0 : static_cast<size_t>(w));
  return b64;
}

std::optional<json> xp_parse_answer(const std::string& body) {
  if (body.size() > engine::net::kMaxAnswerBytes) return std::nullopt;
  json v = json::parse(body, nullptr, false);
  if (v.is_discarded() || !v.is_object()) return std::nullopt;
  return v;
}

bool xp_flag(const json& o, const char* key) { return truthy(field(o, key)); }

std::string xp_url_params(const json& hook) {
  const json& p = field(hook, "url_params");
  if (p.is_null()) return "";
  if (!p.is_string()) {
    debug("url_params dropped (not a text)");
    return "";
  }
  const std::string s = p.get<std::string>();
  bool safe = s.size() <= kMaxUrlParams;
  for (unsigned char c : s) safe = safe && c > 0x20 && c < 0x7f && c != '#';
  if (!safe) {
    debug("url_params dropped (unsafe): " + short_text(s));
    return "";
  }
  return s;
}

XpModuleValues xp_module_values() {
  XpModuleValues m;
  std::string scheme = config_text("network_mode");
  if (scheme.empty()) scheme = "https://";
  std::string host_name = config_text("xp_server_host");
  if (host_name.empty()) host_name = kDefaultXpHost;
  m.scheme = scheme;
  m.endpoint = scheme + host_name + "/mivoka_xp.php";
  const auto& adid = lib_ads_utils().ADID;
  m.install_id = adid && !adid->empty() ? *adid : kNilUuid;
  m.install_token = xp_token(m.install_id, m.install_id);
  m.package_token = xp_token(m.install_id + config_text("sku"), m.install_id);
  m.suffix = runtime::utils::getSuffix().suffix;
  m.orientation = config_text("orientation");
  if (m.orientation.empty()) m.orientation = "portrait";
  const engine::Screen& sc = engine::screen();
  m.W = sc.content_width - 2 * sc.origin_x;
  if (m.orientation == "landscape")
    m.H = sc.content_height - 2 * sc.origin_y;
  else
    m.H = sc.actual_content_height - sc.safe_top - sc.safe_bottom;
  return m;
}

std::string xp_common_query(const XpModuleValues& m, const std::string& app_id) {
  DeviceInfo d = host().device ? host().device() : DeviceInfo{};
  std::string q = m.endpoint;
  q += "?o=" + enc(m.orientation);
  q += "&s=" + enc(config_text("targetPlatform"));
  q += "&aaid=" + enc(m.install_token);
  q += "&w=" + enc(number_text(m.W));
  q += "&h=" + enc(number_text(m.H));
  q += "&a=" + enc(app_id);
  q += "&q=" + enc(m.suffix);
  q += "&app_version=" + enc(config_text("app_version"));
  q += "&app_version_string=" + enc(d.app_version_string);
  q += "&build=" + enc(d.build);
  if (d.platform == "android") q += "&api=" + enc(std::to_string(d.android_api));
  return q;
}

std::string xp_statistics_url(const std::string& common_query, const std::string& kind,
                              const json& request_id,
                              const std::optional<std::string>& click_token) {
  std::string rid = request_id.is_null() ? "" : short_text(text_form(request_id));
  std::string url = common_query + "&cn=" + enc(kind) + "&rid=" + enc(rid);
  if (kind == "clicked" && click_token) url += "&asku=" + enc(*click_token);
  return url;
}

std::string xp_referrer_url(const XpModuleValues& m) {
  return m.endpoint + "?ref=ref&asku=" + enc(m.package_token);
}

// ---- the adapter ------------------------------------------------------------------------------

LibAdsMivoka::LibAdsMivoka() : values_(xp_module_values()) { _AD_REQUEST_URL = values_.endpoint; }

// The listener holds the module weakly: once the module is gone it hears nothing.
LibAdsMivoka::~LibAdsMivoka() = default;

void LibAdsMivoka::dispatch_ad_event(json fields) {
  fields["name"] = "interstitial_event";
  fields["provider"] = kProvider;
  engine::engine().events().dispatch(fields);
}

void LibAdsMivoka::init(const json& params_in) {
  const json params = params_in.is_object() ? params_in : json::object();
  json info;
  if (initialized) {
    info = "Already inititalized";
  } else {
    log_step("init");
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path docs = engine::files::documents_dir();
    if (!fs::is_directory(docs, ec)) {
      info = "Documents directory error";
    } else {
      const fs::path cache = docs / kCacheDir;
      if (fs::is_directory(cache, ec)) {
        debug("cache directory ok");
      } else {
        debug("creating cache directory");
        engine::files::make_dir(cache);
      }
      if (!fs::is_directory(cache, ec)) {
        info = "Cache directory error";
      } else {
        initialized = true;
        auto& ev = engine::engine().events();
        if (listener_) ev.remove(listener_);
        std::weak_ptr<LibAdsMivoka> weak = weak_from_this();
        listener_ = ev.add("MivokaAdsEvent", [weak](const json& e) {
          if (auto self = weak.lock()) self->on_adsRequest(e);
          return false;
        });
        check_referrer();
      }
    }
  }
  const json& pid = field(params, "pid");
  engine::engine().events().dispatch(
      {{"name", "lib_ads_event"},
       {"action", "initialize"},
       {"provider", kProvider},
       {"success", initialized},
       {"ADID", values_.install_id},
       {"AAID", values_.install_token},
       {"AppId", pid.is_null() ? std::string() : text_form(pid)},
       {"info", info}});
}

void LibAdsMivoka::check_referrer() {
  const auto path = engine::files::documents_dir() / kReferrerFile;
  if (auto rec = engine::files::read_json(path); rec && xp_flag(*rec, "checked")) {
    debug("referrer already checked");
    return;
  }
  const std::string url = xp_referrer_url(values_);
  debug("referrer request: " + url);
  host().http_get(url, 0, [path](const HttpAnswer& a) {
    if (a.is_error) {
      debug("on_referrer_request error: " + short_text(a.body.empty() ? "network error" : a.body));
      return;
    }
    if (!xp_received(a.status)) {
      debug("on_referrer_request status error: " + std::to_string(a.status));
      return;
    }
    auto doc = xp_parse_answer(a.body);
    if (doc && xp_flag(*doc, "success")) {
      if (!engine::files::write_json(path, {{"checked", true}}))
        debug("on_referrer_request: could not save " + path.filename().string());
      return;
    }
    debug("on_referrer_request data error: " + short_text(a.body));
  });
}

void LibAdsMivoka::load_interstitial(const json& hook) {
  if (!initialized) {
    dispatch_ad_event({{"action", "preload"}, {"success", false}, {"info", "not initialized"}});
    return;
  }
  const json& pid = field(hook, "pid");
  if (pid.is_null()) return;
  log_step("interstitial_load");
  if (!interstitial)
    interstitial = new_xp_interstitial(text_form(pid), values_);
  if (interstitial->is_ready()) {
    dispatch_ad_event({{"action", "preload"}, {"success", true}, {"info", "already loaded"}});
    return;
  }
  interstitial->load_creative(hook);
}

void LibAdsMivoka::show_interstitial(const json&) {
  if (interstitial && interstitial->is_ready()) {
    log_step("interstitial_show");
    interstitial->show_creative();
    return;
  }
  // The core waits in full-screen mode for an answer to every show: end it at once.
  dispatch_ad_event({{"action", "closed"}, {"info", "Creative not ready"}});
}

bool LibAdsMivoka::is_interstitial_loaded(const json&) {
  const bool ready = interstitial && interstitial->is_ready();
  dispatch_ad_event({{"action", "is_loaded"}, {"success", ready}});
  return ready;
}

void LibAdsMivoka::on_adsRequest(const json& event) {
  if (field(event, "name") != "MivokaAdsEvent" || field(event, "provider") != kProvider ||
      field(event, "type") != "interstitial")
    return;
  debug_dump(kTag, "MIVOKA ADS EVENT:", event);
  const json& status = field(event, "status");
  if (!status.is_string()) return;
  const std::string s = status.get<std::string>();
  json out;
  if (s == "loaded") {
    log_step("interstitial_loaded");
    out = {{"action", "preload"}, {"success", true}};
  } else if (s == "noads") {
    log_step("interstitial_noads");
    out = {{"action", "preload"}, {"success", false}, {"info", field(event, "info")}};
  } else if (s == "displayed" || s == "clicked" || s == "closed") {
    log_step("interstitial_" + s);
    out = {{"action", s}};
  } else if (s == "display_error") {
    // A show that failed still ends the core's full-screen wait.
    out = {{"action", "closed"}, {"info", field(event, "info")}};
  } else {
    return;
  }
  out["_event"] = event;
  dispatch_ad_event(std::move(out));
}

void LibAdsMivoka::onSystemEvent(const json& event) {
  const json& type = field(event, "type");
  debug("onSystemEvent: " + (type.is_string() ? type.get<std::string>() : text_form(type)));
}

AdapterPtr make_lib_ads_mivoka() {
  auto m = std::make_shared<LibAdsMivoka>();
  auto a = std::make_shared<Adapter>();
  a->init = [m](const json& p) { m->init(p); };
  a->load_interstitial = [m](const json& h) { m->load_interstitial(h); };
  a->show_interstitial = [m](const json& h) { m->show_interstitial(h); };
  a->onSystemEvent = [m](const json& e) { m->onSystemEvent(e); };
  return a;
}

}  // namespace lib_ads
