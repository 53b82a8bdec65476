/*
 * Checks the display tree by building small scenes and comparing bounds, converted points, child
 * order and property values with figures worked out by hand. Tests that use the tree first create
 * a testenv::Fresh and then make objects with the new_ functions, passing either a parent group or
 * null. Content coordinates have y growing downwards, and bounds are read back after each change
 * of anchor, rotation or scale. Tweens and sprites are driven by calling advance on the engine
 * with milliseconds, so no test here waits for real time. Paint and Screen are plain values and
 * are tested without that environment.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/display/display.h"
#include "support/test_env.h"

using namespace engine;
namespace d = engine::display;

namespace {
// Compares the two components separately, so a failure shows which axis is off. The tolerance
// absorbs rounding from sines, cosines and divisions.
void expect_near(Vec2 a, Vec2 b, double eps = 1e-6) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
}
}  // namespace

TEST(Display, PositionIsTheAnchorPoint) {
  testenv::Fresh env;
  auto r = d::new_rect(nullptr, 100, 50, 40, 20);
  // With the default centre anchor, x_min is 100 - 40 / 2 = 80 and y_min is 50 - 20 / 2 = 40.
  Bounds b = r->content_bounds();
  EXPECT_DOUBLE_EQ(b.x_min, 80);
  EXPECT_DOUBLE_EQ(b.y_min, 40);
  // Changing the anchor keeps the position and shifts the box: its top left corner is now at
  // 100,50, so y_max is 50 + 20 = 70.
  r->set_anchor(0, 0);
  b = r->content_bounds();
  EXPECT_DOUBLE_EQ(b.x_min, 100);
  EXPECT_DOUBLE_EQ(b.y_max, 70);
  // Anchors outside 0..1 are allowed: the position lies outside the box.
  r->set_anchor(2, 0);
  // The left edge is at 100 - 2 * 40 = 20, which puts the right edge at 60, left of the position
  // itself.
  EXPECT_DOUBLE_EQ(r->content_bounds().x_max, 60);
}

TEST(Display, ConversionUnderRotationAndScaleRoundTrips) {
  testenv::Fresh env;
  auto g = d::new_group(nullptr);
  g->set_position(200, 100);
  g->set_rotation(90);  // clockwise: local +x points down the screen
  g->set_scale(2, 2);
  auto r = d::new_rect(g.get(), 10, 0, 10, 4);
  // The child's 10,0 is scaled to 20,0, turned to 0,20 and then moved by 200,100. Scaling and
  // turning must come before the move.
  expect_near(r->local_to_content(0, 0), {200, 120});
  // Local +y points left after the turn: 0,5 becomes 0,10, then -10,0, and lands on 190,100.
  expect_near(g->local_to_content(0, 5), {190, 100});
  auto back = r->content_to_local(200, 120);
  ASSERT_TRUE(back);
  expect_near(*back, {0, 0});
  // The 10 x 4 rectangle, turned and doubled, stands 8 wide and 20 high.
  Bounds b = r->content_bounds();
  EXPECT_NEAR(b.width(), 8, 1e-9);
  EXPECT_NEAR(b.height(), 20, 1e-9);
  // A group has no size of its own; its bounds follow from its one child.
  EXPECT_NEAR(g->content_bounds().height(), 20, 1e-9);
  // A mirrored object converts back too; a scale of 0 has no inverse.
  r->set_x_scale(-1);
  auto m = r->content_to_local(r->local_to_content(3, 1).x, r->local_to_content(3, 1).y);
  ASSERT_TRUE(m);
  expect_near(*m, {3, 1});
  // The zero scale is on the parent while r keeps a usable scale of its own, so the conversion
  // must check the whole chain of parents.
  g->set_x_scale(0);
  EXPECT_FALSE(r->content_to_local(0, 0));
}

TEST(Display, GroupAnchorAppliesOnlyWithAnchorChildren) {
  testenv::Fresh env;
  auto g = d::new_group(nullptr);
  // The rectangle is centred on 50,50, which makes the group's content start exactly at its own
  // origin.
  d::new_rect(g.get(), 50, 50, 100, 100);  // covers 0..100
  g->set_position(10, 10);
  g->set_anchor(0, 0);
  EXPECT_DOUBLE_EQ(g->content_bounds().x_min, 10);
  g->set_anchor(0.5, 0.5);
  EXPECT_DOUBLE_EQ(g->content_bounds().x_min, 10);  // no anchorChildren: unchanged
  g->set_anchor_children(true);
  // Now the anchor shifts the content by half its width: 10 - 0.5 * 100 = -40. The width stays
  // 100, as the anchor moves children without resizing them.
  EXPECT_DOUBLE_EQ(g->content_bounds().x_min, -40);
  EXPECT_DOUBLE_EQ(g->width(), 100);
}

TEST(Display, ContainerOriginIsItsCentreAndClips) {
  testenv::Fresh env;
  auto c = d::new_container(nullptr, 100, 60);
  c->set_position(240, 160);
  auto r = d::new_rect(c.get(), 0, 0, 300, 10);
  expect_near(r->local_to_content(0, 0), {240, 160});
  // The container's bounds are its box, not its wider child.
  EXPECT_DOUBLE_EQ(c->content_bounds().width(), 100);
  ASSERT_TRUE(c->clip_bounds());
  // Clip bounds are in the container's own coordinates, so the left edge is -100 / 2 = -50 and the
  // position of 240 plays no part.
  EXPECT_DOUBLE_EQ(c->clip_bounds()->x_min, -50);
}

TEST(Display, MoveToKeepsTheScreenPlace) {
  testenv::Fresh env;
  auto a = d::new_group(nullptr);
  a->set_position(100, 100);
  a->set_rotation(30);
  a->set_scale(2, 2);
  auto b = d::new_group(nullptr);
  b->set_position(-20, 40);
  b->set_rotation(-45);
  // Both groups scale x and y equally. Unequal scales combined with rotation could give a sheared
  // shape, which position, rotation and scale alone cannot express.
  b->set_scale(0.5, 0.5);
  auto r = d::new_rect(a.get(), 5, 7, 10, 10);
  r->set_rotation(10);
  Bounds before = r->content_bounds();
  // A corner is compared as well as the bounds, since a wrongly turned object could still have
  // bounds of the same width.
  Vec2 corner = r->local_to_content(5, 5);
  ASSERT_TRUE(r->move_to(*b));
  EXPECT_EQ(r->parent(), b.get());
  // The move takes the object out of its old parent, so it is never a child of both.
  EXPECT_EQ(a->num_children(), 0);
  expect_near(r->local_to_content(5, 5), corner, 1e-9);
  EXPECT_NEAR(r->content_bounds().width(), before.width(), 1e-9);
  // On screen the rectangle stands at 30 + 10 = 40 degrees. Under a parent turned by -45 it needs
  // 40 - (-45) = 85 of its own.
  EXPECT_NEAR(r->rotation(), 30 + 10 + 45, 1e-9);
  // A group cannot move into its own subtree.
  auto inner = d::new_group(b.get());
  // Allowing this would make a cycle, with b as its own ancestor and no path to the top of the
  // tree.
  EXPECT_FALSE(b->move_to(*inner));
}

TEST(Display, RemovingCancelsTweensOfTheSubtreeAndIsIdempotent) {
  testenv::Fresh env;
  auto g = d::new_group(nullptr);
  auto r = d::new_rect(g.get(), 0, 0, 10, 10);
  // The handle does not own the rectangle, so it can report the removal afterwards without keeping
  // the object alive.
  Handle<Rectangle> h = r;
  bool completed = false, cancelled = false;
  TweenParams p;
  p.props = {{"x", 100}};
  p.time = 100;
  p.on_complete = [&] { completed = true; };
  p.on_cancel = [&] { cancelled = true; };
  Tween t = engine::engine().tweens().to(r, p);
  bool hook = false;
  r->on_removed([&] { hook = true; });
  // Dropping the test's own reference matters for the last check: from here on, only the tree or
  // the tween could keep the rectangle alive.
  r.reset();
  // The call is made on the group, yet the child's hook must fire and its tween must stop. The
  // second call finds the group already removed and must do nothing.
  g->remove_self();
  g->remove_self();
  EXPECT_TRUE(hook);
  EXPECT_FALSE(t.active());
  EXPECT_TRUE(h.is_removed());
  // Runs well past the tween's 100 ms, so a tween that was still queued would show itself by
  // completing.
  engine::engine().advance(200);
  EXPECT_FALSE(completed);
  EXPECT_FALSE(cancelled);  // the object is gone: nobody to tell
  EXPECT_EQ(h.weak().use_count(), 0);  // nothing kept it alive
}

TEST(Display, TreeOrderInsertAtIndexFrontAndBack) {
  testenv::Fresh env;
  auto g = d::new_group(nullptr);
  auto a = d::new_rect(g.get(), 0, 0, 1, 1);
  auto b = d::new_rect(g.get(), 0, 0, 1, 1);
  auto c = std::make_shared<Circle>(3);
  // The order becomes c, a, b, so b moves from index 1 to index 2.
  g->insert(0, c);
  EXPECT_EQ(c->index(), 0);
  EXPECT_EQ(b->index(), 2);
  c->to_front();
  EXPECT_EQ(c->index(), 2);
  c->to_back();
  EXPECT_EQ(g->child(0), c);
  // The order before this is c, a, b and after it c, b, a. Inserting a present child moves it, so
  // the count stays at three.
  g->insert(99, a);  // clamped: moves a to the top
  EXPECT_EQ(a->index(), 2);
  // A group inside itself would be a cycle.
  g->insert(g);  // refused
  EXPECT_EQ(g->num_children(), 3);
  a->name = "a";
  // The name is found although a sits one level down, inside g, so find searches deeper than
  // direct children.
  EXPECT_EQ(d::new_group(nullptr)->parent()->find("a"), a);
}

TEST(Display, PropertiesByNameAndDataDrivenSetter) {
  testenv::Fresh env;
  auto r = d::new_rect(nullptr, 0, 0, 10, 10);
  // The value 0.25 is exact in binary and lies within the 0..1 range of alpha, so it must come
  // back unchanged from each of these names.
  for (const char* n : {"x", "y", "xScale", "yScale", "rotation", "alpha", "width", "height",
                        "maskX", "maskY", "maskScaleX", "maskScaleY", "strokeWidth", "x1", "path.y4",
                        "fill.effect.intensity"}) {
    EXPECT_TRUE(r->set_property(n, 0.25)) << n;
    ASSERT_TRUE(r->get_property(n)) << n;
    EXPECT_DOUBLE_EQ(*r->get_property(n), 0.25) << n;
  }
  EXPECT_FALSE(r->set_property("nonsense", 1));
  EXPECT_FALSE(r->get_property("nonsense"));
  EXPECT_TRUE(r->set("alpha", 3));
  EXPECT_DOUBLE_EQ(r->alpha(), 1);  // clamped
  // Components are clamped to 0..1 one by one, and a missing fourth one means an alpha of 1.
  EXPECT_TRUE(r->set("fill", {2, 0.5, -1}));
  EXPECT_EQ(r->fill().color, Color(1, 0.5, 0, 1));
  EXPECT_TRUE(r->set("blendMode", "add"));
  EXPECT_EQ(r->blend_mode(), BlendMode::Add);
  EXPECT_TRUE(r->set("fill.effect", "filter.grayscale"));
  EXPECT_TRUE(r->set("fill.effect.color", {1, 0, 0, 1}));
  EXPECT_EQ(r->fill_effect().vectors.at("color").size(), 4u);
  EXPECT_TRUE(r->set("isVisible", false));
  EXPECT_FALSE(r->is_visible());
  // Unknown names and values of the wrong shape are refused and change nothing.
  EXPECT_FALSE(r->set("blendMode", "darken"));
  EXPECT_FALSE(r->set("fill", {{"type", "gradient"}}));
  EXPECT_FALSE(r->set("bogus", 1));
  EXPECT_FALSE(r->set("isVisible", "yes"));
  EXPECT_TRUE(r->set("idx", 7));
  // This is 2 to the power 32, which would turn into 0 if it were cut to 32 bits. The 7 set before
  // must survive.
  EXPECT_FALSE(r->set("idx", 4294967296LL)) << "an index that does not fit is refused";
  EXPECT_EQ(r->idx, 7);
  EXPECT_EQ(r->blend_mode(), BlendMode::Add);
  uint64_t rev = r->revision();
  // Only growth is promised for the revision, so the check does not rely on a step of exactly one.
  r->set_x(5);
  EXPECT_GT(r->revision(), rev);
}

TEST(Display, GradientClampsBeyondItsStops) {
  // The stops are given out of order and reach outside 0..1. In order they are blue at -0.5, red
  // at 0.2 and green at 1.5.
  Paint p = Paint::linear({{0.2, Color(1, 0, 0)}, {-0.5, Color(0, 0, 1)}, {1.5, Color(0, 1, 0)}});
  EXPECT_EQ(p.sample(-2), Color(0, 0, 1));
  EXPECT_EQ(p.sample(3), Color(0, 1, 0));
  EXPECT_EQ(p.sample(0.2), Color(1, 0, 0));
  // 0.85 lies halfway between red and green: (0.85 - 0.2) / (1.5 - 0.2) = 0.5.
  EXPECT_NEAR(p.sample(0.85).g, 0.5, 1e-6);
  auto j = Paint::from_json({{"type", "gradient"}, {"color1", {1, 1, 1}}, {"color2", {0, 0, 0}},
                             {"direction", "up"}});
  ASSERT_TRUE(j);
  EXPECT_EQ(j->type, PaintType::LinearGradient);
  // With y growing downwards, a gradient that runs up has to start at y 1.
  EXPECT_DOUBLE_EQ(j->y0, 1);
}

TEST(Display, PhysicsPoseIsNotACodeMove) {
  testenv::Fresh env;
  auto r = d::new_rect(nullptr, 0, 0, 10, 10);
  uint64_t moved = r->moved_revision();
  // Writes the pose but leaves the moved revision alone, so a move made by code can be told from
  // one made by the simulation.
  r->set_pose_from_physics(5, 6, 7);
  EXPECT_EQ(r->moved_revision(), moved);
  EXPECT_DOUBLE_EQ(r->y(), 6);
  r->set_x(1);
  EXPECT_GT(r->moved_revision(), moved);
}

TEST(Display, ScreenLetterboxesTheContentArea) {
  struct Case {
    double w, h, scale, origin_y;
  };
  // The scale is the smaller of width / 480 and height / 320. For 1024 x 768 that is 2.1333, so
  // 768 / 2.1333 = 360 units are visible in height and the origin is (320 - 360) / 2 = -20.
  for (const Case& c : {Case{480, 320, 1, 0}, Case{1920, 1080, 3.375, 0},
                        Case{1024, 768, 2.1333333333, -20}}) {
    Screen s = Screen::for_window(c.w, c.h);
    EXPECT_NEAR(s.scale, c.scale, 1e-6) << c.w;
    EXPECT_NEAR(s.origin_y, c.origin_y, 1e-6) << c.w;
    expect_near(s.content_to_window(s.origin_x, s.origin_y), {0, 0});
    expect_near(s.window_to_content(c.w, c.h),
                {s.origin_x + s.actual_content_width, s.origin_y + s.actual_content_height});
  }
  Screen wide = Screen::for_window(1920, 1080);
  EXPECT_NEAR(wide.actual_content_width, 1920 / 3.375, 1e-9);
  // About 568.9 units are visible in width, so the origin is about -44.4, while the centre of the
  // content stays at 240.
  EXPECT_NEAR(wide.origin_x, (480 - 1920 / 3.375) / 2, 1e-9);
  EXPECT_DOUBLE_EQ(wide.centre_x, 240);
}

TEST(Display, StageLayersStackAboveScenes) {
  testenv::Fresh env;
  Stage& s = stage();
  // A layer is made on the first request for its name and stacked in order of request. Later
  // requests return the same layer.
  auto bars = s.layer("letterbox");
  auto popups = s.layer("popups");
  EXPECT_EQ(s.scenes_layer().index(), 0);
  EXPECT_EQ(bars->index(), 1);
  EXPECT_EQ(popups->index(), 2);
  EXPECT_EQ(s.layer("letterbox"), bars);
}

TEST(Display, SpritesAdvanceByTheClock) {
  testenv::Fresh env;
  auto sheet = ImageSheet::grid("walk.png", 20, 30, 8, 80);
  SpriteSequence walk;
  walk.name = "walk";
  walk.start = 1;
  walk.count = 4;
  walk.time = 400;  // 100 ms a frame
  walk.loop_count = 2;
  SpriteSequence blink;
  blink.name = "blink";
  blink.frames = {8, 5};
  auto s = d::new_sprite(nullptr, sheet, {walk, blink});
  std::vector<std::string> phases;
  s->on_sprite = [&](const std::string& p) { phases.push_back(p); };
  EXPECT_DOUBLE_EQ(s->width(), 20);
  s->play();
  engine::engine().advance(250);
  // Frames count from 1: 250 ms is 50 ms into the third frame.
  EXPECT_EQ(s->frame(), 3);
  engine::engine().advance(200);  // 450 ms: second loop, frame 1
  EXPECT_EQ(s->frame(), 1);
  // The clock reaches 1450 ms, past the two loops of 400 ms, so the sprite rests on its last
  // frame.
  engine::engine().advance(1000);
  EXPECT_FALSE(s->is_playing());
  EXPECT_EQ(s->frame(), 4);
  EXPECT_EQ(phases.front(), "began");
  EXPECT_EQ(phases.back(), "ended");
  // Two runs have one restart between them; the end of the second is reported as ended instead.
  EXPECT_EQ(std::count(phases.begin(), phases.end(), "loop"), 1);
  ASSERT_TRUE(s->set_sequence("blink"));
  // frame() is a position in the sequence and sheet_frame() the picture in the sheet: position 1
  // of blink is picture 8, position 2 is picture 5.
  EXPECT_EQ(s->sheet_frame(), 8);
  s->set_frame(2);
  EXPECT_EQ(s->sheet_frame(), 5);
  EXPECT_FALSE(s->set_sequence("run"));
}

TEST(Display, TextAndImagesMeasureThroughStandIns) {
  testenv::Fresh env;
  TextStyle st;
  st.size = 10;
  auto t = d::new_text(nullptr, "hello", 0, 0, st);
  EXPECT_DOUBLE_EQ(t->width(), 30);
  EXPECT_DOUBLE_EQ(t->height(), 12);
  t->set_text("two\nlines!");
  // The widest line counts: "lines!" has six characters, and two lines make 24 in height.
  EXPECT_DOUBLE_EQ(t->width(), 36);
  EXPECT_DOUBLE_EQ(t->height(), 24);
  t->set_wrap_width(30);  // five characters a line
  t->set_text("aa bb cc");
  // "aa bb" fills the 30 units exactly and "cc" goes to a second line.
  EXPECT_DOUBLE_EQ(t->width(), 30);
  EXPECT_DOUBLE_EQ(t->height(), 24);

  struct Sizes : ImageSizeProvider {
    std::optional<Size> natural_size(const std::string& f) override {
      if (f == "tree.png") return Size{64, 128};
      return std::nullopt;
    }
  };
  EXPECT_DOUBLE_EQ(d::new_image(nullptr, "tree.png")->width(), 0);  // no provider yet
  set_image_size_provider(std::make_shared<Sizes>());
  auto tree = d::new_image(nullptr, "tree.png");
  EXPECT_TRUE(tree->found());
  EXPECT_DOUBLE_EQ(tree->height(), 128);
  auto missing = d::new_image(nullptr, "gone.png", 30, 40);
  EXPECT_FALSE(missing->found());
  // An image that is not found still takes the size it was given, so a layout keeps its space.
  EXPECT_DOUBLE_EQ(missing->width(), 30);
}

TEST(Display, PolygonAndCircleHitTheirShapes) {
  testenv::Fresh env;
  // An L-shaped (concave) polygon centred on 0,0.
  auto p = d::new_polygon(nullptr, 0, 0, {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}});
  // The points are shifted by -10,-10 to centre their box, so -5,-5 is the drawn point 5,5, and
  // 5,5 is 15,15 in the notch.
  EXPECT_TRUE(p->contains_local({-5, -5}));
  EXPECT_FALSE(p->contains_local({5, 5}));  // the notch
  auto c = d::new_circle(nullptr, 0, 0, 10);
  // The distances are about 8.5 and 11.3 against a radius of 10. Both points lie inside the
  // circle's square box, so a box test would accept the second.
  EXPECT_TRUE(c->contains_local({6, 6}));
  EXPECT_FALSE(c->contains_local({8, 8}));
  auto l = d::new_line(nullptr, {{10, 10}, {30, 10}});
  l->append({{30, 30}});
  // The first point becomes the line's position and the others are stored relative to it: 30,30
  // turns into 20,20.
  EXPECT_DOUBLE_EQ(l->x(), 10);
  EXPECT_EQ(l->points().back().y, 20);
  // This point lies on the appended segment, which runs from 20,0 to 20,20 in local coordinates.
  EXPECT_TRUE(l->contains_local({20, 0.5}));
}
