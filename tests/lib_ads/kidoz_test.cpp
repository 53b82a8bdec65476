// The Kidoz adapter over its simulated plugin: start-up with both ids only, loads and shows without
// ids, the translation by type and status alone (panel view and banner included), and the
// rewarded card a person sees.
#include "engine/display/text.h"
#include "core_net_env.h"
#include "net_picture.h"

namespace {

const std::string kModule = "plugin.mivoka.lib_ads.kidoz";

// Builds the adapter straight from its definition, without the core. The test that runs through
// the core gets its adapter from network_adapter instead.
std::shared_ptr<NetworkAdapter> kidoz() {
  return std::make_shared<NetworkAdapter>(lib_ads::kidoz_def());
}

}  // namespace

// The first init counts even when an id is missing: it sets initialized and adds the listener but
// does not start the plugin. A later call with both ids then does nothing, so both must be there
// the first time.
TEST(Kidoz, InitNeedsBothIdsAndRunsOnce) {
  struct Case {
    std::string name;
    std::vector<json> inits;
    json started;  // the plugin's init arguments; null: never started
    bool init_logged;
  };
  const json both = {{"pid", "10001"}, {"sid", "kdz1a7f3"}};
  const std::vector<Case> cases = {
      {"both ids", {both, {{"pid", "2"}, {"sid", "3"}}}, json::array({"10001", "kdz1a7f3"}), true},
      {"pid only, then both", {{{"pid", "10001"}}, both}, nullptr, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    NetEnv env;
    auto a = kidoz();
    for (const json& p : k.inits) a->init(p);
    EXPECT_EQ(a->initialized, std::optional<bool>(true));
    // One listener after two init calls; with two, each plugin event would be translated twice.
    EXPECT_EQ(engine::engine().events().count("KidozEvent"), 1u);
    auto calls = plugins::calls_of(kModule, "init");
    if (k.started.is_null()) {
      EXPECT_TRUE(calls.empty());
    } else {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].args, k.started);
    }
    EXPECT_EQ(env.logged("\"init\""), k.init_logged);
    // Loads and shows reach the plugin without ids, started or not.
    a->run("load_interstitial", {{"pid", "x"}});
    a->run("load_rewarded_video", json::object());
    // The pid "x" given to the load is dropped: the plugin's load calls take no arguments.
    EXPECT_EQ(plugins::calls_of(kModule, "load_interstitial").at(0).args, json::array());
    EXPECT_EQ(plugins::calls_of(kModule, "load_video").at(0).args, json::array());
  }
}

