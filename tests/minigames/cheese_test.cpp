// The cheese stacking game: set-up, the stay rule of a drop, the scripted climb to the
// completion with its scrolls, the swing speed, and the crumbs' teardown.
#include "minigames/minigame_cheese.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/display/display.h"
#include "engine/particles/particles.h"
#include "minigame_env.h"
#include "minigames/minigames.h"
#include "runtime/globals.h"
#include "runtime/sounds.h"

namespace {

using minigame_test::MinigameEnv;
using minigames::cheese::CheeseGame;
namespace ps = engine::particles;

struct CheeseEnv : MinigameEnv {
  explicit CheeseEnv(uint64_t seed = 1) : MinigameEnv(seed) {
    minigames::register_minigames();
    open("minigame_cheese");
    g = game<CheeseGame>();
  }
  std::shared_ptr<CheeseGame> g;

  // Waits (up to 6 s) until a row hangs ready to drop.
  bool wait_ready() {
    for (int i = 0; i < 120 && !(g->is_ready && g->row(g->newest)); ++i) advance(50);
    return g->is_ready && g->row(g->newest);
  }
  // Stops the swing with the hanging row's centre at CX + offset and taps.
  void drop_at(double offset) {
    g->cancel_transition("hand_move");
    g->layer("middle")->set_x(offset);
    press(240, 20);
    release(240, 20);
  }
  // The mean screen x of the support row's staying blocks.
  double support_centre() {
    auto r = g->row(g->support);
    double sum = 0;
    int n = 0;
    for (auto& b : r->blocks)
      if (!b.missed) sum += r->screen_of(b).x, ++n;
    return n ? sum / n : 240;
  }
  // True when a sound of that name plays on some channel now.
  bool playing(const std::string& sound) const {
    for (int c = 1; c <= 32; ++c)
      if (audio->file_on(c).find(sound) != std::string::npos) return true;
    return false;
  }
};

TEST(Cheese, SetUpBuildsTheSkyTheBasketTheHandAndTwoRows) {
  CheeseEnv env;
  auto& g = *env.g;
  ASSERT_TRUE(env.g);
  EXPECT_EQ(g.tag, "MINIGAME_CHEESE");
  // Layers from the bottom.
  const char* order[] = {"back", "middle", "front", "effects", "interface"};
  for (int i = 1; i < 5; ++i)
    EXPECT_LT(g.layer(order[i - 1])->index(), g.layer(order[i])->index()) << order[i];
  // Bands stack upward from 260 without gaps; the basket lies in front of them.
  double bottom = 260;
  auto basket = g.item("basket");
  for (int i = 2; i <= 9; ++i) {
    auto band = g.item("bg_" + std::to_string(i));
    auto sil = g.item("bg_s_" + std::to_string(i));
    ASSERT_TRUE(band && sil) << i;
    const auto box = band->content_bounds();
    EXPECT_NEAR(box.y_max, bottom, 1e-9) << i;
    EXPECT_NEAR(box.width(), 480, 1e-9) << i;
    EXPECT_NEAR(sil->content_bounds().height(), box.height(), 1e-9) << i;
    EXPECT_EQ(sil->blend_mode(), engine::BlendMode::Add);
    EXPECT_DOUBLE_EQ(sil->alpha(), 0.2);
    EXPECT_LT(band->index(), basket->index());
    bottom = box.y_min;
  }
  // Band 8 runs from colour 8 at its bottom back to colour 1 at its top.
  const auto& fill = g.item("bg_9")->fill();
  auto top = fill.sample(0), low = fill.sample(1);
  EXPECT_NEAR(top.r, 124 / 255.0, 1e-6);
  EXPECT_NEAR(low.g, 107 / 255.0, 1e-6);
  EXPECT_NEAR(basket->content_bounds().y_max, 340, 1e-9);
  EXPECT_DOUBLE_EQ(g.item("hand")->y(), 68.5);
  EXPECT_TRUE(g.item("touch")->is_hit_testable());
  EXPECT_FALSE(g.item("touch")->is_visible());
  auto r1 = g.row(1), r2 = g.row(2);
  ASSERT_TRUE(r1 && r2);
  EXPECT_EQ(r1->parent(), g.layer("front").get());
  EXPECT_DOUBLE_EQ(r1->y(), 309);
  EXPECT_EQ(r2->parent(), g.layer("middle").get());
  EXPECT_DOUBLE_EQ(r2->y(), 179);
  ASSERT_EQ(r2->blocks.size(), 5u);
  EXPECT_NEAR(r2->screen_of(r2->blocks[0]).x - g.layer("middle")->x(), 240 - 132, 1e-9);
  EXPECT_TRUE(g.is_ready);
  ASSERT_TRUE(g.progress());
  EXPECT_DOUBLE_EQ(g.progress()->value, 0);
  EXPECT_TRUE(g.timers.count("hint_timer"));
}

TEST(Cheese, StayRuleDecidesWhichBlocksOfTheDropFall) {
  struct Case {
    const char* what;
    double offset;    // the hanging row's centre beside the stack's
    double origin_x;  // the visible left edge
    int missed;       // -1: every block falls
  };
  const Case cases[] = {
      {"65 beside stays", 65, 0, 0},
      {"66 beside falls", 66, 0, 1},
      {"66 to the left falls", -66, 0, 1},
      {"a supported block outside the visible area falls", 65, 60, 1},
      {"still entering from outside: full miss", -405, 0, -1},
  };
  for (const auto& c : cases) {
    CheeseEnv env;
    auto& g = *env.g;
    runtime::globals().screenOriginX = c.origin_x;
    env.drop_at(c.offset);
    env.advance(140);  // the fall onto row 1 takes 132 ms
    auto r = g.row(2);
    int missed = 0;
    for (auto& b : r->blocks) missed += b.missed;
    const bool full = c.missed < 0;
    EXPECT_EQ(missed, full ? 5 : c.missed) << c.what;
    EXPECT_EQ(g.successes, full ? 0 : 1) << c.what;
    EXPECT_DOUBLE_EQ(g.speed, full ? 1 : 1.05) << c.what;
    EXPECT_EQ(g.row_length, full ? 5 : 5 - c.missed) << c.what;
    EXPECT_EQ(g.support, full ? 1 : 2) << c.what;
    EXPECT_TRUE(env.playing(full ? "cheese_miss" : c.missed ? "cheese_half" : "cheese_fall"))
        << c.what;
    EXPECT_DOUBLE_EQ(r->y(), 267) << c.what;
    // A second tap during the fall or the wait does nothing.
    env.press(240, 20);
    env.release(240, 20);
    EXPECT_EQ(g.successes, full ? 0 : 1) << c.what;
    ASSERT_TRUE(env.wait_ready()) << c.what;
    EXPECT_EQ(g.newest, 3) << c.what;
    EXPECT_DOUBLE_EQ(g.layer("back")->y(), 0) << c.what;  // landing on row 1 never scrolls
    if (full) {
      for (auto& b : r->blocks) EXPECT_TRUE(b.is_out) << c.what;
    }
  }
}

TEST(Cheese, FifteenSuccessesClimbScrollAndComplete) {
  CheeseEnv env;
  auto& g = *env.g;
  for (int k = 1; k <= 15; ++k) {
    ASSERT_TRUE(env.wait_ready()) << k;
    const double expected_speed = 1 + 0.05 * (k - 1);
    EXPECT_NEAR(g.speed, expected_speed, 1e-9) << k;
    const int dropped = g.newest;
    env.drop_at(0);
    if (k < 15) {
      env.advance(1400);  // the fall, the wait and the scroll
      EXPECT_DOUBLE_EQ(g.row(dropped) ? g.row(dropped)->y() : -1, k == 1 ? 267 : 225) << k;
      // The 2nd to the 14th scroll once each.
      EXPECT_DOUBLE_EQ(g.layer("back")->y(), 42.0 * (k - 1)) << k;
      // Rows go after their fourth step: the live ones are the last few.
      for (int i = 1; i <= dropped; ++i) {
        if (auto r = g.row(i)) {
          EXPECT_LE(r->block_layer()->y(), 126) << k << " row " << i;
        }
      }
      if (k >= 6) {
        EXPECT_FALSE(g.row(dropped - 5)) << k;
      }
    } else {
      env.advance(490);
      EXPECT_FALSE(g.completed());
      env.advance(20);
      EXPECT_TRUE(g.completed());
    }
  }
  EXPECT_NEAR(g.speed, 1.75, 1e-9);
  EXPECT_DOUBLE_EQ(g.progress()->value, 100);
  env.advance(3000);
  EXPECT_DOUBLE_EQ(g.layer("back")->y(), 42.0 * 13);  // the 15th does not scroll
  EXPECT_EQ(g.newest, 16);                            // and no row follows
  EXPECT_FALSE(g.is_ready);
  EXPECT_FALSE(g.progress() && g.progress()->is_visible() && g.progress()->alpha() > 0);
  EXPECT_TRUE(env.finish_to_hub());
}

TEST(Cheese, OverhangsShortenTheRowToOneBlockNeverToNone) {
  CheeseEnv env;
  auto& g = *env.g;
  const int lengths[] = {4, 3, 2, 1, 1, 1};
  const int successes[] = {1, 2, 3, 4, 4, 4};
  for (size_t k = 0; k < std::size(lengths); ++k) {
    ASSERT_TRUE(env.wait_ready()) << k;
    env.drop_at(env.support_centre() + 66 - 240);
    env.advance(200);
    EXPECT_EQ(g.row_length, lengths[k]) << k;
    EXPECT_EQ(g.successes, successes[k]) << k;
  }
  EXPECT_NEAR(g.speed, 1.2, 1e-9);  // full misses do not raise it
}

TEST(Cheese, SwingPassTakesTwoToFourSecondsOverTheSpeed) {
  CheeseEnv env(7);
  auto& g = *env.g;
  g.speed = 1.7;  // after 14 successes
  double shortest = 1e9, longest = 0;
  auto middle = g.layer("middle");
  for (int pass = 0; pass < 12; ++pass) {
    const double target = g.target_x;
    g.hand_transitions("loop");
    double t = 0;
    while (g.target_x == target && t < 5000) env.advance(1000.0 / 60), t += 1000.0 / 60;
    shortest = std::min(shortest, t);
    longest = std::max(longest, t);
    EXPECT_DOUBLE_EQ(middle->x(), target);
  }
  EXPECT_GE(shortest, 2000 / 1.7 - 1);
  EXPECT_LE(longest, 4000 / 1.7 + 20);
  EXPECT_GT(longest - shortest, 100);  // drawn per pass
}

TEST(Cheese, LeavingRemovesEveryCrumbEmitterAndType) {
  CheeseEnv env;
  auto& g = *env.g;
  for (int k = 0; k < 3; ++k) {
    ASSERT_TRUE(env.wait_ready());
    env.drop_at(env.support_centre() + 40 - 240);
    env.advance(200);
  }
  int made = 0;
  for (int kind = 1; kind <= 6; ++kind)
    made += ps::type_exists("DropParticles" + std::to_string(kind));
  EXPECT_GT(made, 0);
  g.destroy();
  for (int kind = 1; kind <= 6; ++kind) {
    const auto k = std::to_string(kind);
    EXPECT_FALSE(ps::type_exists("DropParticles" + k));
    EXPECT_FALSE(ps::type_exists("DropSideParticles" + k));
    for (int slot = 1; slot <= 5; ++slot) EXPECT_FALSE(ps::find_emitter("DropEmmiter" + k + std::to_string(slot)));
    for (int side = 1; side <= 2; ++side)
      EXPECT_FALSE(ps::find_emitter("DropSideEmmiter" + k + std::to_string(side)));
  }
}

}  // namespace

namespace {

// Pictures for a person: the start, a stack of about eight rows, the completion.
TEST(Cheese, Pictures) {
  CheeseEnv env;
  minigame_test::Shots shots;
  if (!shots.ok()) GTEST_SKIP() << "no GL ES context here";
  auto& g = *env.g;
  env.advance(600);
  shots.take("cheese_start");
  for (int k = 1; k <= 15; ++k) {
    ASSERT_TRUE(env.wait_ready());
    env.drop_at(env.support_centre() + (k == 3 || k == 6 ? 70 : 0) - 240);
    if (k == 8) {
      env.advance(100);
      shots.take("cheese_mid");
    }
  }
  env.advance(1500);
  EXPECT_TRUE(g.completed());
  shots.take("cheese_done");
}

}  // namespace
