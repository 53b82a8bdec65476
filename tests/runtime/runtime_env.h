#pragma once
// A fresh engine and fresh globals with the configuration of one store flavour.
#include "runtime/globals.h"
#include "runtime/settings.h"
#include "support/test_env.h"

struct RuntimeEnv : testenv::Fresh {
  explicit RuntimeEnv(const std::string& flavour = "play", bool debug = false) {
    runtime::reset_globals();
    runtime::settings::Environment e;
    e.targetPlatform = flavour;
    e.debug = debug;
    runtime::globals().mivoka_settings = runtime::settings::build(e);
  }
  ~RuntimeEnv() { runtime::reset_globals(); }
  runtime::json& settings() { return runtime::globals().mivoka_settings; }
  runtime::json& session() { return runtime::globals().session; }
  // Moves the epoch (and the app's clock) forward without running frames.
  void shift(double seconds) { engine::engine().manual_clock()->shift_epoch(seconds); }
};
