// The market world: its make-up, the street volume behind the doors, the station slots, the
// bags' swing and the removal of a shopper.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "hub/lib_shoppers.h"
#include "hub/market_items.h"
#include "hub_env.h"

using hub_test::HubEnv;

namespace {

// Needs the hub to be the current scene: before open(), or once another scene has taken over,
// game() is null. The tests therefore fetch the world after opening.
std::shared_ptr<hub::Market> world(HubEnv& env) { return env.game()->market(); }

// Reads the mixer channel the street loop plays on, so it has a meaning just while the world holds
// that loop.
double street_volume(HubEnv& env) {
  auto w = world(env);
  return runtime::sounds::audio().volume(w->traffic_play.channel);
}

// Advances in single steps of a sixtieth of a second, so a test can count the volume's per-frame
// steps.
void frames(HubEnv& env, int n) {
  for (int i = 0; i < n; ++i) env.advance(1000.0 / 60);
}

}  // namespace

TEST(MarketWorld, LayersAndStacksLieInTheirOrder) {
  HubEnv env;
  env.open();
  auto w = world(env);
  ASSERT_TRUE(w);
  // The twelve layers, the first lowest, at their y.
  int last = -1;
  for (const auto& l : hub::kMarketLayers) {
    SCOPED_TRACE(l.name);
    auto layer = w->layer(l.name);
    ASSERT_TRUE(layer);
    EXPECT_GT(layer->index(), last);
    last = layer->index();
    EXPECT_EQ(layer->y(), l.y);
  }
  auto index = [&](const std::string& name) { return w->item(name)->index(); };
  // Exit trolleys beneath the board and the bags, trolley 1 frontmost, the shadow beneath all.
  EXPECT_LT(index("trolley_exit_shadow"), index("trolley_exit_5"));
  // Neighbours are compared pair by pair, 5 under 4 down to 2 under 1, which together fix the
  // order of the whole stack.
  for (int i = 5; i > 1; --i)
    EXPECT_LT(index("trolley_exit_" + std::to_string(i)), index("trolley_exit_" + std::to_string(i - 1)));
  EXPECT_LT(index("trolley_exit_1"), index("scoreboard"));
  EXPECT_LT(index("trolley_exit_1"), index("bags"));
  EXPECT_LT(index("trolley_entrance_shadow"), index("trolley_entrance_1"));
  EXPECT_LT(index("trolley_entrance_1"), index("trolley_entrance_3"));
  // Bottom to top. Each basket is split in two so that the next can sit inside it: the back of 4
  // lies between the back and the front of 5.
  const std::vector<std::string> baskets = {"5_back", "4_back", "5", "3_back", "4",
                                            "2_back", "3",      "1_back", "2", "1"};
  last = index("basket_entrance_shadow");
  for (const auto& b : baskets) {
    SCOPED_TRACE(b);
    EXPECT_GT(index("basket_entrance_" + b), last);
    last = index("basket_entrance_" + b);
  }
  // A stack's shadow spans it from the first trolley's left edge to the last one's right edge.
  const double x1 = w->item("trolley_exit_1")->x(), x5 = w->item("trolley_exit_5")->x();
  auto shadow = w->item("trolley_exit_shadow");
  // The shadow is centred midway between the outer trolleys, so the extra 86.1 reaches 43.05
  // beyond x1 and 43.05 beyond x5.
  EXPECT_NEAR(shadow->width(), x5 - x1 + 86.1, 1e-9);
  EXPECT_NEAR(shadow->x(), (x1 + x5) / 2, 1e-9);
  // The stack's start may vary by 3 either side of -10, which is why the shadow is checked against
  // the measured positions and not fixed numbers.
  EXPECT_GE(x1, -13);
  EXPECT_LE(x1, -7);
  EXPECT_NEAR(w->item("trolley_entrance_2")->x_scale(), -0.35, 1e-9);
  // Kinds of what the world takes taps on.
  for (const auto& [name, kind] : std::vector<std::pair<std::string, std::string>>{
           {"scoreboard", "scoreboard"},
           {"trolley_exit_3", "trolley_exit"},
           {"trolley_entrance_1", "trolley_entrance"},
           {"basket_entrance_2", "basket_entrance"}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(w->item(name)->data["kind"], kind);
    EXPECT_EQ(w->item(name)->data["touch_enabled"], true);
  }
  // Just the front half carries a kind; the back half is there for the picture.
  EXPECT_FALSE(w->item("basket_entrance_2_back")->data.contains("kind"));
}

TEST(MarketWorld, NineStationIconsWithTheirLitTwinHidden) {
  HubEnv env;
  env.open();
  auto w = world(env);
  for (int s = 1; s <= 9; ++s) {
    SCOPED_TRACE(s);
    // The last number picks the icon within the station, counted from 1, so "_1" belongs to
    // icons[0].
    const std::string name = "minigame_icon_" + std::to_string(s) + "_1";
    auto g = w->group(name);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->x(), hub::scene_game::station(s)->icons[0].x);
    EXPECT_EQ(g->y(), -90);
    EXPECT_EQ(g->data["kind"], "icon");
    EXPECT_EQ(g->data["minigame"], s);
    // The way back from a touched group to its station number, which a tap on a sign relies on.
    EXPECT_EQ(hub::scene_game::tap_target(*g).minigame, s);
    EXPECT_EQ(w->item(name + "_active")->alpha(), 0);
    EXPECT_EQ(w->item(name)->width(), 64.8);
    // Signs hang over the doors.
    EXPECT_GT(g->index(), w->item("door_entrance")->index());
  }
  EXPECT_FALSE(w->group("minigame_icon_10_1"));
}

