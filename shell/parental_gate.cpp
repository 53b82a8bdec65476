/*
 * Puts a small addition sum between a tap and an action meant for parents. show_dialog lets one
 * dialog be open at a time and new_dialog draws the sum, or runs the action at once when the
 * setting is off. In the Dialog, touch collects up to two digits in input, button_touch closes the
 * dialog or hands over to confirm, and confirm either runs success_callback after a second or
 * shakes for another try. The enabled flag shuts out touches while an answer is judged, and
 * KEY_EVENT_BLOCKED is held from create to on_destroy.
 */
#include "shell/parental_gate.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/widgets/button.h"
#include "runtime/globals.h"
#include "runtime/sounds.h"
#include "runtime/start.h"
#include "runtime/utils.h"

namespace shell::parental_gate {
namespace {

constexpr const char* kTag = "PARENTRAL_GATE";
constexpr const char* kFolder = "images/parental_gate/";
constexpr const char* kFont = "OpenSans-Bold.ttf";
const engine::Color kTextGrey{59 / 255.0, 59 / 255.0, 59 / 255.0};
const engine::Color kInputGrey{161 / 255.0, 161 / 255.0, 161 / 255.0};
const engine::Color kGreen{150 / 255.0, 216 / 255.0, 126 / 255.0};
const engine::Color kRed{1, 0, 0};

struct Module {
  bool loaded = false;
  bool gate_on = false;
  std::weak_ptr<Dialog> dialog;
};

Module& module() {
  auto& m = engine::engine().service<Module>();
  if (!m.loaded) {
    // The setting is read once, at first use; a later change of it is not noticed.
    m.loaded = true;
    m.gate_on = runtime::setting_true("parental_gate");
  }
  return m;
}

void debug(const std::string& message) { runtime::utils::debug_line(kTag, message); }

std::string file(const std::string& name) { return std::string(kFolder) + name; }

// The keypad: 4 rows of 3; 0 is the empty cell, -1 the back key.
constexpr int kKeypad[4][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {-2, 0, -1}};

std::string key_name(int k) { return k == -1 ? "back" : std::to_string(k); }

}  // namespace

Sum draw_sum(engine::Random& random) {
  Sum q;
  // Units of 0 or 1 are drawn again (40, 61), because both addends need a units digit of at least
  // 1.
  do {
    q.s = static_cast<int>(random.range(15, 99));
  } while (q.s % 10 < 2);
  const int tens = q.s / 10, units = q.s % 10;
  // Tens and units are drawn apart and stay within those of the sum, so the addition has no carry.
  // For 47 the tens come from 1 to 4 and the units from 1 to 6: 23 leaves 24, and 46 leaves 1.
  q.a = static_cast<int>(random.range(1, tens)) * 10 + static_cast<int>(random.range(1, units - 1));
  q.b = q.s - q.a;
  return q;
}

bool parental_gate_on() { return module().gate_on; }

std::shared_ptr<Dialog> open_dialog() { return module().dialog.lock(); }

std::shared_ptr<Dialog> new_dialog(const Options& options) {
  // With the gate off the action runs before this returns, and null means that no dialog exists,
  // not that something failed.
  if (!module().gate_on) {
    if (options.success_callback) options.success_callback();
    return nullptr;
  }
  auto d = runtime::new_object_of<Dialog>({}, nullptr);
  // Both are set before create, which writes the sum into the text.
  d->options = options;
  d->sum = draw_sum(engine::engine().random());
  debug(std::to_string(d->sum.a) + " + " + std::to_string(d->sum.b) + " = " +
        std::to_string(d->sum.s));
  d->create();
  return d;
}

void show_dialog(const Options& options) {
  auto& m = module();
  // While one dialog is open another request is dropped and neither of its callbacks runs.
  if (auto open = m.dialog.lock(); open && !open->is_destroyed()) return;
  auto d = new_dialog(options);
  if (d) m.dialog = d;
}

void Dialog::create() {
  // on_destroy lifts this again, so every way out must go through destroy.
  runtime::globals().KEY_EVENT_BLOCKED = true;
  std::weak_ptr<Dialog> weak_self = std::static_pointer_cast<Dialog>(shared());
  key_listener_ = engine::input().add_key_listener([weak_self](const engine::KeyEvent& e) {
    auto d = weak_self.lock();
    return d && !d->is_destroyed() && d->key(e.name, e.down);
  });
  auto back = add_layer("back");
  auto middle = add_layer("middle");
  auto front = add_layer("front");
  const auto& scr = engine::screen();
  // The origin sits at the screen's centre, so the positions below are offsets from it and shake
  // can return to centre_x.
  set_position(scr.centre_x, scr.centre_y);
  enabled = true;

  namespace d = engine::display;
  // 20 wider than the screen: 10 spare on each side cover the shake, which moves the dialog by at
  // most 5.
  auto fog = d::new_rect(back.get(), 0, 0, scr.actual_content_width + 20, scr.actual_content_height);
  fog->set_fill_color(0, 0, 0, 0.35);
  fog->name = "fog";
  fog->add_touch_listener([](const engine::TouchEvent&) { return true; });
  items["fog"] = fog;
  auto bg = d::new_image(back.get(), file("bg.png"), 183, 265);
  bg->name = "bg";
  items["bg"] = bg;

  // 85 frames of 45 x 45: 80 in 16 rows of five, then four down the first column and one more.
  std::vector<engine::SheetFrame> frames;
  // Cells are 49 apart, 45 plus a gap of 4. Index 7 is column 2, row 1, at x 100, y 51. The order
  // of the pushes gives the frames their numbers, so it must follow the animation.
  for (int i = 0; i < 80; ++i) frames.push_back({2.0 + 49 * (i % 5), 2.0 + 49 * (i / 5), 45, 45});
  for (int i = 0; i < 4; ++i) frames.push_back({2, 786.0 + 49 * i, 45, 45});
  frames.push_back({51, 786, 45, 45});
  auto sheet = engine::ImageSheet::frames(file("age_gate.png"), frames, 243, 978);
  sprites["age_gate"] = sheet;
  engine::SpriteSequence seq{"age_gate", 1, 85, {}, 3119.997803, 0, false};
  auto anim = d::new_sprite(front.get(), sheet, {seq});
  anim->set_position(-44, -97);
  anim->name = "parents_animation";
  anim->play();
  items["parents_animation"] = anim;

  engine::TextStyle title{kFont, 13, 0, engine::TextAlign::Center};
  auto shadow = d::new_text(front.get(), "FOR\nPARENTS", 32, -94.5, title);
  shadow->set_text_color(0, 0, 0);
  shadow->name = "parents_only_shadow";
  items["parents_only_shadow"] = shadow;
  auto parents = d::new_text(front.get(), "FOR\nPARENTS", 32, -95.5, title);
  parents->set_text_color(1, 1, 1);
  parents->name = "parents_only";
  items["parents_only"] = parents;

  engine::TextStyle sum_style{kFont, 25, 0, engine::TextAlign::Left};
  auto text =
      d::new_text(front.get(), std::to_string(sum.a) + " + " + std::to_string(sum.b) + " = ", 0,
                  -50, sum_style);
  text->set_anchor_x(0);
  // Half its width left of the centre and 17 more, leaving room for the typed digits: a width of
  // 100 starts at -67 and ends at 33, where input_text begins.
  text->set_x(-text->width() / 2 - 17);
  text->name = "text";
  items["text"] = text;
  auto input_text = d::new_text(front.get(), "", text->x() + text->width(), -50, sum_style);
  input_text->set_anchor_x(0);
  input_text->name = "input_text";
  items["input_text"] = input_text;
  set_text_colors(kTextGrey, kInputGrey);

  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 3; ++col) {
      const int k = kKeypad[row][col];
      // -2 is the cell left empty; 0 is a real digit key.
      if (k == -2) continue;
      const std::string name = "button_" + key_name(k);
      auto key = add_group(name, "middle");
      key->name = name;
      // Columns lie at -58, 0 and 58, rows at -14, 16, 46 and 76.
      key->set_position((col - 1) * 58.0, (row - 1) * 30.0 + 16);
      auto rest = d::new_image(key.get(), file(k == -1 ? "button_back.png" : "button_inactive.png"),
                               58, 30);
      rest->name = "inactive";
      auto pressed = d::new_image(key.get(), file("button_active.png"), 58, 30);
      pressed->name = "active";
      pressed->set_visible(false);
      // Digits are drawn as text; the back key shows its arrow.
      if (k == -1) {
        d::new_image(key.get(), file("back.png"), 58, 30)->name = "label";
      } else {
        auto label = d::new_text(key.get(), key_name(k), 0, 0, {kFont, 18, 0,
                                                                 engine::TextAlign::Center});
        label->set_fill(engine::Paint::solid(kTextGrey));
        label->name = "label";
      }
      key->data["number"] = k == -1 ? json("back") : json(k);
      key->add_touch_listener([weak_self](const engine::TouchEvent& e) {
        auto d = weak_self.lock();
        return !d || d->touch(e);
      });
      items[name] = key;
    }

