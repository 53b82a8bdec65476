// Small scenes of the display tree, drawn headless and read back pixel by pixel.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/display/display.h"
#include "engine/render/capture.h"
#include "render_fixture.h"

namespace rendertest {
namespace {

using namespace engine::render;
namespace d = engine::display;
namespace files = engine::files;
using engine::Paint;

void write_png(const std::filesystem::path& p, int w, int h,
               const std::function<Rgba(int, int)>& colour) {
  std::filesystem::create_directories(p.parent_path());
  Pixels px{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Rgba c = colour(x, y);
      uint8_t* q = &px.rgba[(static_cast<size_t>(y) * w + x) * 4];
      q[0] = uint8_t(c.r), q[1] = uint8_t(c.g), q[2] = uint8_t(c.b), q[3] = uint8_t(c.a);
    }
  ASSERT_TRUE(save_picture(px, p));
}

class RenderStage : public ResourceRenderFixture {
 protected:
  engine::Group* root() { return &engine::stage().scenes_layer(); }
  // Content points within the object's bounds drawn near the colour (a text's glyphs).
  int pixels_of(const engine::DisplayObject& obj, Rgba c) {
    auto b = obj.content_bounds();
    int n = 0;
    for (double y = b.y_min; y < b.y_max; y += 1)
      for (double x = b.x_min; x < b.x_max; x += 1) n += near(at(x, y), c, 30);
    return n;
  }
};

TEST_F(RenderStage, RectangleStandsWhereItShould) {
  auto r = d::new_rect(root(), 120, 60, 40, 20);  // centred on (120, 60)
  r->set_fill_color(1, 0, 0);
  draw_stage();
  EXPECT_TRUE(near(at(101, 51), {255, 0, 0, 255}));
  EXPECT_TRUE(near(at(139, 69), {255, 0, 0, 255}));
  EXPECT_TRUE(near(at(98, 60), {0, 0, 0, 255}));
  EXPECT_TRUE(near(at(120, 72), {0, 0, 0, 255}));
}

TEST_F(RenderStage, SmallImagesOfManyFilesBatchIntoOneDrawCall) {
  for (int i = 0; i < 4; ++i)
    write_png(res_ / ("i" + std::to_string(i) + ".png"), 8, 8,
              [i](int, int) { return Rgba{60 * i, 255 - 60 * i, 0, 255}; });
  for (int k = 0; k < 40; ++k) {
    auto img = d::new_image(root(), "i" + std::to_string(k % 4) + ".png");
    img->set_position(10 + (k % 20) * 20, 20 + (k / 20) * 20);
  }
  draw_stage();
  // Each image keeps its own pixels, up to its edge.
  EXPECT_TRUE(near(at(10, 20), {0, 255, 0, 255}));
  EXPECT_TRUE(near(at(33.5, 20), {60, 195, 0, 255}));
  EXPECT_TRUE(near(at(66.5, 20), {180, 75, 0, 255}));
  EXPECT_EQ(r().stats().draw_calls, 1);
}

// An image's file decodes on a worker from when the image is made: what is drawn from those
// pixels is what a decode at the first draw gives, and a file rewritten in between draws anew.
TEST_F(RenderStage, ImagesDecodedAheadDrawTheirFilesAsTheyAreWhenDrawn) {
  write_png(res_ / "half.png", 8, 8, [](int, int) { return Rgba{200, 100, 50, 128}; });
  write_png(res_ / "swap.png", 8, 8, [](int, int) { return Rgba{255, 0, 0, 255}; });
  auto half = d::new_image(root(), "half.png");
  half->set_position(20, 20);
  auto swap = d::new_image(root(), "swap.png");
  swap->set_position(60, 20);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  write_png(res_ / "swap.png", 8, 8, [](int, int) { return Rgba{0, 255, 0, 255}; });
  std::filesystem::last_write_time(res_ / "swap.png", std::filesystem::file_time_type::clock::now() +
                                                          std::chrono::seconds(2));
  draw_stage();
  EXPECT_TRUE(near(at(20, 20), {100, 50, 25, 255}, 3)) << "premultiplied once, over black";
  EXPECT_TRUE(near(at(60, 20), {0, 255, 0, 255}));
}

TEST_F(RenderStage, AlphaAndTintMultiplyDownTheTree) {
  auto outer = d::new_group(root());
  outer->set_alpha(0.5);
  auto inner = d::new_group(outer.get());
  inner->set_alpha(0.5);
  auto r = d::new_rect(inner.get(), 50, 50, 40, 40);
  r->set_fill_color(1, 1, 1, 0.5);
  auto hidden = d::new_rect(outer.get(), 150, 50, 40, 40);
  hidden->set_visible(false);
  draw_stage();
  EXPECT_TRUE(near(at(50, 50), {32, 32, 32, 255}));  // 1 x 0.5 x 0.5 x 0.5
  EXPECT_TRUE(near(at(150, 50), {0, 0, 0, 255}));
}

TEST_F(RenderStage, AddAndMultiplyBlendWithWhatIsBelow) {
  auto bg = d::new_rect(root(), 240, 160, 480, 320);
  bg->set_fill_color(0.5, 0.5, 0.5);
  auto add = d::new_rect(root(), 50, 50, 40, 40);
  add->set_fill_color(0.25, 0.5, 0);
  add->set_blend_mode(engine::BlendMode::Add);
  auto mul = d::new_rect(root(), 150, 50, 40, 40);
  mul->set_fill_color(1, 0.5, 0);
  mul->set_blend_mode(engine::BlendMode::Multiply);
  draw_stage();
  EXPECT_TRUE(near(at(50, 50), {191, 255, 128, 255}));
  EXPECT_TRUE(near(at(150, 50), {128, 64, 0, 255}));
}

TEST_F(RenderStage, ContainerClipsStraightAndRotated) {
  for (double rot : {0.0, 45.0}) {
    engine::stage().scenes_layer().clear();
    auto c = d::new_container(root(), 100, 100);
    c->set_position(240, 160);
    c->set_rotation(rot);
    auto big = d::new_rect(c.get(), 0, 0, 400, 400);
    big->set_fill_color(0, 1, 0);
    draw_stage();
    EXPECT_TRUE(near(at(240, 160), {0, 255, 0, 255})) << rot;
    EXPECT_TRUE(near(at(240, 160 - 75), {0, 0, 0, 255})) << rot;  // above the box
    // The box's corner: inside when straight, cut off when turned by 45 degrees.
    Rgba corner = at(240 - 45, 160 - 45);
    Rgba want_corner = rot == 0 ? Rgba{0, 255, 0, 255} : Rgba{0, 0, 0, 255};
    EXPECT_TRUE(near(corner, want_corner)) << rot;
    // Turned, its tip reaches further along the axis than the straight box's edge.
    Rgba want_tip = rot == 0 ? Rgba{0, 0, 0, 255} : Rgba{0, 255, 0, 255};
    EXPECT_TRUE(near(at(240, 160 - 65), want_tip)) << rot;
  }
}

TEST_F(RenderStage, MaskCutsTheMaskedObjectInItsOwnSpace) {
  // 20 x 20: opaque white on the left half, transparent on the right.
  write_png(res_ / "mask.png", 20, 20, [](int x, int) {
    return x < 10 ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 0};
  });
  auto g = d::new_group(root());
  g->set_position(100, 100);
  auto r = d::new_rect(g.get(), 0, 0, 80, 80);
  r->set_fill_color(1, 1, 1);
  g->set_mask("mask.png");
  g->set_mask_transform(0, 0, 2, 2);  // the mask covers 40 x 40 about the group's origin
  draw_stage();
  EXPECT_TRUE(near(at(90, 100), {255, 255, 255, 255}));
  EXPECT_TRUE(near(at(110, 100), {0, 0, 0, 255}));
  EXPECT_TRUE(near(at(70, 100), {0, 0, 0, 255}));   // beyond the mask image: hidden
  g->set_mask_transform(20, 0, 2, 2);                 // the mask moves right with its offset
  draw_stage();
  EXPECT_TRUE(near(at(110, 100), {255, 255, 255, 255}));
  EXPECT_TRUE(near(at(90, 100), {0, 0, 0, 255}));
  // An opaque grey mask cuts by its grey: black hides, mid grey halves.
  write_png(res_ / "grey.png", 20, 20, [](int x, int) {
    return x < 10 ? Rgba{0, 0, 0, 255} : Rgba{128, 128, 128, 255};
  });
  g->set_mask("grey.png");
  g->set_mask_transform(0, 0, 2, 2);
  draw_stage();
  EXPECT_TRUE(near(at(90, 100), {0, 0, 0, 255}));
  EXPECT_TRUE(near(at(110, 100), {128, 128, 128, 255}));
}

TEST_F(RenderStage, HdImageIsChosenAtAScaleOf175AndNotAt174) {
  write_png(res_ / "images/a.png", 10, 10, [](int, int) { return Rgba{255, 0, 0, 255}; });
  write_png(res_ / "images/a-hd.png", 20, 20, [](int, int) { return Rgba{0, 255, 0, 255}; });
  struct Case {
    int w, h;
    Rgba want;
  } cases[] = {{840, 560, {0, 255, 0, 255}}, {835, 557, {255, 0, 0, 255}}};
  for (const auto& c : cases) {
    engine::stage().scenes_layer().clear();
    engine::stage().set_window_size(c.w, c.h);
    auto img = d::new_image(root(), "images/a.png");
    img->set_position(50, 50);
    EXPECT_DOUBLE_EQ(img->width(), 10);  // the "-hd" file counts half its pixels
    draw_stage(c.w, c.h);
    EXPECT_TRUE(near(at(50, 50), c.want)) << c.w;
  }
}

TEST_F(RenderStage, RepeatingFillTilesWithScaleAndOffset) {
  // 16 x 2: red on the left half, blue on the right.
  write_png(res_ / "stripe.png", 16, 2, [](int x, int) {
    return x < 8 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255};
  });
  auto r = d::new_rect(root(), 240, 160, 80, 20);  // x from 200 to 280
  r->set_fill(Paint::repeating("stripe.png", 0.5, 1));  // two copies across
  draw_stage();
  Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255};
  // The copies are scaled about the object's middle: one copy spans x 220 to 260 (red, then
  // blue from 240), with the neighbours' halves at either end.
  EXPECT_TRUE(near(at(205, 160), blue, 40));
  EXPECT_TRUE(near(at(235, 160), red, 40));
  EXPECT_TRUE(near(at(245, 160), blue, 40));
  EXPECT_TRUE(near(at(275, 160), red, 40));
  r->set_fill(Paint::repeating("stripe.png", 0.5, 1, 0.25, 0));  // moved by a quarter copy
  draw_stage();
  EXPECT_TRUE(near(at(205, 160), red, 40));
  EXPECT_TRUE(near(at(225, 160), blue, 40));
}

