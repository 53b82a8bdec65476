// The Mobvista adapter over its simulated plugin: only the settings' "mobvista3" hooks reach it,
// the start-up with the configured app key, shows that name no unit, the rewarded show that needs
// the hook's `tid`, and the skippable video a person sees.
#include "lib_ads/lib_ads_mobvista.h"
#include "net_env.h"

namespace plugins = engine::plugins;
namespace sim = lib_ads::sim;
using lib_ads::NetworkAdapter;

namespace {

const char* kModule = "plugin.mivoka.lib_ads.mobvista";
const char* kApp = "105131";

// The `tid` key is written even when the caller gives none, so these hooks differ from the
// hand-written ones in the later cases, which leave the key out.
json mv_hook(const std::string& p, const std::string& ty, const std::string& sid, int pr,
             const std::string& tid = "") {
  json h = hook(p, ty, pr);
  h["pid"] = kApp;
  h["sid"] = sid;
  h["tid"] = tid;
  return h;
}

// The static cast checks nothing at run time. It holds only because `lib_ads::mobvista_adapter` is
// passed as the maker; without a maker `AdNetEnv::adapter` builds a plain `NetworkAdapter`, and
// the cast result would not be usable.
std::shared_ptr<lib_ads::MobvistaAdapter> mobvista() {
  return std::static_pointer_cast<lib_ads::MobvistaAdapter>(
      AdNetEnv::adapter(lib_ads::mobvista_def(), lib_ads::mobvista_adapter));
}

}  // namespace

// A "mobvista3" hook arrives as "mobvista"; a plain "mobvista" hook never reaches the adapter.
TEST(Mobvista, RoadThroughTheCore) {
  AdRoad r;
  r.provider = "mobvista";
  r.module = kModule;
  // Unit 205199 is the decoy: the checks expect no `load_interstitial` call at all, so the
  // interstitial unit of the core has to be filled by the skippable video 205112.
  r.hooks = json::array({mv_hook("mobvista", "interstitial", "205199", 1),
                         mv_hook("mobvista3", "interstitial_video", "205112", 2),
                         mv_hook("mobvista3", "rewarded_video", "205113", 1, "305113")});
  // `run_road` calls this before `start_real`, so the key is already configured when the adapter
  // starts. It must equal the second entry of `init_args`.
  r.setup = [](AdNetEnv& env) { env.cfg()["mobvista_app_key"] = "0123456789abcdef0123456789abcdef"; };
  r.init_args = json::array({kApp, "0123456789abcdef0123456789abcdef", false, false});
  r.loads = {{"load_skippable_video", json::array({"205112"})},
             {"load_video", json::array({"205113"})}};
  r.check_loads = [](AdNetEnv& env) {
    EXPECT_TRUE(env.logged("remapping interstitial_video / mobvista3 to mobvista"));
    EXPECT_TRUE(env.logged("disabling legacy version of mobvista"));
    EXPECT_TRUE(plugins::calls_of(kModule, "load_interstitial").empty());
  };
  r.check_shows = [](AdNetEnv&) {
    // `run_road` asks the core for an interstitial twice and the first try is only counted, so
    // exactly one show may reach the plugin.
    EXPECT_EQ(plugins::calls_of(kModule, "show_skippable_video").size(), 1u);
    // The order matters: the hook's `tid` goes first and its `sid` second, while the load takes
    // the `sid` alone.
    EXPECT_EQ(plugins::calls_of(kModule, "show_video").at(0).args,
              json::array({"305113", "205113"}));
  };
  run_road(r);
}

