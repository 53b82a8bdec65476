/*
 * Steps a physics world in simulated time and checks that bodies and their display objects agree.
 * A test starts the world, gives rectangles or circles a body, and advances the engine; each step
 * then carries the bodies' places back to the objects, and an object moved by code carries its
 * body along. Sizes are in display units at 30 to the metre, while gravity, mass and impulses are
 * in metres and kilograms. Angles are in degrees. Bodies and joints are held by id, and an id
 * outlives what it names.
 */
#include "engine/physics/physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "engine/display/display.h"
#include "support/test_env.h"

using namespace engine;
namespace ph = engine::physics;

namespace {

// A fresh engine with a started world and a layer to put bodies in.
struct World {
  testenv::Fresh env;
  std::shared_ptr<Group> layer;
  explicit World(double gx = 0, double gy = 9.8) {
    ph::set_gravity(gx, gy);
    ph::start();
    layer = display::new_group(&stage().scenes_layer());
  }
  std::shared_ptr<Rectangle> rect(double x, double y, double w, double h) {
    return display::new_rect(layer.get(), x, y, w, h);
  }
  // With no fixtures given, the body takes its shape from the object's size, which is how a bare
  // 30 by 30 rectangle weighs 1 kg.
  ph::BodyId body(DisplayObject& o, ph::BodyType type, std::vector<ph::FixtureDef> fixtures = {}) {
    ph::BodyDef def;
    def.type = type;
    def.fixtures = std::move(fixtures);
    return ph::add_body(o, def);
  }
  // A wide static floor whose top edge lies at y.
  ph::BodyId floor(double y) {
    // A rectangle is placed by its centre, so y + 10 with a height of 20 puts the top edge at y.
    // The layer keeps the rectangle once this pointer is gone.
    auto f = rect(240, y + 10, 2000, 20);
    return body(*f, ph::BodyType::Static);
  }
};

struct Heard {
  ph::ContactPhase phase;
  std::string self, other;
  int self_element, other_element;
  bool world_free;  // a body could be added from inside the handler
};

}  // namespace

TEST(Physics, ThrownBodyRisesAsFarAsTheImpulseSays) {
  World w(0, 9.8);
  auto box = w.rect(240, 300, 30, 30);  // 1 m by 1 m, density 1: 1 kg
  auto id = w.body(*box, ph::BodyType::Dynamic);
  ASSERT_TRUE(id);
  EXPECT_NEAR(ph::mass(id), 1.0, 1e-4);
  // An impulse of 10 on 1 kg changes the speed by 10 m/s. Applied at the centre, it gives the box
  // no spin.
  ph::apply_linear_impulse(id, 0, -10, box->x(), box->y());  // 10 m/s upward
  double top = box->y();
  for (int i = 0; i < 90; ++i) {
    // Advancing a frame at a time catches the highest point, reached after about 1.02 s and so
    // well within the 90 frames.
    Engine::get().advance(Engine::kFrameMs);
    top = std::min(top, box->y());
  }
  // v^2 / 2g = 100 / 19.6 m = 153 units.
  EXPECT_NEAR(300 - top, 153.06, 153.06 * 0.03);
  EXPECT_GT(box->y(), top);  // and falls again: the object follows the body
  EXPECT_NEAR(box->y(), ph::position(id).y, 1e-6);
}