TEST_F(RenderStage, GradientWithAStopOutsideTheRange) {
  auto r = d::new_rect(root(), 240, 160, 256, 20);  // x from 112 to 368
  r->set_fill(Paint::linear({{-1, {1, 0, 0}}, {1, {0, 0, 1}}}, "right"));
  draw_stage();
  EXPECT_TRUE(near(at(112.5, 160), {128, 0, 128, 255}, 4));  // halfway from red at t = 0
  EXPECT_TRUE(near(at(367.5, 160), {0, 0, 255, 255}, 4));
  EXPECT_TRUE(near(at(240, 160), {64, 0, 191, 255}, 4));
}

TEST_F(RenderStage, TestEffectTakesItsParameter) {
  EffectDef fx;
  fx.name = "scale_red";
  fx.params = {{"amount", {1.0f}, 0, 1}};
  fx.passes = {{"", "vec4 kernel(vec2 uv) { vec4 c = sample(uv); return vec4(c.r * amount, c.g, c.b, c.a); }"}};
  ASSERT_TRUE(effects().define(fx));
  auto a = d::new_rect(root(), 50, 50, 40, 40);
  a->set_fill_color(1, 1, 0);
  a->set_fill_effect("filter.custom.scale_red");  // default amount 1
  auto b = d::new_rect(root(), 150, 50, 40, 40);
  b->set_fill_color(1, 1, 0);
  b->set_fill_effect("filter.custom.scale_red");
  b->set_effect_param("amount", 0.25);
  draw_stage();
  EXPECT_TRUE(near(at(50, 50), {255, 255, 0, 255}));
  EXPECT_TRUE(near(at(150, 50), {64, 255, 0, 255}));
}

