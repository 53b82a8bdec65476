// The progress bar's fill and bounce, and the ending screen's key block and touch wall.
#include <gtest/gtest.h>

#include "frame_env.h"
#include "shell/lib_interface.h"
#include "shell/minigame_scene.h"
#include "shots.h"
#include "test_minigame.h"

using frame_test::FrameEnv;
namespace li = shell::lib_interface;

TEST(ProgressBar, SetValueClampsAndPlacesTheFill) {
  struct Case {
    std::optional<double> v;
    bool instant;
    double value;
    bool bounces;
  };
  const Case cases[] = {
      {150, false, 100, true}, {-5, false, 0, false},   {std::nullopt, false, 0, false},
      {100, true, 100, false}, {50, false, 50, false},
  };
  for (const auto& c : cases) {
    FrameEnv env;
    auto bar = li::new_progressbar({});
    bar->set_value(c.v, c.instant);
    EXPECT_EQ(bar->value, c.value);
    env.advance(2100);
    EXPECT_NEAR(bar->fill()->y(), 201 - 2.01 * c.value, 1e-6);
    EXPECT_EQ(bar->transitions.count("bounce") && bar->transitions["bounce"].active(), c.bounces)
        << c.value;
  }
}

TEST(ProgressBar, SecondSetValueStartsFromWhereTheFillStands) {
  FrameEnv env;
  li::ProgressBarParams p;
  p.no_bounce = true;
  auto bar = li::new_progressbar(p);
  bar->set_value(100);
  env.advance(500);
  const double mid = bar->fill()->y();
  EXPECT_LT(mid, 201);
  EXPECT_GT(mid, 0);
  bar->set_value(100);
  env.advance(2000);
  EXPECT_NEAR(bar->fill()->y(), 0, 1e-6);
  EXPECT_FALSE(bar->transitions.count("bounce"));
}

TEST(EndingScreen, BlocksKeysUntilItsFadeEndsAndSwallowsEveryTouch) {
  FrameEnv env;
  int callbacks = 0;
  bool under_touched = false;
  auto under = engine::display::new_rect(nullptr, 240, 160, 480, 320);
  under->add_touch_listener([&](const engine::TouchEvent&) { return under_touched = true; });
  // The app's key listener, registered at start-up, below the screen's.
  int app_keys = 0;
  engine::input().add_key_listener([&](const engine::KeyEvent&) { return ++app_keys, true; });
  li::EndingScreenParams p;
  p.x = 240;
  p.y = 160;
  p.animate = true;
  p.callback = [&] { ++callbacks; };
  auto screen = li::new_ending_screen(p);
  EXPECT_TRUE(runtime::globals().KEY_EVENT_BLOCKED);
  // The back key is taken here, not left to the platform.
  env.app->press("back");
  EXPECT_EQ(app_keys, 0);
  env.app->tap(20, 20);
  EXPECT_FALSE(under_touched);
  env.advance(1150);
  EXPECT_EQ(callbacks, 0);
  env.advance(100);
  EXPECT_EQ(callbacks, 1);
  EXPECT_FALSE(runtime::globals().KEY_EVENT_BLOCKED);
  EXPECT_NEAR(screen->layer("back")->alpha(), 0.7, 1e-6);
  env.app->press("back");
  EXPECT_EQ(app_keys, 2);
  env.app->tap(460, 300);
  EXPECT_FALSE(under_touched);
}

TEST(EndingScreen, DestroyedBeforeItsFadeEndsReleasesTheKeys) {
  FrameEnv env;
  li::EndingScreenParams p;
  p.animate = true;
  bool called = false;
  p.callback = [&] { called = true; };
  auto screen = li::new_ending_screen(p);
  EXPECT_TRUE(runtime::globals().KEY_EVENT_BLOCKED);
  env.advance(600);
  screen->destroy();
  EXPECT_FALSE(runtime::globals().KEY_EVENT_BLOCKED);
  env.advance(1000);
  EXPECT_FALSE(called);
}

TEST(EndingScreen, WithoutAnimateStaysAtFullVignetteAndBlocksNothingElse) {
  FrameEnv env;
  auto screen = li::new_ending_screen({});
  EXPECT_FALSE(runtime::globals().KEY_EVENT_BLOCKED);
  EXPECT_DOUBLE_EQ(screen->layer("back")->alpha(), 1);
  EXPECT_TRUE(screen->enabled);
}

TEST(EndingScreen, ScreenshotOverAFinishedMinigame) {
  FrameEnv env;
  frame_test::Shots shots;
  if (!shots.ok()) GTEST_SKIP() << "no GL ES context here";
  frame_test::register_test_minigame("minigame_cheese", true);
  env.open("minigame_cheese");
  auto* scene = dynamic_cast<shell::MinigameScene*>(engine::scenes().current());
  auto game = scene->game();
  game->progress()->set_value(100);
  env.advance(2100);
  game->progress()->hide();
  game->game_completed(true);
  env.advance(1100);
  EXPECT_TRUE(shots.take("ending_screen"));
}
