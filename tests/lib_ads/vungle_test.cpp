// The Vungle adapter over its simulated plugin: the road through the core on the iOS store, the
// start-up with the placement list, and the loaded checks that answer a load left unanswered.
#include "net_env.h"

namespace plugins = engine::plugins;
namespace sim = lib_ads::sim;
using lib_ads::NetworkAdapter;

namespace {

const char* kModule = "plugin.mivoka.lib_ads.vungle";
const json kInit = {{"pid", "5f0c3a1b2d4e6f7a8b9c5200"}, {"sid", {"I-1", "R-1"}}};

json vu_hook(const std::string& ty, const std::string& sid, int pr) {
  json h = hook("vungle", ty, pr);
  h["pid"] = "5f0c3a1b2d4e6f7a8b9c5200";
  h["sid"] = sid;
  return h;
}

std::shared_ptr<NetworkAdapter> vungle() {
  return AdNetEnv::adapter(lib_ads::vungle_def(), lib_ads::vungle_adapter);
}

}  // namespace

// Two placements: the start-up receives both, in document order.
TEST(Vungle, RoadThroughTheCore) {
  AdRoad r;
  r.provider = "vungle";
  r.module = kModule;
  r.store = "itunes";
  r.hooks = json::array({vu_hook("interstitial", "I-1", 1), vu_hook("rewarded_video", "R-1", 1)});
  r.init_args = json::array({"5f0c3a1b2d4e6f7a8b9c5200", json::array({"I-1", "R-1"}), false,
                             false, true, true});
  r.loads = {{"load_interstitial", json::array({"I-1"})}, {"load_video", json::array({"R-1"})}};
  run_road(r);
}

// Start-up: the restrict flag from the parameters, else the library's (true); a placement
// outside the start-up's list is refused by the network.
TEST(Vungle, InitAndPlacements) {
  struct Case {
    json restrict;
    bool passed;
  };
  for (const Case& k : std::vector<Case>{{false, false}, {nullptr, true}, {true, true}}) {
    SCOPED_TRACE(k.restrict.dump());
    AdNetEnv env;
    auto a = vungle();
    json p = kInit;
    if (!k.restrict.is_null()) p["restrict_device_id"] = k.restrict;
    a->init(p);
    EXPECT_EQ(plugins::calls_of(kModule, "init").at(0).args[4], k.passed);
    EXPECT_TRUE(env.logged("vungle placements"));
  }
  {
    AdNetEnv env;
    auto a = vungle();
    a->init({{"pid", "x"}});  // no placements: not started, but listening and initialized
    a->init(kInit);
    EXPECT_TRUE(plugins::calls_of(kModule, "init").empty());
    EXPECT_EQ(engine::engine().events().count("VungleEvent"), 1u);
  }
  AdNetEnv env;
  auto b = vungle();
  b->init(kInit);
  b->run("load_interstitial", {{"sid", "OTHER"}});
  env.advance(2000);
  ASSERT_EQ(env.records.size(), 1u);
  EXPECT_EQ(env.records[0].value("info", ""), "placement not in init list: OTHER");
}

