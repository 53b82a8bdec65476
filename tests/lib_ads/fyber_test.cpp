// The Fyber adapter: over its simulated Android plugin (the road through the core, the flag,
// its interstitial words, the banner) and over the legacy library on the iOS store.
#include <filesystem>

#include "engine/files/files.h"
#include "net_env.h"

namespace plugins = engine::plugins;
namespace sim = lib_ads::sim;
using lib_ads::NetworkAdapter;

namespace {

const char* kModule = "plugin.mivoka.lib_ads.fyber";
const json kInit = {{"pid", "51234"}, {"sid", "0f1e2d3c4b5a69788796a5b4c3d2e1f0"}};

std::shared_ptr<NetworkAdapter> fyber() {
  return AdNetEnv::adapter(lib_ads::fyber_def(), lib_ads::fyber_adapter);
}

json fy_hook(const std::string& ty, int pr) {
  json h = hook("fyber", ty, pr);
  h["pid"] = kInit["pid"];
  h["sid"] = kInit["sid"];
  return h;
}

void fy_native(const std::string& type, const std::string& status) {
  AdNetEnv::native("FyberEvent", "fyber", type, status);
}

// A store's hooks of a settings document among the ad fixtures.
json fixture_hooks(const std::string& file, const std::string& store) {
  auto doc = engine::files::read_json(std::filesystem::path(MIVOKA_SOURCE_DIR) / "tools" /
                                      "fixtures" / "ads" / file);
  return doc ? (*doc)["s"][store] : json();
}

}  // namespace

TEST(Fyber, RoadThroughTheCore) {
  AdRoad r;
  r.provider = "fyber";
  r.module = kModule;
  r.hooks = json::array({fy_hook("interstitial", 1), fy_hook("rewarded_video", 1),
                         fy_hook("banner", 1)});
  r.init_args = json::array({kInit["pid"], kInit["sid"]});
  r.loads = {{"load_interstitial", json::array()},
             {"load_video", json::array()},
             {"load_banner", json::array({"top", "landscape"})}};
  r.banner = true;
  run_road(r);
}

// On the iOS native build the network is the legacy library's Fyber entry: the same road through
// the core, every call a command, every answer a FyberEvent record of the library's.
TEST(Fyber, IosRoadThroughTheLegacyLibrary) {
  AdRoad r;
  r.provider = "fyber";
  r.store = "itunes";
  r.bridge_entry = "Fyber";
  r.hooks = json::array({fy_hook("interstitial", 1), fy_hook("rewarded_video", 1),
                         fy_hook("banner", 1)});
  r.init_args = json::array({kInit["pid"], kInit["sid"]});
  r.loads = {{"load_interstitial", json::array()},
             {"load_video", json::array()},
             {"create_banner", json::array({"top", "landscape"})}};
  r.banner = true;
  r.check_loads = [](AdNetEnv&) {
    EXPECT_TRUE(plugins::calls_of(kModule).empty());
    EXPECT_EQ(sim::state("mivokaLib.Fyber")["banner"]["shown"], true);
  };
  run_road(r);
}

// The provider mode "fyber": Fyber first, AdMob as the second network of the same document.
TEST(Fyber, ModeWithAdmobSecond) {
  const json hooks = fixture_hooks("play_fyber.json", "play");
  ASSERT_TRUE(hooks.is_array());
  const char* admob = "plugin.mivoka.lib_ads.admob";
  AdRoad r;
  r.provider = "fyber";
  r.module = kModule;
  r.hooks = hooks;
  r.setup = [](AdNetEnv& env) { env.cfg()["ads_provider_mode"] = "fyber"; };
  r.init_args = json::array({"51251", "0f1e2d3c4b5a69788796a5b4c3d2e151"});
  r.loads = {{"load_interstitial", json::array()},
             {"load_video", json::array()},
             {"load_banner", json::array({"top", "landscape"})}};
  r.banner = true;
  r.check_loads = [admob](AdNetEnv&) {
    EXPECT_EQ(plugins::calls_of(admob, "init").size(), 1u) << "the mode starts AdMob too";
    EXPECT_TRUE(plugins::calls_of(admob, "load_interstitial").empty()) << "Fyber filled first";
  };
  run_road(r);

  // Without a Fyber interstitial the AdMob hook serves.
  AdNetEnv env;
  env.cfg()["ads_provider_mode"] = "fyber";
  sim::script(kModule).push("interstitial", sim::Outcome::nofill("No fill"));
  auto& c = env.start_real("fyber", hooks);
  env.open_unit("interstitial");
  env.advance(5000);
  EXPECT_TRUE(env.has_event("interstitial_event:fyber:preload:false"));
  ASSERT_TRUE(env.has_event("interstitial_event:admob:preload:true"));
  env.ad_events.clear();
  env.shift(61);
  c.show_interstitial("change_scene");
  ASSERT_TRUE(c.show_interstitial("change_scene"));
  env.advance(3500);
  EXPECT_EQ(env.events_of("interstitial_event"),
            (std::vector<std::string>{"interstitial_event:admob:displayed",
                                      "interstitial_event:admob:closed"}));
}

