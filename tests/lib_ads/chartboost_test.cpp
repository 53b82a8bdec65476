// The Chartboost adapter over its simulated plugin (which ships without the rewarded calls): the
// road through the core, the synthetic rewarded no-fill, the interstitial words and shows, and
// the app's pause, resume and exit passed to the legacy bridge.
#include "net_env.h"

namespace plugins = engine::plugins;
namespace sim = lib_ads::sim;
using lib_ads::NetworkAdapter;

namespace {

const char* kModule = "plugin.mivoka.lib_ads.chartboost";
const json kInit = {{"pid", "5a1b2c3d4e5f6a7b8c9d0e1f"},
                    {"sid", "0a1b2c3d4e5f6a7b8c9d0e1f2a3b4c5d6e7f8a9b"}};

std::shared_ptr<NetworkAdapter> chartboost() {
  return AdNetEnv::adapter(lib_ads::chartboost_def(), lib_ads::chartboost_adapter);
}

// A legacy bridge whose Chartboost entry notes its commands ("isLoaded" answers `loaded`).
std::shared_ptr<std::vector<std::string>> fake_bridge(bool with_entry, bool loaded = false) {
  auto cmds = std::make_shared<std::vector<std::string>>();
  plugins::register_plugin(plugins::kNativeLib, [cmds, with_entry, loaded] {
    auto impl = std::make_shared<plugins::PluginImpl>();
    impl->name = plugins::kNativeLib;
    if (with_entry)
      impl->functions["Chartboost"] = [cmds, loaded](const json& args, const plugins::Callback&) {
        cmds->push_back(plugins::arg(args, 0).get<std::string>());
        return json(loaded);
      };
    return impl;
  });
  return cmds;
}

}  // namespace

TEST(Chartboost, RoadThroughTheCore) {
  AdRoad r;
  r.provider = "chartboost";
  r.module = kModule;
  json h = hook("chartboost", "interstitial", 1);
  h["pid"] = kInit["pid"];
  h["sid"] = kInit["sid"];
  r.hooks = json::array({h});
  r.init_args = json::array({kInit["pid"], kInit["sid"]});
  r.loads = {{"load", json::array()}};
  r.rewarded = false;
  run_road(r);
}

// Without the plugin's rewarded calls a load answers at once with the network's own no-fill;
// the interstitial's words; a show says whether it asked.
TEST(Chartboost, RewardedWithoutVideoSupportAndInterstitialWords) {
  AdNetEnv env;
  auto a = chartboost();
  a->init(kInit);
  a->run("load_rewarded_video", json::object());
  ASSERT_EQ(env.ad_events, (std::vector<std::string>{"video_event:chartboost:preload:false"}));
  EXPECT_EQ(env.records[0]["_event"],
            json({{"name", "ChartboostEvent"}, {"provider", "chartboost"},
                  {"type", "rewardedVideo"}, {"status", "noads"}}));
  EXPECT_EQ(a->rewarded_video_preloaded, std::optional<bool>(false));
  EXPECT_FALSE(a->is_rewarded_video_ready(json::object()));

  env.ad_events.clear();
  env.records.clear();
  AdNetEnv::native("ChartboostEvent", "chartboost", "interstitial", "noads", {{"info", "No fill"}});
  AdNetEnv::native("ChartboostEvent", "chartboost", "interstitial", "displayed");
  AdNetEnv::native("ChartboostEvent", "chartboost", "interstitial", "opened");
  EXPECT_EQ(env.ad_events, (std::vector<std::string>{"interstitial_event:chartboost:preload:false",
                                                     "interstitial_event:chartboost:displayed"}));
  EXPECT_FALSE(env.records[0].contains("info"));

  env.ad_events.clear();
  auto& c = static_cast<NetworkAdapter&>(*a);
  c.run("show_interstitial", json::object());
  EXPECT_TRUE(env.logged("show_interstitial false"));
  EXPECT_TRUE(plugins::calls_of(kModule, "show").empty());
  EXPECT_EQ(env.ad_events, (std::vector<std::string>{"interstitial_event:chartboost:closed"}));
  a->run("load_interstitial", json::object());
  env.advance(2000);
  c.run("show_interstitial", json::object());
  EXPECT_TRUE(env.logged("show_interstitial true"));
  EXPECT_EQ(plugins::calls_of(kModule, "show").size(), 1u);
}

