#pragma once
// Time sources: the real clock of the desktop app and the manual clock that tests drive.
#include <cstdint>

namespace engine {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since the engine started.
  virtual double now_ms() const = 0;
  // Seconds since the Unix epoch, as a float.
  virtual double epoch_seconds() const = 0;
};

// Wall-clock time.
class RealClock : public Clock {
 public:
  RealClock();
  double now_ms() const override;
  double epoch_seconds() const override;

 private:
  int64_t start_ns_;
};

// Time that moves only when told to. Its epoch is settable so that "a day later" is one call.
// Time is counted in whole ticks of 1/60 ms, so a frame of 1000/60 ms is exactly 1000 ticks and
// stepping frame by frame never drifts against the frame grid.
class ManualClock : public Clock {
 public:
  static constexpr int64_t kTicksPerMs = 60;
  static constexpr int64_t kTicksPerFrame = 1000;

  explicit ManualClock(double epoch_start = 1767225600.0) : epoch_start_(epoch_start) {}
  double now_ms() const override { return static_cast<double>(ticks_) / kTicksPerMs; }
  double epoch_seconds() const override { return epoch_start_ + now_ms() / 1000.0; }
  int64_t ticks() const { return ticks_; }
  // Moves the clock (used by the frame loop, which runs the frames in between).
  void set_ticks(int64_t ticks) { ticks_ = ticks; }
  // Shifts the epoch without running frames (a clock set forward or back by the user).
  void shift_epoch(double seconds) { epoch_start_ += seconds; }
  void set_epoch(double epoch_now) { epoch_start_ = epoch_now - now_ms() / 1000.0; }

 private:
  int64_t ticks_ = 0;
  double epoch_start_;
};

}  // namespace engine
