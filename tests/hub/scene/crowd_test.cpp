// The shopper crowd on the manual clock with a seeded random source: requests kept up at two
// stations, patience, giving up, browsing, the crowd limit, and the walks in and out.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "hub/lib_shoppers.h"
#include "hub/market_items.h"
#include "hub_env.h"

using hub::ShopperParams;
using hub::lib_shoppers::Character;
using hub_test::HubEnv;
namespace sg = hub::scene_game;

namespace {

constexpr double kNever = 1e9;

// The hub with its started crowd taken away: no shoppers, no slots, no arrivals.
struct Crowd {
  HubEnv env;
  std::shared_ptr<hub::Market> w;
  explicit Crowd(uint64_t seed = 7) {
    env.open();
    w = env.game()->market();
    env.empty_shop();
    engine::engine().random().seed(seed);
  }
  sg::Visit& visit() { return env.hub()->visit(); }
  std::shared_ptr<Character> shopper(const std::optional<std::string>& name) {
    return name ? std::dynamic_pointer_cast<Character>(w->item(*name)) : nullptr;
  }
  std::shared_ptr<Character> spawn(ShopperParams p) { return shopper(w->spawn_shopper(p)); }
  std::shared_ptr<Character> inside(double x, std::optional<double> delay = 0,
                                    bool force_minigame = false) {
    ShopperParams p;
    p.inside = true;
    p.x = x;
    p.action_delay = delay;
    p.force_minigame = force_minigame;
    return spawn(p);
  }
  std::string slot(int station) { return visit().minigame_slots->at(station); }
  bool bubble(const Character& c) { return c.item("speech_bubble")->is_visible(); }
  // Advances in 50 ms steps until done() holds; false when max_ms passed first.
  template <class F>
  bool until(F done, double max_ms = 40000) {
    for (double t = 0; t < max_ms; t += 50) {
      if (done()) return true;
      env.advance(50);
    }
    return done();
  }
};

bool in_walk_band(double x) { return x >= 500 && x <= 1780; }

}  // namespace

TEST(ShopperCrowd, StartPutsThreeOrFourShoppersInsideTwoAskingAndArmsArrivals) {
  HubEnv env;
  env.open(nlohmann::json::object(), 0, false);
  auto w = env.game()->market();
  const size_t started = w->shoppers.size();
  ASSERT_GE(started, 3u);
  ASSERT_LE(started, 4u);
  EXPECT_EQ(w->count_minigames("active"), 2);
  int asking = 0;
  for (const auto& n : w->shoppers) {
    auto c = std::dynamic_pointer_cast<Character>(w->item(n));
    ASSERT_TRUE(c);
    EXPECT_NE(c->basket_kind, "none");
    EXPECT_TRUE(c->goods_id);
    if (c->state == "waiting") {
      ++asking;
      EXPECT_TRUE(c->crowd.touch_enabled);
      EXPECT_EQ(c->x(), sg::station(*c->crowd.minigame)->icons[0].x);
    }
  }
  EXPECT_EQ(asking, 2);
  EXPECT_TRUE(w->timers.count("spawn"));
  // Every 15 s a newcomer on the street, until the crowd is full.
  env.advance(15000);
  EXPECT_EQ(w->shoppers.size(), started + 1);
  auto newcomer = std::dynamic_pointer_cast<Character>(w->item(w->shoppers.back()));
  EXPECT_EQ(newcomer->parent(), w->layer("outside_lane").get());
  EXPECT_EQ(newcomer->state, "entering");
  EXPECT_EQ(newcomer->basket_kind, "none");
}

TEST(ShopperCrowd, FirstMoveWithNothingAskedEndsAskingInFront) {
  for (const char* state : {"", "idle", "walking"}) {
    SCOPED_TRACE(state);
    Crowd c;
    auto s = c.inside(600);
    s->state = state;
    c.env.advance(20);
    ASSERT_TRUE(s->crowd.minigame);
    const int station = *s->crowd.minigame;
    EXPECT_EQ(c.slot(station), "waiting");
    EXPECT_EQ(s->state, "walking");
    ASSERT_TRUE(c.until([&] { return s->state == "waiting"; }));
    EXPECT_EQ(s->active_view, "front");
    EXPECT_EQ(s->x(), sg::station(station)->icons[0].x);
    EXPECT_EQ(c.slot(station), "active");
    EXPECT_TRUE(s->crowd.touch_enabled);
    EXPECT_TRUE(c.bubble(*s));
    EXPECT_FALSE(s->crowd.browsing);
    // It asks for 15 s before it reconsiders: still fewer than two asked, so it stays.
    c.env.advance(14900);
    EXPECT_EQ(s->state, "waiting");
  }
}