TEST_F(RenderStage, MissingImageDrawsItsPlaceholderAtTheRequestedSize) {
  auto img = d::new_image(root(), "images/none/shelf_apple.png", 100, 60);
  img->set_position(100, 100);  // x from 50 to 150
  draw_stage();
  Rgb8 c = placeholder_color("images/none/shelf_apple.png");
  EXPECT_TRUE(near(at(100, 76), {c.r, c.g, c.b, 255}, 4));  // above the name
  EXPECT_TRUE(near(at(45, 100), {0, 0, 0, 255}));
  EXPECT_TRUE(near(at(155, 100), {0, 0, 0, 255}));
  EXPECT_TRUE(env_->logged("images/none/shelf_apple.png"));
  // The miss is remembered: later frames look for no file, until the folders change.
  uint64_t lookups = files::lookup_count();
  for (int i = 0; i < 5; ++i) draw_stage();
  EXPECT_EQ(files::lookup_count(), lookups);
  files::set_resource_dir(res_);
  draw_stage();
  EXPECT_GT(files::lookup_count(), lookups);
}

TEST_F(RenderStage, SnapshotIsRedrawnOnlyWhenInvalidated) {
  auto snap = d::new_snapshot(root(), 40, 40);
  snap->set_position(100, 100);
  auto r = d::new_rect(snap.get(), 0, 0, 40, 40);
  r->set_fill_color(1, 0, 0);
  draw_stage();
  EXPECT_TRUE(near(at(100, 100), {255, 0, 0, 255}));
  r->set_fill_color(0, 1, 0);
  draw_stage();
  EXPECT_TRUE(near(at(100, 100), {255, 0, 0, 255}));
  snap->invalidate();
  draw_stage();
  EXPECT_TRUE(near(at(100, 100), {0, 255, 0, 255}));
}

