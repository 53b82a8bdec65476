// The thief run: when the clock sends him, one thief at a time, the run's length and what it
// leaves behind, the alarm light that follows him, and his quick icon.
#include <gtest/gtest.h>

#include "runtime/osd.h"
#include "runtime/utils.h"
#include "street_env.h"

TEST(ThiefClock, SendsTheThiefThreeMinutesAfterTheStampPlusFiveToTenSeconds) {
  // The stamp relative to now when the clock starts (none: a first visit), and the window in
  // which the run must begin.
  struct Case {
    const char* name;
    std::optional<double> stamp;
    double earliest, latest;
  } cases[] = {{"first visit", std::nullopt, 185, 190},
               {"back 200 s after the last run", -200, 5, 10},
               {"back 100 s after the last run", -100, 85, 90},
               {"clock set back a day", 86400, 185, 190}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StreetEnv env;
    if (c.stamp) env.session()[hub::kThiefClock] = env.now() + *c.stamp;
    env.run->start_bad_boy();
    if (!c.stamp || *c.stamp > 0) {
      EXPECT_DOUBLE_EQ(env.clock(), env.now());
    }
    env.advance(c.earliest * 1000 - 200);
    EXPECT_FALSE(env.run->thief());
    env.advance((c.latest - c.earliest) * 1000 + 400);
    EXPECT_TRUE(env.run->thief());
  }
}

TEST(ThiefRun, RunsAcrossTheFrontLaneAndClearsUpAfterEightPointSixSeconds) {
  for (bool from_right : {true, false}) {
    SCOPED_TRACE(from_right);
    StreetEnv env;
    StreetEnv::route(from_right);
    env.shift(-1000);  // any earlier stamp is replaced by the run's own
    env.run->spawn_bad_boy();
    auto boy = env.run->thief();
    ASSERT_TRUE(boy);
    EXPECT_EQ(boy->id, 11);
    EXPECT_EQ(boy->kind, "bad_boy");
    EXPECT_EQ(boy->name, "bad_boy");
    EXPECT_EQ(boy->crowd.minigame, 10);
    EXPECT_TRUE(boy->crowd.touch_enabled);
    EXPECT_EQ(boy->basket_kind, "none");
    EXPECT_EQ(boy->parent(), env.world->layer("shopping_lane_3").get());
    EXPECT_DOUBLE_EQ(boy->x(), from_right ? 2430 : -150);
    EXPECT_EQ(boy->direction, from_right ? -1 : 1);
    EXPECT_DOUBLE_EQ(env.clock(), env.now());
    EXPECT_TRUE(env.run->alarm_mode);
    EXPECT_TRUE(env.world->item("alarm_light"));
    EXPECT_TRUE(env.world->item(hub::kThiefIcon));
    EXPECT_EQ(env.listened.size(), 2u);  // the thief and his icon

    env.advance(8500);
    ASSERT_TRUE(env.run->thief());
    EXPECT_NEAR(env.run->thief()->x(), from_right ? -120 : 2400, 2);
    env.advance(150);
    EXPECT_FALSE(env.run->thief());
    EXPECT_FALSE(env.run->alarm_mode);
    EXPECT_FALSE(env.world->item("alarm_light"));
    env.advance(300);
    EXPECT_FALSE(env.world->item(hub::kThiefIcon));
    EXPECT_EQ(env.screen->layer("quick_icons")->num_children(), 0);
    EXPECT_TRUE(env.world->timers["bad_boy"].active());  // the clock is armed for the next one
  }
}

TEST(ThiefRun, ASecondRunWhileOneIsUnderWayIsRefusedAndTheClockReArmed) {
  StreetEnv env;
  env.run->spawn_bad_boy();
  auto first = env.run->thief();
  env.world->cancel_timer("bad_boy");
  env.run->spawn_bad_boy();
  EXPECT_EQ(env.run->thief(), first);
  EXPECT_TRUE(env.logged("bad_boy already in store"));
  EXPECT_TRUE(env.world->timers["bad_boy"].active());
  EXPECT_EQ(env.world->layer("shopping_lane_3")->num_children(), 1);
  EXPECT_EQ(env.screen->layer("quick_icons")->num_children(), 1);
}

