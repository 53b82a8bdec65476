// Taps in the market world: the touch handler of everything tappable in it, the road from a tap
// on a shopper, a station, the thief or the medal board to the launcher, and the small
// animations of the trolley and basket stacks.
#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "hub/lib_shoppers.h"
#include "hub/market.h"
#include "hub/market_items.h"
#include "hub/market_view.h"
#include "runtime/sounds.h"
#include "runtime/utils.h"

namespace hub {

namespace sg = scene_game;
using lib_shoppers::Character;

namespace {

// A press that travels further than this from its start becomes a drag of the view.
constexpr double kDragDistance = 30;
// How near (in x) to a tapped icon an idle or walking shopper must stand to take its request.
constexpr double kNearIcon = 30;
constexpr double kYesMs = 1000;
constexpr double kNobodyMs = 500;
constexpr double kCaughtMs = 1000, kCaughtMoreMs = 500;
constexpr double kLitMs = 250;

void debug(const std::string& text) { runtime::utils::debug_line(sg::kTag, text); }

std::shared_ptr<Market> lock(const std::weak_ptr<runtime::GameObject>& w) {
  auto m = std::static_pointer_cast<Market>(w.lock());
  return m && !m->is_destroyed() ? m : nullptr;
}

bool touch_enabled(const engine::DisplayObject& obj) {
  if (auto* c = dynamic_cast<const Character*>(&obj)) return c->crowd.touch_enabled;
  auto it = obj.data.find("touch_enabled");
  return it != obj.data.end() && *it == true;
}

std::string kind_of(const engine::DisplayObject& obj) { return sg::tap_target(obj).kind; }

void play(const char* sound) {
  if (auto* s = runtime::sounds::module()) s->play_sound(sound);
}

}  // namespace

// ---- the touch handler -----------------------------------------------------------------------

bool Market::touch(const engine::TouchEvent& e) {
  auto obj = e.target.lock();
  if (!obj) return false;
  auto& input = engine::input();
  const bool held = input.focus(e.id) == obj;
  const bool ends = e.phase == engine::TouchPhase::Ended || e.phase == engine::TouchPhase::Cancelled;
  if (!enabled || !touch_enabled(*obj)) {
    // A press the world gave up on still hands its focus back.
    if (held && ends) input.release_focus(e.id);
    return false;
  }
  if (e.phase == engine::TouchPhase::Began) {
    input.set_focus(obj.get(), e.id);
    if (opts.began_callback) opts.began_callback(obj);
    return true;
  }
  if (!held) return true;
  if (e.phase == engine::TouchPhase::Moved) {
    if (std::hypot(e.x - e.x_start, e.y - e.y_start) <= kDragDistance) return true;
    debug("send focus to market");
    input.release_focus(e.id);
    auto screen = opts.visit->game.lock();
    auto view = screen ? screen->view() : nullptr;
    if (auto back = view ? view->layer("back") : nullptr)
      input.dispatch_touch(*back, engine::TouchPhase::Began, engine::Vec2{e.x, e.y}, e.id);
    return true;
  }
  // A cancelled press counts as a tap as well: the system took the finger, not the child.
  input.release_focus(e.id);
  act_on_tap(obj);
  return true;
}

void Market::act_on_tap(const std::shared_ptr<engine::DisplayObject>& obj) {
  const std::string kind = kind_of(*obj);
  if (kind == "scoreboard") {
    auto board = std::dynamic_pointer_cast<Scoreboard>(obj);
    if (!board) return;
    disable_screen();
    std::weak_ptr<GameObject> w = weak();
    std::weak_ptr<engine::DisplayObject> wb = board;
    board->bounce([w, wb] {
      auto self = lock(w);
      auto b = wb.lock();
      if (self && b && self->opts.ended_callback) self->opts.ended_callback(b);
    });
  } else if (kind == "trolley_entrance") {
    trolley_animation("entrance");
  } else if (kind == "trolley_exit") {
    trolley_animation("exit");
  } else if (kind == "basket_entrance") {
    basket_animation();
  } else if (kind == "quick_icon") {
    debug("minigame via quick_icon");
    const std::string thief_name = obj->data.value("target_item", std::string());
    auto thief = std::dynamic_pointer_cast<Character>(item(thief_name));
    // The thief is already gone: his icon is on its way out too.
    if (!thief) return;
    const double orig = obj->data.value("orig_scale", 1.0);
    const std::string pop = "pop_" + obj->data.value("idx", obj->name);
    cancel_transition(pop);
    engine::TweenParams grow;
    grow.props = {{"xScale", 1.1 * orig}, {"yScale", 1.1 * orig}};
    grow.time = 100;
    grow.easing = "outSine";
    std::weak_ptr<GameObject> w = weak();
    std::weak_ptr<engine::DisplayObject> wi = obj;
    grow.on_complete = [w, wi, pop, orig] {
      auto self = lock(w);
      auto icon = wi.lock();
      if (!self || !icon) return;
      engine::TweenParams back;
      back.props = {{"xScale", orig}, {"yScale", orig}};
      back.time = 750;
      back.easing = "outElastic";
      self->transitions[pop] = engine::engine().tweens().to(icon, back);
    };
    transitions[pop] = engine::engine().tweens().to(obj, grow);
    tap_thief(thief);
  } else if (kind == "shopper") {
    if (auto s = std::dynamic_pointer_cast<Character>(obj)) tap_shopper(s);
  } else if (kind == kBadBoy) {
    if (auto s = std::dynamic_pointer_cast<Character>(obj)) tap_thief(s);
  } else if (kind == "icon") {
    tap_icon(obj);
  }
}

void Market::disable_screen() {
  if (auto screen = opts.visit->game.lock()) screen->enable(false);
}

void Market::arm_scene_continue(double ms, std::function<void()> then) {
  cancel_timer("scene_continue");
  std::weak_ptr<GameObject> w = weak();
  timers["scene_continue"] = engine::engine().timers().after(ms, [w, then] {
    auto self = lock(w);
    if (!self) return;
    self->timers.erase("scene_continue");
    if (then)
      then();
    else
      self->scene_continue();
  });
}

namespace {
// A chosen shopper stays where it is until the scene changes: no step of its own is left.
void hold_still(Character& s) {
  s.crowd.stay_still = true;
  s.start_random_behaviour(false);
  s.cancel_timer("next_action");
}
}  // namespace

void Market::tap_shopper(const std::shared_ptr<Character>& shopper) {
  disable_screen();
  hold_still(*shopper);
  target = shopper;
  std::weak_ptr<GameObject> w = weak();
  std::weak_ptr<GameObject> ws = shopper->weak();
  center_on([w, ws] {
    auto self = lock(w);
    auto s = std::static_pointer_cast<Character>(ws.lock());
    if (!self || !s || s->is_destroyed()) return;
    s->play_animation("yes");
    self->arm_scene_continue(kYesMs);
  });
}

void Market::tap_thief(const std::shared_ptr<Character>& thief) {
  disable_screen();
  play("caught");
  target = thief;
  // He stops where he is, in his side view, and stays so: a random animation would cut his
  // "caught" short before the change.
  thief->walk_to(std::nullopt);
  thief->start_random_behaviour(false);
  center_on();
  thief->play_animation("caught");
  std::weak_ptr<GameObject> w = weak();
  arm_scene_continue(kCaughtMs, [w] {
    if (auto self = lock(w)) self->arm_scene_continue(kCaughtMoreMs);
  });
}

void Market::tap_icon(const std::shared_ptr<engine::DisplayObject>& icon) {
  disable_screen();
  const auto station = sg::tap_target(*icon).minigame;
  if (!station) return;
  const auto name = find_shopper(*station, icon->x());
  // The icon's lit twin comes up and stays lit.
  const std::string lit = icon->name + "_active";
  if (auto twin = item(lit)) {
    cancel_transition(lit);
    engine::TweenParams p;
    p.props = {{"alpha", 1}};
    p.time = kLitMs;
    transitions[lit] = engine::engine().tweens().to(twin, p);
  }
  auto shopper = name ? std::dynamic_pointer_cast<Character>(item(*name)) : nullptr;
  if (!shopper) {
    target = icon;
    center_on();
    arm_scene_continue(kNobodyMs);
    return;
  }
  debug("found shopper " + *name);
  shopper->crowd.minigame = *station;
  target = shopper;
  if (shopper->is_walking) shopper->walk_to(std::nullopt);
  hold_still(*shopper);
  shopper->set_view("front", std::nullopt, true);
  std::weak_ptr<GameObject> w = weak();
  std::weak_ptr<GameObject> ws = shopper->weak();
  center_on([w, ws] {
    auto self = lock(w);
    auto s = std::static_pointer_cast<Character>(ws.lock());
    if (!self || !s || s->is_destroyed()) return;
    s->play_animation("yes");
    self->arm_scene_continue(kYesMs);
  });
}

std::optional<std::string> Market::find_shopper(int station, double icon_x) const {
  int best = 0;
  std::optional<std::string> found;
  for (const auto& name : shoppers) {
    auto s = std::dynamic_pointer_cast<Character>(item(name));
    if (!s) continue;
    const auto& m = s->crowd.minigame;
    debug(name + " minigame " + (m ? std::to_string(*m) : std::string("nil")));
    const bool here = m && *m == station;
    if (s->state == "waiting" && here) {
      best = 3;
      found = name;
    } else if (best < 3 && s->state == "idle" && here) {
      best = 2;
      found = name;
    } else if (best < 2 && (s->state == "idle" || s->state == "walking") &&
               std::abs(s->x() - icon_x) < kNearIcon) {
      best = 1;
      found = name;
    }
  }
  return found;
}

void Market::center_on(std::function<void()> callback) {
  auto t = target.lock();
  auto screen = opts.visit->game.lock();
  auto view = screen ? screen->view() : nullptr;
  if (!t || !view) {
    if (callback) callback();
    return;
  }
  view->set_position(t->x(), true, std::move(callback));
}

void Market::scene_continue() {
  auto t = target.lock();
  if (!t || !opts.ended_callback) return;
  auto keep = shared();
  const bool opened = opts.ended_callback(t);
  auto shopper = std::dynamic_pointer_cast<Character>(t);
  if (is_destroyed()) return;
  if (opened) {
    if (shopper && shopper->kind == "shopper" && !shopper->is_destroyed()) {
      shopper->crowd.touch_enabled = false;
      shopper->speak(false);
    }
    return;
  }
  // The scene could not be opened and the hub plays on: the shopper asks on with a step of its
  // own again, and a lit icon goes out.
  if (shopper && shopper->kind == "shopper" && !shopper->is_destroyed()) {
    std::weak_ptr<GameObject> w = weak();
    std::weak_ptr<GameObject> ws = shopper->weak();
    shopper->cancel_timer("next_action");
    shopper->timers["next_action"] = engine::engine().timers().after(sg::request_wait, [w, ws] {
      auto self = lock(w);
      auto s = std::static_pointer_cast<Character>(ws.lock());
      if (!self || !s || s->is_destroyed()) return;
      s->timers.erase("next_action");
      self->next_action(s);
    });
  } else if (auto twin = item(t->name + "_active")) {
    cancel_transition(t->name + "_active");
    twin->set_alpha(0);
  }
}

// ---- the stacks ------------------------------------------------------------------------------

namespace {

// Tweens an item of the world to a value of one property and back, as the world's tween named
// after the item; done runs when it is back.
void there_and_back(Market& world, const std::string& name, const char* prop, double away,
                    double home, double delay, double t_out, const char* ease_out, double t_back,
                    const char* ease_back, std::function<void()> done) {
  auto obj = world.item(name);
  if (!obj) return;
  std::weak_ptr<runtime::GameObject> ww = world.weak();
  std::weak_ptr<engine::DisplayObject> wo = obj;
  engine::TweenParams out;
  out.props = {{prop, away}};
  out.time = t_out;
  out.delay = delay;
  out.easing = ease_out;
  out.on_complete = [ww, wo, name, prop, home, t_back, ease_back, done] {
    auto w = lock(ww);
    auto o = wo.lock();
    if (!w || !o) return;
    engine::TweenParams back;
    back.props = {{prop, home}};
    back.time = t_back;
    back.easing = ease_back;
    back.on_complete = [ww, name, done] {
      auto w = lock(ww);
      if (!w) return;
      w->transitions.erase(name);
      if (done) done();
    };
    w->transitions[name] = engine::engine().tweens().to(o, back);
  };
  world.cancel_transition(name);
  world.transitions[name] = engine::engine().tweens().to(obj, out);
}

// The first value of a property, remembered on the object so that repeated pushes never drift.
double remembered(engine::DisplayObject& obj, const char* key, double now) {
  auto it = obj.data.find(key);
  if (it != obj.data.end() && it->is_number()) return it->get<double>();
  obj.data[key] = now;
  return now;
}

}  // namespace

void Market::trolley_animation(const std::string& which) {
  const bool exit = which == "exit";
  if (!exit && which != "entrance") return;
  bool& busy = exit ? animation_exit : animation_entrance;
  if (busy) return;
  busy = true;
  play("shop_cart_1");
  std::vector<int> order = exit ? std::vector<int>{1, 2, 3, 4, 5} : std::vector<int>{3, 2, 1};
  const std::string prefix = "trolley_" + which + "_";
  // The last trolley of the order that is there clears the flag when it is back.
  int last = 0;
  for (int i : order)
    if (item(prefix + std::to_string(i))) last = i;
  if (!last) {
    busy = false;
    return;
  }
  std::weak_ptr<GameObject> w = weak();
  for (size_t k = 0; k < order.size(); ++k) {
    const int i = order[k];
    const std::string name = prefix + std::to_string(i);
    auto t = item(name);
    if (!t) continue;
    const double home = remembered(*t, "orig_x", t->x());
    std::function<void()> done;
    if (i == last)
      done = [w, exit] {
        if (auto self = lock(w)) (exit ? self->animation_exit : self->animation_entrance) = false;
      };
    there_and_back(*this, name, "x", home + (exit ? 5 : -5), home, 75.0 * static_cast<double>(k),
                   100, "outSine", 500, "outBounce", done);
  }
}

void Market::basket_animation(std::optional<double> amount) {
  if (animation_basket) return;
  animation_basket = true;
  play("shop_cart");
  const std::string front5 = "basket_entrance_5";
  const bool has_front5 = static_cast<bool>(item(front5));
  std::weak_ptr<GameObject> w = weak();
  auto clear = [w] {
    if (auto self = lock(w)) self->animation_basket = false;
  };
  for (int i = 5; i >= 1; --i) {
    const double n = i - 1;
    for (const std::string suffix : {"", "_back"}) {
      const std::string name = "basket_entrance_" + std::to_string(i) + suffix;
      auto b = item(name);
      if (!b) continue;
      const double home = remembered(*b, "orig_y", b->y());
      std::function<void()> done;
      if (name == front5) done = clear;
      if (amount) {
        there_and_back(*this, name, "y", home + n * 2 * *amount, home, (5 - i) * 20.0, 100,
                       "outSine", 600, "outElastic", done);
      } else {
        const double rise = std::sqrt(n) * 25;
        const double t = 50 + rise / 4 + 50 * i;
        there_and_back(*this, name, "y", home - rise, home, 0, t, "outSine", t, "inSine", done);
      }
    }
  }
  if (!has_front5) animation_basket = false;
}

}  // namespace hub
