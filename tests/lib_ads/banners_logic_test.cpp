// The banner visibility policy: its decision table over scenes, overlays, popups and full-screen
// ads, and the durations it reports.
#include <gtest/gtest.h>

#include "engine/scene/scene.h"
#include "lib_ads/lib_banners_logic.h"
#include "runtime/utils.h"
#include "waterfall_env.h"

namespace {

// Puts a recording library in place of the real one. Core overrides the two banner calls the
// policy makes and writes a word for each into `calls`, so a test can compare the decisions in
// order without any network. Analytics still go through the base environment.
struct PolicyEnv : WaterfallEnv {
  std::vector<std::string> calls;  // "show" / "hide" as the library heard them
  struct Core : lib_ads::LibAdsV2 {
    std::vector<std::string>* calls = nullptr;
    bool show_banner(bool, bool) override {
      calls->push_back("show");
      return false;
    }
    // A hide without `destroy` is noted as "hide?", a word no test expects, so the comparisons
    // with "hide" also check that the policy asks for the banner to be destroyed.
    void hide_banner(bool destroy, bool) override { calls->push_back(destroy ? "hide" : "hide?"); }
  };
  std::shared_ptr<Core> core_;
  PolicyEnv() {
    for (auto* n : {"menu", "scene_game", "minigame", "popup"})
      engine::scenes().register_scene(n, [] { return std::make_shared<engine::Scene>(); });
    lib_ads::load_banners_logic();
    core_ = std::make_shared<Core>();
    core_->calls = &calls;
    // The library is reached through the runtime globals, so the policy's calls land in Core only
    // after this assignment.
    runtime::globals().lib_ads = core_;
  }
  void go(const std::string& scene) {
    engine::scenes().goto_scene(scene, {"", 0, {}});
    // Runs the clock on by 20 ms so that the scene change gets through its phases before the
    // caller looks at the results.
    advance(20);
  }
  std::vector<std::pair<std::string, json>> banner_events() const {
    std::vector<std::pair<std::string, json>> out;
    for (auto& a : analytics)
      if (a.first == "banner_show" || a.first == "banner_hide") out.push_back(a);
    return out;
  }
};

}  // namespace

// Each lower bound belongs to its own bucket and the upper one to the next: 5 gives "5-10" and 120
// gives ">120". Fractions are not rounded up, so 14.9 stays in "10-15".
TEST(AdsBannerPolicy, DurationBuckets) {
  struct Case {
    double s;
    const char* label;
  };
  for (const Case& k : {Case{0, "<5"}, Case{4, "<5"}, Case{5, "5-10"}, Case{14.9, "10-15"},
                        Case{15, "15-20"}, Case{59, "50-60"}, Case{90, "90-120"},
                        Case{119, "90-120"}, Case{120, ">120"}, Case{4000, ">120"}})
    EXPECT_STREQ(lib_ads::duration_bucket(k.s), k.label) << k.s;
}

