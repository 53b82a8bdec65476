// Frame costs of the engine core: running tweens, armed timers, and one busy frame.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace {
// A tween target with three plain doubles and no display object behind it, so the runs measure the
// engine and not drawing. An unknown name gives nullopt on reading and false on writing.
struct Props : engine::PropertyTarget {
  double x = 0, y = 0, alpha = 1;
  std::optional<double> get_property(std::string_view n) const override {
    if (n == "x") return x;
    if (n == "y") return y;
    if (n == "alpha") return alpha;
    return std::nullopt;
  }
  bool set_property(std::string_view n, double v) override {
    if (n == "x") x = v;
    else if (n == "y") y = v;
    else if (n == "alpha") alpha = v;
    else return false;
    return true;
  }
};

// Sends x and y to the same end value over 1000 ms and back again, repeating, so the tweens are
// still at work however many frames the benchmark asks for.
engine::TweenParams looping(double to) {
  engine::TweenParams p;
  p.props = {{"x", to}, {"y", to}};
  p.time = 1000;
  p.iterations = -1;
  p.yoyo = true;
  p.easing = "inOutQuad";
  return p;
}

void BM_Tweens5000(benchmark::State& st) {
  auto& e = engine::Engine::reset(true);
  std::vector<std::shared_ptr<Props>> targets;
  for (int i = 0; i < 5000; ++i) {
    targets.push_back(std::make_shared<Props>());
    e.tweens().to(targets.back(), looping(i));
  }
  // One frame outside the loop keeps the cost of starting the tweens out of the measured frames.
  e.advance(engine::Engine::kFrameMs);
  for (auto _ : st) e.advance(engine::Engine::kFrameMs);
  engine::Engine::reset(true);
}
BENCHMARK(BM_Tweens5000)->Unit(benchmark::kMicrosecond);

void BM_Timers10000Armed(benchmark::State& st) {
  auto& e = engine::Engine::reset(true);
  // The first timer is due at 1e9 ms of engine time, over eleven days, and the others follow 1 ms
  // apart. None fires while frames are measured, so the result is the cost of holding armed
  // timers.
  for (int i = 0; i < 10000; ++i) e.timers().after(1e9 + i, [] {});
  for (auto _ : st) e.advance(engine::Engine::kFrameMs);
  engine::Engine::reset(true);
}
BENCHMARK(BM_Timers10000Armed)->Unit(benchmark::kMicrosecond);

// The busiest scene of the game: about 200 tweens and 100 timers (some firing), a few frame
// listeners.
void BM_BusyFrameCoreStep(benchmark::State& st) {
  auto& e = engine::Engine::reset(true);
  std::vector<std::shared_ptr<Props>> targets;
  for (int i = 0; i < 200; ++i) {
    targets.push_back(std::make_shared<Props>());
    e.tweens().to(targets.back(), looping(i));
  }
  int fired = 0;
  // Delays run from 50 ms to 50 + 99 * 7 = 743 ms, which spreads the firings over many frames.
  for (int i = 0; i < 100; ++i)
    e.timers().schedule(50 + i * 7, [&](engine::TimerEvent&) { ++fired; }, 0);
  for (int i = 0; i < 5; ++i) e.frames().add([&](const engine::FrameEvent&) { ++fired; });
  e.advance(engine::Engine::kFrameMs);
  for (auto _ : st) e.advance(engine::Engine::kFrameMs);
  benchmark::DoNotOptimize(fired);
  // The timer and frame callbacks refer to the local counter, so the engine is reset before that
  // counter goes out of scope.
  engine::Engine::reset(true);
}
BENCHMARK(BM_BusyFrameCoreStep)->Unit(benchmark::kMicrosecond);
}  // namespace
