// Frame costs of the renderer: 1,000 images from 20 textures, 50 texts, 20 shapes and 3
// containers, drawn headless on the software GL renderer.
//   BM_SubmitFrame      CPU time to walk the tree, build the batches and hand them to GL.
//   BM_FrameFinished    the same plus glFinish: the software renderer's whole time (wall clock).
// Both report draw calls per frame. "/interleaved" orders the images so that no two neighbours
// share a texture (the worst case for batching); the default orders them in runs per texture, as
// shelves of one article are laid out.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "engine/app/window.h"
#include "engine/core/engine.h"
#include "engine/display/display.h"
#include "engine/files/files.h"
#include "engine/render/capture.h"
#include "engine/render/stage_renderer.h"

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
  for (int t = 0; t < 20; ++t) {
    auto p = s.res / ("item_" + std::to_string(t) + ".png");
    if (std::filesystem::exists(p)) continue;
    std::filesystem::create_directories(s.res);
    r::Pixels px{64, 64, std::vector<uint8_t>(64 * 64 * 4)};
    for (size_t i = 0; i < px.rgba.size(); i += 4)
      px.rgba[i] = uint8_t(t * 12), px.rgba[i + 1] = uint8_t(255 - t * 12), px.rgba[i + 2] = 128,
      px.rgba[i + 3] = 255;
    r::save_picture(px, p);
  }
  engine::files::set_resource_dir(s.res);
  auto* layer = &engine::stage().scenes_layer();
  std::shared_ptr<engine::Container> shelves[3];
  for (int c = 0; c < 3; ++c) {
    shelves[c] = d::new_container(layer, 440, 90);
    shelves[c]->set_position(240, 60 + c * 100);
  }
  for (int i = 0; i < 1000; ++i) {
    int tex = interleaved ? i % 20 : i / 50;
    auto img = d::new_image(shelves[(i / 50) % 3].get(), "item_" + std::to_string(tex) + ".png", 16, 16);
    img->set_position(-210 + (i % 50) * 8.5, -30 + (i / 150) * 9);
  }
  for (int i = 0; i < 20; ++i) {
    auto shape = i % 2 ? std::static_pointer_cast<engine::DisplayObject>(
                             d::new_circle(layer, 20 + i * 22, 300, 8))
                       : d::new_rect(layer, 20 + i * 22, 300, 14, 14);
    shape->set_fill_color(0.2 + i * 0.03, 0.5, 0.8);
  }
  for (int i = 0; i < 50; ++i) {
    auto t = d::new_text(layer, "Price " + std::to_string(i), 30 + (i % 10) * 45, 20 + (i / 10) * 60,
                         {"OpenSans-Bold", 10});
    t->set_text_color(1, 1, 1);
  }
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
  for (auto _ : state) draw_frame(s);
  glFinish();
  state.counters["draw_calls"] = s.renderer->stats().draw_calls;
  state.counters["vertices"] = s.renderer->stats().vertices;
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

}  // namespace
