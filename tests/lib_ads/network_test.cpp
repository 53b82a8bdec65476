// The network adapter shape over the simulated plugins: the road through the core per network,
// the translation's edge cases, the answer of a show that cannot reach the plugin, the adapter
// without a plugin, the simulator's script and the developer panel.
#include "engine/app/window.h"
#include "engine/display/display.h"
#include "engine/display/stage.h"
#include "engine/display/text.h"
#include "engine/plugins/plugins.h"
#include "engine/render/capture.h"
#include "engine/render/stage_renderer.h"
#include "engine/render/texture.h"
#include "engine/widgets/button.h"
#include "lib_ads/lib_ads_network.h"
#include "lib_ads/sim/sim_network.h"
#include "core_net_env.h"
#include "net_picture.h"

// A row per network: start-up, every served type loads and fills, shows, and the ad events come
// in order with the network's own provider word.
TEST(NetworkRoad, EachNetworkThroughTheCoreAndItsSimulator) {
  // The rows are filled by position, so a new field belongs at the end with a default. The first
  // two rows leave out both flags and serve banners; kidoz gives `false, true` for no banner and a
  // closing event.
  struct Row {
    std::string provider, module;
    json hooks;
    json init_args;  // what the plugin's start-up received
    std::vector<std::pair<std::string, json>> loads;  // plugin function, arguments
    bool banner = true;  // the network serves banners
    bool video_closed = false;  // a video ends with "closed" after its reward
  };
  // What the two ids mean depends on the network. For admob `pid` is the ad unit that the loads
  // receive and `sid` is the app id that goes to `init`; for kidoz both go to `init` and the loads
  // take no arguments; for huawei only `pid` shows up, in the loads.
  auto with_ids = [](const std::string& p, const std::string& ty, const std::string& pid,
                     const std::string& sid) {
    json h = hook(p, ty, 1);
    h["pid"] = pid;
    h["sid"] = sid;
    return h;
  };
  const std::string app = "ca-app-pub-5550001112223334~7000010000";
  // Only a prefix: each hook appends one digit, so `unit + "2"` ends in 7000010002 and the three
  // admob loads can be told apart.
  const std::string unit = "ca-app-pub-5550001112223334/700001000";
  const std::vector<Row> rows = {
      {"mytarget", "plugin.mivoka.lib_ads.mytarget",
       json::array({mt_hook("interstitial", "1001", 1), mt_hook("rewarded_video", "1002", 1),
                    mt_hook("banner", "1003", 1)}),
       json::array({false, false}),
       {{"load_interstitial", json::array({"1001"})},
        {"load_video", json::array({"1002"})},
        {"load_banner", json::array({"1003", "top"})}}},
      {"admob", "plugin.mivoka.lib_ads.admob",
       json::array({with_ids("admob", "interstitial", unit + "1", app),
                    with_ids("admob", "rewarded_video", unit + "2", app),
                    with_ids("admob", "banner", unit + "3", app)}),
       json::array({app, false, false, false}),
       {{"load_interstitial", json::array({unit + "1"})},
        {"load_video", json::array({unit + "2"})},
        {"load_banner", json::array({unit + "3", true, true, false, "top", "landscape", "BANNER",
                                     480, 50, 0})}}},
      {"huawei", "plugin.mivoka.huawei.ads",
       json::array({with_ids("huawei", "interstitial", "q8mfw3nr6c", ""),
                    with_ids("huawei", "rewarded_video", "t4hbzs7kp2", "")}),
       json::array({false, false}),
       {{"load_interstitial", json::array({"q8mfw3nr6c"})},
        {"load_video", json::array({"t4hbzs7kp2"})}},
       false},
      {"kidoz", "plugin.mivoka.lib_ads.kidoz",
       json::array({with_ids("kidoz", "interstitial", "10001", "kdz1a7f3"),
                    with_ids("kidoz", "rewarded_video", "10001", "kdz1a7f3")}),
       json::array({"10001", "kdz1a7f3"}),
       {{"load_interstitial", json::array()}, {"load_video", json::array()}},
       false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.provider);
    NetEnv env;
    auto& c = env.start_real(row.provider, row.hooks);
    // `at(0)` throws when there is no such call, so a plugin that never started fails the test
    // here instead of being read out of range.
    EXPECT_EQ(plugins::calls_of(row.module, "SetDebugMode").at(0).args, json::array({true}));
    EXPECT_EQ(plugins::calls_of(row.module, "init").at(0).args, row.init_args);

    env.open_unit("interstitial");
    env.open_unit("video");
    if (row.banner) env.open_unit("banner");
    env.advance(2000);  // the simulator's fill delay
    for (auto& [fn, args] : row.loads) {
      auto calls = plugins::calls_of(row.module, fn);
      // Guards `calls[0]`. A failed ASSERT leaves the whole test function, so the rows after this
      // one are not run either.
      ASSERT_FALSE(calls.empty()) << fn;
      // Only the first call is compared, because the core may load the same unit again later.
      EXPECT_EQ(calls[0].args, args) << fn;
    }
    const std::string p = row.provider;
    auto has = [&](const std::string& e) {
      return std::find(env.ad_events.begin(), env.ad_events.end(), e) != env.ad_events.end();
    };
    EXPECT_TRUE(has("interstitial_event:" + p + ":preload:true"));
    EXPECT_TRUE(has("video_event:" + p + ":preload:true"));
    // Checks both directions: a network that serves banners must report one, and a network without
    // them must not.
    EXPECT_EQ(has("banner_event:" + p + ":show:true"), row.banner);

    // Drops the preload events, since the list after the show is compared whole.
    env.ad_events.clear();
    env.shift(61);
    c.show_interstitial("change_scene");  // the first try of a run only counts as tried
    ASSERT_TRUE(c.show_interstitial("change_scene"));
    // Has to be read before time moves on: the close that arrives during the next advance ends
    // full-screen mode.
    EXPECT_TRUE(c.fullscreen_adverisment_mode);
    env.advance(3500);
    EXPECT_EQ(env.ad_events, (std::vector<std::string>{"interstitial_event:" + p + ":displayed",
                                                       "interstitial_event:" + p + ":closed"}));
    EXPECT_FALSE(c.fullscreen_adverisment_mode);

    env.ad_events.clear();
    env.game_events.clear();
    c.show_video("");
    env.advance(3500);
    std::vector<std::string> video;  // the walks' next loads answer in between
    // `rfind` with position 0 matches only at the start, so this keeps the events whose name is
    // exactly `video_event`.
    for (auto& e : env.ad_events)
      if (e.rfind("video_event:", 0) == 0) video.push_back(e);
    std::vector<std::string> want = {"video_event:" + p + ":displayed",
                                     "video_event:" + p + ":playback_ended:true"};
    // For kidoz the expected list becomes displayed, playback_ended:true, closed; for the other
    // rows it stays at two events.
    if (row.video_closed) want.push_back("video_event:" + p + ":closed");
    EXPECT_EQ(video, want);
    // The adapter's event alone is not enough: the core must also pass the reward on to the game.
    EXPECT_NE(std::find(env.game_events.begin(), env.game_events.end(),
                        "rewarded:playback_ended:true"),
              env.game_events.end());
  }
}

