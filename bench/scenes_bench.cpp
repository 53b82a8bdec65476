// The app's own road, headless at 960 x 640: title scene, hub, medals and back to the hub, as the
// desktop app runs it (offscreen driver, the frames rendered). One run reports:
//   <scene>_first_ms   main-thread CPU of the frame that builds and first draws the scene
//   <scene>_draws      draw calls of one frame once the scene has settled
//   <scene>_fade_worst_ms  the most main-thread CPU of any other frame of the change to the
//                      scene (from the frame that starts it to the end of the fade)
//   <scene>_fade_later_worst_ms  the same without the frame that starts the change (and builds
//                      the scene)
//   steady_frame_ms    the median main-thread CPU of the frames outside the changes
//   peak_rss_mb        the process's peak resident memory over the road
//   start_cpu_ms, start_wall_ms  main-thread CPU and wall time from the app's start to the end
//                      of the title scene's first frame
// Run it alone (--benchmark_filter=Road): the peak memory is the whole process's.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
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
  std::map<std::string, double> fade_worst_ms, fade_later_worst_ms;
  double start_cpu_ms = 0, start_wall_ms = 0;
  double steady_frame_ms = 0;
};

Figures run_road(const Road& road) {
  Figures out;
  int frame = 0;
  double last_cpu = 0;
  std::string last_scene;
  int settled_at = -1;
  std::string settled_scene;
  // The scene a change runs to, from the frame that starts it; the previous frame's state.
  std::string changing_to;
  bool was_changing = false, was_started = false;
  double frame_start = 0;
  std::vector<double> steady;  // the CPU of each frame outside the changes
  const double start_cpu = thread_cpu_ms();
  const auto start_wall = std::chrono::steady_clock::now();
  engine::app::on_renderer_start([&](engine::render::Renderer& r) {
    engine::engine().add_phase_hook(engine::Phase::Input, [&](const engine::FrameInfo&) {
      // What the previous frame cost, and the scene it drew.
      double now = thread_cpu_ms();
      std::string scene = engine::scenes().current_name();
      const bool swapped = frame > 0 && scene != last_scene;
      const bool first_frame = swapped && !out.first_ms.count(scene);
      // The whole of the previous frame, this hook's own work (a change started) included.
      if (frame > 0 && was_changing && !swapped) {
        double& worst = out.fade_worst_ms[changing_to];
        worst = std::max(worst, now - frame_start);
        if (!was_started) {
          double& later = out.fade_later_worst_ms[changing_to];
          later = std::max(later, now - frame_start);
        }
      }
      if (frame > 0 && !was_changing) steady.push_back(now - frame_start);
      frame_start = now;
      if (first_frame) {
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
      // This frame's state, for the figures read at the start of the next.
      was_changing = engine::scenes().changing();
      if (was_changing && changing_to.empty()) changing_to = scene;
      was_started = false;
      for (const auto& [at, name] : road.steps)
        if (frame == at) changing_to = name, was_started = true;
      if (!was_changing) changing_to.clear();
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
  if (!steady.empty()) {
    std::nth_element(steady.begin(), steady.begin() + steady.size() / 2, steady.end());
    out.steady_frame_ms = steady[steady.size() / 2];
  }
  return out;
}

void BM_Road(benchmark::State& state) {
  Figures f;
  for (auto _ : state) f = run_road({});
  for (const auto& [scene, ms] : f.first_ms) state.counters[scene + "_first_ms"] = ms;
  for (const auto& [scene, n] : f.draws) state.counters[scene + "_draws"] = n;
  for (const auto& [scene, ms] : f.fade_worst_ms) state.counters[scene + "_fade_worst_ms"] = ms;
  for (const auto& [scene, ms] : f.fade_later_worst_ms)
    state.counters[scene + "_fade_later_worst_ms"] = ms;
  state.counters["steady_frame_ms"] = f.steady_frame_ms;
  state.counters["start_cpu_ms"] = f.start_cpu_ms;
  state.counters["start_wall_ms"] = f.start_wall_ms;
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  state.counters["peak_rss_mb"] = ru.ru_maxrss / 1024.0;
}
BENCHMARK(BM_Road)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