// Type and status alone choose the event. The provider field is ignored, so an event that names
// admob or has a null provider still comes out as kidoz.
TEST(Kidoz, Translation) {
  struct Case {
    std::string name;
    std::vector<json> natives;  // {type, status} plus fields
    std::vector<std::string> events;
  };
  auto n = [](const char* type, const char* status, json extra = json::object()) {
    json e = {{"name", "KidozEvent"}, {"provider", "kidoz"}, {"type", type}, {"status", status}};
    // Extra fields are written last and replace the standard ones; this is how a case sets the
    // provider to null or "admob".
    for (auto& [k, v] : extra.items()) e[k] = v;
    return e;
  };
  // "closed" gives only the closed event, with or without a reward before it; the adapter adds no
  // failed playback of its own. Words known from other networks, such as "opened" or "noads",
  // produce nothing.
  const std::vector<Case> cases = {
      {"reward then closed",
       {n("rewardedVideo", "displayed"), n("rewardedVideo", "reward"), n("rewardedVideo", "closed")},
       {"video_event:kidoz:displayed", "video_event:kidoz:playback_ended:true",
        "video_event:kidoz:closed"}},
      {"closed alone", {n("rewardedVideo", "closed")}, {"video_event:kidoz:closed"}},
      {"provider missing or another network",
       {n("interstitial", "loaded", {{"provider", nullptr}}),
        n("interstitial", "failed", {{"provider", "admob"}})},
       {"interstitial_event:kidoz:preload:true", "interstitial_event:kidoz:preload:false"}},
      {"panel view",
       {n("panelView", "loaded"), n("panelView", "displayed"), n("panelView", "closed")},
       {"panel_event:kidoz:preload:true", "panel_event:kidoz:displayed", "panel_event:kidoz:closed"}},
      {"banner", {n("banner", "loaded"), n("banner", "failed")},
       {"banner_event:kidoz:show:true", "banner_event:kidoz:show:false"}},
      {"clicked and standard words are only dumped",
       {n("interstitial", "clicked"), n("interstitial", "noads"), n("interstitial", "opened"),
        n("rewardedVideo", "show_video_finished")},
       {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    NetEnv env;
    auto a = kidoz();
    // Empty parameters are enough here: the plugin is not started, but the listener is in place
    // and receives the dispatched events.
    a->init(json::object());
    for (const json& e : k.natives) engine::engine().events().dispatch(e);
    EXPECT_EQ(env.ad_events, k.events);
    // The records must name kidoz even where the native event named another provider.
    for (const json& r : env.records) {
      EXPECT_FALSE(r.contains("info"));
      EXPECT_EQ(r["provider"], "kidoz");
    }
  }
}

// The core over the simulator: "closed" without a reward is a failed playback; the panel view the
// plugin reports by itself reaches the core as panel_event.
TEST(Kidoz, RewardedWithoutRewardAndReportedPanel) {
  NetEnv env;
  json h = hook("kidoz", "rewarded_video", 1);
  auto& c = env.start_real("kidoz", json::array({h}));
  env.open_unit("video");
  env.advance(2000);
  ASSERT_TRUE(env.has_event("video_event:kidoz:preload:true"));
  // The outcome is queued before the show, which uses it: the video closes without a reward.
  sim::script(kModule).push("rewarded", sim::Outcome::abort());
  env.game_events.clear();
  c.show_video("");
  env.advance(100);
  // The adapter reports just "closed" here; it is the core that turns a close without a reward
  // into playback_ended:false for the game.
  EXPECT_NE(std::find(env.game_events.begin(), env.game_events.end(),
                      "rewarded:playback_ended:false"),
            env.game_events.end());
  EXPECT_FALSE(c.fullscreen_adverisment_mode);

  // Nothing loaded: no show call, and the core still hears the playback end.
  env.ad_events.clear();
  auto a = lib_ads::network_adapter("kidoz");
  ASSERT_TRUE(a);
  // The show above is already in the record, so the count is compared rather than expected to be
  // zero.
  const size_t shows = plugins::calls_of(kModule, "show_video").size();
  a->run("show_rewarded_video", json::object());
  EXPECT_EQ(plugins::calls_of(kModule, "show_video").size(), shows);
  EXPECT_EQ(env.ad_events, (std::vector<std::string>{"video_event:kidoz:playback_ended:false"}));

  env.ad_events.clear();
  // The report comes without any call from the adapter, so the listener alone has to carry it to
  // the core.
  sim::report(kModule, "panel", "loaded");
  EXPECT_EQ(env.ad_events, (std::vector<std::string>{"panel_event:kidoz:preload:true"}));
}

TEST(Kidoz, RewardedCardPicture) {
  NetEnv env;
  Picture pic;
  if (!pic.window) GTEST_SKIP() << "no GL window";
  sim::install_overlay();
  auto a = kidoz();
  a->init({{"pid", "10001"}, {"sid", "kdz1a7f3"}});
  a->run("load_rewarded_video", json::object());
  env.advance(2000);
  // With this outcome the script does not end the video: after 2.1 s the events still hold only
  // the preload and the start, and the card is there to be looked at.
  sim::script(kModule).push("rewarded", sim::Outcome::person());
  a->run("show_rewarded_video", json::object());
  env.advance(2100);
  pic.save("sim_kidoz_rewarded.png");
  EXPECT_TRUE(near_tint(pic.at(240, 100), "kidoz"));
  std::vector<std::string> texts;
  // Collects the texts that are direct children of the groups on the ad layer; a text nested
  // deeper would not be found.
  for (const auto& g : engine::stage().layer("sim_native_ads")->children())
    if (auto grp = std::dynamic_pointer_cast<engine::Group>(g))
      for (const auto& c : grp->children())
        if (auto t = std::dynamic_pointer_cast<engine::Text>(c)) texts.push_back(t->text());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "REWARDED VIDEO"), texts.end());
  // The number in this text depends on the 2100 ms advanced after the show, so the two have to be
  // changed together.
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Reward in 3"), texts.end());
  EXPECT_EQ(env.ad_events, (std::vector<std::string>{"video_event:kidoz:preload:true",
                                                     "video_event:kidoz:displayed"}));
}