// The readiness is the adapter's flag; the interstitial's own words; the banner at the top
// without a hook, removed when the app exits.
TEST(Fyber, FlagWordsAndBanner) {
  AdNetEnv env;
  auto a = fyber();
  a->init(kInit);
  EXPECT_FALSE(a->rewarded_video_preloaded.has_value());
  EXPECT_FALSE(a->is_rewarded_video_ready(json::object()));
  fy_native("rewardedVideo", "loaded");
  EXPECT_TRUE(a->is_rewarded_video_ready(json::object()));
  fy_native("rewardedVideo", "noads");
  EXPECT_EQ(a->rewarded_video_preloaded, std::optional<bool>(false));
  fy_native("rewardedVideo", "loaded");
  EXPECT_TRUE(a->show_rewarded_video(json::object()));
  EXPECT_EQ(a->rewarded_video_preloaded, std::optional<bool>(false));
  EXPECT_TRUE(plugins::calls_of(kModule, "is_video_loaded").empty());

  env.ad_events.clear();
  for (const char* s : {"displayed", "opened", "show_interstitial_clicked", "closed",
                        "show_interstitial_closed", "show_interstitial_error"})
    fy_native("interstitial", s);
  fy_native("rewardedVideo", "clicked");
  EXPECT_EQ(env.ad_events, (std::vector<std::string>{"interstitial_event:fyber:displayed",
                                                     "interstitial_event:fyber:closed",
                                                     "interstitial_event:fyber:closed"}));
  EXPECT_TRUE(env.logged("\"interstitial_error\""));
  EXPECT_FALSE(env.logged("\"rewarded_clicked\""));

  a->run("load_banner", json::object());
  EXPECT_EQ(plugins::calls_of(kModule, "load_banner").at(0).args, json::array({"top", "landscape"}));
  a->contract()->onSystemEvent({{"type", "applicationSuspend"}});
  EXPECT_TRUE(plugins::calls_of(kModule, "destroy_banner").empty());
  a->contract()->onSystemEvent({{"type", "applicationExit"}});
  EXPECT_EQ(plugins::calls_of(kModule, "destroy_banner").size(), 1u);
}

// On the iOS native build every operation is a command of the legacy library's Fyber entry.
TEST(Fyber, IosCommandsReachTheLegacyLibrary) {
  AdNetEnv env("itunes");
  auto cmds = std::make_shared<std::vector<json>>();
  plugins::register_plugin(plugins::kNativeLib, [cmds] {
    auto impl = std::make_shared<plugins::PluginImpl>();
    impl->name = plugins::kNativeLib;
    impl->functions["Fyber"] = [cmds](const json& args, const plugins::Callback&) {
      cmds->push_back(args);
      return json(nullptr);
    };
    return impl;
  });
  auto a = fyber();
  EXPECT_FALSE(a->plugin());
  a->init(kInit);
  for (const char* op : {"load_interstitial", "show_interstitial", "load_banner", "hide_banner",
                         "load_rewarded_video", "show_rewarded_video"})
    a->run(op, json::object());
  a->contract()->onSystemEvent({{"type", "applicationExit"}});
  const std::vector<json> want = {
      {"init", "51234", "0f1e2d3c4b5a69788796a5b4c3d2e1f0"},
      {"load_interstitial"}, {"show_interstitial"}, {"create_banner", "top", "landscape"},
      {"hide_banner"}, {"load_video"}, {"show_video"}, {"destroy_banner"}};
  EXPECT_EQ(*cmds, want);
  fy_native("interstitial", "show_interstitial_error");
  EXPECT_EQ(env.ad_events, (std::vector<std::string>{"interstitial_event:fyber:closed"}));
}

// What a person sees of an interstitial.
TEST(Fyber, PictureOfTheInterstitial) {
  AdNetEnv env;
  AdPicture pic;
  if (!pic.window) GTEST_SKIP() << "no GL window";
  auto a = fyber();
  a->init(kInit);
  sim::script(kModule).push("interstitial", sim::Outcome::person());
  a->run("load_interstitial", json::object());
  env.advance(2000);
  a->run("show_interstitial", json::object());
  pic.save("sim_fyber_interstitial.png");
  EXPECT_TRUE(pic.tinted(240, 100, "fyber"));
}

// The same card on the iOS native build, shown by the legacy library's simulation.
TEST(Fyber, PictureOfTheInterstitialOnIos) {
  AdNetEnv env("itunes");
  AdPicture pic;
  if (!pic.window) GTEST_SKIP() << "no GL window";
  auto a = fyber();
  ASSERT_FALSE(a->plugin());
  a->init(kInit);
  sim::script("mivokaLib.Fyber").push("interstitial", sim::Outcome::person());
  a->run("load_interstitial", json::object());
  env.advance(2000);
  a->run("show_interstitial", json::object());
  pic.save("sim_fyber_interstitial_ios.png");
  EXPECT_TRUE(pic.tinted(240, 100, "fyber"));
  EXPECT_EQ(env.events_of("interstitial_event"),
            (std::vector<std::string>{"interstitial_event:fyber:preload:true",
                                      "interstitial_event:fyber:displayed"}));
}
