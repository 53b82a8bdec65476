/*
 * Turns the time between frames into a rate and shows it with the lowest recent one. The first
 * request builds the meter, its text and a frame listener, which then feeds each frame's time to
 * the meter.
 */
#include "runtime/fps.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"

namespace runtime::fps {

// Makes the one meter (its constructor is private so nothing else makes a second).
struct Maker {
  static std::unique_ptr<PerformanceOutput> make() {
    return std::unique_ptr<PerformanceOutput>(new PerformanceOutput());
  }
};

namespace {
struct Module {
  std::unique_ptr<PerformanceOutput> meter;
  engine::ListenerId listener;
};
Module& mod() { return engine::engine().service<Module>(); }
}  // namespace

PerformanceOutput& PerformanceOutput::new_() {
  auto& m = mod();
  if (m.meter) return *m.meter;
  m.meter = Maker::make();
  auto group = engine::display::new_group(nullptr);
  group->name = "fps";
  engine::TextStyle st;
  st.font = "native.systemFontBold";
  st.size = 8;
  auto text = engine::display::new_text(group.get(), "0", 30, 0, st);
  text->set_fill_color(1, 1, 0);
  m.meter->group_ = group;
  m.meter->label_ = text;
  m.listener = engine::engine().frames().add(
      [](const engine::FrameEvent& e) {
        if (auto& meter = mod().meter) meter->frame(e.time_ms);
      },
      nullptr, "fps meter");
  return *m.meter;
}

void PerformanceOutput::frame(double time_ms) {
  const double gap = time_ms - previous_;
  previous_ = time_ms;
  // A gap of 16 ms gives 62; a gap of zero or less counts as 0 and avoids the division.
  const int rate = gap > 0 ? static_cast<int>(std::floor(1000.0 / gap)) : 0;
  samples_[next_] = rate;
  next_ = (next_ + 1) % 30;
  filled_ = std::min(30, filled_ + 1);
  // Until 30 frames have passed only the filled part is searched, so the initial zeros can't
  // become the minimum.
  const int minimum = *std::min_element(samples_.begin(), samples_.begin() + filled_);
  text_ = "FPS: " + std::to_string(rate) + " (min: " + std::to_string(minimum) + ")";
  if (auto t = label_.get()) t->set_text(text_);
}

}  // namespace runtime::fps
