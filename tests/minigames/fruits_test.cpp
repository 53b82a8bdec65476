// The fruit slicing minigame: the slice rules under real touches, levels, the end, the physics
// of throws and halves, the trail, the splash pool, and a whole visit played by swipes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/particles/particles.h"
#include "engine/physics/physics.h"
#include "minigame_env.h"
#include "minigames/minigame_fruits.h"
#include "minigames/minigames.h"

namespace ph = engine::physics;
using minigames::fruits::FruitsGame;

namespace {

struct FruitsEnv : minigame_test::MinigameEnv {
  std::shared_ptr<FruitsGame> fruits;

  explicit FruitsEnv(uint64_t seed = 1) : MinigameEnv(seed) {
    minigames::register_minigames();
    open("minigame_fruits");
    fruits = game<FruitsGame>();
  }
  // Takes the play out of the clock's hands: no first throw, no throws pending, and the world
  // running or held.
  void hold_throws(bool world_runs) {
    fruits->cancel_timer("start_timer");
    fruits->cancel_timer("spawn_timer");
    if (world_runs)
      ph::start();
    else
      ph::pause();
  }
  // A new item of the kind at (x, y), upright; with the world held it stays there.
  std::shared_ptr<engine::DisplayObject> item_at(double x, double y, int kind = 6) {
    fruits->spawn_item(kind);
    fruits->cancel_timer("spawn_timer");
    auto it = fruits->item("game_item" + std::to_string(fruits->item_count));
    it->set_position(x, y);
    it->set_rotation(0);
    return it;
  }
  // Slices count items held in the middle of the screen.
  void slice_many(int count) {
    for (int i = 0; i < count; ++i) fruits->slice_item(*item_at(240, 160));
  }
  bool has(const std::string& name) const { return fruits->item(name) != nullptr; }
};

}  // namespace

TEST(Fruits, TravelRuleSlicesOnlyAfterMovingMoreThanHalfTheWidthFromTheEntry) {
  struct Case {
    const char* what;
    std::vector<engine::Vec2> moves;  // offsets from the item's centre, in units of r
    bool sliced;
  };
  const Case cases[] = {
      {"press and release without moving", {}, false},
      {"move within r of the entry", {{0, 0}, {0.6, 0}, {0.9, 0.3}}, false},
      {"enter, then beyond r of the entry", {{-0.5, 0}, {0.7, 0}}, true},
      {"met once, the finger leaves and goes on", {{-1.5, 0}, {-0.9, 0}, {1.5, 0}}, true},
      {"passing wide of the centre", {{-3, 1.2}, {3, 1.2}}, false},
  };
  for (const auto& c : cases) {
    FruitsEnv env;
    env.hold_throws(false);
    auto item = env.item_at(240, 160);
    const double r = item->width() / 2;
    env.press(240, 160);
    engine::Vec2 last{240, 160};
    for (const auto& m : c.moves) {
      last = {240 + m.x * r, 160 + m.y * r};
      env.move(last.x, last.y);
    }
    if (c.sliced) {
      ASSERT_TRUE(env.fruits->last_slice_point) << c.what;
      EXPECT_DOUBLE_EQ(env.fruits->last_slice_point->x, last.x) << c.what;
    }
    env.release(last.x, last.y);
    EXPECT_EQ(env.fruits->slice_count, c.sliced ? 1 : 0) << c.what;
    EXPECT_EQ(env.has("game_item1"), !c.sliced) << c.what;
    EXPECT_EQ(env.has("sliced_item11") && env.has("sliced_item12"), c.sliced) << c.what;
    EXPECT_FALSE(env.fruits->last_slice_point) << c.what;
  }
}