// The 15 s loaded checks of the iOS store.
TEST(Vungle, LoadedChecks) {
  struct Case {
    const char* name;
    std::string store;
    std::function<void(AdNetEnv&, NetworkAdapter&)> act;
    std::vector<std::string> events;  // the checks' answers, in order
  };
  auto silent = [] {
    sim::script(kModule).push("interstitial", sim::Outcome::silent());
    sim::script(kModule).push("interstitial", sim::Outcome::silent());
    sim::script(kModule).push("rewarded", sim::Outcome::silent());
  };
  const std::vector<Case> cases = {
      {"itunes load, no answer", "itunes",
       [](AdNetEnv& env, NetworkAdapter& a) {
         a.run("load_interstitial", {{"sid", "I-1"}});
         env.advance(14900);
         EXPECT_TRUE(env.ad_events.empty());
         env.advance(200);
       },
       {"interstitial_event:vungle:preload:false"}},
      {"play: never", "play",
       [](AdNetEnv& env, NetworkAdapter& a) {
         a.run("load_interstitial", {{"sid", "I-1"}});
         env.advance(20000);
       },
       {}},
      {"native loaded cancels only its own type", "itunes",
       [](AdNetEnv& env, NetworkAdapter& a) {
         a.run("load_interstitial", {{"sid", "I-1"}});
         a.run("load_rewarded_video", {{"sid", "R-1"}});
         env.advance(5000);
         AdNetEnv::native("VungleEvent", "vungle", "interstitial", "loaded");
         env.ad_events.clear();
         env.records.clear();
         env.advance(11000);
       },
       {"video_event:vungle:preload:false"}},
      {"two loads: one check, from the second", "itunes",
       [](AdNetEnv& env, NetworkAdapter& a) {
         a.run("load_interstitial", {{"sid", "I-1"}});
         env.advance(10000);
         a.run("load_interstitial", {{"sid", "I-1"}});
         env.advance(14000);
         EXPECT_TRUE(env.ad_events.empty());
         env.advance(2000);
         env.advance(20000);
       },
       {"interstitial_event:vungle:preload:false"}},
      {"exit cancels both, suspend does not", "itunes",
       [](AdNetEnv& env, NetworkAdapter& a) {
         a.run("load_interstitial", {{"sid", "I-1"}});
         a.run("load_rewarded_video", {{"sid", "R-1"}});
         auto c = a.contract();
         c->onSystemEvent({{"type", "applicationSuspend"}});
         c->onSystemEvent({{"type", "applicationExit"}});
         env.advance(20000);
       },
       {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    AdNetEnv env(k.store);
    silent();
    auto a = vungle();
    a->init(kInit);
    k.act(env, *a);
    EXPECT_EQ(env.ad_events, k.events);
    for (auto& r : env.records) {
      EXPECT_FALSE(r.contains("_event"));
      EXPECT_FALSE(r.contains("info"));
    }
  }
}

// The check asks the plugin about the placement it was armed for; the rewarded show asks first
// and clears the flag.
TEST(Vungle, CheckAsksThePlugin) {
  AdNetEnv env("itunes");
  sim::script(kModule).push("rewarded", sim::Outcome::silent());
  auto a = vungle();
  a->init(kInit);
  a->run("load_rewarded_video", {{"sid", "R-1"}});
  env.advance(16000);
  EXPECT_TRUE(env.logged("execute timer rewardedVideo R-1"));
  EXPECT_EQ(plugins::calls_of(kModule, "is_video_loaded").back().args, json::array({"R-1"}));
  EXPECT_EQ(env.ad_events, (std::vector<std::string>{"video_event:vungle:preload:false"}));

  a->run("load_rewarded_video", {{"sid", "R-1"}});
  env.advance(2000);
  EXPECT_EQ(a->rewarded_video_preloaded, std::optional<bool>(true));
  EXPECT_TRUE(a->show_rewarded_video({{"sid", "R-1"}}));
  EXPECT_EQ(a->rewarded_video_preloaded, std::optional<bool>(false));
  env.advance(16000);  // the answered load left no check behind
  EXPECT_EQ(env.count_logged("execute timer"), 1);
}

// What a person sees of a rewarded video.
TEST(Vungle, PictureOfTheRewardedVideo) {
  AdNetEnv env("itunes");
  AdPicture pic;
  if (!pic.window) GTEST_SKIP() << "no GL window";
  auto a = vungle();
  a->init(kInit);
  sim::script(kModule).push("rewarded", sim::Outcome::person());
  a->run("load_rewarded_video", {{"sid", "R-1"}});
  env.advance(2000);
  ASSERT_TRUE(a->show_rewarded_video({{"sid", "R-1"}}));
  pic.save("sim_vungle_rewarded.png");
  EXPECT_TRUE(pic.tinted(240, 100, "vungle"));
}

// The panel's GDPR row sets the other consent on each press and offers the next one; the
// logging row names its state. A plugin without those calls has no such rows.
TEST(Vungle, PanelToggles) {
  AdNetEnv env("itunes");
  auto params = lib_ads::test_params("vungle");
  ASSERT_TRUE(params);
  auto a = vungle();
  auto panel = a->test(0, 0, *params);
  engine::display::adopt(nullptr, panel);
  struct Step {
    const char* tap;
    int status;         // what the plugin is told
    const char* label;  // what the row says then
  };
  for (const Step& s : std::vector<Step>{{"GDPR Status Toggle", 1, "Set GDPR Consent to 0"},
                                         {"Set GDPR Consent to 0", 4, "Set GDPR Consent to 1"},
                                         {"Set GDPR Consent to 1", 1, "Set GDPR Consent to 0"}}) {
    SCOPED_TRACE(s.tap);
    panel_tap(*panel, s.tap);
    EXPECT_EQ(plugins::calls_of(kModule, "set_gdpr_status").back().args, json::array({s.status}));
    EXPECT_TRUE(panel_button(*panel, s.label));
  }
  panel_tap(*panel, "Get GDPR Status");
  EXPECT_TRUE(env.logged("GDPR status: 1"));
  panel_tap(*panel, "Turn SDK logging ON");
  EXPECT_EQ(plugins::calls_of(kModule, "SetSDKLogging").back().args, json::array({true}));
  EXPECT_TRUE(panel_button(*panel, "Turn SDK logging OFF"));
  // A panel made again flips the state the first one left.
  auto again = a->test(0, 0, *params);
  engine::display::adopt(nullptr, again);
  panel->set_visible(false);
  panel_tap(*again, "Turn SDK logging");
  EXPECT_EQ(plugins::calls_of(kModule, "SetSDKLogging").back().args, json::array({false}));
  EXPECT_TRUE(panel_button(*again, "Turn SDK logging ON"));

  auto d = sim::dialect(kModule);
  for (const char* fn : {"SetSDKLogging", "get_gdpr_status", "set_gdpr_status"}) d.functions.erase(fn);
  sim::register_variant(d);
  auto bare = vungle()->test(0, 0, *params);
  for (const char* row : {"Turn SDK", "Get GDPR", "GDPR Status"}) EXPECT_FALSE(panel_button(*bare, row)) << row;
  EXPECT_TRUE(panel_button(*bare, "Rewarded Ready"));
}