TEST(AdsBannerPolicy, ScenesDecideAndEachSwitchLogsOnce) {
  PolicyEnv env;
  EXPECT_TRUE(runtime::utils::state().check_show_banner);
  env.advance(4400);
  env.go("menu");  // "will" hides; "did" decides nothing
  EXPECT_EQ(env.calls, std::vector<std::string>{"hide"});
  ASSERT_EQ(env.banner_events().size(), 1u);
  // The 4400 ms waited before the switch are cut to 4 whole seconds, and 4 falls in "<5".
  EXPECT_EQ(env.banner_events()[0].second,
            (json{{"time", 4}, {"time_string", "<5"}, {"reason", "Show scene menu"}}));
  EXPECT_TRUE(env.banner_events()[0].second["time"].is_number_integer()) << "whole seconds";
  env.advance(5000);
  env.go("scene_game");
  EXPECT_EQ(env.calls, (std::vector<std::string>{"hide", "show"}));
  // Core's show_banner returns false and leaves this flag alone, so the flag does not depend on
  // the library's answer.
  EXPECT_TRUE(env.core_->is_banner_shown);
  EXPECT_EQ(env.banner_events().back().second["reason"], "Show scene scene_game");
  // The time counts from the previous switch, not from the start: about 5 s since the hide in the
  // menu, although the clock is past 9 s.
  EXPECT_EQ(env.banner_events().back().second["time_string"], "5-10");

  // An overlay over the hub hides the banner; hiding it brings it back.
  engine::scenes().show_overlay("popup", {"", 0, {}});
  EXPECT_EQ(env.calls.back(), "hide");
  EXPECT_EQ(env.banner_events().back().second["reason"], "Show overlay popup");
  engine::scenes().hide_overlay("popup");
  EXPECT_EQ(env.calls.back(), "show");
  EXPECT_EQ(env.banner_events().back().second["reason"], "Hide overlay popup");

  // Two hides in a row call the library twice and log one event.
  size_t logged = env.banner_events().size();
  // The scene change accounts for the one new event; the popup's hide that follows finds the
  // banner already hidden and adds none.
  env.go("minigame");
  auto& check = runtime::utils::state().check_show_banner;
  check("special_popup", "open", "");
  EXPECT_EQ(env.calls.back(), "hide");
  EXPECT_EQ(env.banner_events().size(), logged + 1);

  // interstitialClose outside the hub decides nothing; in the hub it shows.
  size_t n = env.calls.size();
  engine::engine().events().dispatch(json{{"name", "interstitialClose"}});
  EXPECT_EQ(env.calls.size(), n);
  env.go("scene_game");
  engine::engine().events().dispatch(json{{"name", "interstitialClose"}});
  EXPECT_EQ(env.calls.back(), "show");
}

TEST(AdsBannerPolicy, DecisionTableInTheHub) {
  struct Case {
    const char* name;
    bool fullscreen, rate;
    const char* kind;
    const char* phase;
    const char* decision;  // "" for none
    const char* reason;
  };
  const Case cases[] = {
      {"crosspromo open", false, false, "crosspromo", "open", "hide", "Open crosspromo"},
      {"crosspromo close wins over a full-screen ad", true, false, "crosspromo", "close", "show",
       "Close crosspromo"},
      {"full-screen ad hides", true, false, "show", "did", "hide", "Fullscreen ad displayed"},
      {"rate mode hides", false, true, "special_popup", "open", "hide", "Rate mode"},
      {"special popup closes", false, false, "special_popup", "close", "show",
       "Close special popup"},
      {"overlay kind without an overlay", false, false, "overlay", "show", "", ""},
      {"show will in the hub", false, false, "show", "will", "", ""},
      {"unknown kind", false, false, "other", "open", "", ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    PolicyEnv env;
    env.go("menu");
    // Going through the menu first gives a hide and then a show, so each row starts in the hub
    // with the banner shown. Both logs are cleared afterwards, leaving only what the row itself
    // causes.
    env.go("scene_game");
    env.advance(2000);
    env.calls.clear();
    env.analytics.clear();
    // Set after the scene changes, because a full-screen ad would turn the hub's "did" into a hide
    // and spoil the starting state.
    env.core_->fullscreen_adverisment_mode = k.fullscreen;
    lib_ads::banners_logic().rate_mode = [&] { return k.rate; };
    lib_ads::banners_logic().check_show_banner(k.kind, k.phase);
    if (std::string(k.decision).empty()) {
      EXPECT_TRUE(env.calls.empty());
    } else {
      ASSERT_EQ(env.calls.size(), 1u);
      EXPECT_EQ(env.calls[0], k.decision);
      // A hide from the shown state is a real switch and must log its reason. A show repeats the
      // current state, so with no event the row's reason goes unchecked; "crosspromo close" is
      // such a row.
      if (!env.banner_events().empty())
        EXPECT_EQ(env.banner_events().back().second["reason"], k.reason);
      else
        EXPECT_STREQ(k.decision, "show");  // shown already: a repeat logs nothing
    }
  }
}
