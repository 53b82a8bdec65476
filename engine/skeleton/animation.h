#pragma once
// An animation: timelines that key bones and slots over time, and keyed events.
// Values before the first key are those of the first key, after the last those of the last.
#include <string>
#include <vector>

#include "engine/skeleton/skeleton_data.h"

namespace engine::skeleton {

class Skeleton;

// How a key moves to the next one.
enum class Curve { Linear, Stepped };

// A key of one or two numbers.
struct Key {
  double time = 0;
  double x = 0, y = 0;
  Curve curve = Curve::Linear;
};

// Bone rotation: setup rotation plus the keyed angle (degrees, shortest way between keys).
struct RotateTimeline {
  int bone = 0;
  std::vector<Key> keys;  // x: the angle
};
// Bone translation: setup position plus the keyed offset (already scaled).
struct TranslateTimeline {
  int bone = 0;
  std::vector<Key> keys;
};
// Bone scale: setup scale times the keyed factors.
struct ScaleTimeline {
  int bone = 0;
  std::vector<Key> keys;
};
// Slot attachment by name; an empty name empties the slot.
struct AttachmentTimeline {
  int slot = 0;
  struct Frame {
    double time = 0;
    std::string name;
  };
  std::vector<Frame> frames;
};
// Slot colour with alpha.
struct ColorTimeline {
  int slot = 0;
  struct Frame {
    double time = 0;
    Rgba color;
    Curve curve = Curve::Linear;
  };
  std::vector<Frame> frames;
};
// Slot alpha alone.
struct AlphaTimeline {
  int slot = 0;
  std::vector<Key> keys;  // x: the alpha
};

// An event keyed at a time, with its values.
struct Event {
  double time = 0;
  std::string name;
  int int_value = 0;
  double float_value = 0;
  std::string string_value;
};

class Animation {
 public:
  explicit Animation(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  // The time of the last key of any timeline or event (seconds).
  double duration() const { return duration_; }

  std::vector<RotateTimeline> rotate;
  std::vector<TranslateTimeline> translate;
  std::vector<ScaleTimeline> scale;
  std::vector<AttachmentTimeline> attachment;
  std::vector<ColorTimeline> color;
  std::vector<AlphaTimeline> alpha;
  std::vector<Event> events;  // by time

  // Recomputes the duration from the keys (after timelines were filled).
  void finish();
  // Poses the skeleton at time (seconds into the animation, 0..duration).
  void apply(Skeleton& skeleton, double time) const;
  // Appends to out the events whose time t lies in last < t <= time.
  // A last of -1 (before the start) includes the events at 0.
  void collect_events(double last, double time, std::vector<const Event*>& out) const;

 private:
  std::string name_;
  double duration_ = 0;
};

}  // namespace engine::skeleton
