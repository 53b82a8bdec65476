// The frame kit's corner buttons and its default handler: the completion road and the quit road
// out of a minigame.
#include "shell/lib_interface.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/scene/scene.h"
#include "lib_ads/lib_ads_v2.h"
#include "runtime/globals.h"
#include "runtime/sounds.h"
#include "runtime/ui_effects.h"
#include "runtime/utils.h"
#include "shell/def_minigames.h"
#include "shell/lib_medals.h"
#include "shell/minigame_scene.h"

namespace shell::lib_interface {

namespace {

constexpr const char* kTag = "LIB_INTERFACE";
constexpr const char* kImages = "images/interface/";

void debug(const std::string& text) { runtime::utils::debug_line(kTag, text); }

// Kept as an engine service, so the popup hooks and the rate mode belong to one engine and are
// shared by its interfaces.
struct KitState {
  PopupOpener opener;
  PopupCloser closer;
  bool rate_mode = false;
};
KitState& kit() { return engine::engine().service<KitState>(); }

void button_sound() {
  if (auto* s = runtime::sounds::module()) s->buttonSound();
}

void change_scene(const std::string& name, const json& params) {
  const auto& g = runtime::globals();
  engine::scenes().goto_scene(name, {g.effect_next, static_cast<double>(g.effect_time), params});
}

}  // namespace

// Builds a release that passes take_release() without a preceding touch, because isFocus is
// already set. The target has no display object, so default_handler() must find another one to
// bounce.
ButtonEvent made_up_release(const std::string& name, bool is_back_button) {
  ButtonEvent e;
  e.phase = engine::TouchPhase::Ended;
  e.target = std::make_shared<ButtonTarget>();
  e.target->name = name;
  e.target->isFocus = true;
  e.target->is_back_button = is_back_button;
  return e;
}

ButtonDefs minigame_buttons() {
  const auto& g = runtime::globals();
  // The right and bottom edges of the visible screen, which may reach past the 480 x 320 content
  // area. With screenOriginX at -44, `right` is 524, and with no safe inset both buttons get x
  // 494.
  const double right = 480 - g.screenOriginX;
  const double bottom = 320 - g.screenOriginY;
  const double inset = runtime::utils::get_safe_offset();
  ButtonDefs d;
  d["button_back"] = {right - inset - 30, runtime::utils::calcY(30), 35, 35,
                      std::string(kImages) + "button_close_11.png",
                      std::string(kImages) + "button_close_12.png", ""};
  d["button_home"] = {right - inset - 30, bottom - 30, 45, 40,
                      std::string(kImages) + "button_next_11.png",
                      std::string(kImages) + "button_next_12.png", ""};
  return d;
}

void set_popup_opener(PopupOpener opener) { kit().opener = std::move(opener); }
void set_popup_closer(PopupCloser closer) { kit().closer = std::move(closer); }

void close_popup(const std::string& kind) {
  if (auto& close = kit().closer) close(kind);
}

// Without an opener the request is only logged and none of the callbacks run.
void show_popup(const std::string& kind, const PopupCallbacks& callbacks) {
  if (auto& open = kit().opener) {
    open(kind, callbacks);
    return;
  }
  debug("no popup layer for " + kind);
}

bool& rate_mode() { return kit().rate_mode; }

// Turns a touch sequence into a single press: Began takes the focus, Moved is ignored, and Ended
// returns true only if this target had the focus. Cancelled gives the focus back but is no press.
// After the release isFocus is false, so a second Ended is ignored.
bool take_release(const ButtonEvent& e) {
  auto& target = *e.target;
  if (e.phase == engine::TouchPhase::Began) {
    if (auto obj = target.object.lock()) engine::input().set_focus(obj.get(), e.id);
    target.isFocus = true;
    return false;
  }
  if (!target.isFocus || e.phase == engine::TouchPhase::Moved) return false;
  if (e.id >= 0) engine::input().release_focus(e.id);
  target.isFocus = false;
  return e.phase != engine::TouchPhase::Cancelled;
}

// ---- the interface ------------------------------------------------------------------------------

std::shared_ptr<Interface> new_interface(const std::optional<ButtonDefs>& buttons,
                                         ButtonHandler handler,
                                         std::shared_ptr<MinigameGame> game) {
  if (!buttons) return nullptr;
  auto ui = runtime::new_object_of<Interface>();
  ui->name = "interface";
  ui->game_ = game;
  // The handler is stored in the object it calls, so a shared pointer here would keep the
  // interface alive forever.
  std::weak_ptr<Interface> weak = ui;
  ui->button_handler = [weak](const ButtonEvent& e) {
    auto self = weak.lock();
    return self ? self->default_handler(e) : true;
  };
  // A handler passed in serves the created buttons only. button_handler stays the default one, and
  // the completion popup of pop_button() calls that.
  ui->create(*buttons, handler ? std::move(handler) : ui->button_handler);
  return ui;
}

void Interface::create(const ButtonDefs& buttons, ButtonHandler handler) {
  for (const auto& [key, def] : buttons) {
    auto target = std::make_shared<ButtonTarget>();
    target->name = key;
    engine::ButtonDef b;
    b.default_file = def.image_off;
    b.over_file = def.image_on;
    b.width = def.width;
    b.height = def.height;
    b.x = def.x;
    b.y = def.y;
    b.id = def.id;
    // The closure owns the target, while the target refers back to its button only weakly, so the
    // two do not keep each other alive.
    b.on_event = [target, handler](const engine::TouchEvent& te) {
      ButtonEvent e{te.phase, target, te.id};
      if (handler) handler(e);
    };
    auto button = engine::new_button(this, b);
    button->name = key;
    target->object = button;
    items[key] = button;
    targets_[key] = target;
  }
  // Buttons start disabled; the owner has to call enable(true) once the scene can take input.
  enable(false);
}

std::shared_ptr<engine::PushButton> Interface::button(const std::string& name) const {
  return std::dynamic_pointer_cast<engine::PushButton>(item(name));
}

// Names without a button are skipped, and buttons missing from the map keep their visibility.
void Interface::show(const std::map<std::string, bool>& map) {
  for (const auto& [name, flag] : map)
    if (auto b = button(name)) b->set_visible(flag);
}

void Interface::enable(bool flag) {
  for (const auto& [name, weak] : items)
    if (auto b = std::dynamic_pointer_cast<engine::PushButton>(weak.lock())) b->set_enabled(flag);
  enabled = flag;
}

void Interface::hint() {
  auto b = button("button_home");
  if (b && b->is_visible()) runtime::ui_effects::hint_bounce(b);
}

void Interface::hint_timer(bool on, double delay) {
  debug(std::string("hint_timer ") + (on ? "true" : "false"));
  // Stopping the old timer first makes a repeated call restart the wait instead of adding a second
  // timer.
  cancel_timer("hint_timer");
  if (!on) return;
  std::weak_ptr<Interface> weak = std::static_pointer_cast<Interface>(shared());
  timers["hint_timer"] = engine::engine().timers().schedule(
      delay,
      [weak](engine::TimerEvent&) {
        if (auto self = weak.lock()) self->hint();
      },
      0);
}

void Interface::on_destroy() {
  game_.reset();
  runtime::GameObject::on_destroy();
}

// Undoes the game->enable(false) of default_handler(); each way of staying in the minigame after a
// press ends here.
void Interface::resume() {
  if (auto game = game_.lock()) game->enable(true);
  if (auto* scene = dynamic_cast<MinigameScene*>(engine::scenes().current())) scene->is_loaded = true;
}

void Interface::close_quit_popup() {
  if (!quit_open_) return;
  debug("quit popup closed by the completion");
  // Cleared before the popup closes: should closing it fire resume_callback, that finds the flag
  // down and returns, and resume() runs once, below.
  quit_open_ = false;
  close_popup("minigame_quit");
  resume();
}

// For button_home this counts the completion and opens the finished popup; its callback feeds a
// made-up release to the default handler, which leaves the scene. Other buttons grow from a tenth
// of their size to full size, and `callback` runs when that tween completes.
void Interface::pop_button(const std::string& name, std::function<void()> callback) {
  if (name == "button_home") {
    auto& scenes = engine::scenes();
    const std::string scene = scenes.current_name();
    auto game = game_.lock();
    // A quit may have begun to leave meanwhile: no completion to count, no popup over the hub.
    if (scenes.changing() || (game && game->scene_name != scene)) {
      debug("pop_button: the scene is leaving");
      return;
    }
    lib_medals::add_score(scene);
    std::weak_ptr<Interface> weak = std::static_pointer_cast<Interface>(shared());
    PopupCallbacks cb;
    // The popup may outlive this interface (a scene change under it): then it does nothing.
    cb.callback = [weak] {
      if (auto self = weak.lock()) self->button_handler(made_up_release("button_home", false));
    };
    show_popup("minigame_finished", cb);
    return;
  }
  auto b = button(name);
  if (!b) return;
  b->set_scale(0.1, 0.1);
  b->set_visible(true);
  // Stops an earlier pop of the same button, so two tweens never work on its scale.
  cancel_transition("pop_" + name);
  engine::TweenParams p;
  p.props = {{"xScale", 1}, {"yScale", 1}};
  p.time = 1000;
  p.easing = "outElastic";
  p.on_complete = std::move(callback);
  transitions["pop_" + name] = engine::engine().tweens().to(b, p);
}

// Handles a press in two stages. At once it freezes the game and collects the result for the next
// scene; after the bounce it changes scene or asks whether to quit. The game stays disabled in
// between, so a path that does not leave must call resume().
bool Interface::default_handler(const ButtonEvent& e) {
  if (!take_release(e)) return true;
  auto& target = *e.target;

  const std::string name = target.name;
  debug("pressed: " + name);
  std::shared_ptr<engine::DisplayObject> bounce_obj = target.object.lock();
  bool success = false;
  hint_timer(false);

  json ret = {{"success", false}, {"character_id", nullptr}, {"character_skin", nullptr},
              {"scene", nullptr}};
  std::string scene_name;
  auto game = game_.lock();
  if (game) {
    game->enable(false);
    success = game->success.value_or(false);
    scene_name = game->scene_name;
    if (game->character_id) ret["character_id"] = *game->character_id;
    ret["character_skin"] = game->character_skin;
    // The hub is told the scene the player came from when there is one, otherwise the minigame
    // itself.
    ret["scene"] = game->previous_scene ? *game->previous_scene : game->scene_name;
    // A back-key event has no display object of its own, so the visible on-screen button of the
    // same name bounces in its place.
    if (target.is_back_button) {
      auto ui = game->interface();
      auto real = ui ? ui->button(name) : nullptr;
      if (real && real->is_visible()) bounce_obj = real;
    }
  }
  // The back key never counts as finishing, even when the game has already succeeded.
  if (target.is_back_button) success = false;
  ret["success"] = success;
  runtime::utils::print_r(ret);
  button_sound();

  std::weak_ptr<Interface> weak = std::static_pointer_cast<Interface>(shared());
  // The interface may be destroyed during the bounce, so it is held weakly, and what the scene
  // change needs is copied.
  runtime::ui_effects::press_bounce(bounce_obj, [weak, name, scene_name, ret, success] {
    std::string dest;
    if (name == "button_home")
      dest = leads_to_cashier(scene_name) ? "minigame_cashier" : "scene_game";
    else if (name == "button_back")
      dest = "scene_game";
    if (dest.empty()) return;
    // Only an unfinished return to the hub raises the question. For example, button_home in
    // minigame_cakes leads to scene_game, its cashier flag being false: with success it leaves
    // directly, without success the quit popup opens. The cashier destination asks nothing.
    if (dest == "scene_game" && !success) {
      auto self = weak.lock();
      auto game = self ? self->game() : nullptr;
      // The game completed during the bounce: the completion wins, no question is asked.
      if (game && game->success.value_or(false)) {
        self->resume();
        return;
      }
      PopupCallbacks cb;
      // Leaving works from the copied `ret`, so the scene change goes ahead even if the interface
      // no longer exists.
      cb.quit_callback = [weak, ret] {
        debug("popup: quit minigame");
        if (auto self = weak.lock()) self->quit_open_ = false;
        auto& g = runtime::globals();
        if (g.lib_ads && g.lib_ads->show_interstitial("minigame_exit"))
          g.notifications_init_blocked = true;
        change_scene("scene_game", ret);
      };
      cb.resume_callback = [weak] {
        debug("popup: resume minigame");
        auto self = weak.lock();
        // Already resumed when the completion closed the question.
        if (!self || !self->quit_open_) return;
        self->quit_open_ = false;
        self->resume();
      };
      // Raised before the popup opens, so that an answer given from inside the opener already
      // finds the question open.
      if (self) self->quit_open_ = true;
      show_popup("minigame_quit", cb);
      return;
    }
    change_scene(dest, ret);
  });
  return true;
}

}  // namespace shell::lib_interface

namespace shell {

void enable_items(const std::map<std::string, std::weak_ptr<engine::DisplayObject>>& items,
                  bool flag) {
  // Copy first: a child's enable may change the registry.
  std::vector<std::shared_ptr<engine::DisplayObject>> children;
  // Locking the pointers also keeps each child alive until the second loop is through, even if an
  // earlier enable() removes it.
  for (const auto& [name, weak] : items)
    if (auto c = weak.lock()) children.push_back(c);
  for (const auto& c : children)
    if (auto* e = dynamic_cast<Enableable*>(c.get())) e->enable(flag);
}

}  // namespace shell
