// The sliding door: what open calls back and plays, a change of mind half-way, how open it
// reads, and the tap that toggles it without taking the touch from the view behind.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "hub/market_items.h"
#include "props_env.h"

namespace {

std::shared_ptr<hub::Door> door_at(double x, double y = 160) {
  hub::DoorParams p;
  p.x = x;
  p.y = y;
  return hub::new_door(p);
}

double left_x(const hub::Door& d) { return d.item("door_left")->x(); }
double right_x(const hub::Door& d) { return d.item("door_right")->x(); }

}  // namespace

TEST(Door, BuildsClosedWithOverlappingPanels) {
  PropsEnv env;
  auto d = door_at(240);
  EXPECT_FALSE(d->opened);
  auto l = d->item("door_left"), r = d->item("door_right");
  ASSERT_TRUE(l && r);
  EXPECT_DOUBLE_EQ(l->width(), 125);
  EXPECT_DOUBLE_EQ(l->height(), 207);
  // Edges in the door's coordinates: the left panel ends at 0.5, the right one starts at -0.5.
  auto lb = l->content_bounds(), rb = r->content_bounds();
  EXPECT_NEAR(lb.x_max - 240, 0.5, 1e-9);
  EXPECT_NEAR(rb.x_min - 240, -0.5, 1e-9);
  EXPECT_NEAR(lb.y_min, 160 - 103.5, 1e-9);
}

TEST(Door, OpensOverThreeQuartersOfASecondWithItsSoundUnlessOffScreen) {
  struct Case {
    double x;
    int sounds;
  };
  for (const Case& c : {Case{240, 1}, Case{1000, 0}}) {
    SCOPED_TRACE(c.x);
    PropsEnv env;
    auto d = door_at(c.x);
    int done = 0;
    d->open(true, [&] { ++done; });
    EXPECT_EQ(d->opened, true);  // the state changes before the panels have moved
    EXPECT_EQ(env.rec->count("shop_door_open"), c.sounds);
    env.advance(700);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(env.rec->playing("shop_door_open"), c.sounds == 1);
    env.advance(100);
    EXPECT_EQ(done, 1);
    EXPECT_DOUBLE_EQ(left_x(*d), -90);
    EXPECT_DOUBLE_EQ(right_x(*d), 90);
    // The end of the slide stops the sound (it would run 2 s here).
    EXPECT_FALSE(env.rec->playing("shop_door_open"));

    // Asking for the state it has completes at once and plays nothing.
    int again = 0;
    d->open(true, [&] { ++again; });
    EXPECT_EQ(again, 1);
    EXPECT_EQ(env.rec->count("shop_door"), c.sounds);
  }
}

TEST(Door, ClosingHalfWayCancelsTheOpeningAndSlidesBackFromWhereItIs) {
  PropsEnv env;
  auto d = door_at(240);
  int opened = 0, cancelled = 0, closed = 0;
  d->open(true, [&] { ++opened; }, [&] { ++cancelled; });
  env.advance(375);
  const double mid = left_x(*d);
  ASSERT_LT(mid, -20);
  ASSERT_GT(mid, -90);
  d->open(false, [&] { ++closed; });
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(opened, 0);
  EXPECT_FALSE(env.rec->playing("shop_door_open"));
  EXPECT_TRUE(env.rec->playing("shop_door_close"));
  env.advance(17);
  EXPECT_GT(left_x(*d), mid);
  EXPECT_LT(left_x(*d), mid + 10);  // no jump back to the open place first
  env.advance(800);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(opened, 0);
  EXPECT_DOUBLE_EQ(left_x(*d), 0.5);
  EXPECT_DOUBLE_EQ(right_x(*d), -0.5);
}

TEST(Door, InstantChangeMovesAtOnceSilentlyWithoutCallbacks) {
  PropsEnv env;
  auto d = door_at(240);
  int calls = 0;
  d->open(true, [&] { ++calls; }, [&] { ++calls; }, true);
  EXPECT_DOUBLE_EQ(left_x(*d), -90);
  EXPECT_DOUBLE_EQ(right_x(*d), 90);
  env.advance(1000);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(env.rec->count("shop_door"), 0);
  EXPECT_TRUE(d->is_opened().open);
}

TEST(Door, IsOpenedReadsHowFarTheLeftPanelStandsFromItsClosedPlace) {
  struct Case {
    double moved;
    bool open;
    double openness;
  } cases[] = {{0, false, 0}, {2, false, 2 / 89.5}, {2.5, true, 2.5 / 89.5},
               {45, true, 45 / 89.5}, {90.5, true, 1}};
  PropsEnv env;
  auto d = door_at(240);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.moved);
    d->item("door_left")->set_x(0.5 - c.moved);
    auto o = d->is_opened();
    EXPECT_EQ(o.open, c.open);
    EXPECT_NEAR(o.openness, c.openness, 1e-9);
  }
  EXPECT_NEAR(45 / 89.5, 0.50, 0.01);
}

TEST(Door, ATapTogglesWhileEnabledAndStillReachesWhatLiesBehind) {
  PropsEnv env;
  auto d = door_at(240);
  int behind = 0;
  engine::input().add_stage_listener([&](const engine::TouchEvent& e) {
    if (e.phase == engine::TouchPhase::Began) ++behind;
    return true;
  });
  // x 130 lies on the left panel both closed and open.
  auto tap = [&] {
    engine::input().touch(engine::TouchPhase::Began, 1, 130, 160);
    engine::input().touch(engine::TouchPhase::Ended, 1, 130, 160);
  };
  tap();  // not enabled yet
  EXPECT_FALSE(d->opened);
  EXPECT_EQ(behind, 1);

  d->enable(true);
  d->enable(true);  // a second switch adds no second listener
  tap();
  EXPECT_EQ(d->opened, true);
  EXPECT_EQ(behind, 2);
  env.advance(800);
  tap();
  EXPECT_EQ(d->opened, false);
  EXPECT_EQ(behind, 3);

  d->enable(false);
  tap();
  EXPECT_EQ(d->opened, false);
  EXPECT_EQ(behind, 4);
}

TEST(Door, DestroyedMidSlideStopsItsSoundAndCallsNothingBack) {
  PropsEnv env;
  auto d = door_at(240);
  int calls = 0;
  d->open(true, [&] { ++calls; }, [&] { ++calls; });
  env.advance(200);
  ASSERT_TRUE(env.rec->playing("shop_door_open"));
  d->destroy();
  EXPECT_FALSE(env.rec->playing("shop_door_open"));
  env.advance(1000);
  EXPECT_EQ(calls, 0);
}