  struct ButtonPlace {
    const char* name;
    const char* image;
    double w, h, x, y;
  };
  const ButtonPlace buttons[] = {{"cancel", "cancel.png", 85, 30, -42.5, 110},
                                 {"continue", "continue.png", 85, 30, 42.5, 110},
                                 {"close", "cancel_big.png", 41, 41, 83, -115}};
  for (const auto& b : buttons) {
    auto img = d::new_image(front.get(), file(b.image), b.w, b.h);
    img->set_position(b.x, b.y);
    img->name = b.name;
    // Only "continue" checks the answer; "cancel" and "close" share the other branch of
    // button_touch.
    img->data["confirm"] = std::string(b.name) == "continue";
    img->add_touch_listener([weak_self](const engine::TouchEvent& e) {
      auto d = weak_self.lock();
      return !d || d->button_touch(e);
    });
    items[b.name] = img;
  }
  input.clear();
}

void Dialog::set_text_colors(const engine::Color& t, const engine::Color& in) {
  if (auto o = item("text")) o->set_fill(engine::Paint::solid(t));
  if (auto o = item("input_text")) o->set_fill(engine::Paint::solid(in));
}

void Dialog::press_key(engine::DisplayObject& key, bool pressed) {
  auto* g = dynamic_cast<engine::Group*>(&key);
  if (!g) return;
  if (auto a = g->find("active")) a->set_visible(pressed);
  if (auto r = g->find("inactive")) r->set_visible(!pressed);
}

