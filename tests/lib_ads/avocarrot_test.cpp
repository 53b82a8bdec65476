// The Avocarrot adapter over its simulated plugin: the road through the core, shows that ask the
// plugin's readiness calls, the banner's defaults, the asynchronous rewarded check, the network's
// words, and the banner a person sees.
#include "lib_ads/lib_ads_avocarrot.h"
#include "net_env.h"

namespace plugins = engine::plugins;
namespace sim = lib_ads::sim;
using lib_ads::NetworkAdapter;

namespace {

const char* kModule = "plugin.mivoka.lib_ads.avocarrot";
const char* kInterstitial = "3f2b6c1e-8a4d-4e7f-9b0c-5d1a2e3f4b61";
const char* kRewarded = "7c9e0a2b-4d6f-4a8c-b1e3-5f7a9c0e2b62";
const char* kBanner = "d4e6f8a0-b2c4-4d6e-8f0a-1b3c5d7e9f63";

json av_hook(const std::string& ty, const std::string& pid, int pr) {
  json h = hook("avocarrot", ty, pr);
  h["pid"] = pid;
  h["sid"] = "";
  return h;
}

std::shared_ptr<lib_ads::AvocarrotAdapter> avocarrot() {
  return std::static_pointer_cast<lib_ads::AvocarrotAdapter>(
      AdNetEnv::adapter(lib_ads::avocarrot_def(), lib_ads::avocarrot_adapter));
}

}  // namespace

// Started with the test-mode flag alone; each load names its placement, the banner also its
// alignment and size.
TEST(Avocarrot, RoadThroughTheCore) {
  AdRoad r;
  r.provider = "avocarrot";
  r.module = kModule;
  r.hooks = json::array({av_hook("interstitial", kInterstitial, 1),
                         av_hook("rewarded_video", kRewarded, 1),
                         av_hook("banner", kBanner, 1)});
  r.init_args = json::array({true});  // debug builds show test ads
  r.loads = {{"load_interstitial", json::array({kInterstitial})},
             {"load_video", json::array({kRewarded})},
             {"load_banner", json::array({kBanner, "top", "small"})}};
  r.banner = true;
  r.check_shows = [](AdNetEnv&) {
    EXPECT_FALSE(plugins::calls_of(kModule, "is_interstitial_ready").empty());
    EXPECT_FALSE(plugins::calls_of(kModule, "is_video_ready").empty());
  };
  run_road(r);
}

// Nothing ready: neither show reaches the plugin, the flag stays as it was, and the core gets its
// answer at once. Without the plugin (iOS) the loads log and do nothing.
TEST(Avocarrot, ShowsAskThePluginFirst) {
  {
    AdNetEnv env;
    auto a = avocarrot();
    a->init(json::object());
    AdNetEnv::native("AvocarrotEvent", "avocarrot", "rewardedVideo", "loaded");
    ASSERT_EQ(a->rewarded_video_preloaded, std::optional<bool>(true));
    env.ad_events.clear();
    a->run("show_interstitial", {{"pid", kInterstitial}});
    EXPECT_FALSE(a->show_rewarded_video({{"pid", kRewarded}}));
    EXPECT_TRUE(plugins::calls_of(kModule, "show_interstitial").empty());
    EXPECT_TRUE(plugins::calls_of(kModule, "show_video").empty());
    EXPECT_EQ(a->rewarded_video_preloaded, std::optional<bool>(true));
    EXPECT_EQ(env.ad_events, (std::vector<std::string>{"interstitial_event:avocarrot:closed",
                                                       "video_event:avocarrot:playback_ended:false"}));
  }
  AdNetEnv env("itunes");
  auto a = avocarrot();
  EXPECT_FALSE(a->plugin());
  a->init(json::object());
  a->run("load_interstitial", {{"pid", kInterstitial}});
  a->run("load_rewarded_video", json::object());  // no placement: not even the log
  a->is_rewarded_video_ready_check_async(json::object());
  EXPECT_TRUE(env.logged("\"interstitial_load\""));
  EXPECT_FALSE(env.logged("\"rewarded_load\""));
  EXPECT_FALSE(a->is_rewarded_video_ready(json::object()));
  EXPECT_FALSE(a->rewarded_video_preloaded.has_value());
  EXPECT_EQ(engine::engine().events().count("AvocarrotEvent"), 1u);
}

