/*
 * Builds the app's settings as one JSON table from the environment it is given. build runs the
 * helper functions in a fixed order, and each writes into the same table, so a later step
 * overrides an earlier one. Values shared by all flavours come first, store-specific ones next,
 * then app texts, hosts and reminders. The premium overrides come last because they replace or
 * erase keys that the other steps have set.
 */
#include "runtime/settings.h"

#include <array>

namespace runtime::settings {
namespace {

// The accepted target platforms. A new flavour needs an entry here, or build turns it into "play";
// it also needs its own branches in store_keys and app_keys where the defaults don't suit it.
constexpr std::array<std::string_view, 6> kFlavours = {"play",    "itunes", "amazon",
                                                       "windows", "huawei", "velcora"};

// Per-app values chosen when the app is published.
constexpr const char* kPremiumSku = "com.velcora.quintaro";
// Reaches the table only for the "play" flavour.
constexpr const char* kAdQualityAppKey = "3f9a1c7e";
constexpr const char* kInMobiAccountId = "4f1c9a7e2b6d4e0f8a3c5b7d9e1f2a4c";
constexpr const char* kMobvistaAppKey = "8e6d3624ff2f103c8a056f102e26b88c";
constexpr const char* kAndroidURL =
    "https://play.google.com/store/apps/details?id=com.mivoka.quintaro";
constexpr const char* kIOSURL = "https://apps.apple.com/app/id1460000043";
constexpr const char* kAmazonURL = "https://www.amazon.com/gp/mas/dl/android?p=com.mivoka.quintaro";
constexpr const char* kHuaweiURL = "https://appgallery.huawei.com/app/C100000043";
constexpr const char* kWindowsURL = "https://www.microsoft.com/store/apps/9NQUINTARO43";
// Uses the store app's own scheme, which opens the review page there instead of in a browser.
constexpr const char* kWindowsReviewURL = "ms-windows-store://review/?ProductId=9NQUINTARO43";

// The local reminders, in the order they are scheduled.
constexpr std::array<const char*, 10> kReminders = {
    "Take over the supermarket. \U0001F6D2",
    "Customers are waiting, hurry up. \u23F0",
    "Get ready for work. \U0001F64C",
    "Help your customers shop. \U0001F6CD\uFE0F",
    "Make fresh-baked bread. \U0001F950 \U0001F956",
    "Look, the thief is in your market! \U0001F6A8 \U0001F693",
    "Increase your revenue. \U0001F4B0",
    "It\u2019s time to open the shop. \U0001F44B",
    "Customers need your help to buy groceries. \u2139\uFE0F",
    "Let\u2019s have some fun. \U0001F308",
};

// Writes the keys that don't depend on the flavour, apart from targetPlatform, which reports it.
// It must run before store_keys, which reads ads_free.
void common_keys(json& t, const Environment& env) {
  const bool debug = env.debug;
  t["design_game_width"] = 360;
  t["design_game_height"] = 704;
  t["app_version"] = EngineConfig::app_version;
  t["targetPlatform"] = env.targetPlatform;
  t["nativeBuild"] = true;
  t["showAds"] = true;
  t["debug"] = debug;
  t["ui_direction"] = "vertical";
  t["child_directed"] = true;
  t["dff"] = false;
  // Derived from showAds, which therefore has to be set above: reading a missing key as a bool
  // would throw.
  t["ads_free"] = !t["showAds"].get<bool>();
  t["hide_crosspromo"] = false;
  // True when the safe area is narrower than the content, for example 640 against 704; equal
  // widths give false.
  t["show_ad_loading_screen"] = env.safe_width < env.actual_content_width;
  // Needs both conditions, so a debug build on a real device does not force simulated ads.
  t["force_simulated_ads"] = debug && env.simulator;
  t["print_debug"] = debug;
  t["ads_test_mode"] = debug;
  // This and simulateAds come out false whether debug is on or off.
  t["debug_osd"] = debug && false;
  t["simulateAds"] = debug && false;
  t["orientation"] = "landscape";
  t["push_notifications"] = true;
  // lib_system_ui::load asks for this key. With 19, an Android device at level 18 gets no listener
  // and one at level 19 does.
  t["lib_system_ui_min_api"] = 19;
  t["network_mode"] =
      (env.platform_name == "Android" && env.android_api == 19) ? "http://" : "https://";
  t["rateDialog"] = false;
  t["rate_after_days"] = 1;
  t["rate_after_first_run"] = 600;
}

// Adds the ad, banner and analytics keys of the store. A flavour without a branch gets none of
// them, so readers must cope with missing keys.
void store_keys(json& t, const std::string& flavour, bool debug) {
  const bool ads_free = t["ads_free"].get<bool>();
  if (flavour == "play" || flavour == "itunes") {
    t["ads_provider_mode"] = "config";
    t["ads_offset"] = 0;
    t["banners_disabled"] = false;
    t["banner_sticker"] = 2;
    t["banner_size"] = "BANNER";
    t["google_analytics"] = false;
    t["google_firebase"] = true;
    if (flavour == "play") {
      t["admob_mediation"] = false;
      t["ironsource_mediation"] = false;
      t["ironsource_adquality"] = true;
      t["ironsource_adquality_app_key"] = kAdQualityAppKey;
    } else {
      // When the app shows ads the key is left out, not set to false.
      if (ads_free) t["parental_gate"] = true;
      t["push_notifications_delay"] = debug ? 60 : 180;
    }
  } else if (flavour == "amazon" || flavour == "huawei") {
    t["ads_provider_mode"] = "config";
    t["ads_offset"] = 0;
    t["banners_disabled"] = true;
    t["google_analytics"] = false;
    t["google_firebase"] = false;
    if (flavour == "huawei") {
      t["nativeutils_disabled"] = true;
      // Follows debug, so release builds still carry the test slots below but with the switch off.
      t["huawei_ads_test_ids"] = debug;
      // The network's test placements, used while the switch above is on.
      t["huawei_ads_test_slots"] = {{"interstitial_1", "testx7k2m9q4w1"},
                                    {"interstitial_2", "testb3n8r5v6y2"},
                                    {"rewarded", "testr4d9h2s7k5"}};
    }
  }
  // "windows" sets no store keys; "velcora" matches no store branch.
}

// Writes names, file names, links and texts. Only sku and ReviewURL depend on the flavour; the
// links to every store are present in all of them.
void app_keys(json& t, const std::string& flavour) {
  t["session_data_file"] = "session.dat";
  t["inmobi_account_id"] = kInMobiAccountId;
  t["mobvista_app_key"] = kMobvistaAppKey;
  t["appName"] = "Quintaro";
  t["appLongName"] = "Quintaro - Supermarket Games for Kids";
  t["more_games_app_id"] = "quintaro";
  t["credits_data_file"] = "credits.json";
  t["minigame_data_file"] = "minigames_data.json";
  t["game_services_enabled"] = false;
  t["rate_dialog_title"] = "Rate Quintaro";
  t["rate_dialog_message"] = "Do you like the game? Please rate it.";
  t["attachment_filename"] = "image.jpg";
  // Copies the value set above, so appName must come first; otherwise this would copy null.
  t["email_subject"] = t["appName"];
  t["AndroidURL"] = kAndroidURL;
  t["IOSURL"] = kIOSURL;
  t["AmazonURL"] = kAmazonURL;
  t["HuaweiURL"] = kHuaweiURL;
  t["WindowsURL"] = kWindowsURL;
  t["WindowsReviewURL"] = kWindowsReviewURL;
  t["appURL"] = "https://www.mivoka.example/quintaro";
  t["shortURL"] = "https://mivoka.example/q";
  t["shortAndroidURL"] = "https://mivoka.example/qa";
  t["shortIOSURL"] = "https://mivoka.example/qi";
  t["shortAmazonURL"] = "https://mivoka.example/qk";
  t["shortWindowsURL"] = "https://mivoka.example/qw";
  // The text names the iOS, Android and Amazon links whatever the flavour is.
  std::string message = "iPad and iPhone game download URL:\n";
  message.append(kIOSURL).append("\n\nAndroid game download URL:\n").append(kAndroidURL);
  message.append("\n\nAmazon Kindle Fire game download URL:\n").append(kAmazonURL);
  t["email_message"] = message;
  t["gallery_save_message"] = "Image was saved to Photo library";
  // Huawei gets the package id with ".huawei" appended. The premium flavour's value is replaced
  // later by premium_overrides.
  std::string sku = EngineConfig::package_id;
  if (flavour == "huawei") sku += ".huawei";
  t["sku"] = sku;
  // "play" and "velcora" both end in the last branch with the Android link; premium_overrides then
  // replaces it for "velcora".
  if (flavour == "itunes")
    t["ReviewURL"] = kIOSURL;
  else if (flavour == "amazon")
    t["ReviewURL"] = kAmazonURL;
  else if (flavour == "huawei")
    t["ReviewURL"] = kHuaweiURL;
  else if (flavour == "windows")
    t["ReviewURL"] = kWindowsReviewURL;
  else
    t["ReviewURL"] = kAndroidURL;
}

// Hosts without scheme: the scheme is `network_mode`, or "https://" where a service says so.
void server_hosts(json& t) {
  t["ads_server_host"] = kAdsServerHost;
  t["xp_server_host"] = kXpServerHost;
  t["remote_config_host"] = kRemoteConfigHost;
  t["remote_config_local_host"] = kRemoteConfigLocalHost;
  t["crosspromo_host"] = kCrosspromoHost;
  t["gdpr_host"] = kGdprHost;
  t["website_host"] = kWebsiteHost;
  t["crosspromo_feed_scheme"] = "https://";
}

// Keeps the order of kReminders. Braces holding only key and value pairs become a JSON object, so
// each entry is an object and "custom" is a nested one.
json reminders() {
  json list = json::array();
  for (const char* text : kReminders)
    list.push_back({{"alert", text}, {"badge", 1}, {"custom", {{"msg", "bar"}}}, {"category", 1}});
  return list;
}

// Expects a table that is otherwise complete. The ads_free step in build has already run by then,
// so the provider mode and the ad offset are handled here again.
void premium_overrides(json& t) {
  t["sku"] = kPremiumSku;
  t["premium_version"] = true;
  t["nativeBuild"] = false;
  t["showAds"] = false;
  t["force_show_rewarded"] = false;
  t["ads_free"] = true;
  // Erasing an absent key does nothing, so this works whether or not a store branch has set it.
  t.erase("ads_provider_mode");
  t["ads_offset"] = 0;
  t["banners_disabled"] = true;
  t["push_notifications"] = false;
  t["game_services_enabled"] = false;
  t["google_analytics"] = false;
  t["google_firebase"] = false;
  t["rateDialog"] = false;
  t["hide_crosspromo"] = true;
  t["hide_gdpr_notice"] = true;
  t["hide_privacy_button"] = true;
  t["ReviewURL"] = "";
  t["disable_remote_config"] = true;
}

}  // namespace

// Compares exactly, including case: "play" is accepted, "Play" is not.
bool is_flavour(std::string_view name) {
  for (auto f : kFlavours)
    if (f == name) return true;
  return false;
}

// Works on a copy, so the caller's environment keeps its value when an unknown platform falls back
// to "play". The targetPlatform key then reports "play", not the name that was passed in.
json build(const Environment& given) {
  Environment env = given;
  if (!is_flavour(env.targetPlatform)) env.targetPlatform = "play";
  const std::string& flavour = env.targetPlatform;
  json t = json::object();
  common_keys(t, env);
  store_keys(t, flavour, env.debug);
  // Has to follow store_keys, which sets these keys without looking at ads_free. If showAds were
  // false for "play", the mode "config" written there would be removed here.
  if (t["ads_free"].get<bool>()) {
    t.erase("ads_provider_mode");
    t["ads_offset"] = 0;
  }
  app_keys(t, flavour);
  server_hosts(t);
  t["notifications"] = reminders();
  if (flavour == "velcora") premium_overrides(t);
  return t;
}

}  // namespace runtime::settings