TEST_F(RenderStage, QuadCornerOffsetsDistortTheRectangle) {
  auto r = d::new_rect(root(), 100, 100, 40, 40);  // 80..120
  r->set_fill_color(1, 1, 1);
  engine::CornerOffsets c;
  c.x3 = 30;  // the bottom-right corner pulled right
  r->set_corners(c);
  draw_stage();
  EXPECT_TRUE(near(at(135, 118), {255, 255, 255, 255}));
  EXPECT_TRUE(near(at(125, 82), {0, 0, 0, 255}));
}

TEST_F(RenderStage, ShapesConcavePolygonLineAndText) {
  // An L: the notch at the top-right stays empty.
  auto l = d::new_polygon(root(), 100, 100, {{0, 0}, {40, 0}, {40, 20}, {20, 20}, {20, 40}, {0, 40}});
  l->set_fill_color(1, 1, 0);
  auto line = d::new_line(root(), {{200, 50}, {300, 50}});
  line->set_stroke_color(0, 1, 1);
  line->set_stroke_width(6);
  auto t = d::new_text(root(), "Hi", 300, 200, {"OpenSans-Bold", 40});
  t->set_text_color(1, 0, 1);
  draw_stage();
  EXPECT_TRUE(near(at(85, 85), {255, 255, 0, 255}));   // the L's top-left arm
  EXPECT_TRUE(near(at(115, 115), {0, 0, 0, 255}));     // the notch
  EXPECT_TRUE(near(at(250, 52), {0, 255, 255, 255}));
  EXPECT_TRUE(near(at(250, 56), {0, 0, 0, 255}));
  EXPECT_GT(pixels_of(*t, {255, 0, 255, 255}), 50);
}