TEST(ShopperCrowd, AskingShopperStaysWhileTwoAreAskedAndGrowsImpatient) {
  Crowd c;
  auto other = c.inside(600, kNever, true);
  auto s = c.inside(600, 0, true);
  ASSERT_EQ(c.w->count_minigames("active"), 2);
  const int station = *s->crowd.minigame;
  c.env.advance(20);
  EXPECT_EQ(s->mood, "sad");  // normal at the start, one lower at once
  double last = 0, t = 0;
  std::vector<std::string> moods;
  std::vector<double> gaps;
  while (t < 20000) {
    const std::string before = s->mood;
    c.env.advance(50);
    t += 50;
    if (s->mood != before) {
      moods.push_back(s->mood);
      gaps.push_back(t - last);
      last = t;
    }
  }
  ASSERT_EQ(moods, std::vector<std::string>{"impatient"});
  EXPECT_GE(gaps[0], 3000);
  EXPECT_LE(gaps[0], 5050);
  // It keeps its station, bubble and touch all the while.
  EXPECT_EQ(s->state, "waiting");
  EXPECT_EQ(s->crowd.minigame, station);
  EXPECT_EQ(c.slot(station), "active");
  EXPECT_TRUE(s->crowd.touch_enabled);
  EXPECT_TRUE(c.bubble(*s));
  EXPECT_EQ(s->x(), sg::station(station)->icons[0].x);

  // A tapped shopper stays too, whatever its state.
  auto tapped = c.inside(900, 0);
  tapped->crowd.stay_still = true;
  tapped->state = "idle";
  c.env.advance(20);
  EXPECT_EQ(tapped->mood, "sad");
  EXPECT_EQ(tapped->x(), 900);
  EXPECT_EQ(tapped->state, "idle");
}

TEST(ShopperCrowd, ThirdAskedShopperGivesUpWithoutANewRequest) {
  for (uint64_t seed : {1, 2, 3, 4}) {
    SCOPED_TRACE(seed);
    Crowd c(seed);
    auto a = c.inside(600, kNever, true);
    auto b = c.inside(600, kNever, true);
    auto s = c.inside(600, 0, true);
    s->set_mood("impatient");
    const int left = *s->crowd.minigame;
    ASSERT_EQ(c.w->count_minigames("active"), 3);
    c.env.advance(20);
    EXPECT_TRUE(s->mood == "normal" || s->mood == "happy");
    EXPECT_EQ(s->state, "walking");
    EXPECT_FALSE(s->crowd.touch_enabled);
    EXPECT_FALSE(c.bubble(*s));
    EXPECT_EQ(c.slot(left), "available");
    EXPECT_EQ(c.w->count_minigames("active"), 2);
    EXPECT_EQ(c.w->count_minigames("waiting"), 0);  // no request in this move
    ASSERT_TRUE(c.until([&] { return s->state != "walking" || !s->is_walking; }));
    EXPECT_NE(s->state, "waiting");
    EXPECT_EQ(a->state, "waiting");
    EXPECT_EQ(b->state, "waiting");
    EXPECT_EQ(c.w->count_minigames("active"), 2);
  }
}

TEST(ShopperCrowd, BrowsingTheStationJustLeftGoesToARandomPlaceInstead) {
  Crowd c;
  auto s = c.inside(600, 0, true);
  const int left = *s->crowd.minigame;
  // Every other station is taken, two of them asked for: the shopper gives up its own, and the
  // only one a browse can find is the one it has just left.
  auto& slots = *c.visit().minigame_slots;
  int active = 0;
  for (auto& [station, state] : slots)
    if (station != left) state = active++ < 2 ? "active" : "waiting";
  c.env.advance(20);
  EXPECT_EQ(c.slot(left), "available");
  EXPECT_FALSE(s->crowd.minigame);
  EXPECT_FALSE(s->crowd.browsing);
  EXPECT_EQ(s->state, "walking");
  ASSERT_TRUE(c.until([&] { return !s->is_walking; }));
  EXPECT_TRUE(in_walk_band(s->x()));
  // After a random walk it stays "walking" until its next step, 4 to 6 s later.
  EXPECT_EQ(s->state, "walking");
  ASSERT_TRUE(s->timers.count("next_action"));
  EXPECT_GE(engine::engine().timers().remaining(s->timers.at("next_action")), 3900);
  EXPECT_LE(engine::engine().timers().remaining(s->timers.at("next_action")), 6000);
}

