// The interstitial waterfall: the gate, passes with every network filling or failing, the house
// positions, and the whole road of one ad from the preload to the game's "interstitialClose".
#include <gtest/gtest.h>

#include <cmath>

#include "waterfall_env.h"

namespace {

// The same extra fields go into all three hooks, so {{"s", 1}} opens the first gate for whichever
// network is ready. The second argument of h is the position that ends the ids expected below:
// admob1, kidoz2, unityads3.
json three(json extra = {}) {
  return json::array({WaterfallEnv::h("admob", "interstitial", 1, extra),
                      WaterfallEnv::h("kidoz", "interstitial", 2, extra),
                      WaterfallEnv::h("unityads", "interstitial", 3, extra)});
}

}  // namespace

// The gate has two rules and was_tried_before picks between them: while it is false the hook's s
// decides, and once it is true the seconds since global_last_ad_shown decide. The two tables cover
// one rule each.
TEST(AdsInterstitial, GateFirstOpportunityThenMinimumTime) {
  struct Case {
    const char* name;
    json s;
    bool check_only;
    bool allowed;
    bool tried_after;
  };
  // A real request closes the first opportunity whatever the answer. A check closes it only when s
  // refuses: s 1 checked leaves was_tried_before false, s 0 checked sets it.
  const Case first[] = {
      {"s 1 shows", 1, false, true, true},
      {"s \"1\" reads as a number", "1", false, true, true},
      {"s 0 refused and closes the opportunity", 0, false, false, true},
      {"s 1 checked leaves it open", 1, true, true, false},
      {"s 0 checked closes it", 0, true, false, true},
  };
  for (const auto& k : first) {
    SCOPED_TRACE(k.name);
    WaterfallEnv env;
    auto& c = env.start(json::array());
    c.global_last_ad_shown = env.now();  // the first opportunity ignores the time rule
    EXPECT_EQ(c.should_show_interstitial({{"s", k.s}}, k.check_only), k.allowed);
    EXPECT_EQ(c.was_tried_before, k.tried_after);
  }
  struct Later {
    double since;
    bool check_only;
    bool allowed;
  };
  // The minimum is 60 s and the bound is inclusive: 59 is refused, 60 is allowed. The 61 s row is
  // only a check, so it is allowed but must not move the stamp.
  for (const Later& k : {Later{59, false, false}, Later{60, false, true}, Later{61, true, true}}) {
    SCOPED_TRACE(k.since);
    WaterfallEnv env;
    auto& c = env.start(json::array());
    // Closes the first opportunity by hand. Otherwise s 1 would allow the 59 s row as well.
    c.was_tried_before = true;
    c.global_last_ad_shown = env.now() - k.since;
    double before = c.global_last_ad_shown;
    EXPECT_EQ(c.should_show_interstitial({{"s", 1}}, k.check_only), k.allowed);
    // Of the three rows only the 60 s one stamps: 59 is refused and 61 only checks. The stamp also
    // has to reach the data file as last_suspend.
    bool stamped = k.allowed && !k.check_only;
    EXPECT_EQ(c.global_last_ad_shown, stamped ? env.now() : before);
    if (stamped) {
      EXPECT_EQ(env.doc_file(lib_ads::kDataFile)->value("last_suspend", 0.0), env.now());
    }
  }
}

// All hooks carry s 0, so an ordinary show is refused even with an ad ready, and the forced show
// at the end can only pass by going round the gate.
TEST(AdsInterstitial, ShowRefusalsAndForcedShow) {
  WaterfallEnv env;
  auto& c = env.start(three({{"s", 0}}));
  EXPECT_FALSE(c.show_interstitial("change_scene"));  // not servable yet
  env.open_unit("interstitial");
  // admob fills at once, so the pass stops at position 1 and kidoz and unityads are not asked.
  EXPECT_EQ(env.net("admob").calls, std::vector<std::string>{"load_interstitial:admob1"});
  EXPECT_FALSE(c.show_interstitial("not_a_hook_name"));
  EXPECT_EQ(c.road_map["interstitial"].counter, 1);

  // 30 s after the start, with s 0: the first opportunity refuses, then the time rule.
  env.shift(30);
  // With s 0 the check alone uses up the first opportunity. The show after it is then judged by
  // time, and 30 s is short of 60.
  EXPECT_FALSE(c.check_will_show_interstitial("change_scene"));
  EXPECT_TRUE(c.was_tried_before);
  EXPECT_FALSE(c.show_interstitial("change_scene"));
  EXPECT_TRUE(env.shows.empty());

  // Forced: no gate and no time stamp at the show; the close stamps it.
  double before = c.global_last_ad_shown;
  EXPECT_TRUE(c.show_interstitial("change_scene", true));
  EXPECT_EQ(env.shows, std::vector<std::string>{"admob1"});
  EXPECT_EQ(c.global_last_ad_shown, before);
  EXPECT_TRUE(c.fullscreen_adverisment_mode);
  // The counter stood at 1 while admob1 was ready; the show sets it back to 0.
  EXPECT_EQ(c.road_map["interstitial"].counter, 0);
  // Three seconds separate the show from the close, so the stamp checked below can only be that of
  // the close.
  env.shift(3);
  env.display_and_close();
  EXPECT_EQ(c.global_last_ad_shown, env.now());
  EXPECT_FALSE(c.fullscreen_adverisment_mode);
}

