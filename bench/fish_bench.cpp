// Cost of building the fish brick breaker's object: the frame's layers and corner buttons, the
// play field, the paddle and the waiting ball with their bodies, and the blocks of a drawn
// layout, torn down again each round.
#include <benchmark/benchmark.h>

#include "engine/app/headless.h"
#include "minigames/minigame_fish.h"
#include "runtime/globals.h"
#include "runtime/settings.h"
#include "runtime/sounds.h"

namespace {

void BM_FishGameCreate(benchmark::State& st) {
  engine::app::Headless app(480, 320);
  runtime::reset_globals();
  runtime::globals().mivoka_settings = runtime::settings::build(runtime::settings::Environment{});
  runtime::globals().session = {{"sound", true}, {"music", false}};
  runtime::sounds::set_audio(std::make_shared<runtime::sounds::VirtualAudio>());
  runtime::sounds::load();
  for (auto _ : st) {
    auto game = shell::new_minigame<minigames::minigame_fish::FishGame>(
        &engine::stage().root(), "minigame_fish", nlohmann::json::object());
    benchmark::DoNotOptimize(game.get());
    st.PauseTiming();
    game->destroy();
    game.reset();
    app.advance(1000.0 / 60);
    st.ResumeTiming();
  }
  runtime::reset_globals();
}
BENCHMARK(BM_FishGameCreate)->Unit(benchmark::kMillisecond);

}  // namespace
