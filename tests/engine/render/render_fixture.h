#pragma once
// A headless GL window and renderer for pixel tests, with helpers to read one pixel back.
#include <gtest/gtest.h>

#include <memory>

#include "engine/app/window.h"
#include "engine/files/files.h"
#include "engine/render/renderer.h"
#include "engine/render/stage_renderer.h"
#include "support/test_env.h"

namespace rendertest {

struct Rgba {
  int r, g, b, a;
};

// Pixels within tol of the expected colour (components 0-255).
::testing::AssertionResult near(Rgba got, Rgba want, int tol = 6);

class RenderFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Starts a frame of the whole content area at the given window size.
  void begin(int w = 480, int h = 320, engine::render::Color clear = {0, 0, 0, 1});
  // Finishes the frame and reads the pixel at content point (x, y).
  Rgba at(double x, double y);
  // Reads the pixel at window pixel (px, py) of the frame drawn.
  Rgba pixel(int px, int py);
  engine::render::Renderer& r() { return *renderer_; }
  std::unique_ptr<testenv::Fresh> env_;
  std::unique_ptr<engine::app::Window> window_;
  std::unique_ptr<engine::render::Renderer> renderer_;
  std::optional<engine::render::Pixels> frame_;
  bool ended_ = false;
  // Sizes the stage's screen to w x h pixels and draws the whole stage as one frame.
  void draw_stage(int w = 480, int h = 320);
  std::unique_ptr<engine::render::StageRenderer> stage_;
  // Fills a content rectangle with a colour through the low-level API.
  void rect(double x, double y, double w, double h, engine::render::Color c,
            engine::render::BlendMode blend = engine::render::BlendMode::Normal);
};

// The same with a resource folder of the test's own, next to its documents folder.
class ResourceRenderFixture : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    res_ = env_->docs.parent_path() / "res";
    engine::files::set_resource_dir(res_);
  }
  void TearDown() override {
    engine::files::set_resource_dir({});
    RenderFixture::TearDown();
  }
  std::filesystem::path res_;
};

}  // namespace rendertest
