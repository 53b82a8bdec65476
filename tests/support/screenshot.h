#pragma once
// The screen drawn once in a w x h headless window and saved into the tests' output folder;
// skipped quietly where no GL context can be made.
#include <gtest/gtest.h>

#include <string>

#include "engine/app/window.h"
#include "engine/render/capture.h"
#include "engine/render/renderer.h"
#include "engine/render/stage_renderer.h"
#include "support/test_env.h"

namespace testenv {

inline void save_screenshot(const std::string& name, int w = 480, int h = 320) {
  if (!engine::app::gl_available()) return;
  engine::app::WindowDef def;
  def.headless = true;
  def.width = w;
  def.height = h;
  auto window = engine::app::Window::open(def);
  if (!window) return;
  engine::render::install_display_providers();
  engine::render::Renderer renderer(window->gl_major());
  engine::render::StageRenderer stage(renderer);
  auto px = stage.capture_screen();
  ASSERT_TRUE(px);
  EXPECT_TRUE(engine::render::save_picture(*px, output_dir() / name));
}

}  // namespace testenv
