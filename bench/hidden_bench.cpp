// Costs of the hidden-object minigame, headless:
//   BM_HiddenGameCreate  building the game object (frame, list, trolley and the stocked wall).
//   BM_HiddenWallBuild   the wall alone: three panels and about a hundred products with their
//                        listeners, stocked around ten listed products.
//   BM_HiddenDragFrame   one frame of a finger dragging the wall back and forth (the move, the
//                        clamp and the frame's update).
#include <algorithm>
#include <cmath>

#include "bench/minigame_bench.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "minigames/minigame_hidden.h"

namespace {

namespace mh = minigames::hidden;

void BM_HiddenGameCreate(benchmark::State& st) {
  bench_game_create<mh::HiddenGame>(st, "minigame_hidden");
}
BENCHMARK(BM_HiddenGameCreate)->Unit(benchmark::kMillisecond);

struct Stage {
  engine::app::Headless app{480, 320};
  Stage() {
    runtime::reset_globals();
    runtime::globals().mivoka_settings =
        runtime::settings::build(runtime::settings::Environment{});
    runtime::sounds::set_audio(std::make_shared<runtime::sounds::VirtualAudio>());
    runtime::sounds::load();
  }
  ~Stage() { runtime::reset_globals(); }
};

std::shared_ptr<mh::Shelves> new_wall() {
  mh::ShelvesParams p;
  p.group = &engine::stage().root();
  p.x = mh::screen().left;
  auto wall = mh::new_shelves(p);
  wall->load_items({3, 9, 14, 21, 28, 33, 40, 47, 52, 61});
  return wall;
}

void BM_HiddenWallBuild(benchmark::State& st) {
  Stage s;
  double products = 0;
  for (auto _ : st) {
    auto wall = new_wall();
    st.PauseTiming();
    products += static_cast<double>(wall->slider()->num_children() - mh::kPanels);
    wall->destroy();
    wall.reset();
    s.app.advance(1000.0 / 60);
    st.ResumeTiming();
  }
  st.counters["products"] = products / static_cast<double>(st.iterations());
}
BENCHMARK(BM_HiddenWallBuild)->Unit(benchmark::kMillisecond);

void BM_HiddenDragFrame(benchmark::State& st) {
  Stage s;
  auto wall = new_wall();
  engine::input().touch(engine::TouchPhase::Began, 0, 240, 300);
  int frame = 0;
  double lo = 0, hi = -mh::kWallLength;
  for (auto _ : st) {
    engine::input().touch(engine::TouchPhase::Moved, 0, 240 + 200 * std::sin(frame * 0.05), 300);
    s.app.advance(1000.0 / 60);
    ++frame;
    lo = std::min(lo, wall->slider()->x());
    hi = std::max(hi, wall->slider()->x());
  }
  st.counters["slider_span"] = hi - lo;  // the wall did follow the finger
  engine::input().touch(engine::TouchPhase::Ended, 0, 240, 300);
  wall->destroy();
}
BENCHMARK(BM_HiddenDragFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
