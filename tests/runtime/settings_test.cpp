/*
 * Pins the settings table that build makes from an Environment. One test compares store keys
 * across six flavours, one checks identifiers, links and the keys that debug changes, and one
 * varies the platform, API level, simulator flag and safe width. The expected tables are written
 * out by hand, so changing a default for one flavour means changing its column here.
 */
#include <gtest/gtest.h>

#include "runtime/settings.h"

using runtime::settings::json;
using runtime::settings::build;
using runtime::settings::Environment;

namespace {
// Fields other than the flavour and debug keep the defaults of Environment, so differences between
// two tables come from these two arguments.
json table(const std::string& flavour, bool debug = false) {
  Environment e;
  e.targetPlatform = flavour;
  e.debug = debug;
  return build(e);
}
// "-" marks a key the flavour leaves absent.
const json kAbsent = "-";
// The contains check has to come first, because indexing a const json with a missing key is
// undefined. The marker works as long as no compared key really holds "-".
json get(const json& t, const std::string& key) { return t.contains(key) ? t[key] : kAbsent; }
}  // namespace

TEST(Settings, StoreKeysPerFlavour) {
  // The position in this list selects the column in every row below. A new flavour needs a value
  // added to each row, since values[f] is read without a range check.
  const std::vector<std::string> flavours = {"play", "itunes", "amazon", "huawei", "windows",
                                             "velcora"};
  struct Row {
    std::string key;
    std::vector<json> values;  // in the order of flavours
  };
  // An absent key and a false one are different results here: banners_disabled is false for play
  // but absent for windows. Rows that are absent throughout, such as gaId, pin that no flavour
  // sets the key.
  const std::vector<Row> rows = {
      {"ads_provider_mode", {"config", "config", "config", "config", kAbsent, kAbsent}},
      {"ads_offset", {0, 0, 0, 0, kAbsent, 0}},
      {"banners_disabled", {false, false, true, true, kAbsent, true}},
      {"banner_sticker", {2, 2, kAbsent, kAbsent, kAbsent, kAbsent}},
      {"banner_size", {"BANNER", "BANNER", kAbsent, kAbsent, kAbsent, kAbsent}},
      {"google_analytics", {false, false, false, false, kAbsent, false}},
      {"google_firebase", {true, true, false, false, kAbsent, false}},
      {"admob_mediation", {false, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent}},
      {"ironsource_mediation", {false, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent}},
      {"ironsource_adquality", {true, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent}},
      {"parental_gate", {kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent}},
      {"push_notifications_delay", {kAbsent, 180, kAbsent, kAbsent, kAbsent, kAbsent}},
      {"nativeutils_disabled", {kAbsent, kAbsent, kAbsent, true, kAbsent, kAbsent}},
      {"huawei_ads_test_ids", {kAbsent, kAbsent, kAbsent, false, kAbsent, kAbsent}},
      {"showAds", {true, true, true, true, true, false}},
      {"nativeBuild", {true, true, true, true, true, false}},
      {"ads_free", {false, false, false, false, false, true}},
      {"hide_crosspromo", {false, false, false, false, false, true}},
      {"push_notifications", {true, true, true, true, true, false}},
      {"rateDialog", {false, false, false, false, false, false}},
      {"premium_version", {kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, true}},
      {"disable_remote_config", {kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, true}},
      {"hide_gdpr_notice", {kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, true}},
      {"hide_privacy_button", {kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, true}},
      {"force_show_rewarded", {kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, false}},
      {"gaId", {kAbsent, kAbsent, kAbsent, kAbsent, kAbsent, kAbsent}},
      {"session_data_file",
       {"session.dat", "session.dat", "session.dat", "session.dat", "session.dat", "session.dat"}},
  };
  for (size_t f = 0; f < flavours.size(); ++f) {
    json t = table(flavours[f]);
    EXPECT_EQ(t["targetPlatform"], flavours[f]);
    // The message carries the flavour and the key, because the loop would otherwise report the
    // same source position for every mismatch.
    for (auto& r : rows) EXPECT_EQ(get(t, r.key), r.values[f]) << flavours[f] << " " << r.key;
  }
}

TEST(Settings, IdentifiersLinksAndDebugDerivedKeys) {
  json play = table("play"), huawei = table("huawei"), velcora = table("velcora");
  std::string sku = play["sku"];
  // The huawei build extends the default sku with a suffix, while velcora is only required to
  // differ from it.
  EXPECT_EQ(huawei["sku"], sku + ".huawei");
  EXPECT_NE(velcora["sku"], sku);
  EXPECT_EQ(velcora["ReviewURL"], "");
  EXPECT_EQ(play["ReviewURL"], play["AndroidURL"]);
  EXPECT_EQ(table("itunes")["ReviewURL"], table("itunes")["IOSURL"]);
  EXPECT_EQ(table("windows")["ReviewURL"], table("windows")["WindowsReviewURL"]);
  // Only the shape is checked: eight characters, none of them outside the lower-case hex digits.
  std::string key = play["ironsource_adquality_app_key"];
  EXPECT_EQ(key.size(), 8u);
  EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(play["email_subject"], "Quintaro");
  EXPECT_EQ(play["notifications"].size(), 10u);
  // The apostrophe and the emoji are written as escapes, so the expected text does not depend on
  // the encoding of the source file.
  EXPECT_EQ(play["notifications"][7]["alert"], "It\u2019s time to open the shop. \U0001F44B");
  EXPECT_EQ(play["notifications"][0]["custom"]["msg"], "bar");

  json dbg = table("itunes", true);
  // Debug shortens the delay from the 180 in the flavour table to 60.
  EXPECT_EQ(dbg["push_notifications_delay"], 60);
  for (auto k : {"debug", "print_debug", "ads_test_mode"}) EXPECT_EQ(dbg[k], true) << k;
  // These stay false although debug is on, so debug must not be taken as switching on every
  // testing aid.
  for (auto k : {"debug_osd", "simulateAds", "force_simulated_ads"}) EXPECT_EQ(dbg[k], false) << k;
  EXPECT_EQ(table("huawei", true)["huawei_ads_test_ids"], true);
  // An unknown flavour builds the default one.
  EXPECT_EQ(table("nosuch")["targetPlatform"], "play");
}

// Plain http appears only for Android at level 19; levels 18 and 30, and iPhone OS with the same
// number 19, get https. Simulated ads appear in the row with both simulator and debug, and the
// simulator alone in the last row does not bring them.
TEST(Settings, DeviceDerivedKeys) {
  struct Case {
    std::string platform;
    int api;
    bool simulator, debug;
    double safe_width;
    std::string scheme;
    bool simulated_ads, loading_screen;
  } cases[] = {
      {"Android", 19, false, false, 480, "http://", false, false},
      {"Android", 18, false, false, 480, "https://", false, false},
      {"Android", 30, true, true, 440, "https://", true, true},
      {"iPhone OS", 19, true, false, 480, "https://", false, false},
  };
  for (auto& c : cases) {
    Environment e;
    e.platform_name = c.platform;
    e.android_api = c.api;
    e.simulator = c.simulator;
    e.debug = c.debug;
    e.safe_width = c.safe_width;
    // The content width is fixed at 480, so a safe width of 480 leaves no margin and 440 leaves 40
    // units. The loading screen is expected only in the row with the margin.
    e.actual_content_width = 480;
    json t = build(e);
    EXPECT_EQ(t["network_mode"], c.scheme) << c.platform << c.api;
    EXPECT_EQ(t["force_simulated_ads"], c.simulated_ads);
    EXPECT_EQ(t["show_ad_loading_screen"], c.loading_screen);
  }
}
