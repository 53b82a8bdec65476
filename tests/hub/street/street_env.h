#pragma once
// A stand-in world for the thief run and the traffic: a game object with the lanes they use,
// scrolled like the market view, under a screen with the layers front and quick_icons.
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "hub/market_bad_boy.h"
#include "hub/market_traffic.h"
#include "runtime/objects/objects_env.h"

struct StreetEnv : ObjectsEnv {
  runtime::GameObjectPtr screen = runtime::new_object();
  runtime::GameObjectPtr world;
  std::unique_ptr<hub::ThiefRun> run;
  std::unique_ptr<hub::Traffic> traffic;
  std::vector<std::shared_ptr<engine::DisplayObject>> listened;

  explicit StreetEnv(double world_x = 0) : ObjectsEnv(300, true) {
    auto back = screen->add_layer("back");
    screen->add_layer("front");
    screen->add_layer("quick_icons");
    world = runtime::new_object({}, back.get());
    world->set_x(world_x);
    const std::pair<const char*, double> lanes[] = {
        {"traffic_lane_1", 37}, {"traffic_lane_2", 50}, {"traffic_lane_3", 65},
        {"traffic_lane_4", 80}, {"shopping_lane_3", 155}};
    for (auto [name, y] : lanes) world->add_layer(name)->set_y(y);
    hub::ThiefScreen s;
    std::weak_ptr<runtime::GameObject> ws = screen;
    s.layer = [ws](const std::string& n) {
      auto sc = ws.lock();
      return sc ? sc->layer(n) : nullptr;
    };
    s.listen = [this](const std::shared_ptr<engine::DisplayObject>& t) { listened.push_back(t); };
    run = std::make_unique<hub::ThiefRun>(*world, s);
    traffic = std::make_unique<hub::Traffic>(*world);
  }
  ~StreetEnv() {
    screen->destroy();
  }
  // Seeds the random source so that the next run takes that route.
  static void route(bool from_right) {
    for (uint64_t s = 1;; ++s) {
      engine::Random r(s);
      if ((r.range(1, 2) == 1) == from_right) {
        engine::engine().random().seed(s);
        return;
      }
    }
  }
  double clock() const { return runtime::globals().session.value(hub::kThiefClock, -1.0); }
  double now() const { return std::floor(engine::engine().epoch_seconds()); }
};