TEST(Physics, ContactEventsArriveAfterTheStepWithFixtureIndices) {
  World w;
  auto ground = w.rect(240, 310, 600, 20);
  ground->name = "ground";
  w.body(*ground, ph::BodyType::Static);
  auto crate = w.rect(240, 200, 40, 40);
  crate->name = "crate";
  // Fixture 1 up top, fixture 2 below: the second one lands.
  auto id = w.body(*crate, ph::BodyType::Dynamic,
                   {ph::box_fixture(40, 10, 0, -15), ph::box_fixture(40, 10, 0, 15)});
  ASSERT_TRUE(id);
  std::vector<Heard> local, global;
  auto probe = w.rect(0, 0, 5, 5);
  auto record = [&](std::vector<Heard>& into) {
    return [&into, &probe](const ph::CollisionEvent& e) {
      // Adding a body from inside the handler works because events are held back until the step is
      // over; in mid-step the world could not be changed.
      bool free = static_cast<bool>(ph::add_body(*probe, ph::default_body_def()));
      into.push_back({e.phase, e.self->name, e.other->name, e.self_element, e.other_element, free});
      return false;
    };
  };
  ASSERT_TRUE(ph::add_collision_listener(*crate, record(local)));
  auto gid = ph::add_global_collision_listener(record(global));
  // The probe is moved far off so that the bodies it gets in the handler stay clear of the crate.
  probe->set_position(-500, -500);
  Engine::get().advance(2000);
  ph::remove_collision_listener(gid);

  ASSERT_FALSE(local.empty());
  EXPECT_EQ(local[0].phase, ph::ContactPhase::Began);
  EXPECT_EQ(local[0].self, "crate");
  EXPECT_EQ(local[0].other, "ground");
  // Fixture indices count from 1, in the order the fixtures were given, so 2 is the lower box.
  EXPECT_EQ(local[0].self_element, 2);
  EXPECT_EQ(local[0].other_element, 1);
  EXPECT_TRUE(local[0].world_free);
  ASSERT_FALSE(global.empty());
  // The global listener names both sides, with each side's fixture.
  const Heard& g = global[0];
  // A global listener belongs to neither object, so either one may be reported as self.
  EXPECT_TRUE((g.self == "crate" && g.self_element == 2) ||
              (g.other == "crate" && g.other_element == 2));
  // The ground's top is at 310 - 10 = 300, and the lower fixture reaches 15 + 5 = 20 below the
  // crate's centre, hence 280.
  EXPECT_NEAR(crate->y(), 280, 1.0);  // resting on the ground
}

