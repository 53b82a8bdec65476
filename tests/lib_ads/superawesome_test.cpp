// The SuperAwesome adapter over its simulated plugin: the road through the core for each of its
// three hook types, the start-up order, the translation and the placement every call needs.
#include "net_env.h"

namespace plugins = engine::plugins;
namespace sim = lib_ads::sim;
using lib_ads::NetworkAdapter;

namespace {

const char* kModule = "plugin.mivoka.lib_ads.superawesome";

json sa_hook(const std::string& p, const std::string& ty, const std::string& pid, int pr) {
  json h = hook(p, ty, pr);
  h["pid"] = pid;
  h["sid"] = "";
  return h;
}

std::shared_ptr<NetworkAdapter> sa() { return AdNetEnv::adapter(lib_ads::superawesome_def()); }

void sa_native(const std::string& type, const std::string& status, json extra = json::object()) {
  AdNetEnv::native("SuperawesomeEvent", "superawesome", type, status, std::move(extra));
}

}  // namespace

// Interstitial with rewarded, then the skippable video alone, through the core; the hooks come
// as "superawesome2" and a plain "superawesome" hook is never served.
TEST(SuperAwesome, RoadThroughTheCore) {
  AdRoad ir;
  ir.provider = "superawesome";
  ir.module = kModule;
  ir.hooks = json::array({sa_hook("superawesome", "interstitial", "5199", 1),
                          sa_hook("superawesome2", "interstitial", "5101", 2),
                          sa_hook("superawesome2", "rewarded_video", "5103", 1)});
  ir.init_args = json::array();
  ir.loads = {{"load_interstitial", json::array({"5101"})}, {"load_video", json::array({"5103"})}};
  ir.rewarded_events = {"displayed", "playback_ended:true", "closed"};
  ir.check_loads = [](AdNetEnv& env) {
    for (auto& call : plugins::calls_of(kModule, "load_interstitial"))
      EXPECT_NE(call.args, json::array({"5199"}));
    EXPECT_TRUE(env.logged("disabling legacy version of superawesome"));
  };
  run_road(ir);

  AdRoad v;
  v.provider = "superawesome";
  v.module = kModule;
  v.hooks = json::array({sa_hook("superawesome2", "interstitial_video", "5102", 1)});
  v.init_args = json::array();
  v.loads = {{"load_skippable_video", json::array({"5102"})}};
  v.rewarded = false;
  run_road(v);
}

