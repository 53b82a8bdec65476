// The AppLovin adapter over its simulated plugin: the road through the core, the default zone of
// hooks without one, the network's own words, the rewarded show that asks first, and the panel.
#include "net_env.h"

namespace plugins = engine::plugins;
namespace sim = lib_ads::sim;
using lib_ads::NetworkAdapter;

namespace {

const char* kModule = "plugin.mivoka.lib_ads.applovin";

json al_hook(const std::string& ty, const std::string& zone, int pr) {
  json h = hook("applovin", ty, pr);
  h["pid"] = "";
  h["sid"] = zone;
  return h;
}

std::shared_ptr<NetworkAdapter> applovin() { return AdNetEnv::adapter(lib_ads::applovin_def()); }

std::map<std::string, std::shared_ptr<engine::PushButton>> panel_buttons(NetworkAdapter& a) {
  std::map<std::string, std::shared_ptr<engine::PushButton>> out;
  auto params = lib_ads::test_params("applovin");
  EXPECT_TRUE(params);
  for (const auto& c : a.test(0, 0, params.value_or(json::object()))->children())
    if (auto b = std::dynamic_pointer_cast<engine::PushButton>(c)) out[b->label()] = b;
  return out;
}

}  // namespace

// Started with the privacy flags only, then the test mode; each call names its hook's zone.
TEST(AppLovin, RoadThroughTheCore) {
  AdRoad r;
  r.provider = "applovin";
  r.module = kModule;
  r.hooks = json::array({al_hook("interstitial", "a1b2c3d4e5f6a7b1", 1),
                         al_hook("rewarded_video", "b1c2d3e4f5a6b7c1", 1)});
  r.init_args = json::array({false, false});
  r.loads = {{"load_interstitial", json::array({"a1b2c3d4e5f6a7b1"})},
             {"load_video", json::array({"b1c2d3e4f5a6b7c1"})},
             {"set_test_mode", json::array({true})}};  // debug builds show test ads
  r.check_shows = [](AdNetEnv&) {
    EXPECT_EQ(plugins::calls_of(kModule, "show_interstitial").at(0).args,
              json::array({"a1b2c3d4e5f6a7b1"}));
    EXPECT_EQ(plugins::calls_of(kModule, "show_video").at(0).args,
              json::array({"b1c2d3e4f5a6b7c1"}));
  };
  run_road(r);
}

// No hook, or a hook without a zone: the default zone, and the loads still log. The plugin
// keeps the default zone's ad apart from a named zone's.
TEST(AppLovin, DefaultZone) {
  AdNetEnv env;
  auto a = applovin();
  a->init(json());
  for (const json& h : {json(), json({{"pid", "x"}}), json({{"sid", ""}})})
    a->run("load_interstitial", h);
  a->run("load_rewarded_video", json());
  for (auto& c : plugins::calls_of(kModule, "load_interstitial")) EXPECT_EQ(c.args, json::array());
  EXPECT_EQ(plugins::calls_of(kModule, "load_interstitial").size(), 3u);
  EXPECT_EQ(env.count_logged("\"interstitial_load\""), 3);
  EXPECT_TRUE(env.logged("\"rewarded_load\""));
  env.advance(2000);
  EXPECT_EQ(sim::state(kModule)["slots"]["interstitial/"], "ready");
  EXPECT_TRUE(a->is_rewarded_video_ready(json::object()));
  EXPECT_FALSE(a->is_rewarded_video_ready({{"sid", "b1c2d3e4f5a6b7c1"}}));
}

