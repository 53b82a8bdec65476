// The AdColony adapter over its simulated plugin: the road through the core, the zone list of the
// start-up, the test mode at start-up and on the plugin's start-up report, and zoneless hooks.
#include "net_env.h"

namespace plugins = engine::plugins;
namespace sim = lib_ads::sim;
using lib_ads::NetworkAdapter;

namespace {

const char* kModule = "plugin.mivoka.lib_ads.adcolony";
const char* kApp = "app5a1b2c3d4e5f6a7b1";

json ac_hook(const std::string& ty, const std::string& zone, int pr) {
  json h = hook("adcolony", ty, pr);
  h["pid"] = kApp;
  h["sid"] = zone;
  return h;
}

std::shared_ptr<NetworkAdapter> adcolony() {
  return AdNetEnv::adapter(lib_ads::adcolony_def(), lib_ads::adcolony_adapter);
}

}  // namespace

// Two zones: the start-up receives both in document order, each load its zone and the app id.
TEST(AdColony, RoadThroughTheCore) {
  AdRoad r;
  r.provider = "adcolony";
  r.module = kModule;
  r.hooks = json::array({ac_hook("interstitial", "vz1a2b3c4d5e6f7a8b11", 1),
                         ac_hook("rewarded_video", "vz1a2b3c4d5e6f7a8b12", 1)});
  r.init_args = json::array(
      {kApp, json::array({"vz1a2b3c4d5e6f7a8b11", "vz1a2b3c4d5e6f7a8b12"}), false, false});
  r.loads = {{"load_interstitial", json::array({"vz1a2b3c4d5e6f7a8b11", kApp})},
             {"load_video", json::array({"vz1a2b3c4d5e6f7a8b12", kApp})}};
  r.check_loads = [](AdNetEnv&) {
    EXPECT_TRUE(plugins::calls_of(kModule, "show_video").empty());
  };
  r.check_shows = [](AdNetEnv&) {
    EXPECT_EQ(plugins::calls_of(kModule, "show_video").at(0).args,
              json::array({"vz1a2b3c4d5e6f7a8b12"}));
  };
  run_road(r);
}

// A zone text written by hand is cut at its commas; a list passes unchanged. Without both ids
// the plugin is not started, yet the adapter listens and a later start-up does nothing.
TEST(AdColony, ZoneList) {
  struct Case {
    json sid;
    json zones;
    bool converted;
  };
  const std::vector<Case> cases = {
      {"vz1,,vz2", json::array({"vz1", "vz2"}), true},
      {"vz1", json::array({"vz1"}), true},
      {json::array({"vz2", "vz1"}), json::array({"vz2", "vz1"}), false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.sid.dump());
    AdNetEnv env;
    auto a = adcolony();
    a->init({{"pid", kApp}, {"sid", k.sid}});
    EXPECT_EQ(plugins::calls_of(kModule, "init").at(0).args,
              json::array({kApp, k.zones, false, false}));
    EXPECT_EQ(env.logged("Convert zones to table"), k.converted);
    EXPECT_TRUE(env.logged("adcolony zones"));
  }
  AdNetEnv env;
  auto a = adcolony();
  a->init({{"pid", kApp}});
  a->init({{"pid", kApp}, {"sid", "vz1"}});
  EXPECT_TRUE(plugins::calls_of(kModule, "init").empty());
  EXPECT_FALSE(env.logged("adcolony zones"));
  EXPECT_EQ(engine::engine().events().count("AdColonyEvent"), 1u);
  EXPECT_EQ(a->initialized, std::optional<bool>(true));
}

// The test mode: right after the start-up except on iOS, and on every store when the plugin
// reports its start-up done; another status of that report changes nothing.
TEST(AdColony, TestModeMoments) {
  struct Case {
    std::string store;
    size_t at_init, after_report;
  };
  for (const Case& k : std::vector<Case>{{"itunes", 0, 1}, {"play", 1, 2}, {"amazon", 1, 2}}) {
    SCOPED_TRACE(k.store);
    AdNetEnv env(k.store);
    env.cfg()["ads_test_mode"] = true;
    auto a = adcolony();
    a->init({{"pid", kApp}, {"sid", json::array({"vz1"})}});
    EXPECT_EQ(plugins::calls_of(kModule, "set_test_mode").size(), k.at_init);
    AdNetEnv::native("AdColonyEvent", "adcolony", "init", "failed");
    EXPECT_EQ(plugins::calls_of(kModule, "set_test_mode").size(), k.at_init);
    env.advance(2000);  // the simulated start-up reports "success"
    auto calls = plugins::calls_of(kModule, "set_test_mode");
    ASSERT_EQ(calls.size(), k.after_report);
    EXPECT_EQ(calls.back().args, json::array({true}));
    EXPECT_TRUE(env.ad_events.empty());
    EXPECT_FALSE(env.logged("event type not handled"));
  }
}

// A hook without a zone loads nothing, not even its log; the rewarded show logs and answers at
// once. The interstitial show does not ask the plugin first.
TEST(AdColony, HooksWithoutZoneAndShows) {
  AdNetEnv env;
  auto a = adcolony();
  a->init({{"pid", kApp}, {"sid", json::array({"vz1"})}});
  a->run("load_interstitial", {{"pid", kApp}});
  a->run("load_rewarded_video", {{"pid", kApp}, {"sid", ""}});
  a->run("show_rewarded_video", {{"pid", kApp}});
  EXPECT_TRUE(plugins::calls_of(kModule, "load_interstitial").empty());
  EXPECT_TRUE(plugins::calls_of(kModule, "load_video").empty());
  EXPECT_FALSE(env.logged("\"interstitial_load\""));
  EXPECT_FALSE(env.logged("\"rewarded_load\""));
  EXPECT_TRUE(env.logged("\"rewarded_show\""));
  EXPECT_EQ(env.ad_events, (std::vector<std::string>{"video_event:adcolony:playback_ended:false"}));

  env.ad_events.clear();
  a->run("show_interstitial", json::object());
  EXPECT_EQ(plugins::calls_of(kModule, "show_interstitial").size(), 1u);
  EXPECT_TRUE(plugins::calls_of(kModule, "is_interstitial_loaded").empty());
  EXPECT_TRUE(env.ad_events.empty());  // the plugin's own answer (here: none)
}

// The panel's rows reach the plugin: its start-up, the ready line and both test modes.
TEST(AdColony, Panel) {
  AdNetEnv env;
  auto a = adcolony();
  auto params = lib_ads::test_params("adcolony");
  ASSERT_TRUE(params);
  std::map<std::string, std::shared_ptr<engine::PushButton>> buttons;
  for (const auto& c : a->test(0, 0, *params)->children())
    if (auto b = std::dynamic_pointer_cast<engine::PushButton>(c)) buttons[b->label()] = b;
  for (const char* l : {"Init", "Interstitial ready", "Test mode ON", "Test mode OFF"})
    buttons.at(l)->def().on_release(engine::TouchEvent{});
  EXPECT_EQ(plugins::calls_of(kModule, "init").at(0).args.at(1), (*params)["init_params"]["sid"]);
  EXPECT_TRUE(env.logged("Interstitial ready: false"));
  auto modes = plugins::calls_of(kModule, "set_test_mode");
  ASSERT_EQ(modes.size(), 3u);  // the start-up's, then ON and OFF
  EXPECT_EQ(modes[1].args, json::array({true}));
  EXPECT_EQ(modes[2].args, json::array({false}));
  EXPECT_EQ(buttons.at("Init")->y(), 15);
}
