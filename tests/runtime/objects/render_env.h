#pragma once
// A headless GL window with the stage renderer over an ObjectsEnv, a resource folder of its own
// and helpers to write small pictures and read pixels back.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "engine/files/files.h"
#include "engine/render/capture.h"
#include "objects_env.h"
#include "support/headless_view.h"

struct Rgba {
  int r, g, b, a;
};

struct RenderEnv : ObjectsEnv, testenv::HeadlessView {
  std::optional<engine::render::Pixels> frame;
  std::filesystem::path res;

  RenderEnv() {
    if (!window) return;
    res = docs.parent_path() / "res";
    engine::files::set_resource_dir(res);
  }
  ~RenderEnv() { engine::files::set_resource_dir({}); }
  // Writes a w x h picture into the resource folder.
  void picture(const std::string& rel, int w, int h, const std::function<Rgba(int, int)>& colour) {
    auto p = res / rel;
    std::filesystem::create_directories(p.parent_path());
    engine::render::Pixels px{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        Rgba c = colour(x, y);
        uint8_t* q = &px.rgba[(static_cast<size_t>(y) * w + x) * 4];
        q[0] = uint8_t(c.r), q[1] = uint8_t(c.g), q[2] = uint8_t(c.b), q[3] = uint8_t(c.a);
      }
    ASSERT_TRUE(engine::render::save_picture(px, p));
  }
  // Draws the stage as one frame over a background colour and reads it back.
  void draw(engine::render::Color clear = {0, 0, 0, 0}) {
    engine::stage().set_window_size(480, 320);
    HeadlessView::draw(clear);
    frame = renderer->read_pixels(0, 0, 480, 320);
  }
  Rgba at(int x, int y) const {
    if (!frame) return {-1, -1, -1, -1};
    const uint8_t* p = &frame->rgba[(static_cast<size_t>(y) * frame->width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

inline ::testing::AssertionResult near(Rgba got, Rgba want, int tol = 3) {
  if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol &&
      std::abs(got.b - want.b) <= tol && std::abs(got.a - want.a) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.r << "," << got.g << "," << got.b << ","
                                       << got.a << ") want (" << want.r << "," << want.g << ","
                                       << want.b << "," << want.a << ")";
}