TEST(Fruits, TravelIsMeasuredInTheItemsOwnFrameAndForgottenOnRelease) {
  FruitsEnv env;
  env.hold_throws(false);
  auto item = env.item_at(240, 160);
  const double r = item->width() / 2;
  env.press(240, 160);
  env.move(240, 160);
  // The item flies on with the finger on it: no travel in its own frame.
  item->set_position(240 + 2 * r, 160);
  env.move(240 + 2 * r, 160);
  EXPECT_EQ(env.fruits->slice_count, 0);
  env.release(240 + 2 * r, 160);
  EXPECT_FALSE(item->data.contains("startcoords"));
  // A new touch starts the rule afresh: far from the centre, nothing happens.
  env.press(240 + 5 * r, 160);
  env.move(240 + 5 * r, 170);
  EXPECT_EQ(env.fruits->slice_count, 0);
}

TEST(Fruits, LongJumpSlicesWhatOneStepCrossesButNeverOnAFirstMoveOrRightAfter) {
  FruitsEnv env;
  env.hold_throws(false);
  env.item_at(150, 160);
  env.item_at(330, 160);

  // The first move of a touch jumps over both: no long-jump test.
  env.press(40, 160);
  env.move(440, 160);
  EXPECT_EQ(env.fruits->slice_count, 0);
  env.release(440, 160);

  env.press(40, 160);
  env.move(60, 160);
  env.move(440, 160);  // one step of 380 across both
  EXPECT_EQ(env.fruits->slice_count, 2);
  EXPECT_FALSE(env.fruits->last_slice_point);

  // The step after a long-jump slice has no long-jump test.
  env.item_at(240, 250);
  env.move(40, 250);
  EXPECT_EQ(env.fruits->slice_count, 2);
  env.move(440, 250);  // the step before this one set the point again
  EXPECT_EQ(env.fruits->slice_count, 3);
}

TEST(Fruits, LevelsRiseEveryFiveSlicesUpToTen) {
  struct Case {
    int slices, level;
    double spawn_time;
  };
  const Case cases[] = {{5, 1, 900},  {6, 2, 800},   {10, 2, 800}, {11, 3, 750},
                        {45, 9, 450}, {46, 10, 400}, {60, 10, 400}};
  for (const auto& c : cases) {
    FruitsEnv env;
    env.hold_throws(false);
    env.slice_many(c.slices);
    EXPECT_EQ(env.fruits->current_level, c.level) << c.slices;
    EXPECT_DOUBLE_EQ(env.fruits->spawn_time, c.spawn_time) << c.slices;
  }
}

TEST(Fruits, NewIntervalAppliesFromTheNextArming) {
  FruitsEnv env;
  env.hold_throws(false);
  env.slice_many(5);
  auto item = env.item_at(240, 160);
  env.fruits->spawn_item(1);  // armed at 900, before the level rises
  const int thrown = env.fruits->item_count;
  env.fruits->slice_item(*item);  // the 6th: level 2, 800 ms
  env.advance(860);
  EXPECT_EQ(env.fruits->item_count, thrown);
  env.advance(60);
  EXPECT_EQ(env.fruits->item_count, thrown + 1);
  env.advance(740);  // now armed at 800
  EXPECT_EQ(env.fruits->item_count, thrown + 1);
  env.advance(80);
  EXPECT_EQ(env.fruits->item_count, thrown + 2);
}

TEST(Fruits, SeventyFifthSliceStopsThrowsAndLaterSlicesPushTheCompletion) {
  FruitsEnv env;
  env.hold_throws(false);
  env.slice_many(74);
  auto last = env.item_at(200, 160);
  auto later = env.item_at(300, 160);  // thrown before the 75th, still in the air
  env.fruits->spawn_item(1);           // a throw is pending (400 ms at level 10)
  const int thrown = env.fruits->item_count;
  env.fruits->slice_item(*last);
  EXPECT_DOUBLE_EQ(env.fruits->progress()->value, 100);
  env.advance(600);
  EXPECT_EQ(env.fruits->item_count, thrown);  // no throws
  auto bar = env.fruits->progress();
  const auto glide = bar->transitions["set_value"];
  env.fruits->slice_item(*later);  // the 76th: the bar stays, the end moves
  EXPECT_EQ(env.fruits->slice_count, 76);
  EXPECT_TRUE(bar->transitions["set_value"] == glide);  // no new glide
  env.advance(600);
  EXPECT_FALSE(env.fruits->completed());  // 1200 ms after the 75th
  env.advance(450);
  EXPECT_TRUE(env.fruits->completed());
  EXPECT_EQ(env.fruits->item_count, thrown);
  env.advance(1500);
  EXPECT_TRUE(env.finish_to_hub());
}

