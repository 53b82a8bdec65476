// The shop's sliding double door: two glass panels that slide apart over 750 ms with the motor
// sound, opened for passing shoppers and by a tap, and read by the world for the street sound.
#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "hub/market_items.h"
#include "runtime/utils.h"

namespace hub {

namespace {

const std::string kFolder = "images/supermarket_screen_1/";
constexpr double kPanelW = 125, kPanelH = 207;
// How far the left panel must stand from its closed place to count as open.
constexpr double kMovedAtLeast = 2;
constexpr double kOpenSpan = 89.5;

}  // namespace

std::shared_ptr<Door> new_door(const DoorParams& params) {
  auto door = runtime::new_object_of<Door>({}, params.group);
  door->opts = params;
  door->opts.group = nullptr;
  door->create();
  return door;
}

void Door::create() {
  // Each panel is anchored on its inner edge, so its x is where that edge stands.
  auto left = engine::display::new_image(this, kFolder + "door_left.png", kPanelW, kPanelH);
  left->set_anchor(1, 0.5);
  left->set_x(kDoorClosedEdge);
  items["door_left"] = left;
  auto right = engine::display::new_image(this, kFolder + "door_right.png", kPanelW, kPanelH);
  right->set_anchor(0, 0.5);
  right->set_x(-kDoorClosedEdge);
  items["door_right"] = right;
  if (opts.x) set_x(*opts.x);
  if (opts.y) set_y(*opts.y);
}

void Door::open(bool to_open, Callback on_complete, Callback on_cancel, bool instant) {
  if (opened == to_open) {
    if (on_complete) on_complete();
    return;
  }
  // Cancelling the right panel's slide runs the earlier call's on_cancel.
  cancel_transition("slide_left");
  cancel_transition("slide_right");
  cancel_sound();
  opened = to_open;
  const double left_x = to_open ? -kDoorOpenEdge : kDoorClosedEdge;
  const double right_x = to_open ? kDoorOpenEdge : -kDoorClosedEdge;
  auto left = item("door_left"), right = item("door_right");
  if (!left || !right) return;
  if (instant) {
    left->set_x(left_x);
    right->set_x(right_x);
    return;
  }
  if (!runtime::utils::off_screen(*this)) play_sound(to_open ? "shop_door_open" : "shop_door_close");

  engine::TweenParams tp;
  tp.time = kDoorSlideMs;
  tp.easing = "outQuad";
  tp.props = {{"x", left_x}};
  transitions["slide_left"] = engine::engine().tweens().to(left, tp);

  std::weak_ptr<GameObject> w = weak();
  tp.props = {{"x", right_x}};
  tp.on_complete = [w, cb = std::move(on_complete)] {
    auto self = w.lock();
    if (!self || self->is_destroyed()) return;
    self->transitions.erase("slide_left");
    self->transitions.erase("slide_right");
    self->cancel_sound();
    if (cb) cb();
  };
  // Only a later open cancels a slide with a call back; the door's teardown does not.
  tp.on_cancel = [w, cb = std::move(on_cancel)] {
    auto self = w.lock();
    if (!self || self->is_destroyed()) return;
    if (cb) cb();
  };
  transitions["slide_right"] = engine::engine().tweens().to(right, tp);
}

DoorOpening Door::is_opened() const {
  auto left = item("door_left");
  if (!left) return {};
  const double moved = std::abs(left->x() - kDoorClosedEdge);
  return {moved > kMovedAtLeast, std::clamp(moved / kOpenSpan, 0.0, 1.0)};
}

bool Door::touch(const engine::TouchEvent& event) {
  if (event.phase == engine::TouchPhase::Began) open(!opened.value_or(false));
  return false;
}

void Door::enable(bool flag) {
  enabled = flag;
  if (flag && !listening_) {
    std::weak_ptr<GameObject> w = weak();
    touch_listener_ = add_touch_listener([w](const engine::TouchEvent& e) {
      auto self = std::static_pointer_cast<Door>(w.lock());
      return self && !self->is_destroyed() && self->touch(e);
    });
    listening_ = true;
  } else if (!flag && listening_) {
    remove_touch_listener(touch_listener_);
    listening_ = false;
  }
}

}  // namespace hub