TEST(ShopperCrowd, BrowsingShopperLooksAroundThenStandsIdle) {
  // Two asked already, so a move is free to browse; seeds give the browse a try either way.
  std::set<std::string> views;
  for (uint64_t seed = 1; seed <= 12 && views.size() < 2; ++seed) {
    Crowd c(seed);
    c.inside(600, kNever, true);
    c.inside(600, kNever, true);
    auto s = c.inside(1200, 0);
    c.env.advance(20);
    if (!s->crowd.browsing) continue;
    const int station = *s->crowd.minigame;
    EXPECT_EQ(c.slot(station), "browsing");
    ASSERT_TRUE(c.until([&] { return !s->is_walking; }));
    EXPECT_EQ(s->state, "idle");
    EXPECT_FALSE(s->crowd.browsing);
    EXPECT_EQ(c.slot(station), "browsing");  // until its next move
    EXPECT_TRUE(s->active_view == "side" || s->active_view == "back");
    views.insert(s->active_view);
    ASSERT_TRUE(c.until([&] { return s->state == "walking"; }, 7000));
    EXPECT_NE(c.slot(station), "browsing");
  }
  EXPECT_FALSE(views.empty());
}

TEST(ShopperCrowd, AtMostFiveUnlessForcedAndIdsAreSharedWhenAsked) {
  Crowd c;
  std::set<int> ids;
  for (int i = 1; i <= 5; ++i) {
    auto name = c.w->spawn_shopper();
    ASSERT_TRUE(name);
    EXPECT_EQ(*name, "shopper_" + std::to_string(c.w->shoppers_cnt));
    ids.insert(c.shopper(name)->id);
  }
  EXPECT_EQ(ids.size(), 5u);
  EXPECT_EQ(c.visit().free_ids.size(), 5u);
  for (int id : ids)
    EXPECT_EQ(std::count(c.visit().free_ids.begin(), c.visit().free_ids.end(), id), 0);
  EXPECT_FALSE(c.w->spawn_shopper());
  EXPECT_EQ(c.w->shoppers.size(), 5u);

  ShopperParams forced;
  forced.force_spawn = true;
  forced.id = *ids.begin();  // in use: taken all the same
  auto sixth = c.shopper(c.w->spawn_shopper(forced));
  ASSERT_TRUE(sixth);
  EXPECT_EQ(sixth->id, *ids.begin());
  EXPECT_EQ(c.w->shoppers.size(), 6u);
  EXPECT_EQ(c.visit().free_ids.size(), 5u);
  // A free id asked for leaves the pool.
  ShopperParams free_one;
  free_one.force_spawn = true;
  free_one.id = c.visit().free_ids.front();
  auto seventh = c.shopper(c.w->spawn_shopper(free_one));
  EXPECT_EQ(seventh->id, *free_one.id);
  EXPECT_EQ(c.visit().free_ids.size(), 4u);
  // An empty pool is filled again from the fresh one.
  c.visit().free_ids.clear();
  forced.id.reset();
  auto eighth = c.shopper(c.w->spawn_shopper(forced));
  EXPECT_EQ(c.visit().free_ids.size(), 9u);
  EXPECT_GE(eighth->id, 1);
  EXPECT_LE(eighth->id, 10);
}

TEST(ShopperCrowd, ForcedRequestWithNoFreeStationStandsAtARandomPlace) {
  Crowd c;
  for (int i = 0; i < 9; ++i) c.w->get_available_minigame("waiting");
  ShopperParams p;
  p.inside = true;
  p.force_minigame = true;
  p.action_delay = 777;
  auto s = c.spawn(p);
  EXPECT_FALSE(s->crowd.minigame);
  EXPECT_EQ(s->state, "");
  EXPECT_TRUE(in_walk_band(s->x()));
  EXPECT_FALSE(c.bubble(*s));
  EXPECT_NEAR(engine::engine().timers().remaining(s->timers.at("next_action")), 777, 1);
}

TEST(ShopperCrowd, WalksInThroughTheEntranceAndTakesACarry) {
  std::set<std::string> carries;
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    Crowd c(seed);
    auto door = c.w->door("door_entrance");
    auto s = c.spawn({});
    EXPECT_EQ(s->x(), 2430);
    EXPECT_EQ(s->x_scale(), 0.9);
    EXPECT_EQ(s->state, "entering");
    ASSERT_TRUE(c.until([&] { return door->opened == true; }));
    EXPECT_EQ(s->x(), 1992);
    EXPECT_FALSE(door->enabled);
    ASSERT_TRUE(c.until([&] { return s->parent() != c.w->layer("outside_lane").get(); }));
    ASSERT_TRUE(s->crowd.lane);
    EXPECT_EQ(s->parent(), c.w->layer("shopping_lane_" + std::to_string(*s->crowd.lane)).get());
    ASSERT_TRUE(c.until([&] { return s->state == "idle"; }));
    EXPECT_EQ(s->y(), 0);
    EXPECT_EQ(s->x_scale(), 1);
    EXPECT_EQ(s->active_view, "side");
    carries.insert(s->basket_kind);
    if (s->basket_kind == "basket")
      EXPECT_EQ(s->x(), 1760);
    else
      EXPECT_EQ(s->x(), c.w->item("trolley_entrance_1")->x() - 40);
    // The door closes behind, its touch back on.
    EXPECT_EQ(door->opened, false);
    EXPECT_TRUE(door->enabled);
    // Its next step comes 500 ms later.
    c.env.advance(520);
    EXPECT_EQ(s->state, "walking");
  }
  EXPECT_EQ(carries, (std::set<std::string>{"basket", "trolley"}));
}