// A hook is shown once in a pass, so six shows make two full passes in position order, and the
// second starts again at admob1.
TEST(AdsInterstitial, EveryNetworkFillingShowsEachOncePerPass) {
  WaterfallEnv env;
  env.start(three({{"s", 1}}));
  env.open_unit("interstitial");
  env.show_interstitials(6);
  EXPECT_EQ(env.shows, (std::vector<std::string>{"admob1", "kidoz2", "unityads3", "admob1",
                                                 "kidoz2", "unityads3"}));
}

TEST(AdsInterstitial, EveryNetworkFailingAsksEachOncePerCycle) {
  WaterfallEnv env;
  auto& c = env.start(three());
  // The fill switches go first because opening the unit runs the whole pass at once: three loads
  // are already counted right after it.
  for (auto* p : {"admob", "kidoz", "unityads"}) env.net(p).fill = false;
  env.open_unit("interstitial");
  EXPECT_EQ(env.total_loads(), 3);  // and the backfill loop passes over all of them
  EXPECT_FALSE(c.xp_backfill_mode);
  EXPECT_EQ(c.road_map["interstitial"].counter, 0);
  // Operator [] on a map would quietly add an entry, so the presence of the timer is asserted
  // before it is read.
  ASSERT_TRUE(c.preload_timers.count("interstitial"));
  EXPECT_TRUE(c.preload_timers["interstitial"].active());
  env.advance(45000);  // the loop-end retry: the failures are only 45 s old
  EXPECT_EQ(env.total_loads(), 3);
  env.advance(45000);  // 90 s after: each network is asked once more
  EXPECT_EQ(env.total_loads(), 6);
  // The total of 6 could also come from 4 + 1 + 1, so the loads are checked for each network too.
  for (auto* p : {"admob", "kidoz", "unityads"}) EXPECT_EQ(env.net(p).loads, 2) << p;
}

