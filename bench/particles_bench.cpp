// Frame cost of 2,000 live particles: four looping emitters of 250 particles a second with a
// life of 2 s, fading, scaling, turning and falling.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/display/display.h"
#include "engine/particles/particles.h"

using namespace engine;
namespace pt = engine::particles;

// The emitters and the particle type are registered with engine-wide state, so the scene is built
// and measured between two resets and carries nothing over from another benchmark. Setup and
// warm-up run before the loop and stay out of the timing; one iteration is one engine step of
// kFrameMs.
static void BM_TwoThousandLiveParticles(benchmark::State& state) {
  Engine::reset(true);
  auto layer = display::new_group(&stage().scenes_layer());
  pt::start_auto_update();
  pt::create_type("P", nlohmann::json{{"imagePath", {"star1.png", "star2.png"}},
                                      {"imageWidth", 31},
                                      {"imageHeight", 31},
                                      {"velocityStart", 10},
                                      {"velocityVariation", 10},
                                      {"directionVariation", 360},
                                      {"weight", 0.01},
                                      {"alphaStart", 0.75},
                                      {"fadeOutDelay", 200},
                                      {"fadeOutSpeed", -0.1},
                                      {"scaleStart", 0.2},
                                      {"scaleVariation", 0.2},
                                      {"scaleInSpeed", 0.1},
                                      {"scaleMax", 1},
                                      {"rotationVariation", 360},
                                      {"rotationChange", 90},
                                      {"emissionShape", 3},
                                      {"emissionRadius", 15},
                                      {"killOutsideScreen", true},
                                      {"lifeTime", 2000},
                                      {"blendMode", "add"}});
  // The name is the key that attach and start use to find the emitter, so the emitter has to be
  // created first. The x positions run 60, 180, 300 and 420.
  for (int i = 0; i < 4; ++i) {
    std::string name = "E" + std::to_string(i);
    pt::create_emitter(name, 60 + i * 120, 160, 0, false, true, layer.get());
    pt::attach(name, "P", 250, 1000, 0);
    pt::start(name);
  }
  // 4 emitters at 250 a second with a 2 s life level off at 4 * 250 * 2 = 2,000 particles after
  // 2,000 ms; the remaining 500 ms are margin.
  Engine::get().advance(2500);  // fill up to the steady count
  for (auto _ : state) Engine::get().advance(Engine::kFrameMs);
  // Read before the reset, and reported because killOutsideScreen can end a particle early and
  // pull the count below 2,000.
  state.counters["live"] = static_cast<double>(pt::live_count());
  Engine::reset(true);
}
BENCHMARK(BM_TwoThousandLiveParticles)->Unit(benchmark::kMillisecond);
