// Stand-in minigames: one under every minigame name without a scene, showing its name and the id
// it was given, ending through the frame kit with its "Done" task.
#include <gtest/gtest.h>

#include "engine/display/text.h"
#include "minigame_standins.h"
#include "hub_env.h"
#include "shell/minigame_scene.h"

TEST(MinigameStandins, FillOnlyTheMissingNamesAndEndWithDone) {
  ShellEnv env("play", false);
  hub_test::register_recorder("minigame_cheese");  // a real one, registered first
  hub::minigame_standins::register_standins();
  struct Case {
    const char* scene;
    nlohmann::json params;
    const char* shows;  // nullptr: a drawn id
  };
  for (const Case& c : {Case{"minigame_hidden", {{"character_id", 6}}, "character_id 6"},
                        Case{"minigame_toys", nlohmann::json::object(), nullptr},
                        Case{"minigame_thief", nlohmann::json::object(), "no character"}}) {
    SCOPED_TRACE(c.scene);
    engine::scenes().goto_scene(c.scene, {"", 0, c.params});
    env.advance(50);
    ASSERT_EQ(engine::scenes().current_name(), c.scene);
    auto* scene = dynamic_cast<shell::MinigameScene*>(engine::scenes().current());
    ASSERT_TRUE(scene && scene->game());
    auto text = std::dynamic_pointer_cast<engine::Text>(env.find("character"));
    ASSERT_TRUE(text);
    if (c.shows)
      EXPECT_EQ(text->text(), c.shows);
    else
      EXPECT_EQ(text->text().rfind("character_id ", 0), 0u);
    EXPECT_TRUE(env.find("button_back"));
    ASSERT_TRUE(env.tap("task"));
    EXPECT_TRUE(scene->game()->completed());
    EXPECT_EQ(scene->game()->success, true);
    env.advance(3000);
  }
  engine::scenes().goto_scene("minigame_cheese", {"", 0, {}});
  env.advance(50);
  EXPECT_EQ(engine::scenes().current_name(), "minigame_cheese");
  EXPECT_FALSE(dynamic_cast<shell::MinigameScene*>(engine::scenes().current()));
}
