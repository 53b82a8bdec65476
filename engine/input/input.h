#pragma once
// Touch, key and system input. Entry points take content coordinates (touch) or window pixels
// (touch_window) and dispatch at once, on the main thread.
//
// A touch goes to the object that holds its id's focus, else to the objects under it, topmost
// first (a group after the children of it that were hit), until a listener consumes it; then
// to the stage listeners. Invisible and alpha-0 objects take no touches unless hit-testable;
// containers clip their children's hits.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/events.h"
#include "engine/display/display_object.h"
#include "engine/display/touch_event.h"

namespace engine {

struct KeyEvent {
  std::string name;  // "back", "q", "a", "space", ...
  bool down = true;
  const char* phase() const { return down ? "down" : "up"; }
};
// Returns true to consume the key (listeners below it do not hear it).
using KeyFn = std::function<bool(const KeyEvent&)>;
// Hears "start", "suspend", "resume", "exit".
using SystemFn = std::function<void(const std::string& type)>;
// Sees every touch before it is dispatched (scroll views watch their children's touches so).
using TouchObserverFn = std::function<void(const TouchEvent&)>;

class Input {
 public:
  Input();
  ~Input();

  // ---- entry points ----
  // A touch at content coordinates.
  void touch(TouchPhase phase, int64_t id, double x, double y);
  // A touch at window pixels, mapped through the stage's screen.
  void touch_window(TouchPhase phase, int64_t id, double px, double py);
  // "began", "moved", "ended", "cancelled"; false for another name.
  bool touch(const std::string& phase, int64_t id, double x, double y);
  void key(const std::string& name, bool down);
  void system(const std::string& type);

  // ---- focus ----
  // Sends every later event of touch id to obj alone (nullptr releases).
  void set_focus(DisplayObject* obj, int64_t id);
  void release_focus(int64_t id) { set_focus(nullptr, id); }
  void release_all_focus();
  // The object holding id's focus, or nullptr.
  std::shared_ptr<DisplayObject> focus(int64_t id) const;
  // Moves the focus of touch id to obj, telling the old holder "cancelled" (a scroll view
  // taking a touch from its child).
  void take_focus(DisplayObject& obj, const TouchEvent& e);

  // Off (the default): a touch that begins while another is down is ignored.
  void set_multitouch(bool on) { multitouch_ = on; }
  bool multitouch() const { return multitouch_; }
  // Touches in progress.
  size_t active_touches() const { return touches_.size(); }

  // ---- listeners ----
  // Whole-screen touch listeners: they hear a touch no object consumed.
  ListenerId add_stage_listener(TouchFn fn);
  bool remove_stage_listener(ListenerId id);
  // Key listeners stack: the newest hears first and may consume.
  ListenerId add_key_listener(KeyFn fn);
  bool remove_key_listener(ListenerId id);
  ListenerId add_system_listener(SystemFn fn);
  bool remove_system_listener(ListenerId id);
  // The observer lives while owner does.
  ListenerId add_touch_observer(std::weak_ptr<void> owner, TouchObserverFn fn);
  bool remove_touch_observer(ListenerId id);

  // A made-up touch sent to one object's listeners (no hit test, no focus change); pos is
  // nothing for a touch with no place (a release made by the back key). True when consumed.
  bool dispatch_touch(DisplayObject& target, TouchPhase phase, std::optional<Vec2> pos = {},
                      int64_t id = -1);

  // ---- blocking ----
  // While any owner blocks, touches are dropped; touches in progress are cancelled (their
  // focus holder hears "cancelled") and ignored until they end.
  void block(const std::string& owner);
  void unblock(const std::string& owner);
  bool blocked() const { return !blockers_.empty(); }

  // Objects under a content point that can take touches, topmost first.
  std::vector<std::shared_ptr<DisplayObject>> hit_test(double x, double y) const;

 private:
  struct TouchState {
    double x_start = 0, y_start = 0;
    bool ignored = false;
    double x = 0, y = 0;  // where it was last
  };
  std::map<int64_t, TouchState> touches_;
  std::map<int64_t, std::weak_ptr<DisplayObject>> focus_;
  bool multitouch_ = false;
  std::vector<std::string> blockers_;
  struct StageEntry {
    uint64_t id;
    TouchFn fn;
  };
  struct KeyEntry {
    uint64_t id;
    KeyFn fn;
  };
  struct SystemEntry {
    uint64_t id;
    SystemFn fn;
  };
  struct ObserverEntry {
    uint64_t id;
    std::weak_ptr<void> owner;
    TouchObserverFn fn;
  };
  std::vector<StageEntry> stage_;
  std::vector<KeyEntry> keys_;
  std::vector<SystemEntry> system_;
  std::vector<ObserverEntry> observers_;
  uint64_t next_ = 0;
  void deliver(const TouchEvent& e);
};

// The input of the running engine.
Input& input();

}  // namespace engine
