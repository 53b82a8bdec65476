#pragma once
// The cost of building one minigame's object: made on a headless stage with the settings and a
// silent sound module, then torn down again, round after round (only the making is timed).
#include <benchmark/benchmark.h>

#include "engine/app/headless.h"
#include "runtime/globals.h"
#include "runtime/settings.h"
#include "runtime/sounds.h"
#include "shell/minigame_scene.h"

// The app's globals as a game finds them: the built settings, sound on, music off, and a silent
// sound module.
inline void bench_globals() {
  runtime::reset_globals();
  runtime::globals().mivoka_settings = runtime::settings::build(runtime::settings::Environment{});
  runtime::globals().session = {{"sound", true}, {"music", false}};
  runtime::sounds::set_audio(std::make_shared<runtime::sounds::VirtualAudio>());
  runtime::sounds::load();
}

template <class Game>
void bench_game_create(benchmark::State& st, const char* scene) {
  engine::app::Headless app(480, 320);
  bench_globals();
  for (auto _ : st) {
    auto game = shell::new_minigame<Game>(&engine::stage().root(), scene, nlohmann::json::object());
    benchmark::DoNotOptimize(game.get());
    st.PauseTiming();
    game->destroy();
    game.reset();
    app.advance(1000.0 / 60);
    st.ResumeTiming();
  }
  runtime::reset_globals();
}
