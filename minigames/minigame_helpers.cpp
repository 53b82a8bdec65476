/*
 * Tracks one finger's drag through callbacks and wraps frame timing, physics, sound plays and
 * tweens in short calls. A drag starts in Drag::touch(), which stores the finger, the object's
 * place and the press point. It ends in release(), and follow() works from the two stored points.
 */
#include "minigames/minigame_helpers.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"

namespace minigames {

bool Drag::touch(engine::DisplayObject& obj, const engine::TouchEvent& e, bool enabled) {
  if (e.phase == engine::TouchPhase::Began) {
    if (!enabled || finger_) return false;
    finger_ = e.id;
    start_ = {obj.x(), obj.y()};
    press_ = {e.x, e.y};
    engine::input().set_focus(&obj, e.id);
    if (on_press) on_press(e);
    return true;
  }
  if (!finger_ || *finger_ != e.id) return false;
  if (e.phase == engine::TouchPhase::Moved) {
    if (on_move) on_move(e);
    return true;
  }
  release();
  // release() has already cleared the finger, so active() is false inside on_release.
  if (on_release) on_release(e);
  return true;
}

engine::Vec2 Drag::follow(const engine::TouchEvent& e) const {
  // An object at x 100, pressed at 110 and now touched at 125, goes to 115: it keeps its offset
  // from the finger.
  return {start_.x + e.x - press_.x, start_.y + e.y - press_.y};
}

void Drag::release() {
  if (!finger_) return;
  engine::input().release_focus(*finger_);
  finger_.reset();
}

double frame_factor(double now_ms, double previous_ms) {
  // 50 ms gives 1.5; 200 ms would give 6 and is held to 3.
  return std::clamp((now_ms - previous_ms) / (1000.0 / 30.0), 0.0, 3.0);
}

void start_physics(double gx, double gy, bool paused) {
  engine::physics::set_gravity(gx, gy);
  engine::physics::start();
  if (paused) engine::physics::pause();
}

runtime::sounds::Play keep_play(std::optional<int> channel) {
  if (!channel || *channel <= 0) return {};
  return runtime::sounds::audio().current(*channel);
}

engine::Tween tween_to(const std::shared_ptr<engine::DisplayObject>& target,
                       std::vector<std::pair<std::string, double>> props, double ms,
                       const char* easing, std::function<void()> on_complete) {
  engine::TweenParams p;
  p.props = std::move(props);
  p.time = ms;
  p.easing = easing;
  p.on_complete = std::move(on_complete);
  return engine::engine().tweens().to(target, std::move(p));
}

}  // namespace minigames
