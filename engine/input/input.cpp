/*
 * Routes touches, keys and system events to listeners. A touch is recorded by its id when it
 * begins, and later phases are matched to that record; unless it is ignored, it passes the
 * observers and then goes to the focus holder, or down the hit list and on to the stage listeners.
 * Listeners may add or remove listeners, move the focus or block input while they run, so the
 * loops walk copies and the shared maps are read again after callbacks.
 */
#include "engine/input/input.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/display/stage.h"

namespace engine {

Input::Input() = default;
Input::~Input() = default;

Input& input() { return engine().service<Input>(); }

namespace {

bool takes_touches(const DisplayObject& o) {
  return o.is_hit_testable() || (o.is_visible() && o.alpha() > 0);
}

// Appends the objects under content point p in o's subtree, topmost first; true when any was hit.
bool collect(const std::shared_ptr<DisplayObject>& o, Vec2 p,
             std::vector<std::shared_ptr<DisplayObject>>& out) {
  // A refusal here cuts off the whole subtree, so children of a hidden group are not tested.
  if (!takes_touches(*o) || o->is_removed()) return false;
  // A snapshot is a group too, but is tested below as one object by its own shape.
  if (o->is_group() && o->kind() != DisplayKind::Snapshot) {
    auto& g = static_cast<Group&>(*o);
    if (auto clip = g.clip_bounds()) {
      // The clip box is in the children's coordinates, so the point is taken back through both
      // transforms. If they cannot be inverted, nothing inside can be hit.
      auto inv = (o->world_transform() * g.child_transform()).inverse();
      if (!inv || !clip->contains(inv->apply(p))) return false;
    }
    bool any = false;
    auto kids = g.children();  // listeners may change the tree later
    // collect stands before "|| any" on purpose: the other way round, the first hit would stop the
    // siblings beneath from being collected.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) any = collect(*it, p, out) || any;
    if (any) out.push_back(o);
    return any;
  }
  auto local = o->content_to_local(p.x, p.y);
  if (!local || !o->contains_local(*local)) return false;
  out.push_back(o);
  return true;
}

std::optional<TouchPhase> phase_from_name(const std::string& n) {
  if (n == "began") return TouchPhase::Began;
  if (n == "moved") return TouchPhase::Moved;
  if (n == "ended") return TouchPhase::Ended;
  if (n == "cancelled") return TouchPhase::Cancelled;
  return std::nullopt;
}

}  // namespace

std::vector<std::shared_ptr<DisplayObject>> Input::hit_test(double x, double y) const {
  std::vector<std::shared_ptr<DisplayObject>> out;
  auto root = stage().root_ptr();
  // The walk starts at the root's children, so the root itself is not in the result.
  auto kids = root->children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) collect(*it, {x, y}, out);
  return out;
}

bool Input::touch(const std::string& phase, int64_t id, double x, double y) {
  auto p = phase_from_name(phase);
  if (!p) return false;
  touch(*p, id, x, y);
  return true;
}

void Input::touch_window(TouchPhase phase, int64_t id, double px, double py) {
  Vec2 c = stage().screen().window_to_content(px, py);
  touch(phase, id, c.x, c.y);
}

void Input::touch(TouchPhase phase, int64_t id, double x, double y) {
  auto it = touches_.find(id);
  if (phase == TouchPhase::Began) {
    if (it != touches_.end()) {
      // A second "began" for a live id: the first touch was lost; start afresh.
      touches_.erase(it);
      focus_.erase(id);
    }
    TouchState st{x, y, false, x, y};
    if (blocked()) st.ignored = true;
    // Ignored touches do not count as down. With finger 1 down, finger 2 is ignored; once finger 1
    // lifts, a new finger 3 is accepted although finger 2 still rests on the screen.
    if (!multitouch_ &&
        std::any_of(touches_.begin(), touches_.end(), [](auto& t) { return !t.second.ignored; }))
      st.ignored = true;
    it = touches_.emplace(id, st).first;
  } else if (it == touches_.end()) {
    return;  // no touch of that id began (or it was dropped)
  }
  it->second.x = x;
  it->second.y = y;
  // Copied now because the record may be erased before delivery. The live blocked() is asked too,
  // so a block stops touches that began before it.
  bool ignored = it->second.ignored || blocked();
  TouchEvent e;
  e.phase = phase;
  e.x = x;
  e.y = y;
  e.x_start = it->second.x_start;
  e.y_start = it->second.y_start;
  e.id = id;
  e.time_ms = engine().now_ms();
  bool finished = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
  // The record goes before delivery, since listeners may change touches_ and make the iterator
  // invalid. The focus goes after it, because deliver needs it to send the end to its holder.
  if (finished) touches_.erase(it);
  if (!ignored) deliver(e);
  if (finished) focus_.erase(id);
}

void Input::deliver(const TouchEvent& base) {
  // Observers first: one may take the touch's focus before it is dispatched.
  auto obs = observers_;
  for (auto& o : obs) {
    if (o.owner.expired()) continue;
    guarded("touch observer", [&] { o.fn(base); });
  }
  observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                  [](auto& o) { return o.owner.expired(); }),
                   observers_.end());

  TouchEvent e = base;
  if (auto f = focus(e.id)) {
    e.target = f;
    e.focused = true;
    f->dispatch_touch(e);
    return;
  }
  // The list holds shared pointers, so objects on it stay alive even if a listener takes them out
  // of the tree.
  for (auto& o : hit_test(e.x, e.y)) {
    if (!o->has_touch_listeners()) continue;
    e.target = o;
    if (o->dispatch_touch(e)) return;
    // A listener that set the focus owns the rest of the touch.
    if (focus(e.id)) return;
  }
  e.target.reset();
  auto st = stage_;
  for (auto it = st.rbegin(); it != st.rend(); ++it) {
    bool consumed = false;
    guarded("stage touch", [&] { consumed = it->fn(e); });
    if (consumed) return;
  }
}

