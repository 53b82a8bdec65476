// The banner, rewarded video and panel units, the event handling of full-screen ads, the
// displayed-ads milestones and the Windows host bridge.
#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/files/files.h"
#include "support/wav.h"
#include "lib_ads/lib_mivoka_win.h"
#include "waterfall_env.h"

// With an interstitial hook alone the banner unit has nothing to serve, so a show is refused. A
// hide still records the game's wish, so the flag holds true even though no banner ever existed.
TEST(AdsBanner, DisabledRefusesButHideKeepsTheFlag) {
  WaterfallEnv env;
  auto& c = env.start(json::array({WaterfallEnv::h("admob", "interstitial", 1)}));
  EXPECT_FALSE(c.show_banner());
  c.hide_banner();
  EXPECT_EQ(c.keep_banner_hidden, std::optional<bool>(true));
}

// A plain show or hide is the game's wish and sets the keep flag. A show with the second argument
// true is the library's own and obeys that flag. The load count tells a real request from one that
// was refused.
TEST(AdsBanner, KeepFlagLetsTheGameWinOverTheLibrarysOwnShows) {
  WaterfallEnv env;
  auto& c = env.start(json::array({WaterfallEnv::h("admob", "banner", 1)}));
  c.banner_border_enabled = true;
  auto& net = env.net("admob");
  c.show_banner();  // before the unit's first timer: the border only
  EXPECT_EQ(net.loads, 0);
  ASSERT_TRUE(c.banner_bg.get());
  EXPECT_TRUE(c.banner_bg.get()->is_visible());
  env.open_unit("banner");
  EXPECT_EQ(net.loads, 1);
  c.hide_banner();
  EXPECT_EQ(c.keep_banner_hidden, std::optional<bool>(true));
  EXPECT_EQ(net.calls.back(), "hide_banner:admob1");
  EXPECT_FALSE(c.banner_bg.get()->is_visible());  // hidden, not removed
  EXPECT_FALSE(c.show_banner(false, true));    // the library's own show yields to the game
  EXPECT_EQ(net.loads, 1);
  c.show_banner();  // the game's show clears the flag and asks the filled hook again
  EXPECT_EQ(c.keep_banner_hidden, std::optional<bool>(false));
  EXPECT_EQ(net.loads, 2);
  EXPECT_EQ(net.calls.back(), "load_banner:admob1");
  auto border = c.banner_bg.get();
  // Hiding with true destroys the network's banner and drops the border, where a plain hide leaves
  // both for reuse. The next show therefore has to build a new border, which the comparison with
  // the old one proves.
  c.hide_banner(true);
  EXPECT_EQ(net.calls.back(), "destroy_banner:admob1");
  EXPECT_FALSE(c.banner_bg.get());
  c.show_banner();
  ASSERT_TRUE(c.banner_bg.get());
  EXPECT_NE(c.banner_bg.get(), border);
}

