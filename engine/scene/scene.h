#pragma once
// The scene manager: scenes registered by name with a factory, changes with a fade and params,
// overlays by name, and observers of every scene's life. A scene is destroyed once hidden, so
// every visit builds it anew. It draws only into the stage's scenes layer.
//
// A change runs: create (new) -> hide will (old) -> fade out -> hide did (old) -> destroy (old)
// -> show will (new) -> fade in -> show did (new). Input is blocked from the start to the end.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/events.h"
#include "engine/core/tweens.h"
#include "engine/display/display.h"

namespace engine {

enum class SceneEventType { Create, Show, Hide, Destroy };
enum class ScenePhase { None, Will, Did };
const char* scene_event_name(SceneEventType t);  // "create", "show", "hide", "destroy"

struct SceneEvent {
  SceneEventType type = SceneEventType::Create;
  ScenePhase phase = ScenePhase::None;  // show and hide: will, then did
  std::string scene;                    // the scene's name
  nlohmann::json params = nlohmann::json::object();
  bool overlay = false;  // the scene is an overlay
  std::string parent;    // an overlay's: the scene it lies over
};

// One visit of a scene. Subclasses build their display into view() in on_create.
class Scene {
 public:
  virtual ~Scene() = default;
  virtual void on_create(const SceneEvent&) {}
  virtual void on_show(const SceneEvent&) {}
  virtual void on_hide(const SceneEvent&) {}
  virtual void on_destroy(const SceneEvent&) {}
  // The scene's group in the scenes layer (nullptr before creation or after destruction).
  Group* view() const { return view_.get().get(); }
  const std::string& name() const { return name_; }
  const nlohmann::json& params() const { return params_; }
  // True between show did and hide will.
  bool fully_shown() const { return shown_; }

 private:
  friend class SceneManager;
  Handle<Group> view_;
  std::string name_;
  nlohmann::json params_ = nlohmann::json::object();
  bool shown_ = false;
};

using SceneFactory = std::function<std::shared_ptr<Scene>()>;

struct SceneOptions {
  std::string effect = "fade";  // "fade", or "" / "none" for an instant change
  double time = 300;            // ms for the whole change
  nlohmann::json params = nlohmann::json::object();
};

class SceneManager {
 public:
  SceneManager();
  ~SceneManager();
  void register_scene(const std::string& name, SceneFactory factory);
  bool has_scene(const std::string& name) const { return factories_.count(name) > 0; }
  // Starts a change to name. False (and nothing happens) for an unknown name or while another
  // change runs.
  bool goto_scene(const std::string& name, SceneOptions options = {});
  // Shows the overlay name above the current scene (fading in over time); false when unknown
  // or already shown.
  bool show_overlay(const std::string& name, SceneOptions options = {});
  // Hides and destroys the overlay name (all overlays when name is empty).
  bool hide_overlay(const std::string& name = {}, SceneOptions options = {"", 0, {}});
  bool overlay_shown(const std::string& name) const;

  const std::string& current_name() const { return current_name_; }
  const std::string& previous_name() const { return previous_name_; }
  Scene* current() const { return current_.get(); }
  // The scene a change leads to while the one before fades out: made, and hidden until the
  // swap (nullptr at other times).
  Scene* next() const { return next_.get(); }
  Scene* overlay(const std::string& name) const;
  bool changing() const { return changing_; }
  // True while the cover of a change lies fully opaque over the whole layer: nothing under it
  // shows.
  bool covered() const;

  // Observers hear every event of every scene and overlay, after the scene itself.
  ListenerId add_observer(std::function<void(const SceneEvent&)> fn);
  bool remove_observer(ListenerId id);

  // The group the manager draws into (the stage's scenes layer).
  Group& layer();

 private:
  std::map<std::string, SceneFactory> factories_;
  std::shared_ptr<Scene> current_, next_;
  std::map<std::string, std::shared_ptr<Scene>> overlays_;
  std::string current_name_, previous_name_;
  bool changing_ = false;
  Handle<Rectangle> cover_;
  Tween fade_;
  struct Observer {
    uint64_t id;
    std::function<void(const SceneEvent&)> fn;
  };
  std::vector<Observer> observers_;
  uint64_t next_id_ = 0;
  std::shared_ptr<Scene> make(const std::string& name, const nlohmann::json& params, bool overlay);
  void send(Scene& s, SceneEventType t, ScenePhase ph, bool overlay);
  void destroy(std::shared_ptr<Scene> s, bool overlay);
  void swap_scenes();
  void finish_change();
  Rectangle& cover();
};

// The scene manager of the running engine.
SceneManager& scenes();

}  // namespace engine
