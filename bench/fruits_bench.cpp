// Costs of the fruit slicing minigame, headless on the software GL renderer:
//   BM_FruitsCreate      building the game object (layers, buttons, bar, background, walls).
//   BM_FruitsLevel10     one frame at level 10 under a continuous swipe: the frame's update
//                        (input, timers, physics, tweens, particles) and the render's submit.
// The frame benchmark reports draw calls and what was on screen per frame; "/crowded" throws
// three times as fast, for about a dozen items and two dozen halves at once.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "bench/minigame_bench.h"
#include "engine/app/headless.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/particles/particles.h"
#include "minigames/minigame_fruits.h"
#include "runtime/globals.h"
#include "tests/support/headless_view.h"

namespace {

using minigames::fruits::FruitsGame;

struct Rig {
  std::unique_ptr<engine::app::Headless> app;
  std::unique_ptr<testenv::HeadlessView> view;
};

Rig& rig() {
  static Rig s;
  if (s.app) return s;
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  s.app = std::make_unique<engine::app::Headless>(480, 320);
  bench_globals();
  s.view = std::make_unique<testenv::HeadlessView>(480, 320);
  if (!s.view->ok()) return s;
  engine::particles::start_auto_update();
  return s;
}

std::shared_ptr<FruitsGame> new_game() {
  return std::static_pointer_cast<FruitsGame>(shell::new_minigame<FruitsGame>(
      &engine::stage().scenes_layer(), "minigame_fruits", nlohmann::json::object()));
}

void BM_FruitsCreate(benchmark::State& state) {
  Rig& s = rig();
  if (!s.view->ok()) return state.SkipWithError("no GL ES context");
  bench_builds(state, new_game);
}
BENCHMARK(BM_FruitsCreate)->Unit(benchmark::kMillisecond);

void BM_FruitsLevel10(benchmark::State& state) {
  Rig& s = rig();
  if (!s.view->ok()) return state.SkipWithError("no GL ES context");
  auto g = new_game();
  g->enable(true);
  // The level's own interval, or throws three times as fast for a crowded screen.
  const double spawn_time = state.range(0) ? 130 : 400;
  int frame = 0;
  // Back and forth across the lanes, a long step a frame, as a child's finger goes.
  auto step = [&] {
    // Kept at level 10 and short of the end, so the throws go on for ever.
    g->slice_count = 46;
    g->current_level = 10;
    g->spawn_time = spawn_time;
    // Touches come a little faster than frames: three moves every two frames, high on the
    // screen where only part of the throws pass.
    for (int k = 0; k < 1 + frame % 2; ++k) {
      const double t = frame + 0.5 * k;
      const double x = 240 + 200 * std::sin(t * 0.35);
      const double y = 90 + 40 * std::sin(t * 0.05);
      engine::input().touch(engine::TouchPhase::Moved, 0, x, y);
    }
    s.app->advance(1000.0 / 60);
    s.view->draw();
    ++frame;
  };
  engine::input().touch(engine::TouchPhase::Began, 0, 40, 140);
  for (int i = 0; i < 60 * 4; ++i) step();  // a steady state first
  double items = 0, halves = 0, trail = 0;
  for (auto _ : state) {
    step();
    for (const auto& c : g->layer("game_layer")->children())
      (c->data.contains("sliced_index") ? halves : items) += 1;
    trail += static_cast<double>(g->trail_pieces.size());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["draw_calls"] = s.view->renderer->stats().draw_calls;
  state.counters["items"] = items / n;
  state.counters["halves"] = halves / n;
  state.counters["trail_pieces"] = trail / n;
  state.counters["particles"] = static_cast<double>(engine::particles::live_count());
  int emitters = 0;
  for (const auto& f : minigames::fruits::fruits_def)
    emitters += engine::particles::find_emitter("E_ItemCut_" + std::string(f.name)) != nullptr;
  state.counters["emitters"] = emitters;
  engine::input().touch(engine::TouchPhase::Ended, 0, 40, 140);
  g->destroy();
}
BENCHMARK(BM_FruitsLevel10)->ArgName("crowded")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
