/*
 * Puts one randomly chosen shopper on a stage and lets touches, timers and buttons work on it.
 * DemoScene follows the scene's life: it builds a DemoRoot inside its view, keeps only a weak
 * pointer to it and destroys it with the scene. The root keeps the character among its items, and
 * the callbacks fetch it through shopper() at the moment they run, holding the root weakly so that
 * a late call does nothing. The flag is_loaded lets the back key work only while the scene is
 * fully shown.
 */
#include "hub/scene_demo.h"

#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/display/display.h"
#include "engine/input/input.h"
#include "engine/widgets/button.h"
#include "runtime/globals.h"
#include "runtime/sounds.h"

namespace hub::scene_demo {

namespace ls = hub::lib_shoppers;

namespace {

// The touch listener draws an index from 0 to 2, so a change in length needs a change there too.
constexpr const char* kEndViews[] = {"side", "front", "back"};

// A button's text and what its release does to the character; add_buttons() adds the return to
// "idle" itself.
struct DemoButton {
  const char* label;
  std::function<void(ls::Character&)> action;
};

// The buttons from the top: moods, views, carry kinds, and the goods toggle.
const std::vector<DemoButton>& demo_buttons() {
  // Built once, on the first call. The order sets each button's place on the screen and its item
  // number. Only "goods" depends on the present state: it loads when there is no goods_id and
  // unloads otherwise.
  static const std::vector<DemoButton> buttons = {
      {"happy", [](ls::Character& c) { c.set_mood("happy"); }},
      {"normal", [](ls::Character& c) { c.set_mood("normal"); }},
      {"sad", [](ls::Character& c) { c.set_mood("sad"); }},
      {"impatient", [](ls::Character& c) { c.set_mood("impatient"); }},
      {"back", [](ls::Character& c) { c.set_view("back"); }},
      {"front", [](ls::Character& c) { c.set_view("front"); }},
      {"side", [](ls::Character& c) { c.set_view("side"); }},
      {"basket", [](ls::Character& c) { c.set_basket("basket"); }},
      {"trolley", [](ls::Character& c) { c.set_basket("trolley"); }},
      {"none", [](ls::Character& c) { c.set_basket("none"); }},
      {"goods", [](ls::Character& c) { c.load_basket(!c.goods_id); }},
  };
  return buttons;
}

}  // namespace

void DemoRoot::create() {
  add_layer("back");
  auto front = add_layer("front");
  front->set_y(300);
  add_layer("interface");
  const auto& g = runtime::globals();
  // Drawn at y 0 of the layer, which itself sits at 300. An origin of -20 gives a line from -20 to
  // 500, so it reaches both edges of a wider screen.
  auto floor = engine::display::new_line(front.get(), {{g.screenOriginX, 0}, {480 - g.screenOriginX, 0}});
  floor->set_stroke_color(0.45, 0.33, 0.24);
  floor->set_stroke_width(2);
  items["floor"] = floor;

  ls::CharacterParams p;
  p.id = static_cast<int>(engine::engine().random().range(1, 10));
  p.mode = "market";
  p.start_view = "front";
  p.animation = "basket";
  p.goods = true;
  p.x = 240;
  p.group = front.get();
  items["shopper1"] = ls::new_character(p);

  std::weak_ptr<GameObject> w = weak();
  // The listener is registered with the input and not with the root, so its id is kept for
  // on_destroy().
  touch_listener_ = engine::input().add_stage_listener([w](const engine::TouchEvent& e) {
    auto self = std::static_pointer_cast<DemoRoot>(w.lock());
    if (!self || self->is_destroyed() || e.phase != engine::TouchPhase::Began) return false;
    if (auto c = self->shopper()) {
      const auto end = kEndViews[engine::engine().random().range(0, 2)];
      c->walk_to(e.x, std::string(end), std::nullopt, [] {});
    }
    return true;
  });

  // Sets a one-shot timer under its own name. The delays all count from create(), so the steps
  // come three seconds apart.
  auto at = [this, w](const char* name, double ms, std::function<void(ls::Character&)> fn) {
    timers[name] = engine::engine().timers().after(ms, [w, fn] {
      auto self = std::static_pointer_cast<DemoRoot>(w.lock());
      if (!self || self->is_destroyed()) return;
      if (auto c = self->shopper()) fn(*c);
    });
  };
  at("tmp1", 3000, [](ls::Character& c) { c.set_mood("impatient"); });
  at("tmp2", 6000, [](ls::Character& c) {
    c.set_view("side", -1);
    c.set_mood("happy");
  });
  at("tmp3", 9000, [](ls::Character& c) { c.set_view("front", 1); });

  add_buttons();
}

void DemoRoot::add_buttons() {
  const auto& g = runtime::globals();
  std::weak_ptr<GameObject> w = weak();
  const auto& buttons = demo_buttons();
  for (size_t i = 0; i < buttons.size(); ++i) {
    engine::ButtonDef d;
    d.width = 50;
    d.height = 10;
    d.font_size = 8;
    d.label = buttons[i].label;
    d.fill_default = {1, 1, 1, 0.9};
    d.fill_over = {0.8, 0.85, 0.9, 1};
    d.stroke_default = d.stroke_over = {0.45, 0.33, 0.24, 1};
    d.stroke_width = 1;
    // The button's shapes are centred on its position: left edge at +30, top at 50 + 15 (n - 1).
    d.x = g.screenOriginX + 30 + d.width / 2;
    // With an origin of 0 the first centre is at y 55 and the eleventh at 50 + 150 + 5 = 205. A
    // height of 10 in steps of 15 leaves gaps of 5.
    d.y = g.screenOriginY + 50 + 15.0 * static_cast<double>(i) + d.height / 2;
    d.on_release = [w, action = buttons[i].action](const engine::TouchEvent&) {
      auto self = std::static_pointer_cast<DemoRoot>(w.lock());
      auto c = self && !self->is_destroyed() ? self->shopper() : nullptr;
      if (!c) return;
      action(*c);
      // Runs after the action, so every button ends in the same animation whatever was playing
      // before.
      c->play_animation("idle");
    };
    items["button_" + std::to_string(i + 1)] = engine::new_button(this, d);
  }
}

// Null when the item is missing or is no Character, so callers check the result.
std::shared_ptr<ls::Character> DemoRoot::shopper() const {
  return std::dynamic_pointer_cast<ls::Character>(item("shopper1"));
}

// The weak pointer would only silence the listener; removing it here keeps dead ones from piling
// up in the input over repeated visits.
void DemoRoot::on_destroy() {
  engine::input().remove_stage_listener(touch_listener_);
  touch_listener_ = {};
  runtime::GameObject::on_destroy();
}

void DemoScene::on_create(const engine::SceneEvent&) {
  // A root still alive from an earlier build goes first, so that two never answer the same touch.
  if (auto old = root_.lock()) old->destroy();
  auto r = runtime::new_object_of<DemoRoot>({}, view());
  r->name = "demo_root";
  r->create();
  root_ = r;
}

void DemoScene::on_show(const engine::SceneEvent& e) {
  if (e.phase == engine::ScenePhase::Did) is_loaded = true;
}

void DemoScene::on_hide(const engine::SceneEvent& e) {
  // The scene manager removes a hidden scene by itself: every visit builds the demo anew.
  if (e.phase == engine::ScenePhase::Will) is_loaded = false;
}

void DemoScene::on_destroy(const engine::SceneEvent&) {
  if (auto r = root_.lock()) r->destroy();
  root_.reset();
  if (auto* s = runtime::sounds::module()) s->stop(1, true);
}

void DemoScene::onBackButtonPressed() {
  if (!is_loaded) return;
  // Cleared before the change starts, so a second press during the transition does not ask for
  // "menu" again.
  is_loaded = false;
  const auto& g = runtime::globals();
  engine::scenes().goto_scene("menu", {g.effect_next, static_cast<double>(g.effect_time), {}});
}

void register_scene() {
  engine::scenes().register_scene(kSceneName, [] { return std::make_shared<DemoScene>(); });
}

}  // namespace hub::scene_demo
