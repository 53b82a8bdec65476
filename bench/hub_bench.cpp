// The hub's costs on a headless stage: building the view with its whole world (layers, scenery,
// doors, board, props, stacks and station icons, the loops started), and a frame of the started
// world with its crowd, without and with drawing.
#include <benchmark/benchmark.h>

#include "bench/minigame_bench.h"
#include "engine/app/headless.h"
#include "engine/core/engine.h"
#include "hub/market.h"
#include "hub/market_view.h"
#include "runtime/globals.h"
#include "runtime/settings.h"
#include "runtime/sounds.h"
#include "tests/support/headless_view.h"

namespace {

void BM_HubWorldBuild(benchmark::State& st) {
  engine::app::Headless app(480, 320);
  bench_globals();
  auto visit = std::make_shared<hub::scene_game::Visit>();
  visit->metrics = hub::scene_game::take_metrics();
  bench_builds(st, [&visit] {
    hub::MarketViewParams p;
    p.visit = visit;
    p.group = &engine::stage().root();
    return hub::new_market_view(p);
  });
  runtime::reset_globals();
}
BENCHMARK(BM_HubWorldBuild)->Unit(benchmark::kMillisecond);

// The started world (three shoppers, two of them asking) with two more walking in from the
// street: five shoppers, the traffic and the loops. One iteration is one frame on the manual
// clock: timers, tweens, the shoppers' rigs posing and the street volume, no drawing; 600 frames.
struct HubWorld {
  std::shared_ptr<hub::MarketView> view;
  explicit HubWorld(double window_w, double window_h) {
    engine::stage().set_window_size(window_w, window_h);
    runtime::reset_globals();
    runtime::globals().mivoka_settings = runtime::settings::build(runtime::settings::Environment{});
    runtime::globals().session = {{"sound", true}, {"music", false}};
    runtime::sounds::set_audio(std::make_shared<runtime::sounds::VirtualAudio>());
    runtime::sounds::load();
    engine::engine().random().seed(5);
    auto visit = std::make_shared<hub::scene_game::Visit>();
    visit->metrics = hub::scene_game::take_metrics();
    hub::MarketViewParams p;
    p.visit = visit;
    p.group = &engine::stage().root();
    view = hub::new_market_view(p);
    view->set_position(1400);
    auto world = view->market();
    world->start(nlohmann::json::object());
    world->spawn_shopper();
    world->spawn_shopper();
  }
  ~HubWorld() {
    view->destroy();
    runtime::reset_globals();
  }
  int shoppers() const { return static_cast<int>(view->market()->shoppers.size()); }
};

void BM_HubFrame(benchmark::State& st) {
  engine::app::Headless app(480, 320);
  HubWorld world(480, 320);
  for (auto _ : st) app.advance(1000.0 / 60);
  st.counters["shoppers"] = world.shoppers();
}
BENCHMARK(BM_HubFrame)->Iterations(600)->Unit(benchmark::kMicrosecond);

// The same frames each drawn on the software GL renderer and finished (wall clock), as the
// render benchmark's finished frame.
void BM_HubFrameDrawn(benchmark::State& st) {
  engine::Engine::reset(true);
  testenv::HeadlessView view(960, 640);
  if (!view.ok()) return st.SkipWithError("no GL ES context");
  {
    HubWorld world(960, 640);
    auto frame = [&] {
      engine::engine().advance(1000.0 / 60);
      view.draw();
    };
    frame();
    for (auto _ : st) {
      frame();
      glFinish();
    }
    st.counters["draw_calls"] = view.renderer->stats().draw_calls;
    st.counters["vertices"] = view.renderer->stats().vertices;
    st.counters["shoppers"] = world.shoppers();
  }
}
BENCHMARK(BM_HubFrameDrawn)->Iterations(600)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
