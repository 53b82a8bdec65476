// The chase's police car on a flat floor of the physics world: how it rests, its ground check,
// the jump, the rock hit, the shield with its timer bar, and its teardown.
#include "minigames/minigame_thief_car.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "minigame_env.h"
#include "minigames/minigame_helpers.h"

namespace mt = minigames::minigame_thief;
namespace ph = engine::physics;
using minigame_test::MinigameEnv;

namespace {

constexpr double kRoad = 240;

// What the chase's game object gives the car: the ground flag, its timers, the front layer and
// the shield bar.
class Host : public runtime::GameObject, public mt::CarHost {
 public:
  using runtime::GameObject::GameObject;
  runtime::GameObject& host_object() override { return *this; }
  std::shared_ptr<engine::Group> hills_front() const override { return layer("hills_front"); }
  std::shared_ptr<mt::ShieldBar> shield_bar() const override {
    return std::dynamic_pointer_cast<mt::ShieldBar>(item("progress_bar"));
  }
};

struct Rig {
  MinigameEnv env;
  std::shared_ptr<Host> host;
  std::shared_ptr<mt::Car> car;
  std::shared_ptr<engine::Group> hills, front;

  explicit Rig(bool sound = true) {
    if (!sound) runtime::sounds::module()->sound_flag = false;
    minigames::start_physics(0, 15);
    host = runtime::new_object_of<Host>();
    hills = host->add_layer("hills");
    front = host->add_layer("hills_front");
    auto iface = host->add_layer("interface");
    auto floor = engine::display::new_rect(hills.get(), 240, kRoad + 50, 3000, 100);
    floor->data["type"] = "floor";
    floor->data["mid_y"] = kRoad;
    ph::BodyDef def;
    def.type = ph::BodyType::Static;
    auto f = ph::object_rect_fixture();
    f.friction = 0.5;
    def.fixtures = {f};
    ph::add_body(*floor, def);
    host->items["floor"] = floor;
    host->items["progress_bar"] = mt::new_progress_bar(iface.get(), 0, 320, 480);
    car = mt::create_car(*host, hills.get());
  }
  ~Rig() {
    if (host) host->destroy();
  }
  ph::BodyId hull() const { return car->hull(); }
  double height() const { return kRoad - ph::position(hull()).y; }
  std::shared_ptr<mt::ShieldBar> bar() const { return host->shield_bar(); }
  // True while a play of the catalogue sound runs on some channel.
  bool playing(const std::string& name) const {
    const auto& def = runtime::sounds::module()->sounds_def;
    auto it = def.find(name);
    if (it == def.end()) return false;
    for (int c = 1; c <= runtime::sounds::kChannels; ++c)
      if (env.audio->file_on(c).find(it->second.filename) != std::string::npos) return true;
    return false;
  }
  // Any of the car's sounds (the music plays on regardless).
  bool any_playing() const {
    for (const char* s : {"car_idle", "car_superpower", "power_pick"})
      if (playing(s)) return true;
    return false;
  }
  std::shared_ptr<mt::Obstacle> obstacle() {
    auto o = runtime::new_object_of<mt::Obstacle>({}, hills.get());
    o->set_position(ph::position(hull()).x + 60, kRoad);
    o->hill = host->weak();
    return o;
  }
};

TEST(ThiefCar, RestsOnTheRoadAndDrivesWithItsMotors) {
  Rig rig;
  EXPECT_NEAR(ph::mass(rig.hull()), 2.94, 0.05);
  rig.env.advance(1500);
  EXPECT_GE(rig.height(), 28);
  EXPECT_LE(rig.height(), 32);
  EXPECT_TRUE(rig.host->on_ground);

  const double x0 = ph::position(rig.hull()).x;
  ph::set_motor_speed(rig.car->rear_joint(), 600);
  ph::set_motor_speed(rig.car->front_joint(), 540);
  rig.env.advance(1000);
  EXPECT_NEAR(ph::angular_velocity(rig.car->part_body("wheel_1")), 600, 60);
  EXPECT_NEAR(ph::angular_velocity(rig.car->part_body("wheel_2")), 540, 60);
  // 600 degrees a second on a wheel of radius 11.6 rolls about 120 units a second.
  EXPECT_GT(ph::position(rig.hull()).x - x0, 60);
  EXPECT_TRUE(rig.host->on_ground);
}

TEST(ThiefCar, GroundCheckUsesTheHullHeightAfterTheContact) {
  Rig rig;
  rig.env.advance(1500);
  ASSERT_TRUE(rig.host->on_ground);
  // A fresh contact of the ground sensor, then the whole car is lifted 40 units.
  ph::CollisionEvent e;
  e.phase = ph::ContactPhase::Began;
  e.self = rig.car->body_group();
  e.other = rig.host->item("floor");
  e.self_element = 1;
  rig.car->on_ground_collision(e);
  ph::set_gravity(0, 0);
  for (const char* part : {"wheel_1", "wheel_2", "shock_base_1", "shock_base_2", "rotate_base_1",
                           "rotate_base_2"}) {
    auto o = rig.car->item(part);
    o->set_y(o->y() - 40);
    ph::set_linear_velocity(ph::body_of(*o), 0, 0);
  }
  auto hull = rig.car->body_group();
  hull->set_y(hull->y() - 40);
  rig.env.advance(40);
  EXPECT_TRUE(rig.host->on_ground);
  rig.env.advance(60);
  EXPECT_FALSE(rig.host->on_ground);
}

TEST(ThiefCar, JumpsAndJumpsAgainInTheAir) {
  Rig rig;
  rig.env.advance(1500);
  const double rest = rig.height();
  rig.car->jump();
  EXPECT_FALSE(rig.host->on_ground);
  EXPECT_TRUE(rig.playing("car_jump"));
  double top = rest;
  for (int i = 0; i < 60; ++i) {
    rig.env.advance(1000.0 / 60);
    top = std::max(top, rig.height());
  }
  EXPECT_GT(top - rest, 40);

  rig.env.advance(2000);
  rig.car->jump();
  rig.env.advance(100);
  const double vy = ph::linear_velocity(rig.hull()).y;
  rig.car->jump();
  rig.env.advance(1000.0 / 60);
  EXPECT_LT(ph::linear_velocity(rig.hull()).y, vy - 150);
}

TEST(ThiefCar, RockHitSlowsTheCarUnlessShielded) {
  struct Case {
    double rear;  // < 0: unset
    bool shielded;
    double rear_after, front_after;
  };
  const Case cases[] = {{3000, false, 1000, 900},
                        {1000, false, 0, 0},
                        {-1, false, 0, 0},
                        {3000, true, 3000, 2700}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rear);
    Rig rig;
    rig.env.advance(500);
    if (c.rear >= 0) {
      ph::set_motor_speed(rig.car->rear_joint(), c.rear);
      ph::set_motor_speed(rig.car->front_joint(), 0.9 * c.rear);
    }
    rig.car->shielded = c.shielded;
    auto rock = rig.obstacle();
    const size_t bursts = rig.front->num_children();
    const double vx = ph::linear_velocity(rig.hull()).x;
    // Three fixtures touching in one step: one reaction.
    for (int i = 0; i < 3; ++i) mt::rock_hit(*rig.car, *rock);
    EXPECT_TRUE(rock->hit);
    EXPECT_NEAR(ph::motor_speed(rig.car->rear_joint()), c.rear_after, 1e-3);
    EXPECT_NEAR(ph::motor_speed(rig.car->front_joint()), c.front_after, 1e-3);
    EXPECT_EQ(rig.front->num_children(), bursts + 1);
    bool hit_sound = false;
    for (int n = 1; n <= 5; ++n) hit_sound |= rig.playing("car_hit_0" + std::to_string(n));
    EXPECT_TRUE(hit_sound);
    // At the catalogue's volume for the hit sounds.
    for (int ch = 1; ch <= runtime::sounds::kChannels; ++ch)
      if (rig.env.audio->file_on(ch).find("car_hit_0") != std::string::npos)
        EXPECT_DOUBLE_EQ(runtime::sounds::audio().volume(ch), 0.5);
    EXPECT_EQ(rig.car->alpha(), c.shielded ? 1 : 0.7);
    rig.env.advance(1000.0 / 60);
    if (!c.shielded) EXPECT_LT(ph::linear_velocity(rig.hull()).x, vx);  // pushed back
    rig.env.advance(400);
    EXPECT_NEAR(rock->alpha(), 0, 1e-6);
    // The burst fades after 550 ms and goes.
    rig.env.advance(400);
    EXPECT_EQ(rig.front->num_children(), bursts);
  }
}

