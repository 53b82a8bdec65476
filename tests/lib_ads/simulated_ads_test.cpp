// Simulated ads: the delayed preload answers, the provider choice, the creative's countdown,
// close and shapes, and the stand-in banner.
#include <gtest/gtest.h>

#include "ads_env.h"
#include "engine/display/shapes.h"
#include "engine/display/stage.h"
#include "engine/display/text.h"
#include "lib_ads/lib_ads_mivoka.h"
#include "lib_ads/lib_ads_settings.h"
#include "lib_ads/simulated_ads.h"
#include "shell/popups/shell_env.h"

namespace {

using lib_ads::simulated_ads;

// Records the ad events the game and the core hear.
struct SimEnv : AdsEnv {
  std::vector<json> events;
  SimEnv() {
    // The listeners capture this, so the environment has to stay where it was built: a copy's
    // listeners would still write to the original.
    for (const char* n : {"interstitial_event", "video_event", "rewarded_video_event",
                          "banner_event"})
      engine::engine().events().add(n, [this](const json& e) {
        events.push_back(e);
        return false;
      });
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    // Gives entries such as "video_event:preload", which lets a test compare order and count in
    // one step. An event without a text name or action would throw here.
    for (auto& e : events) out.push_back(e["name"].get<std::string>() + ":" + e["action"].get<std::string>());
    return out;
  }
  std::shared_ptr<engine::Group> layer() { return engine::stage().layer("simulated_ads"); }
  // The open creative, or nullptr.
  std::shared_ptr<lib_ads::SimulatedCreative> creative() {
    // The layer is held in a local so that it lives through the loop; a temporary inside the range
    // expression could be gone before its children are visited.
    auto l = layer();
    for (auto& c : l->children())
      if (auto sc = std::dynamic_pointer_cast<lib_ads::SimulatedCreative>(c)) return sc;
    return nullptr;
  }
};

// A rewarded preload is announced under two event names, while an interstitial video answers as a
// plain interstitial. The steps of 1990 and 20 ms put the 2000 ms delay between two checks. The
// second call names no delay and still answers within 2010 ms.
TEST(SimulatedAds, PreloadsAnswerAfterTwoSeconds) {
  {
    SimEnv env;
    simulated_ads().preload("rewarded_video", true, 2000, {{"provider", "admob"}});
    env.advance(1990);
    EXPECT_TRUE(env.events.empty());
    env.advance(20);
    ASSERT_EQ(env.names(), (std::vector<std::string>{"rewarded_video_event:preload",
                                                     "video_event:preload"}));
    for (auto& e : env.events) {
      EXPECT_EQ(e["success"], true);
      EXPECT_EQ(e["provider"], "admob");
    }
    EXPECT_TRUE(simulated_ads().rewarded_video_ready);
  }
  {
    SimEnv env;
    // Both flags start true, so the failed preload has to clear its own flag and leave the other
    // alone.
    simulated_ads().interstitial_ready = true;
    simulated_ads().interstitial_video_ready = true;
    simulated_ads().preload("interstitial_video", false);
    env.advance(2010);
    ASSERT_EQ(env.names(), std::vector<std::string>{"interstitial_event:preload"});
    EXPECT_EQ(env.events[0]["success"], false);
    EXPECT_FALSE(simulated_ads().interstitial_video_ready);
    EXPECT_TRUE(simulated_ads().interstitial_ready) << "an interstitial video has its own flag";
  }
  // The interstitial fill: a roll of 90 fills, 91 does not.
  for (int roll : {90, 91}) {
    SimEnv env;
    // A fixed roll replaces chance. It is captured by value because the function is stored in the
    // shared ads object and must not refer to a loop variable that has ended.
    simulated_ads().fill_roll = [roll] { return roll; };
    auto a = simulated_ads().get_lib_ads_simulated_plugin({{"provider", "admob"}});
    ASSERT_TRUE(a);
    // The hook is null, so the provider seen in the event can only come from the parameters given
    // when the adapter was made.
    a->load_interstitial(json());
    env.advance(2010);
    ASSERT_EQ(env.events.size(), 1u);
    EXPECT_EQ(env.events[0]["success"], roll == 90) << roll;
    EXPECT_EQ(env.events[0]["provider"], "admob");
  }
}

// For the house network the simulated factory returns null, which tells the caller to keep the
// real library. Other providers get a fake that fills only part of the adapter, so its optional
// operations need a check before they are called.
TEST(SimulatedAds, TheHouseNetworkKeepsItsRealUnit) {
  SimEnv env;
  lib_ads::use_simulated_ads();
  auto& registry = lib_ads::adapter_registry();
  // Calling an empty function object would throw, so its presence is asserted first.
  ASSERT_TRUE(registry.simulated);
  EXPECT_EQ(registry.simulated("mivoka"), nullptr);
  EXPECT_TRUE(env.logged("keep original library for provider: mivoka"));
  auto fake = registry.simulated("admob");
  ASSERT_TRUE(fake);
  EXPECT_TRUE(env.logged("load simulated ads library for provider: admob"));
  EXPECT_TRUE(fake->load_interstitial && fake->show_rewarded_video && fake->load_banner);
  EXPECT_FALSE(fake->load_panel || fake->onSystemEvent);

  // Through the core's settings parse of a debug simulator run.
  SimEnv run;
  run.cfg()["force_simulated_ads"] = true;
  auto c = run.core();
  c->cancel_all_timers();
  ASSERT_TRUE(c->simulated_ads_enabled);
  c->settings = doc_with("play", json::array({hook("mivoka", "interstitial", 1),
                                              hook("admob", "interstitial", 2)}));
  // Validation may edit priorities in place, so it runs on the core's own settings and not on a
  // copy.
  ASSERT_TRUE(c->validate_settings(c->settings));
  c->parse_settings();
  ASSERT_EQ(c->providers_data.count("mivoka"), 1u);
  ASSERT_EQ(c->providers_data.count("admob"), 1u);
  // The same object as the registry's own load returns, which proves the real adapter was not
  // wrapped or replaced.
  EXPECT_EQ(c->providers_data["mivoka"].lib, lib_ads::adapter_registry().load("lib_ads_mivoka"));
  auto admob = c->providers_data["admob"].lib;
  ASSERT_TRUE(admob);
  EXPECT_TRUE(admob->load_rewarded_video && admob->load_banner) << "the fake adapter";
}

// Each row opens a creative, lets act interfere, then waits for the end. A rewarded video left
// alone succeeds at 3000 ms; pressing X at 1500 ms ends it without success. The debug event
// carries its own verdict, so finished at 500 ms counts as success although the countdown is still
// running.
TEST(SimulatedAds, TheCreativeEnds) {
  struct Case {
    std::string what;
    std::string type;
    std::function<void(SimEnv&)> act;
    std::vector<std::string> ends;  // the events after "displayed"
    bool success;
    double at_ms;  // when it ended
  };
  // The start of the touch alone closes the creative; no release is sent. The item is held in a
  // local so that it survives the dispatch that may remove it from the stage.
  auto press_x = [](SimEnv& env) {
    auto x = env.creative()->item("close");
    engine::TouchEvent e;
    e.phase = engine::TouchPhase::Began;
    x->dispatch_touch(e);
  };
  const std::vector<Case> cases = {
      {"rewarded left alone", "rewarded_video", [](SimEnv&) {},
       {"video_event:playback_ended"}, true, 3000},
      {"rewarded, X at 1500 ms", "rewarded_video",
       [&](SimEnv& env) {
         env.advance(1500);
         press_x(env);
       },
       {"video_event:playback_ended"}, false, 1500},
      {"interstitial, X", "interstitial", [&](SimEnv& env) { press_x(env); },
       {"interstitial_event:closed"}, true, 0},
      {"debug close, finished", "rewarded_video",
       [](SimEnv& env) {
         env.advance(500);
         engine::engine().events().dispatch({{"name", "debug_close_creative"}, {"finished", true}});
       },
       {"video_event:playback_ended"}, true, 500},
  };
  for (const Case& c : cases) {
    SimEnv env;
    // Set by hand, so that the false checked after opening is the work of the creative and not the
    // starting value.
    simulated_ads().rewarded_video_ready = true;
    const double t0 = engine::engine().now_ms();
    lib_ads::open_simulated_creative(c.type, {{"provider", "admob"}});
    ASSERT_TRUE(env.creative()) << c.what;
    EXPECT_TRUE(runtime::globals().KEY_EVENT_BLOCKED) << c.what;
    if (c.type == "rewarded_video")
      EXPECT_FALSE(simulated_ads().rewarded_video_ready) << c.what << ": shown, no longer ready";
    ASSERT_FALSE(env.events.empty());
    EXPECT_EQ(env.events[0]["action"], "displayed");
    EXPECT_EQ(env.events[0]["provider"], "admob");
    c.act(env);
    double ended = -1;
    // At most 400 steps of 10 ms, or 4 s, which leaves room past the 3 s countdown and still stops
    // if the creative never closes. A creative already closed by act takes no step, so the time
    // measured is that of the press or event.
    for (int i = 0; i < 400 && env.creative(); ++i) env.advance(10);
    ended = engine::engine().now_ms() - t0;
    std::vector<std::string> names = env.names();
    // Drops "displayed", checked above, so that only the ending events are compared.
    names.erase(names.begin());
    EXPECT_EQ(names, c.ends) << c.what;
    // Only rewarded rows are checked for success; the value in the interstitial row is not used.
    if (c.type == "rewarded_video") EXPECT_EQ(env.events.back()["success"], c.success) << c.what;
    // The tolerance equals two steps of the loop above.
    EXPECT_NEAR(ended, c.at_ms, 20) << c.what;
    EXPECT_FALSE(env.creative()) << c.what;
    EXPECT_FALSE(runtime::globals().KEY_EVENT_BLOCKED) << c.what << ": keys reach the app again";
    // Closed creatives hear no more debug events.
    env.events.clear();
    engine::engine().events().dispatch({{"name", "debug_close_creative"}});
    EXPECT_TRUE(env.events.empty()) << c.what;
  }
}

TEST(SimulatedAds, ShapesAndTexts) {
  SimEnv env;
  auto still = lib_ads::open_simulated_creative("interstitial", {{"provider", "admob"}});
  int circles = 0, squares = 0;
  for (auto& s : still->layer("content")->children()) {
    // The comparison adds 1 or 0, so each loop pass counts a shape under its kind.
    circles += s->kind() == engine::DisplayKind::Circle;
    squares += s->kind() == engine::DisplayKind::Rectangle;
  }
  EXPECT_EQ(circles, 7);
  EXPECT_EQ(squares, 3);
  auto text = [&](const char* n) {
    return std::dynamic_pointer_cast<engine::Text>(still->item(n))->text();
  };
  EXPECT_EQ(text("title"), "INTERSTITIAL");
  EXPECT_EQ(text("provider"), "<= admob =>");
  // An interstitial has no countdown, so the item is absent and not merely empty.
  EXPECT_FALSE(still->item("timer"));
  screenshot("simulated_interstitial.png");
  still->finish(true);

  // A rewarded video: the countdown, and bursts of 10 growing shapes every 50 ms.
  auto video = lib_ads::open_simulated_creative("rewarded_video", {{"provider", "admob"}});
  EXPECT_EQ(std::dynamic_pointer_cast<engine::Text>(video->item("title"))->text(), "REWARDED VIDEO");
  env.advance(1010);
  // Just past the first of three seconds, the countdown shows 2.
  EXPECT_EQ(std::dynamic_pointer_cast<engine::Text>(video->item("timer"))->text(), "2");
  env.advance(490);
  screenshot("simulated_rewarded_1500ms.png");
  // Now 1010 + 490 = 1500 ms after opening. At one burst every 50 ms that makes 30 bursts, or 300
  // shapes; the bound below allows for one burst of 10 fewer. The counter text must match the
  // children actually on the layer.
  const int live = video->layer("content")->num_children();
  EXPECT_GE(live, 290);  // 30 bursts, the oldest shapes living at least 1 s
  EXPECT_EQ(std::dynamic_pointer_cast<engine::Text>(video->item("cntr"))->text(),
            std::to_string(live));
  bool square_seen = false;
  for (auto& s : video->layer("content")->children())
    square_seen = square_seen || s->kind() == engine::DisplayKind::Rectangle;
  EXPECT_TRUE(square_seen);
}

// The last child of the root is drawn on top. The layer exists first and the loading screen then
// covers it, so opening a creative has to raise a layer that is already there.
TEST(SimulatedAds, TheCreativeComesUpOverWhatWasShownBefore) {
  SimEnv env;
  env.layer();  // made by an earlier creative or banner
  env.cfg()["show_ad_loading_screen"] = true;
  auto c = env.core();
  c->cancel_all_timers();
  c->show_ad_loading_screen(true);  // what the core puts up right before the show
  ASSERT_TRUE(c->ad_loading_screen);
  // Without this check the test could pass with the layer in front from the start, proving nothing
  // about the raise.
  ASSERT_NE(engine::stage().root().children().back(), env.layer());
  auto ad = lib_ads::open_simulated_creative("interstitial", {{"provider", "admob"}});
  EXPECT_EQ(engine::stage().root().children().back(), env.layer());
  ad->finish(true);
}

TEST(SimulatedAds, OneBannerAtATime) {
  SimEnv env;
  auto a = simulated_ads().get_lib_ads_simulated_plugin({{"provider", "admob"}});
  a->load_banner(json());
  // With a banner already up, a second load adds neither an event nor a child.
  a->load_banner(json());
  EXPECT_EQ(env.names(), std::vector<std::string>{"banner_event:show"});
  screenshot("simulated_banner.png");
  EXPECT_EQ(env.layer()->num_children(), 1);
  auto b = env.layer()->child(0);
  EXPECT_EQ(b->width(), 320);
  EXPECT_EQ(b->height(), 50);
  const auto& sc = engine::screen();
  // The banner is placed by its centre: half its height of 50 is 25, so y - 25 is its top edge,
  // level with the top of the screen area.
  EXPECT_EQ(b->y() - 25, sc.origin_y);
  EXPECT_EQ(b->x(), sc.content_width / 2);
  a->hide_banner(json());
  EXPECT_EQ(env.layer()->num_children(), 0);
  // Hiding removes the banner from the layer, so this load has to build a new one and not be taken
  // for a repeat.
  a->load_banner(json());
  EXPECT_EQ(env.layer()->num_children(), 1);
  a->destroy_banner(json());
  EXPECT_EQ(env.layer()->num_children(), 0);
}

}  // namespace
