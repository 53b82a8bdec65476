// The renderer's own primitives, below the display tree: batching, clips, targets, effects.
#include <gtest/gtest.h>

#include "render_fixture.h"

namespace rendertest {
namespace {

using namespace engine::render;

TEST_F(RenderFixture, QuadLandsWhereItShouldAndBatchesShareOneDrawCall) {
  begin();
  rect(100, 50, 40, 20, {1, 0, 0, 1});
  rect(200, 50, 40, 20, {0, 1, 0, 1});
  EXPECT_TRUE(near(at(120, 60), {255, 0, 0, 255}));
  EXPECT_TRUE(near(at(220, 60), {0, 255, 0, 255}));
  EXPECT_TRUE(near(at(99, 60), {0, 0, 0, 255}));
  EXPECT_TRUE(near(at(141, 60), {0, 0, 0, 255}));
  EXPECT_EQ(r().stats().draw_calls, 1);
}

// A new renderer draws each common state once in its first frames, so that the driver has its
// code ready before a scene needs it; none of that shows or counts.
TEST_F(RenderFixture, FirstFramesWarmUpLeavesNothingOnScreenAndCountsNoDraw) {
  for (auto [w, h] : {std::pair{480, 320}, std::pair{960, 480}}) {
    for (int frame = 0; frame < 12; ++frame) {
      begin(w, h, {0.25f, 0.5f, 0.75f, 1});
      EXPECT_TRUE(near(pixel(0, 0), {64, 128, 191, 255}, 0)) << w << " frame " << frame;
      EXPECT_TRUE(near(pixel(1, 1), {64, 128, 191, 255}, 0)) << w << " frame " << frame;
      EXPECT_EQ(r().stats().draw_calls, 0) << w << " frame " << frame;
    }
  }
}

TEST_F(RenderFixture, LetterboxCentresTheContentInAWiderWindow) {
  begin(960, 480);  // scale 1.5, content 720 wide, bars of 120 px each side
  EXPECT_DOUBLE_EQ(r().viewport().scale, 1.5);
  EXPECT_DOUBLE_EQ(r().viewport().origin_x(), -80);
  rect(0, 0, 10, 10, {1, 1, 1, 1});
  EXPECT_TRUE(near(pixel(121, 1), {255, 255, 255, 255}));
  EXPECT_TRUE(near(pixel(118, 1), {0, 0, 0, 255}));
}

}  // namespace
}  // namespace rendertest

