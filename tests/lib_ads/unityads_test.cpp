// The Unity Ads adapter over its simulated plugin: the road through the core, the start-up that
// needs the app id, the translation, the placements and the API-debug flag.
#include "net_env.h"

namespace plugins = engine::plugins;
namespace sim = lib_ads::sim;
using lib_ads::NetworkAdapter;

namespace {

const char* kModule = "plugin.mivoka.lib_ads.unityads";

json u_hook(const std::string& ty, const std::string& sid, int pr) {
  json h = hook("unityads", ty, pr);
  h["pid"] = "3514711";
  h["sid"] = sid;
  return h;
}

std::shared_ptr<NetworkAdapter> unity() {
  return AdNetEnv::adapter(lib_ads::unityads_def(), lib_ads::unityads_adapter);
}

void u_native(const std::string& type, const std::string& status, json extra = json::object()) {
  AdNetEnv::native("UnityAdsEvent", "unityads", type, status, std::move(extra));
}

}  // namespace

// The skippable video for the interstitial unit and the rewarded video, each by its placement.
TEST(UnityAds, RoadThroughTheCore) {
  AdRoad r;
  r.provider = "unityads";
  r.module = kModule;
  r.hooks = json::array({u_hook("interstitial_video", "video", 1),
                         u_hook("rewarded_video", "rewardedVideo", 1)});
  r.init_args = json::array({"3514711", true, false, false});
  r.loads = {{"load_skippable_video", json::array({"video"})},
             {"load_video", json::array({"rewardedVideo"})}};
  r.check_loads = [](AdNetEnv&) {
    EXPECT_EQ(plugins::calls_of(kModule, "SetDebugMode").at(0).args, json::array({true, false}));
  };
  run_road(r);
}

// Start-up needs the app id: a call without it does nothing and a later one starts the network;
// without the plugin the adapter is started but listens to nothing.
TEST(UnityAds, InitNeedsTheAppId) {
  {
    AdNetEnv env;
    auto a = unity();
    a->init({{"sid", "video"}});
    EXPECT_FALSE(a->initialized.has_value());
    EXPECT_FALSE(env.logged("\"init\""));
    EXPECT_EQ(engine::engine().events().count("UnityAdsEvent"), 0u);
    a->init({{"pid", "3514711"}});
    a->init({{"pid", "3514711"}});
    EXPECT_EQ(a->initialized, std::optional<bool>(true));
    EXPECT_EQ(plugins::calls_of(kModule, "init").size(), 1u);
    EXPECT_EQ(engine::engine().events().count("UnityAdsEvent"), 1u);
  }
  {
    AdNetEnv env;
    plugins::unregister_plugin(kModule);
    auto a = unity();
    a->init({{"pid", "3514711"}});
    EXPECT_EQ(a->initialized, std::optional<bool>(true));
    EXPECT_EQ(engine::engine().events().count("UnityAdsEvent"), 0u);
    a->run("load_rewarded_video", {{"sid", "rewardedVideo"}});
    EXPECT_TRUE(env.logged("\"rewarded_load\""));
    EXPECT_FALSE(a->show_rewarded_video({{"sid", "rewardedVideo"}}));
  }
}

// The network's words: the skippable video ends on "finished", "closed" and clicks say nothing,
// a failed skippable video has no reason, and a rewarded video that fails to play ends unrewarded.
TEST(UnityAds, Translation) {
  struct Case {
    const char* type;
    const char* status;
    std::vector<std::string> events;
    const char* log;  // the log action written, or nullptr for none
  };
  const std::vector<Case> cases = {
      {"interstitial", "finished", {"interstitial_event:unityads:closed"}, "interstitial_closed"},
      {"interstitial", "closed", {}, nullptr},
      {"interstitial", "opened", {}, nullptr},
      {"interstitial", "displayed", {"interstitial_event:unityads:displayed"}, "interstitial_displayed"},
      {"interstitial", "clicked", {}, nullptr},
      {"rewardedVideo", "clicked", {}, nullptr},
      {"rewardedVideo", "show_video_error", {"video_event:unityads:playback_ended:false"}, "rewarded_error"},
      {"rewardedVideo", "show_video_aborted", {"video_event:unityads:playback_ended:false"}, "rewarded_aborted"},
      {"banner", "loaded", {}, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.type) + " " + k.status);
    AdNetEnv env;
    auto a = unity();
    a->init({{"pid", "3514711"}});
    const int logs = env.count_logged("\"ads_unityads\"");
    u_native(k.type, k.status);
    EXPECT_EQ(env.ad_events, k.events);
    if (k.log) {
      EXPECT_TRUE(env.logged(std::string("\"") + k.log + "\""));
    } else {
      EXPECT_EQ(env.count_logged("\"ads_unityads\""), logs);
    }
  }
  AdNetEnv env;
  auto a = unity();
  a->init({{"pid", "3514711"}});
  u_native("banner", "loaded");
  EXPECT_TRUE(env.logged("event type not handled: banner"));
  u_native("interstitial", "noads", {{"info", "No fill"}});
  u_native("rewardedVideo", "loaded");
  ASSERT_EQ(env.records.size(), 1u + 1u);
  EXPECT_FALSE(env.records[0].contains("info"));
  EXPECT_FALSE(a->rewarded_video_preloaded.has_value());
}