TEST(Fruits, ThrowsDriftFromTheirLaneAndPiecesMeetOnlyTheWalls) {
  FruitsEnv env(7);
  env.hold_throws(true);
  struct Thrown {
    std::shared_ptr<engine::DisplayObject> item;
    double lane, start_y;
  };
  std::vector<Thrown> thrown;
  bool lanes[3] = {};
  for (int i = 0; i < 12; ++i) {
    env.fruits->spawn_item();
    env.fruits->cancel_timer("spawn_timer");
    auto it = env.fruits->item("game_item" + std::to_string(env.fruits->item_count));
    thrown.push_back({it, it->x(), it->y()});
    lanes[it->x() < 160 ? 0 : it->x() < 300 ? 1 : 2] = true;
  }
  ASSERT_TRUE(lanes[0] && lanes[1] && lanes[2]);
  env.advance(300);
  for (const auto& t : thrown) {
    if (t.lane < 160)
      EXPECT_GT(t.item->x(), t.lane);
    else
      EXPECT_LT(t.item->x(), t.lane);
    EXPECT_LT(t.item->y(), t.start_y - 100);  // on its way up
  }

  // Two items and the halves of a third on one spot, falling from rest: nothing pushes sideways.
  FruitsEnv still;
  still.hold_throws(true);
  std::vector<std::shared_ptr<engine::DisplayObject>> pieces = {still.item_at(240, 100),
                                                                still.item_at(240, 100)};
  for (auto& p : pieces) {
    ph::set_linear_velocity(ph::body_of(*p), 0, 0);
    ph::set_angular_velocity(ph::body_of(*p), 0);
  }
  still.fruits->slice_item(*still.item_at(240, 100));
  pieces.push_back(still.fruits->item("sliced_item31"));
  pieces.push_back(still.fruits->item("sliced_item32"));
  still.advance(200);
  for (auto& p : pieces) {
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->x(), 240, 0.5);
  }
}

TEST(Fruits, WallsTakeAwayUnslicedItemsAndHalves) {
  FruitsEnv env;
  env.hold_throws(true);
  env.fruits->spawn_item(2);
  env.fruits->cancel_timer("spawn_timer");
  env.fruits->slice_item(*env.item_at(100, 100, 3));
  EXPECT_EQ(ph::body_count(), 7u);  // four walls, one item, two halves
  env.advance(6000);
  EXPECT_FALSE(env.has("game_item1"));
  EXPECT_FALSE(env.has("sliced_item21"));
  EXPECT_FALSE(env.has("sliced_item22"));
  EXPECT_EQ(ph::body_count(), 4u);
  EXPECT_EQ(env.fruits->layer("game_layer")->num_children(), 0);
}

TEST(Fruits, TrailPiecesLiveThreeHundredMilliseconds) {
  FruitsEnv env;
  env.hold_throws(false);
  env.press(100, 100);
  env.move(140, 110);
  env.move(180, 120);
  EXPECT_EQ(env.fruits->trail_pieces.size(), 8u);
  EXPECT_EQ(env.fruits->layer("line_bottom")->num_children(), 4);
  EXPECT_EQ(env.fruits->layer("line_top")->num_children(), 4);
  env.advance(320);
  EXPECT_TRUE(env.fruits->trail_pieces.empty());
  EXPECT_EQ(env.fruits->layer("line_bottom")->num_children(), 0);
  EXPECT_EQ(env.fruits->layer("line_top")->num_children(), 0);
}