namespace rendertest {
namespace {

using namespace engine::render;

Pt P(double x, double y) { return {float(x), float(y)}; }

TEST_F(RenderFixture, RotatedClipUsesTheStencilAndNests) {
  begin();
  // A diamond: the square 100..200 turned by 45 degrees about (150, 150).
  Pt diamond[4] = {P(150, 80), P(220, 150), P(150, 220), P(80, 150)};
  r().push_clip(diamond);
  Pt box[4] = {P(140, 0), P(480, 0), P(480, 320), P(140, 320)};
  r().push_clip(box);  // scissor inside the stencil clip
  rect(0, 0, 480, 320, {1, 1, 1, 1});
  r().pop_clip();
  r().pop_clip();
  rect(300, 10, 10, 10, {0, 0, 1, 1});  // after the pops nothing clips
  EXPECT_TRUE(near(at(150, 150), {255, 255, 255, 255}));
  EXPECT_TRUE(near(at(130, 150), {0, 0, 0, 255}));   // inside the diamond, left of the box
  EXPECT_TRUE(near(at(205, 100), {0, 0, 0, 255}));   // inside the box's bounds, off the diamond
  EXPECT_TRUE(near(at(305, 15), {0, 0, 255, 255}));
}

TEST_F(RenderFixture, BlendModesComposeOverWhatIsBelow) {
  struct Case {
    BlendMode mode;
    Color src;
    Rgba want;
  } cases[] = {
      {BlendMode::Normal, {0, 0, 1, 0.5f}, {64, 64, 191, 255}},
      {BlendMode::Add, {0, 0, 1, 0.5f}, {128, 128, 255, 255}},
      {BlendMode::Multiply, {1, 0, 0, 1}, {128, 0, 0, 255}},
      {BlendMode::Screen, {0.5f, 0.5f, 0.5f, 1}, {191, 191, 191, 255}},
  };
  for (const auto& c : cases) {
    begin(480, 320, {0.5f, 0.5f, 0.5f, 1});
    rect(0, 0, 50, 50, c.src, c.mode);
    EXPECT_TRUE(near(at(25, 25), c.want)) << static_cast<int>(c.mode);
  }
}

TEST_F(RenderFixture, GradientStopsOutsideTheRangeClampBeyondThem) {
  std::vector<GradientStop> stops = {{{1, 0, 0, 1}, -1.0}, {{0, 0, 1, 1}, 1.0}};
  Color mid = Renderer::gradient_color(stops, 0.0);
  EXPECT_NEAR(mid.r, 0.5, 1e-6);
  EXPECT_NEAR(mid.b, 0.5, 1e-6);
  Color beyond = Renderer::gradient_color(stops, 5.0);
  EXPECT_NEAR(beyond.b, 1.0, 1e-6);
  EXPECT_NEAR(Renderer::gradient_color({{{0, 1, 0, 1}, 0.3}}, 0.9).g, 1.0, 1e-6);
}

TEST_F(RenderFixture, EffectWithAParameterAndItsDefault) {
  EffectDef d;
  d.name = "tint_test";
  d.params = {{"gain", {0.5f}, 0, 4}, {"shift", {0, 0, 0, 0}}};
  d.passes = {{"", "vec4 kernel(vec2 uv) { vec4 c = sample(uv); return vec4(c.rgb * gain + shift.rgb, c.a); }"}};
  ASSERT_TRUE(effects().define(d));
  EXPECT_NE(effects().find("filter.custom.tint_test"), nullptr);
  begin();
  Paint p;
  p.effect = "filter.custom.tint_test";
  Pt q[4] = {P(0, 0), P(40, 0), P(40, 40), P(0, 40)};
  Pt uv[4] = {P(0, 0), P(1, 0), P(1, 1), P(0, 1)};
  r().draw_quad(p, q, uv, {1, 1, 1, 1});        // default gain 0.5
  p.params["gain"] = {1.0f};
  p.params["shift"] = {0, 0, 0.25f};              // a shorter vector sets the first components
  Pt q2[4] = {P(50, 0), P(90, 0), P(90, 40), P(50, 40)};
  r().draw_quad(p, q2, uv, {1, 1, 1, 1});
  EXPECT_TRUE(near(at(20, 20), {128, 128, 128, 255}));
  EXPECT_TRUE(near(at(70, 20), {255, 255, 255, 255}));
  EXPECT_EQ(r().stats().draw_calls, 2);  // other parameters, another batch

  std::string why;
  EffectDef bad = d;
  bad.name = "bad name";
  EXPECT_FALSE(effects().define(bad, &why));
  EXPECT_FALSE(why.empty());
}

TEST_F(RenderFixture, EffectThatDoesNotBuildDrawsPlainAndSaysSo) {
  EffectDef d;
  d.name = "broken";
  d.passes = {{"", "vec4 kernel(vec2 uv) { return nonsense; }"}};
  ASSERT_TRUE(effects().define(d));
  begin();
  Paint p;
  p.effect = "filter.custom.broken";
  Pt q[4] = {P(0, 0), P(40, 0), P(40, 40), P(0, 40)};
  Pt uv[4] = {P(0, 0), P(1, 0), P(1, 1), P(0, 1)};
  r().draw_quad(p, q, uv, {0, 1, 0, 1});
  EXPECT_TRUE(near(at(20, 20), {0, 255, 0, 255}));
  EXPECT_TRUE(env_->logged("does not build"));
}

TEST_F(RenderFixture, TargetKeepsContentTopOnItsFirstRowAndMasksCut) {
  begin();
  auto t = r().make_target(40, 40);
  ASSERT_TRUE(t);
  r().push_target(*t, 0, 0, 1.0);
  rect(0, 0, 40, 10, {1, 1, 1, 1});  // top band white, the rest clear
  auto px = r().read_pixels(0, 0, 40, 40);
  r().pop_target();
  ASSERT_TRUE(px);
  EXPECT_EQ(px->rgba[0], 255);                       // row 0 is the top
  EXPECT_EQ(px->rgba[(30 * 40) * 4 + 3], 0);         // a row near the bottom is clear

  // The target's alpha as a mask over a white square at (100,100) 40x40: only the top band shows.
  r().push_mask(t->texture, Affine::scale(1 / 40.0, 1 / 40.0) * Affine::translate(-100, -100));
  rect(100, 100, 40, 40, {1, 1, 1, 1});
  r().pop_mask();
  EXPECT_TRUE(near(at(120, 105), {255, 255, 255, 255}));
  EXPECT_TRUE(near(at(120, 130), {0, 0, 0, 255}));
}

TEST_F(RenderFixture, TwoPassBlurSpreadsAnEdge) {
  begin();
  std::vector<uint8_t> px(32 * 32 * 4, 0);
  for (int y = 0; y < 32; ++y)
    for (int x = 16; x < 32; ++x) px[(y * 32 + x) * 4 + 0] = 255, px[(y * 32 + x) * 4 + 3] = 255;
  auto tex = make_texture(32, 32, px.data(), false, "half");
  Paint p;
  p.texture = tex.get();
  p.effect = "filter.blurGaussian";
  p.params["horizontal.blurSize"] = {8};
  p.params["vertical.blurSize"] = {8};
  Pt q[4] = {P(0, 0), P(32, 0), P(32, 32), P(0, 32)};
  Pt uv[4] = {P(0, 0), P(1, 0), P(1, 1), P(0, 1)};
  r().draw_quad(p, q, uv, {1, 1, 1, 1});
  Rgba left = at(13, 16), right = at(18, 16);
  EXPECT_GT(left.r, 10);    // red bled left of the edge
  EXPECT_LT(right.r, 250);  // and faded right of it
  EXPECT_TRUE(near(at(2, 16), {0, 0, 0, 255}));
}

// The passes before the last of an effect on a file's texture are kept while the same texture is
// drawn with the same parameters: the next frame draws the same pixels with fewer draws. Other
// parameters, another texture (even one made where a freed one was) or a target's texture, whose
// pixels change, are drawn again.
TEST_F(RenderFixture, AnUnchangedMultiPassEffectIsKeptAndAChangedOneDrawnAgain) {
  auto edge = [](bool right) {
    std::vector<uint8_t> px(32 * 32 * 4, 0);
    for (int y = 0; y < 32; ++y)
      for (int x = right ? 16 : 0; x < (right ? 32 : 16); ++x)
        px[(y * 32 + x) * 4 + 0] = 255, px[(y * 32 + x) * 4 + 3] = 255;
    return px;
  };
  auto pic = edge(true);
  auto tex = make_texture(32, 32, pic.data(), false, "half");
  struct Drawn {
    std::vector<uint8_t> px;
    int draws = 0;
  };
  auto frame = [&](const Texture* t, float size) {
    begin();
    Paint p;
    p.texture = t;
    p.effect = "filter.blurGaussian";
    p.params["horizontal.blurSize"] = {size};
    p.params["vertical.blurSize"] = {size};
    Pt q[4] = {P(0, 0), P(32, 0), P(32, 32), P(0, 32)};
    Pt uv[4] = {P(0, 0), P(1, 0), P(1, 1), P(0, 1)};
    r().draw_quad(p, q, uv, {1, 1, 1, 1});
    at(0, 0);
    return Drawn{frame_->rgba, r().stats().draw_calls};
  };
  const Drawn first = frame(tex.get(), 8);
  const Drawn kept = frame(tex.get(), 8);
  EXPECT_EQ(kept.px, first.px);
  EXPECT_EQ(kept.draws, first.draws - 1);

  const Drawn narrow = frame(tex.get(), 2);
  EXPECT_NE(narrow.px, first.px);
  EXPECT_EQ(narrow.draws, first.draws);
  EXPECT_EQ(frame(tex.get(), 2).px, narrow.px);

  tex.reset();
  auto mirrored = edge(false);
  auto other = make_texture(32, 32, mirrored.data(), false, "half");
  const Drawn flipped = frame(other.get(), 8);
  EXPECT_NE(flipped.px, first.px);
  EXPECT_EQ(flipped.draws, first.draws);

  // A target drawn red, blurred, then drawn green: the blur shows green.
  auto target = r().make_target(32, 32);
  ASSERT_TRUE(target);
  auto paint_target = [&](Color c) {
    begin();
    r().push_target(*target, 0, 0, 1);
    rect(0, 0, 32, 32, c);
    r().pop_target();
    r().end_frame();
  };
  paint_target({1, 0, 0, 1});
  frame(target->texture.get(), 8);
  paint_target({0, 1, 0, 1});
  const Drawn green = frame(target->texture.get(), 8);
  const uint8_t* mid = &green.px[(16 * 480 + 16) * 4];
  EXPECT_TRUE(near({mid[0], mid[1], mid[2], mid[3]}, {0, 255, 0, 255}));
}

}  // namespace
}  // namespace rendertest
