#pragma once
// A headless window drawing the stage, for the pictures of the simulated ads and the panels.
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "engine/app/window.h"
#include "engine/display/stage.h"
#include "engine/render/capture.h"
#include "engine/render/stage_renderer.h"
#include "engine/render/texture.h"
#include "support/test_env.h"

struct Picture {
  std::unique_ptr<engine::app::Window> window;
  std::unique_ptr<engine::render::Renderer> renderer;
  std::unique_ptr<engine::render::StageRenderer> stage;
  std::optional<engine::render::Pixels> frame;
  Picture() {
    engine::app::WindowDef def;
    def.headless = true;
    def.width = 480;
    def.height = 320;
    window = engine::app::Window::open(def);
    if (!window) return;
    renderer = std::make_unique<engine::render::Renderer>(window->gl_major());
    stage = std::make_unique<engine::render::StageRenderer>(*renderer);
    engine::render::install_display_providers();
  }
  ~Picture() {
    stage.reset();
    renderer.reset();
    window.reset();
  }
  void save(const std::string& name) {
    engine::stage().set_window_size(480, 320);
    renderer->begin_frame(engine::render::StageRenderer::viewport_of(engine::screen()),
                          {0.5, 0.5, 0.5, 1});
    stage->draw_stage();
    renderer->end_frame();
    frame = renderer->read_pixels(0, 0, 480, 320);
    ASSERT_TRUE(engine::render::save_picture(*frame, testenv::output_dir() / name));
  }
  // The pixel at content (x, y), y from the top.
  std::array<int, 3> at(int x, int y) const {
    const uint8_t* p = &frame->rgba[(static_cast<size_t>(y) * frame->width + x) * 4];
    return {p[0], p[1], p[2]};
  }
};

inline bool near_tint(std::array<int, 3> got, const std::string& provider) {
  auto c = engine::render::placeholder_color(provider);
  return std::abs(got[0] - c.r) < 8 && std::abs(got[1] - c.g) < 8 && std::abs(got[2] - c.b) < 8;
}

