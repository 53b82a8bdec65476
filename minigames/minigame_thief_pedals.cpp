// The chase's controls: pedals, jump button, speedometer, engine sounds and exhaust puffs.
#include <algorithm>
#include <optional>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/display/display.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "minigames/minigame_helpers.h"
#include "minigames/minigame_thief.h"
#include "runtime/lib_particles.h"
#include "runtime/ui_effects.h"

namespace minigames::minigame_thief {

namespace ph = engine::physics;

namespace {

constexpr double kBrakeSoundMs = 3000, kDriveLoopDelayMs = 2300, kJumpDelayMs = 1000;
constexpr double kSlowDownSpeed = 750, kBrakeSoundSpeed = 500;
// Key presses sit in the touch sets under this id and skip the focus calls, since no finger on the
// screen has to be followed.
constexpr int64_t kKeyTouch = -1;

// At the catalogue's volume unless one is given.
runtime::sounds::Play play(const char* name, int loops = 0, std::optional<double> volume = {}) {
  auto* s = runtime::sounds::module();
  if (!s) return {};
  return keep_play(s->play_sound(name, volume, loops));
}

std::shared_ptr<engine::Image> picture(engine::Group* parent, const char* file, double w, double h,
                                       double x, double y) {
  auto img = engine::display::new_image(parent, thief_image(file), w, h);
  img->set_position(x, y);
  return img;
}

double rear_speed(const ThiefGame& g) {
  // Reads the speed set on the rear wheel's motor, not the car's speed along the road; without a
  // car or a live joint it is 0.
  auto c = g.car();
  const auto j = c ? c->rear_joint() : ph::JointId{};
  return ph::is_alive(j) ? ph::motor_speed(j) : 0;
}

// Drawn anew for each wait, so that the exhaust puffs do not fall into a regular beat.
int delay_draw() { return static_cast<int>(engine::engine().random().range(2500, 4000)); }

}  // namespace

std::shared_ptr<PedalUI> new_pedal_ui(ThiefGame& game, engine::Group* interface) {
  auto ui = runtime::new_object_of<PedalUI>({}, interface);
  ui->game = std::static_pointer_cast<ThiefGame>(game.shared());
  // The origin is the middle of the bottom edge, so the parts have negative y: with bottom = 320
  // the gas lever at (135, -40) appears at (375, 280).
  ui->set_position(240, game.bottom);
  auto* g = ui.get();
  ui->items["speed_meter_back"] = picture(g, "control_speed_base.png", 117, 91, 40, -34);
  auto needle = picture(g, "control_speed_index.png", 7, 40, 35, -29);
  // Anchored at its lower end, so that the needle turns about its foot.
  needle->set_anchor(0.5, 1);
  needle->set_rotation(-120);
  ui->items["speed_indicator"] = needle;
  ui->items["speed_meter_top"] = picture(g, "control_speed_top.png", 20, 20, 35, -29);
  ui->items["lever_left"] = picture(g, "control_brake_default.png", 66, 83, -55, -40);
  auto left_on = picture(g, "control_brake_active.png", 66, 83, -55, -40);
  left_on->set_visible(false);
  ui->items["lever_left_active"] = left_on;
  ui->items["lever_right"] = picture(g, "control_gas_default.png", 66, 83, 135, -40);
  auto right_on = picture(g, "control_gas_active.png", 66, 83, 135, -40);
  right_on->set_visible(false);
  ui->items["lever_right_active"] = right_on;

  std::weak_ptr<PedalUI> weak = ui;
  // With a width of 480 each area is 225 wide: the brake covers 0 to 225, the gas 255 to 480, and
  // the 30 units between belong to neither.
  const double w = game.width / 2 - 15, h = game.height;
  const std::pair<const char*, const char*> areas[] = {{"gas_pedal_touch", "forward"},
                                                       {"break_pedal_touch", "backward"}};
  for (const auto& [key, pedal] : areas) {
    const bool gas = std::string(pedal) == "forward";
    const double cx = gas ? game.right - w / 2 : game.left + w / 2;
    // Turns screen coordinates into the controls' own by taking off their origin (240, bottom).
    auto area = engine::display::new_rect(g, cx - 240, 160 - game.bottom, w, h);
    area->set_visible(false);
    // An invisible object would otherwise get no touches.
    area->set_hit_testable(true);
    area->data["pedal_name"] = pedal;
    const std::string name = pedal;
    area->add_touch_listener([weak, name](const engine::TouchEvent& e) {
      auto self = weak.lock();
      return self ? self->pedal_touch(name, e) : true;
    });
    ui->items[key] = area;
  }
  auto jump_back = picture(g, "control_jump_default.png", 60, 83, -135, -40);
  auto jump_front = picture(g, "control_jump_active.png", 60, 83, -135, -40);
  jump_front->set_visible(false);
  // Both pictures listen, because the visible one changes while the button bounces.
  for (const auto& j : {jump_back, jump_front})
    j->add_touch_listener([weak](const engine::TouchEvent& e) {
      auto self = weak.lock();
      return self ? self->touch(e) : true;
    });
  ui->items["jump_back"] = jump_back;
  ui->items["jump_front"] = jump_front;

  ui->key_listener = engine::engine().events().add("keyboard_controll", [weak](const engine::Event& e) {
    if (auto self = weak.lock())
      self->keyboard_controll(e.value("phase", std::string()), e.value("button", std::string()));
    // Left unconsumed, so that other listeners of the key event still get it.
    return false;
  });
  return ui;
}

void PedalUI::set_state(const std::string& kind, const std::string& pedal) {
  // Anything but "forward" means the brake, and any kind but "activate" puts the plain lever back.
  const bool right = pedal == "forward";
  const std::string lever = right ? "lever_right" : "lever_left";
  const bool on = kind == "activate";
  if (auto o = item(lever)) o->set_visible(!on);
  if (auto o = item(lever + "_active")) o->set_visible(on);
}

void PedalUI::set_monitor(double m) {
  if (disabled) return;
  // Spreads 0 to 3000 over -130 to 130 degrees: 1500 points straight up, and higher speeds stay at
  // 130.
  if (auto needle = item("speed_indicator"))
    needle->set_rotation(-130 + 260 * std::min(m, kTopMotorSpeed) / kTopMotorSpeed);
}

// The latest press decides: with the gas held, a touch of the brake turns the state to "backward",
// and lifting it hands the state back to the gas in after_release.
bool PedalUI::pedal_touch(const std::string& pedal, const engine::TouchEvent& e) {
  auto g = game.lock();
  if (!g) return true;
  auto& touches = pedal == "forward" ? gas_touches : brake_touches;
  auto area = item(pedal == "forward" ? "gas_pedal_touch" : "break_pedal_touch");
  if (e.phase == engine::TouchPhase::Began) {
    if (disabled || touches.count(e.id)) return true;
    touches.insert(e.id);
    // With the focus on this area the lift arrives here even if the finger has slid off; otherwise
    // its id would stay in the set and the pedal would stick.
    if (area && e.id != kKeyTouch) engine::input().set_focus(area.get(), e.id);
    set_state("activate", pedal);
    const double m = rear_speed(*g);
    g->pedal_state = pedal;
    std::weak_ptr<ThiefGame> weak = std::static_pointer_cast<ThiefGame>(g->shared());
    if (pedal == "backward" && m > kBrakeSoundSpeed && g->on_ground) {
      auto it = g->timers.find("brake_sound_delay");
      // While this timer runs, further presses of the brake stay silent, so the screech starts at
      // most once in three seconds.
      if (it == g->timers.end() || !it->second.active()) {
        play("car_brake");
        g->timers["brake_sound_delay"] = engine::engine().timers().after(kBrakeSoundMs, [weak] {
          if (auto self = weak.lock()) self->timers.erase("brake_sound_delay");
        });
      }
    } else if (pedal == "forward") {
      g->acc_loop = play("car_acc");
      g->cancel_timer("loop_sound_delay");
      g->timers["loop_sound_delay"] = engine::engine().timers().after(kDriveLoopDelayMs, [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->timers.erase("loop_sound_delay");
        // A second finger on the gas restarts the delay, but a drive loop that is already sounding
        // is kept.
        if (!runtime::sounds::play_is_current(self->gas_loop))
          self->gas_loop = play("car_drive", -1, 1.0);
      });
    }
    auto& pkg = runtime::lib_particles::package();
    if (pedal == "forward" && g->on_ground && pkg.get_emitter(kSmokeEmitter) &&
        !pkg.is_active(kSmokeEmitter)) {
      runtime::sounds::stop_play(g->slow_channel);
      g->slow_channel = {};
      pkg.start(kSmokeEmitter, false);
      g->cancel_timer("smoke_particles");
      g->timers["smoke_particles"] = engine::engine().timers().schedule(
          delay_draw(),
          [](engine::TimerEvent& te) {
            // Changes the wait of the running timer, so that the next puff comes after a freshly
            // drawn time.
            if (te.delay_ms) *te.delay_ms = delay_draw();
            auto& p = runtime::lib_particles::package();
            if (p.get_emitter(kSmokeEmitter)) p.start(kSmokeEmitter, false);
          },
          0);
    } else {
      // A press that does not start the exhaust, such as the brake or the gas in mid-air, ends the
      // series of puffs.
      g->cancel_timer("smoke_particles");
    }
    return true;
  }
  if (e.phase == engine::TouchPhase::Ended || e.phase == engine::TouchPhase::Cancelled) {
    // A lift whose press was never accepted, for instance one made after disable(), finds no id
    // and changes nothing.
    if (!touches.erase(e.id)) return true;
    if (e.id != kKeyTouch) engine::input().release_focus(e.id);
    if (touches.empty()) after_release(pedal);
  }
  return true;
}

void PedalUI::after_release(const std::string& pedal) {
  auto g = game.lock();
  if (!g) return;
  set_state("deactivate", pedal);
  // Called when one pedal has just become empty, so the state goes to the other pedal if that is
  // still held, and to "none" if not.
  if (!gas_touches.empty()) {
    g->pedal_state = "forward";
  } else if (!brake_touches.empty()) {
    g->pedal_state = "backward";
  } else {
    if (rear_speed(*g) > kSlowDownSpeed) {
      runtime::sounds::stop_play(g->slow_channel);
      g->slow_channel = play("car_slowd");
    }
    g->pedal_state = "none";
  }
  if (g->pedal_state != "forward") {
    // The pending timer must go too, or the drive loop would start up after the gas was released.
    g->cancel_timer("loop_sound_delay");
    runtime::sounds::stop_play(g->acc_loop);
    runtime::sounds::stop_play(g->gas_loop);
    g->acc_loop = {};
    g->gas_loop = {};
  }
}

void PedalUI::release_all(const std::string& pedal) {
  auto& touches = pedal == "forward" ? gas_touches : brake_touches;
  if (touches.empty()) return;
  for (auto id : touches)
    if (id != kKeyTouch) engine::input().release_focus(id);
  // Cleared before after_release, which reads the sets to find out which pedal is still held.
  touches.clear();
  after_release(pedal);
}

bool PedalUI::touch(const engine::TouchEvent& e) {
  if (e.phase != engine::TouchPhase::Began || disabled) return true;
  auto it = timers.find("jump_delay");
  // Taps within a second of the last accepted one are swallowed, which keeps jumps at least that
  // far apart.
  if (it != timers.end() && it->second.active()) return true;
  auto front = item("jump_front");
  auto back = item("jump_back");
  if (front) front->set_visible(true);
  if (back) back->set_visible(false);
  std::weak_ptr<PedalUI> weak = std::static_pointer_cast<PedalUI>(shared());
  if (front) {
    runtime::ui_effects::BounceParams p;
    p.name = "transition";
    p.times = {100, 80, 80};
    p.scales = {0.9, 1.1, 1};
    p.callback = [weak] {
      auto self = weak.lock();
      if (!self) return;
      if (auto f = self->item("jump_front")) f->set_visible(false);
      if (auto b = self->item("jump_back")) b->set_visible(true);
    };
    runtime::ui_effects::bounce(front, p);
  }
  timers["jump_delay"] = engine::engine().timers().after(kJumpDelayMs, [weak] {
    if (auto self = weak.lock()) self->timers.erase("jump_delay");
  });
  if (auto g = game.lock())
    if (auto c = g->car()) c->jump();
  return true;
}

void PedalUI::disable() {
  if (disabled) return;
  // Set before the releases, so that from here on new presses are refused and set_monitor leaves
  // the needle to its closing tween.
  disabled = true;
  release_all("forward");
  // If both are held, releasing the gas first turns the state to "backward" for a moment; this
  // second call brings it to "none".
  release_all("backward");
  cancel_transition();
  transition = tween_to(shared(), {{"alpha", 0}}, 1000);
  cancel_transition("speed");
  if (auto needle = item("speed_indicator"))
    transitions["speed"] = tween_to(needle, {{"rotation", -140}}, 1000);
}

void PedalUI::keyboard_controll(const std::string& phase, const std::string& button) {
  if (button != "right" && button != "left" && button != "space") return;
  if (phase != "up" && phase != "down") return;
  // Only the last key is remembered. With two pedal keys held a repeat can pass this test, but
  // pedal_touch then drops it because the key id is already in that pedal's set.
  if (button == last_key_ && phase != "up") return;  // auto-repeat
  last_key_ = phase == "up" ? std::string() : button;
  engine::TouchEvent e;
  e.phase = phase == "down" ? engine::TouchPhase::Began : engine::TouchPhase::Ended;
  e.id = kKeyTouch;
  e.has_position = false;
  if (button == "right") pedal_touch("forward", e);
  else if (button == "left") pedal_touch("backward", e);
  else touch(e);
}

void PedalUI::on_destroy() {
  // The listener is registered with the engine and not with this object, so it has to be taken off
  // by its id.
  engine::engine().events().remove(key_listener);
  key_listener = {};
  runtime::GameObject::on_destroy();
}

}  // namespace minigames::minigame_thief
