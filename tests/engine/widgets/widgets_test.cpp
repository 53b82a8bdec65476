/*
 * Sends made-up touches through the shared input() to buttons and scroll views and checks who
 * reacts and how far the content moves. A touch is a Began, any number of Moved and an Ended under
 * one id, and the widget that took the Began keeps getting the rest unless a scroll view takes the
 * touch over. Touches use screen positions, while children of a scroll view are placed inside its
 * content, so the numbers depend on where the view's top left corner lies.
 */
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/widgets/button.h"
#include "engine/widgets/scroll_view.h"
#include "support/test_env.h"

using namespace engine;

TEST(Widgets, ButtonActsOnReleaseInsideOnly) {
  testenv::Fresh env;
  std::vector<std::string> phases;
  int released = 0;
  ButtonDef def;
  def.x = 100;
  def.y = 100;
  def.width = 60;
  def.height = 30;
  def.label = "Play";
  def.on_event = [&](const TouchEvent& e) { phases.push_back(touch_phase_name(e.phase)); };
  def.on_release = [&](const TouchEvent&) { ++released; };
  auto b = new_button(nullptr, def);
  input().touch(TouchPhase::Began, 1, 100, 100);
  EXPECT_TRUE(b->is_pressed());
  input().touch(TouchPhase::Moved, 1, 300, 300);  // focus keeps the touch; shown released
  EXPECT_FALSE(b->is_pressed());
  input().touch(TouchPhase::Ended, 1, 300, 300);
  // The touch ended outside, so on_event saw all three phases but on_release did not run.
  EXPECT_EQ(released, 0);
  EXPECT_EQ(phases, (std::vector<std::string>{"began", "moved", "ended"}));
  input().touch(TouchPhase::Began, 1, 100, 100);
  input().touch(TouchPhase::Ended, 1, 110, 105);
  EXPECT_EQ(released, 1);
  // Disabled: touches pass; a made-up release (the back key's) acts once enabled again.
  b->set_enabled(false);
  input().touch(TouchPhase::Began, 1, 100, 100);
  input().touch(TouchPhase::Ended, 1, 100, 100);
  EXPECT_EQ(released, 1);
  b->set_enabled(true);
  // Sent straight to the button, with no Began before it, an Ended still counts as a release.
  input().dispatch_touch(*b, TouchPhase::Ended);
  EXPECT_EQ(released, 2);
  b->set_label("Again");
  EXPECT_EQ(b->label(), "Again");
}

TEST(Widgets, ScrollViewScrollsWithinItsContentWithoutBounce) {
  testenv::Fresh env;
  ScrollViewDef def;
  def.x = 240;
  def.y = 160;
  def.width = 200;
  def.height = 100;  // top at y 110
  auto v = new_scroll_view(nullptr, def);
  // The last rectangle is centred at 475 and reaches down to 500, which the view takes as its
  // scroll height.
  for (int i = 0; i < 10; ++i) display::new_rect(&v->content(), 100, 25 + 50 * i, 180, 50);
  EXPECT_DOUBLE_EQ(v->scroll_height(), 500);
  input().touch(TouchPhase::Began, 1, 240, 150);
  input().touch(TouchPhase::Moved, 1, 240, 50);
  EXPECT_DOUBLE_EQ(v->scroll_y(), -100);
  input().touch(TouchPhase::Moved, 1, 240, -1000);
  // The lowest position is the view's height less the content's: 100 - 500 = -400.
  EXPECT_DOUBLE_EQ(v->scroll_y(), -400);  // stops at the bottom
  input().touch(TouchPhase::Ended, 1, 240, -1000);
  input().touch(TouchPhase::Began, 1, 240, 120);
  input().touch(TouchPhase::Moved, 1, 240, 900);
  input().touch(TouchPhase::Ended, 1, 240, 900);
  EXPECT_DOUBLE_EQ(v->scroll_y(), 0);  // and at the top
  v->set_locked(true);
  input().touch(TouchPhase::Began, 1, 240, 150);
  input().touch(TouchPhase::Moved, 1, 240, 50);
  EXPECT_DOUBLE_EQ(v->scroll_y(), 0);
}

TEST(Widgets, ChildTouchMovingFarVerticallyGoesToTheView) {
  testenv::Fresh env;
  ScrollViewDef def;
  def.x = 240;
  def.y = 160;
  def.width = 200;
  def.height = 100;
  auto v = new_scroll_view(nullptr, def);
  def.scroll_height = 400;
  // The button reaches down to 70 in a view 100 high, so without a set height there would be
  // nothing to scroll.
  v->set_scroll_height(400);
  int released = 0;
  std::vector<std::string> phases;
  ButtonDef bd;
  bd.x = 100;
  bd.y = 50;
  bd.width = 100;
  bd.height = 40;
  bd.on_event = [&](const TouchEvent& e) { phases.push_back(touch_phase_name(e.phase)); };
  bd.on_release = [&](const TouchEvent&) { ++released; };
  // The view's corner is at (140, 110), so the button's (100, 50) is (240, 160) on screen, where
  // the touches begin.
  auto b = new_button(&v->content(), bd);
  // A small wobble stays the button's.
  input().touch(TouchPhase::Began, 1, 240, 160);
  input().touch(TouchPhase::Moved, 1, 240, 168);
  input().touch(TouchPhase::Ended, 1, 240, 168);
  EXPECT_EQ(released, 1);
  EXPECT_DOUBLE_EQ(v->scroll_y(), 0);
  phases.clear();
  input().touch(TouchPhase::Began, 1, 240, 160);
  // A move of 8 stayed with the button, but this one of 20 hands the touch to the view. The button
  // gets "cancelled" and hears nothing of the later move or the end, so it is not released.
  input().touch(TouchPhase::Moved, 1, 240, 140);
  input().touch(TouchPhase::Moved, 1, 240, 120);
  input().touch(TouchPhase::Ended, 1, 240, 120);
  EXPECT_EQ(phases, (std::vector<std::string>{"began", "cancelled"}));
  EXPECT_EQ(released, 1);
  // Counted from where the touch began, 160 to 120, so the stretch before the view took over is
  // included.
  EXPECT_DOUBLE_EQ(v->scroll_y(), -40);
}