// House hooks (mivoka) keep their place in the order of shows when another network fails. With
// admob2 failing, kidoz4 moves up to the second show, and mivoka3 is still the third, not the
// second.
TEST(AdsInterstitial, HouseAdsStandAtTheirPositions) {
  struct Case {
    const char* name;
    bool second_fails;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"all fill", false, {"mivoka1", "admob2", "mivoka3", "kidoz4"}},
      {"position 2 fails", true, {"mivoka1", "kidoz4", "mivoka3"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    WaterfallEnv env;
    json hooks = json::array({WaterfallEnv::h("mivoka", "interstitial", 1, {{"s", 1}}),
                              WaterfallEnv::h("admob", "interstitial", 2, {{"s", 1}}),
                              WaterfallEnv::h("mivoka", "interstitial", 3, {{"s", 1}}),
                              WaterfallEnv::h("kidoz", "interstitial", 4, {{"s", 1}})});
    env.start(hooks);
    if (k.second_fails) env.net("admob").fill = false;
    env.open_unit("interstitial");
    env.show_interstitials(k.shown.size());
    EXPECT_EQ(env.shows, k.shown);
  }
}

// The road listens to one provider at a time. While admob's answer is pending, a preload success
// from kidoz must not move the counter, change listen_to or mark the waiting hook.
TEST(AdsInterstitial, LateAnswerFromAnotherProviderChangesNothing) {
  WaterfallEnv env;
  auto& c = env.start(three());
  env.net("admob").sync = false;
  env.open_unit("interstitial");
  env.net("kidoz").send("interstitial_event", "preload", true);
  auto& r = c.road_map["interstitial"];
  EXPECT_EQ(r.counter, 1);
  EXPECT_EQ(r.listen_to, std::optional<std::string>("admob"));
  EXPECT_FALSE(r.hooks[0].contains("success"));
  // The pending request has survived the foreign event: admob's own answer is still taken and
  // makes the ad available.
  env.net("admob").answer();
  EXPECT_TRUE(c.is_interstitial_available());
}

TEST(AdsInterstitial, RoadOfOneAdFromPreloadToClose) {
  WaterfallEnv env;
  env.cfg()["show_ad_loading_screen"] = false;
  auto& c = env.start(json::array({WaterfallEnv::h("admob", "interstitial", 1, {{"s", 1}})}));
  env.open_unit("interstitial");
  EXPECT_TRUE(c.is_interstitial_available());
  EXPECT_TRUE(c.check_will_show_interstitial("change_scene"));
  EXPECT_FALSE(c.was_tried_before);  // the check leaves the first opportunity open
  env.advance(1000);
  EXPECT_TRUE(c.show_interstitial("change_scene"));
  EXPECT_TRUE(c.fullscreen_adverisment_mode);
  EXPECT_EQ(c.fullscreen_adverisment_type, std::optional<std::string>("interstitial"));
  env.display_and_close();
  EXPECT_EQ(env.game_events, std::vector<std::string>{"interstitialClose"});
  EXPECT_FALSE(c.fullscreen_adverisment_mode);
  // The close by itself loads nothing; the next request waits for the timed walks below.
  EXPECT_EQ(env.net("admob").loads, 1);
  env.advance(1100);  // the walk 1 s after the close finds the hook at its cap: a new pass
  EXPECT_EQ(env.net("admob").loads, 1);
  env.advance(1000);  // 1 s later
  EXPECT_EQ(env.net("admob").loads, 2);
  EXPECT_TRUE(c.is_interstitial_available());
  EXPECT_EQ(env.analytics.front().first, "ads_displayed_01");
}

TEST(AdsInterstitial, AnAllowedShowStampsItsTimeSoTheNextWaitsTheMinimum) {
  WaterfallEnv env;
  auto& c = env.start(three({{"s", 1}}));
  env.open_unit("interstitial");
  ASSERT_TRUE(c.show_interstitial("change_scene"));
  EXPECT_TRUE(c.was_tried_before);
  // The file keeps whole seconds as an integer, so a fraction of the clock is cut off before the
  // write.
  EXPECT_EQ(env.doc_file(lib_ads::kDataFile)->value("last_suspend", 0.0), std::floor(env.now()));
  EXPECT_TRUE((*env.doc_file(lib_ads::kDataFile))["last_suspend"].is_number_integer());
  env.display_and_close();
  // 2100 ms cover the two walks of about 1 s each after a close, the same span as in the road test
  // above.
  env.advance(2100);
  ASSERT_TRUE(c.is_interstitial_available());
  env.shift(10);  // 12 s after the close: the time rule refuses
  EXPECT_FALSE(c.show_interstitial("change_scene"));
  // 2.1 + 10 + 49 = 61.1 s since the close, past the 60 s minimum. The refused show used up no ad,
  // so kidoz2 is still the next one.
  env.shift(49);
  EXPECT_TRUE(c.show_interstitial("change_scene"));
  EXPECT_EQ(env.shows, (std::vector<std::string>{"admob1", "kidoz2"}));
}

// Both admob hooks carry fpe 1. With the mode off, admob2 may not follow admob1 directly, so
// kidoz3 goes between them; with it on, the plain order 1, 2, 3 returns.
TEST(AdsInterstitial, SameProviderRuleFollowsTheHouseAdSwitch) {
  struct Case {
    bool house_rule;
    std::vector<std::string> shown;
  };
  for (const Case& k : {Case{true, {"admob1", "admob2", "kidoz3"}},
                        Case{false, {"admob1", "kidoz3", "admob2"}}}) {
    SCOPED_TRACE(k.house_rule);
    WaterfallEnv env;
    auto& c = env.start(json::array(
        {WaterfallEnv::h("admob", "interstitial", 1, {{"s", 1}, {"fpe", 1}}),
         WaterfallEnv::h("admob", "interstitial", 2, {{"s", 1}, {"fpe", 1}}),
         WaterfallEnv::h("kidoz", "interstitial", 3, {{"s", 1}})}));
    // Set before the unit opens, so that the first pass already runs under the chosen mode.
    c.set_xp_counted_mode(k.house_rule);
    env.open_unit("interstitial");
    env.show_interstitials(k.shown.size());
    EXPECT_EQ(env.shows, k.shown);
  }
}

// Hooks with an equal mid count their shows together, and the JSON type is part of the comparison:
// the number 7 of admob and kidoz does not match the string "7" of unityads.
TEST(AdsInterstitial, HooksShareACountOnlyWithAMidOfTheSameValueAndKind) {
  WaterfallEnv env;
  auto& c = env.start(json::array({WaterfallEnv::h("admob", "interstitial", 1, {{"s", 1}, {"mid", 7}}),
                                   WaterfallEnv::h("kidoz", "interstitial", 2, {{"s", 1}, {"mid", 7}}),
                                   WaterfallEnv::h("unityads", "interstitial", 3, {{"s", 1}, {"mid", "7"}})}));
  env.open_unit("interstitial");
  ASSERT_TRUE(c.show_interstitial("change_scene"));
  const auto& hooks = c.road_map["interstitial"].hooks;
  // Showing admob1 also counts for kidoz2, which is then at its cap without having been shown. The
  // next show therefore goes to unityads3.
  EXPECT_EQ(hooks[1].value("displayed", 0), 1);
  EXPECT_EQ(hooks[2].value("displayed", 0), 0);
  env.display_and_close();
  env.advance(2100);
  // Together with the 2.1 s above this makes 63.1 s, so the time rule cannot refuse and the counts
  // alone decide.
  env.shift(61);
  ASSERT_TRUE(c.show_interstitial("change_scene"));
  EXPECT_EQ(env.shows, (std::vector<std::string>{"admob1", "unityads3"}));
}