void Dialog::show_input() {
  std::string s;
  for (int d : input) s += std::to_string(d);
  if (auto t = std::dynamic_pointer_cast<engine::Text>(item("input_text"))) t->set_text(s);
}

bool Dialog::touch(const engine::TouchEvent& e) {
  auto key = e.target.lock();
  if (!enabled || !key) return true;
  auto& in = engine::input();
  if (e.phase == engine::TouchPhase::Began) {
    in.set_focus(key.get(), e.id);
    key->data["isFocus"] = true;
    press_key(*key, true);
    return true;
  }
  if (!key->data.value("isFocus", false)) return true;
  if (e.phase == engine::TouchPhase::Moved) {
    // Sliding off the key drops the touch for good: with isFocus cleared, coming back onto the key
    // types nothing.
    if (e.has_position && !engine::touch_inside(*key, e.x, e.y)) {
      in.release_focus(e.id);
      key->data["isFocus"] = false;
      press_key(*key, false);
    }
    return true;
  }
  in.release_focus(e.id);
  key->data["isFocus"] = false;
  press_key(*key, false);
  // A cancelled touch is no press: only a release enters a digit.
  if (e.phase != engine::TouchPhase::Ended) return true;
  const json number = key->data.value("number", json());
  click();
  // Back on an empty input changes nothing. Digits stop at two, which is enough because the sum is
  // at most 99.
  if (number == "back") {
    if (!input.empty()) input.pop_back();
  } else if (number.is_number_integer() && input.size() < 2) {
    input.push_back(number.get<int>());
  }
  show_input();
  return true;
}

// A key or button that acts answers with the app's button click, like every other button.
void Dialog::click() {
  if (auto* s = runtime::sounds::module()) s->buttonSound();
}

