// The milking game: one pull gives one squirt, fingers pull teats on their own, the fall times,
// the full pot's completion with the squirts still in the air, the moo gate and a quit mid-fall.
#include "minigames/minigame_milking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/scene/scene.h"
#include "engine/particles/particles.h"
#include "minigame_env.h"
#include "minigames/minigames.h"

namespace {

using minigame_test::MinigameEnv;
namespace mk = minigames::milking;
using mk::MilkingGame;

// Where a finger presses each teat: below the udder, inside the teat.
constexpr double kPressX[] = {144, 225, 173, 257};
constexpr double kPressY = 110;

struct MilkingEnv : MinigameEnv {
  explicit MilkingEnv(uint64_t seed = 1) : MinigameEnv(seed) {
    minigames::register_minigames();
    open("minigame_milking");
    g = game<MilkingGame>();
  }
  std::shared_ptr<MilkingGame> g;

  std::shared_ptr<engine::DisplayObject> teat(int i) const { return g->item(mk::kTeats[i]); }
  // Squirts on screen now.
  int squirts() const {
    int n = 0;
    for (const auto& [key, w] : g->items)
      if (auto o = w.lock(); o && o->name == "squirt") ++n;
    return n;
  }
  // Presses teat i with finger id and makes eight moves each lower than the last, then one more.
  void pull(int i, int64_t id) {
    press(kPressX[i], kPressY, id);
    for (int k = 1; k <= 8; ++k) move(kPressX[i], kPressY + k, id);
    move(kPressX[i] + 3, kPressY - 20, id);
  }
  void full_pull(int i, int64_t id = 0) {
    pull(i, id);
    release(kPressX[i], kPressY, id);
  }
  int playing(const std::string& prefix) const {
    int n = 0;
    for (int c = 1; c <= 32; ++c)
      if (audio->file_on(c).find("/" + prefix) != std::string::npos) ++n;
    return n;
  }
};

TEST(Milking, BuildsTheCowOverThePotAndStartsTheBarn) {
  MilkingEnv env;
  ASSERT_TRUE(env.g);
  auto& g = *env.g;
  EXPECT_EQ(g.tag, "MINIGAME_MILKING");
  EXPECT_TRUE(engine::input().multitouch());
  const char* order[] = {"back", "middle", "front", "interface"};
  for (int i = 1; i < 4; ++i) EXPECT_LT(g.layer(order[i - 1])->index(), g.layer(order[i])->index());
  // Rear teats behind the udder, front teats before it; the milk between the pot's halves.
  auto middle = g.layer("middle");
  EXPECT_LT(middle->index_of(g.item("under_back_2").get()), middle->index_of(g.item("under_middle").get()));
  EXPECT_GT(middle->index_of(g.item("under_front_1").get()), middle->index_of(g.item("under_middle").get()));
  auto milk = g.item("pot_milk");
  EXPECT_DOUBLE_EQ(milk->y(), 347);
  EXPECT_DOUBLE_EQ(milk->x_scale(), 0.9);
  EXPECT_DOUBLE_EQ(g.progress()->value, 0);
  EXPECT_EQ(env.playing("milking_amb"), 1);
  EXPECT_EQ(env.audio->loops_on(g.ambient.channel), -1);
  EXPECT_DOUBLE_EQ(env.audio->fade_in_on(g.ambient.channel), 1000);
  // The tail swings both ways by 5 to 20 degrees.
  auto tail = g.item("tail");
  double low = 0, high = 0;
  for (int k = 0; k < 240; ++k) {
    env.advance(50);
    low = std::min(low, tail->rotation());
    high = std::max(high, tail->rotation());
  }
  EXPECT_LE(low, -4.9);
  EXPECT_GE(low, -20 - 1e-9);
  EXPECT_GE(high, 4.9);
  EXPECT_LE(high, 20 + 1e-9);
}

TEST(Milking, OnePullGivesOneSquirt) {
  MilkingEnv env;
  auto teat = env.teat(0);
  env.press(kPressX[0], kPressY);
  env.move(kPressX[0], kPressY - 10);  // upward
  env.move(kPressX[0] + 8, kPressY);   // sideways, not below the press
  EXPECT_DOUBLE_EQ(teat->y_scale(), 1);
  env.move(kPressX[0], kPressY - 30);
  for (int k = 1; k <= 8; ++k) env.move(kPressX[0], kPressY + k);  // each lower than any before
  EXPECT_NEAR(teat->y_scale(), 1.32, 1e-9);
  EXPECT_EQ(env.squirts(), 0);
  env.move(kPressX[0], kPressY - 40);  // the ninth, upward: shoots
  EXPECT_EQ(env.squirts(), 1);
  EXPECT_EQ(env.playing("milking_0"), 1);
  for (double y : {200.0, 50.0, 300.0, 120.0}) env.move(kPressX[0], y);  // wiggling
  EXPECT_EQ(env.squirts(), 1);
  EXPECT_NEAR(teat->y_scale(), 1.32, 1e-9);
  // The squirt leaves just under the stretched tip.
  for (const auto& [key, w] : env.g->items)
    if (auto o = w.lock(); o && o->name == "squirt") {
      EXPECT_EQ(o->id, key);
      EXPECT_DOUBLE_EQ(o->x(), 144);
    }
  env.release(kPressX[0], kPressY);
  EXPECT_DOUBLE_EQ(teat->y_scale(), 1);
  EXPECT_FALSE(env.g->teats[0].isFocus);
  // A new pull, ended by a cancel this time, gives the next.
  env.pull(0, 0);
  EXPECT_EQ(env.squirts(), 2);
  env.cancel(kPressX[0], kPressY);
  EXPECT_DOUBLE_EQ(teat->y_scale(), 1);
  EXPECT_FALSE(engine::input().focus(0));
}

TEST(Milking, FourFingersPullFourTeatsAtOnce) {
  MilkingEnv env;
  for (int i = 0; i < 4; ++i) env.press(kPressX[i], kPressY, i + 1);
  for (int k = 1; k <= 9; ++k)
    for (int i = 0; i < 4; ++i) env.move(kPressX[i], kPressY + k, i + 1);
  EXPECT_EQ(env.squirts(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(env.g->teats[i].touch, i + 1) << i;
    EXPECT_TRUE(env.g->teats[i].is_thrown) << i;
  }
  // A second finger on a held teat does not take it over.
  env.press(kPressX[0], kPressY, 9);
  EXPECT_EQ(env.g->teats[0].touch, 1);
  for (int i = 0; i < 4; ++i) env.release(kPressX[i], kPressY, i + 1);
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(env.teat(i)->y_scale(), 1) << i;
}

TEST(Milking, SquirtsFallHalfAMillisecondPerUnit) {
  struct Case {
    double teat_y, milk_y, ms;
  };
  for (const auto& c : {Case{54, 347, 131.5}, Case{54, 294, 105}, Case{51, 347, 133}})
    EXPECT_DOUBLE_EQ(mk::fall_time(c.teat_y, c.milk_y), c.ms) << c.teat_y << " " << c.milk_y;

  MilkingEnv env;
  env.full_pull(0);
  env.advance(120);
  EXPECT_EQ(env.squirts(), 1);
  EXPECT_DOUBLE_EQ(env.g->level, 347);
  env.advance(30);
  EXPECT_EQ(env.squirts(), 0);
  EXPECT_DOUBLE_EQ(env.g->level, 346);
  EXPECT_TRUE(engine::particles::find_emitter("FillEmmiter"));
  env.advance(200);
  EXPECT_DOUBLE_EQ(env.g->item("pot_milk")->y(), 346);
  EXPECT_NEAR(env.g->progress()->value, 100.0 / 54, 1e-9);
}

TEST(Milking, TheFiftyFourthLandingFillsThePotOnce) {
  MilkingEnv env;
  auto& g = *env.g;
  for (int n = 0; n < 53; ++n) {
    env.full_pull(n % 4);
    env.advance(300);
  }
  auto milk = g.item("pot_milk");
  EXPECT_DOUBLE_EQ(g.level, 294);
  EXPECT_NEAR(milk->x_scale(), 0.9 + 0.1 * 53 / 54, 1e-9);
  EXPECT_DOUBLE_EQ(milk->y(), 294);
  EXPECT_FALSE(g.completed());
  // Three fingers finish together; a fourth holds its teat stretched through the completion.
  for (int i = 0; i < 3; ++i) env.pull(i, i + 1);
  env.press(kPressX[3], kPressY, 4);
  for (int k = 1; k <= 8; ++k) env.move(kPressX[3], kPressY + k, 4);
  EXPECT_EQ(env.squirts(), 3);
  env.advance(200);
  EXPECT_TRUE(g.completed());
  EXPECT_EQ(g.success, true);
  EXPECT_DOUBLE_EQ(g.level, 291);  // the late squirts landed too
  EXPECT_EQ(env.squirts(), 0);
  EXPECT_GE(env.playing("cow_0"), 3);  // each landing at or past full moos
  EXPECT_DOUBLE_EQ(milk->y(), 294);    // the milk stays where the full landing found it
  EXPECT_NEAR(milk->x_scale(), 0.9 + 0.1 * 53 / 54, 1e-9);
  EXPECT_LE(g.progress()->value, 100);
  EXPECT_FALSE(engine::input().multitouch());
  EXPECT_TRUE(g.item("ending_screen"));
  // The held teat was let go with the completion.
  EXPECT_DOUBLE_EQ(env.teat(3)->y_scale(), 1);
  EXPECT_FALSE(g.teats[3].isFocus);
  env.advance(3000);
  EXPECT_TRUE(env.finish_to_hub());
}

TEST(Milking, TheFirstSquirtNeverMoosAndTheGateWaits) {
  MilkingEnv env;
  auto& g = *env.g;
  const double t0 = engine::engine().now_ms();
  env.full_pull(0);  // the reference 1,000 ms back from now: no moo
  EXPECT_EQ(env.playing("cow_0"), 0);
  EXPECT_DOUBLE_EQ(*g.last_cow_sound, t0 - 1000);
  env.advance(1900);
  env.full_pull(1);  // 2.9 s after the reference
  EXPECT_EQ(env.playing("cow_0"), 0);
  env.advance(200);
  env.full_pull(2);  // 3.1 s after it
  EXPECT_EQ(env.playing("cow_0"), 1);
  const double now = engine::engine().now_ms();
  EXPECT_GE(*g.last_cow_sound, now + 1);
  EXPECT_LE(*g.last_cow_sound, now + 2000);
}

TEST(Milking, QuittingMidFallLeavesNothingBehind) {
  MilkingEnv env;
  env.full_pull(0);
  env.advance(200);  // landed: the splash emitter exists
  ASSERT_TRUE(engine::particles::find_emitter("FillEmmiter"));
  const int amb = env.g->ambient.channel;
  env.full_pull(1);  // in the air
  std::weak_ptr<MilkingGame> weak = env.g;
  env.g.reset();
  engine::scenes().goto_scene("scene_game", {"", 0, nlohmann::json::object()});
  env.advance(50);
  EXPECT_TRUE(weak.expired());
  env.advance(300);
  EXPECT_FALSE(engine::particles::find_emitter("FillEmmiter"));
  EXPECT_FALSE(engine::particles::type_exists("FillParticles"));
  EXPECT_EQ(env.audio->file_on(amb).find("milking_amb"), std::string::npos);
  EXPECT_FALSE(engine::input().multitouch());
  // A second visit starts clean.
  env.open("minigame_milking");
  auto g = env.game<MilkingGame>();
  ASSERT_TRUE(g);
  EXPECT_DOUBLE_EQ(g->level, 347);
  EXPECT_FALSE(g->last_cow_sound);
}

TEST(Milking, PictureOfAHalfFullPot) {
  MilkingEnv env;
  minigame_test::Shots shots;
  for (int n = 0; n < 27; ++n) {
    env.full_pull(n % 4);
    env.advance(300);
  }
  env.pull(2, 0);
  env.advance(60);
  shots.take("minigame_milking");
  EXPECT_DOUBLE_EQ(env.g->level, 320);
}

}  // namespace
