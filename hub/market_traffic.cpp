// The street traffic: a timer sends the cars, each drives at a steady speed to the far side of
// the world and is removed there.
#include "hub/market_traffic.h"

#include "engine/core/engine.h"

namespace hub {

namespace {

constexpr int kFirstStreetRow = 3;

int draw(int lo, int hi) { return static_cast<int>(engine::engine().random().range(lo, hi)); }

}  // namespace

double lane_scale(int lane) { return 1 - 0.15 * (4 - lane); }

void Traffic::start_traffic(bool on) {
  world_.cancel_timer("traffic");
  if (!on || world_.is_destroyed()) return;
  // Half of a whole 4000 to 6000: 2000 to 3000 ms in steps of 0.5 ms.
  const double delay = draw(4000, 6000) / 2.0;
  std::weak_ptr<runtime::GameObject> w = world_.weak();
  world_.timers["traffic"] = engine::engine().timers().after(delay, [this, w] {
    auto world = w.lock();
    if (!world || world->is_destroyed()) return;
    world->timers.erase("traffic");
    spawn_car();
    start_traffic(true);
  });
}

std::shared_ptr<Vehicle> Traffic::spawn_car() {
  ++traffic_cnt;
  const std::string name = "car_" + std::to_string(traffic_cnt);
  const bool from_left = traffic_cnt % 2 != 0;
  const int lane = from_left ? draw(3, 4) : draw(1, 2);
  auto layer = world_.layer("traffic_lane_" + std::to_string(lane));
  if (!layer) return nullptr;
  VehicleParams p;
  p.id = draw(kFirstStreetRow, static_cast<int>(vehicles_def.size()));
  p.no_easing = true;
  p.x = from_left ? kCarLeftStart : kCarRightStart;
  p.group = layer.get();
  auto car = new_vehicle(p);
  car->engine::DisplayObject::set_scale(lane_scale(lane), lane_scale(lane));
  car->name = name;
  world_.items[name] = car;
  drive_car(car);
  return car;
}

void Traffic::drive_car(const std::shared_ptr<Vehicle>& car) {
  const double to = car->x() < 0 ? kCarRightStart : kCarLeftStart;
  std::weak_ptr<runtime::GameObject> w = world_.weak();
  car->drive_to(
      to,
      [w, name = car->name] {
        if (auto world = w.lock(); world && !world->is_destroyed()) world->destroy_item(name);
      },
      draw(120, 150));
}

}  // namespace hub
