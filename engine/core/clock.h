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
class ManualClock : public Clock {
 public:
  explicit ManualClock(double epoch_start = 1767225600.0) : epoch_start_(epoch_start) {}
  double now_ms() const override { return now_ms_; }
  double epoch_seconds() const override { return epoch_start_ + now_ms_ / 1000.0; }
  // Moves the clock (used by the frame loop, which runs the frames in between).
  void set_now_ms(double ms) { now_ms_ = ms; }
  // Shifts the epoch without running frames (a clock set forward or back by the user).
  void shift_epoch(double seconds) { epoch_start_ += seconds; }
  void set_epoch(double epoch_now) { epoch_start_ = epoch_now - now_ms_ / 1000.0; }

 private:
  double now_ms_ = 0;
  double epoch_start_;
};

}  // namespace engine
