// The app's own road, headless at 960 x 640: title scene, hub, medals and back to the hub, as the
// desktop app runs it (offscreen driver, the frames rendered). One run reports:
//   <scene>_first_ms   main-thread CPU of the frame that builds and first draws the scene
//   <scene>_draws      draw calls of one frame once the scene has settled
//   peak_rss_mb        the process's peak resident memory over the road
//   start_cpu_ms, start_wall_ms  main-thread CPU and wall time from the app's start to the end
//                      of the title scene's first frame
// Run it alone (--benchmark_filter=Road): the peak memory is the whole process's.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/app/desktop.h"
#include "engine/core/engine.h"
#include "engine/scene/scene.h"
#include "runtime/app_main.h"

namespace {

double thread_cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Road {
  // Frame at which the road moves on, and where to.
  std::vector<std::pair<int, std::string>> steps = {
      {150, "scene_game"}, {300, "scene_medals"}, {450, "scene_game"}};
  int frames = 600;
};

struct Figures {
  std::map<std::string, double> first_ms;
  std::map<std::string, int> draws;
  double start_cpu_ms = 0, start_wall_ms = 0;
};

Figures run_road(const Road& road) {
  Figures out;
  int frame = 0;
  double last_cpu = 0;
  std::string last_scene;
  int settled_at = -1;
  std::string settled_scene;
  const double start_cpu = thread_cpu_ms();
  const auto start_wall = std::chrono::steady_clock::now();
  engine::app::on_renderer_start([&](engine::render::Renderer& r) {
    engine::engine().add_phase_hook(engine::Phase::Input, [&](const engine::FrameInfo&) {
      // What the previous frame cost, and the scene it drew.
      double now = thread_cpu_ms();
      std::string scene = engine::scenes().current_name();
      if (frame > 0 && scene != last_scene && !out.first_ms.count(scene)) {
        out.first_ms[scene] = now - last_cpu;
        if (out.first_ms.size() == 1) {
          out.start_cpu_ms = now - start_cpu;
          out.start_wall_ms = std::chrono::duration<double, std::milli>(
                                  std::chrono::steady_clock::now() - start_wall)
                                  .count();
        }
        settled_at = frame + 100;
        settled_scene = scene;
      }
      if (frame == settled_at && !out.draws.count(settled_scene))
        out.draws[settled_scene] = r.stats().draw_calls;
      last_scene = scene;
      for (const auto& [at, name] : road.steps)
        if (frame == at) engine::scenes().goto_scene(name);
      ++frame;
      last_cpu = thread_cpu_ms();
    });
  });
  auto docs = std::filesystem::temp_directory_path() / "mivoka_scenes_bench";
  std::filesystem::remove_all(docs);
  std::vector<std::string> args = {"mivoka_market", "--headless", "--frames",
                                   std::to_string(road.frames), "--documents", docs.string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  runtime::app_main(static_cast<int>(argv.size()), argv.data());
  return out;
}

void BM_Road(benchmark::State& state) {
  Figures f;
  for (auto _ : state) f = run_road({});
  for (const auto& [scene, ms] : f.first_ms) state.counters[scene + "_first_ms"] = ms;
  for (const auto& [scene, n] : f.draws) state.counters[scene + "_draws"] = n;
  state.counters["start_cpu_ms"] = f.start_cpu_ms;
  state.counters["start_wall_ms"] = f.start_wall_ms;
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  state.counters["peak_rss_mb"] = ru.ru_maxrss / 1024.0;
}
BENCHMARK(BM_Road)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