// Loads log before their checks; placements are separate; a show asks its placement first and
// the rewarded show says whether it reached the plugin.
TEST(UnityAds, Placements) {
  AdNetEnv env;
  auto a = unity();
  a->init({{"pid", "3514711"}});
  a->run("load_video", json::object());
  a->run("load_rewarded_video", json::object());
  EXPECT_TRUE(env.logged("\"interstitial_load\""));
  EXPECT_TRUE(env.logged("\"rewarded_load\""));
  EXPECT_TRUE(plugins::calls_of(kModule, "load_video").empty());
  EXPECT_FALSE(a->is_rewarded_video_ready(json::object()));

  a->run("load_rewarded_video", {{"sid", "rv1"}});
  a->run("load_video", {{"sid", "v1"}});
  env.advance(2000);
  EXPECT_TRUE(a->is_rewarded_video_ready({{"sid", "rv1"}}));
  EXPECT_FALSE(a->is_rewarded_video_ready({{"sid", "rv2"}}));

  env.ad_events.clear();
  EXPECT_FALSE(a->show_rewarded_video({{"sid", "rv2"}}));
  EXPECT_TRUE(plugins::calls_of(kModule, "show_video").empty());
  EXPECT_EQ(env.ad_events, (std::vector<std::string>{"video_event:unityads:playback_ended:false"}));
  EXPECT_TRUE(a->show_rewarded_video({{"sid", "rv1"}}));
  EXPECT_EQ(plugins::calls_of(kModule, "show_video").at(0).args, json::array({"rv1"}));
  env.advance(3500);

  // A skippable video no longer loaded is not shown and ends the unit's full-screen mode.
  env.ad_events.clear();
  a->run("show_video", {{"sid", "v2"}});
  EXPECT_EQ(plugins::calls_of(kModule, "is_skippable_video_loaded").back().args,
            json::array({"v2"}));
  EXPECT_TRUE(plugins::calls_of(kModule, "show_skippable_video").empty());
  EXPECT_EQ(env.ad_events, (std::vector<std::string>{"interstitial_event:unityads:closed"}));
  a->run("show_video", {{"sid", "v1"}});
  EXPECT_EQ(plugins::calls_of(kModule, "show_skippable_video").size(), 1u);
}

// The panel's API-debug toggle passes the global debug flag with its own.
TEST(UnityAds, ApiDebugToggle) {
  AdNetEnv env;
  auto a = unity();
  EXPECT_EQ(sim::state(kModule)["debug_args"], json::array({true, false}));
  std::shared_ptr<engine::PushButton> toggle;
  auto panel = a->test(0, 0, json::object());
  for (const auto& child : panel->children())
    if (auto b = std::dynamic_pointer_cast<engine::PushButton>(child))
      if (b->label() == "Enable API debug") toggle = b;
  ASSERT_TRUE(toggle);
  toggle->def().on_release(engine::TouchEvent{});
  EXPECT_EQ(toggle->label(), "Disable API debug");
  EXPECT_TRUE(env.logged("set API debug (wont work if global debug is off): true"));
  EXPECT_EQ(sim::state(kModule)["debug_args"], json::array({true, true}));
  toggle->def().on_release(engine::TouchEvent{});
  EXPECT_EQ(sim::state(kModule)["debug_args"], json::array({true, false}));
}

// What a person sees of a rewarded video: the network's card counting down to the reward.
TEST(UnityAds, PictureOfTheRewardedVideo) {
  AdNetEnv env;
  AdPicture pic;
  if (!pic.window) GTEST_SKIP() << "no GL window";
  auto a = unity();
  a->init({{"pid", "3514711"}});
  sim::script(kModule).push("rewarded", sim::Outcome::person());
  a->run("load_rewarded_video", {{"sid", "rewardedVideo"}});
  env.advance(2000);
  ASSERT_TRUE(a->show_rewarded_video({{"sid", "rewardedVideo"}}));
  env.advance(2100);
  auto texts = overlay_texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Reward in 3"), texts.end());
  pic.save("sim_unityads_rewarded.png");
  EXPECT_TRUE(pic.tinted(240, 100, "unityads"));
}
