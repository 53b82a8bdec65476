// The thief and the traffic in the real hub: a visit starts the thief clock and the cars, the
// debug "Thief!" button sends the thief with the light in the screen's front layer and his icon
// among the quick icons, and the hub's teardown takes all of it away.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "hub/market_bad_boy.h"
#include "hub/market_items.h"
#include "hub/market_traffic.h"
#include "hub_env.h"

using hub_test::HubEnv;

TEST(HubStreet, AVisitStartsTheThiefClockAndTheCars) {
  HubEnv env;
  env.open();
  auto world = env.game()->market();
  ASSERT_TRUE(world);
  EXPECT_TRUE(world->timers["bad_boy"].active());
  EXPECT_TRUE(world->timers["traffic"].active());
  env.view()->set_position(285);
  world->door("door_exit")->open(true);
  env.advance(10000);
  screenshot("hub_street_exit.png");
  ASSERT_GE(world->traffic->traffic_cnt, 3);
  auto first = std::dynamic_pointer_cast<hub::Vehicle>(world->item("car_1"));
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->parent() == world->layer("traffic_lane_3").get() ||
              first->parent() == world->layer("traffic_lane_4").get());
  auto second = world->item("car_2");
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->parent() == world->layer("traffic_lane_1").get() ||
              second->parent() == world->layer("traffic_lane_2").get());
}

TEST(HubStreet, ThiefButtonSendsTheThiefAndLeavingTheHubEndsTheRun) {
  HubEnv env;
  env.settings()["debug"] = true;
  env.open();
  env.advance(400);
  auto game = env.game();
  auto world = game->market();
  ASSERT_TRUE(game->group("bad_boy"));
  auto c = engine::app::Headless::centre_of(*game->group("bad_boy"));
  env.h.tap(c.x, c.y);
  ASSERT_TRUE(world->item(hub::kBadBoy));
  auto light = world->item("alarm_light");
  auto icon = world->item(hub::kThiefIcon);
  ASSERT_TRUE(light && icon);
  EXPECT_EQ(light->parent(), game->layer("front").get());
  EXPECT_EQ(icon->parent(), game->layer("quick_icons").get());
  EXPECT_TRUE(world->item(hub::kBadBoy)->has_touch_listeners());
  EXPECT_TRUE(icon->has_touch_listeners());
  // Mid-run, just after a blink began: a picture with the thief and the light on screen.
  env.view()->set_position(1140);
  env.advance(4020);
  screenshot("hub_thief.png");
  EXPECT_GE(env.audio->count("thief_alarm"), 3);

  ASSERT_TRUE(env.tap("button_home"));
  env.advance(1000);
  ASSERT_EQ(env.scene(), "menu");
  EXPECT_TRUE(world->is_destroyed());
  EXPECT_TRUE(light->is_removed());
  EXPECT_TRUE(icon->is_removed());
  EXPECT_TRUE(world->timers.empty());
}
