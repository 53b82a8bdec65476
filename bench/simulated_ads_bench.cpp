// The simulated rewarded video's cost:
//   BM_SimulatedRewardedFrame one frame (advance, submit, draw on the software GL renderer) of the
//                             rewarded creative between 2.5 s and 2.9 s after it opened, when its
//                             bursts have made about 500 tweened shapes. The creative is opened
//                             again (untimed) whenever it gets older than that.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "engine/core/engine.h"
#include "lib_ads/simulated_ads.h"
#include "runtime/globals.h"
#include "runtime/settings.h"
#include "tests/support/headless_view.h"

namespace {

void BM_SimulatedRewardedFrame(benchmark::State& state) {
  engine::Engine::reset(true);
  runtime::reset_globals();
  runtime::globals().mivoka_settings = runtime::settings::build(runtime::settings::Environment{});
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  testenv::HeadlessView view;
  if (!view.ok()) return state.SkipWithError("no GL ES context");
  engine::stage().set_window_size(480, 320);
  constexpr double kFrame = 1000.0 / 60;
  auto frame = [&] {
    engine::engine().advance(kFrame);
    view.draw();
  };
  std::shared_ptr<lib_ads::SimulatedCreative> creative;
  double opened = 0;
  auto reopen = [&] {
    if (creative) creative->finish(true);
    creative = lib_ads::open_simulated_creative("rewarded_video", {{"provider", "admob"}});
    opened = engine::engine().now_ms();
    while (engine::engine().now_ms() - opened < 2500) engine::engine().advance(kFrame);
    frame();
  };
  reopen();
  double shapes = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    if (engine::engine().now_ms() - opened > 2900) {
      state.PauseTiming();
      reopen();
      state.ResumeTiming();
    }
    frame();
    shapes += creative->layer("content")->num_children();
    ++frames;
  }
  state.counters["shapes"] = frames ? shapes / frames : 0;
  state.counters["draw_calls"] = view.renderer->stats().draw_calls;
  creative->finish(true);
  view.drop_renderers();
  runtime::reset_globals();
}
BENCHMARK(BM_SimulatedRewardedFrame)->Unit(benchmark::kMillisecond);

}  // namespace
