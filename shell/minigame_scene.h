#pragma once
// The glue every minigame scene shares: how it starts from the hub's parameters, the shape of
// its game object (layers with "interface" on top, the corner buttons, the optional progress
// bar), how it reports completion, how its back key works and what it hands back to the hub.
// A minigame subclasses MinigameGame for its play and registers its scene with
// register_minigame, giving the few ways in which it differs.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/scene/scene.h"
#include "runtime/lib_object.h"
#include "runtime/start.h"
#include "shell/lib_interface.h"

namespace shell {

using json = nlohmann::json;

class MinigameGame : public runtime::GameObject, public Enableable {
 public:
  using runtime::GameObject::GameObject;
  std::string scene_name;
  std::optional<int> character_id;
  std::optional<bool> success;
  bool enabled = false;
  std::optional<std::string> previous_scene;  // the cashier's: the minigame played before it
  json character_skin;                        // the cashier's shopper outfit (null: none)
  double hint_delay = 5000;
  std::string tag = "MINIGAME";  // the scene's debug tag (set by the scene glue)
  std::string finished_text = "MINIGAME FINISHED";

  // Builds the layers (the game's own, then "interface") and the corner buttons; subclasses
  // call it first in their create and build their play after it.
  void create_frame(const std::vector<std::string>& own_layers);
  // The vertical progress bar in "interface" at the left edge (y: the screen's centre unless
  // given), registered as "progress".
  void add_progress(std::optional<double> y = std::nullopt);
  // Starts no stars burst: the entering scene is built before the leaving one is destroyed, and a
  // leaving minigame destroys the shared emitter.
  virtual void create() {}
  // Every registered child that can be switched, then enabled.
  void enable(bool flag) override;
  // The task is done (always true): the ending screen comes in and the frame kit takes over.
  // Once per visit: a later call only writes a debug line (an override asks completed() before
  // its own additions).
  virtual void game_completed(bool success);
  bool completed() const { return completed_; }
  virtual void hint() {}
  void hint_timer(bool on, std::optional<double> delay = std::nullopt);

  std::shared_ptr<lib_interface::Interface> interface() const;
  std::shared_ptr<lib_interface::ProgressBar> progress() const;

 private:
  bool completed_ = false;
};

// "MINIGAME_" and the scene's name after "minigame_" in capitals ("minigame_fish": "MINIGAME_FISH").
std::string minigame_tag(const std::string& scene_name);

// What a minigame scene does differently from the common glue.
struct MinigameSceneDef {
  std::string name;
  std::string tag;  // debug tag of the scene and its game ("": minigame_tag of the name)
  bool random_character = true;  // the thief leaves character_id absent
  enum class StartEnable { Enable, None, Disable } start_enable = StartEnable::Enable;
  bool is_cashier = false;  // keeps the entry scene as previous_scene
  std::function<void(MinigameGame&)> on_show_will, on_show_did, on_destroy;
  bool multitouch = false;  // on at show did, off at destroy
  // Builds the game object (already in the scene's view) and calls its create.
  std::function<std::shared_ptr<MinigameGame>(engine::Group* view, const json& params)> new_game;
};

class MinigameScene : public engine::Scene, public runtime::BackButtonHandler {
 public:
  explicit MinigameScene(MinigameSceneDef def);
  void on_create(const engine::SceneEvent& e) override;
  void on_show(const engine::SceneEvent& e) override;
  void on_hide(const engine::SceneEvent& e) override;
  void on_destroy(const engine::SceneEvent& e) override;
  void onBackButtonPressed() override;
  void start_game(const json& params);
  std::shared_ptr<MinigameGame> game() const { return game_.lock(); }
  bool is_loaded = false;

 private:
  MinigameSceneDef def_;
  std::weak_ptr<MinigameGame> game_;
};

// The entry parameters as the game object sees them: an object; character_id kept only when a
// whole number 1 to 10, else drawn from 1 to 10 (left absent when the def draws none);
// character_skin kept only when an object; scene kept only when it names a minigame.
json entry_params(const json& params, bool random_character);

// Registers a minigame scene with the scene manager.
void register_minigame(MinigameSceneDef def);

// Builds T (a MinigameGame) in view with the scene's name and parameters and runs its create.
template <class T>
std::shared_ptr<MinigameGame> new_minigame(engine::Group* view, const std::string& scene_name,
                                           const json& params) {
  auto game = runtime::new_object_of<T>({}, view);
  game->scene_name = scene_name;
  game->tag = minigame_tag(scene_name);
  game->params = params;
  game->create();
  return game;
}

}  // namespace shell