TEST(MarketWorld, StreetVolumeFollowsTheOpenDoorsOnScreen) {
  {
    SCOPED_TRACE("both doors closed: down by 0.04 a frame to 0");
    HubEnv env;
    env.open();
    auto w = world(env);
    ASSERT_TRUE(w->traffic_play);
    // Sets a known starting level: one frame gives 0.2 - 0.04 = 0.16, and four more end exactly at
    // 0.
    runtime::sounds::audio().set_volume(w->traffic_play.channel, 0.2);
    frames(env, 1);
    EXPECT_NEAR(street_volume(env), 0.16, 1e-9);
    frames(env, 4);
    EXPECT_NEAR(street_volume(env), 0, 1e-9);
  }
  struct Case {
    const char* name;
    double view_at;  // world x centred on the screen
    double volume;
  };
  // The screen is 480 wide. Centred on 282, the door is in the middle and the street is at full
  // volume; centred on 522, the door lies 240 away, at the left edge, and half the volume is left.
  for (Case c : {Case{"the exit door in the middle, open", 282, 1},
                 Case{"half a screen off the middle", 282 + 240, 0.5}}) {
    SCOPED_TRACE(c.name);
    HubEnv env;
    env.open();
    auto w = world(env);
    env.view()->set_position(c.view_at);
    w->door("door_exit")->open(true, {}, {}, true);
    frames(env, 1);
    EXPECT_NEAR(street_volume(env), 0.04, 1e-9);  // one step at a time
    // Enough for either target: 1 takes 25 steps of 0.04, and 0.5 takes 13, the last one cut short
    // so as not to overshoot.
    frames(env, 40);
    EXPECT_NEAR(street_volume(env), c.volume, 1e-9);
  }
  {
    SCOPED_TRACE("sound off: no loop is held and the step does nothing");
    HubEnv env;
    // Must come before open(), since the loops are started as the hub is shown.
    runtime::sounds::module()->sound_flag = false;
    env.open();
    auto w = world(env);
    EXPECT_FALSE(w->traffic_play);
    EXPECT_FALSE(w->ambient_play);
    w->door("door_exit")->open(true, {}, {}, true);
    frames(env, 5);
    EXPECT_EQ(env.audio->count("amb_"), 0);
  }
}

TEST(MarketWorld, LoopsPlayWhileTheHubIsShownAndStopWhenItGoes) {
  HubEnv env;
  env.open();
  auto w = world(env);
  ASSERT_TRUE(w->ambient_play && w->traffic_play);
  // Copies of the handles, so the checks after leaving do not depend on what the world's own
  // members hold by then.
  const auto ambient = w->ambient_play, street = w->traffic_play;
  EXPECT_NE(env.audio->file_on(ambient.channel).find("amb_store"), std::string::npos);
  EXPECT_NE(env.audio->file_on(street.channel).find("amb_street_loop"), std::string::npos);
  w->ambient_sound(true);  // held already: not started twice
  EXPECT_EQ(env.audio->count("amb_store"), 1);
  ASSERT_TRUE(env.tap("button_home"));
  env.advance(1000);
  ASSERT_EQ(env.scene(), "menu");
  EXPECT_FALSE(runtime::sounds::play_is_current(ambient));
  EXPECT_FALSE(runtime::sounds::play_is_current(street));
}