TEST(ThiefAlarm, StartsAtHisCornerThenLeadsHimByASeventyFiveUnitsWithinTheScreen) {
  // The world scrolled so that the thief's start lies just right of the screen (x 530).
  StreetEnv env(-1900);
  StreetEnv::route(true);
  env.run->spawn_bad_boy();
  auto light = std::dynamic_pointer_cast<engine::Circle>(env.world->item("alarm_light"));
  ASSERT_TRUE(light);
  EXPECT_EQ(light->parent(), env.screen->layer("front").get());
  EXPECT_DOUBLE_EQ(light->x(), 480);
  EXPECT_DOUBLE_EQ(light->y(), 0);
  EXPECT_DOUBLE_EQ(light->radius(), 0.6 * 320);
  EXPECT_EQ(light->fill().type, engine::PaintType::RadialGradient);
  env.advance(500);
  EXPECT_LT(light->alpha(), 0.1);  // half-way through the blink
  env.advance(520);
  // After a second he stands at 230 on the screen, running left: the light is 75 ahead.
  EXPECT_NEAR(light->x(), 230 - 75, 6);
  env.advance(1000);
  EXPECT_NEAR(light->x(), 0, 1e-9);  // 155 - 300 - 75 lies past the left edge
}

TEST(ThiefAlarm, ActsOnlyOnAChangeAndSidesPickTheCorner) {
  StreetEnv env;
  env.run->bad_boy_alarm(true, -1);
  auto light = env.world->item("alarm_light");
  ASSERT_TRUE(light);
  EXPECT_DOUBLE_EQ(light->x(), 0);
  env.run->bad_boy_alarm(true, 1);  // no change: the same light stays
  EXPECT_EQ(env.world->item("alarm_light"), light);
  env.advance(1020);
  EXPECT_DOUBLE_EQ(light->x(), 0);  // no thief to follow
  env.run->bad_boy_alarm(false);
  EXPECT_FALSE(env.world->item("alarm_light"));
  EXPECT_FALSE(env.world->transitions["alarm_light"].active());
}

TEST(ThiefIcon, PopsInOnceAtTheTopRightAndShrinksAwayOnHide) {
  StreetEnv env;
  env.run->show_minigame_icon("thief", true);
  env.run->show_minigame_icon("thief", true);
  EXPECT_TRUE(env.logged("show_minigame_icon exists"));
  auto layer = env.screen->layer("quick_icons");
  ASSERT_EQ(layer->num_children(), 1);
  auto icon = std::dynamic_pointer_cast<engine::Image>(env.world->item(hub::kThiefIcon));
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->file(), "images/interface/icon_thief.png");
  EXPECT_DOUBLE_EQ(icon->x(), 480 - 32);
  EXPECT_DOUBLE_EQ(icon->y(), runtime::utils::calcY(32));
  EXPECT_DOUBLE_EQ(icon->x_scale(), 0.2);
  EXPECT_EQ(icon->data["kind"], "quick_icon");
  EXPECT_EQ(icon->data["minigame"], 10);
  EXPECT_EQ(icon->data["target_item"], "bad_boy");
  EXPECT_EQ(icon->data["touch_enabled"], true);
  env.advance(1100);
  EXPECT_NEAR(icon->x_scale(), 0.8, 1e-9);

  env.run->show_minigame_icon("thief", false);
  EXPECT_EQ(icon->data["touch_enabled"], false);
  env.advance(110);
  EXPECT_NEAR(icon->x_scale(), 0.84, 0.01);
  env.advance(160);
  EXPECT_FALSE(env.world->item(hub::kThiefIcon));
  EXPECT_EQ(layer->num_children(), 0);

  env.run->show_minigame_icon("cheese", true);
  EXPECT_TRUE(env.logged("show_minigame_icon no data"));
  EXPECT_EQ(layer->num_children(), 0);
}