TEST(Mobvista, ShowsAndTheRewardedTid) {
  struct Case {
    std::string name;
    // Runs on an adapter that is already started. Whatever is in `ad_events` afterwards is
    // compared whole and in order with `events`, so a case that loads ads clears the list before
    // its show.
    std::function<void(AdNetEnv&, lib_ads::MobvistaAdapter&)> act;
    std::vector<std::string> events;
  };
  const std::vector<Case> cases = {
      {"rewarded hook with a unit but no tid: ready, never shown",
       [](AdNetEnv& env, lib_ads::MobvistaAdapter& a) {
         const json h = {{"sid", "205113"}};
         a.run("load_rewarded_video", h);
         env.advance(2000);
         env.ad_events.clear();
         EXPECT_TRUE(a.contract()->is_rewarded_video_ready(h));
         // Readiness does not look at the `tid`, but the show does: it stops before the plugin and
         // answers with a failed playback, so the caller is not left waiting for an end.
         a.run("show_rewarded_video", h);
         EXPECT_TRUE(plugins::calls_of(kModule, "show_video").empty());
         EXPECT_TRUE(env.logged("\"rewarded_show\""));
         EXPECT_TRUE(env.logged("is_rewarded_video_ready: true"));
       },
       {"video_event:mobvista:playback_ended:false"}},
      {"two interstitials loaded: each show shows what the plugin holds",
       [](AdNetEnv& env, lib_ads::MobvistaAdapter& a) {
         a.run("load_interstitial", {{"sid", "205111"}});
         a.run("load_interstitial", {{"sid", "205121"}});
         env.advance(2000);
         env.ad_events.clear();
         a.run("show_interstitial", {{"sid", "205111"}});
         env.advance(3500);
         // The same unit is named again, yet 205121 is the one left to show. The plugin call
         // carries no arguments, so the hook's `sid` does not choose the ad, and both slots end up
         // empty.
         a.run("show_interstitial", {{"sid", "205111"}});
         env.advance(3500);
         for (auto& c : plugins::calls_of(kModule, "show_interstitial")) EXPECT_EQ(c.args, json::array());
         EXPECT_EQ(sim::state(kModule)["slots"],
                   json({{"interstitial/205111", "empty"}, {"interstitial/205121", "empty"}}));
       },
       {"interstitial_event:mobvista:displayed", "interstitial_event:mobvista:closed",
        "interstitial_event:mobvista:displayed", "interstitial_event:mobvista:closed"}},
      {"skippable show with nothing loaded reaches the plugin and says true",
       [](AdNetEnv&, lib_ads::MobvistaAdapter& a) {
         // The result tells that the plugin took the call, not that an ad appeared: no event
         // follows. Without the plugin the same call gives false, as the next test checks.
         EXPECT_TRUE(a.show_video({{"sid", "205112"}}));
         EXPECT_EQ(plugins::calls_of(kModule, "show_skippable_video").at(0).args, json::array());
       },
       {}},
      {"a hook without a unit loads nothing",
       [](AdNetEnv& env, lib_ads::MobvistaAdapter& a) {
         for (const char* op : {"load_interstitial", "load_video", "load_rewarded_video"})
           a.run(op, {{"tid", "305113"}});
         // The list is the module's whole journal, so the two start-up calls being alone in it
         // proves that none of the three loads got through.
         EXPECT_EQ(AdNetEnv::fns(kModule), (std::vector<std::string>{"SetDebugMode", "init"}));
         EXPECT_FALSE(env.logged("_load\""));
         EXPECT_FALSE(a.is_rewarded_video_ready({{"tid", "305113"}}));
       },
       {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    AdNetEnv env;
    auto a = mobvista();
    a->init({{"pid", kApp}});
    k.act(env, *a);
    EXPECT_EQ(env.ad_events, k.events);
  }
}

// One start-up per run, also when the first came without `pid`; without the plugin the skippable
// show says false; another provider's record is dumped and ignored.
TEST(Mobvista, InitOnceAndWithoutPlugin) {
  {
    AdNetEnv env;
    auto a = mobvista();
    a->init(json::object());
    // The first `init` used up the single start-up although it had no `pid`, so this complete hook
    // no longer starts the plugin. The listener was added all the same, and only once.
    a->init({{"pid", kApp}});
    EXPECT_TRUE(plugins::calls_of(kModule, "init").empty());
    EXPECT_EQ(engine::engine().events().count("MobvistaEvent"), 1u);
    AdNetEnv::native("MobvistaEvent", "other", "interstitial", "loaded");
    // The provider matches here, but the adapter yields no event for a banner record.
    AdNetEnv::native("MobvistaEvent", "mobvista", "banner", "loaded");
    EXPECT_TRUE(env.ad_events.empty());
    EXPECT_TRUE(env.logged("MOBVISTA NATIVE ADS EVENT:"));
  }
  AdNetEnv env;
  // The `AdNetEnv` constructor registers the simulated plugins, so the removal has to come after
  // it and before the adapter is made and started.
  plugins::unregister_plugin(kModule);
  auto a = mobvista();
  a->init({{"pid", kApp}});
  EXPECT_FALSE(a->show_video(json::object()));
  EXPECT_TRUE(env.logged("\"video_show\""));
  EXPECT_FALSE(a->is_rewarded_video_ready({{"sid", "205113"}}));
}

// The skippable video: the card with its countdown, over the whole screen.
TEST(Mobvista, PictureOfTheSkippableVideo) {
  AdNetEnv env;
  AdPicture pic;
  if (!pic.window) GTEST_SKIP() << "no GL window";
  auto a = mobvista();
  a->init({{"pid", kApp}});
  // The outcome is queued before the load so that it applies to this ad.
  sim::script(kModule).push("video", sim::Outcome::person());
  a->run("load_video", {{"sid", "205112"}});
  env.advance(2000);
  ASSERT_TRUE(a->show_video(json::object()));
  // `save` also stores the frame that `tinted` reads, so it must come before the pixel check.
  pic.save("sim_mobvista_video.png");
  EXPECT_TRUE(pic.tinted(240, 100, "mobvista"));
  const auto texts = overlay_texts();
  for (const char* t : {"MOBVISTA", "SIMULATED VIDEO", "205112"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
}