TEST(AppLovin, Translation) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> natives;
    std::vector<std::string> events;
    std::string log;  // a log action the case writes
  };
  const std::vector<Case> cases = {
      {"opened says nothing", {{"interstitial", "opened"}}, {}, ""},
      {"displayed", {{"interstitial", "displayed"}}, {"interstitial_event:applovin:displayed"},
       "interstitial_displayed"},
      {"cancelled ends without reward", {{"rewardedVideo", "show_video_cancelled"}},
       {"video_event:applovin:playback_ended:false"}, "rewarded_cancelled"},
      {"aborted says nothing", {{"rewardedVideo", "show_video_aborted"}}, {}, ""},
      {"rewarded answers keep no flag",
       {{"rewardedVideo", "loaded"}, {"rewardedVideo", "noads"}},
       {"video_event:applovin:preload:true", "video_event:applovin:preload:false"},
       "rewarded_noads"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    AdNetEnv env;
    auto a = applovin();
    a->init(json());
    for (auto& [t, st] : k.natives) AdNetEnv::native("ApplovinEvent", "applovin", t, st);
    EXPECT_EQ(env.ad_events, k.events);
    if (!k.log.empty()) {
      EXPECT_TRUE(env.logged("\"" + k.log + "\""));
    }
    EXPECT_FALSE(a->rewarded_video_preloaded.has_value());
    EXPECT_FALSE(a->contract()->onSystemEvent);
  }
}

// A rewarded show asks the plugin for the hook's zone; not ready, it says so and the core gets its
// answer at once. The interstitial show does not ask.
TEST(AppLovin, ShowsAndReadiness) {
  AdNetEnv env;
  auto a = applovin();
  a->init(json());
  a->run("show_rewarded_video", {{"sid", "b1c2d3e4f5a6b7c1"}});
  EXPECT_TRUE(env.logged("Rewarded not ready"));
  EXPECT_TRUE(plugins::calls_of(kModule, "show_video").empty());
  EXPECT_EQ(plugins::calls_of(kModule, "is_video_loaded").at(0).args,
            json::array({"b1c2d3e4f5a6b7c1"}));
  a->run("show_interstitial", {{"sid", "a1b2c3d4e5f6a7b1"}});
  EXPECT_TRUE(plugins::calls_of(kModule, "is_interstitial_loaded").empty());
  EXPECT_EQ(plugins::calls_of(kModule, "show_interstitial").size(), 1u);
  EXPECT_EQ(env.ad_events, (std::vector<std::string>{"video_event:applovin:playback_ended:false"}));
}

// The panel starts at the top edge; `applovin_max` trades the zoneless rows for the mediation
// debugger; the ready rows tell an on-screen reader as text.
TEST(AppLovin, Panel) {
  for (bool max : {false, true}) {
    SCOPED_TRACE(max);
    AdNetEnv env;
    if (max) env.cfg()["applovin_max"] = true;
    std::vector<json> infos;
    engine::engine().events().add("info_event", [&](const json& e) {
      infos.push_back(e);
      return false;
    });
    auto a = applovin();
    auto buttons = panel_buttons(*a);
    EXPECT_EQ(buttons.at("Init")->y(), 0);
    EXPECT_EQ(buttons.count("Load interstitial NO zone"), max ? 0u : 1u);
    EXPECT_EQ(buttons.count("Load Rewarded NO zone"), max ? 0u : 1u);
    EXPECT_EQ(buttons.count("Mediation Debugger"), max ? 1u : 0u);
    buttons.at("Init")->def().on_release(engine::TouchEvent{});
    buttons.at("is Interstitial Ready")->def().on_release(engine::TouchEvent{});
    buttons.at("is Rewarded Ready")->def().on_release(engine::TouchEvent{});
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0]["interstitial_ready"], "false");
    EXPECT_EQ(infos[1]["rewarded_ready"], "false");
    EXPECT_EQ(infos[1]["provider"], "applovin");
    EXPECT_TRUE(env.logged("video ready: false"));
    if (max) {
      buttons.at("Mediation Debugger")->def().on_release(engine::TouchEvent{});
      EXPECT_EQ(plugins::calls_of(kModule, "show_mediation_debugger").size(), 1u);
    } else {
      buttons.at("Load Rewarded NO zone")->def().on_release(engine::TouchEvent{});
      EXPECT_EQ(plugins::calls_of(kModule, "load_video").at(0).args, json::array());
    }
  }
}
