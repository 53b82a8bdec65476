#pragma once
// The street traffic of the market world: every two to three seconds a car or lorry drives
// along the road behind the shop, from alternate sides, on one of four lanes at its depth.
#include <memory>
#include <string>

#include "hub/market_items.h"
#include "runtime/lib_object.h"

namespace hub {

inline constexpr double kCarLeftStart = -200;   // car_margin outside the left end
inline constexpr double kCarRightStart = 2480;  // car_margin outside the right end (2280)

// A car lane's drawing scale: 1 on the nearest lane 4, 0.15 less on each lane further off.
double lane_scale(int lane);

// The traffic of one world. It lives as long as the world (it is a part of it) and keeps its
// timer "traffic", its cars "car_<n>" and their drives in the world's registries, so the
// world's teardown ends them all.
class Traffic {
 public:
  // The world with the layers traffic_lane_1 to traffic_lane_4.
  explicit Traffic(runtime::GameObject& world) : world_(world) {}
  // The running number behind the cars' names.
  int traffic_cnt = 0;
  // Starts (true) or stops the car timer.
  void start_traffic(bool on);
  // Sends one car now; the first comes from the left.
  std::shared_ptr<Vehicle> spawn_car();

 private:
  runtime::GameObject& world_;
  void drive_car(const std::shared_ptr<Vehicle>& car);
};

}  // namespace hub
