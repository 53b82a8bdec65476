/*
 * Implements a display group that also looks after named layers, groups, items, tweens, timers and
 * one sound. The registries refer to display objects weakly, so lookups return null for something
 * that has expired or left the display. Pausing and cancelling walk these registries and go down
 * into nested objects, while destroying takes them apart from the inside out. A sound is tracked
 * by its channel together with its play id, because a channel can be reused after a sound ends.
 */
#include "runtime/lib_object.h"

#include <cstdio>

#include "engine/core/engine.h"
#include "runtime/globals.h"
#include "runtime/sounds.h"
#include "runtime/ui_effects.h"
#include "runtime/utils.h"

namespace runtime {

namespace {

void debug(const std::string& msg) { utils::debug_line("OBJECT", msg); }

// Emptying the handle after the cancel makes later tests of it false, so cancelling twice is
// harmless.
void cancel(engine::Tween& t) {
  if (t) engine::engine().tweens().cancel(t);
  t = {};
}
void cancel(engine::Timer& t) {
  if (t) engine::engine().timers().cancel(t);
  t = {};
}

void pause_tween(engine::Tween& t, bool flag) {
  if (!t) return;
  if (flag) engine::engine().tweens().pause(t);
  else engine::engine().tweens().resume(t);
}

// The identity callers gave an object, as the debug lines and the diagnostic show it.
std::string identity(const engine::DisplayObject& o) {
  if (o.idx != 0) return std::to_string(o.idx);
  if (!o.id.empty()) return o.id;
  return "nil";
}

std::string address(const engine::DisplayObject& o) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s: %p", o.kind_name().c_str(), static_cast<const void*>(&o));
  return buf;
}

// Takes a group (a layer, a sub-group, a snapshot) off the display with what it still holds.
void tear_down_group(engine::Group& g) {
  cancel(g.transition);
  cancel(g.timer);
  if (g.channel > 0) sounds::audio().stop(g.channel);
  g.channel = 0;
  if (g.mask().active()) g.clear_mask();
  g.remove_self();
}

}  // namespace

// Starts at the parent, not at obj itself, and climbs at most ten levels. Each line shows the
// first identity found, in the order idx, id, name, or "nil" when there is none.
std::string ancestor_trace(const engine::DisplayObject& obj) {
  std::string out;
  auto p = obj.parent_ptr();
  for (int level = 0; p && level < 10; ++level, p = p->parent_ptr()) {
    std::string who = p->idx != 0 ? std::to_string(p->idx) : !p->id.empty() ? p->id : p->name;
    out += "\n" + address(*p) + " " + (who.empty() ? "nil" : who);
  }
  return out;
}

// The kind is fixed here for the object's life: clip makes it a container that cuts its children
// to w by h, otherwise it behaves as a plain group.
GameObject::GameObject(bool clip, double w, double h)
    : engine::Container(clip ? engine::DisplayKind::Container : engine::DisplayKind::Group, w, h),
      clip_(clip) {}

GameObject::~GameObject() = default;

GameObjectPtr new_object(const ObjectOptions& opts, engine::Group* parent) {
  return new_object_of<GameObject>(opts, parent);
}

// ---- group or container ------------------------------------------------------------------

double GameObject::width() const { return clip_ ? Container::width() : Group::width(); }
// The base class is named in these overrides to pick the group's or the container's behaviour; an
// unqualified call would come back to the override itself.
double GameObject::height() const { return clip_ ? Container::height() : Group::height(); }
void GameObject::set_width(double w) {
  if (clip_) Container::set_width(w);
  else Group::set_width(w);
}
void GameObject::set_height(double h) {
  if (clip_) Container::set_height(h);
  else Group::set_height(h);
}
engine::Bounds GameObject::local_bounds() const {
  return clip_ ? Container::local_bounds() : Group::local_bounds();
}
engine::Affine GameObject::child_transform() const {
  return clip_ ? Container::child_transform() : Group::child_transform();
}
std::optional<engine::Bounds> GameObject::clip_bounds() const {
  return clip_ ? Container::clip_bounds() : std::nullopt;
}

// ---- lookups -------------------------------------------------------------------------------

std::shared_ptr<engine::DisplayObject> GameObject::item(const std::string& name) const {
  auto it = items.find(name);
  if (it == items.end()) return nullptr;
  // A stale entry stays in the map and is only reported as null, so callers must test the result
  // even for a name they registered.
  auto o = it->second.lock();
  return o && !o->is_removed() ? o : nullptr;
}
std::shared_ptr<engine::Group> GameObject::layer(const std::string& name) const {
  auto it = layers.find(name);
  if (it == layers.end()) return nullptr;
  auto o = it->second.lock();
  return o && !o->is_removed() ? o : nullptr;
}
std::shared_ptr<engine::Group> GameObject::group(const std::string& name) const {
  auto it = groups.find(name);
  if (it == groups.end()) return nullptr;
  auto o = it->second.lock();
  return o && !o->is_removed() ? o : nullptr;
}

