/*
 * Builds the title screen from pictures placed around the centre of a 480 by 320 area and turns
 * touches on it into a scene change. MenuScene::on_create fills a MenuRoot with named items,
 * on_show starts the idle wobble and the optional services, and on_destroy takes the root down. A
 * press on the start button, the girl or the logo ends in MenuRoot::button_press, which clears
 * buttons_enabled, bounces the button and goes to "scene_game" once the bounce is done. Callbacks
 * that need the root hold it weakly and check that it still exists.
 */
#include "shell/menu.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/widgets/button.h"
#include "runtime/globals.h"
#include "runtime/lib_system_ui.h"
#include "runtime/settings.h"
#include "runtime/sounds.h"
#include "runtime/ui_effects.h"
#include "runtime/utils.h"
#include "shell/parental_gate.h"

namespace shell::menu {
namespace {

using json = nlohmann::json;

constexpr const char* kFolder = "images/menu/";
std::string file(const std::string& n) { return std::string(kFolder) + n; }

// The press bounce of scene buttons.
runtime::ui_effects::BounceParams press_bounce(std::function<void()> done) {
  // Times and scales pair up by index: 1.2 over 100, then 0.9 over 50, and so on, 300 in total.
  // The last scale is 1, so the button ends at its normal size.
  runtime::ui_effects::BounceParams p;
  p.times = {100, 50, 50, 50, 50};
  p.scales = {1.2, 0.9, 1.1, 0.95, 1};
  p.callback = std::move(done);
  return p;
}

void button_sound() {
  if (auto* s = runtime::sounds::module()) s->buttonSound();
}

}  // namespace

Services& services() { return engine::engine().service<Services>(); }

std::string version_text() {
  // An app_version of "2.5" with the platform "android" gives "2.5.a". With both settings missing
  // the result is just ".", because substr(0, 1) of an empty string is allowed and empty.
  const std::string platform = runtime::setting<std::string>("targetPlatform", "");
  return runtime::setting<std::string>("app_version", "") + "." + platform.substr(0, 1);
}

std::string privacy_policy_url() {
  return "https://" + runtime::setting<std::string>("website_host", runtime::settings::kWebsiteHost) +
         "/privacy-policy.shtml";
}

// ---- root object --------------------------------------------------------------------------

bool MenuRoot::button_press(const std::shared_ptr<engine::DisplayObject>& button) {
  if (!button || !buttons_enabled) return false;
  // Cleared before the bounce starts, so a second tap during it returns false and cannot ask for
  // the scene twice.
  buttons_enabled = false;
  button_sound();
  auto p = press_bounce(nullptr);
  p.name = "transition";
  std::weak_ptr<MenuRoot> w = std::static_pointer_cast<MenuRoot>(shared());
  const bool start = button->name == "button_start";
  p.callback = [w, start] {
    auto r = w.lock();
    if (!r || r->is_destroyed()) return;
    if (start) {
      engine::SceneOptions o;
      o.effect = runtime::globals().effect_next;
      o.time = runtime::globals().effect_time;
      engine::scenes().goto_scene("scene_game", o);
    }
    r->cancel_timer();
    // The buttons stay off for 300 ms more after the bounce, while a scene change gets under way;
    // if none follows, the menu answers again.
    r->timer = engine::engine().timers().after(300, [w] {
      if (auto r = w.lock(); r && !r->is_destroyed()) r->buttons_enabled = true;
    });
  };
  runtime::ui_effects::bounce(button, p);
  return true;
}

void MenuRoot::button_game_bounce() {
  auto b = item("button_start");
  if (!b) return;
  // The first step holds scale 1 for 2000, a pause between wobbles; the other five take 650
  // together. The x and y scales lean opposite ways (1.2 with 0.9), so the button squashes and
  // stretches instead of growing.
  runtime::ui_effects::BounceParams p;
  p.loop = true;
  p.times = {2000, 150, 150, 125, 125, 100};
  p.scales_x = {1, 1.2, 0.9, 1.1, 0.95, 1};
  p.scales_y = {1, 0.9, 1.2, 0.95, 1.1, 1};
  runtime::ui_effects::bounce(b, p);
}

void MenuRoot::refresh_crosspromo_button(bool hidden) {
  // An existing item ends the call early, so repeated calls add no second button; hidden therefore
  // counts only in the call that creates it.
  if (runtime::setting_true("hide_crosspromo") || !runtime::setting<bool>("showAds", false) ||
      item("crosspromo"))
    return;
  auto& make = services().new_crosspromo_button;
  if (!make) return;
  auto b = make(layer("crosspromo").get());
  if (!b) return;
  b->name = "crosspromo";
  if (hidden) b->set_visible(false);
  items["crosspromo"] = b;
}

// ---- the scene ----------------------------------------------------------------------------

void MenuScene::on_create(const engine::SceneEvent&) {
  // Read once here, so on_show and on_destroy act on the answers this visit began with.
  crosspromo_loaded_ = !runtime::setting_true("hide_crosspromo");
  notifications_loaded_ = runtime::setting_true("push_notifications");
  if (auto* s = runtime::sounds::module()) s->stop(1, true);

  auto root = runtime::new_object_of<MenuRoot>({}, view());
  root->name = "menu";
  root_ = root;
  auto bg = root->add_layer("bg");
  auto ui = root->add_layer("interface");
  auto cp = root->add_layer("crosspromo");
  const auto& g = runtime::globals();
  const double cx = 240, cy = 160;
  // The origin is negative where the screen is taller than the 320 high content: with
  // screenOriginY at -20 the visible bottom is 340.
  const double bottom = 320 - g.screenOriginY;
  const double inset = runtime::utils::get_safe_offset();
  std::weak_ptr<MenuRoot> w = root;
  namespace d = engine::display;

  // Sets the name and the items key together. button_press compares the name and item() looks up
  // the key, so the two must match.
  auto reg = [&](const std::shared_ptr<engine::DisplayObject>& o, const std::string& n) {
    o->name = n;
    root->items[n] = o;
    return o;
  };

  auto background = reg(d::new_image(bg.get(), file("spl_screen_bg.png"), 704, 360), "background");
  background->set_position(cx, -20 + 180);
  auto girl =
      reg(d::new_image(bg.get(), file("spl_screen_girl.png"), 196, 311), "button_start_girl");
  girl->set_position(cx + 140, cy + 1);

  if (!runtime::setting_true("hide_privacy_button")) {
    auto privacy =
        reg(d::new_image(bg.get(), file("button_privacy_policy.png"), 92, 23), "privacy");
    privacy->set_position(cx, bottom - 93 - 23 / 2.0);
    privacy->add_touch_listener([w](const engine::TouchEvent& e) {
      auto r = w.lock();
      if (!r || !r->buttons_enabled) return false;
      if (e.phase == engine::TouchPhase::Began) {
        parental_gate::show_dialog(
            {[] {
               runtime::lib_system_ui::show_alert(
                   "Confirm", "Would you like to visit our Privacy Policy webpage?", {"No", "Yes"},
                   [](const json& ev) {
                     // The index counts from 1, so 2 is "Yes"; the defaults make an event lacking
                     // either field do nothing.
                     if (ev.value("action", "") == "clicked" && ev.value("index", 0) == 2)
                       runtime::utils::state().open_url(privacy_policy_url());
                   });
             },
             nullptr});
      }
      return true;
    });
    // The button's label, written on the pill to the right of its shield; it takes no touches,
    // so a tap on it reaches the button.
    auto label = reg(d::new_text(bg.get(), "Privacy Policy", cx + 9, privacy->y() + 1,
                                 {"FredokaOne-Regular", 8, 0, engine::TextAlign::Center}),
                     "privacy_label");
    std::static_pointer_cast<engine::Text>(label)->set_text_color(0.48, 0.29, 0.16);
  }

  // The strip stands on its bottom edge, 9 below the screen's; the label is placed from that edge.
  const double strip_bottom = bottom + 9;
  auto strip = reg(d::new_image(bg.get(), file("bg_crosspromo.png"), 704, 108), "crosspromo_bg");
  strip->set_position(cx, strip_bottom - 108 / 2.0);

  // A touch that began on the girl or the logo starts the game wherever it ends.
  auto start_touch = [w](const engine::TouchEvent& e) {
    auto r = w.lock();
    auto target = e.target.lock();
    if (!r || !target) return true;
    auto& in = engine::input();
    if (e.phase == engine::TouchPhase::Began) {
      // Focus brings the release here even when the finger has left the picture. isFocus keeps out
      // a touch that began elsewhere and slid on.
      in.set_focus(target.get(), e.id);
      target->data["isFocus"] = true;
    } else if (target->data.value("isFocus", false) && e.phase != engine::TouchPhase::Moved) {
      in.release_focus(e.id);
      target->data["isFocus"] = false;
      r->button_press(r->item("button_start"));
    }
    return true;
  };
  girl->add_touch_listener(start_touch);
  auto logo = reg(d::new_image(bg.get(), file("logo.png"), 175, 83), "logo");
  logo->set_position(cx - 95, cy - 85);
  logo->add_touch_listener(start_touch);

  engine::ButtonDef sd;
  sd.default_file = sd.over_file = file("button_start.png");
  sd.width = 84;
  sd.height = 82;
  sd.x = cx - 50;
  // 49% of the way from the logo down to 93 above the bottom edge, then 15 lower: with bottom at
  // 320 and the logo at 75 this is about 164.5.
  sd.y = logo->y() + (bottom - 93 - logo->y()) * 0.49 + 15;
  sd.on_release = [w](const engine::TouchEvent&) {
    if (auto r = w.lock()) r->button_press(r->item("button_start"));
  };
  reg(engine::new_button(ui.get(), sd), "button_start");

  runtime::toggle::Params tp;
  tp.on = file("button_sound_11.png");
  tp.off = file("button_sound_12.png");
  tp.onWidth = tp.onHeight = tp.offWidth = tp.offHeight = 52;
  tp.state = g.session.value("music", json(true));
  tp.callback = [](runtime::toggle::Toggle& t) {
    button_sound();
    auto p = press_bounce(nullptr);
    std::weak_ptr<engine::DisplayObject> wt = t.self();
    // Runs after the bounce and reads the state at that moment, not the one at the time of the
    // tap.
    p.callback = [wt] {
      auto t = std::dynamic_pointer_cast<runtime::toggle::Toggle>(wt.lock());
      if (!t || t->is_removed()) return;
      if (auto* s = runtime::sounds::module()) s->toggleMusic(t->state);
    };
    runtime::ui_effects::bounce(t.self(), p);
  };
  auto music = reg(runtime::toggle::new_toggle(tp, ui.get()), "button_music");
  music->set_position(g.screenOriginX + 42 + inset, runtime::utils::calcYBottom(300 - 108));

  engine::TextStyle vs{"", 8, 0, engine::TextAlign::Left};
  auto version = reg(d::new_text(root.get(), version_text(), 0, 0, vs), "version");
  version->set_anchor(0, 1);
  version->set_position(g.screenOriginX + 2 + inset, bottom);

  auto label =
      reg(d::new_image(cp.get(), file("crosspromotion_bg_2.png"), 107, 37), "crosspromo_text");
  label->set_position(cx, strip_bottom - 50);

  root->refresh_crosspromo_button();
  root->buttons_enabled = true;
}

void MenuScene::on_show(const engine::SceneEvent& e) {
  auto& s = services();
  // The notice and the inspector button are set up before the scene appears; the wobble, the
  // screen log and the reminders wait for the phase after it.
  if (e.phase == engine::ScenePhase::Will) {
    if (!runtime::setting_true("hide_gdpr_notice") && s.load_gdpr_notice) s.load_gdpr_notice();
    if (runtime::setting_true("debug") && runtime::setting_true("showAds") &&
        runtime::setting_true("admob_mediation") && s.ad_inspector_button)
      s.ad_inspector_button(view(), 240, 320 - runtime::globals().screenOriginY - 20);
    return;
  }
  if (auto r = root()) r->button_game_bounce();
  runtime::utils::logScreen(name());
  if (notifications_loaded_) {
    // The delay goes in before the start, so the module starts with it set.
    if (s.notification_set_schedule_delay) s.notification_set_schedule_delay(100);
    if (s.notification_init) s.notification_init();
  }
}

void MenuScene::on_hide(const engine::SceneEvent&) {
  // The scene manager removes a hidden scene by itself: every visit builds the menu anew.
}

void MenuScene::on_destroy(const engine::SceneEvent&) {
  // The more-games screen is closed before the root goes. Both steps tolerate absence: an empty
  // service is skipped and root() is null once the object is gone.
  if (crosspromo_loaded_ && services().crosspromo_destroy) services().crosspromo_destroy();
  if (auto r = root()) r->destroy();
}

void register_scene() {
  engine::scenes().register_scene("menu", [] { return std::make_shared<MenuScene>(); });
}

}  // namespace shell::menu
