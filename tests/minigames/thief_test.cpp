// The thief chase scene: the frame handler's pedal rules, impulse divisor, long frames, camera,
// arrival and completion, played on the headless app with the road it generates.
#include "minigames/minigame_thief.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "minigame_env.h"
#include "minigames/minigames.h"
#include "runtime/globals.h"

namespace mt = minigames::minigame_thief;
namespace ph = engine::physics;
using minigame_test::MinigameEnv;

namespace {

// One frame at 60 per second, about 16.7 ms, so that advance(kFrame) moves the scene on by a
// single frame.
constexpr double kFrame = 1000.0 / 60;

// Opens the whole chase through the registered scene and reads the car through its physics bodies
// and joints, so the tests see what the simulation did and not only what is drawn.
struct Chase {
  std::unique_ptr<MinigameEnv> env;
  std::shared_ptr<mt::ThiefGame> game;
  explicit Chase(uint64_t seed = 1, double origin_x = 0) {
    env = std::make_unique<MinigameEnv>(seed);
    // Has to be set before the scene opens, because the scene's width follows from it: -45 gives
    // 480 + 90 = 570.
    runtime::globals().screenOriginX = origin_x;
    minigames::register_minigames();
    env->open("minigame_thief");
    game = env->game<mt::ThiefGame>();
  }
  std::shared_ptr<mt::Car> car() const { return game->car(); }
  ph::BodyId hull() const { return car()->hull(); }
  double car_x() const { return ph::position(hull()).x; }
  // The hull's place on the screen: its world position taken through the scrolled hills layer.
  // car_x() is the same point in world coordinates.
  double content_x() const {
    const auto p = ph::position(hull());
    return game->layer("hills")->local_to_content(p.x, p.y).x;
  }
  double rear() const { return ph::motor_speed(car()->rear_joint()); }
  // Moves every part of the car by dx along the world.
  void shift_car(double dx) {
    for (const char* part : {"wheel_1", "wheel_2", "shock_base_1", "shock_base_2", "rotate_base_1",
                             "rotate_base_2"}) {
      auto o = car()->item(part);
      o->set_x(o->x() + dx);
    }
    auto h = car()->body_group();
    h->set_x(h->x() + dx);
  }
  // Looks the name up in the sound catalogue and searches every channel for its file. A name that
  // is not in the catalogue counts as not playing.
  bool playing(const std::string& name) const {
    const auto& def = runtime::sounds::module()->sounds_def;
    auto it = def.find(name);
    if (it == def.end()) return false;
    for (int c = 1; c <= runtime::sounds::kChannels; ++c)
      if (env->audio->file_on(c).find(it->second.filename) != std::string::npos) return true;
    return false;
  }
};

TEST(ThiefChase, FirstFramesHoldTheCarAtTheCameraX) {
  for (double origin : {0.0, -45.0}) {
    SCOPED_TRACE(origin);
    Chase c(1, origin);
    ASSERT_TRUE(c.game);
    EXPECT_NEAR(c.game->width, 480 - 2 * origin, 1e-9);
    // The car started at 240 and has hardly moved: the world went left by about 144.
    EXPECT_NEAR(c.content_x(), mt::kCameraX, 1.5);
    // The layer's x is minus the distance the camera has travelled, so the car's world x plus the
    // layer's x comes out at the camera x.
    EXPECT_NEAR(c.game->layer("hills")->x(), -(c.car_x() - mt::kCameraX), 1.5);
    EXPECT_NEAR(c.game->layer("hills")->x(), -144, 3);
    EXPECT_TRUE(c.game->on_ground);
    EXPECT_TRUE(c.playing("car_idle"));
    EXPECT_TRUE(engine::input().multitouch());
  }
}

TEST(ThiefChase, PedalRules) {
  struct Case {
    const char* state;
    bool ground;
    // The motor speed before the step, the frame length in frame units, and the speed the step
    // must return.
    double m, f, expect;
    int tilt;  // sign of the tilting impulse, 0: none
  };
  // On the ground the gas adds 30 per unit up to 3000, the brake takes 65 and no pedal takes 25.
  // In the air each change is 15, and the gas pulls towards a middle speed: 300 rises to 315 while
  // 500 falls to 485. Nothing goes below 0, so braking from 30 gives 0. Half a unit halves the
  // change. In the air the brake tilts the car only while the wheel still turns.
  const Case cases[] = {
      {"forward", true, 1000, 1, 1030, 0},     {"forward", true, 1000, 0.5, 1015, 0},
      {"forward", true, 3000, 1, 3000, 0},     {"forward", false, 300, 1, 315, -1},
      {"forward", false, 500, 1, 485, -1},     {"forward", false, 10, 0.5, 17.5, -1},
      {"backward", true, 1000, 1, 935, 0},     {"backward", true, 1000, 0.5, 967.5, 0},
      {"backward", false, 1000, 1, 985, 1},    {"backward", true, 30, 1, 0, 0},
      {"none", true, 1000, 1, 975, 0},         {"none", false, 1000, 1, 985, 0},
      {"backward", false, 0, 1, 0, 0},         {"none", false, 0, 1, 0, 0},
  };
  Chase c;
  ASSERT_TRUE(c.game);
  // Tilted a little, so that the righting shows in every row.
  c.car()->body_group()->set_rotation(10);
  c.env->advance(kFrame);
  // The world stands still from here on, so the hull keeps its angle and each row starts from the
  // same tilt.
  ph::pause();
  ASSERT_GT(ph::angle(c.hull()), 5);
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.state) + " " + std::to_string(k.m) + " " + std::to_string(k.ground));
    c.game->pedal_state = k.state;
    c.game->on_ground = k.ground;
    const double a = ph::angle(c.hull());
    // Clears the spin left by the row before, so that w below comes from this one step.
    ph::set_angular_velocity(c.hull(), 0);
    EXPECT_NEAR(c.game->pedal_step(k.m, k.f), k.expect, 1e-9);
    // The angle is positive, so the righting gives a negative spin, the same sign as the gas tilt.
    // Only the brake in the air has to overcome it and turn the spin positive.
    const double w = ph::angular_velocity(c.hull());
    // The righting alone turns the car back towards level; a tilt dominates it.
    if (k.tilt == 0) EXPECT_LT(w * a, 0);
    if (k.tilt < 0) EXPECT_LT(w, 0);
    if (k.tilt > 0) EXPECT_GT(w, 0);
  }
}

