/*
 * Draws a character view and a speech bubble with made-up pictures, saves the frame and compares
 * the colours of three points. The helpers compute each picture pixel by pixel, in flat colours
 * that are easy to tell apart. The pictures and the rig must be written before the view is
 * created, and the clock must run past the pop-in before drawing.
 */
#include <gtest/gtest.h>

#include "engine/display/display.h"
#include "engine/render/capture.h"
#include "hub/lib_shoppers.h"
#include "runtime/objects/render_env.h"
#include "shoppers_env.h"

namespace ls = hub::lib_shoppers;

namespace {

// An ellipse filling the picture, with a darker rim.
Rgba ellipse(int x, int y, int w, int h, Rgba fill, Rgba rim) {
  // Pixel centres are mapped to -1..1 on both axes, so d is 1 on the outline. In an 80 x 80
  // picture, pixel 40 gives 0.5 / 40 = 0.0125, close to the middle.
  double dx = (x + 0.5 - w / 2.0) / (w / 2.0), dy = (y + 0.5 - h / 2.0) / (h / 2.0);
  double d = dx * dx + dy * dy;
  if (d > 1) return {0, 0, 0, 0};
  return d > 0.8 ? rim : fill;
}

// A rounded box with a rim of width 2.
Rgba box(int x, int y, int w, int h, Rgba fill, Rgba rim) {
  const int r = 6;
  // The nearest point of the inner box serves as the corner's centre. For pixel (0, 0) that is (6,
  // 6), and 36 + 36 exceeds 36, so the corner is transparent.
  int cx = std::clamp(x, r, w - 1 - r), cy = std::clamp(y, r, h - 1 - r);
  int dx = x - cx, dy = y - cy;
  if (dx * dx + dy * dy > r * r) return {0, 0, 0, 0};
  bool edge = x < 2 || y < 2 || x >= w - 2 || y >= h - 2 || dx * dx + dy * dy > (r - 2) * (r - 2);
  return edge ? rim : fill;
}

}  // namespace

TEST(CharacterViewPicture, FixtureRigOverItsShadowsWithTheBubble) {
  RenderEnv env;
  // Without a GL context nothing can be drawn, so the test is skipped instead of failing.
  if (!env.ok()) GTEST_SKIP() << "no GL ES context";
  shoppers_fixture::write_rig(env.res);
  const Rgba skin{240, 196, 160, 255}, skin_rim{170, 120, 90, 255};
  const Rgba top{70, 130, 220, 255}, top_rim{40, 80, 150, 255};
  env.picture("images/characters/c/boy_front_c_01_head.png", 80, 80,
              [&](int x, int y) { return ellipse(x, y, 80, 80, skin, skin_rim); });
  env.picture("images/characters/c/front_top_01_torso.png", 60, 130,
              [&](int x, int y) { return box(x, y, 60, 130, top, top_rim); });
  env.picture("images/characters/c/trolley_front_a.png", 100, 110, [](int x, int y) {
    bool bar = x % 20 < 3 || y % 22 < 3 || y > 100;
    return bar ? Rgba{150, 160, 170, 255} : Rgba{0, 0, 0, 0};
  });
  env.picture("images/shadow.png", 64, 16, [](int x, int y) {
    return ellipse(x, y, 64, 16, {40, 30, 20, 90}, {40, 30, 20, 60});
  });
  env.picture("images/bubble.png", 131, 80, [](int x, int y) {
    // The box is 70 high in a picture of 80, so the last rows stay transparent. The bubble's
    // vertical anchor of 0.875 falls on the box's lower edge: 0.875 * 80 = 70.
    return box(x, y, 131, 70, {255, 255, 255, 255}, {90, 90, 110, 255});
  });
  env.picture("images/supermarket_screen_1/sm_mark.png", 29, 44, [](int x, int y) {
    bool dot = y > 34, bar = y < 28 && x > 9 && x < 20;
    return dot || bar ? Rgba{40, 170, 90, 255} : Rgba{0, 0, 0, 0};
  });

  auto bg = engine::display::new_rect(nullptr, 240, 160, 480, 320);
  bg->set_fill_color(0.96, 0.92, 0.82);
  auto v = ls::new_character_view(
      {"images/characters/boy_front.json", "front", "boy", 200, 290, nullptr});
  v->set_skin(ls::SkinParts{"c_01", std::nullopt, "top_01", std::nullopt});
  v->trolley_shadow(true);
  v->set_animation("idle_01", true);
  v->start(true);
  auto bubble = ls::new_speech_bubble({200 + 30, 290 - 213, nullptr});
  bubble->show(true);
  env.advance(400);
  EXPECT_NEAR(bubble->x_scale(), 1, 1e-9);

  env.draw({0, 0, 0, 1});
  ASSERT_TRUE(env.frame);
  ASSERT_TRUE(engine::render::save_picture(*env.frame, testenv::output_dir() / "view_fixture.png"));
  EXPECT_TRUE(near(env.at(200, 290 - 140), skin, 12)) << "the head";
  EXPECT_TRUE(near(env.at(200, 290 - 60), top, 12)) << "the top's torso over the body";
  // The point lies 20 right of and 20 above the bubble's position. The mark's x of 74 is halved by
  // the layer's scale to 37, further right.
  EXPECT_TRUE(near(env.at(230 + 20, 290 - 213 - 20), {255, 255, 255, 255}, 12)) << "the bubble";
}