void Input::set_focus(DisplayObject* obj, int64_t id) {
  if (!obj) {
    focus_.erase(id);
    return;
  }
  // Held weakly: the focus does not keep an object alive, and focus() gives nullptr once it is
  // gone or removed from the tree.
  focus_[id] = obj->weak_from_this();
}

void Input::release_all_focus() { focus_.clear(); }

std::shared_ptr<DisplayObject> Input::focus(int64_t id) const {
  auto it = focus_.find(id);
  if (it == focus_.end()) return nullptr;
  auto p = it->second.lock();
  return p && !p->is_removed() ? p : nullptr;
}

void Input::take_focus(DisplayObject& obj, const TouchEvent& e) {
  auto old = focus(e.id);
  // The old holder hears the end first: what it does on "cancelled" (releasing its focus)
  // must not undo the hand-over.
  if (old && old.get() != &obj) {
    TouchEvent c = e;
    c.phase = TouchPhase::Cancelled;
    c.target = old;
    c.focused = true;
    old->dispatch_touch(c);
  }
  set_focus(&obj, e.id);
}

ListenerId Input::add_stage_listener(TouchFn fn) {
  // One counter serves the four listener lists, so an id belongs to one entry across them, and 0
  // is not handed out.
  stage_.push_back({++next_, std::move(fn)});
  return {next_};
}

bool Input::remove_stage_listener(ListenerId id) {
  auto n = std::erase_if(stage_, [&](auto& s) { return s.id == id.id; });
  return n > 0;
}

ListenerId Input::add_key_listener(KeyFn fn) {
  keys_.push_back({++next_, std::move(fn)});
  return {next_};
}

bool Input::remove_key_listener(ListenerId id) {
  return std::erase_if(keys_, [&](auto& s) { return s.id == id.id; }) > 0;
}

ListenerId Input::add_system_listener(SystemFn fn) {
  system_.push_back({++next_, std::move(fn)});
  return {next_};
}

bool Input::remove_system_listener(ListenerId id) {
  return std::erase_if(system_, [&](auto& s) { return s.id == id.id; }) > 0;
}

ListenerId Input::add_touch_observer(std::weak_ptr<void> owner, TouchObserverFn fn) {
  observers_.push_back({++next_, std::move(owner), std::move(fn)});
  return {next_};
}

bool Input::remove_touch_observer(ListenerId id) {
  return std::erase_if(observers_, [&](auto& s) { return s.id == id.id; }) > 0;
}

void Input::key(const std::string& name, bool down) {
  KeyEvent e{name, down};
  auto list = keys_;
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    // A listener removed by one above it does not hear the key.
    if (std::none_of(keys_.begin(), keys_.end(), [&](auto& k) { return k.id == it->id; })) continue;
    // Stays false unless the listener returns true, so the key otherwise passes to the next older
    // one.
    bool consumed = false;
    guarded("key", [&] { consumed = it->fn(e); });
    if (consumed) return;
  }
}

void Input::system(const std::string& type) {
  auto list = system_;
  for (auto& s : list) guarded("system", [&] { s.fn(type); });
  // Direct listeners hear the event before the engine's event dispatcher does, and none of them
  // can consume it.
  engine().events().dispatch({{"name", "system"}, {"type", type}});
}

bool Input::dispatch_touch(DisplayObject& target, TouchPhase phase, std::optional<Vec2> pos,
                           int64_t id) {
  TouchEvent e;
  e.phase = phase;
  e.id = id;
  e.time_ms = engine().now_ms();
  e.target = target.weak_from_this();
  e.has_position = pos.has_value();
  if (pos) {
    e.x = e.x_start = pos->x;
    e.y = e.y_start = pos->y;
  }
  return target.dispatch_touch(e);
}

void Input::block(const std::string& owner) {
  // A name is held once however often it blocks, so one unblock with that name releases it.
  if (std::find(blockers_.begin(), blockers_.end(), owner) != blockers_.end()) return;
  // Added before the cancels go out, so a touch sent by a listener during them is already ignored.
  blockers_.push_back(owner);
  // Touches in progress end here for whoever holds them.
  std::vector<std::pair<int64_t, TouchState>> live;
  for (auto& [id, st] : touches_)
    if (!st.ignored) {
      // The record stays in the map, marked, so the finger's later moves are dropped and its end
      // clears the record. The copies in live are walked because listeners may change touches_.
      st.ignored = true;
      live.emplace_back(id, st);
    }
  for (auto& [id, st] : live) {
    if (auto f = focus(id)) {
      TouchEvent c;
      c.phase = TouchPhase::Cancelled;
      c.id = id;
      c.x = st.x;
      c.y = st.y;
      c.x_start = st.x_start;
      c.y_start = st.y_start;
      c.time_ms = engine().now_ms();
      c.target = f;
      c.focused = true;
      f->dispatch_touch(c);
    }
    // Dropped after the holder has heard "cancelled", and also when it no longer exists.
    focus_.erase(id);
  }
}

void Input::unblock(const std::string& owner) { std::erase(blockers_, owner); }

}  // namespace engine