// Unchanged objects draw the quads they drew the frame before, and groups where nothing changed
// draw what their children drew: after each change, the picture of a renderer that has drawn
// every earlier frame is the one a new renderer draws, in the first frame after the change and
// once the changed groups are kept again.
TEST_F(RenderStage, QuadsKeptFromTheLastFrameFollowEveryChange) {
  write_png(res_ / "two.png", 8, 8, [](int x, int) { return Rgba{x < 4 ? 255 : 0, 0, 255, 255}; });
  engine::stage().set_window_size(480, 320);
  auto g = d::new_group(root());
  g->set_anchor_children(true);  // its children's box moves them: a child moved moves all
  g->set_position(200, 150);
  auto img = d::new_image(g.get(), "two.png", 24, 24);
  auto side = d::new_rect(g.get(), 40, 0, 10, 10);
  auto txt = d::new_text(g.get(), "Milk", 0, 30, {"OpenSans-Bold", 12});
  auto late = d::new_image(root(), "late.png", 20, 20);  // a placeholder until the file comes
  late->set_position(60, 60);
  auto sheet = engine::ImageSheet::grid("two.png", 4, 8, 2, 8);
  auto sp = d::new_sprite(g.get(), sheet, {});
  sp->set_position(-30, 0);
  // A clipping shelf of groups, one of them hidden, with shapes and images deep inside.
  auto shelf = d::new_container(root(), 200, 60);
  shelf->set_position(340, 60);
  auto row = d::new_group(shelf.get());
  auto dot = d::new_circle(row.get(), -60, 0, 12);
  dot->set_fill_color(1, 1, 0);
  auto box = d::new_rect(row.get(), 0, 0, 30, 30);
  box->set_fill_color(0, 0.6, 1);
  box->set_stroke_color(1, 1, 1);
  box->set_stroke_width(2);
  auto deep = d::new_image(d::new_group(row.get()).get(), "two.png", 16, 16);
  deep->set_position(60, 0);
  auto hidden = d::new_group(shelf.get());
  hidden->set_visible(false);
  auto in_hidden = d::new_rect(hidden.get(), 0, 20, 20, 20);
  std::shared_ptr<engine::DisplayObject> added;
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"nothing", [] {}},
      {"group moved", [&] { g->set_position(230, 170); }},
      {"group faded", [&] { g->set_alpha(0.5); }},
      {"layer scaled", [&] { root()->set_scale(1.25, 1.25); }},
      {"sibling moved the children's box", [&] { side->set_position(90, 10); }},
      {"tinted", [&] { img->set_fill_color(1, 0.5, 0); }},
      {"turned", [&] { img->set_rotation(30); }},
      {"hidden", [&] { img->set_visible(false); }},
      {"shown", [&] { img->set_visible(true); }},
      {"text changed", [&] { txt->set_text("Cheese"); }},
      {"next frame", [&] { sp->set_frame(2); }},
      {"file arrived", [&] {
         write_png(res_ / "late.png", 8, 8, [](int, int) { return Rgba{0, 255, 0, 255}; });
         files::set_resource_dir(res_);
       }},
      {"deep image moved", [&] { deep->set_position(70, 10); }},
      {"shape recoloured", [&] { box->set_fill_color(1, 0, 0); }},
      {"circle grown", [&] { dot->set_radius(20); }},
      {"stroke widened", [&] { box->set_stroke_width(5); }},
      {"hidden group changed inside", [&] { in_hidden->set_fill_color(0, 1, 0); }},
      {"hidden group shown", [&] { hidden->set_visible(true); }},
      {"child added", [&] { added = d::new_rect(row.get(), 30, -10, 20, 20); }},
      {"children reordered", [&] { added->to_back(); }},
      {"child removed", [&] { box->remove_self(); }},
      {"shelf moved", [&] { shelf->set_position(330, 80); }},
      {"window resized", [&] { engine::stage().set_window_size(720, 480); }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    for (int i = 0; i < 3; ++i) stage_->capture_screen();
    change();
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE("frame " + std::to_string(i) + " after the change");
      auto kept = stage_->capture_screen();
      StageRenderer fresh(r());
      auto want = fresh.capture_screen();
      ASSERT_TRUE(kept && want);
      EXPECT_TRUE(kept->rgba == want->rgba);
    }
  }
}

TEST_F(RenderStage, TextureGoesWhenItsLastObjectIsRemovedAndObjectsCapture) {
  write_png(res_ / "one.png", 8, 8, [](int, int) { return Rgba{0, 0, 255, 255}; });
  auto img = d::new_image(root(), "one.png");
  img->set_position(100, 100);
  draw_stage();
  auto shot = stage_->capture_object(*img);
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->width, 8);
  EXPECT_EQ(shot->rgba[2], 255);
  EXPECT_EQ(stage_->cached_objects(), 1u);
  img->remove_self();
  img.reset();
  for (int i = 0; i < 31; ++i) draw_stage();
  EXPECT_EQ(stage_->cached_objects(), 0u);
}