TEST(ThiefChase, ImpulseDivisorAndLongFrames) {
  struct Case {
    double frame_ms, divisor;
  };
  for (const auto& k : {Case{1000.0 / 60, 0.5}, Case{1000.0 / 30, 1}}) {
    Chase c;
    // Frame times are handed straight to the handler, starting from the engine's clock, so the
    // frame length is exact and physics does not run in between.
    double t = engine::engine().now_ms();
    for (int i = 0; i < 520; ++i) c.game->on_enter_frame(t += k.frame_ms);
    EXPECT_EQ(c.game->impulse_divisor, k.divisor);
    // Fixed after 500 frames: other frames change nothing.
    for (int i = 0; i < 600; ++i) c.game->on_enter_frame(t += 1000.0 / 30 + 1000.0 / 60 - k.frame_ms);
    // The 600 frames before this had the other case's length, since the sum of both lengths less
    // its own leaves the other: 33.3 + 16.7 - 16.7 = 33.3 ms.
    EXPECT_EQ(c.game->impulse_divisor, k.divisor);
  }
  // One 10 s frame with the gas held counts as three frame units at most.
  Chase c;
  c.game->pedal_state = "forward";
  c.game->on_ground = true;
  ph::set_motor_speed(c.car()->rear_joint(), 2990);
  // The gas adds 30 per unit, so three units allow at most 90 more, where an unlimited 10 s frame
  // would count as hundreds of units.
  c.game->on_enter_frame(engine::engine().now_ms() + 10000);
  EXPECT_LE(c.rear(), 3000 + 90);
  EXPECT_GT(c.rear(), 2990);
}

TEST(ThiefChase, ArrivalReleasesThePedalsAndStopsOnce) {
  Chase c;
  bool in_zone = false, stopped = false;
  double station_point_min = 1e9;
  c.env->press(400, 200, 1);  // the gas, held all the way
  // At most 3600 frames, a minute of play, so a car that gets stuck fails the test and does not
  // hang it.
  for (int i = 0; i < 60 * 60 && !stopped; ++i) {
    c.env->advance(kFrame);
    // The first frame on which the pedals are off. The finger is still down, yet the state must
    // already be none.
    if (c.game->pedals()->disabled && !in_zone) {
      in_zone = true;
      EXPECT_EQ(c.game->pedal_state, "none");
      EXPECT_TRUE(c.game->progress_done);
    }
    if (in_zone) {
      // A point 138 to the right of the station's x, in screen coordinates. The smallest value
      // seen shows how far the camera ever scrolled.
      const double p = c.game->layer("hills_front")
                           ->local_to_content(c.game->item("police_station")->x() + 138, 0)
                           .x;
      station_point_min = std::min(station_point_min, p);
    }
    stopped = c.game->game_done;
  }
  ASSERT_TRUE(stopped) << c.car_x() << " " << c.rear();
  EXPECT_TRUE(in_zone);
  EXPECT_TRUE(c.game->completed());
  EXPECT_EQ(c.game->progress()->value, 100);
  // Near the station the camera does not scroll past the station's stop.
  EXPECT_GE(station_point_min, c.game->right - 1);
  // The handler runs on for two more seconds, and neither wheel's motor may be switched on again.
  for (int i = 0; i < 120; ++i) {
    c.env->advance(kFrame);
    ASSERT_EQ(c.rear(), 0);
    ASSERT_EQ(ph::motor_speed(c.car()->front_joint()), 0);
  }
  // The car began at 240; it may come to rest within 150 of a point 200 short of the finish
  // distance.
  EXPECT_NEAR(c.car_x(), 240 + mt::kFinishDistance - 200, 150);
  // The completion faded the road's progress bar out.
  EXPECT_LT(c.game->progress()->alpha(), 0.01);
  c.env->advance(1500);
  // The finger is lifted only now, after the pedals were disabled and the game is over, and
  // leaving must still work.
  c.env->release(400, 200, 1);
  EXPECT_TRUE(c.env->finish_to_hub());
}

