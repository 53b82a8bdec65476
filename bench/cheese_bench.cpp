// The cheese game's costs on the software GL renderer:
//   BM_CheeseCreate        building the game object (layers, sky, basket, hand, two rows).
//   BM_CheeseBusiestFrame  CPU time to submit its busiest frame: eight gradient bands with their
//                          additive silhouettes, five rows and two crumb bursts in the air;
//                          reports the frame's draw calls.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/app/window.h"
#include "engine/core/engine.h"
#include "engine/display/display.h"
#include "engine/render/capture.h"
#include "engine/render/stage_renderer.h"
#include "minigames/minigame_cheese.h"
#include "runtime/globals.h"

namespace {

namespace r = engine::render;
using minigames::cheese::CheeseGame;

std::shared_ptr<CheeseGame> build() {
  auto game = shell::new_minigame<CheeseGame>(&engine::stage().scenes_layer(), "minigame_cheese",
                                              nlohmann::json::object());
  return std::static_pointer_cast<CheeseGame>(game);
}

void BM_CheeseCreate(benchmark::State& state) {
  engine::Engine::reset(true);
  runtime::reset_globals();
  for (auto _ : state) {
    auto game = build();
    state.PauseTiming();
    game->destroy();
    engine::engine().advance(20);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CheeseCreate)->Unit(benchmark::kMillisecond);

void BM_CheeseBusiestFrame(benchmark::State& state) {
  engine::Engine::reset(true);
  runtime::reset_globals();
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  engine::app::WindowDef def;
  def.headless = true;
  def.width = 960;
  def.height = 640;
  auto window = engine::app::Window::open(def);
  if (!window) return state.SkipWithError("no GL ES context");
  auto renderer = std::make_unique<r::Renderer>(window->gl_major());
  auto stage = std::make_unique<r::StageRenderer>(*renderer);
  r::install_display_providers();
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
  auto draw = [&] {
    renderer->begin_frame(r::StageRenderer::viewport_of(engine::screen()));
    stage->draw_stage();
    renderer->end_frame();
  };
  draw();
  for (auto _ : state) draw();
  state.counters["draw_calls"] = renderer->stats().draw_calls;
  game->destroy();
  stage.reset();
  renderer.reset();
}
BENCHMARK(BM_CheeseBusiestFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
