/*
 * Runs one current scene at a time, plus named overlays, and takes them through create, show, hide
 * and destroy events. A change starts in goto_scene, which makes the next scene, goes through
 * swap_scenes and ends in finish_change, either at once or behind a black cover that two tweens
 * fade out and in. The changing_ flag and the input block last for that whole span, so a second
 * change is refused until the first ends. Every event goes through send, which calls the scene
 * first and the observers after it.
 */
#include "engine/scene/scene.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"

namespace engine {

namespace {
// The key of the input block: block and unblock must be given the same one.
constexpr const char* kBlocker = "scene change";
}

const char* scene_event_name(SceneEventType t) {
  switch (t) {
    case SceneEventType::Create: return "create";
    case SceneEventType::Show: return "show";
    case SceneEventType::Hide: return "hide";
    case SceneEventType::Destroy: return "destroy";
  }
  return "create";
}

SceneManager& scenes() { return engine().service<SceneManager>(); }

SceneManager::SceneManager() = default;
SceneManager::~SceneManager() = default;

Group& SceneManager::layer() { return stage().scenes_layer(); }

// Registering a name again replaces its factory; scenes already made are unaffected.
void SceneManager::register_scene(const std::string& name, SceneFactory factory) {
  factories_[name] = std::move(factory);
}

ListenerId SceneManager::add_observer(std::function<void(const SceneEvent&)> fn) {
  observers_.push_back({++next_id_, std::move(fn)});
  return {next_id_};
}

bool SceneManager::remove_observer(ListenerId id) {
  return std::erase_if(observers_, [&](auto& o) { return o.id == id.id; }) > 0;
}

Scene* SceneManager::overlay(const std::string& name) const {
  auto it = overlays_.find(name);
  return it == overlays_.end() ? nullptr : it->second.get();
}

bool SceneManager::overlay_shown(const std::string& name) const { return overlay(name) != nullptr; }

void SceneManager::send(Scene& s, SceneEventType t, ScenePhase ph, bool overlay) {
  SceneEvent e;
  e.type = t;
  e.phase = ph;
  e.scene = s.name_;
  e.params = s.params_;
  e.overlay = overlay;
  // current_name_ changes only in swap_scenes, so overlays closed by a scene change still name the
  // leaving scene as their parent.
  if (overlay) e.parent = current_name_;
  // shown_ is updated before the handlers run: it is already true inside Show/Did and already
  // false inside Hide/Will.
  if (t == SceneEventType::Show && ph == ScenePhase::Did) s.shown_ = true;
  if (t == SceneEventType::Hide && ph == ScenePhase::Will) s.shown_ = false;
  std::string label = std::string("scene ") + scene_event_name(t);
  guarded(label, [&] {
    switch (t) {
      case SceneEventType::Create: s.on_create(e); break;
      case SceneEventType::Show: s.on_show(e); break;
      case SceneEventType::Hide: s.on_hide(e); break;
      case SceneEventType::Destroy: s.on_destroy(e); break;
    }
  });
  // Iterates over a copy, because an observer may add or remove observers while it runs. One
  // removed during an event still receives that event.
  auto obs = observers_;
  for (auto& o : obs) guarded("scene observer", [&] { o.fn(e); });
}

// Name, params and view are set after the factory returns, so a scene can use them from on_create
// on but not in its constructor. Returns null for an unknown name or an empty factory result.
std::shared_ptr<Scene> SceneManager::make(const std::string& name, const nlohmann::json& params,
                                          bool overlay) {
  auto it = factories_.find(name);
  if (it == factories_.end()) {
    log_line("scene: no scene named " + name);
    return nullptr;
  }
  std::shared_ptr<Scene> s;
  guarded("scene factory", [&] { s = it->second(); });
  if (!s) {
    log_line("scene: the factory of " + name + " made nothing");
    return nullptr;
  }
  s->name_ = name;
  // Handlers can rely on params being an object: null, an array or a number becomes {}.
  s->params_ = params.is_object() ? params : nlohmann::json::object();
  auto view = display::new_group(&layer());
  view->name = name;
  s->view_ = view;
  send(*s, SceneEventType::Create, ScenePhase::None, overlay);
  return s;
}

// The view is removed only after the Destroy event, so on_destroy can still reach it.
void SceneManager::destroy(std::shared_ptr<Scene> s, bool overlay) {
  if (!s) return;
  send(*s, SceneEventType::Destroy, ScenePhase::None, overlay);
  if (auto v = s->view_.get()) v->remove_self();
  s->view_.reset();
}

// True only while a change runs and the cover hides the whole screen. With origin_x -40 and an
// actual width of 560, the cover must reach from -40 or less to 520 or more.
bool SceneManager::covered() const {
  auto c = cover_.get();
  if (!changing_ || !c || !c->is_visible() || c->alpha() < 1) return false;
  // Opaque black on top of every scene and overlay, over the whole screen (the window may have
  // grown since it was sized).
  const auto& all = stage().scenes_layer().children();
  if (all.empty() || all.back() != c) return false;
  const Screen& sc = stage().screen();
  Bounds b = c->content_bounds();
  return !b.empty && b.x_min <= sc.origin_x && b.y_min <= sc.origin_y &&
         b.x_max >= sc.origin_x + sc.actual_content_width &&
         b.y_max >= sc.origin_y + sc.actual_content_height;
}

Rectangle& SceneManager::cover() {
  auto c = cover_.get();
  if (!c) {
    const Screen& sc = stage().screen();
    c = display::new_rect(&layer(), sc.centre_x, sc.centre_y, sc.actual_content_width,
                          sc.actual_content_height);
    c->name = "scene_fade";
    c->set_fill_color(0, 0, 0, 1);
    c->set_alpha(0);
    c->set_visible(false);
    cover_ = c;
  }
  // The screen may have changed since it was made; it always covers all of it.
  const Screen& sc = stage().screen();
  c->set_position(sc.centre_x, sc.centre_y);
  c->set_size(sc.actual_content_width, sc.actual_content_height);
  c->to_front();
  return *c;
}

// True means the change was started. Without a fade, all its events have been sent by then; with
// one, the tweens carry it on after the return.
bool SceneManager::goto_scene(const std::string& name, SceneOptions options) {
  if (changing_) {
    log_line("scene: a change is running; " + name + " is not started");
    return false;
  }
  if (!has_scene(name)) {
    log_line("scene: no scene named " + name);
    return false;
  }
  // Set before make, so a goto_scene called from the new scene's Create event is refused.
  changing_ = true;
  input().block(kBlocker);
  next_ = make(name, options.params, false);
  if (!next_) {
    changing_ = false;
    input().unblock(kBlocker);
    return false;
  }
  // Stays hidden until swap_scenes, as the old scene is still on screen.
  if (auto v = next_->view_.get()) v->set_visible(false);
  // Overlays belong to the scene that leaves.
  hide_overlay();
  if (current_) send(*current_, SceneEventType::Hide, ScenePhase::Will, false);

  bool fade = options.effect == "fade" && options.time > 0;
  if (!fade) {
    swap_scenes();
    finish_change();
    return true;
  }
  // A time of 500 gives 250 to black and 250 back. A first scene has only the second half.
  double half = options.time / 2;
  Rectangle& c = cover();
  c.set_visible(true);
  if (!current_) {
    // Nothing to fade out: the first scene only fades in.
    c.set_alpha(1);
    swap_scenes();
  }
  TweenParams out;
  out.props = {{"alpha", 1}};
  // After the early swap above next_ is empty, so the time is 0 and on_complete skips its own
  // swap.
  out.time = current_ && next_ ? half : 0;
  std::weak_ptr<DisplayObject> cw = c.weak_from_this();
  out.on_complete = [this, half, cw] {
    if (next_) swap_scenes();
    auto cover = cw.lock();
    // With the cover gone there is nothing to fade, but the change must still end or input would
    // stay blocked.
    if (!cover) return finish_change();
    TweenParams in;
    in.props = {{"alpha", 0}};
    in.time = half;
    in.on_complete = [this] { finish_change(); };
    fade_ = engine().tweens().to(cover, in);
  };
  auto cs = cw.lock();
  fade_ = engine().tweens().to(cs, out);
  return true;
}

// The old scene gets Hide/Did and Destroy before the new one gets Show/Will. During those two
// events current_ is empty while current_name_ still holds the old name.
void SceneManager::swap_scenes() {
  auto old = std::move(current_);
  current_.reset();
  if (old) {
    send(*old, SceneEventType::Hide, ScenePhase::Did, false);
    previous_name_ = old->name_;
    destroy(std::move(old), false);
  }
  current_ = std::move(next_);
  next_.reset();
  current_name_ = current_ ? current_->name_ : std::string();
  if (current_) {
    if (auto v = current_->view_.get()) v->set_visible(true);
    send(*current_, SceneEventType::Show, ScenePhase::Will, false);
  }
}

void SceneManager::finish_change() {
  if (auto c = cover_.get()) {
    c->set_alpha(0);
    c->set_visible(false);
  }
  // Cleared, and input unblocked, before Show/Did goes out.
  changing_ = false;
  input().unblock(kBlocker);
  if (current_) send(*current_, SceneEventType::Show, ScenePhase::Did, false);
}

bool SceneManager::show_overlay(const std::string& name, SceneOptions options) {
  if (overlays_.count(name)) return false;
  auto s = make(name, options.params, true);
  if (!s) return false;
  overlays_[name] = s;
  send(*s, SceneEventType::Show, ScenePhase::Will, true);
  auto view = s->view_.get();
  // The overlay's view was just added to the same layer as the cover.
  if (cover_.get()) cover();  // keeps the fade on top
  std::weak_ptr<Scene> ws = s;
  auto did = [this, ws] {
    auto sc = ws.lock();
    // An overlay hidden during its fade gets no Show/Did, even if another of the same name has
    // taken its place: the pointers differ.
    if (sc && overlay(sc->name_) == sc.get()) send(*sc, SceneEventType::Show, ScenePhase::Did, true);
  };
  if (options.time > 0 && options.effect == "fade" && view) {
    view->set_alpha(0);
    TweenParams in;
    in.props = {{"alpha", 1}};
    in.time = options.time;
    in.on_complete = did;
    engine().tweens().to(view, in);
  } else {
    did();
  }
  return true;
}

// An empty name closes all overlays without a fade, whatever the options say.
bool SceneManager::hide_overlay(const std::string& name, SceneOptions options) {
  if (name.empty()) {
    bool any = false;
    while (!overlays_.empty()) any = hide_overlay(overlays_.begin()->first, {"", 0, {}}) || any;
    return any;
  }
  auto it = overlays_.find(name);
  if (it == overlays_.end()) return false;
  auto s = it->second;
  // Erased before the events, so overlay() no longer finds it and the name can be shown again
  // during the fade. In the close-all loop, name refers to the erased key and must not be read
  // below.
  overlays_.erase(it);
  send(*s, SceneEventType::Hide, ScenePhase::Will, true);
  // The captured s keeps the overlay alive until its fade ends, since the map has let go of it.
  auto finish = [this, s] {
    send(*s, SceneEventType::Hide, ScenePhase::Did, true);
    destroy(s, true);
  };
  auto view = s->view_.get();
  if (options.time > 0 && options.effect == "fade" && view) {
    TweenParams outp;
    outp.props = {{"alpha", 0}};
    outp.time = options.time;
    outp.on_complete = finish;
    // Should the view go first (a scene change), the overlay still ends properly.
    outp.on_cancel = finish;
    engine().tweens().to(view, outp);
  } else {
    finish();
  }
  return true;
}

}  // namespace engine
