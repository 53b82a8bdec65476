// The cost of building the hub's view with its whole world (layers, scenery, doors, board, props,
// stacks and station icons, the loops started) on a headless stage; only the making is timed.
#include <benchmark/benchmark.h>

#include "bench/minigame_bench.h"
#include "engine/app/headless.h"
#include "hub/market_view.h"
#include "runtime/globals.h"
#include "runtime/settings.h"
#include "runtime/sounds.h"

namespace {

void BM_HubWorldBuild(benchmark::State& st) {
  engine::app::Headless app(480, 320);
  bench_globals();
  auto visit = std::make_shared<hub::scene_game::Visit>();
  visit->metrics = hub::scene_game::take_metrics();
  for (auto _ : st) {
    hub::MarketViewParams p;
    p.visit = visit;
    p.group = &engine::stage().root();
    auto view = hub::new_market_view(p);
    benchmark::DoNotOptimize(view.get());
    st.PauseTiming();
    view->destroy();
    view.reset();
    app.advance(1000.0 / 60);
    st.ResumeTiming();
  }
  runtime::reset_globals();
}
BENCHMARK(BM_HubWorldBuild)->Unit(benchmark::kMillisecond);

}  // namespace
