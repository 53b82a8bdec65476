// The shared ad utilities: the log funnel, test devices and the install id.
#include <gtest/gtest.h>

#include <set>

#include "ads_env.h"
#include "lib_ads/lib_ads_utils.h"

using lib_ads::lib_ads_utils;

namespace {
// 32 hexadecimal digits of one case.
bool hex32(const std::string& id, bool upper) {
  // The length test is what refuses an empty id: with no characters the loop below would find
  // nothing wrong and return true.
  if (id.size() != 32) return false;
  for (char c : id) {
    bool digit = c >= '0' && c <= '9';
    // Only the asked case counts as a letter, so an id that mixes cases fails: "aB..." is refused
    // at "B" when lower case is asked and at "a" when upper case is.
    bool letter = upper ? (c >= 'A' && c <= 'F') : (c >= 'a' && c <= 'f');
    if (!digit && !letter) return false;
  }
  return true;
}
}  // namespace

// Each row holds one record and the analytics events it must give, in order. The two displayed
// actions add a second event, ad_displayed with an ad_type, for ads_admob and ads_unityads, while
// ads_mivoka gets only the first. A record that is null, or lacks its category or its action,
// sends nothing.
TEST(AdsUtils, LogFunnelSendsOnlyTheListedActions) {
  struct Case {
    json record;
    std::vector<std::string> events;  // "name network [ad_type]"
  };
  const Case cases[] = {
      {{{"category", "ads_mivoka"}, {"action", "interstitial_displayed"}},
       {"interstitial_displayed ads_mivoka"}},
      {{{"category", "ads_admob"}, {"action", "interstitial_displayed"}},
       {"interstitial_displayed ads_admob", "ad_displayed ads_admob interstitial"}},
      {{{"category", "ads_unityads"}, {"action", "rewarded_displayed"}, {"label", "x"}},
       {"rewarded_displayed ads_unityads", "ad_displayed ads_unityads rewarded"}},
      {{{"category", "ads_admob"}, {"action", "rewarded_finished"}},
       {"rewarded_finished ads_admob"}},
      {{{"category", "ads_admob"}, {"action", "interstitial_clicked"}},
       {"interstitial_clicked ads_admob"}},
      {{{"category", "ads_admob"}, {"action", "rewarded_clicked"}}, {"rewarded_clicked ads_admob"}},
      {{{"category", "ads_admob"}, {"action", "interstitial_loaded"}}, {}},
      {{{"action", "interstitial_displayed"}}, {}},
      {{{"category", "ads_admob"}}, {}},
      {nullptr, {}},
  };
  for (const auto& c : cases) {
    // A new environment for each row keeps the events of earlier rows out of the comparison.
    AdsEnv env;
    lib_ads_utils().log(c.record);
    std::vector<std::string> got;
    for (auto& [name, params] : env.analytics) {
      std::string line = name + " " + params.value("network", "");
      // ad_type is appended only when the event carries it, so the text also shows which events
      // must come without one.
      if (params.contains("ad_type")) line += " " + params["ad_type"].get<std::string>();
      got.push_back(line);
    }
    // Comparing whole vectors checks order and count too. An empty list demands that nothing was
    // sent.
    EXPECT_EQ(got, c.events) << c.record;
  }
  AdsEnv env;
  lib_ads_utils().log({{"category", "ads_admob"}, {"action", "interstitial_loaded"}});
  EXPECT_TRUE(env.logged("event not logged (not on list): interstitial_loaded / ads_admob"));
}

TEST(AdsUtils, LoggingSwitchedOffSendsAndPrintsNothing) {
  AdsEnv env;
  env.cfg()["lib_ads_logging_disabled"] = true;
  // Emptied after the set-up, so the missing tag below speaks for this one call. The record is one
  // that sends two events when logging is on.
  env.log.clear();
  lib_ads_utils().log({{"category", "ads_admob"}, {"action", "interstitial_displayed"}});
  EXPECT_TRUE(env.analytics.empty());
  EXPECT_FALSE(env.logged("LIB_ADS_UTILS"));
}

TEST(AdsUtils, TestDevicesPerStore) {
  AdsEnv env("huawei");
  auto& u = lib_ads_utils();
  auto play = u.get_test_devices("play");
  ASSERT_TRUE(play);
  EXPECT_EQ(play->size(), 139u);
  // The list holds 139 entries but 137 different ids, so repeated entries are kept. A new id
  // raises both numbers, a further copy only the first.
  EXPECT_EQ(std::set<std::string>(play->begin(), play->end()).size(), 137u);
  for (auto& id : *play) EXPECT_TRUE(hex32(id, true)) << id;
  auto itunes = u.get_test_devices("itunes");
  ASSERT_TRUE(itunes);
  EXPECT_EQ(itunes->size(), 32u);
  for (auto& id : *itunes) EXPECT_TRUE(hex32(id, false)) << id;
  EXPECT_EQ(u.get_test_devices(), play) << "the running store huawei uses the play list";
  EXPECT_EQ(u.get_test_devices("amazon"), play);
  EXPECT_FALSE(u.get_test_devices("windows"));
  EXPECT_FALSE(u.get_test_devices("velcora"));
}

TEST(AdsUtils, AndroidPluginsAndPrivacyFlagsAtLoad) {
  {
    // The braces end one environment before the next is made, so store, debug flag and device do
    // not carry over.
    AdsEnv env("amazon", true);
    env.cfg()["gdpr_request"] = true;
    EXPECT_TRUE(lib_ads_utils().use_android_plugins);
    EXPECT_TRUE(lib_ads_utils().gdpr_request);
    EXPECT_FALSE(lib_ads_utils().gdpr_consent);
  }
  {
    AdsEnv env("play", false);
    env.cfg()["gdpr_request"] = true;
    env.device.simulator = true;
    EXPECT_FALSE(lib_ads_utils().use_android_plugins);
    EXPECT_FALSE(lib_ads_utils().gdpr_request) << "only debug builds take the key";
  }
  AdsEnv env("itunes");
  EXPECT_FALSE(lib_ads_utils().use_android_plugins);
  EXPECT_TRUE(lib_ads_utils().vungle_restrict_device_id);
}

TEST(AdsUtils, InstallIdFile) {
  AdsEnv env;
  auto& u = lib_ads_utils();
  EXPECT_FALSE(u.load_adid());
  // Without an id no file is written, whatever the second argument says.
  u.save_adid(std::nullopt, true);
  EXPECT_FALSE(env.doc_file("adid.json"));
  u.save_adid("ID-1");
  EXPECT_EQ(*env.doc_file("adid.json"), json({{"adid", "ID-1"}, {"uuid", false}}));
  EXPECT_EQ(u.ADID, "ID-1");
  EXPECT_EQ(u.load_adid(), "ID-1");

  // Written directly, because save_adid makes no file without an id. ADID still holds "ID-1" here,
  // so the check below proves that loading clears it.
  env.write_doc("adid.json", {{"uuid", true}});
  EXPECT_FALSE(u.load_adid());
  EXPECT_FALSE(u.ADID) << "a file without an id clears it";

  u.delete_adid();
  EXPECT_FALSE(env.doc_file("adid.json"));
  u.delete_adid();  // a missing file: nothing happens
  EXPECT_FALSE(u.load_adid());
}
