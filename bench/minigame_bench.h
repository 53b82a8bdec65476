#pragma once
// The cost of building one minigame's object: made on a headless stage with the settings and a
// silent sound module, then torn down again, round after round (only the making is timed).
#include <benchmark/benchmark.h>

#include "engine/app/headless.h"
#include "engine/core/engine.h"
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

// Times make() round after round; each object it makes is destroyed, and a frame runs, before
// the next round (neither timed).
template <class Make>
void bench_builds(benchmark::State& st, Make make) {
  for (auto _ : st) {
    auto made = make();
    benchmark::DoNotOptimize(made.get());
    st.PauseTiming();
    made->destroy();
    made.reset();
    engine::engine().advance(1000.0 / 60);
    st.ResumeTiming();
  }
}

template <class Game>
void bench_game_create(benchmark::State& st, const char* scene) {
  engine::app::Headless app(480, 320);
  bench_globals();
  bench_builds(st, [scene] {
    return shell::new_minigame<Game>(&engine::stage().root(), scene, nlohmann::json::object());
  });
  runtime::reset_globals();
}
