// The render benchmark's raw floor draws the very pixels of the stage renderer's frame.
#include <gtest/gtest.h>

#include "bench/render_floor.h"
#include "engine/app/window.h"
#include "engine/core/engine.h"
#include "engine/render/stage_renderer.h"
#include "support/test_env.h"

namespace {

using namespace engine::render;

// Draws one scene twice with the same renderer, first through StageRenderer and then through the
// floor baked from it, and compares what is read back.
TEST(RenderFloor, DrawsTheSamePixelsAsTheStageRenderer) {
  testenv::Fresh env;
  engine::app::WindowDef def;
  def.headless = true;
  def.width = 960;
  def.height = 640;
  auto window = engine::app::Window::open(def);
  if (!window) GTEST_SKIP() << "no GL ES context here";
  Renderer r(window->gl_major());
  StageRenderer stage(r);
  install_display_providers();
  engine::stage().set_window_size(960, 640);
  renderfloor::build_scene(false, env.docs.parent_path() / "res");
  r.begin_frame(StageRenderer::viewport_of(engine::screen()));
  stage.draw_stage();
  r.end_frame();
  auto project = r.read_pixels(0, 0, 960, 640);
  // Taken before the bake and the floor's own frame, so the count belongs to the stage's frame.
  int project_draws = r.stats().draw_calls;
  auto floor = renderfloor::RenderFloor::bake(r);
  ASSERT_TRUE(floor) << "the scene should fit one atlas page";
  floor->draw_frame();
  auto raw = r.read_pixels(0, 0, 960, 640);
  engine::files::set_resource_dir({});
  ASSERT_TRUE(project && raw);
  size_t differ = 0, lit = 0;
  for (size_t i = 0; i < project->rgba.size(); i += 4) {
    // Compares all four bytes without a tolerance: one channel off by one makes the pixel differ,
    // and a pixel counts once however many channels differ.
    differ += std::memcmp(&project->rgba[i], &raw->rgba[i], 4) != 0;
    lit += project->rgba[i] | project->rgba[i + 1] | project->rgba[i + 2];
  }
  EXPECT_EQ(differ, 0u);
  EXPECT_GT(lit, 100000u) << "images, shapes and texts cover much of the frame";
  // The floor may use as many draw calls as the stage renderer, but not more.
  EXPECT_LE(floor->draw_calls(), project_draws);
}

}  // namespace
