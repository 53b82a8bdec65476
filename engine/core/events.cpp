/*
 * Keeps listeners in the order they were added and calls them synchronously from a snapshot, so
 * callbacks can change the lists while they run. Removing sets a flag on the shared entry, which a
 * running snapshot sees and skips. The dispatcher erases flagged entries once no dispatch is under
 * way, frame listeners at the end of their run. A listener that throws is reported and the rest
 * still run.
 */
#include "engine/core/events.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

ListenerId Dispatcher::add(const std::string& name, EventFn fn, const void* key) {
  // On a repeat the first function stays and the new one is dropped; a null key is never matched.
  if (key) {
    for (auto& e : entries_)
      if (!e->removed && e->name == name && e->key == key) return {e->id};
  }
  auto e = std::make_shared<Entry>();
  e->id = ++next_;
  e->name = name;
  e->fn = std::move(fn);
  e->key = key;
  entries_.push_back(e);
  return {e->id};
}

ListenerId Dispatcher::add(const std::string& name, std::weak_ptr<EventListener> obj) {
  auto locked = obj.lock();
  // An object already gone gives id 0, which no entry has, since ids start at 1.
  if (!locked) return {};
  const void* key = locked.get();
  for (auto& e : entries_)
    if (!e->removed && e->name == name && e->key == key) return {e->id};
  auto e = std::make_shared<Entry>();
  e->id = ++next_;
  e->name = name;
  e->obj = std::move(obj);
  e->is_obj = true;
  e->key = key;
  entries_.push_back(e);
  return {e->id};
}

bool Dispatcher::remove(ListenerId id) {
  for (auto& e : entries_)
    if (!e->removed && e->id == id.id) {
      e->removed = true;
      e->fn = nullptr;
      prune();
      return true;
    }
  return false;
}

bool Dispatcher::remove(const std::string& name, const void* key) {
  for (auto& e : entries_)
    if (!e->removed && e->name == name && e->key == key) return remove(ListenerId{e->id});
  return false;
}

void Dispatcher::prune() {
  // Nested dispatches raise depth_ further, so only the end of the outermost one erases entries.
  if (depth_ == 0) std::erase_if(entries_, [](auto& e) { return e->removed; });
}

bool Dispatcher::dispatch(const Event& ev) {
  if (!ev.is_object() || !ev.contains("name") || !ev["name"].is_string()) return false;
  const std::string& name = ev["name"].get_ref<const std::string&>();
  std::vector<std::shared_ptr<Entry>> snapshot;
  for (auto& e : entries_)
    if (!e->removed && e->name == name) snapshot.push_back(e);
  bool handled = false;
  ++depth_;
  for (auto& e : snapshot) {
    if (e->removed) continue;
    if (e->is_obj) {
      auto o = e->obj.lock();
      if (!o) {
        e->removed = true;
        continue;
      }
      // The call stands before the || so that it happens even when an earlier listener returned
      // true.
      guarded(name, [&] { handled = o->on_event(ev) || handled; });
    } else {
      EventFn fn = e->fn;  // the listener may remove itself while running
      if (fn) guarded(name, [&] { handled = fn(ev) || handled; });
    }
  }
  --depth_;
  prune();
  return handled;
}

size_t Dispatcher::count(const std::string& name) const {
  size_t n = 0;
  // Dead objects may stay listed until a dispatch of their name reaches them, so they are left out
  // here.
  for (auto& e : entries_)
    if (!e->removed && e->name == name && (!e->is_obj || !e->obj.expired())) ++n;
  return n;
}

void Dispatcher::clear() {
  for (auto& e : entries_) e->removed = true;
  prune();
}

ListenerId FrameListeners::add(FrameFn fn, const void* key, std::string label) {
  if (key)
    for (auto& e : entries_)
      if (!e->removed && e->key == key) return {e->id};
  auto e = std::make_shared<Entry>(Entry{++next_, std::move(fn), key, std::move(label)});
  entries_.push_back(e);
  return {e->id};
}

bool FrameListeners::remove(ListenerId id) {
  for (auto& e : entries_)
    if (!e->removed && e->id == id.id) {
      // Only marked: run erases the entry at its end, and count ignores it until then.
      e->removed = true;
      return true;
    }
  return false;
}

bool FrameListeners::remove_key(const void* key) {
  for (auto& e : entries_)
    if (!e->removed && e->key == key) {
      e->removed = true;
      return true;
    }
  return false;
}

void FrameListeners::run(const FrameEvent& ev) {
  // Copies the pointers, not the entries, so removals show here at once; listeners added now wait
  // for the next run.
  auto snapshot = entries_;
  for (auto& e : snapshot) {
    if (e->removed) continue;
    FrameFn fn = e->fn;
    guarded(e->label, [&] { fn(ev); });
  }
  std::erase_if(entries_, [](auto& e) { return e->removed; });
}

size_t FrameListeners::count() const {
  return static_cast<size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](auto& e) { return !e->removed; }));
}

void FrameListeners::clear() {
  // The marks stop a run in progress, whose snapshot outlives the cleared list.
  for (auto& e : entries_) e->removed = true;
  entries_.clear();
}

}  // namespace engine
