// The stand-in hub's way into the minigames: a button per registered minigame, and the road
// there and back through the close button and the quit popup on the real popup layer.
#include <gtest/gtest.h>

#include "shell/lib_medals.h"
#include "shell/lib_popups.h"
#include "shell/minigame_scene.h"
#include "shell/popups/shell_env.h"
#include "shell/scene_game_placeholder.h"
#include "shell/shell_wiring.h"
#include "test_minigame.h"

namespace {
// The stand-in hub on screen with two stand-in minigames, popups on the real layer.
void open_hub(ShellEnv& env) {
  frame_test::register_test_minigame("minigame_fish");
  frame_test::register_test_minigame("minigame_cheese");
  shell::scene_game_placeholder::register_scene();
  shell::wire();
  engine::scenes().goto_scene("scene_game", {"", 0, {}});
  env.advance(20);
}
void tap_close(ShellEnv& env) {
  auto game = frame_test::game();
  ASSERT_TRUE(game);
  auto c = engine::app::Headless::centre_of(*game->interface()->button("button_back"));
  env.h.tap(c.x, c.y);
  env.advance(600);
}
std::string open_popup() {
  auto p = shell::lib_popups::layer()->popup();
  return p ? p->popup_kind : "";
}
}  // namespace

TEST(StandInHub, OpensEachRegisteredMinigameAndTakesItsQuitBack) {
  ShellEnv env;
  open_hub(env);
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

  tap_close(env);
  EXPECT_EQ(open_popup(), "minigame_quit");
  ASSERT_TRUE(env.tap("button_quit_minigame"));
  env.advance(800);
  EXPECT_EQ(engine::scenes().current_name(), "scene_game");
  EXPECT_TRUE(env.find("button_minigame_fish"));
}

TEST(StandInHub, CompletionBehindTheQuitPopupClosesItAndFinishes) {
  ShellEnv env;
  open_hub(env);
  ASSERT_TRUE(env.tap("button_minigame_cheese"));
  env.advance(400);
  tap_close(env);
  ASSERT_EQ(open_popup(), "minigame_quit");
  frame_test::game()->game_completed(true);
  env.advance(200);
  EXPECT_EQ(open_popup(), "");
  env.advance(1100);
  EXPECT_EQ(open_popup(), "minigame_finished");
  EXPECT_EQ(shell::lib_medals::count_of("minigame_cheese"), 1);
}
