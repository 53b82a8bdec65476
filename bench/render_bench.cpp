// Frame costs of the renderer: 1,000 images from 20 textures, 50 texts, 20 shapes and 3
// containers, drawn headless on the software GL renderer.
//   BM_SubmitFrame      CPU time to walk the tree, build the batches and hand them to GL.
//   BM_FrameFinished    the same plus glFinish: the software renderer's whole time (wall clock).
//   BM_FloorSubmit      the floor's frame alone (no glFinish), for instruction counts.
//   BM_Floor            the project's frame and the raw floor's (bench/render_floor) in turns,
//                       each frame finished; reports both CPU figures per frame and their ratio.
// All report draw calls per frame; BM_SubmitFrame also the heap allocations of a frame (operator
// new, on any thread). "/interleaved" orders the images so that no two neighbours
// share a texture (the worst case for batching); the default orders them in runs per texture, as
// shelves of one article are laid out.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <new>

#include "engine/app/window.h"
#include "engine/core/engine.h"
#include "engine/display/display.h"
#include "engine/files/files.h"
#include "engine/render/capture.h"
#include "engine/render/stage_renderer.h"
#include "bench/render_floor.h"

namespace {
std::atomic<uint64_t> g_allocations{0};
}  // namespace

// Every allocation of the process through operator new is counted.
void* operator new(size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

namespace d = engine::display;
namespace r = engine::render;

struct Scene {
  std::unique_ptr<engine::app::Window> window;
  std::unique_ptr<r::Renderer> renderer;
  std::unique_ptr<r::StageRenderer> stage;
  std::filesystem::path res;
};

Scene& scene(bool interleaved) {
  static Scene s;
  static int built = -1;
  if (built == static_cast<int>(interleaved)) return s;
  s.stage.reset();
  s.renderer.reset();
  s.window.reset();
  engine::Engine::reset(true);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  engine::app::WindowDef def;
  def.headless = true;
  def.width = 960;
  def.height = 640;
  s.window = engine::app::Window::open(def);
  if (!s.window) return s;
  s.renderer = std::make_unique<r::Renderer>(s.window->gl_major());
  s.stage = std::make_unique<r::StageRenderer>(*s.renderer);
  r::install_display_providers();
  engine::stage().set_window_size(960, 640);
  s.res = std::filesystem::temp_directory_path() / "mivoka_render_bench";
  renderfloor::build_scene(interleaved, s.res);
  built = interleaved;
  return s;
}

void draw_frame(Scene& s) {
  s.renderer->begin_frame(r::StageRenderer::viewport_of(engine::screen()));
  s.stage->draw_stage();
  s.renderer->end_frame();
}

void BM_SubmitFrame(benchmark::State& state) {
  Scene& s = scene(state.range(0) != 0);
  if (!s.window) return state.SkipWithError("no GL ES context");
  draw_frame(s);
  uint64_t allocations = g_allocations.load();
  for (auto _ : state) draw_frame(s);
  allocations = g_allocations.load() - allocations;
  glFinish();
  state.counters["draw_calls"] = s.renderer->stats().draw_calls;
  state.counters["vertices"] = s.renderer->stats().vertices;
  state.counters["allocations"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SubmitFrame)->ArgName("interleaved")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_FrameFinished(benchmark::State& state) {
  Scene& s = scene(state.range(0) != 0);
  if (!s.window) return state.SkipWithError("no GL ES context");
  draw_frame(s);
  for (auto _ : state) {
    draw_frame(s);
    glFinish();
  }
  state.counters["draw_calls"] = s.renderer->stats().draw_calls;
}
BENCHMARK(BM_FrameFinished)
    ->ArgName("interleaved")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

double thread_cpu_us() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

double wall_us() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

// Alternates the two frames so that both see the same machine; the submit figure is the CPU up
// to the last GL call, the finished one the wall clock up to glFinish.
void BM_Floor(benchmark::State& state) {
  Scene& s = scene(false);
  if (!s.window) return state.SkipWithError("no GL ES context");
  draw_frame(s);
  auto floor = renderfloor::RenderFloor::bake(*s.renderer);
  if (!floor) return state.SkipWithError("the scene does not fit one atlas page");
  double ours_cpu = 0, floor_cpu = 0, ours_done = 0, floor_done = 0;
  int64_t n = 0;
  for (auto _ : state) {
    glFinish();
    double w0 = wall_us(), c0 = thread_cpu_us();
    draw_frame(s);
    double c1 = thread_cpu_us();
    glFinish();
    double w1 = wall_us(), c2 = thread_cpu_us();
    floor->draw_frame();
    double c3 = thread_cpu_us();
    glFinish();
    double w2 = wall_us();
    ours_cpu += c1 - c0, floor_cpu += c3 - c2, ours_done += w1 - w0, floor_done += w2 - w1;
    ++n;
  }
  state.counters["ours_submit_us"] = ours_cpu / n;
  state.counters["floor_submit_us"] = floor_cpu / n;
  state.counters["submit_ratio"] = ours_cpu / floor_cpu;
  state.counters["ours_finished_us"] = ours_done / n;
  state.counters["floor_finished_us"] = floor_done / n;
  state.counters["finished_ratio"] = ours_done / floor_done;
  state.counters["ours_draws"] = s.renderer->stats().draw_calls;
  state.counters["floor_draws"] = floor->draw_calls();
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->MinTime(3);

// The floor's frame alone, as BM_SubmitFrame is the project's: the pair to count instructions of
// (valgrind --tool=callgrind) when timers are too noisy.
void BM_FloorSubmit(benchmark::State& state) {
  Scene& s = scene(false);
  if (!s.window) return state.SkipWithError("no GL ES context");
  draw_frame(s);
  auto floor = renderfloor::RenderFloor::bake(*s.renderer);
  if (!floor) return state.SkipWithError("the scene does not fit one atlas page");
  floor->draw_frame();
  for (auto _ : state) floor->draw_frame();
  glFinish();
  state.counters["draw_calls"] = floor->draw_calls();
}
BENCHMARK(BM_FloorSubmit)->Unit(benchmark::kMicrosecond);

}  // namespace
