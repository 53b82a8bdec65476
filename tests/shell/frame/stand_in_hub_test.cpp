// The stand-in hub's way into the minigames: a button per registered minigame, and the road
// there and back through the close button and the quit popup on the real popup layer.
#include <gtest/gtest.h>

#include "shell/minigame_scene.h"
#include "shell/popups/shell_env.h"
#include "shell/scene_game_placeholder.h"
#include "shell/shell_wiring.h"
#include "test_minigame.h"

TEST(StandInHub, OpensEachRegisteredMinigameAndTakesItsQuitBack) {
  ShellEnv env;
  frame_test::register_test_minigame("minigame_fish");
  frame_test::register_test_minigame("minigame_cheese");
  shell::scene_game_placeholder::register_scene();
  shell::wire();
  engine::scenes().goto_scene("scene_game", {"", 0, {}});
  env.advance(20);
  EXPECT_TRUE(env.find("button_minigame_fish"));
  EXPECT_TRUE(env.find("button_minigame_cheese"));
  EXPECT_FALSE(env.find("button_minigame_cashier"));  // not built
  screenshot("stand_in_hub.png");

  ASSERT_TRUE(env.tap("button_minigame_fish"));
  env.advance(100);
  EXPECT_TRUE(engine::scenes().changing());  // the shared fade
  env.advance(300);
  ASSERT_EQ(engine::scenes().current_name(), "minigame_fish");
  auto* scene = dynamic_cast<shell::MinigameScene*>(engine::scenes().current());
  auto game = scene->game();
  ASSERT_TRUE(game && game->character_id);
  EXPECT_GE(*game->character_id, 1);
  EXPECT_LE(*game->character_id, 10);

  auto close = game->interface()->button("button_back");
  auto c = engine::app::Headless::centre_of(*close);
  env.h.tap(c.x, c.y);
  env.advance(600);
  ASSERT_TRUE(env.tap("button_quit_minigame"));
  env.advance(800);
  EXPECT_EQ(engine::scenes().current_name(), "scene_game");
  EXPECT_TRUE(env.find("button_minigame_fish"));
}