TEST(ThiefChase, CameraFollowsACarRollingBackButBandsStay) {
  Chase c;
  c.game->pedal_state = "forward";
  c.env->advance(4000);
  c.game->pedal_state = "none";
  // Pieces are named by band and running number, so the band's current count names its newest
  // piece.
  auto newest = [&](const char* kind, int count) {
    return c.game->item(std::string("bg_") + kind + "_" + std::to_string(count))->x();
  };
  const double bands[] = {newest("city", c.game->bg_city_count), newest("bush", c.game->bg_bush_count),
                          newest("hill", c.game->bg_hill_count)};
  const double world = c.game->layer("hills")->x();
  for (int i = 0; i < 20; ++i) {
    // The backward speed is set again on every frame and on each of these parts at once, so that
    // neither the joints nor the ground slow the car before the camera has to follow.
    for (const char* part : {"body_group", "wheel_1", "wheel_2", "shock_base_1", "shock_base_2"})
      ph::set_linear_velocity(c.car()->part_body(part), -400, 0);
    c.env->advance(kFrame);
  }
  // The layer moving right means that the camera went back with the car.
  EXPECT_GT(c.game->layer("hills")->x(), world + 60);
  EXPECT_NEAR(c.content_x(), mt::kCameraX, 15);
  // The background may stand still or move left, but it must not follow the car back to the right.
  EXPECT_LE(newest("city", c.game->bg_city_count), bands[0] + 1e-9);
  EXPECT_LE(newest("bush", c.game->bg_bush_count), bands[1] + 1e-9);
  EXPECT_LE(newest("hill", c.game->bg_hill_count), bands[2] + 1e-9);
}

TEST(ThiefChase, GasHeldReachesTheStation) {
  for (uint64_t seed = 1; seed <= 5; ++seed) {
    SCOPED_TRACE(seed);
    Chase c(seed);
    size_t most_hills = 0, most_pieces = 0;
    double t = 0;
    double worst_frame = 0;
    for (; t < 60000 && !c.game->game_done; t += kFrame) {
      // Once the pedals are disabled the state is left alone; writing forward again would undo the
      // release that arrival made.
      c.game->pedal_state = c.game->pedals()->disabled ? c.game->pedal_state : "forward";
      const auto t0 = std::chrono::steady_clock::now();
      c.env->advance(kFrame);
      // Real time, not game time. It is only printed, so a slow machine cannot fail the test.
      worst_frame = std::max(
          worst_frame, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      size_t hills = 0;
      for (const auto& ch : c.game->layer("hills")->children())
        hills += std::dynamic_pointer_cast<mt::Hill>(ch) ? 1 : 0;
      most_hills = std::max(most_hills, hills);
      for (const char* band : {"city", "bush", "paralax"})
        most_pieces = std::max(most_pieces, static_cast<size_t>(c.game->layer(band)->num_children()));
    }
    EXPECT_TRUE(c.game->game_done) << "x " << c.car_x() << " after " << t << " ms";
    // Hills and pieces left behind have to be removed during the drive, or these counts would grow
    // with the distance.
    EXPECT_LE(most_hills, 10u);
    EXPECT_LE(most_pieces, 4u);
    std::printf("seed %d: stop after %.1f s, worst frame %.3f ms\n", static_cast<int>(seed),
                t / 1000, worst_frame);
  }
}

TEST(ThiefChase, QuitUnderThePopup) {
  Chase c;
  c.game->pedal_state = "forward";
  c.env->tap(*c.game->interface()->button("button_back"));
  c.env->advance(500);
  ASSERT_EQ(c.env->popups.size(), 1u);
  EXPECT_EQ(c.env->popups[0].kind, "minigame_quit");
  const double x = c.car_x();
  c.env->advance(1000);
  EXPECT_GT(c.car_x(), x + 20);  // the chase goes on beneath the popup
  // Calls what the popup would call when the player chooses to quit; the popups here are only
  // recorded.
  c.env->popups[0].callbacks.quit_callback();
  c.env->advance(1000);
  ASSERT_EQ(c.env->hub.visits.size(), 1u);
  // The default is true, so a visit without the field fails as well.
  EXPECT_EQ(c.env->hub.visits[0].value("success", true), false);
  EXPECT_EQ(c.env->hub.visits[0].value("scene", ""), "minigame_thief");
  // Leaving must take every body out of the physics world, and also stop the car's sounds and turn
  // multitouch off again.
  EXPECT_EQ(ph::body_count(), 0u);
  for (const char* s : {"car_idle", "car_drive", "car_acc", "car_slowd", "car_superpower"})
    EXPECT_FALSE(c.playing(s)) << s;
  EXPECT_FALSE(engine::input().multitouch());
}

TEST(ThiefChase, Screenshot) {
  Chase c(2);
  minigame_test::Shots shots;
  c.game->pedal_state = "forward";
  c.env->advance(6000);
  if (shots.ok()) EXPECT_TRUE(shots.take("minigame_thief"));
}

}  // namespace
