/*
 * Builds a one-square minigame and registers it under a scene name, so that scene tests can start
 * and complete a game of their own. Registering puts a builder into the def; when the builder
 * runs, it sets the game's fields and then calls create(), which reads them to decide on the
 * progress bar. The two lookups ask for the current scene on each call and give nullptr when it is
 * no minigame.
 */
#include "test_minigame.h"

#include "engine/display/display.h"
#include "engine/scene/scene.h"

namespace frame_test {

void TestMinigame::create() {
  create_frame({"back", "content"});
  auto bg = engine::display::new_rect(layer("back").get(), 240, 160, 704, 360);
  bg->set_fill_color(0.55, 0.75, 0.45);
  auto task = engine::display::new_rect(layer("content").get(), 240, 160, 120, 80);
  task->set_fill_color(0.9, 0.6, 0.2);
  task->name = "task";
  items["task"] = task;
  // The listener holds the game weakly, so the square does not keep the game alive; a touch after
  // its end does nothing.
  std::weak_ptr<TestMinigame> weak = std::static_pointer_cast<TestMinigame>(shared());
  task->add_touch_listener([weak](const engine::TouchEvent& e) {
    auto self = weak.lock();
    if (self && self->enabled && e.phase == engine::TouchPhase::Ended) self->game_completed(true);
    return true;
  });
  if (with_progress) add_progress(scene_name == "minigame_thief" ? std::optional<double>(110)
                                                                  : std::nullopt);
}

shell::MinigameScene* minigame() {
  return dynamic_cast<shell::MinigameScene*>(engine::scenes().current());
}

std::shared_ptr<shell::MinigameGame> game() {
  auto* s = minigame();
  return s ? s->game() : nullptr;
}

void register_test_minigame(const std::string& name, bool with_progress) {
  shell::MinigameSceneDef def;
  def.name = name;
  def.random_character = name != "minigame_thief";
  register_test_minigame(std::move(def), with_progress);
}

void register_test_minigame(shell::MinigameSceneDef def, bool with_progress) {
  // The name is copied into the builder first, because def itself is moved away on registration.
  def.new_game = [name = def.name, with_progress](engine::Group* view,
                                                  const nlohmann::json& params) {
    auto game = runtime::new_object_of<TestMinigame>({}, view);
    game->scene_name = name;
    game->params = params;
    game->with_progress = with_progress;
    game->create();
    return std::static_pointer_cast<shell::MinigameGame>(game);
  };
  shell::register_minigame(std::move(def));
}

}  // namespace frame_test
