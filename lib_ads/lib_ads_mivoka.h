#pragma once
// The house-ad network ("mivoka"): the adapter the mediation core drives, the server protocol
// (endpoint, common query, answers, statistics, referrer) and the install and package tokens.
// The loader of one creative is `XpInterstitial` (lib_ads/xp_interstitial.h).
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/events.h"
#include "lib_ads/lib_ads_adapter.h"
#include "lib_ads/xp_interstitial.h"

namespace lib_ads {

using json = nlohmann::json;

// ---- protocol ---------------------------------------------------------------------------------

// The token of text with password: AES-256-CBC with key and IV from the password (one SHA-256
// round, no salt, no header), PKCS#7 padding, one-line standard base64 with "=" padding.
// lib_ads/FORMAT_house_tokens.md describes it for the server side.
std::string xp_token(const std::string& text, const std::string& password);

// The house server's answers that count as received.
inline bool xp_received(int status) { return status == 200 || status == 304; }
// The answer body as a JSON object (at most 1 MiB); nothing otherwise. Never throws.
std::optional<json> xp_parse_answer(const std::string& body);
// A flag of an answer or record: present and neither false nor null.
bool xp_flag(const json& o, const char* key);
// The hook's `url_params` when it may end a URL as it stands (printable ASCII, no blanks or "#",
// at most 512 bytes); "" otherwise (an unsafe one is dropped with a debug line).
std::string xp_url_params(const json& hook);

// The values settled when the module is loaded; they stay for the process.
struct XpModuleValues {
  std::string scheme;      // of every request (`network_mode`)
  std::string endpoint;    // scheme + house host + "/mivoka_xp.php"
  std::string install_id;  // `ADID`, or the nil UUID
  std::string install_token;
  std::string package_token;  // install id + own `sku`
  std::string suffix;         // image suffix ("-hd" or "")
  std::string orientation;
  double W = 0, H = 0;  // the visible screen in content units
};
// Computed from the configuration, the install id, the device and the screen of this moment.
XpModuleValues xp_module_values();

// The common query for a loader with app_id (keys o, s, aaid, w, h, a, q, app_version,
// app_version_string, build, and api on Android), every value percent-encoded.
std::string xp_common_query(const XpModuleValues& m, const std::string& app_id);
// A statistics request: kind "loaded", "displayed" or "clicked"; the click token only on a
// click whose creative named a package.
std::string xp_statistics_url(const std::string& common_query, const std::string& kind,
                              const json& request_id,
                              const std::optional<std::string>& click_token = std::nullopt);
// The referrer request.
std::string xp_referrer_url(const XpModuleValues& m);

// ---- the adapter ------------------------------------------------------------------------------

class LibAdsMivoka : public std::enable_shared_from_this<LibAdsMivoka> {
 public:
  // Settles the module values from the configuration of this moment.
  LibAdsMivoka();
  ~LibAdsMivoka();
  LibAdsMivoka(const LibAdsMivoka&) = delete;
  LibAdsMivoka& operator=(const LibAdsMivoka&) = delete;

  void init(const json& params);
  void load_interstitial(const json& hook);
  void show_interstitial(const json& hook);
  bool is_interstitial_loaded(const json& hook);
  void on_adsRequest(const json& event);
  void onSystemEvent(const json& event);

  bool initialized = false;
  std::shared_ptr<XpInterstitial> interstitial;
  std::string _AD_REQUEST_URL;
  const XpModuleValues& values() const { return values_; }

 private:
  void check_referrer();
  void dispatch_ad_event(json fields);

  XpModuleValues values_;
  engine::ListenerId listener_{};
};

// The adapter row of the registry: one module for the process.
AdapterPtr make_lib_ads_mivoka();

}  // namespace lib_ads
