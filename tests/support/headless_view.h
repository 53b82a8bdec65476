#pragma once
// A headless GL window with a renderer and the stage renderer over it, for the tests and the
// benchmarks that draw the stage. Without a GL context `window` stays empty (check `ok()`).
#include <memory>
#include <optional>

#include "engine/app/window.h"
#include "engine/display/stage.h"
#include "engine/render/capture.h"
#include "engine/render/renderer.h"
#include "engine/render/stage_renderer.h"

namespace testenv {

struct HeadlessView {
  std::unique_ptr<engine::app::Window> window;
  std::unique_ptr<engine::render::Renderer> renderer;
  std::unique_ptr<engine::render::StageRenderer> stage;

  explicit HeadlessView(int width = 480, int height = 320) {
    engine::app::WindowDef def;
    def.headless = true;
    def.width = width;
    def.height = height;
    window = engine::app::Window::open(def);
    if (!window) return;
    renderer = std::make_unique<engine::render::Renderer>(window->gl_major());
    stage = std::make_unique<engine::render::StageRenderer>(*renderer);
    engine::render::install_display_providers();
  }
  ~HeadlessView() {
    drop_renderers();
    window.reset();
  }
  HeadlessView(const HeadlessView&) = delete;
  HeadlessView& operator=(const HeadlessView&) = delete;

  bool ok() const { return window != nullptr; }
  // Draws the stage as one frame over the background colour.
  void draw(engine::render::Color clear = {0, 0, 0, 1}) {
    renderer->begin_frame(engine::render::StageRenderer::viewport_of(engine::screen()), clear);
    stage->draw_stage();
    renderer->end_frame();
  }
  // Frees the stage renderer and the renderer; the window and its GL context stay open.
  void drop_renderers() {
    stage.reset();
    renderer.reset();
  }
};

}  // namespace testenv
