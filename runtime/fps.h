#pragma once
// The frame-rate meter: one yellow line with the current rate and the lowest of the last 30.
#include <array>
#include <memory>
#include <string>

#include "engine/display/display.h"

namespace runtime::fps {

class PerformanceOutput {
 public:
  // The one meter, made on the first call; it counts every frame from then on.
  static PerformanceOutput& new_();
  // The meter's text now ("FPS: 60 (min: 2)").
  const std::string& framerate() const { return text_; }
  // Measures one frame at time_ms since the app started.
  void frame(double time_ms);
  // The meter's group with its text (gone once its holder removed it).
  engine::Handle<engine::Group> group() const { return group_; }

 private:
  friend struct Maker;
  PerformanceOutput() = default;
  std::array<int, 30> samples_{};
  int filled_ = 0;
  int next_ = 0;
  double previous_ = 0;
  std::string text_ = "0";
  engine::Handle<engine::Group> group_;
  engine::Handle<engine::Text> label_;
};

}  // namespace runtime::fps
