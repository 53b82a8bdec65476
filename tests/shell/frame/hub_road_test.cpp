// The road from the hub into a minigame and back: the hub's launcher opens a station's minigame,
// which leaves through the close button and the quit popup on the real popup layer, or through
// its completion.
#include <gtest/gtest.h>

#include "engine/display/display.h"
#include "hub/scene_game.h"
#include "shell/lib_medals.h"
#include "shell/lib_popups.h"
#include "shell/minigame_scene.h"
#include "shell/popups/shell_env.h"
#include "shell/shell_wiring.h"
#include "test_minigame.h"

namespace {
// The hub on screen with two test minigames, popups on the real layer.
void open_hub(ShellEnv& env) {
  frame_test::register_test_minigame("minigame_fish");
  frame_test::register_test_minigame("minigame_cheese");
  hub::scene_game::register_scene();
  shell::wire();
  engine::scenes().goto_scene("scene_game", {"", 0, {}});
  env.advance(20);
}
// A tap on station s's icon with no shopper near it, as the world hands it to the launcher.
void open_station(int s) {
  auto* hub = dynamic_cast<hub::scene_game::HubScene*>(engine::scenes().current());
  ASSERT_TRUE(hub);
  auto icon = engine::display::new_group(nullptr);
  icon->data = {{"kind", "icon"}, {"minigame", s}};
  EXPECT_TRUE(hub->ended_callback(icon));
  icon->remove_self();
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

TEST(HubRoad, OpensAStationsMinigameAndTakesItsQuitBack) {
  ShellEnv env;
  open_hub(env);
  open_station(5);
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
  EXPECT_TRUE(env.find("button_home"));
}

TEST(HubRoad, CompletionBehindTheQuitPopupClosesItAndFinishes) {
  ShellEnv env;
  open_hub(env);
  open_station(2);
  env.advance(400);
  ASSERT_EQ(engine::scenes().current_name(), "minigame_cheese");
  tap_close(env);
  ASSERT_EQ(open_popup(), "minigame_quit");
  frame_test::game()->game_completed(true);
  env.advance(200);
  EXPECT_EQ(open_popup(), "");
  env.advance(1100);
  EXPECT_EQ(open_popup(), "minigame_finished");
  EXPECT_EQ(shell::lib_medals::count_of("minigame_cheese"), 1);
}