TEST(ShopperCrowd, InterruptedEntranceDoorIsTriedAgain) {
  Crowd c;
  auto door = c.w->door("door_entrance");
  auto s = c.spawn({});
  ASSERT_TRUE(c.until([&] { return door->opened == true; }));
  c.env.advance(100);
  door->open(false);  // the child taps the door shut under the shopper's nose
  ASSERT_TRUE(c.until([&] { return s->state == "idle"; }));
  EXPECT_TRUE(s->crowd.lane);
  EXPECT_NE(s->basket_kind, "none");
}

TEST(ShopperCrowd, ShopperBackFromItsGameWalksOutAndIsRemoved) {
  struct Case {
    bool success;
    const char* view;  // the view when it starts out; the back view has neither win nor lose
  };
  for (const Case& k : {Case{true, "front"}, Case{false, "front"}, Case{true, "back"}}) {
    SCOPED_TRACE(std::string(k.view) + (k.success ? " win" : " lose"));
    Crowd c;
    ShopperParams p;
    p.inside = true;
    p.x = 900;
    p.id = 4;
    p.state = "active";
    p.success = k.success;
    p.action_delay = 100;
    auto name = *c.w->spawn_shopper(p);
    auto s = c.shopper(name);
    EXPECT_EQ(s->state, "done");
    s->set_view(k.view);
    auto door = c.w->door("door_exit");
    c.env.advance(120);
    EXPECT_EQ(s->state, "leaving");
    if (std::string(k.view) == "front") {
      auto front = s->view("front");
      ASSERT_TRUE(front->state->current(0));
      const std::string playing = front->state->current(0)->animation()->name();
      EXPECT_NE(playing.find(k.success ? "win" : "los"), std::string::npos) << playing;
    }
    ASSERT_TRUE(c.until([&] { return door->opened == true; }));
    EXPECT_EQ(s->x(), 312);
    EXPECT_EQ(s->active_view, "back");
    EXPECT_FALSE(door->enabled);
    // It leaves the list as the door has opened, and the world when it is off the street.
    ASSERT_TRUE(c.until([&] {
      return std::find(c.w->shoppers.begin(), c.w->shoppers.end(), name) == c.w->shoppers.end();
    }));
    EXPECT_TRUE(c.w->item(name));
    EXPECT_NEAR(s->x(), 312, 5);  // at most one poll into its step through the doorway
    ASSERT_TRUE(c.until([&] { return s->parent() == c.w->layer("outside_lane").get(); }));
    EXPECT_NEAR(s->y(), 0, 1e-6);
    EXPECT_NEAR(s->x_scale(), 0.9, 1e-9);
    ASSERT_TRUE(c.until([&] { return !c.w->item(name); }));
    EXPECT_TRUE(s->is_destroyed());
    EXPECT_EQ(c.visit().free_ids.back(), 4);
    EXPECT_EQ(door->opened, false);
    EXPECT_TRUE(door->enabled);
  }
}

TEST(ShopperCrowd, TeardownStopsEveryWalk) {
  Crowd c;
  auto in = c.spawn({});
  ShopperParams p;
  p.inside = true;
  p.state = "active";
  auto out = c.spawn(p);
  c.env.advance(3000);
  // Leaving the hub tears the world down mid-walk; nothing runs afterwards.
  ASSERT_TRUE(c.env.tap("button_home"));
  c.env.advance(30000);
  EXPECT_EQ(c.env.scene(), "menu");
  EXPECT_TRUE(in->is_destroyed());
  EXPECT_TRUE(out->is_destroyed());
}

TEST(ShopperCrowd, PicturesAfterAMinute) {
  HubEnv env;
  env.open();
  engine::engine().random().seed(3);
  env.advance(60000);
  auto w = env.game()->market();
  std::shared_ptr<Character> asking;
  for (const auto& n : w->shoppers) {
    auto c = std::dynamic_pointer_cast<Character>(w->item(n));
    if (c && c->state == "waiting" && !asking) asking = c;
  }
  ASSERT_TRUE(asking);
  env.view()->set_position(asking->x());
  env.advance(100);
  screenshot("hub_crowd.png");
  env.view()->set_position(2000);
  env.advance(100);
  screenshot("hub_crowd_entrance.png");
}
