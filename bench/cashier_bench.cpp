// Costs of the cashier minigame, headless on the software GL renderer:
//   BM_CashierCreate        building the game object (layers, buttons, background, shopper,
//                           belt with its articles, register with keys and drawer, scanner).
//   BM_CashierBusiestFrame  one frame with the shopper animating, the belt advancing and a money
//                           piece dragged over the counter: the frame's update and the render's
//                           submit; reports the frame's draw calls.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "bench/minigame_bench.h"
#include "engine/app/headless.h"
#include "engine/input/input.h"
#include "minigames/minigame_cashier.h"
#include "tests/support/headless_view.h"

namespace {

using minigames::cashier::CashierGame;

void BM_CashierCreate(benchmark::State& st) { bench_game_create<CashierGame>(st, "minigame_cashier"); }
BENCHMARK(BM_CashierCreate)->Unit(benchmark::kMillisecond);

void BM_CashierBusiestFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  engine::app::Headless app(480, 320);
  bench_globals();
  testenv::HeadlessView view;
  if (!view.ok()) return state.SkipWithError("no GL ES context");

  auto game = std::static_pointer_cast<CashierGame>(shell::new_minigame<CashierGame>(
      &engine::stage().scenes_layer(), "minigame_cashier", {{"character_id", 3}}));
  game->enable(true);
  // The cash of a large total lies on the counter; the smallest piece is held.
  game->total_price = 99;
  game->prepare_money();
  app.advance(1500);
  auto piece = game->item(game->money.back());
  const auto at = engine::app::Headless::centre_of(*piece);
  engine::input().touch(engine::TouchPhase::Began, 0, at.x, at.y);
  int frame = 0;
  auto step = [&] {
    auto belt = game->belt();
    if (!belt->is_moving) belt->move(250);
    if (frame % 90 == 0) game->animate("wave");
    engine::input().touch(engine::TouchPhase::Moved, 0, 240 + 120 * std::sin(frame * 0.1),
                          180 + 40 * std::sin(frame * 0.07));
    app.advance(1000.0 / 60);
    view.draw();
    ++frame;
  };
  for (int i = 0; i < 120; ++i) step();
  for (auto _ : state) step();
  state.counters["draw_calls"] = view.renderer->stats().draw_calls;
  engine::input().touch(engine::TouchPhase::Ended, 0, at.x, at.y);
  game->destroy();
  game.reset();
  view.drop_renderers();
  runtime::reset_globals();
}
BENCHMARK(BM_CashierBusiestFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
