// The vehicles: which rows are made, how long a drive takes and how far the wheels roll, the
// facing, the police car's light bar and the horn.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/core/engine.h"
#include "hub/market_items.h"
#include "props_env.h"

namespace {

// An empty id leaves the choice of the row to new_vehicle. The vehicle starts at x 0, so the
// target of a first drive is also its distance.
std::shared_ptr<hub::Vehicle> vehicle(std::optional<int> id, bool no_easing = false) {
  hub::VehicleParams p;
  p.id = id;
  p.no_easing = no_easing;
  p.x = 0;
  p.y = 100;
  return hub::new_vehicle(p);
}

}  // namespace

TEST(Vehicle, WithoutAValidIdOnlyTheStreetRowsAreMade) {
  PropsEnv env;
  std::set<int> seen;
  // No id, and one on each side of the rows 1 to 8. With 100 vehicles for each, the set of ids
  // seen should fill up, and the comparison below fails both for a street row that never came and
  // for a 1 or 2 that did.
  for (std::optional<int> id : {std::optional<int>{}, std::optional<int>{0}, std::optional<int>{9}})
    for (int i = 0; i < 100; ++i) {
      auto v = vehicle(id);
      seen.insert(v->id);
      EXPECT_EQ(v->data, hub::vehicle_def(v->id));
      v->destroy();
    }
  EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6, 7, 8}));
}

TEST(Vehicle, BuildsItsRowWithTheLightsBehindTheBody) {
  PropsEnv env;
  auto police = vehicle(2);
  auto lights = police->layer("lights"), back = police->layer("back");
  ASSERT_TRUE(lights && back);
  // Children with a lower index are drawn first, so the lights end up behind the body.
  EXPECT_LT(police->index_of(lights.get()), police->index_of(back.get()));
  auto body = police->item("body");
  ASSERT_TRUE(body);
  EXPECT_EQ(body->parent(), back.get());
  EXPECT_DOUBLE_EQ(body->width(), 228);
  EXPECT_DOUBLE_EQ(body->anchor_y(), 1);
  EXPECT_DOUBLE_EQ(body->x_scale(), -1);
  EXPECT_DOUBLE_EQ(body->y(), 1);
  auto wheel = police->item("wheel_back");
  EXPECT_DOUBLE_EQ(wheel->x(), 73);
  EXPECT_DOUBLE_EQ(wheel->y(), -20);
  EXPECT_EQ(back->index_of(police->item("wheel_back").get()), 2);

  // The light bar swaps its two images every 300 ms.
  auto l1 = police->item("lights_1"), l2 = police->item("lights_2");
  ASSERT_TRUE(l1 && l2);
  EXPECT_TRUE(l1->is_visible());
  EXPECT_FALSE(l2->is_visible());
  // 310 ms and then 610 ms: each stop lies 10 ms after a swap, at 300 and 600.
  env.advance(310);
  EXPECT_FALSE(l1->is_visible());
  EXPECT_TRUE(l2->is_visible());
  env.advance(300);
  EXPECT_TRUE(l1->is_visible());

  auto van = vehicle(1);
  EXPECT_FALSE(van->item("lights_1"));
  EXPECT_DOUBLE_EQ(van->item("body")->anchor_y(), 0.96);
  EXPECT_DOUBLE_EQ(van->item("body")->x_scale(), 1);
}

