#pragma once
// The touch event a display object's touch listener receives (delivered by engine/input).
#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

class DisplayObject;

enum class TouchPhase { Began, Moved, Ended, Cancelled };
// "began", "moved", "ended", "cancelled".
const char* touch_phase_name(TouchPhase p);

struct TouchEvent {
  TouchPhase phase = TouchPhase::Began;
  // Content coordinates of the touch now and where it began.
  double x = 0, y = 0, x_start = 0, y_start = 0;
  // The finger: one id from began to ended or cancelled.
  int64_t id = 0;
  double time_ms = 0;
  // The object whose listener hears the event (empty for stage listeners).
  std::weak_ptr<DisplayObject> target;
  // False for a made-up touch with no position (a release sent by the back key).
  bool has_position = true;
  // True when the touch reached the object by focus rather than by hit test.
  bool focused = false;
};

// Returns true to consume the touch; false lets it go on to what lies beneath.
using TouchFn = std::function<bool(const TouchEvent&)>;

}  // namespace engine
