#pragma once
// A headless window drawing the stage, for the pictures of the simulated ads and the panels.
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "engine/render/texture.h"
#include "support/headless_view.h"
#include "support/test_env.h"

struct Picture : testenv::HeadlessView {
  std::optional<engine::render::Pixels> frame;
  void save(const std::string& name) {
    engine::stage().set_window_size(480, 320);
    draw({0.5, 0.5, 0.5, 1});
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