// A hidden tree is loaded ahead a little at a time: what is shown under it (a packed image, one
// too large to pack, a text) is ready before its first draw, which then makes no texture and
// draws what it would have; what is hidden under it waits until it shows.
TEST_F(RenderStage, LoadingAheadReadiesAHiddenTreeForItsFirstDraw) {
  write_png(res_ / "small.png", 8, 8, [](int, int) { return Rgba{255, 0, 0, 255}; });
  write_png(res_ / "wide.png", 700, 4, [](int, int) { return Rgba{0, 0, 255, 255}; });
  write_png(res_ / "later.png", 8, 8, [](int, int) { return Rgba{0, 255, 0, 255}; });
  auto g = d::new_group(root());
  g->set_visible(false);
  d::new_image(g.get(), "small.png")->set_position(40, 40);
  d::new_image(g.get(), "wide.png")->set_position(240, 100);
  auto t = d::new_text(g.get(), "Hi", 300, 200, {"OpenSans-Bold", 40});
  d::new_image(g.get(), "later.png")->set_visible(false);
  draw_stage();
  EXPECT_FALSE(stage_->preload(*g, 0));
  EXPECT_EQ(stage_->cached_objects(), 0u) << "no time, nothing loaded";
  EXPECT_FALSE(stage_->preload(*g, 1e-9));
  EXPECT_EQ(stage_->cached_objects(), 1u) << "out of time after the first texture";
  EXPECT_TRUE(stage_->preload(*g, 1e6));
  EXPECT_EQ(stage_->cached_objects(), 3u);
  EXPECT_TRUE(near(at(40, 40), {0, 0, 0, 255})) << "nothing of it drawn while hidden";

  g->set_visible(true);
  const uint64_t made = textures_made();
  draw_stage();
  EXPECT_EQ(textures_made(), made);
  EXPECT_TRUE(near(at(40, 40), {255, 0, 0, 255}));
  EXPECT_TRUE(near(at(240, 100), {0, 0, 255, 255}));
  EXPECT_GT(pixels_of(*t, {255, 255, 255, 255}), 50);
  EXPECT_EQ(stage_->cached_objects(), 3u) << "the hidden image is not loaded";
}

// What needs a new atlas page waits for a call of its own once something else was made.
TEST_F(RenderStage, LoadingAheadMakesANewAtlasPageInACallOfItsOwn) {
  // Nine blocks of the largest packed size leave no room on the first page for 200 x 200.
  const std::vector<uint8_t> block(640 * 640 * 4, 255);
  std::vector<TexturePtr> kept;
  for (int i = 0; i < 9; ++i)
    kept.push_back(r().textures().pack_pixels(640, 640, block.data(), true, true, "block"));
  ASSERT_FALSE(r().textures().has_room(200, 200));
  ASSERT_TRUE(r().textures().has_room(8, 8));
  write_png(res_ / "small.png", 8, 8, [](int, int) { return Rgba{255, 0, 0, 255}; });
  write_png(res_ / "large.png", 200, 200, [](int, int) { return Rgba{0, 255, 0, 255}; });
  auto g = d::new_group(root());
  g->set_visible(false);
  d::new_image(g.get(), "small.png");
  d::new_image(g.get(), "large.png");
  draw_stage();
  const size_t bytes = live_texture_bytes();
  EXPECT_FALSE(stage_->preload(*g, 1e6));
  EXPECT_EQ(stage_->cached_objects(), 1u);
  EXPECT_EQ(live_texture_bytes(), bytes) << "no page made yet";
  EXPECT_TRUE(stage_->preload(*g, 1e6));
  EXPECT_EQ(stage_->cached_objects(), 2u);
  EXPECT_EQ(live_texture_bytes(), bytes + 2048u * 2048 * 4);
}

// An object left out of one frame (a cover hides it) is drawn again in the next ones, though
// nothing under it changed.
TEST_F(RenderStage, ObjectLeftOutOfAFrameIsDrawnInTheNext) {
  auto g = d::new_group(root());
  d::new_rect(g.get(), 100, 100, 40, 40)->set_fill_color(1, 0, 0);
  auto frame = [&](const engine::DisplayObject* hidden) {
    engine::stage().set_window_size(480, 320);
    begin(480, 320);
    r().end_frame();
    r().begin_frame(StageRenderer::viewport_of(engine::screen()), {0, 0, 0, 1});
    stage_->draw_stage(hidden);
    return at(100, 100);
  };
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(near(frame(nullptr), {255, 0, 0, 255}));
  EXPECT_TRUE(near(frame(g.get()), {0, 0, 0, 255}));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(near(frame(nullptr), {255, 0, 0, 255})) << i;
}

}  // namespace
}  // namespace rendertest