// Start-up: init, test mode, then the parental gate only when the configuration asks for it.
TEST(SuperAwesome, InitOrder) {
  struct Case {
    json parental_gate;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {true, {"SetDebugMode", "init", "set_test_mode", "set_parental_gate_mode"}},
      {nullptr, {"SetDebugMode", "init", "set_test_mode"}},
      {false, {"SetDebugMode", "init", "set_test_mode"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.parental_gate.dump());
    AdNetEnv env;
    if (!k.parental_gate.is_null()) env.cfg()["parental_gate"] = k.parental_gate;
    auto a = sa();
    a->init(json::object());
    a->init({{"pid", "5101"}});
    EXPECT_EQ(AdNetEnv::fns(kModule), k.calls);
    EXPECT_EQ(plugins::calls_of(kModule, "set_test_mode").at(0).args, json::array({true}));
    EXPECT_EQ(engine::engine().events().count("SuperawesomeEvent"), 1u);
    if (k.parental_gate == true) {
      EXPECT_EQ(sim::state(kModule)["settings"]["set_parental_gate_mode"], true);
    }
  }
}

// The network's own words: "displayed" for the interstitial, a rewarded "closed", no abort, no
// banner, no readiness flag, and only its own records.
TEST(SuperAwesome, Translation) {
  struct Case {
    const char* name;
    std::function<void()> send;
    std::vector<std::string> events;
  };
  const std::vector<Case> cases = {
      {"interstitial opened is not its word", [] { sa_native("interstitial", "opened"); }, {}},
      {"interstitial displayed",
       [] { sa_native("interstitial", "displayed"); },
       {"interstitial_event:superawesome:displayed"}},
      {"rewarded aborted is not its word",
       [] { sa_native("rewardedVideo", "show_video_aborted"); }, {}},
      {"rewarded closed", [] { sa_native("rewardedVideo", "closed"); },
       {"video_event:superawesome:closed"}},
      {"no banner", [] { sa_native("banner", "loaded"); }, {}},
      {"another provider",
       [] { AdNetEnv::native("SuperawesomeEvent", "unityads", "interstitial", "loaded"); }, {}},
      {"another name",
       [] { AdNetEnv::native("UnityAdsEvent", "superawesome", "interstitial", "loaded"); }, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    AdNetEnv env;
    auto a = sa();
    a->init(json::object());
    const int logs = env.count_logged("\"ads_superawesome\"");
    k.send();
    EXPECT_EQ(env.ad_events, k.events);
    if (k.events.empty()) {
      EXPECT_EQ(env.count_logged("\"ads_superawesome\""), logs);
    }
  }

  AdNetEnv env;
  auto a = sa();
  a->init(json::object());
  sa_native("interstitial", "noads", {{"info", "No fill"}});
  sa_native("rewardedVideo", "noads", {{"info", "No fill"}});
  sa_native("rewardedVideo", "loaded");
  ASSERT_EQ(env.records.size(), 3u);
  EXPECT_EQ(env.records[0].value("info", ""), "No fill");
  EXPECT_FALSE(env.records[1].contains("info"));
  EXPECT_FALSE(a->rewarded_video_preloaded.has_value());
}

// Every call names the hook's placement; without one nothing is loaded or logged, and a show
// that cannot be made answers at once.
TEST(SuperAwesome, PlacementAndShows) {
  AdNetEnv env;
  auto a = sa();
  a->init(json::object());
  for (const char* op : {"load_interstitial", "load_video", "load_rewarded_video"})
    a->run(op, {{"sid", "x"}});
  EXPECT_EQ(AdNetEnv::fns(kModule), (std::vector<std::string>{"SetDebugMode", "init", "set_test_mode"}));
  EXPECT_FALSE(env.logged("\"interstitial_load\""));
  EXPECT_FALSE(a->is_rewarded_video_ready(json::object()));

  // Two placements are separate slots.
  a->run("load_rewarded_video", {{"pid", "5103"}});
  env.advance(2000);
  EXPECT_TRUE(a->is_rewarded_video_ready({{"pid", "5103"}}));
  EXPECT_FALSE(a->is_rewarded_video_ready({{"pid", "5104"}}));
  EXPECT_EQ(plugins::calls_of(kModule, "is_video_loaded").back().args, json::array({"5104"}));

  // Interstitial and skippable shows do not ask first; the plugin's own answer follows.
  env.ad_events.clear();
  a->run("show_video", {{"pid", "5102"}});
  EXPECT_EQ(plugins::calls_of(kModule, "show_skippable_video").size(), 1u);
  EXPECT_TRUE(plugins::calls_of(kModule, "is_skippable_video_loaded").empty());

  // A rewarded show with nothing ready names the placement and ends the playback.
  EXPECT_FALSE(a->show_rewarded_video({{"pid", "5104"}}));
  EXPECT_TRUE(env.logged("Rewarded not ready 5104"));
  EXPECT_EQ(env.ad_events, (std::vector<std::string>{"video_event:superawesome:playback_ended:false"}));
  EXPECT_TRUE(plugins::calls_of(kModule, "show_video").empty());
  EXPECT_TRUE(a->show_rewarded_video({{"pid", "5103"}}));
  EXPECT_EQ(plugins::calls_of(kModule, "show_video").at(0).args, json::array({"5103"}));
}

// The panel: first row at y 0, and the rows of calls the plugin lacks are left out.
TEST(SuperAwesome, PanelRows) {
  AdNetEnv env;
  auto labels = [](NetworkAdapter& a) {
    std::vector<std::pair<std::string, double>> got;
    for (const auto& child : a.test(0, 0, json::object())->children())
      if (auto b = std::dynamic_pointer_cast<engine::PushButton>(child))
        got.emplace_back(b->label(), b->y());
    return got;
  };
  auto a = sa();
  auto got = labels(*a);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front(), (std::pair<std::string, double>{"Init", 0}));
  EXPECT_EQ(got.back().first, "Enable webview chk");

  // The toggle relabels itself and passes its flag.
  auto panel = a->test(0, 0, json::object());
  std::shared_ptr<engine::PushButton> toggle;
  for (const auto& child : panel->children())
    if (auto b = std::dynamic_pointer_cast<engine::PushButton>(child))
      if (b->label() == "Enable webview chk") toggle = b;
  ASSERT_TRUE(toggle);
  toggle->def().on_release(engine::TouchEvent{});
  EXPECT_EQ(toggle->label(), "Disable webview chk");
  EXPECT_EQ(sim::state(kModule)["settings"]["set_webview_check"], true);

  plugins::unregister_plugin(kModule);
  auto bare = sa();
  for (auto& [label, y] : labels(*bare)) {
    EXPECT_EQ(label.find("Parental gate"), std::string::npos);
    EXPECT_EQ(label.find("webview"), std::string::npos);
  }
}

// What a person sees of a skippable video: the network's card with its skip countdown.
TEST(SuperAwesome, PictureOfTheSkippableVideo) {
  AdNetEnv env;
  AdPicture pic;
  if (!pic.window) GTEST_SKIP() << "no GL window";
  auto a = sa();
  a->init(json::object());
  sim::script(kModule).push("video", sim::Outcome::person());
  a->run("load_video", {{"pid", "5102"}});
  env.advance(2000);
  a->run("show_video", {{"pid", "5102"}});
  auto texts = overlay_texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "SIMULATED VIDEO"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Skip in 3"), texts.end());
  pic.save("sim_superawesome_video.png");
  EXPECT_TRUE(pic.tinted(240, 100, "superawesome"));
  EXPECT_EQ(env.ad_events.back(), "interstitial_event:superawesome:displayed");
}
