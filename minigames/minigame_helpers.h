#pragma once
// Small pieces the minigames share: one finger's drag of an object, the frame factor of the
// per-frame handlers, starting the shared physics world, and holding one play of a sound.
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/core/math2d.h"
#include "engine/core/tweens.h"
#include "engine/display/display_object.h"
#include "engine/display/touch_event.h"
#include "runtime/sounds.h"

namespace minigames {

// One finger's drag of one object: the press takes the touch focus, moves follow, the end or a
// cancel (a cancel is a release) gives the focus back. Only presses are refused while the game
// is disabled: a hold that began always ends.
class Drag {
 public:
  // Each may be empty; they hear the touch that started, moved or ended the drag.
  std::function<void(const engine::TouchEvent&)> on_press, on_move, on_release;

  // Hands one touch of obj to the drag (call it from obj's touch listener); enabled: whether
  // the game takes presses now. True when the touch was the drag's.
  bool touch(engine::DisplayObject& obj, const engine::TouchEvent& e, bool enabled);
  // True while a finger holds the object.
  bool active() const { return finger_.has_value(); }
  // Where the touch puts the object: its place at the press moved by the finger's way since.
  engine::Vec2 follow(const engine::TouchEvent& e) const;
  // Lets go without a release (the piece is taken away): gives the focus back.
  void release();

 private:
  std::optional<int64_t> finger_;
  engine::Vec2 start_{}, press_{};
};

// The step scale of a per-frame handler: elapsed ms over a frame of a 30 fps clock, capped at 3
// (and never below 0).
double frame_factor(double now_ms, double previous_ms);

// Starts the shared physics world with this gravity (then pauses it when asked). Gravity is set
// first because a world that already exists keeps its own on start; the world is never stopped.
void start_physics(double gx, double gy, bool paused = false);

// The play that play_sound started on the channel it returned (none for nothing or 0), so that
// later stops and fades act on that play only, never on what took the channel after it.
runtime::sounds::Play keep_play(std::optional<int> channel);

// A tween of target's properties to these values in ms, with the easing's name and an optional
// completion.
engine::Tween tween_to(const std::shared_ptr<engine::DisplayObject>& target,
                       std::vector<std::pair<std::string, double>> props, double ms,
                       const char* easing = "linear", std::function<void()> on_complete = nullptr);

}  // namespace minigames
