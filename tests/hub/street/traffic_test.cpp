// The street traffic: sides, lanes and scales of the cars in turn, the timer's rhythm, and
// the car's removal at the far end.
#include <gtest/gtest.h>

#include "street_env.h"

namespace {

int lane_of(const StreetEnv& env, const engine::DisplayObject& car) {
  for (int l = 1; l <= 4; ++l)
    if (car.parent() == env.world->layer("traffic_lane_" + std::to_string(l)).get()) return l;
  // Zero marks a car outside the four lanes; it would enter a lane set and fail the comparison at
  // the end.
  return 0;
}

}  // namespace

TEST(Traffic, CarsAlternateSidesWithTheirLanesAndScales) {
  StreetEnv env;
  std::set<int> lanes_left, lanes_right, kinds;
  // Thirty cars a side give both lanes and all six kinds room to turn up. The clock stands still
  // meanwhile, so no car leaves.
  for (int n = 1; n <= 60; ++n) {
    SCOPED_TRACE(n);
    auto car = env.traffic->spawn_car();
    ASSERT_TRUE(car);
    EXPECT_EQ(car->name, "car_" + std::to_string(n));
    EXPECT_EQ(env.world->item(car->name), car);
    const bool from_left = n % 2 == 1;  // the first comes from the left
    EXPECT_DOUBLE_EQ(car->x(), from_left ? -200 : 2480);
    // The sign is not the heading: a car from the left drives towards larger x with direction -1.
    EXPECT_EQ(car->direction, from_left ? -1 : 1);
    const int lane = lane_of(env, *car);
    (from_left ? lanes_left : lanes_right).insert(lane);
    EXPECT_DOUBLE_EQ(car->x_scale(), hub::lane_scale(lane));
    EXPECT_DOUBLE_EQ(car->y_scale(), hub::lane_scale(lane));
    EXPECT_TRUE(car->opts.no_easing);
    kinds.insert(car->id);
  }
  EXPECT_EQ(lanes_left, (std::set<int>{3, 4}));
  EXPECT_EQ(lanes_right, (std::set<int>{1, 2}));
  EXPECT_EQ(kinds, (std::set<int>{3, 4, 5, 6, 7, 8}));
  const double scales[] = {0.55, 0.7, 0.85, 1};
  // The scale grows by 0.15 a lane: lane 3 has 0.55 + 2 * 0.15 = 0.85.
  for (int l = 1; l <= 4; ++l) EXPECT_NEAR(hub::lane_scale(l), scales[l - 1], 1e-12);
}

TEST(Traffic, ACarCrossesAtOneHundredTwentyToOneHundredFiftyAndIsGoneAtTheFarEnd) {
  StreetEnv env;
  auto car = env.traffic->spawn_car();
  std::weak_ptr<hub::Vehicle> w = car;
  // The test must give up its own pointer, or the weak one could not expire when the car is
  // removed.
  car.reset();
  // 2680 units: 17.9 s at 150, 22.3 s at 120.
  env.advance(17800);
  ASSERT_FALSE(w.expired());
  const double x = w.lock()->x();
  EXPECT_GT(x, -200 + 120 * 17.7);
  EXPECT_LT(x, -200 + 150 * 17.9);
  // This makes 22.4 s in all, just past the slowest crossing.
  env.advance(4600);
  EXPECT_TRUE(w.expired());
  EXPECT_FALSE(env.world->item("car_1"));
}

TEST(Traffic, TheTimerSendsACarEveryTwoToThreeSecondsUntilStopped) {
  StreetEnv env;
  env.traffic->start_traffic(true);
  env.advance(1990);
  EXPECT_EQ(env.traffic->traffic_cnt, 0);
  // At 3.01 s the longest wait is over, but two of the shortest would need 4 s, so exactly one car
  // has come.
  env.advance(1020);
  EXPECT_EQ(env.traffic->traffic_cnt, 1);
  env.advance(30000);
  const int n = env.traffic->traffic_cnt;
  // Waits of 3 s send 10 cars and waits of 2 s send 15; with one to spare either way, n lies
  // between 10 and 17.
  EXPECT_GE(n, 1 + 30000 / 3000 - 1);
  EXPECT_LE(n, 1 + 30000 / 2000 + 1);
  env.traffic->start_traffic(false);
  env.advance(10000);
  EXPECT_EQ(env.traffic->traffic_cnt, n);
  // The world's teardown takes every car with it.
  env.traffic->start_traffic(true);
  // The timer is armed at this point, so one that outlived the world would raise the count within
  // the next 5 s.
  env.world->destroy();
  env.advance(5000);
  EXPECT_EQ(env.traffic->traffic_cnt, n);
}