// ---- timers and tweens ---------------------------------------------------------------------

void GameObject::cancel_transition(const std::optional<std::string>& name) {
  if (!name) {
    cancel(transition);
    return;
  }
  auto it = transitions.find(*name);
  if (it == transitions.end()) return;
  cancel(it->second);
  transitions.erase(it);
}

void GameObject::cancel_timer(const std::optional<std::string>& name) {
  if (!name) {
    cancel(timer);
    return;
  }
  auto it = timers.find(*name);
  if (it == timers.end()) return;
  cancel(it->second);
  timers.erase(it);
}

// ---- sound ---------------------------------------------------------------------------------

void GameObject::cancel_sound() {
  // Channels count from 1 here; zero or less means that the object has no sound to act on.
  if (sound_channel <= 0) return;
  debug("stop sound on channel " + std::to_string(sound_channel));
  sounds::stop_play({sound_channel, sound_play});
  sound_channel = 0;
  sound_play = 0;
  // The stopped sound's completion arrives later and must leave a newer sound's channel alone.
  if (sound_fading) dont_nil_channel = true;
}

void GameObject::fade_sound(double ms) {
  // The channel and play id are kept, since the sound goes on during the fade; the completion
  // callback in play_sound clears them, or cancel_sound does so earlier.
  if (sound_channel <= 0) return;
  debug("fade sound on channel " + std::to_string(sound_channel));
  sounds::fade_play({sound_channel, sound_play}, ms);
  sound_fading = true;
}

// Returns the channel the object holds afterwards. When the call is refused early, because the
// object is destroyed, sound is off or the id can't be loaded, that is the channel of an earlier
// sound, if there is one, and not proof that this sound started.
int GameObject::play_sound(const std::string& id, ObjectSoundOptions opts) {
  if (destroyed_) return sound_channel;
  const json& s = globals().session;
  // Only the boolean true turns sound on; a missing key or a value such as 1 counts as off.
  if (!(s.is_object() && s.value("sound", json(false)) == json(true))) return sound_channel;
  sounds::Module* m = sounds::module();
  if (!m) return sound_channel;
  if (!m->sounds.count(id)) m->load_sound(id);
  auto snd = m->sounds.find(id);
  if (snd == m->sounds.end()) return sound_channel;
  // The caller's volume wins, then the one in the sound's definition, then 1.
  double vol = 1;
  if (opts.volume) vol = *opts.volume;
  else if (auto d = m->sounds_def.find(id); d != m->sounds_def.end()) vol = d->second.volume;
  auto& audio = sounds::audio();
  int ch = audio.find_free_channel();
  std::string tail = " on channel " + std::to_string(ch) + " at volume " + utils::text_form(vol);
  if (ch <= 0) {
    debug("COULDNT play sound " + id + tail);
    sound_channel = 0;
    sound_play = 0;
    return sound_channel;
  }
  audio.set_volume(ch, vol);
  // The callback is built before play returns the id, so it reads the id through this shared cell,
  // filled in just after the call. It holds the object weakly, so a playing sound does not keep
  // the object alive.
  auto play_id = std::make_shared<uint64_t>(0);
  std::weak_ptr<GameObject> self = weak();
  auto callback = std::move(opts.callback);
  sounds::Play p = audio.play(ch, snd->second, opts.loops, 0, [self, play_id, ch, callback] {
    debug("playback finished on channel " + std::to_string(ch));
    auto o = self.lock();
    // After destroy there is nothing left to act on.
    if (!o || o->destroyed_) return;
    o->sound_fading = false;
    // Both values must match. If play 7 on channel 3 ends after play 8 has taken that channel for
    // this object, the ids differ and the newer sound's record stays.
    if (o->sound_channel == ch && o->sound_play == *play_id) {
      o->sound_channel = 0;
      o->sound_play = 0;
    }
    o->dont_nil_channel = false;
    if (callback) callback();
  });
  *play_id = p.id;
  // A play that failed to start leaves the object without a channel.
  sound_channel = p ? ch : 0;
  sound_play = p.id;
  debug("play sound " + id + tail);
  return sound_channel;
}

// ---- teardown ------------------------------------------------------------------------------