// The loop retry comes every 45 s, while the back-off decides whether a failed hook may be asked
// at that retry. A lone hook can therefore miss a whole round.
TEST(AdsBanner, SingleFailingHookIsAskedAgainAfterTwoLoopRetries) {
  for (double backoff : {60, 10}) {  // the release and the debug back-off
    SCOPED_TRACE(backoff);
    WaterfallEnv env;
    auto& c = env.start(json::array({WaterfallEnv::h("admob", "banner", 1)}));
    c.constants.NO_FILL_BACKOFF = backoff;
    auto& net = env.net("admob");
    net.fill = false;
    env.open_unit("banner");
    ASSERT_EQ(net.loads, 1);
    env.advance(44'900);
    EXPECT_EQ(net.loads, 1);
    env.advance(200);  // the first loop retry: 60 s of back-off pass the hook over, 10 s do not
    const bool debug = backoff == 10;
    EXPECT_EQ(net.loads, debug ? 2 : 1);
    // Now about 90 s in. With a back-off of 60 the first failure is old enough and the hook is
    // asked again. That failure is only 45 s old at the next retry, near 135 s, so the count stays
    // at 2. With 10 each retry asks.
    env.advance(45'000);
    EXPECT_EQ(net.loads, debug ? 3 : 2);
    env.advance(45'000);
    EXPECT_EQ(net.loads, debug ? 4 : 2);
  }
}

TEST(AdsBanner, ThreeHooksWhereTheFilledOneLaterFails) {
  WaterfallEnv env;
  auto& c = env.start(json::array({WaterfallEnv::h("admob", "banner", 1), WaterfallEnv::h("unityads", "banner", 2),
                                   WaterfallEnv::h("kidoz", "banner", 3)}));
  for (auto* p : {"admob", "unityads", "kidoz"}) env.net(p).fill = false;
  // The scripted answers serve the first two loads. From the third one on, the plain fill flag set
  // above applies, so this hook fails too.
  env.net("unityads").fills = {true, true};
  env.open_unit("banner");
  // The loop stops at the first fill: the third hook is not asked, and the empty starting id shows
  // that no loop is running.
  EXPECT_EQ(env.loads, (std::vector<std::string>{"admob1", "unityads2"}));
  EXPECT_FALSE(c.road_map["banner"].starting_id);
  c.show_banner();  // the filled hook is asked again
  EXPECT_EQ(env.net("unityads").loads, 2);
  env.loads.clear();
  env.advance(61'000);  // the first hook's failure is past the back-off
  c.show_banner();      // the second fails now: third, first, the second passed over, loop end
  EXPECT_EQ(env.loads, (std::vector<std::string>{"unityads2", "kidoz3", "admob1"}));
  EXPECT_EQ(c.road_map["banner"].counter, 2);
  EXPECT_FALSE(c.road_map["banner"].starting_id);
  // A banner loop that ends without a fill leaves a timer running for the next retry, unlike the
  // panel's loop.
  EXPECT_TRUE(c.preload_timers["banner"].active());
}

// The hour window excludes a view exactly 3600 s old, while the day window still counts one
// exactly 86400 s old. Views past a day are dropped from the stored list.
TEST(AdsRewarded, ReadinessReasonsAndLimitsAtTheirBoundaries) {
  const double t0 = 1'800'000'000;
  struct Case {
    const char* name;
    json limits;
    std::vector<double> ago;  // views, seconds before now
    bool ready;
    // A ready answer carries a reason too, "videos_disabled" in these cases, so callers must go by
    // the bool and not by the text.
    const char* reason;
    size_t kept;
  };
  // One limit is a number and the other a string, and both have to be read as numbers for these
  // cases to hold.
  json day3hour1 = {{"shows_per_day", 3}, {"shows_per_hour", "1"}};
  // In the last case three views lie within the day but only the one 10 s old lies within the
  // hour. One is below the limit of 2, so the video is ready and all three views are kept.
  const Case cases[] = {
      {"no views", day3hour1, {}, true, "videos_disabled", 0},
      {"one view 10 s ago", day3hour1, {10}, false, "hour_cap_reached", 1},
      {"one view exactly an hour ago", day3hour1, {3600}, true, "videos_disabled", 1},
      {"three in a day, the oldest exactly a day old", day3hour1, {86400, 5000, 4000}, false,
       "day_cap_reached", 3},
      {"the oldest past a day is pruned", day3hour1, {86401, 5000, 4000}, true, "videos_disabled", 2},
      {"both limits: the hour wins", day3hour1, {7000, 5000, 10}, false, "hour_cap_reached", 3},
      {"a day limit of 0", {{"shows_per_day", 0}}, {}, false, "hookname_disabled", 0},
      {"only the hour limit", {{"shows_per_hour", 2}}, {86000, 80000, 10}, true, "videos_disabled", 3},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    WaterfallEnv env;
    env.shift(t0 - env.now());
    json par = {{"hookname_1", k.limits}};
    auto& c = env.start(json::array({WaterfallEnv::h("admob", "rewarded_video", 1, {{"par", par.dump()}})}));
    EXPECT_EQ(c.is_video_ready("hookname_1"), (std::pair<bool, std::string>{false, "not_initialized"}));
    env.open_unit("video");
    json views = json::array();
    // Ages are counted back from the clock after the unit has opened, with no advance before the
    // check. Otherwise the views at exactly 3600 and 86400 s would slip over their boundary.
    for (double a : k.ago) views.push_back(env.now() - a);
    if (!k.ago.empty()) c.data["hookname_1"] = views;
    auto [ready, reason] = c.is_video_ready("hookname_1");
    EXPECT_EQ(ready, k.ready);
    EXPECT_EQ(reason, k.reason);
    if (!k.ago.empty()) {
      // The file is read straight after the readiness check, so it must already hold the pruned
      // list: of 86401, 5000 and 4000 two remain.
      EXPECT_EQ((*env.doc_file(lib_ads::kDataFile))["hookname_1"].size(), k.kept);
    }
  }
}

// A playback gives the game one answer: the reward when it ended well, or false when the ad closed
// without one. The show uses up the loaded video, so readiness is lost until the next preload.
TEST(AdsRewarded, ShowRecordsTheViewAndEventsReachTheGame) {
  WaterfallEnv env;
  auto& c = env.start(json::array({WaterfallEnv::h("admob", "rewarded_video", 1)}));
  env.open_unit("video");
  EXPECT_EQ(env.game_events, std::vector<std::string>{"rewarded:preload:true"});
  EXPECT_TRUE(c.is_video_ready("").first);
  c.show_video("hookname_1");
  EXPECT_EQ(env.shows, std::vector<std::string>{"admob1"});
  EXPECT_EQ(c.data["hookname_1"].size(), 1u);
  EXPECT_TRUE((*env.doc_file(lib_ads::kDataFile))["hookname_1"][0].is_number_integer())
      << "a view time is written in whole seconds";
  EXPECT_EQ(c.is_video_ready(""), (std::pair<bool, std::string>{false, "bad_hook_settings_0"}));
  auto& net = env.net("admob");
  net.send("video_event", "displayed");
  net.send("video_event", "playback_ended", true);
  net.send("video_event", "closed");  // no second answer after a rewarded playback
  EXPECT_EQ(env.game_events.back(), "rewarded:playback_ended:true");
  EXPECT_EQ(env.game_events.size(), 2u);
  EXPECT_TRUE(c.was_tried_before);
  net.send("video_event", "displayed");
  net.send("video_event", "closed");  // closed without a playback: not rewarded
  EXPECT_EQ(env.game_events.back(), "rewarded:playback_ended:false");
  net.send("video_event", "preload", false);  // counter 0 after the show: ignored
  // The three events are the first preload, the rewarded playback and the unrewarded one. The late
  // preload report adds none.
  EXPECT_EQ(env.game_events.size(), 3u);
  env.advance(500);  // the preload after the playback
  EXPECT_EQ(net.loads, 2);
  // A hook is loaded again here, so the check gets as far as the adapter's own function. An empty
  // one has to give a reason, not be called.
  c.providers_data["admob"].lib->is_rewarded_video_ready = nullptr;
  EXPECT_EQ(c.is_video_ready("").second, "missing_check_function");
}

// The second admob hook is listed before kidoz but plays after it, because another provider comes
// between two shows of the same one. The order must be the same for both values of the switch.
TEST(AdsRewarded, SameProviderRuleHoldsWhateverTheHouseAdSwitch) {
  for (bool house_rule : {true, false}) {
    SCOPED_TRACE(house_rule);
    WaterfallEnv env;
    auto& c = env.start(json::array({WaterfallEnv::h("admob", "rewarded_video", 1, {{"fpe", 1}}),
                                     WaterfallEnv::h("admob", "rewarded_video", 2, {{"fpe", 1}}),
                                     WaterfallEnv::h("kidoz", "rewarded_video", 3)}));
    c.set_xp_counted_mode(house_rule);
    env.open_unit("video");
    for (int i = 0; i < 3; ++i) env.play_video();
    EXPECT_EQ(env.shows, (std::vector<std::string>{"admob1", "kidoz3", "admob2"}));
  }
}

// The panel starts out hidden, so loading it shows nothing until the game asks. As with the
// banner, the library's own show, with the second argument true, yields to a hide by the game.
TEST(AdsPanel, FlagsDecideWhetherAShowGoesAhead) {
  WaterfallEnv env;
  auto& c = env.start(json::array({WaterfallEnv::h("kidoz", "panel", 1)}));
  env.open_unit("panel");
  EXPECT_TRUE(env.shows.empty());  // loaded, but kept hidden since the start
  EXPECT_FALSE(c.show_panel(true));
  EXPECT_TRUE(c.keep_panel_hidden);
  c.show_panel();
  EXPECT_EQ(env.shows, std::vector<std::string>{"kidoz1"});
  c.hide_panel();
  EXPECT_FALSE(c.show_panel(std::nullopt, true));
  // This flag works once: it refuses the next show and clears itself. The refused call still
  // counts as the game's wish and lifts the keep flag, which is why the library's own show below
  // succeeds.
  c.panel_disabled_on_next_show = true;
  EXPECT_FALSE(c.show_panel());
  EXPECT_FALSE(c.panel_disabled_on_next_show);
  EXPECT_FALSE(c.keep_panel_hidden);
  c.show_panel(std::nullopt, true);
  EXPECT_EQ(env.shows.size(), 2u);
}

// Unlike the banner, a panel loop without a fill schedules no retry. Two minutes pass with no
// load, and only a new show starts another loop.
TEST(AdsPanel, EveryHookFailingStopsAfterOneLoopWithoutATimer) {
  WaterfallEnv env;
  auto& c = env.start(json::array({WaterfallEnv::h("kidoz", "panel", 1), WaterfallEnv::h("admob", "panel", 2)}));
  env.net("kidoz").fill = false;
  env.net("admob").fill = false;
  env.open_unit("panel");
  EXPECT_EQ(env.total_loads(), 2);
  EXPECT_FALSE(c.road_map["panel"].starting_id);
  env.advance(120000);
  EXPECT_EQ(env.total_loads(), 2);
  c.show_panel();  // a new loop: both failures are old enough now
  EXPECT_EQ(env.total_loads(), 4);
}

TEST(AdsEvents, MilestonesCountAcrossRestarts) {
  WaterfallEnv env;
  auto& c = env.start(json::array({WaterfallEnv::h("admob", "interstitial", 1)}));
  // Starting at 19, one displayed ad makes 20. The milestones 1, 5, 10 and 20 are all sent at
  // once, since none of them had been reported before.
  c.set_data("ads_counter", {{"cnt", 19}});
  env.net("admob").send("interstitial_event", "displayed");
  std::vector<std::string> sent;
  for (auto& a : env.analytics) sent.push_back(a.first);
  EXPECT_EQ(sent, (std::vector<std::string>{"ads_displayed_01", "ads_displayed_05",
                                            "ads_displayed_10", "ads_displayed_20"}));
  env.net("mivoka").send("interstitial_event", "displayed");  // house ads do not count
  c.restart_ads();
  env.advance(1000);
  env.net("admob").send("interstitial_event", "displayed");
  const json cnt = (*env.doc_file(lib_ads::kDataFile))["ads_counter"]["cnt"];
  // The count is 19 plus the two network ads, one on each side of the restart. The analytics stay
  // at four, so milestones already sent are not repeated.
  EXPECT_EQ(cnt, 21);
  EXPECT_TRUE(cnt.is_number_integer()) << "a count is written whole";
  EXPECT_EQ(env.analytics.size(), 4u);
}

// Closing an ad restores the sound after a delay, not at once. What to resume must be remembered
// from the first ad: by the second one channel 2 is already paused and would look like a sound the
// game had stopped.
TEST(AdsEvents, IosMutesAroundAFullScreenAdAndRestoresWhatPlayed) {
  namespace audio = engine::audio;
  WaterfallEnv env("itunes");
  env.start(json::array({WaterfallEnv::h("admob", "interstitial", 1)}));
  env.session()["music"] = false;
  lib_ads::host().music_channel = [] { return 4; };
  testenv::write_wav(env.docs / "tone.wav", 1000);
  auto tone = audio::load_sound("tone.wav", engine::files::Base::Documents);
  // Endless loops keep the channels busy through all the waiting below, so a silent channel can
  // only mean a pause and not a tone that ran out.
  for (int ch : {2, 3, 4}) ASSERT_TRUE(audio::play(tone, {.channel = ch, .loops = -1}));
  audio::pause(3);  // paused by the game before the ad: stays paused
  auto& net = env.net("admob");
  net.send("interstitial_event", "displayed");
  EXPECT_DOUBLE_EQ(audio::master_volume(), 0.0001);
  EXPECT_TRUE(audio::is_paused(2));
  net.send("interstitial_event", "closed");
  env.advance(900);
  net.send("interstitial_event", "displayed");  // a new ad before the restore: it stays muted
  // This wait runs well past the moment when the first close would have restored the sound. A
  // restore left pending would unmute the second ad here.
  env.advance(1500);
  EXPECT_DOUBLE_EQ(audio::master_volume(), 0.0001);
  net.send("interstitial_event", "closed");
  env.advance(1100);
  EXPECT_DOUBLE_EQ(audio::master_volume(), 1);
  EXPECT_TRUE(audio::is_playing(2));
  EXPECT_TRUE(audio::is_paused(3));
  EXPECT_TRUE(audio::is_paused(4));  // the music is off in this session
  env.net("mivoka").send("interstitial_event", "displayed");  // a house ad mutes nothing
  EXPECT_DOUBLE_EQ(audio::master_volume(), 1);
}

// Each bridge call becomes one engine event, and the list keeps them in call order. The mode is
// passed on with its type unchanged, text in one call and a number in another.
TEST(AdsWindowsBridge, RequestsBecomeHostEvents) {
  testenv::Fresh env;
  std::vector<json> heard;
  for (auto* n : {"removeAdMobBanner", "showAdMobBanner", "showAdMobInterstitial"})
    engine::engine().events().add(n, [&](const json& e) {
      heard.push_back(e);
      return false;
    });
  namespace win = lib_ads::lib_mivoka_win;
  win::loadAdmob("unit-1", "m");
  // The word "destroy" in place of a unit id asks for removal, so this call raises the same event
  // as remove_banner.
  win::loadAdmob("destroy");
  win::loadAdmobInterstitial("unit-2", 3);
  win::remove_banner();
  ASSERT_EQ(heard.size(), 4u);
  EXPECT_EQ(heard[0], (json{{"name", "showAdMobBanner"}, {"ad_unit_id", "unit-1"}, {"ad_mode", "m"}}));
  EXPECT_EQ(heard[1]["name"], "removeAdMobBanner");
  EXPECT_EQ(heard[2], (json{{"name", "showAdMobInterstitial"}, {"ad_unit_id", "unit-2"}, {"ad_mode", 3}}));
  EXPECT_EQ(heard[3]["name"], "removeAdMobBanner");
}
