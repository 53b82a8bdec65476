#pragma once
// The object model: a `game_object` is a display group (or a clipping container) that owns its
// children, timers, tweens and current sound under names, and tears all of them down in one
// fixed order in `destroy`. Builders make one with new_object, keep their parameters in
// `params`, assign hooks (or subclass) and return the shared handle.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/events.h"
#include "engine/core/timers.h"
#include "engine/core/tweens.h"
#include "engine/display/display.h"

namespace runtime {

using json = nlohmann::json;

// Something with a teardown of its own (a nested game object, a widget): the object model tears
// it down through destroy() instead of removing it directly.
class Destroyable {
 public:
  virtual ~Destroyable() = default;
  virtual void destroy() = 0;
};

struct ObjectOptions {
  bool is_container = false;
  std::optional<double> width, height;
};

// Options of an object's play_sound.
struct ObjectSoundOptions {
  int loops = 0;
  std::optional<double> volume;
  std::function<void()> callback;  // runs when the sound has finished (end, fade or stop)
};

// Shadow options of add_shadow_shader.
struct ShadowOptions {
  double outline_size = 0;
  double shadow_size = 2;
  double shadow_offset = 0;
  double ignore_holes = 1;
  double width_offset = 0;
  double height_offset = 0;
  bool dont_make_snapshot = false;
  bool update_on_enterFrame = false;
};

// What add_image gives back: the object and, for a sprite, the image sheet it used.
struct ImageResult {
  std::shared_ptr<engine::DisplayObject> object;
  std::shared_ptr<engine::ImageSheet> sheet;
};

class GameObject : public engine::Container, public Destroyable {
 public:
  // Use new_object (or new_object_of<T>): objects live in the display tree from the start.
  GameObject(bool clip, double w, double h);
  ~GameObject() override;

  // ---- the registries (children are held weakly: their display parent owns them) ----
  std::map<std::string, std::weak_ptr<engine::DisplayObject>> items;
  std::map<std::string, std::weak_ptr<engine::Group>> layers;
  std::map<std::string, std::weak_ptr<engine::Group>> groups;
  std::map<std::string, std::shared_ptr<engine::ImageSheet>> sprites;
  std::map<std::string, engine::Timer> timers;
  std::map<std::string, engine::Tween> transitions;
  std::map<std::string, std::weak_ptr<engine::Snapshot>> shadow_snapshots;
  std::map<std::string, std::weak_ptr<engine::Snapshot>> enterFrame_shadow_snapshots;
  // The main timer and tween are the display object's own `timer` and `transition`.

  // The channel of the object's current sound (0: none) and the play it names.
  int sound_channel = 0;
  uint64_t sound_play = 0;
  bool sound_fading = false;
  bool dont_nil_channel = false;
  json params = json::object();
  bool is_paused = false;
  bool system_listener_added = false;
  bool enterFrame_listener_added = false;
  bool is_destroyed() const { return destroyed_; }

  // ---- hooks: override, or assign the functions ----
  std::function<void()> on_destroy_fn, after_destroy_fn;
  std::function<void(bool)> on_pause_fn;
  virtual void on_destroy() {
    if (on_destroy_fn) on_destroy_fn();
  }
  virtual void after_destroy() {
    if (after_destroy_fn) after_destroy_fn();
  }
  virtual void on_pause(bool flag) {
    if (on_pause_fn) on_pause_fn(flag);
  }

  // ---- operations ----
  // Cancels transitions[name] (and forgets it), or the main tween without a name.
  void cancel_transition(const std::optional<std::string>& name = std::nullopt);
  // Cancels timers[name] (and forgets it), or the main timer without a name.
  void cancel_timer(const std::optional<std::string>& name = std::nullopt);
  void cancel_sound();
  void fade_sound(double ms = 1000);
  // Plays a catalogue sound on a free channel and keeps the channel; returns sound_channel.
  int play_sound(const std::string& id, ObjectSoundOptions opts = {});
  // Tears down items[name] and forgets it.
  void destroy_item(const std::string& name);
  // Tears down the whole object (a second call does nothing).
  void destroy() override;
  // Pauses (true) or resumes (false) everything the object owns.
  void pause(bool flag);
  // Cancels every tween and timer of the object and its children, keeping the registries.
  void cancel_all();
  void set_scale(std::optional<double> s = std::nullopt);
  // A layer on top of the object's children; nullptr without a name.
  std::shared_ptr<engine::Group> add_layer(const std::string& name);
  // A sub-group in a layer (made when missing) or in the object; nullptr without a name.
  std::shared_ptr<engine::Group> add_group(const std::string& name,
                                           const std::optional<std::string>& layer = std::nullopt);
  // Builds layers, groups and registered items from a list of image definitions.
  void load_def(const json& list);
  // Puts the outline and shadow effect on one child through a snapshot.
  std::shared_ptr<engine::Snapshot> add_shadow_shader(const std::string& item_name,
                                                      const std::string& registry_name,
                                                      const ShadowOptions& opts = {});

  // Registered children by name (nullptr when missing or gone).
  std::shared_ptr<engine::DisplayObject> item(const std::string& name) const;
  std::shared_ptr<engine::Group> layer(const std::string& name) const;
  std::shared_ptr<engine::Group> group(const std::string& name) const;
  // A shared handle to this object.
  std::shared_ptr<GameObject> shared() {
    return std::static_pointer_cast<GameObject>(shared_from_this());
  }
  std::weak_ptr<GameObject> weak() { return shared(); }

  // Group behaviour unless made as a clipping container.
  bool clips() const { return clip_; }
  double width() const override;
  double height() const override;
  void set_width(double w) override;
  void set_height(double h) override;
  engine::Bounds local_bounds() const override;
  engine::Affine child_transform() const override;
  std::optional<engine::Bounds> clip_bounds() const override;

 private:
  bool clip_ = false;
  bool destroyed_ = false;
  engine::ListenerId system_listener_, frame_listener_;
  void pause_child(engine::DisplayObject& o, bool flag, const char* what);
  void pause_timer(engine::Timer& t, bool flag, const std::string& what);
  void redraw_snapshots(bool frame_only);
};

using GameObjectPtr = std::shared_ptr<GameObject>;

// A new game object on top of parent (nullptr: the top of the stage).
GameObjectPtr new_object(const ObjectOptions& opts = {}, engine::Group* parent = nullptr);
// The same for a builder's subclass T (constructible from (bool clip, double w, double h)).
template <class T>
std::shared_ptr<T> new_object_of(const ObjectOptions& opts = {}, engine::Group* parent = nullptr) {
  bool clip = opts.is_container && opts.width && opts.height;
  auto obj = std::make_shared<T>(clip, clip ? *opts.width : 0, clip ? *opts.height : 0);
  engine::display::adopt(parent, obj);
  return obj;
}

// Builds a display object from an image definition (inserted on top of parent, else on top of
// the stage). It uses no object's state; callers register the result themselves.
ImageResult add_image(const json& def, engine::Group* parent = nullptr,
                      std::shared_ptr<engine::ImageSheet> sheet = nullptr);

// Registers a sheet layout module by name (for definitions whose `sprite_data` is a name).
void register_sprite_layout(const std::string& name, json layout);
// The layout of a name after its first use (shared by later sprites), or nullptr.
json* sprite_layout(const std::string& name);

// The stack-trace lines of the mask diagnostic: one line per ancestor of obj, at most ten.
std::string ancestor_trace(const engine::DisplayObject& obj);

}  // namespace runtime
