/*
 * Plays the star and dust effects through runtime::lib_particles and reads the outcome back from
 * the engine's particle registry by emitter and type name. Flags in an Options value choose
 * between play, stop and destroy. An effect's emitter and type outlive the call that made them, so
 * within a test the order of calls matters: later calls find the state that earlier ones left.
 */
#include <gtest/gtest.h>

#include "engine/particles/particles.h"
#include "objects_env.h"
#include "runtime/lib_particles.h"

namespace lp = runtime::lib_particles;
namespace ep = engine::particles;

namespace {
lp::Options play() {
  lp::Options o;
  o.play = true;
  return o;
}
}  // namespace

TEST(StarEffects, DestroyOfAnUnmadeEffectDoesNothing) {
  ObjectsEnv env;
  lp::Options o;
  // Destroying must not create the effect first: the result is null and the type stays
  // unregistered.
  o.destroy = true;
  EXPECT_EQ(lp::stars(o), nullptr);
  EXPECT_FALSE(ep::type_exists("P_STARS"));
}

TEST(StarEffects, PlayStopAndProperties) {
  ObjectsEnv env;
  auto group = engine::display::new_group(nullptr);
  auto o = play();
  o.group = group;
  o.x = 10;
  o.y = 20;
  // An override counts when the effect is made. The 15 survives a later play without properties
  // and is lost only with the destroy, after which the value is 10 again.
  o.properties = {{"velocityStart", 15}};
  auto e = lp::stars(o);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->parent(), group.get());
  EXPECT_EQ(e->x(), 10);
  EXPECT_TRUE(ep::is_active("E_STARS"));
  EXPECT_DOUBLE_EQ(ep::type_props("P_STARS")->velocity_start, 15);

  // While active, a play starts nothing new but still moves the emitter.
  auto again = play();
  again.x = 50;
  EXPECT_EQ(lp::stars(again), e);
  EXPECT_EQ(e->x(), 50);
  EXPECT_DOUBLE_EQ(ep::type_props("P_STARS")->velocity_start, 15) << "properties stay";

  // Play and stop together give a fresh burst.
  env.advance(50);
  auto tap = play();
  tap.stop = true;
  lp::stars(tap);
  EXPECT_TRUE(ep::is_active("E_STARS"));

  lp::Options gone;
  gone.destroy = true;
  EXPECT_EQ(lp::stars(gone), nullptr);
  EXPECT_EQ(ep::find_emitter("E_STARS"), nullptr);
  lp::stars(play());
  EXPECT_DOUBLE_EQ(ep::type_props("P_STARS")->velocity_start, 10) << "made anew from the table";
}

TEST(StarEffects, FollowingRules) {
  ObjectsEnv env;
  auto target = engine::display::new_rect(nullptr, 100, 80, 10, 10);
  auto o = play();
  o.target = target;
  // The emitter keeps to the target's y plus the offset: 80 - 5 = 75 here, and 120 - 5 = 115 after
  // the target has moved.
  o.target_offset_y = -5;
  auto e = lp::progress_stars(o);
  env.advance(40);
  EXPECT_NEAR(e->y(), 75, 1e-6);
  lp::Options stop;
  stop.stop = true;
  lp::progress_stars(stop);  // no target: keeps following
  target->set_y(120);
  env.advance(40);
  EXPECT_NEAR(e->y(), 115, 1e-6);

  auto s = play();
  s.target = target;
  auto se = lp::stars(s);
  env.advance(40);
  EXPECT_NEAR(se->y(), 120, 1e-6);
  lp::stars(lp::Options{});  // no target: follows nothing any more
  target->set_y(200);
  env.advance(40);
  EXPECT_NEAR(se->y(), 120, 1e-6);
}

TEST(StarEffects, WinningIgnoresPropertiesAndDustIsAlwaysOneShot) {
  ObjectsEnv env;
  auto o = play();
  o.properties = {{"velocityStart", 99}};
  lp::winning_stars(o);
  // The 99 passed in is dropped and the effect's own 0 stays.
  EXPECT_DOUBLE_EQ(ep::type_props("P_STARS_WINNING")->velocity_start, 0);
  lp::dust(play());
  EXPECT_TRUE(ep::is_active("E_DUST"));
  env.advance(200);
  EXPECT_FALSE(ep::is_active("E_DUST")) << "a one-shot burst is done once emitted";
  EXPECT_TRUE(ep::is_active("E_STARS_WINNING")) << "the winning stars loop";
  auto set = lp::property_set("winning_stars");
  EXPECT_EQ(set["drawArea"].size(), 4u);
  EXPECT_EQ(set["emissionRadius"], 240);
}
