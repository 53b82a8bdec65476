#pragma once
// One-shot and repeating timers on the frame clock.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

namespace detail {
struct TimerRecord;
}

// A handle to an armed timer. Copies share the timer; a finished or cancelled timer stays
// readable (has_fired, active) but acting on it does nothing.
class Timer {
 public:
  Timer() = default;
  // True while the timer can still fire.
  bool active() const;
  // True once the timer's callback has run at least once.
  bool has_fired() const;
  // How many times the callback has run.
  int fire_count() const;
  // True while paused.
  bool paused() const;
  // True when the handle names a timer (even a finished one).
  explicit operator bool() const { return rec_ != nullptr; }
  bool operator==(const Timer& o) const { return rec_ == o.rec_; }

 private:
  friend class Timers;
  explicit Timer(std::shared_ptr<detail::TimerRecord> r) : rec_(std::move(r)) {}
  std::shared_ptr<detail::TimerRecord> rec_;
};

// What a timer's callback receives.
struct TimerEvent {
  Timer timer;
  int count = 0;          // 1 on the first call
  double time_ms = 0;     // the frame's time
  double* delay_ms = nullptr;  // a repeating timer may change its own delay from its callback
};

using TimerCallback = std::function<void(TimerEvent&)>;

// One running timer as a listing shows it.
struct TimerInfo {
  uint64_t id = 0;  // counts up in the order of arming
  std::string label, tag;
  double delay_ms = 0, remaining_ms = 0;
  int iterations = 1;  // 0 or negative: forever
  int fired = 0;
  bool paused = false;
};

class Timers {
 public:
  // Arms a timer: fires after delay_ms, iterations times (0 or negative: forever).
  Timer schedule(double delay_ms, TimerCallback fn, int iterations = 1, std::string tag = {},
                 std::string label = "timer");
  // Convenience for a one-shot with no arguments.
  Timer after(double delay_ms, std::function<void()> fn, std::string tag = {});
  // Cancels a timer; false when it was not active.
  bool cancel(const Timer& t);
  void cancel_tag(const std::string& tag);
  void cancel_all();
  bool pause(const Timer& t);
  bool resume(const Timer& t);
  void pause_tag(const std::string& tag);
  void resume_tag(const std::string& tag);
  // Changes the delay of a timer; it applies from its next firing.
  void set_delay(const Timer& t, double delay_ms);
  // Milliseconds left until the timer's next firing (0 when inactive).
  double remaining(const Timer& t) const;
  // Fires every due timer at time now_ms, in due order (the frame loop calls this).
  void fire_due(double now_ms, uint64_t frame_index);
  // Number of active timers.
  size_t count() const;
  // The active timers, in the order they were armed.
  std::vector<TimerInfo> list() const;
  // Time source used when arming; the engine sets it.
  std::function<double()> now;

 private:
  std::vector<std::shared_ptr<detail::TimerRecord>> list_;
  uint64_t seq_ = 0;
  void prune();
};

}  // namespace engine
