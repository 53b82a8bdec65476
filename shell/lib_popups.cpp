/*
 * Runs the app's single popup layer from the moment a popup opens to the action of the button that
 * ends it. Opening, closing and replacing a popup share one path, show_popup, which disables the
 * layer, drops the old popup and darkness or fades the new ones in, and enables the layer again.
 * Touches, the back key and taps on the darkness end up in button_handler, which checks the
 * release and passes it to _button_handler, where the button's name picks the action. The layer
 * must exist before popups or their buttons do anything. Free display helpers follow at the end.
 */
#include "shell/lib_popups.h"

#include <cmath>
#include <cctype>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "runtime/globals.h"
#include "runtime/sounds.h"
#include "runtime/ui_effects.h"
#include "runtime/utils.h"
#include "shell/parental_gate.h"

namespace shell::lib_popups {
namespace {

constexpr const char* kTag = "LIB POPUPS";

// One instance is shared through the engine's services. The layer is held weakly, so this record
// doesn't keep it alive, and the two block_touch fields work without a layer.
struct Module {
  std::weak_ptr<PopupsInterface> layer;
  engine::Handle<engine::Rectangle> block_touch_rect;
  engine::Timer block_touch_timer;
};

Module& module() { return engine::engine().service<Module>(); }

template <class... A>
void debug(const A&... args) {
  runtime::utils::print_debug(kTag, args...);
}

// The visible screen in content units (the letterboxed margins included).
double visible_width() { return 480 - 2 * runtime::globals().screenOriginX; }
// The origin is zero or negative when margins show: -20 gives 320 + 40 = 360 units.
double visible_height() { return 320 - 2 * runtime::globals().screenOriginY; }

void play_click(const PopupButton& b) {
  if (b.no_button_sound) return;
  auto* s = runtime::sounds::module();
  if (!s) return;
  if (b.sound_id.empty())
    s->buttonSound();
  else
    s->play_sound(b.sound_id);
}

engine::Tween scale_to(const std::shared_ptr<engine::DisplayObject>& o, double s, double ms,
                       const std::string& easing, std::function<void()> done = nullptr) {
  engine::TweenParams p;
  p.props = {{"xScale", s}, {"yScale", s}};
  p.time = ms;
  p.easing = easing;
  p.on_complete = std::move(done);
  return engine::engine().tweens().to(std::weak_ptr<engine::DisplayObject>(o), p);
}

}  // namespace

// Keys are left out rather than filled with defaults: no "name" once the button is gone, no "x"
// and "y" for a release without a position.
json event_record(const ButtonEvent& e) {
  json r = {{"phase", engine::touch_phase_name(e.phase)}};
  if (auto b = e.target.lock()) r["name"] = b->button_name;
  if (e.has_position) {
    r["x"] = e.x;
    r["y"] = e.y;
  }
  return r;
}

std::shared_ptr<PopupButton> new_popup_button(engine::Group* parent, const PopupButtonDef& def) {
  auto b = engine::display::adopt(parent, std::make_shared<PopupButton>());
  engine::ButtonDef bd;
  bd.default_file = def.image;
  bd.over_file = def.over_image.empty() ? def.image : def.over_image;
  bd.width = def.width;
  bd.height = def.height;
  bd.x = def.x;
  bd.y = def.y;
  // The listener belongs to the button, so it holds the button weakly and doesn't keep it alive.
  std::weak_ptr<PopupButton> weak = b;
  bd.on_event = [weak](const engine::TouchEvent& e) {
    ButtonEvent be;
    be.phase = e.phase;
    be.target = weak;
    be.x = e.x;
    be.y = e.y;
    be.has_position = e.has_position;
    be.id = e.id;
    button_handler(be);
  };
  b->build(bd);
  b->name = def.name;
  b->button_name = def.name;
  return b;
}

// ---- the layer ----------------------------------------------------------------------------

std::shared_ptr<PopupsInterface> layer() {
  // A destroyed layer counts as absent even while someone still holds a pointer to it.
  auto l = module().layer.lock();
  return l && !l->is_destroyed() ? l : nullptr;
}

std::shared_ptr<PopupsInterface> init(const InitOptions& opts) {
  debug("init()");
  // The options of a repeated call are ignored; the first layer keeps its group and position.
  if (auto l = layer()) {
    debug("popups_interface already exists");
    return l;
  }
  auto l = runtime::new_object_of<PopupsInterface>({}, opts.group);
  l->name = "popups_interface";
  l->add_layer("background");
  l->add_layer("popups");
  // Added last, so this layer lies over the popups and its rectangle can catch touches meant for
  // them.
  auto block = l->add_layer("block");
  l->set_position(opts.x.value_or(240), opts.y.value_or(160));
  auto rect = engine::display::new_rect(block.get(), 0, 0, visible_width(), visible_height());
  rect->name = "block_touch";
  rect->set_visible(false);
  rect->add_touch_listener([](const engine::TouchEvent&) { return true; });
  // Must be stored before enable() runs, since enable() finds the rectangle by this name.
  l->items["block_touch"] = rect;
  l->enable(true);
  module().layer = l;
  // The rate rule of the utilities opens its dialog through the layer.
  runtime::utils::state().show_popup = [](const std::string& kind, const json&,
                                          std::function<void(const json&)> cb) {
    // The json argument is not passed on. If no layer exists when this runs, the callback is
    // dropped without being called.
    KindOptions o;
    o.callback = std::move(cb);
    show_popup(kind, o);
  };
  return l;
}

void destroy() {
  if (auto l = layer()) l->destroy();
  module().layer.reset();
}

void show_popup(const std::string& kind, const KindOptions& opts) {
  auto l = layer();
  if (!l) {
    debug("popups_interface not initialized");
    return;
  }
  l->show_popup(kind, opts);
}

void close_popup() {
  if (auto l = layer()) l->close_popup();
}

bool is_enabled() {
  auto l = layer();
  return l && l->is_enabled;
}

// Without a layer, or with an enabled layer and no popup, the key is left to the caller. A
// disabled layer or a popup that blocks the key swallows it with no effect; otherwise the popup is
// closed through its close button.
bool on_back_button_pressed() {
  auto l = layer();
  if (!l) return false;
  if (!l->is_enabled) return true;
  if (l->back_button_blocked) return true;
  if (l->popup()) {
    l->close_popup();
    return true;
  }
  return false;
}

// Keeps three things in step: the blocking rectangle, the global flag and is_enabled. Setting
// is_enabled alone would leave the other two behind.
void PopupsInterface::enable(bool flag) {
  if (auto b = item("block_touch")) b->set_hit_testable(!flag);
  runtime::globals().INTERFACE_BLOCKED = !flag;
  is_enabled = flag;
}

std::shared_ptr<Popup> PopupsInterface::popup() const {
  auto p = std::dynamic_pointer_cast<Popup>(item("popup"));
  return p && !p->is_destroyed() ? p : nullptr;
}

void PopupsInterface::show_popup(const std::string& kind, const KindOptions& opts) {
  enable(false);
  // The old popup's opening tween goes first, so it can't act on a popup that is being destroyed.
  cancel_transition("popup");
  destroy_item("popup");
  bool can_close = true;
  back_button_blocked = false;
  std::shared_ptr<Popup> p;
  if (kind == "rate_dialog") {
    p = new_rate_dialog(opts);
  } else if (kind == "minigame_finished") {
    can_close = false;
    back_button_blocked = true;
    p = new_minigame_finished_popup(opts);
  } else if (kind == "minigame_quit") {
    p = new_minigame_quit_popup(opts);
  } else if (!kind.empty()) {
    debug("UNKNOWN POPUP: " + kind);
  }
  // Reached for an empty or unknown kind, or when a builder returns nothing. The old popup is
  // already gone, so only the darkness is left to clear.
  if (!p) {
    show_darkness(false, 0);
    enable(true);
    return;
  }
  p->popup_kind = kind;
  p->name = "popup";
  layer("popups")->insert(p);
  items["popup"] = p;
  show_darkness(true, std::nullopt, can_close);
  // The final scale is read before halving: a popup built at scale 1 starts at 0.5 and grows back
  // to 1 in 150 ms.
  const double sx = p->x_scale(), sy = p->y_scale();
  p->engine::DisplayObject::set_scale(sx / 2, sy / 2);
  engine::TweenParams tp;
  tp.props = {{"xScale", sx}, {"yScale", sy}};
  tp.time = 150;
  tp.easing = "outSine";
  std::weak_ptr<Popup> wp = p;
  // Both callbacks hold weak pointers, because the popup or the layer may be gone before the tween
  // ends.
  std::weak_ptr<PopupsInterface> wl = std::static_pointer_cast<PopupsInterface>(shared());
  tp.on_start = [wp] {
    auto p = wp.lock();
    if (p && !p->open_sound_id.empty())
      if (auto* s = runtime::sounds::module()) s->play_sound(p->open_sound_id);
  };
  tp.on_complete = [wp, wl] {
    auto p = wp.lock();
    // on_show runs while the layer is still disabled; touches are accepted only after it returns.
    if (p && !p->is_destroyed() && p->on_show) p->on_show();
    if (auto l = wl.lock(); l && !l->is_destroyed()) l->enable(true);
  };
  transitions["popup"] = engine::engine().tweens().to(std::weak_ptr<engine::DisplayObject>(p), tp);
}

// Showing fades to alpha 0.6, reusing a rectangle that is still there; hiding fades to 0.3 and
// then removes it. With no rectangle, hiding does nothing.
void PopupsInterface::show_darkness(bool show, std::optional<double> time, bool can_close) {
  auto dark = item("darkness");
  double target = 0.3;
  if (show) {
    if (!dark) {
      dark = engine::display::new_rect(layer("background").get(), 0, 0, visible_width(),
                                       visible_height());
      dark->set_fill_color(0, 0, 0, 1);
      dark->set_alpha(0.1);
      dark->set_hit_testable(true);
      dark->name = "darkness";
      std::weak_ptr<PopupsInterface> wl = std::static_pointer_cast<PopupsInterface>(shared());
      dark->add_touch_listener([wl](const engine::TouchEvent& e) {
        auto l = wl.lock();
        return !l || l->touch_darkness(e);
      });
      items["darkness"] = dark;
    }
    // Rewritten on each show, because a reused rectangle still carries the previous popup's
    // values.
    dark->data["can_close_popup"] = can_close;
    dark->data["is_close_active"] = false;
    target = 0.6;
  }
  if (!dark) return;
  // Stops the earlier fade and its delayed activation, so a hide still in progress is replaced by
  // the new fade.
  engine::engine().timers().cancel(dark->timer);
  engine::engine().tweens().cancel(dark->transition);
  engine::TweenParams tp;
  tp.props = {{"alpha", target}};
  tp.time = time.value_or(150);
  tp.easing = "outSine";
  std::weak_ptr<engine::DisplayObject> wd = dark;
  std::weak_ptr<PopupsInterface> wl = std::static_pointer_cast<PopupsInterface>(shared());
  tp.on_complete = [wd, wl, show] {
    auto d = wd.lock();
    auto l = wl.lock();
    if (!d || d->is_removed()) return;
    if (!show) {
      // The item is destroyed by name only if it is still this rectangle; otherwise the rectangle
      // removes itself and a newer one is left alone.
      if (l && l->item("darkness") == d)
        l->destroy_item("darkness");
      else
        d->remove_self();
      return;
    }
    // Taps start to count 150 ms after the fade ends, so with the default fade about 300 ms after
    // the popup opens.
    d->timer = engine::engine().timers().after(150, [wd] {
      if (auto d = wd.lock(); d && !d->is_removed()) d->data["is_close_active"] = true;
    });
  };
  dark->transition = engine::engine().tweens().to(wd, tp);
}

// Consumes every touch, closing or not, so nothing under the darkness receives it.
bool PopupsInterface::touch_darkness(const engine::TouchEvent& e) {
  auto dark = item("darkness");
  if (e.phase == engine::TouchPhase::Began && dark && dark->data.value("can_close_popup", false) &&
      dark->data.value("is_close_active", false))
    close_popup();
  return true;
}

// Plays a release on the popup's close button, so its sound, bounce and callback run as for a real
// tap. A popup without that button is closed directly.
void PopupsInterface::close_popup() {
  auto p = popup();
  if (!p) return;
  auto frame = p->frame();
  auto close = frame ? frame->close_button() : nullptr;
  if (!close) {
    show_popup("");
    return;
  }
  // button_handler ignores a release on a button that was not pressed, so the press is faked here.
  // The missing position passes the bounds test, and the default id of -1 skips the release of
  // input focus.
  close->isFocus = true;
  ButtonEvent e;
  e.phase = engine::TouchPhase::Ended;
  e.target = close;
  e.has_position = false;
  button_handler(e);
}

void PopupsInterface::on_destroy() {
  debug("on destroy popups_interface");
  auto& m = module();
  // Clears the record only if it still points to this layer, so a newer one stays registered.
  if (m.layer.lock().get() == this) m.layer.reset();
  runtime::GameObject::on_destroy();
}

// ---- the buttons --------------------------------------------------------------------------

void button_handler(const ButtonEvent& event) {
  auto l = layer();
  auto b = event.target.lock();
  if (!l || !l->is_enabled || !b) return;
  auto popup = l->popup();
  // May be called only with a popup open, as it stores its tween there. Both tweens are cancelled
  // first, so growing and shrinking never compete for the button's scale.
  auto over = [&](const char* name, double scale) {
    popup->cancel_transition("over_off");
    popup->cancel_transition("over_on");
    std::weak_ptr<Popup> wp = popup;
    std::string n = name;
    popup->transitions[n] = scale_to(b, scale, 40, "linear", [wp, n] {
      if (auto p = wp.lock()) p->transitions.erase(n);
    });
  };
  auto running = [&](const char* name) {
    auto it = popup->transitions.find(name);
    return it != popup->transitions.end() && it->second.active();
  };
  switch (event.phase) {
    case engine::TouchPhase::Began:
      if (event.id >= 0) engine::input().set_focus(b.get(), event.id);
      b->isFocus = true;
      if (!b->no_touch_effect) {
        if (popup)
          over("over_on", 0.95);
        else
          b->set_scale(0.95, 0.95);
      }
      return;
    case engine::TouchPhase::Moved:
      if (!b->isFocus || b->no_touch_effect) return;
      // Sliding off the button grows it back to 1 and sliding back on shrinks it to 0.95. The
      // scale and running checks keep a stream of move events from restarting the same tween.
      if (is_within_bounds(*b, event)) {
        if (b->x_scale() == 0.95) return;
        if (!popup)
          b->set_scale(0.95, 0.95);
        else if (!running("over_on"))
          over("over_on", 0.95);
      } else {
        if (b->x_scale() == 1) return;
        if (!popup)
          b->set_scale(1, 1);
        else if (!running("over_off"))
          over("over_off", 1);
      }
      return;
    case engine::TouchPhase::Ended:
    case engine::TouchPhase::Cancelled:
      break;
  }
  // Only a button that took the press may act on the release, so a finger that went down elsewhere
  // triggers nothing.
  if (!b->isFocus) return;
  if (event.id >= 0) engine::input().release_focus(event.id);
  b->isFocus = false;
  if (event.phase != engine::TouchPhase::Ended || !is_within_bounds(*b, event)) {
    // A cancelled touch gives the pressed button its full size back.
    if (event.phase == engine::TouchPhase::Cancelled && !b->no_touch_effect) {
      if (popup) {
        popup->cancel_transition("over_on");
        popup->cancel_transition("over_off");
      }
      // copysign keeps a mirrored button mirrored: an x scale of -0.95 becomes -1, not 1.
      b->set_scale(std::copysign(1.0, b->x_scale()), 1);
    }
    return;
  }
  // From here to the end of _button_handler the layer is disabled, so a second tap can't start
  // another action.
  l->enable(false);
  if (popup) {
    popup->cancel_transition("over_on");
    popup->cancel_transition("over_off");
  }
  play_click(*b);
  auto target = b->bounce_target.lock();
  if (!target) target = b;
  if (b->no_bounce) {
    _button_handler(event);
  } else if (b->callback_bounce) {
    // The action waits for the bounce's callback; the other two branches run it at once. The event
    // is captured by value because the caller's copy is gone by then.
    bounce(
        target, [event] { _button_handler(event); }, b->inverted);
  } else {
    bounce(target, nullptr, b->inverted);
    _button_handler(event);
  }
}

void _button_handler(const ButtonEvent& event) {
  auto l = layer();
  if (!l) {
    debug("popups not initialized");
    return;
  }
  auto b = event.target.lock();
  if (!b) {
    l->enable(true);
    return;
  }
  debug("handling button: " + b->button_name);
  l->enable(false);
  auto keep = b;
  // A reference into the button. Closing the popup destroys its buttons, so the strong pointers
  // above must last until the final use of name.
  const std::string& name = b->button_name;
  if (name == "button_close_popup") {
    // Callbacks are copied out before the close, and called from the copy.
    auto cb = b->close_callback;
    l->show_popup("");
    if (cb) cb();
  } else if (name == "button_rate_confirm") {
    auto cb = b->callback;
    // Index 1 is reported only from the gate's first callback. The popup itself closes right away,
    // without waiting for the gate.
    parental_gate::show_dialog({[cb] {
                                  if (cb) cb({{"index", 1}});
                                },
                                nullptr});
    l->show_popup("");
  } else if (name == "button_rate_cancel") {
    auto cb = b->callback;
    if (cb) cb({{"index", 2}});
    l->show_popup("");
  } else {
    debug("button_handler - default action");
    auto cb = b->callback;
    // Closing comes before the callback, so a popup that the callback opens is not closed again.
    // With dont_close the callback runs while the popup is still up.
    if (!b->dont_close) l->show_popup("");
    if (cb)
      cb(event_record(event));
    else
      debug("unhandeled button: " + name);
  }
  // Looked up again, because a callback may have destroyed the layer.
  if (auto again = layer()) again->enable(true);
}

// ---- utilities ----------------------------------------------------------------------------

void block_touch(bool flag, std::optional<double> ms) {
  auto& m = module();
  // Every call first undoes the previous block. A second block therefore restarts the time instead
  // of stacking, and the timer's own call with false ends it and frees the keys.
  if (auto r = m.block_touch_rect.get()) r->remove_self();
  m.block_touch_rect.reset();
  engine::engine().timers().cancel(m.block_touch_timer);
  runtime::globals().KEY_EVENT_BLOCKED = false;
  if (!flag) return;
  runtime::globals().KEY_EVENT_BLOCKED = true;
  auto r = engine::display::new_rect(nullptr, 240, 160, visible_width(), visible_height());
  r->name = "block_touch_rect";
  r->set_visible(false);
  // The rectangle is invisible, so it has to be made hit-testable explicitly to catch touches.
  r->set_hit_testable(true);
  r->add_touch_listener([](const engine::TouchEvent&) { return true; });
  m.block_touch_rect = r;
  m.block_touch_timer = engine::engine().timers().after(
      ms.value_or(3000), [] { block_touch(false); }, "block_touch");
}

// A release without a position counts as inside, which lets made-up releases through. The edges
// belong to the bounds.
bool is_within_bounds(const engine::DisplayObject& object, const ButtonEvent& event) {
  if (!event.has_position) return true;
  auto b = object.content_bounds();
  return event.x >= b.x_min && event.x <= b.x_max && event.y >= b.y_min && event.y <= b.y_max;
}

// A null object returns at once and the callback is never run.
void bounce(const std::shared_ptr<engine::DisplayObject>& object, std::function<void()> callback,
            bool inverted) {
  if (!object) return;
  runtime::ui_effects::BounceParams p;
  p.name = "transition";
  p.times = {80, 70, 60};
  p.scales = inverted ? std::vector<double>{1.1, 0.9, 1} : std::vector<double>{0.9, 1.1, 1};
  // Passes on the sign of the x scale, so a mirrored object can be bounced without being turned
  // round.
  p.flipped = object->x_scale() < 0 ? -1 : 1;
  p.callback = std::move(callback);
  runtime::ui_effects::bounce(object, p);
}

// Only shrinks, by one factor for both axes. For 200 by 50 with limits 100 and 20, the width gives
// 0.5 and the height 0.4, so the scale is set to 0.4. An object that fits keeps its scale.
void set_max_width(engine::DisplayObject* object, double max_width,
                   std::optional<double> max_height) {
  if (!object) return;
  const double w = object->width(), h = object->height();
  double f = 1;
  if (max_width < w && w > 0) f = max_width / w;
  if (max_height && *max_height < h && h > 0) f = std::min(f, *max_height / h);
  if (f != 1) object->set_scale(f, f);
}

namespace {
void grey_one(engine::DisplayObject& o, bool flag) {
  const bool text = o.kind() == engine::DisplayKind::Text;
  o.set_fill_effect(!flag ? "" : text ? "filter.grayscale" : "filter.custom.grayscale");
}
bool has_fill(const engine::DisplayObject& o) { return !o.is_group(); }
}  // namespace

// A game object is handled through its named items, going down into nested game objects but
// skipping plain groups. A plain group greys its direct children only, and a single object itself.
void set_grayscale(engine::DisplayObject* object, bool flag) {
  if (!object) return;
  if (auto* g = dynamic_cast<runtime::GameObject*>(object)) {
    for (auto& [n, w] : g->items) {
      auto it = w.lock();
      // Items are weak references, so an entry may outlive its object.
      if (!it) continue;
      if (dynamic_cast<runtime::GameObject*>(it.get()))
        set_grayscale(it.get(), flag);
      else if (has_fill(*it))
        grey_one(*it, flag);
    }
    return;
  }
  if (has_fill(*object)) {
    object->set_fill_effect(flag ? "filter.custom.grayscale" : "");
    return;
  }
  if (auto* g = dynamic_cast<engine::Group*>(object))
    for (auto& c : g->children())
      if (has_fill(*c)) grey_one(*c, flag);
}

// Groups with spaces, despite the name: "-1234567.5" becomes "-1 234 567.5". Text that doesn't
// start with digits comes back unchanged.
std::string comma_value(const json& value) {
  const std::string s =
      value.is_string() ? value.get<std::string>() : runtime::utils::text_form(value);
  // The leading run of digits (after an optional minus) is grouped by threes from its right.
  const size_t first = !s.empty() && s[0] == '-' ? 1 : 0;
  size_t end = first;
  while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end]))) ++end;
  std::string out = s.substr(0, first);
  for (size_t i = first; i < end; ++i) {
    // A space goes in where the digits left are a multiple of three. For "1234" that is before the
    // 2, with three left; the first digit never gets one, so "123" stays whole.
    if (i > first && (end - i) % 3 == 0) out += ' ';
    out += s[i];
  }
  return out + s.substr(end);
}

}  // namespace shell::lib_popups
