// Frame cost of a world of 60 bodies piled in a box, kept awake so that every step solves
// their contacts; each body has a contact listener.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/display/display.h"
#include "engine/physics/physics.h"

using namespace engine;
namespace ph = engine::physics;

// The pile is built and left to settle before the loop, so the timing covers steps of a formed
// heap and not the fall. The listeners hold a reference to the local contacts and must not fire
// once this function has returned.
static void BM_WorldOf60BodiesWithContacts(benchmark::State& state) {
  Engine::reset(true);
  ph::set_gravity(0, 9.8);
  ph::start();
  auto layer = display::new_group(&stage().scenes_layer());
  auto wall = [&](double x, double y, double w, double h) {
    auto r = display::new_rect(layer.get(), x, y, w, h);
    ph::BodyDef def;
    def.type = ph::BodyType::Static;
    ph::add_body(*r, def);
  };
  // Floor with its top edge at y = 300, then side walls with inner edges at x = 20 and x = 460.
  wall(240, 310, 480, 20);
  wall(10, 160, 20, 320);
  wall(470, 160, 20, 320);
  long contacts = 0;
  for (int i = 0; i < 60; ++i) {
    // Five rows of twelve, 30 apart: with bodies 24 wide, neighbours start 6 apart and don't
    // overlap. Body 13 starts at x = 90, y = 70.
    double x = 60 + (i % 12) * 30, y = 40 + (i / 12) * 30;
    std::shared_ptr<DisplayObject> o;
    ph::BodyDef def;
    def.sleeping_allowed = false;
    if (i % 2) {
      o = display::new_circle(layer.get(), x, y, 12);
      def.fixtures = {ph::circle_fixture(12)};
    } else {
      o = display::new_rect(layer.get(), x, y, 24, 24);
    }
    ph::add_body(*o, def);
    ph::add_collision_listener(*o, [&contacts](const ph::CollisionEvent&) {
      ++contacts;
      return false;
    });
  }
  Engine::get().advance(2000);  // let the pile form
  for (auto _ : state) Engine::get().advance(Engine::kFrameMs);
  state.counters["bodies"] = static_cast<double>(ph::body_count());
  // This total includes the settling time and grows with the iteration count, so it is not a
  // figure per frame.
  state.counters["contact_events"] = static_cast<double>(contacts);
  Engine::reset(true);
}
BENCHMARK(BM_WorldOf60BodiesWithContacts)->Unit(benchmark::kMillisecond);
