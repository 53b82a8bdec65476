/*
 * Opens a headless window for each test, draws frames into it and compares single pixels with
 * expected colours. A test starts a frame with begin() or draw_stage(); its first read through
 * at() or pixel() ends that frame and copies the window into frame_. Whatever should be in the
 * picture must be drawn before that read.
 */
#include "render_fixture.h"

#include <cmath>

namespace rendertest {

using namespace engine::render;

::testing::AssertionResult near(Rgba got, Rgba want, int tol) {
  if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol &&
      std::abs(got.b - want.b) <= tol && std::abs(got.a - want.a) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got (" << got.r << "," << got.g << "," << got.b << "," << got.a << ") want ("
         << want.r << "," << want.g << "," << want.b << "," << want.a << ")";
}

void RenderFixture::SetUp() {
  // Made before the possible skip, so a derived SetUp() can still use env_ when no window opens.
  env_ = std::make_unique<testenv::Fresh>();
  engine::app::WindowDef def;
  def.headless = true;
  def.width = 480;
  def.height = 320;
  std::string err;
  window_ = engine::app::Window::open(def, &err);
  if (!window_) GTEST_SKIP() << "no GL ES context: " << err;
  renderer_ = std::make_unique<Renderer>(window_->gl_major());
  stage_ = std::make_unique<StageRenderer>(*renderer_);
  install_display_providers();
}

void RenderFixture::TearDown() {
  // Reverse order of creation, since stage_ was built on *renderer_.
  stage_.reset();
  renderer_.reset();
  window_.reset();
  env_.reset();
}

void RenderFixture::begin(int w, int h, Color clear) {
  if (w != window_->pixel_width() || h != window_->pixel_height()) {
    renderer_.reset();
    window_.reset();
    engine::app::WindowDef def;
    def.headless = true;
    def.width = w;
    def.height = h;
    stage_.reset();
    window_ = engine::app::Window::open(def);
    renderer_ = std::make_unique<Renderer>(window_->gl_major());
    stage_ = std::make_unique<StageRenderer>(*renderer_);
  }
  ended_ = false;
  frame_.reset();
  renderer_->begin_frame(letterbox(w, h), clear);
}

void RenderFixture::draw_stage(int w, int h) {
  engine::stage().set_window_size(w, h);
  begin(w, h);
  // begin() serves here to resize the window and reset ended_ and frame_; its letterbox frame ends
  // empty, and the real one takes the stage's viewport.
  renderer_->end_frame();
  renderer_->begin_frame(StageRenderer::viewport_of(engine::screen()), {0, 0, 0, 1});
  stage_->draw_stage();
}

Rgba RenderFixture::pixel(int px, int py) {
  if (!ended_) {
    renderer_->end_frame();
    frame_ = renderer_->read_pixels(0, 0, window_->pixel_width(), window_->pixel_height());
    ended_ = true;
  }
  // A failed read or a point outside gives -1 throughout; against an opaque colour alpha is 256
  // off, so near() fails.
  if (!frame_ || px < 0 || py < 0 || px >= frame_->width || py >= frame_->height)
    return {-1, -1, -1, -1};
  const uint8_t* p = &frame_->rgba[(static_cast<size_t>(py) * frame_->width + px) * 4];
  return {p[0], p[1], p[2], p[3]};
}

Rgba RenderFixture::at(double x, double y) {
  const Viewport& vp = renderer_->viewport();
  // Floor sends -0.5 to -1, outside the frame, where a plain cast would read pixel 0.
  return pixel(static_cast<int>(std::floor(x * vp.scale + vp.offset_x)),
               static_cast<int>(std::floor(y * vp.scale + vp.offset_y)));
}

void RenderFixture::rect(double x, double y, double w, double h, Color c, BlendMode blend) {
  Paint p;
  p.blend = blend;
  Pt q[4] = {{float(x), float(y)}, {float(x + w), float(y)}, {float(x + w), float(y + h)},
             {float(x), float(y + h)}};
  Pt uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  renderer_->draw_quad(p, q, uv, c);
}

}  // namespace rendertest
