#pragma once
// Pictures of the stage for a person to look at, written to the tests' output folder.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/window.h"
#include "engine/render/capture.h"
#include "engine/render/stage_renderer.h"
#include "support/test_env.h"

namespace frame_test {

class Shots {
 public:
  Shots() {
    engine::app::WindowDef def;
    def.headless = true;
    def.width = 480;
    def.height = 320;
    window_ = engine::app::Window::open(def);
    if (!window_) return;
    renderer_ = std::make_unique<engine::render::Renderer>(window_->gl_major());
    stage_ = std::make_unique<engine::render::StageRenderer>(*renderer_);
    engine::render::install_display_providers();
  }
  ~Shots() {
    stage_.reset();
    renderer_.reset();
    window_.reset();
  }
  bool ok() const { return window_ != nullptr; }
  // Draws the stage and writes it as name.png; false when there is no GL here.
  bool take(const std::string& name) {
    if (!ok()) return false;
    engine::stage().set_window_size(480, 320);
    renderer_->begin_frame(engine::render::StageRenderer::viewport_of(engine::screen()),
                           {0, 0, 0, 1});
    stage_->draw_stage();
    renderer_->end_frame();
    auto px = renderer_->read_pixels(0, 0, 480, 320);
    return px && engine::render::save_picture(*px, testenv::output_dir() / (name + ".png"));
  }

 private:
  std::unique_ptr<engine::app::Window> window_;
  std::unique_ptr<engine::render::Renderer> renderer_;
  std::unique_ptr<engine::render::StageRenderer> stage_;
};

}  // namespace frame_test