TEST(Avocarrot, BannerArguments) {
  struct Case {
    json keys;
    json args;
  };
  const std::vector<Case> cases = {
      {json::object(), json::array({kBanner, "top", "small"})},
      {{{"yAlign", "bottom"}, {"size", "large"}}, json::array({kBanner, "bottom", "large"})},
      {{{"yAlign", "middle"}, {"size", ""}}, json::array({kBanner, "top", "small"})},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.keys.dump());
    AdNetEnv env;
    auto a = avocarrot();
    a->init(json::object());
    json h = k.keys;
    h["pid"] = kBanner;
    a->run("load_banner", h);
    EXPECT_EQ(plugins::calls_of(kModule, "load_banner").at(0).args, k.args);
  }
  AdNetEnv env;
  auto a = avocarrot();
  a->init(json::object());
  a->run("load_banner", json::object());
  EXPECT_TRUE(plugins::calls_of(kModule, "load_banner").empty());
  EXPECT_FALSE(a->contract()->destroy_banner);
}

// The asynchronous check sets the flag from the plugin's later answer; the readiness answer is
// the plugin's own and never reads the flag.
TEST(Avocarrot, AsynchronousCheck) {
  AdNetEnv env;
  auto a = avocarrot();
  a->init(json::object());
  a->rewarded_video_preloaded = true;
  EXPECT_FALSE(a->is_rewarded_video_ready(json::object()));
  a->is_rewarded_video_ready_check_async(json::object());
  EXPECT_EQ(a->rewarded_video_preloaded, std::optional<bool>(false));
  EXPECT_TRUE(env.logged("is_rewarded_video_ready_check_native: false"));
  EXPECT_TRUE(plugins::calls_of(kModule, "is_video_loaded").at(0).with_listener);

  a->run("load_rewarded_video", {{"pid", kRewarded}});
  env.advance(2000);
  a->rewarded_video_preloaded = false;
  EXPECT_TRUE(a->is_rewarded_video_ready(json::object()));
  EXPECT_EQ(a->rewarded_video_preloaded, std::optional<bool>(false));
  a->is_rewarded_video_ready_check_async(json::object());
  EXPECT_EQ(a->rewarded_video_preloaded, std::optional<bool>(true));
}

TEST(Avocarrot, Translation) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> natives;
    std::vector<std::string> events;
  };
  const std::vector<Case> cases = {
      {"opened says nothing", {{"interstitial", "opened"}}, {}},
      {"displayed", {{"interstitial", "displayed"}}, {"interstitial_event:avocarrot:displayed"}},
      {"a show error ends nothing", {{"rewardedVideo", "show_video_error"}}, {}},
      {"aborted ends without reward", {{"rewardedVideo", "show_video_aborted"}},
       {"video_event:avocarrot:playback_ended:false"}},
      {"banner", {{"banner", "loaded"}}, {"banner_event:avocarrot:show:true"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    AdNetEnv env;
    auto a = avocarrot();
    a->init(json::object());
    for (auto& [t, st] : k.natives) AdNetEnv::native("AvocarrotEvent", "avocarrot", t, st);
    EXPECT_EQ(env.ad_events, k.events);
  }
}

// The panel's built-in placements (a banner at the top) and the test-device rows.
TEST(Avocarrot, PanelAndPictureOfTheBanner) {
  AdNetEnv env;
  AdPicture pic;
  auto a = avocarrot();
  auto params = lib_ads::test_params("avocarrot");
  ASSERT_TRUE(params);
  std::map<std::string, std::shared_ptr<engine::PushButton>> buttons;
  for (const auto& c : a->test(0, 0, *params)->children())
    if (auto b = std::dynamic_pointer_cast<engine::PushButton>(c)) buttons[b->label()] = b;
  for (const char* l : {"Init", "Show banner", "Set Test Devices", "List Test Devices"})
    buttons.at(l)->def().on_release(engine::TouchEvent{});
  EXPECT_EQ(plugins::calls_of(kModule, "load_banner").at(0).args,
            json::array({kBanner, "top", "small"}));
  EXPECT_EQ(plugins::calls_of(kModule, "set_test_devices").at(0).args,
            json::array({a->test_devices}));
  EXPECT_TRUE(env.logged("test devices: "));
  env.advance(2000);
  EXPECT_TRUE(env.has_event("banner_event:avocarrot:show:true"));
  if (!pic.window) GTEST_SKIP() << "no GL window";
  pic.save("sim_avocarrot_banner.png");
  EXPECT_TRUE(pic.tinted(240, 10, "avocarrot"));    // the strip at the top
  EXPECT_FALSE(pic.tinted(240, 300, "avocarrot"));  // nothing at the bottom
}
