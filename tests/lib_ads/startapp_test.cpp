// The StartApp adapter over its simulated plugin: one start-up per run with or without the app
// id, loads and shows that name no id, the rewarded show that asks the plugin right before it,
// the road through the core and the panel's rewarded card. Also: on itunes none of the
// Android-only networks has a plugin, and every operation only logs.
#include "engine/widgets/button.h"
#include "net_env.h"

namespace plugins = engine::plugins;
namespace sim = lib_ads::sim;
using lib_ads::NetworkAdapter;

namespace {

const std::string kModule = "plugin.mivoka.lib_ads.startapp";
const std::string kAppId = "201004301";

std::shared_ptr<NetworkAdapter> startapp() { return AdNetEnv::adapter(lib_ads::startapp_def()); }

void press(engine::Group& panel, const std::string& label) {
  for (const auto& c : panel.children())
    if (auto b = std::dynamic_pointer_cast<engine::PushButton>(c); b && b->label() == label)
      return b->def().on_release(engine::TouchEvent{});
  ADD_FAILURE() << "no button " << label;
}

}  // namespace

TEST(StartApp, InitOnce) {
  struct Case {
    std::string name;
    std::vector<json> inits;
    json started;  // the plugin's init arguments; null: never started
  };
  const std::vector<Case> cases = {
      {"without pid, then with", {json::object(), {{"pid", kAppId}}}, nullptr},
      {"with pid, then another", {{{"pid", kAppId}}, {{"pid", "209999999"}}},
       json::array({kAppId})},
      {"an empty pid is an id", {{{"pid", ""}}}, json::array({""})},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    AdNetEnv env;
    auto a = startapp();
    for (const json& p : k.inits) a->init(p);
    EXPECT_EQ(a->initialized, std::optional<bool>(true));
    EXPECT_EQ(engine::engine().events().count("StartAppEvent"), 1u);
    EXPECT_EQ(env.count_logged("\"init\""), 1);
    auto calls = plugins::calls_of(kModule, "init");
    if (k.started.is_null()) {
      EXPECT_TRUE(calls.empty());
    } else {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].args, k.started);
    }
  }
}