bool Dialog::button_touch(const engine::TouchEvent& e) {
  auto button = e.target.lock();
  if (!enabled || !button) return true;
  auto& in = engine::input();
  if (e.phase == engine::TouchPhase::Began) {
    in.set_focus(button.get(), e.id);
    button->data["isFocus"] = true;
    return true;
  }
  // Unlike a key, a button keeps its touch when the finger slides off; only the place of release
  // is tested.
  if (e.phase == engine::TouchPhase::Moved) return true;
  // Only a release of a touch this button holds acts; a cancelled touch never does.
  const bool focused = button->data.value("isFocus", false);
  in.release_focus(e.id);
  button->data["isFocus"] = false;
  if (!focused || e.phase != engine::TouchPhase::Ended) return true;
  if (e.has_position && !engine::touch_inside(*button, e.x, e.y)) return true;
  // Off before acting, so a second tap cannot act twice. After a wrong answer shake turns it on
  // again.
  enabled = false;
  click();
  if (button->data.value("confirm", false)) {
    confirm();
    return true;
  }
  debug("FAILED");
  // Keeps this object alive to the end of the method, since destroy may drop its last owner. The
  // callback is copied beforehand and runs afterwards, so it meets a dialog already gone.
  auto keep = shared();
  auto fail = options.fail_callback;
  destroy();
  if (fail) fail();
  return true;
}

void Dialog::confirm() {
  // -1 stands for no input and matches no sum. Otherwise the digits are joined by tens: 4 then 7
  // gives 4, then 47.
  int value = -1;
  if (!input.empty()) {
    value = 0;
    for (int d : input) value = value * 10 + d;
  }
  if (value == sum.s) {
    debug("SUCCESS");
    set_text_colors(kGreen, kGreen);
    cancel_timer();
    std::weak_ptr<Dialog> weak_self = std::static_pointer_cast<Dialog>(shared());
    // Green shows for 1000 ms with enabled still false. If the back key closes the dialog in that
    // time, the check below ends the call without success_callback.
    timer = engine::engine().timers().after(
        1000,
        [weak_self] {
          auto d = weak_self.lock();
          if (!d || d->is_destroyed()) return;
          auto success = d->options.success_callback;
          // The gate lets go of the keys first, so that a layer the action opens keeps its own
          // block.
          d->destroy();
          if (success) success();
        },
        "parental_gate");
    return;
  }
  debug("WRONG");
  set_text_colors(kRed, kRed);
  shake();
}

void Dialog::shake() {
  cancel_transition();
  const double cx = engine::screen().centre_x;
  struct Step {
    double dx, ms;
  };
  // Offsets from the centre, with times. Each tween is delayed by the sum of the times before it:
  // 0, 40, 120, 200, 270, 340.
  static const Step steps[] = {{-5, 40}, {5, 80}, {-5, 80}, {3, 70}, {-3, 70}, {0, 40}};
  // The whole shake is laid out at once, so that it lasts exactly its 380 ms.
  double at = 0;
  int i = 0;
  for (const Step& st : steps) {
    engine::TweenParams p;
    p.props = {{"x", cx + st.dx}};
    p.time = st.ms;
    p.delay = at;
    p.easing = "linear";
    const std::string n = "shake_" + std::to_string(++i);
    cancel_transition(n);
    transitions[n] = engine::engine().tweens().to(weak(), p);
    at += st.ms;
  }
  std::weak_ptr<Dialog> weak_self = std::static_pointer_cast<Dialog>(shared());
  cancel_timer("shake");
  timers["shake"] = engine::engine().timers().after(at, [weak_self, cx] {
    auto d = weak_self.lock();
    if (!d || d->is_destroyed()) return;
    // Set exactly, whatever the last tween reached. The same sum stays for the next try, with the
    // input emptied.
    d->set_x(cx);
    d->enabled = true;
    d->set_text_colors(kTextGrey, kInputGrey);
    d->input.clear();
    d->show_input();
  });
}

bool Dialog::key(const std::string& name, bool down) {
  debug(std::string("key pressed - phase: ") + (down ? "down" : "up") + ", keyName: " + name);
  // Android's back key, or "q" in the simulator; a "back" of another platform is left alone.
  const auto& env = runtime::start_state().options.env;
  const bool back = (name == "back" && env.platform_name == "Android") || (env.simulator && name == "q");
  if (!back) return false;
  // Closes on the press alone, but the release is also claimed by returning true. Neither callback
  // is called here.
  if (down) destroy();
  return true;
}

void Dialog::on_destroy() {
  runtime::globals().KEY_EVENT_BLOCKED = false;
  engine::input().remove_key_listener(key_listener_);
  key_listener_ = {};
  auto& m = module();
  // Another dialog may be registered, as new_dialog can be called directly; only this one's own
  // entry is cleared.
  if (m.dialog.lock().get() == this) m.dialog.reset();
  runtime::GameObject::on_destroy();
}

}  // namespace shell::parental_gate