TEST(Fruits, SplashesArePooledAndCutBurstsGoWithTheGame) {
  FruitsEnv env;
  env.hold_throws(false);
  auto effects = env.fruits->layer("effects");
  auto sprites = [&] {
    int n = 0;
    for (const auto& c : effects->children()) n += c->kind() == engine::DisplayKind::Sprite;
    return n;
  };
  env.slice_many(2);  // at once: two splashes play together
  EXPECT_EQ(sprites(), 2);
  env.advance(400);
  EXPECT_EQ(env.fruits->recycled_splash.size(), 2u);
  env.slice_many(1);
  env.advance(400);
  env.slice_many(1);
  EXPECT_EQ(sprites(), 2);  // reused from the pool
  EXPECT_TRUE(engine::particles::find_emitter("E_ItemCut_orange"));
  EXPECT_TRUE(engine::particles::type_exists("P_ItemCut_orange"));

  env.fruits->destroy();
  EXPECT_FALSE(engine::particles::find_emitter("E_ItemCut_orange"));
  EXPECT_FALSE(engine::particles::type_exists("P_ItemCut_orange"));
}

TEST(Fruits, AVisitPlayedBySwipesEndsAtTheHubWithSuccess) {
  FruitsEnv env(3);
  ASSERT_TRUE(env.fruits);
  EXPECT_EQ(ph::gravity().y, 14.8);
  EXPECT_FALSE(ph::is_running());  // held until the first throw
  env.advance(150);
  EXPECT_TRUE(ph::is_running());
  // Back and forth across the screen, a step a frame, until the game is done.
  const double xs[] = {40, 120, 200, 280, 360, 440, 360, 280, 200, 120};
  env.press(40, 120);
  for (int frame = 0; frame < 60 * 120 && !env.fruits->completed(); ++frame) {
    env.advance(1000.0 / 60);
    env.move(xs[frame % 10], 120 + 40 * std::sin(frame * 0.05));
  }
  env.release(40, 120);
  EXPECT_TRUE(env.fruits->completed());
  EXPECT_GE(env.fruits->slice_count, 75);
  EXPECT_EQ(env.fruits->current_level, 10);
  env.advance(1500);
  EXPECT_TRUE(env.finish_to_hub());
}

TEST(Fruits, PicturesOfASwipeThroughTwoItemsAndOfLevelTen) {
  FruitsEnv env(5);
  minigame_test::Shots shots;
  if (!shots.ok()) GTEST_SKIP() << "no GL here";
  env.advance(1900);
  std::vector<std::shared_ptr<engine::DisplayObject>> flying;
  for (const auto& c : env.fruits->layer("game_layer")->children())
    if (c->data.value("can_slice", false) && c->y() < 300) flying.push_back(c);
  ASSERT_GE(flying.size(), 2u);
  std::sort(flying.begin(), flying.end(), [](auto& a, auto& b) { return a->x() < b->x(); });
  const auto a = flying.front(), b = flying.back();
  const int before = env.fruits->slice_count;
  env.press(a->x() - 60, a->y());
  for (int i = 0; i <= 8; ++i) {
    // Aimed at where both are now: the finger follows them through their flight.
    const double t = i / 8.0;
    env.move(a->x() - 60 + (b->x() + 60 - (a->x() - 60)) * t, a->y() + (b->y() - a->y()) * t);
    env.advance(1000.0 / 60);
  }
  env.advance(50);
  EXPECT_EQ(env.fruits->slice_count, before + 2);
  EXPECT_TRUE(shots.take("fruits_swipe_two_items"));
  env.release(b->x() + 60, b->y());

  env.fruits->slice_count = 46;
  env.fruits->current_level = 10;
  env.fruits->spawn_time = 400;
  env.press(40, 140);
  for (int frame = 0; frame < 60 * 4; ++frame) {
    env.move(240 + 200 * std::sin(frame * 0.35), 140 + 60 * std::sin(frame * 0.05));
    env.advance(1000.0 / 60);
    env.fruits->slice_count = std::min(env.fruits->slice_count, 60);
  }
  EXPECT_EQ(env.fruits->current_level, 10);
  EXPECT_TRUE(shots.take("fruits_level10"));
}