TEST(MarketWorld, SlotsAreReservedPreferredFirstThenAtRandom) {
  HubEnv env;
  env.open();
  // The opening crowd may already hold slots; the counts below need all nine free.
  env.empty_shop();
  auto w = world(env);
  EXPECT_EQ(w->count_minigames("active"), 0);
  EXPECT_FALSE(env.hub()->visit().minigame_slots);  // built on first use
  auto r = w->get_available_minigame("active", 4);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->id, 4);
  EXPECT_EQ(r->x, 1081);
  EXPECT_EQ(w->count_minigames("active"), 1);
  EXPECT_EQ(w->count_minigames("available"), 8);
  // Starts with the slot already given out, so the insert below fails if any station is handed out
  // twice.
  std::set<int> taken = {4};
  for (int i = 0; i < 8; ++i) {
    auto next = w->get_available_minigame(std::nullopt, 4);  // 4 is taken: a random free one
    ASSERT_TRUE(next);
    EXPECT_TRUE(taken.insert(next->id).second);
    EXPECT_EQ(next->x, hub::scene_game::station(next->id)->icons[0].x);
  }
  // A reservation made without a state counts as waiting: 1 active and 8 waiting use up all nine.
  EXPECT_EQ(w->count_minigames("waiting"), 8);
  EXPECT_FALSE(w->get_available_minigame("active"));  // none free
}

TEST(MarketWorld, BagsSwingOnceAtATimeAndLetTheDragThrough) {
  HubEnv env;
  env.open();
  // Scrolls the bags into view first; their centre is measured afterwards because the touch needs
  // the place where they now stand.
  env.view()->set_position(654);
  auto bags = world(env)->item("bags");
  env.game()->enable(false);  // the bags swing even so
  auto c = engine::app::Headless::centre_of(*bags);
  env.h.tap(c.x, c.y);
  env.advance(100);
  env.h.tap(c.x, c.y);
  env.advance(100);
  // The second tap falls within the first swing and is ignored, so the sound is heard once.
  EXPECT_EQ(env.audio->count("shop_bag_move"), 1);
  EXPECT_NE(bags->rotation(), 0);
  env.advance(1600);
  EXPECT_EQ(bags->rotation(), 0);
  EXPECT_FALSE(bags->transition.active());
  // A disabled view does not drag, so the screen has to be enabled again before the finger can
  // move it.
  env.game()->enable(true);
  const double before = env.scroll();
  env.h.drag({{c.x, c.y}, {c.x - 50, c.y}, {c.x - 100, c.y}}, 400);
  EXPECT_NEAR(env.scroll(), before - 100, 1e-9);
  EXPECT_EQ(env.audio->count("shop_bag_move"), 2);  // the drag's start swung them again
}

TEST(MarketWorld, EnableReachesTheDoorsAndRemovedShoppersFreeTheirId) {
  HubEnv env;
  env.open();
  auto w = world(env);
  env.game()->enable(false);
  EXPECT_FALSE(w->enabled);
  EXPECT_FALSE(w->door("door_exit")->enabled);
  EXPECT_FALSE(w->door("door_entrance")->enabled);
  env.game()->enable(true);
  EXPECT_TRUE(w->door("door_entrance")->enabled);

  env.empty_shop();
  auto& ids = env.hub()->visit().free_ids;
  // Takes 7 out of the fresh pool, as if the shopper made below had drawn it. Finding it at the
  // back later shows that the removal returned it.
  ids.erase(std::remove(ids.begin(), ids.end(), 7), ids.end());
  hub::lib_shoppers::CharacterParams p;
  p.id = 7;
  p.group = w->layer("shopping_lane_2").get();
  auto shopper = hub::lib_shoppers::new_character(p);
  // Entered in both the item table and the shopper list, as the removal has to clear both.
  w->items["shopper_1"] = shopper;
  w->shoppers.push_back("shopper_1");
  // A seed whose next draw makes no newcomer.
  for (uint64_t s = 1;; ++s)
    if (engine::Random(s).range(1, 100) > 50) {
      // The seed was tried on a separate generator, so the engine's own still has that first draw
      // ahead of it. A newcomer would otherwise upset the checks on the pool and the empty list.
      engine::engine().random().seed(s);
      break;
    }
  w->remove_shopper(shopper);
  EXPECT_EQ(ids.back(), 7);
  EXPECT_FALSE(w->item("shopper_1"));
  EXPECT_TRUE(w->shoppers.empty());
  // The local pointer keeps the object alive after the world has let go of it, so its state can
  // still be asked.
  EXPECT_TRUE(shopper->is_destroyed());
}

TEST(MarketWorld, PicturesOfBothEnds) {
  HubEnv env;
  env.open();
  env.advance(100);
  screenshot("hub_exit_end.png");
  // Scrolls to 240 - 2000 = -1760, just short of the far end at -1800.
  env.view()->set_position(2000);
  env.advance(100);
  screenshot("hub_entrance_end.png");
}
