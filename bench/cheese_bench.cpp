// The cheese game's costs on the software GL renderer:
//   BM_CheeseCreate        building the game object (layers, sky, basket, hand, two rows).
//   BM_CheeseBusiestFrame  CPU time to submit its busiest frame: eight gradient bands with their
//                          additive silhouettes, five rows and two crumb bursts in the air;
//                          reports the frame's draw calls.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/minigame_bench.h"
#include "engine/core/engine.h"
#include "engine/display/display.h"
#include "minigames/minigame_cheese.h"
#include "runtime/globals.h"
#include "tests/support/headless_view.h"

namespace {

using minigames::cheese::CheeseGame;

std::shared_ptr<CheeseGame> build() {
  auto game = shell::new_minigame<CheeseGame>(&engine::stage().scenes_layer(), "minigame_cheese",
                                              nlohmann::json::object());
  return std::static_pointer_cast<CheeseGame>(game);
}

void BM_CheeseCreate(benchmark::State& state) {
  engine::Engine::reset(true);
  runtime::reset_globals();
  bench_builds(state, build);
}
BENCHMARK(BM_CheeseCreate)->Unit(benchmark::kMillisecond);

void BM_CheeseBusiestFrame(benchmark::State& state) {
  engine::Engine::reset(true);
  runtime::reset_globals();
  testenv::HeadlessView view(960, 640);
  if (!view.ok()) return state.SkipWithError("no GL ES context");
  engine::stage().set_window_size(960, 640);
  auto game = build();
  game->enable(true);
  // Three more rows on the stack, then a drop's two side bursts and its block crumbs.
  for (int i = 0; i < 3; ++i) {
    game->newest += 1;
    game->spawn_blocks(true)->set_y(267 - 42 * i);
  }
  for (int slot = 1; slot <= 5; ++slot) game->init_drop_particles(true, 1, slot, 108 + 66 * (slot - 1), 267);
  game->init_drop_side_particles(true, 1, 1, 75, 267);
  game->init_drop_side_particles(true, 1, 2, 405, 267);
  engine::engine().advance(100);
  view.draw();
  for (auto _ : state) view.draw();
  state.counters["draw_calls"] = view.renderer->stats().draw_calls;
  game->destroy();
  view.drop_renderers();
}
BENCHMARK(BM_CheeseBusiestFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
