#pragma once
// Property tweens ("transitions") on anything that exposes numeric properties by name.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// Something whose numeric properties can be read and written by name.
class PropertyTarget {
 public:
  virtual ~PropertyTarget() = default;
  // The property's value, or nothing when the target has no such property.
  virtual std::optional<double> get_property(std::string_view name) const = 0;
  // Sets the property; false when the target has no such property.
  virtual bool set_property(std::string_view name, double value) = 0;
};

struct TweenParams {
  std::vector<std::pair<std::string, double>> props;  // the values to tween to (or from)
  double time = 500;                                   // ms per iteration
  double delay = 0;                                    // ms before the start
  std::string easing = "linear";
  int iterations = 1;  // -1 (or 0): for ever
  bool yoyo = false;   // every other iteration runs backwards
  std::string tag;
  std::string label = "transition";
  std::function<void()> on_start, on_complete, on_cancel, on_repeat, on_update;
};

namespace detail {
struct TweenRecord;
}

// A handle to a tween; copies share it; acting on a finished one does nothing.
class Tween {
 public:
  Tween() = default;
  // True while the tween has yet to complete and was not cancelled.
  bool active() const;
  bool paused() const;
  explicit operator bool() const { return rec_ != nullptr; }
  bool operator==(const Tween& o) const { return rec_ == o.rec_; }

 private:
  friend class Tweens;
  explicit Tween(std::shared_ptr<detail::TweenRecord> r) : rec_(std::move(r)) {}
  std::shared_ptr<detail::TweenRecord> rec_;
};

class Tweens {
 public:
  // Tweens the target's properties from their current values to params.props.
  Tween to(std::weak_ptr<PropertyTarget> target, TweenParams params);
  // Tweens from params.props to the values the properties have when it starts.
  Tween from(std::weak_ptr<PropertyTarget> target, TweenParams params);
  // Cancels; runs on_cancel; never runs on_complete. False when not active.
  bool cancel(const Tween& t);
  bool pause(const Tween& t);
  bool resume(const Tween& t);
  void cancel_tag(const std::string& tag);
  void pause_tag(const std::string& tag);
  void resume_tag(const std::string& tag);
  // Every tween of a target; notify=false skips on_cancel (the target is being destroyed).
  void cancel_target(const PropertyTarget* target, bool notify = true);
  void pause_target(const PropertyTarget* target);
  void resume_target(const PropertyTarget* target);
  void cancel_all();
  // Advances every tween to time now_ms (the frame loop calls this once a frame).
  void step(double now_ms, uint64_t frame_index);
  size_t count() const;
  // Time source and frame index used when starting; the engine sets them.
  std::function<double()> now;
  std::function<uint64_t()> frame;

 private:
  Tween add(std::weak_ptr<PropertyTarget> target, TweenParams params, bool from);
  std::vector<std::shared_ptr<detail::TweenRecord>> list_;
};

}  // namespace engine