void GameObject::destroy_item(const std::string& name) {
  auto it = items.find(name);
  if (it == items.end()) return;
  auto obj = it->second.lock();
  // An item that has already expired needs no teardown, but its name is still dropped from the
  // registry below.
  if (obj) {
    cancel(obj->transition);
    cancel(obj->timer);
    // The bounce effect is stopped before the object goes, whichever kind of teardown follows.
    ui_effects::BounceParams stop;
    stop.action = "stop";
    ui_effects::bounce(obj, stop);
    // A destroyable item runs its own teardown, which lets nested objects take their children
    // apart; a plain display object has its sound, mask and place on the display cleared here.
    if (auto* d = dynamic_cast<Destroyable*>(obj.get())) {
      d->destroy();
    } else {
      if (obj->channel > 0) sounds::audio().stop(obj->channel);
      obj->channel = 0;
      if (obj->mask().active()) {
        if (obj->is_removed()) {
          utils::unhandledErrorListener(
              {{"errorMessage", "Set mask to nil: " + identity(*this)},
               {"stackTrace", ancestor_trace(*this)}});
        } else {
          obj->clear_mask();
        }
      }
      obj->remove_self();
    }
  }
  // The teardown may have changed the registry (a nested object's hooks); look the name up again.
  items.erase(name);
}

void GameObject::destroy() {
  if (destroyed_) return;
  // Set before any hook runs, so a hook that calls destroy again returns at once and play_sound
  // refuses to start a new sound.
  destroyed_ = true;
  auto keep = shared();  // the display parent may hold the last reference
  // This hook still sees the items, layers and data in place; after_destroy runs once they have
  // been emptied.
  on_destroy();
  if (sound_channel > 0) sounds::stop_play({sound_channel, sound_play});
  sound_channel = 0;
  sound_play = 0;
  cancel(transition);
  cancel(timer);
  for (auto& [n, t] : transitions) cancel(t);
  transitions.clear();
  for (auto& [n, t] : timers) cancel(t);
  timers.clear();
  if (mask().active()) clear_mask();
  // The names are copied because destroy_item erases from the map, which would invalidate the
  // iterator of a loop over the map itself.
  std::vector<std::string> names;
  for (auto& [n, o] : items) names.push_back(n);
  for (auto& n : names) destroy_item(n);
  items.clear();
  // Groups and layers go after the items, so each item is torn down while its display parents are
  // still there, and layers go after the groups that may sit in them.
  for (auto& [n, g] : groups)
    if (auto p = g.lock()) tear_down_group(*p);
  groups.clear();
  for (auto& [n, l] : layers)
    if (auto p = l.lock()) {
      p->data.erase("layer_idx");
      tear_down_group(*p);
    }
  layers.clear();
  sprites.clear();
  for (auto& [n, s] : shadow_snapshots)
    if (auto p = s.lock()) tear_down_group(*p);
  shadow_snapshots.clear();
  enterFrame_shadow_snapshots.clear();
  engine::engine().events().remove(system_listener_);
  engine::engine().frames().remove(frame_listener_);
  system_listener_ = {};
  frame_listener_ = {};
  system_listener_added = enterFrame_listener_added = false;
  // The object leaves its own parent only after its contents are gone; the local reference taken
  // above keeps it valid until the function returns.
  remove_self();
  data = json::object();
  params = json::object();
  after_destroy();
}

// ---- pause ---------------------------------------------------------------------------------

void GameObject::pause_timer(engine::Timer& t, bool flag, const std::string& what) {
  // what is used only for the debug line, to tell which timer had already fired.
  if (!t) return;
  if (!flag) {
    engine::engine().timers().resume(t);
    return;
  }
  if (!t.active()) {
    // A one-shot timer that has fired cannot be paused.
    if (t.has_fired()) debug("WARNING - timer already fired: " + what + " of " + identity(*this));
    return;
  }
  engine::engine().timers().pause(t);
}

void GameObject::pause_child(engine::DisplayObject& o, bool flag, const char* what) {
  pause_tween(o.transition, flag);
  pause_timer(o.timer, flag, what);
}