TEST(ThiefCar, BlinkEndsOpaqueAndRestartsOnASecondHit) {
  Rig rig;
  auto count_toggles = [&](double ms) {
    int toggles = 0;
    double a = rig.car->alpha();
    for (double t = 0; t < ms; t += 20) {
      rig.env.advance(20);
      if (rig.car->alpha() != a) ++toggles;
      a = rig.car->alpha();
    }
    return toggles;
  };
  mt::rock_hit(*rig.car, *rig.obstacle());
  EXPECT_EQ(rig.car->alpha(), 0.7);
  EXPECT_EQ(count_toggles(2500), 5);
  EXPECT_EQ(rig.car->alpha(), 1);

  mt::rock_hit(*rig.car, *rig.obstacle());
  rig.env.advance(350);  // one toggle: back at 1
  mt::rock_hit(*rig.car, *rig.obstacle());
  EXPECT_EQ(rig.car->alpha(), 0.7);
  EXPECT_EQ(count_toggles(2500), 5);
  EXPECT_EQ(rig.car->alpha(), 1);
}

TEST(ThiefCar, ShieldRunsItsBarAndFadesOut) {
  // One pick: overlay in, the loop after 250 ms, off after the bar's 3000 ms and the fade.
  {
    Rig rig;
    auto overlay = rig.car->item("shield");
    rig.car->shield(true);
    EXPECT_TRUE(rig.car->shielded);
    EXPECT_TRUE(rig.playing("power_pick"));
    EXPECT_TRUE(rig.bar()->shown);
    rig.env.advance(300);
    EXPECT_TRUE(rig.playing("car_superpower"));
    EXPECT_GT(overlay->alpha(), 0.8);
    rig.env.advance(2800);  // 3100: the bar ran out, the overlay fades
    EXPECT_FALSE(rig.bar()->shown);
    EXPECT_TRUE(rig.car->shielded);
    rig.env.advance(300);
    EXPECT_FALSE(rig.car->shielded);
    EXPECT_NEAR(overlay->alpha(), 0, 1e-6);
    EXPECT_FALSE(rig.playing("car_superpower"));
  }
  // A second pick at 2000 ms restarts the bar, with no hide between.
  {
    Rig rig;
    rig.car->shield(true);
    rig.env.advance(2000);
    rig.car->shield(true);
    for (int t = 0; t < 2900; t += 100) {
      rig.env.advance(100);
      ASSERT_TRUE(rig.bar()->shown) << t;
      ASSERT_TRUE(rig.car->shielded) << t;
    }
    rig.env.advance(500);
    EXPECT_FALSE(rig.car->shielded);
  }
  // A pick during the fade-out turns the shield on again, with its loop.
  {
    Rig rig;
    rig.car->shield(true);
    rig.env.advance(3100);
    ASSERT_TRUE(rig.car->shield_fading);
    rig.car->shield(true);
    rig.env.advance(400);
    EXPECT_TRUE(rig.car->shielded);
    EXPECT_TRUE(rig.playing("car_superpower"));
    EXPECT_GT(rig.car->item("shield")->alpha(), 0.8);
    rig.env.advance(2000);
    EXPECT_TRUE(rig.car->shielded);
  }
  // Sound off: nothing on any channel, the shield works the same.
  {
    Rig rig(false);
    rig.car->shield(true);
    rig.env.advance(300);
    EXPECT_FALSE(rig.any_playing());
    rig.env.advance(3300);
    EXPECT_FALSE(rig.car->shielded);
    EXPECT_FALSE(rig.any_playing());
  }
}

TEST(ThiefCar, DestroyRemovesJointsAndStopsLoops) {
  Rig rig;
  rig.car->shield(true);
  rig.env.advance(300);
  EXPECT_EQ(ph::joint_count(), 6u);
  ASSERT_TRUE(rig.playing("car_idle"));
  ASSERT_TRUE(rig.playing("car_superpower"));
  rig.car->destroy();
  rig.env.advance(20);
  EXPECT_EQ(ph::joint_count(), 0u);
  EXPECT_FALSE(rig.playing("car_idle"));
  EXPECT_FALSE(rig.playing("car_superpower"));
}

TEST(ThiefCar, Screenshot) {
  Rig rig;
  minigame_test::Shots shots;
  rig.env.advance(1500);
  rig.car->shield(true);
  rig.env.advance(400);
  auto rock = rig.obstacle();
  mt::rock_hit(*rig.car, *rock);
  rig.env.advance(100);
  if (shots.ok()) EXPECT_TRUE(shots.take("thief_car"));
}

}  // namespace