// Loads name no id whatever hook they get; the banner takes only the alignment.
TEST(StartApp, LoadsWithoutIds) {
  struct Case {
    std::string name;
    json hook;
    std::string align;
  };
  const std::vector<Case> cases = {
      {"no hook", nullptr, "top"},
      {"hook without yAlign", {{"pid", "1"}, {"sid", "2"}}, "top"},
      {"bottom", {{"pid", "1"}, {"yAlign", "bottom"}}, "bottom"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    AdNetEnv env;
    auto a = startapp();
    a->init(json::object());  // the network is not started, yet the loads reach the plugin
    for (const char* op : {"load_interstitial", "load_rewarded_video", "load_banner"})
      a->run(op, k.hook);
    EXPECT_EQ(plugins::calls_of(kModule, "load_interstitial").at(0).args, json::array());
    EXPECT_EQ(plugins::calls_of(kModule, "load_video").at(0).args, json::array());
    EXPECT_EQ(plugins::calls_of(kModule, "load_banner").at(0).args, json::array({k.align}));
    for (const char* log : {"\"interstitial_load\"", "\"rewarded_load\"", "\"banner_load\""})
      EXPECT_TRUE(env.logged(log)) << log;
  }
}

// The rewarded show asks `is_video_loaded()` right before it; not ready means no show call and
// an at-once end of the playback. The flag follows the answers but is not what decides.
TEST(StartApp, RewardedShowAsksThePlugin) {
  AdNetEnv env;
  auto a = startapp();
  a->init({{"pid", kAppId}});
  a->rewarded_video_preloaded = true;
  EXPECT_FALSE(a->is_rewarded_video_ready(json::object()));
  a->run("show_rewarded_video", json::object());
  EXPECT_EQ(AdNetEnv::fns(kModule).back(), "is_video_loaded");
  EXPECT_TRUE(plugins::calls_of(kModule, "show_video").empty());
  EXPECT_EQ(env.ad_events, (std::vector<std::string>{"video_event:startapp:playback_ended:false"}));

  env.ad_events.clear();
  a->run("load_rewarded_video", json::object());
  env.advance(2000);
  EXPECT_EQ(a->rewarded_video_preloaded, std::optional<bool>(true));
  a->run("show_rewarded_video", json::object());
  auto fns = AdNetEnv::fns(kModule);
  ASSERT_GE(fns.size(), 2u);
  EXPECT_EQ(fns[fns.size() - 2], "is_video_loaded");
  EXPECT_EQ(fns.back(), "show_video");
  EXPECT_EQ(a->rewarded_video_preloaded, std::optional<bool>(false));
  env.advance(3500);
  EXPECT_EQ(env.ad_events, (std::vector<std::string>{"video_event:startapp:preload:true",
                                                     "video_event:startapp:displayed",
                                                     "video_event:startapp:playback_ended:true"}));

  // noads clears the flag; banner and rewarded failures carry no info, the interstitial's does.
  env.records.clear();
  for (const char* t : {"interstitial", "rewardedVideo", "banner"})
    AdNetEnv::native("StartAppEvent", "startapp", t, "noads", {{"info", "No fill"}});
  AdNetEnv::native("StartAppEvent", "smaato", "interstitial", "loaded");
  ASSERT_EQ(env.records.size(), 3u);
  EXPECT_EQ(env.records[0].value("info", ""), "No fill");
  EXPECT_FALSE(env.records[1].contains("info"));
  EXPECT_FALSE(env.records[2].contains("info"));
  EXPECT_EQ(a->rewarded_video_preloaded, std::optional<bool>(false));
}

TEST(StartApp, RoadThroughTheCore) {
  auto h = [](const char* ty) {
    json x = hook("startapp", ty, 1);
    x["pid"] = kAppId;
    return x;
  };
  AdRoad r;
  r.provider = "startapp";
  r.module = kModule;
  r.hooks = json::array({h("interstitial"), h("rewarded_video"), h("banner")});
  r.init_args = json::array({kAppId});
  r.loads = {{"load_interstitial", json::array()},
             {"load_video", json::array()},
             {"load_banner", json::array({"top"})}};
  r.banner = true;
  run_road(r);
}

// The panel with its built-in app id: the rows, the readiness lines, and the rewarded card.
TEST(StartApp, PanelAndRewardedCard) {
  AdNetEnv env;
  AdPicture pic;
  auto a = startapp();
  auto params = lib_ads::test_params("startapp");
  ASSERT_TRUE(params);
  auto panel = a->test(0, 0, *params);
  std::vector<std::string> labels;
  for (const auto& c : panel->children())
    if (auto b = std::dynamic_pointer_cast<engine::PushButton>(c)) labels.push_back(b->label());
  EXPECT_EQ(labels, (std::vector<std::string>{"Init", "Show banner", "Hide banner",
                                              "Load interstitial", "Show interstitial",
                                              "Interstitial ready", "Load Rewarded",
                                              "Show Rewarded", "Rewarded Ready"}));
  press(*panel, "Init");
  EXPECT_EQ(plugins::calls_of(kModule, "init").at(0).args, json::array({kAppId}));
  EXPECT_TRUE(sim::state(kModule)["initialized"].get<bool>());
  press(*panel, "Interstitial ready");
  EXPECT_TRUE(env.logged("interstitial ready: false"));
  press(*panel, "Load Rewarded");
  env.advance(2000);
  press(*panel, "Rewarded Ready");
  EXPECT_TRUE(env.logged("video ready: true"));
  if (!pic.window) GTEST_SKIP() << "no GL window";
  sim::script(kModule).push("rewarded", sim::Outcome::person());
  press(*panel, "Show Rewarded");
  env.advance(2100);
  pic.save("sim_startapp_rewarded.png");
  EXPECT_TRUE(pic.tinted(240, 100, "startapp"));
  auto texts = overlay_texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "STARTAPP"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "REWARDED VIDEO"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Reward in 3"), texts.end());
}

// On itunes there is no plugin for the Android-only networks: nothing is required, and every
// operation writes its log and calls nothing.
TEST(AndroidOnlyNetworks, NoPluginOnItunes) {
  struct Net {
    std::function<lib_ads::NetworkDef()> def;
    std::string module;
  };
  const std::vector<Net> nets = {
      {lib_ads::onemobile_def, "plugin.mivoka.lib_ads.onemobile"},
      {lib_ads::smaato_def, "plugin.mivoka.lib_ads.smaato"},
      {lib_ads::startapp_def, kModule},
  };
  for (const Net& n : nets) {
    const lib_ads::NetworkDef def = n.def();
    SCOPED_TRACE(def.provider);
    AdNetEnv env("itunes");
    EXPECT_EQ(lib_ads::plugin_module_for(def), "");
    auto a = AdNetEnv::adapter(def);
    EXPECT_FALSE(a->plugin());
    const json h = {{"pid", "1"}, {"sid", "2"}};
    a->init(h);
    EXPECT_EQ(a->initialized, std::optional<bool>(true));
    for (const auto& [op, o] : def.ops) {
      a->run(op, h);
      if (!o.log.empty()) {
        EXPECT_TRUE(env.logged("\"" + o.log + "\"")) << op;
      }
    }
    EXPECT_TRUE(plugins::calls_of(n.module).empty());
    EXPECT_FALSE(a->is_rewarded_video_ready(h));
    // The shows answer at once, so the core leaves full-screen mode.
    EXPECT_TRUE(env.has_event("interstitial_event:" + def.provider + ":closed"));
  }
}
