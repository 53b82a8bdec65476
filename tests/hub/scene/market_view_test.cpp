// The market view: centring, dragging one to one within the ends, the throw of a quick swipe.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "hub_env.h"

using hub_test::HubEnv;

TEST(MarketView, SetPositionCentresWithinTheEnds) {
  HubEnv env;
  env.open();
  struct Case {
    double world_x, scroll;
  };
  for (Case c : {Case{0, 0}, Case{100, 0}, Case{1000, 240 - 1000}, Case{2280, 480 - 2280},
                 Case{2200, 480 - 2280}}) {
    SCOPED_TRACE(c.world_x);
    env.view()->set_position(c.world_x);
    EXPECT_NEAR(env.scroll(), c.scroll, 1e-9);
  }
  int called = 0;
  env.view()->set_position(330, false, [&called] { ++called; });
  env.view()->set_position(std::nullopt, true, [&called] { ++called; });
  env.advance(600);
  EXPECT_EQ(called, 0);  // at once: no callback; nothing to go to: nothing at all
  EXPECT_NEAR(env.scroll(), -90, 1e-9);
  env.view()->set_position(1000, true, [&called] { ++called; });
  env.advance(250);
  EXPECT_GT(env.scroll(), -760);
  EXPECT_LT(env.scroll(), -90);
  env.advance(300);
  EXPECT_NEAR(env.scroll(), -760, 1e-9);
  EXPECT_EQ(called, 1);
}

TEST(MarketView, DragFollowsTheFingerAndStopsAtTheEnds) {
  HubEnv env;
  env.open();
  env.empty_shop();  // a press on an asking shopper is the world's, too
  env.view()->set_position(330);  // x -90
  // Above the medal board: a press on the board would be the world's until it travels.
  env.h.drag({{400, 40}, {300, 40}, {100, 40}}, 400);
  EXPECT_NEAR(env.scroll(), -390, 1e-9);
  env.advance(600);
  EXPECT_NEAR(env.scroll(), -390, 1e-9);  // a slow drag has no momentum

  env.view()->set_position(0);
  env.h.drag({{200, 200}, {300, 200}, {150, 200}}, 400);
  EXPECT_NEAR(env.scroll(), -50, 1e-9);  // held at 0, then followed again
  env.view()->set_position(2280);
  env.h.drag({{300, 200}, {100, 200}, {450, 200}}, 400);
  EXPECT_NEAR(env.scroll(), -1650, 1e-9);
}

TEST(MarketView, QuickSwipeThrowsTwiceItsTravel) {
  HubEnv env;
  env.open();
  env.empty_shop();
  env.view()->set_position(1000);  // x -760
  env.h.drag({{300, 200}, {250, 200}, {200, 200}}, 200);
  EXPECT_NEAR(env.scroll(), -860, 1e-9);
  env.advance(250);
  EXPECT_LT(env.scroll(), -860);
  EXPECT_GT(env.scroll(), -1060);
  env.advance(300);
  EXPECT_NEAR(env.scroll(), -1060, 1e-9);
  // A throw towards an end stops there.
  env.view()->set_position(1900);  // x -1660
  env.h.drag({{300, 200}, {250, 200}}, 100);
  EXPECT_NEAR(env.scroll(), -1710, 1e-9);
  env.advance(600);
  EXPECT_NEAR(env.scroll(), -1800, 1e-9);
}

TEST(MarketView, TouchStopsASlideAndDisabledViewDoesNotDrag) {
  HubEnv env;
  env.open();
  env.empty_shop();
  env.view()->set_position(330);
  env.view()->set_position(1000, true);
  env.advance(200);
  const double mid = env.scroll();
  ASSERT_LT(mid, -90);
  ASSERT_GT(mid, -760);
  engine::input().touch(engine::TouchPhase::Began, 0, 300, 200);
  env.advance(300);
  EXPECT_NEAR(env.scroll(), mid, 1e-9);
  engine::input().touch(engine::TouchPhase::Ended, 0, 300, 200);
  env.advance(600);
  EXPECT_NEAR(env.scroll(), mid, 1e-9);

  // Disabled mid-drag: the finger is let go and nothing more moves.
  engine::input().touch(engine::TouchPhase::Began, 1, 300, 200);
  env.game()->enable(false);
  engine::input().touch(engine::TouchPhase::Moved, 1, 100, 200);
  EXPECT_NEAR(env.scroll(), mid, 1e-9);
  engine::input().touch(engine::TouchPhase::Ended, 1, 100, 200);
  EXPECT_FALSE(engine::input().focus(1));
  env.h.drag({{300, 200}, {100, 200}}, 400);
  EXPECT_NEAR(env.scroll(), mid, 1e-9);
}