TEST(Physics, BodyRemovedInsideItsOwnContactHandlerIsRemovedSafely) {
  struct Case {
    const char* how;
  } cases[] = {{"remove_body"}, {"remove_self"}, {"destroy_object_and_joint"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    World w;
    w.floor(300);
    std::weak_ptr<DisplayObject> gone;
    ph::JointId joint;
    ph::BodyId ball_id;
    {
      auto ball = display::new_circle(w.layer.get(), 100, 250, 10);
      ball_id = w.body(*ball, ph::BodyType::Dynamic, {ph::circle_fixture(10)});
      auto anchor = w.rect(100, 100, 4, 4);
      auto anchor_id = w.body(*anchor, ph::BodyType::Static);
      // The piston's axis points straight down, so the ball can still fall to the floor while the
      // joint is attached.
      joint = ph::add_piston_joint(anchor_id, ball_id, 100, 250, 0, 1);
      ASSERT_TRUE(joint);
      gone = ball;
      int calls = 0;
      std::string how = c.how;
      ph::add_collision_listener(
          *ball, [&calls, how, ball_id, ph_layer = w.layer](const ph::CollisionEvent& e) {
            ++calls;
            if (how == "remove_body") {
              EXPECT_TRUE(ph::remove_body(ball_id));
              EXPECT_FALSE(ph::remove_body(ball_id));  // twice is a no-op
            } else if (how == "remove_self") {
              e.self->remove_self();
            } else {
              ph_layer->remove(e.self.get());
            }
            return false;
          });
      // Without this reference the layer is the ball's lasting owner, so two of the cases take
      // that owner away while the ball's own event is being delivered.
      ball.reset();
      Engine::get().advance(1000);
      // One call means that the removal brings no Ended event to the ball's listener.
      EXPECT_EQ(calls, 1);
    }
    EXPECT_FALSE(ph::is_alive(ball_id));
    EXPECT_FALSE(ph::is_alive(joint));
    // The floor and the anchor remain. The joint went with the ball's body, although nobody
    // removed it by hand.
    EXPECT_EQ(ph::body_count(), 2u);
    EXPECT_EQ(ph::joint_count(), 0u);
    Engine::get().advance(500);  // and the world runs on
    ph::remove_joint(joint);
  }
}

TEST(Physics, SensorReportsAndDoesNotPush) {
  World w;
  auto zone = w.rect(240, 160, 200, 40);
  ph::FixtureDef f;
  f.sensor = true;
  w.body(*zone, ph::BodyType::Static, {f});
  auto ball = display::new_circle(w.layer.get(), 240, 60, 8);
  auto id = w.body(*ball, ph::BodyType::Dynamic, {ph::circle_fixture(8)});
  std::vector<ph::ContactPhase> phases;
  ph::add_collision_listener(*ball, [&](const ph::CollisionEvent& e) {
    phases.push_back(e.phase);
    return false;
  });
  Engine::get().advance(1500);
  ASSERT_EQ(phases.size(), 2u);
  EXPECT_EQ(phases[0], ph::ContactPhase::Began);
  EXPECT_EQ(phases[1], ph::ContactPhase::Ended);
  EXPECT_GT(ball->y(), 200);
  // Free fall for 1.5 s gives 9.8 * 30 * 1.5 = 441 units per second; a push from the zone would
  // have cut that down.
  EXPECT_GT(ph::linear_velocity(id).y, 300);  // fell on unhindered
}

TEST(Physics, MovedSleepingBodyStillCollides) {
  struct Case {
    const char* what_moves;
  } cases[] = {{"the sleeping body"}, {"a static sensor onto it"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what_moves);
    World w;
    w.floor(300);
    auto crate = w.rect(100, 280, 40, 40);
    auto id = w.body(*crate, ph::BodyType::Dynamic);
    auto zone = w.rect(400, 200, 60, 60);
    ph::FixtureDef sensor;
    sensor.sensor = true;
    w.body(*zone, ph::BodyType::Static, {sensor});
    Engine::get().advance(3000);
    ASSERT_FALSE(ph::is_awake(id));
    int began = 0;
    ph::add_collision_listener(*zone, [&](const ph::CollisionEvent& e) {
      if (e.phase == ph::ContactPhase::Began && e.other == crate) ++began;
      return false;
    });
    // A body at rest is left out of the simulation, so a move by code has to reach the world and
    // wake the crate as well. Otherwise the overlap would go unreported.
    if (std::string(c.what_moves) == "the sleeping body")
      crate->set_position(400, 200);
    else
      zone->set_position(100, 280);
    Engine::get().advance(100);
    EXPECT_EQ(began, 1);
    EXPECT_TRUE(ph::is_awake(id));
  }
}

TEST(Physics, ObjectMovedByCodeCarriesItsBodyAndTheStepCarriesTheObject) {
  World w(0, 0);
  auto box = w.rect(50, 50, 20, 20);
  auto id = w.body(*box, ph::BodyType::Dynamic);
  ph::set_linear_velocity(id, 60, 0);  // 60 units per second
  Engine::get().advance(1000);
  EXPECT_NEAR(box->x(), 110, 1.5);
  box->set_position(300, 100);
  box->set_rotation(45);
  Engine::get().advance(Engine::kFrameMs);
  EXPECT_NEAR(ph::position(id).x, 301, 0.1);  // placed, then one step at 60 units/s
  EXPECT_NEAR(ph::angle(id), 45, 1e-3);
  EXPECT_NEAR(ph::linear_velocity(id).x, 60, 1e-3);  // a move keeps the velocity
  // A paused world lets time pass without moving anything, so the box stays at 301. Resuming keeps
  // the velocity: 60 * 0.5 adds 30 and gives 331.
  ph::pause();
  Engine::get().advance(500);
  EXPECT_NEAR(box->x(), 301, 0.1);
  ph::start();  // resumes
  Engine::get().advance(500);
  EXPECT_NEAR(box->x(), 331, 1.0);
}

TEST(Physics, JointsHoldTheirLimits) {
  World w;
  auto post = w.rect(240, 100, 10, 10);
  auto post_id = w.body(*post, ph::BodyType::Static);
  // A bar hinged at its left end, starting level: gravity swings it down to the limit.
  auto bar = w.rect(290, 100, 100, 10);
  auto bar_id = w.body(*bar, ph::BodyType::Dynamic);
  auto pivot = ph::add_pivot_joint(post_id, bar_id, 240, 100);
  // The bar's left end is at 290 - 50 = 240, right on the hinge. Clockwise is positive, so
  // swinging down brings it to +30 and not to -30.
  ph::set_limits(pivot, -30, 30);
  ph::set_limits_enabled(pivot, true);
  // A weight on a vertical piston that may travel 0 to 20 units.
  auto weight = w.rect(400, 100, 20, 20);
  auto weight_id = w.body(*weight, ph::BodyType::Dynamic);
  auto piston = ph::add_piston_joint(post_id, weight_id, 400, 100, 0, 1);
  ph::set_limits(piston, 0, 20);
  ph::set_limits_enabled(piston, true);
  double max_angle = 0, max_travel = 0;
  for (int i = 0; i < 120; ++i) {
    Engine::get().advance(Engine::kFrameMs);
    // The largest value over all frames is kept because a joint could overshoot its limit and
    // settle back, which the final reading would hide.
    max_angle = std::max(max_angle, ph::joint_value(pivot));
    max_travel = std::max(max_travel, ph::joint_value(piston));
  }
  EXPECT_NEAR(ph::joint_value(pivot), 30, 1.0);
  EXPECT_LT(max_angle, 32);
  EXPECT_NEAR(bar->rotation(), 30, 1.0);
  EXPECT_NEAR(ph::joint_value(piston), 20, 0.5);
  EXPECT_LT(max_travel, 21);
  EXPECT_NEAR(weight->y(), 120, 0.5);

  // A pivot's motor turns at its speed in degrees per second.
  ph::set_limits_enabled(pivot, false);
  ph::set_motor_enabled(pivot, true);
  ph::set_max_motor_torque(pivot, 10000);
  ph::set_motor_speed(pivot, 90);
  Engine::get().advance(500);
  EXPECT_NEAR(ph::motor_speed(pivot), 90, 1e-3);
  EXPECT_NEAR(ph::angular_velocity(bar_id), 90, 1.0);
}

TEST(Physics, FiltersAndGroupsDecideWhoMeets) {
  // A filter holds category, mask and group. With group 0 both sides must agree: category 2 is in
  // 0xFFFF and category 1 is in mask 1, so they meet, but 1 is not in mask 4. Sharing group 4
  // overrides masks of 0, and sharing -3 overrides masks that would allow contact.
  struct Case {
    const char* name;
    ph::Filter a, b;
    bool meet;
  } cases[] = {
      {"defaults meet", {}, {}, true},
      {"a shared negative group never meets", {1, 0xFFFF, -3}, {1, 0xFFFF, -3}, false},
      {"a shared positive group always meets", {2, 0, 4}, {2, 0, 4}, true},
      {"each category in the other's mask", {2, 1, 0}, {1, 0xFFFF, 0}, true},
      {"category not in the mask", {2, 4, 0}, {1, 0xFFFF, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    auto floor = w.rect(240, 310, 600, 20);
    ph::FixtureDef ff;
    ff.filter = c.b;
    w.body(*floor, ph::BodyType::Static, {ff});
    auto box = w.rect(240, 250, 20, 20);
    ph::FixtureDef bf;
    bf.filter = c.a;
    w.body(*box, ph::BodyType::Dynamic, {bf});
    Engine::get().advance(1000);
    // The floor's top is at 300, so a box that lands rests at 290. One that passes through has
    // fallen to about 397 after a second.
    EXPECT_EQ(box->y() < 300, c.meet);
  }
}

TEST(Physics, InvalidShapesAndAbsentWorldMakeNoBody) {
  // World is not used here because it would start physics, and the first check needs it stopped.
  testenv::Fresh env;
  auto layer = display::new_group(&stage().scenes_layer());
  auto box = display::new_rect(layer.get(), 0, 0, 10, 10);
  EXPECT_FALSE(ph::add_body(*box, ph::default_body_def()));
  EXPECT_TRUE(env.logged("not started"));
  ph::start();
  std::vector<std::vector<Vec2>> bad = {
      {{0, 0}, {10, 0}},                                                         // two points
      {{0, 0}, {10, 0}, {20, 0}},                                                // on a line
      {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 2}, {5, 3}, {6, 4}, {7, 5}, {8, 9}},  // nine
  };
  for (const auto& v : bad) {
    ph::BodyDef def;
    def.fixtures = {ph::polygon_fixture(v)};
    EXPECT_FALSE(ph::add_body(*box, def));
  }
  // Points in any order give their convex hull (a bow-tie list of a square's corners).
  ph::BodyDef def;
  // The hull is a square of 10 by 10 units, 100/900 of a square metre, so at density 1 it weighs
  // about 0.111 kg. A count of 1 afterwards shows that the refused shapes left no body behind.
  def.fixtures = {ph::polygon_fixture({{-5, 39}, {5, 39}, {-5, 29}, {5, 29}})};
  auto id = ph::add_body(*box, def);
  ASSERT_TRUE(id);
  EXPECT_NEAR(ph::mass(id), 100.0 / 900.0, 1e-4);
  EXPECT_EQ(ph::body_count(), 1u);
  auto empty = display::new_group(layer.get());
  EXPECT_FALSE(ph::add_body(*empty, ph::default_body_def()));  // no size
}

TEST(Physics, StopRemovesEveryBodyAndStaleHandlesDoNothing) {
  World w;
  auto box = w.rect(100, 100, 20, 20);
  auto id = w.body(*box, ph::BodyType::Dynamic);
  ph::stop();
  EXPECT_FALSE(ph::is_started());
  EXPECT_FALSE(ph::is_alive(id));
  EXPECT_FALSE(ph::body_of(*box));
  // A stale id is ignored on writes and reads back zero velocity. Later, the same object's new
  // body must not bring the old id back to life.
  ph::apply_linear_impulse(id, 1, 1, 0, 0);
  EXPECT_EQ(ph::linear_velocity(id).x, 0);
  Engine::get().advance(500);
  EXPECT_EQ(box->y(), 100);
  ph::start();
  auto again = w.body(*box, ph::BodyType::Dynamic);
  EXPECT_TRUE(again);
  EXPECT_FALSE(ph::is_alive(id));
  // Taking the object out of the tree ends its body at once, with no step in between.
  box->remove_self();
  EXPECT_FALSE(ph::is_alive(again));
  EXPECT_EQ(ph::body_count(), 0u);
}

// With y pointing down, a positive angle turns clockwise for velocities and impulses alike. At 90
// degrees per second a frame is 1.5 degrees, so the tolerance of 1 leaves no room for a step too
// many or too few.
TEST(Physics, TurnsArePositiveClockwiseOnScreen) {
  struct Case {
    const char* name;
    std::function<void(ph::BodyId)> act;
    double want_rotation;  // after 1 s, degrees
  } cases[] = {
      {"angular velocity", [](ph::BodyId b) { ph::set_angular_velocity(b, 90); }, 90},
      {"negative angular velocity", [](ph::BodyId b) { ph::set_angular_velocity(b, -45); }, -45},
      // 1 m square of 1 kg: inertia 1/6 kg m^2, so 1/6 * pi/2 turns it 90 degrees a second.
      {"angular impulse", [](ph::BodyId b) { ph::apply_angular_impulse(b, M_PI / 12); }, 90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World w(0, 0);
    auto box = w.rect(100, 100, 30, 30);
    auto id = w.body(*box, ph::BodyType::Dynamic);
    c.act(id);
    Engine::get().advance(1000);
    EXPECT_NEAR(box->rotation(), c.want_rotation, 1.0);
  }
}
