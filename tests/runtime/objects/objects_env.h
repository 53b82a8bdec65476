#pragma once
// A fresh engine and globals with a silent mixer whose every sound lasts a set time, the session
// switched on, and the sound module loaded as the start-up loads it.
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "runtime/runtime_env.h"
#include "runtime/sounds.h"

struct ObjectsEnv : RuntimeEnv {
  std::shared_ptr<runtime::sounds::VirtualAudio> audio;
  explicit ObjectsEnv(double sound_ms = 100, bool debug = false, bool load_sounds = true)
      : RuntimeEnv("play", debug) {
    audio = std::make_shared<runtime::sounds::VirtualAudio>();
    audio->length_of = [sound_ms](const std::string&) { return sound_ms; };
    runtime::sounds::set_audio(audio);
    session() = {{"sound", true}, {"music", true}};
    if (load_sounds) runtime::sounds::load();
  }
  void advance(double ms) { engine::engine().advance(ms); }
  // Time since this environment's engine started.
  double engine_ms() const { return engine::engine().now_ms() - start_ms; }
  double start_ms = engine::engine().now_ms();
  runtime::sounds::Module& sounds() { return *runtime::sounds::module(); }
};