// Suspend and resume reach the bridge only without the plugin, off the iOS store, and when the
// bridge has the entry.
TEST(Chartboost, PauseAndResumeReachTheBridge) {
  struct Case {
    const char* name;
    std::string store;
    bool plugin, entry;
    std::vector<std::string> commands;
  };
  const std::vector<Case> cases = {
      {"no plugin, play, entry", "play", false, true, {"on_pause", "on_resume", "destroy"}},
      {"with the plugin", "play", true, true, {}},
      {"itunes", "itunes", false, true, {}},
      {"no entry", "play", false, false, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    AdNetEnv env(k.store);
    if (!k.plugin) plugins::unregister_plugin(kModule);
    auto cmds = fake_bridge(k.entry);
    auto a = chartboost();
    a->init(kInit);
    auto c = a->contract();
    for (const char* t : {"applicationSuspend", "applicationResume", "applicationExit"})
      c->onSystemEvent({{"type", t}});
    EXPECT_EQ(*cmds, k.commands);
    EXPECT_TRUE(env.logged("pause_chartboost true"));
    EXPECT_TRUE(env.logged("destroy chartboost"));
  }
  // Without the plugin the bridge also takes the interstitial.
  AdNetEnv env;
  plugins::unregister_plugin(kModule);
  auto cmds = fake_bridge(true, true);
  auto a = chartboost();
  a->init(kInit);
  a->run("load_interstitial", json::object());
  a->run("show_interstitial", json::object());
  EXPECT_EQ(*cmds, (std::vector<std::string>{"load", "isLoaded", "show"}));
}

// Without the plugin the bridge simulation's Chartboost entry serves the interstitial ("isLoaded"
// answers at once, the answers come as the network's own records) and hears pause and resume.
TEST(Chartboost, BridgeSimulation) {
  AdNetEnv env;
  plugins::unregister_plugin(kModule);
  auto a = chartboost();
  ASSERT_FALSE(a->plugin());
  a->init(kInit);
  auto commands = [] {
    std::vector<std::string> out;
    for (auto& e : plugins::calls_of(plugins::kNativeLib, "Chartboost"))
      out.push_back(e.args.at(0).get<std::string>());
    return out;
  };
  a->run("show_interstitial", json::object());
  EXPECT_TRUE(env.logged("show_interstitial false"));
  a->run("load_interstitial", json::object());
  env.advance(2000);
  EXPECT_TRUE(env.has_event("interstitial_event:chartboost:preload:true"));
  env.ad_events.clear();
  a->run("show_interstitial", json::object());
  EXPECT_TRUE(env.logged("show_interstitial true"));
  env.advance(3500);
  EXPECT_EQ(env.ad_events, (std::vector<std::string>{"interstitial_event:chartboost:displayed",
                                                     "interstitial_event:chartboost:closed"}));
  EXPECT_EQ(env.records.back()["_event"]["name"], "ChartboostEvent");

  auto c = a->contract();
  c->onSystemEvent({{"type", "applicationSuspend"}});
  EXPECT_EQ(sim::state("mivokaLib.Chartboost")["kept"]["lifecycle"], json::array({"on_pause"}));
  c->onSystemEvent({{"type", "applicationResume"}});
  EXPECT_EQ(sim::state("mivokaLib.Chartboost")["kept"]["lifecycle"], json::array({"on_resume"}));
  EXPECT_EQ(commands(), (std::vector<std::string>{"isLoaded", "load", "isLoaded", "show",
                                                  "on_pause", "on_resume"}));
}
