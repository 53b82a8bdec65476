#pragma once
// The global event dispatcher: named records with JSON fields, synchronous and re-entrant.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

using json = nlohmann::json;
// An event is a JSON object whose field "name" names it.
using Event = json;
// A function listener; returning true marks the event handled (every listener still hears it).
using EventFn = std::function<bool(const Event&)>;

// An object that listens; held weakly, so a dead listener is skipped and dropped.
class EventListener {
 public:
  virtual ~EventListener() = default;
  virtual bool on_event(const Event& e) = 0;
};

// Identifies one registration; removing a stale one does nothing.
struct ListenerId {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const ListenerId&) const = default;
};

class Dispatcher {
 public:
  // Adds a function listener. With a key, adding the same name and key again is held once.
  ListenerId add(const std::string& name, EventFn fn, const void* key = nullptr);
  // Adds an object listener; the same object for the same name is held once.
  ListenerId add(const std::string& name, std::weak_ptr<EventListener> obj);
  bool remove(ListenerId id);
  // Removes the registration of name and key (or object address).
  bool remove(const std::string& name, const void* key);
  // Sends e to every listener of e["name"], in the order they were added. Listeners may
  // dispatch, add and remove (themselves too); ones added during a dispatch hear the next one.
  // Returns true when a listener returned true.
  bool dispatch(const Event& e);
  // Number of live listeners of a name.
  size_t count(const std::string& name) const;
  void clear();

 private:
  struct Entry {
    uint64_t id;
    std::string name;
    EventFn fn;
    std::weak_ptr<EventListener> obj;
    bool is_obj = false;
    const void* key = nullptr;
    bool removed = false;
  };
  std::vector<std::shared_ptr<Entry>> entries_;
  uint64_t next_ = 0;
  int depth_ = 0;
  void prune();
};

// Per-frame ("enterFrame") listeners.
struct FrameEvent {
  double time_ms = 0;   // since start
  double delta_ms = 0;  // since the previous frame
  uint64_t frame = 0;
};
using FrameFn = std::function<void(const FrameEvent&)>;

class FrameListeners {
 public:
  // Adds a listener called once a frame; key works as in Dispatcher::add.
  ListenerId add(FrameFn fn, const void* key = nullptr, std::string label = "enterFrame");
  bool remove(ListenerId id);
  bool remove_key(const void* key);
  void run(const FrameEvent& e);
  size_t count() const;
  void clear();

 private:
  struct Entry {
    uint64_t id;
    FrameFn fn;
    const void* key;
    std::string label;
    bool removed = false;
  };
  std::vector<std::shared_ptr<Entry>> entries_;
  uint64_t next_ = 0;
};

}  // namespace engine