TEST(Vehicle, DriveTakesDistanceOverSpeedAndRollsTheWheelsByTheirCircumference) {
  PropsEnv env;
  auto car = vehicle(3, true);
  int done = 0;
  // 1000 units at 100 a second take 10 s. The clock stops half-way at 5 s, at 9.9 s with the
  // callback still due, and at 10.05 s when it has come.
  car->drive_to(1000, [&] { ++done; }, 100);
  EXPECT_EQ(car->direction, -1);  // driving right
  EXPECT_DOUBLE_EQ(car->layer("back")->x_scale(), -1);
  env.advance(5000);
  EXPECT_NEAR(car->x(), 500, 2);  // constant speed without easing
  env.advance(4900);
  EXPECT_EQ(done, 0);
  env.advance(150);
  EXPECT_EQ(done, 1);
  EXPECT_DOUBLE_EQ(car->x(), 1000);
  // Distance over circumference, for a wheel of radius 13.5: 1000 / 84.78 is about 11.8 turns. The
  // 6.28 has to be the same rounded value the drive uses, since a full 2 pi would move the angle
  // by some 2 degrees and the tolerance is 1e-6.
  const double turns = 1000 / (6.28 * 13.5);
  EXPECT_NEAR(turns, 11.8, 0.01);
  EXPECT_NEAR(car->item("wheel_front")->rotation(), -turns * 360, 1e-6);
  EXPECT_NEAR(car->item("wheel_back")->rotation(), -turns * 360, 1e-6);

  // Back to the left: faces the other way and rolls on from where the wheels stand.
  car->drive_to(500, {}, 100);
  EXPECT_EQ(car->direction, 1);
  env.advance(5100);
  // The second drive is half as long and adds half the turns with the same sign, -1 - 0.5 = -1.5.
  // The sign stays the same in both directions because the mirrored layer already reverses how the
  // turn looks.
  EXPECT_NEAR(car->item("wheel_front")->rotation(), -1.5 * turns * 360, 1e-6);
}

TEST(Vehicle, StoppingOrABadSpeedNeverLeavesAnEndlessDrive) {
  PropsEnv env;
  auto car = vehicle(4);
  int done = 0;
  car->drive_to(300, [&] { ++done; }, 100);
  env.advance(1000);
  car->drive_to(std::nullopt);  // stops where it is
  const double x = car->x();
  // The whole drive would have taken 3 s, so 5 s more would show any movement left; the stopped
  // drive must not report an arrival either.
  env.advance(5000);
  EXPECT_DOUBLE_EQ(car->x(), x);
  EXPECT_EQ(done, 0);

  // A speed of 0 or below counts as none: 90 to 110 units a second.
  for (double speed : {0.0, -50.0}) {
    auto v = vehicle(5);
    int arrived = 0;
    v->drive_to(100, [&] { ++arrived; }, speed);
    // At 90 to 110 units a second, 100 units take 909 to 1111 ms. So 900 ms is too early for any
    // speed in the range, and 1150 ms is late enough for all of them.
    env.advance(900);
    EXPECT_EQ(arrived, 0);
    env.advance(250);
    EXPECT_EQ(arrived, 1);
  }
}

TEST(Vehicle, SetDirectionTakesOnlyPlusOrMinusOne) {
  PropsEnv env;
  auto car = vehicle(6);
  // The valid values come first and fourth, each followed by ones to ignore: 0 and 2 must leave
  // the -1, and -7 must leave the 1, which is the state checked.
  for (int d : {-1, 0, 2, 1, -7}) car->set_direction(d);
  EXPECT_EQ(car->direction, 1);
  EXPECT_DOUBLE_EQ(car->layer("back")->x_scale(), 1);
  EXPECT_DOUBLE_EQ(car->layer("lights")->x_scale(), 1);
}

TEST(Vehicle, HonkBouncesFromItsScaleWithTwoHootsAndIgnoresARepeat) {
  PropsEnv env;
  auto car = vehicle(8);
  // A scale other than 1 shows that the bounce multiplies the vehicle's own scale: the peak in y
  // is 1.025 * 0.7 = 0.7175, and the end is 0.7 again, not 1.
  car->engine::DisplayObject::set_scale(0.7, 0.7);
  int done = 0;
  car->honk([&] { ++done; });
  car->honk([&] { done += 10; });  // ignored while honking
  EXPECT_TRUE(car->honking);
  env.advance(105);
  EXPECT_NEAR(car->y_scale(), 1.025 * 0.7, 1e-3);
  EXPECT_NEAR(car->x_scale(), 1.01 * 0.7, 1e-3);
  EXPECT_EQ(env.rec->count("delivery_horn"), 1);
  // Now at 360 ms, after the second hoot; the bounce is over by 420 ms.
  env.advance(255);
  EXPECT_EQ(env.rec->count("delivery_horn"), 2);
  env.advance(60);
  // Exactly 1: a repeat that was taken or queued would have added 10.
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(car->honking);
  EXPECT_NEAR(car->y_scale(), 0.7, 1e-9);
  EXPECT_NEAR(car->x_scale(), 0.7, 1e-9);
}