// The shape's edge cases, each on a fresh adapter over the simulated plugin.
TEST(NetworkAdapterShape, EdgeCases) {
  // `act` drives the adapter and `check` looks at the result. The adapter arrives without having
  // been started, so each `act` calls `init` itself before anything else.
  struct Case {
    const char* name;
    std::function<void(NetEnv&, NetworkAdapter&)> act;
    std::function<void(NetEnv&, NetworkAdapter&)> check;
  };
  const std::string module = "plugin.mivoka.lib_ads.mytarget";
  const std::vector<Case> cases = {
      {"second init starts nothing and adds no listener",
       [](NetEnv& e, NetworkAdapter& a) {
         a.init(json::object());
         a.init({{"pid", "x"}});
         e.native("interstitial", "loaded");
       },
       [module](NetEnv& e, NetworkAdapter&) {
         EXPECT_EQ(plugins::calls_of(module, "init").size(), 1u);
         EXPECT_EQ(engine::engine().events().count("MyTargetEvent"), 1u);
         // One native record must give one event; a second listener from the repeated `init` would
         // have doubled it.
         EXPECT_EQ(e.ad_events, (std::vector<std::string>{"interstitial_event:mytarget:preload:true"}));
       }},
      {"another provider's event yields nothing",
       [](NetEnv& e, NetworkAdapter& a) {
         a.init(json::object());
         e.native("interstitial", "loaded", {{"provider", "admob"}});
       },
       [](NetEnv& e, NetworkAdapter&) { EXPECT_TRUE(e.ad_events.empty()); }},
      {"clicked only logs",
       [](NetEnv& e, NetworkAdapter& a) {
         a.init(json::object());
         for (const char* t : {"interstitial", "rewardedVideo", "banner"}) e.native(t, "clicked");
       },
       [](NetEnv& e, NetworkAdapter&) {
         // The click is not passed on as an ad event for any of the three types. The log word is
         // the adapter's own: `rewardedVideo` is logged as rewarded_clicked.
         EXPECT_TRUE(e.ad_events.empty());
         EXPECT_TRUE(e.logged("\"interstitial_clicked\""));
         EXPECT_TRUE(e.logged("\"rewarded_clicked\""));
         EXPECT_TRUE(e.logged("\"banner_clicked\""));
       }},
      {"a failed interstitial passes info, rewarded and banner do not",
       [](NetEnv& e, NetworkAdapter& a) {
         a.init(json::object());
         for (const char* t : {"interstitial", "rewardedVideo", "banner"})
           e.native(t, "noads", {{"info", "No fill"}});
       },
       [](NetEnv& e, NetworkAdapter&) {
         // The records stand in the order of the loop above: 0 is the interstitial, 1 the rewarded
         // video, 2 the banner. The ASSERT protects the indexing that follows.
         ASSERT_EQ(e.records.size(), 3u);
         EXPECT_EQ(e.records[0].value("info", ""), "No fill");
         EXPECT_FALSE(e.records[1].contains("info"));
         EXPECT_FALSE(e.records[2].contains("info"));
         EXPECT_EQ(e.records[2]["success"], false);
       }},
      {"a long info is cut to 256 bytes; records without text type or status are ignored",
       [](NetEnv& e, NetworkAdapter& a) {
         a.init(json::object());
         e.native("interstitial", "noads", {{"info", std::string(1000, 'x')}});
         engine::engine().events().dispatch(
             {{"name", "MyTargetEvent"}, {"provider", "mytarget"}, {"type", 5}, {"status", "loaded"}});
         engine::engine().events().dispatch(
             {{"name", "MyTargetEvent"}, {"provider", "mytarget"}, {"type", "banner"}});
       },
       [](NetEnv& e, NetworkAdapter&) {
         // Three records were sent and one came through. The second has a number as its type and
         // the third has no status, and neither may throw or produce an event.
         ASSERT_EQ(e.records.size(), 1u);
         EXPECT_EQ(e.records[0]["info"].get<std::string>().size(), lib_ads::kMaxInfoBytes);
       }},
      {"show with the flag true clears it before the plugin's show; an error ends the playback",
       [](NetEnv& e, NetworkAdapter& a) {
         a.init(json::object());
         // This record only sets the adapter's flag; the simulator itself has loaded nothing. That
         // is how the case gets a show that the adapter allows and the plugin cannot serve.
         e.native("rewardedVideo", "loaded");
         EXPECT_TRUE(a.is_rewarded_video_ready(json::object()));
         e.ad_events.clear();
         a.run("show_rewarded_video", json::object());
         e.native("rewardedVideo", "show_video_error");
       },
       [module](NetEnv& e, NetworkAdapter& a) {
         // Comparing with an engaged optional matters: the flag must be false after the show, not
         // merely unset.
         EXPECT_EQ(a.rewarded_video_preloaded, std::optional<bool>(false));
         EXPECT_FALSE(a.is_rewarded_video_ready(json::object()));
         EXPECT_EQ(plugins::calls_of(module, "show_video").size(), 1u);
         // The simulator had nothing loaded and says so, and the error ends the playback.
         EXPECT_EQ(e.ad_events.back(), "video_event:mytarget:playback_ended:false");
       }},
      {"rewarded noads after loaded makes the video not ready",
       [](NetEnv& e, NetworkAdapter& a) {
         a.init(json::object());
         e.native("rewardedVideo", "loaded");
         e.native("rewardedVideo", "noads");
       },
       [module](NetEnv&, NetworkAdapter& a) {
         EXPECT_FALSE(a.is_rewarded_video_ready(json::object()));
         // After the failure the flag alone decides, so the plugin is not asked whether it still
         // holds a video.
         EXPECT_TRUE(plugins::calls_of(module, "is_video_loaded").empty());
       }},
      {"a hook without sid loads nothing and logs nothing",
       [](NetEnv&, NetworkAdapter& a) {
         a.init(json::object());
         for (const char* op : {"load_interstitial", "load_rewarded_video", "load_banner"})
           a.run(op, {{"pid", "1"}});
       },
       [module](NetEnv& e, NetworkAdapter&) {
         EXPECT_TRUE(plugins::calls_of(module, "load_interstitial").empty());
         EXPECT_TRUE(plugins::calls_of(module, "load_video").empty());
         EXPECT_TRUE(plugins::calls_of(module, "load_banner").empty());
         EXPECT_FALSE(e.logged("\"interstitial_load\""));
       }},
      {"show_interstitial with nothing loaded still asks the plugin",
       [](NetEnv&, NetworkAdapter& a) {
         a.init(json::object());
         a.run("show_interstitial", json::object());
       },
       [module](NetEnv& e, NetworkAdapter&) {
         EXPECT_EQ(plugins::calls_of(module, "show_interstitial").size(), 1u);
         // The plugin took the call, so the adapter adds no close of its own. Compare the
         // unreachable show further down, where it has to.
         EXPECT_TRUE(e.ad_events.empty());
       }},
      {"the banner load takes the slot and yAlign, top when absent",
       [](NetEnv&, NetworkAdapter& a) {
         a.init(json::object());
         a.run("load_banner", {{"sid", "7"}});
         a.run("load_banner", {{"sid", "8"}, {"yAlign", "bottom"}});
         a.run("load_banner", {{"sid", "9"}, {"yAlign", "middle"}});
       },
       [module](NetEnv&, NetworkAdapter&) {
         auto calls = plugins::calls_of(module, "load_banner");
         ASSERT_EQ(calls.size(), 3u);
         EXPECT_EQ(calls[0].args, json::array({"7", "top"}));
         EXPECT_EQ(calls[1].args, json::array({"8", "bottom"}));
         // An alignment that is neither top nor bottom is not passed through: `middle` ends as
         // `top`, just like the absent one for slot 7.
         EXPECT_EQ(calls[2].args, json::array({"9", "top"}));
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    NetEnv env;
    // A new environment and adapter for each case, so flags, listeners and recorded events do not
    // carry over to the next one.
    auto a = env.adapter();
    k.act(env, *a);
    k.check(env, *a);
  }
}

// The contract holds only the network's operations.
TEST(NetworkAdapterShape, ContractHasOnlyTheNetworksOperations) {
  NetEnv env;
  auto c = env.adapter()->contract();
  EXPECT_TRUE(c->init && c->load_interstitial && c->show_interstitial && c->load_rewarded_video &&
              c->show_rewarded_video && c->is_rewarded_video_ready && c->load_banner &&
              c->hide_banner && c->onSystemEvent);
  // An operation the network lacks must stay unset, not be filled with a stub that does nothing.
  // Note that this network can hide a banner but has no destroy.
  EXPECT_FALSE(c->load_video || c->show_video || c->destroy_banner || c->load_panel ||
               c->show_panel || c->hide_panel);
}

// Without a plugin every operation only logs: no event, never ready; a show still answers.
TEST(NetworkAdapterShape, WithoutPluginOnlyLogs) {
  NetEnv env;
  // Must follow the environment, which needs the simulated plugins registered first, and precede
  // the adapter, whose `plugin()` is then empty.
  plugins::unregister_plugin("plugin.mivoka.lib_ads.mytarget");
  auto a = env.adapter();
  EXPECT_FALSE(a->plugin());
  a->init(json::object());
  // The adapter counts as started even though there was no plugin to start.
  EXPECT_EQ(a->initialized, std::optional<bool>(true));
  a->run("load_interstitial", {{"sid", "1"}});
  a->run("load_rewarded_video", {{"sid", "1"}});
  a->run("load_banner", {{"sid", "1"}});
  // Longer than the 2000 the other tests allow for a fill, so a late answer would have shown up in
  // the list.
  env.advance(5000);
  EXPECT_TRUE(env.ad_events.empty());
  EXPECT_TRUE(env.logged("\"interstitial_load\""));
  EXPECT_FALSE(a->is_rewarded_video_ready(json::object()));
  a->run("show_interstitial", json::object());
  // Asked for although the video is not ready. The failed playback is still sent, so whoever waits
  // for the end of a show gets one.
  a->run("show_rewarded_video", json::object());
  EXPECT_EQ(env.ad_events, (std::vector<std::string>{"interstitial_event:mytarget:closed",
                                                     "video_event:mytarget:playback_ended:false"}));
  // No load or start-up produced an event, so record 0 is the close of the interstitial, and it
  // carries the reason.
  EXPECT_EQ(env.records[0].value("info", ""), "no plugin");
}

// A show the plugin cannot take answers at once, so the core leaves full-screen mode.
TEST(NetworkAdapterShape, UnreachableShowEndsFullScreenMode) {
  NetEnv env;
  // Registered before `start_real` so that the core picks up this altered adapter. Only the show's
  // plugin function is changed; the load still works, so the unit fills and the core really tries
  // to show it.
  lib_ads::adapter_registry().add("lib_ads_mytarget", [] {
    auto d = lib_ads::mytarget_def();
    d.ops["show_interstitial"].plugin_fn = "show_missing";  // a plugin without the call
    auto a = std::make_shared<NetworkAdapter>(d);
    return a->contract();
  });
  auto& c = env.start_real("mytarget", json::array({mt_hook("interstitial", "1001", 1)}));
  env.open_unit("interstitial");
  env.advance(2000);
  env.shift(61);
  env.ad_events.clear();
  c.show_interstitial("change_scene");  // the first try of a run only counts as tried
  ASSERT_TRUE(c.show_interstitial("change_scene"));
  // No time is advanced between the show and this check: the close is sent inside the show call
  // itself, not by a timer.
  EXPECT_EQ(env.ad_events, (std::vector<std::string>{"interstitial_event:mytarget:closed"}));
  EXPECT_FALSE(env.records.back().contains("success"));
  EXPECT_FALSE(env.records.back().value("info", "").empty());
  EXPECT_FALSE(c.fullscreen_adverisment_mode);
  // The game has to hear of the close as well, as it would after an ad that really ran.
  EXPECT_NE(std::find(env.game_events.begin(), env.game_events.end(), "interstitialClose"),
            env.game_events.end());

  // The rewarded video whose flag was cleared between the check and the show.
  auto a = env.adapter();
  a->init(json::object());
  env.ad_events.clear();
  auto contract = a->contract();
  // Called straight on the contract with no video ever loaded, which gives the same state as a
  // flag cleared after the check. The adapter must answer by itself and leave the plugin alone.
  contract->show_rewarded_video(json::object());
  EXPECT_EQ(env.ad_events, (std::vector<std::string>{"video_event:mytarget:playback_ended:false"}));
  EXPECT_TRUE(plugins::calls_of("plugin.mivoka.lib_ads.mytarget", "show_video").empty());
}

// The simulator's script: outcomes in order, silent never answers, and a load before start-up
// or with a bad slot fails with its reason.
TEST(NetworkSim, ScriptAndSdkChecks) {
  NetEnv env;
  const std::string module = "plugin.mivoka.lib_ads.mytarget";
  // The plugin is called directly with no adapter in between, so the raw records of the simulator
  // can be checked.
  auto p = plugins::require(module);
  p.call("load_interstitial", json::array({"1"}));
  ASSERT_EQ(env.ad_events.size(), 0u);  // nobody listens yet: read the raw events instead
  std::vector<json> raw;
  engine::engine().events().add("MyTargetEvent", [&](const json& e) {
    raw.push_back(e);
    return false;
  });
  p.call("load_interstitial", json::array({"1"}));
  // The refusal arrives within the call, without any advance; a real fill needs the delay. The
  // first load, made before the listener was added, is not in the list.
  ASSERT_EQ(raw.size(), 1u);
  EXPECT_EQ(raw[0]["status"], "noads");
  EXPECT_EQ(raw[0]["info"], "not initialized");

  p.call("init", json::array({false, false}));
  // The same function accepts `1` and refuses `slot-1`, so the slot id is checked before any
  // outcome is used.
  p.call("load_interstitial", json::array({"slot-1"}));
  ASSERT_EQ(raw.size(), 2u);
  EXPECT_EQ(raw[1]["info"], "invalid id: slot-1");

  raw.clear();
  sim::script(module).push("interstitial", sim::Outcome::nofill("No fill here"))
      .push("interstitial", sim::Outcome::silent())
      .push("interstitial", sim::Outcome::fill());
  // One load per queued outcome, each given time to answer before the next: the first is refused,
  // the second stays silent, the third fills.
  for (int i = 0; i < 3; ++i) {
    p.call("load_interstitial", json::array({"1"}));
    env.advance(2000);
  }
  // Extra time for the silent load, so that a merely late answer would be counted below as a third
  // record.
  env.advance(60000);
  ASSERT_EQ(raw.size(), 2u);  // the silent load never answers
  EXPECT_EQ(raw[0]["status"], "noads");
  EXPECT_EQ(raw[0]["info"], "No fill here");
  EXPECT_EQ(raw[1]["status"], "loaded");
  // Slots are keyed by type and id. All three loads used the same slot, and the last outcome
  // decides its state.
  EXPECT_EQ(sim::state(module)["slots"]["interstitial/1"], "ready");

  // Answers already given leave nothing behind, however many loads and shows come.
  for (int i = 0; i < 40; ++i) {
    p.call("load_interstitial", json::array({"1"}));
    env.advance(2000);
    p.call("show_interstitial");
    env.advance(4000);
  }
  // One leftover timer per load would already make 40 after the loop; at most one may remain.
  EXPECT_LE(sim::state(module)["timers"].get<int>(), 1);
}

// The developer panel: a column from y 15, 25 apart, a gap row between groups.
TEST(NetworkPanel, Positions) {
  NetEnv env;
  auto a = env.adapter();
  auto panel = a->test(10, 20, json::object());
  std::vector<std::pair<std::string, double>> got;
  for (const auto& child : panel->children())
    if (auto b = std::dynamic_pointer_cast<engine::PushButton>(child))
      got.emplace_back(b->label(), b->y());
  // Each y is 15 plus 25 times the row. Rows 3 and 6 are the gaps, so Load interstitial in row 4
  // stands at 115 and Load Rewarded in row 7 at 190.
  const std::vector<std::pair<std::string, double>> want = {
      {"Init", 15},           {"Show banner", 40},       {"Hide banner", 65},
      {"Load interstitial", 115}, {"Show interstitial", 140}, {"Load Rewarded", 190},
      {"Show Rewarded", 215}, {"Rewarded Ready", 240}};
  EXPECT_EQ(got, want);
  // The offset given to `test` moves the panel itself, so the buttons' positions above do not
  // contain it.
  EXPECT_EQ(panel->x(), 10);
  EXPECT_EQ(panel->y(), 20);
}

// What a person sees: the interstitial card with its close control, the top banner strip and
// the developer panel.
TEST(NetworkPictures, SimulatedAdsAndPanel) {
  NetEnv env;
  Picture pic;
  if (!pic.window) GTEST_SKIP() << "no GL window";
  sim::install_overlay();
  auto a = env.adapter();
  a->init(json::object());
  // Queued before the load. The card then stays until its close control is used, which the rest of
  // the test relies on.
  sim::script("plugin.mivoka.lib_ads.mytarget").push("interstitial", sim::Outcome::person());
  a->run("load_interstitial", {{"sid", "100001"}});
  env.advance(2000);
  a->run("show_interstitial", json::object());
  // `save` draws the stage and keeps the frame that `at` reads; calling `at` before the first save
  // would read an empty optional.
  pic.save("sim_mytarget_interstitial.png");
  EXPECT_TRUE(near_tint(pic.at(240, 100), "mytarget")) << "the card";
  // The card names the slot that was loaded, though the show names none.
  auto layer = engine::stage().layer("sim_native_ads");
  std::vector<std::string> texts;
  for (const auto& g : layer->children())
    if (auto grp = std::dynamic_pointer_cast<engine::Group>(g))
      for (const auto& c : grp->children())
        if (auto t = std::dynamic_pointer_cast<engine::Text>(c)) texts.push_back(t->text());
  // The comparison is exact, so the order in which the card adds its texts counts, and so does the
  // empty fourth one.
  EXPECT_EQ(texts, (std::vector<std::string>{"MYTARGET", "SIMULATED INTERSTITIAL", "100001", ""}));
  // The X closes the card and the network reports the close.
  std::shared_ptr<engine::PushButton> close;
  for (const auto& g : layer->children())
    if (auto grp = std::dynamic_pointer_cast<engine::Group>(g))
      for (const auto& c : grp->children())
        if (c->id == "sim_ad_close") close = std::dynamic_pointer_cast<engine::PushButton>(c);
  ASSERT_TRUE(close);
  ASSERT_TRUE(close->def().on_release);
  // Calls the button's handler directly, so this covers what the close does but not the hit test
  // that leads to it.
  close->def().on_release(engine::TouchEvent{});
  EXPECT_EQ(env.ad_events.back(), "interstitial_event:mytarget:closed");

  a->run("load_banner", {{"sid", "100003"}});
  env.advance(2000);
  pic.save("sim_mytarget_banner_top.png");
  EXPECT_TRUE(near_tint(pic.at(100, 10), "mytarget")) << "the strip at the top";
  // The same column lower down must be free of the tint, which shows both that the strip covers
  // only the top and that the interstitial card is gone.
  EXPECT_FALSE(near_tint(pic.at(100, 200), "mytarget"));

  // Takes the strip away so that it does not cover the panel in the last picture.
  a->run("hide_banner", json::object());
  auto params = lib_ads::test_params("mytarget");
  // `params` is dereferenced below, so the test has to stop here if the network has no test
  // parameters.
  ASSERT_TRUE(params);
  EXPECT_EQ((*params)["interstitial_params"]["sid"], "100001");
  engine::display::adopt(nullptr, a->test(0, 0, *params));
  pic.save("ads_panel_mytarget.png");
}
