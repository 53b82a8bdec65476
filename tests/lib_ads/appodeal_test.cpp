// The Appodeal adapter over its simulated plugin: the road through the core, loads that answer
// at once from the plugin's cache, the start-up's ad types, and the listener's phase words.
#include "net_env.h"

namespace plugins = engine::plugins;
namespace sim = lib_ads::sim;
using lib_ads::NetworkAdapter;

namespace {

const char* kModule = "plugin.appodeal";
const json kAll = {{"pid", "9f3c1a7e5b2d4f6a8c0e1b3d5f7a9c2e4b6d8f0a1c3e5b7d"},
                   {"banner", true}, {"interstitial", true}, {"rewarded_video", true}};

std::shared_ptr<NetworkAdapter> appodeal() {
  return AdNetEnv::adapter(lib_ads::appodeal_def(), lib_ads::appodeal_adapter);
}

json ap_hook(const std::string& ty, int pr) {
  json h = hook("appodeal", ty, pr);
  h["pid"] = kAll["pid"];
  return h;
}

}  // namespace

// Banners are loaded before the plugin has cached one; their road is the banner test below.
TEST(Appodeal, RoadThroughTheCore) {
  AdRoad r;
  r.provider = "appodeal";
  r.module = kModule;
  r.hooks = json::array({ap_hook("interstitial", 1), ap_hook("rewarded_video", 1),
                         ap_hook("banner", 1)});
  r.init_args = json::array({{{"appKey", kAll["pid"]}, {"testMode", true}, {"autoCacheAds", true},
                              {"supportedAdTypes", {"banner", "interstitial", "rewardedVideo"}}}});
  // The walk's next load after the show answers at once: the cache refills later.
  r.rewarded_events = {"displayed", "playback_ended:true", "closed", "preload:false"};
  r.check_loads = [](AdNetEnv&) { EXPECT_TRUE(plugins::calls_of(kModule, "load").empty()); };
  run_road(r);
}

// A rewarded video left before its end: the plugin only closes it, and the game still hears
// one failed playback and the mediation leaves full-screen mode.
TEST(Appodeal, RewardedLeftEarly) {
  AdNetEnv env;
  auto& c = env.start_real("appodeal", json::array({ap_hook("rewarded_video", 1)}));
  env.open_unit("video");
  env.advance(2000);
  ASSERT_TRUE(env.has_event("video_event:appodeal:preload:true"));
  sim::script(kModule).push("rewarded", sim::Outcome::abort());
  env.game_events.clear();
  c.show_video("");
  env.advance(100);
  EXPECT_EQ(std::count(env.game_events.begin(), env.game_events.end(),
                       "rewarded:playback_ended:false"),
            1);
  EXPECT_EQ(std::count(env.game_events.begin(), env.game_events.end(),
                       "rewarded:playback_ended:true"),
            0);
  EXPECT_FALSE(c.fullscreen_adverisment_mode);
}

// Each load answers once, before it returns, with the cache state and without `_event`.
TEST(Appodeal, LoadsAnswerAtOnceFromTheCache) {
  struct Case {
    const char* op;
    std::string event;
  };
  const std::vector<Case> cases = {{"load_interstitial", "interstitial_event:appodeal:preload"},
                                   {"load_rewarded_video", "video_event:appodeal:preload"},
                                   {"load_banner", "banner_event:appodeal:show"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.op);
    AdNetEnv env;
    auto a = appodeal();
    a->init(kAll);
    a->run(k.op, json::object());
    EXPECT_EQ(env.ad_events, (std::vector<std::string>{k.event + ":false"}));
    env.advance(2000);  // the plugin caches by itself
    env.ad_events.clear();
    env.records.clear();
    a->run(k.op, json::object());
    EXPECT_EQ(env.ad_events, (std::vector<std::string>{k.event + ":true"}));
    EXPECT_FALSE(env.records.at(0).contains("_event"));
    EXPECT_TRUE(plugins::calls_of(kModule, "load").empty());
  }
}

// The start-up: the ad types from the flags, in order, absent when none; once per run.
TEST(Appodeal, InitTypes) {
  struct Case {
    json params;
    json types;  // null: absent
  };
  const std::vector<Case> cases = {
      {{{"pid", "k"}, {"interstitial", true}, {"rewarded_video", true}, {"panel", true}},
       {"interstitial", "rewardedVideo"}},
      {{{"pid", "k"}}, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.params.dump());
    AdNetEnv env;
    auto a = appodeal();
    a->init(k.params);
    a->init(kAll);
    auto calls = plugins::calls_of(kModule, "init");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].with_listener);
    const json opts = calls[0].args[0];
    EXPECT_EQ(opts.contains("supportedAdTypes"), !k.types.is_null());
    if (!k.types.is_null()) {
      EXPECT_EQ(opts["supportedAdTypes"], k.types);
    }
  }
  AdNetEnv env;
  auto a = appodeal();
  a->init(json::object());  // without the app key the plugin is never started in this run
  a->init(kAll);
  EXPECT_TRUE(plugins::calls_of(kModule, "init").empty());
  EXPECT_EQ(a->initialized, std::optional<bool>(true));
}

// The banner is shown at the top without a hook `yAlign`; the listener's phases; a show with
// nothing cached answers at once.
TEST(Appodeal, BannerPhasesAndShows) {
  AdNetEnv env;
  auto a = appodeal();
  a->init(kAll);
  env.advance(2000);
  a->run("load_banner", json::object());
  EXPECT_EQ(plugins::calls_of(kModule, "show").at(0).args,
            json::array({"banner", {{"yAlign", "top"}}}));
  EXPECT_FALSE(a->contract()->destroy_banner);
  EXPECT_FALSE(a->contract()->onSystemEvent);

  // The plugin's listener hears every record, whatever its name.
  env.ad_events.clear();
  auto listener = [&](json rec) { a->on_ads_request(rec); };
  listener({{"type", "interstitial"}, {"phase", "init"}});
  listener({{"name", "other"}, {"type", "interstitial"}, {"phase", "displayed"}});
  listener({{"type", "interstitial"}, {"phase", "failed"}});
  listener({{"type", "rewardedVideo"}, {"phase", "playbackEnded"}, {"data", {{"amount", 1}}}});
  EXPECT_EQ(env.records.back()["data"]["amount"], 1);
  // A video left early sends only its close, which must still reach the mediation.
  listener({{"type", "rewardedVideo"}, {"phase", "closed"}});
  EXPECT_EQ(env.ad_events, (std::vector<std::string>{"interstitial_event:appodeal:displayed",
                                                     "video_event:appodeal:playback_ended:true",
                                                     "video_event:appodeal:closed"}));
  EXPECT_TRUE(env.logged("--------------------------------------"));
  EXPECT_TRUE(env.logged("APPODEAL ADS EVENT:"));

  // Shown once, the interstitial cache is empty until the plugin refills it.
  a->run("show_interstitial", json::object());
  env.ad_events.clear();
  a->run("show_interstitial", json::object());
  EXPECT_TRUE(env.logged("interstitial not available"));
  EXPECT_EQ(env.ad_events, (std::vector<std::string>{"interstitial_event:appodeal:closed"}));
}

// What a person sees: the network's banner strip.
TEST(Appodeal, PictureOfTheBanner) {
  AdNetEnv env;
  AdPicture pic;
  if (!pic.window) GTEST_SKIP() << "no GL window";
  auto a = appodeal();
  a->init(kAll);
  env.advance(2000);
  a->run("load_banner", json::object());
  pic.save("sim_appodeal_banner.png");
  EXPECT_TRUE(pic.tinted(100, 10, "appodeal"));
}