void GameObject::pause(bool flag) {
  // Pauses are not counted: two pauses followed by one resume leave the object running.
  if (flag == is_paused) return;
  // The hook runs before is_paused changes, so it must read the new state from flag.
  on_pause(flag);
  if (sound_channel > 0) {
    sounds::Play p{sound_channel, sound_play};
    // The play id is checked because the channel may by now carry another sound, which must not be
    // paused or resumed on this object's behalf.
    if (flag && sounds::play_is_current(p) && sounds::audio().is_playing(sound_channel))
      sounds::pause_play(p);
    else if (!flag && sounds::play_is_current(p) && sounds::audio().is_paused(sound_channel))
      sounds::resume_play(p);
  }
  pause_tween(transition, flag);
  pause_timer(timer, flag, "main timer");
  for (auto& [n, t] : transitions) pause_tween(t, flag);
  for (auto& [n, t] : timers) pause_timer(t, flag, n);
  for (auto& [n, w] : items) {
    auto o = w.lock();
    if (!o) continue;
    // For a sprite this spares only the animation, and its tween and timer still pause; for a
    // nested object it skips the whole subtree. For other items it has no effect.
    bool ignore = o->data.value("ignore_pause", false) == true;
    if (auto* sp = dynamic_cast<engine::Sprite*>(o.get())) {
      if (!ignore) {
        // Without check_paused a sprite is played on resume even if it stood still before the
        // pause. With it, only a sprite that was playing gets was_paused, so a stopped one stays
        // stopped after the resume.
        bool check = o->data.value("check_paused", false) == true;
        if (flag) {
          if (!check) {
            sp->pause();
          } else if (sp->is_playing()) {
            sp->pause();
            o->data["was_paused"] = true;
          }
        } else if (!check) {
          sp->play();
        } else if (o->data.value("was_paused", false) == true) {
          sp->play();
          o->data["was_paused"] = false;
        }
      }
      pause_child(*o, flag, "item.timer");
    } else if (auto* nested = dynamic_cast<GameObject*>(o.get())) {
      // A nested object handles its own tween, timer and sound, and returns early if it is already
      // in the requested state.
      if (!ignore) nested->pause(flag);
    } else {
      pause_child(*o, flag, "item.timer");
    }
  }
  for (auto& [n, g] : groups)
    if (auto p = g.lock()) pause_child(*p, flag, "group.timer");
  for (auto& [n, l] : layers)
    if (auto p = l.lock()) pause_child(*p, flag, "layer.timer");
  is_paused = flag;
}

// Stops the motion without taking anything apart: objects stay on the display, the registries keep
// their entries, and sounds are not touched. Sprites are paused whatever their ignore_pause says,
// but their own tweens and timers are left alone.
void GameObject::cancel_all() {
  auto& tw = engine::engine().tweens();
  auto& tm = engine::engine().timers();
  auto both = [&](engine::DisplayObject& o) {
    if (o.transition) tw.cancel(o.transition);
    if (o.timer) tm.cancel(o.timer);
  };
  both(*this);
  for (auto& [n, t] : transitions) tw.cancel(t);
  for (auto& [n, t] : timers) tm.cancel(t);
  for (auto& [n, w] : items) {
    auto o = w.lock();
    if (!o) continue;
    if (auto* sp = dynamic_cast<engine::Sprite*>(o.get())) sp->pause();
    else if (auto* nested = dynamic_cast<GameObject*>(o.get())) nested->cancel_all();
    else both(*o);
  }
  for (auto& [n, g] : groups)
    if (auto p = g.lock()) both(*p);
  for (auto& [n, l] : layers)
    if (auto p = l.lock()) both(*p);
}

// ---- layout --------------------------------------------------------------------------------

void GameObject::set_scale(std::optional<double> s) {
  // No value restores the normal size of 1; the same factor goes to both axes.
  double v = s.value_or(1);
  Container::set_scale(v, v);
}

std::shared_ptr<engine::Group> GameObject::add_layer(const std::string& name) {
  if (name.empty()) {
    debug("ERROR - add_layer: missing parameters");
    return nullptr;
  }
  // Only a live layer counts as existing. A name whose layer has left the display gets a new one,
  // which replaces the stale entry.
  if (auto existing = layer(name)) {
    debug("WARNING - layer already exists: " + name);
    return existing;
  }
  auto g = engine::display::new_group(this);
  // The layer carries its own name in its data; destroy erases the key again.
  g->data["layer_idx"] = name;
  layers[name] = g;
  return g;
}

std::shared_ptr<engine::Group> GameObject::add_group(const std::string& name,
                                                     const std::optional<std::string>& layer_name) {
  if (name.empty()) {
    debug("ERROR - add_group: missing parameters");
    return nullptr;
  }
  if (auto existing = group(name)) {
    debug("WARNING - group already exists: " + name);
    // Asking for an existing group with another layer moves the group there. A layer that does not
    // exist is not created in this case, and the group stays where it is.
    if (layer_name) {
      if (auto l = layer(*layer_name)) {
        l->insert(existing);
        debug("WARNING - group reinserted to new parent: " + *layer_name);
      }
    }
    return existing;
  }
  engine::Group* parent = this;
  std::shared_ptr<engine::Group> l;
  if (layer_name) {
    l = layer(*layer_name);
    // For a new group a missing layer is made on the spot, so the order in which layers and groups
    // are added does not matter for finding the parent.
    if (!l) {
      debug("WARNING - creating groups parent layer: " + *layer_name);
      l = add_layer(*layer_name);
    }
    // An empty layer name yields no layer, and the group then goes directly under this object.
    if (l) parent = l.get();
  }
  auto g = engine::display::new_group(parent);
  groups[name] = g;
  return g;
}

}  // namespace runtime
