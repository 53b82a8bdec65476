#pragma once
// The engine's heart: the clock, the frame loop and its fixed order, and the services of the
// running engine. Everything runs on the main thread; post() is the only entry from others.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/events.h"
#include "engine/core/random.h"
#include "engine/core/timers.h"
#include "engine/core/tweens.h"

namespace engine {

// The steps of one frame, in the order they run.
enum class Phase {
  Input,        // touch, key and system events
  Completions,  // finished web requests and other posted completions
  Timers,
  Physics,      // the fixed step, then its buffered contact events
  EnterFrame,   // per-frame listeners
  Tweens,
  Particles,
  Render,
  Count
};

struct FrameInfo {
  double time_ms = 0;
  double delta_ms = 0;
  uint64_t frame = 0;
};

using PhaseFn = std::function<void(const FrameInfo&)>;

class Engine {
 public:
  static constexpr double kFrameMs = 1000.0 / 60.0;

  // The running engine (made on first use, with a manual clock).
  static Engine& get();
  // Replaces the running engine with a new one: manual clock for tests, real clock for the app.
  // Services of the old engine are destroyed first, newest first.
  static Engine& reset(bool manual_clock = true);

  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine();

  Clock& clock() { return *clock_; }
  // The manual clock, or nullptr when the engine runs on real time.
  ManualClock* manual_clock() { return manual_; }
  double now_ms() const { return clock_->now_ms(); }
  double epoch_seconds() const { return clock_->epoch_seconds(); }

  Timers& timers() { return timers_; }
  Tweens& tweens() { return tweens_; }
  Dispatcher& events() { return events_; }
  FrameListeners& frames() { return frames_; }
  Random& random() { return random_; }

  // Queues fn to run on the main thread in the next frame's completions step. Thread-safe.
  void post(std::function<void()> fn);
  // Adds a step to a phase of every frame; returns an id for remove_phase_hook.
  uint64_t add_phase_hook(Phase phase, PhaseFn fn);
  void remove_phase_hook(uint64_t id);

  // Runs one frame at the clock's current time.
  void run_frame();
  // Manual clock only: moves time forward by ms, running every frame (at 60 per second of
  // virtual time) that falls in between, then leaves the clock at the exact target time.
  void advance(double ms);
  // Index and time of the frame that runs now (or ran last).
  uint64_t frame_index() const { return frame_index_; }
  double frame_time_ms() const { return frame_time_; }
  // True while a frame is running.
  bool in_frame() const { return in_frame_; }

  // A service of this engine, made on first use and destroyed with the engine.
  template <class T>
  T& service() {
    auto it = services_.find(std::type_index(typeid(T)));
    if (it != services_.end()) return *static_cast<T*>(it->second.get());
    auto p = std::make_shared<T>();
    T& ref = *p;
    services_.emplace(std::type_index(typeid(T)), p);
    service_order_.push_back(p);
    return ref;
  }
  // The service when it exists, else nullptr (never makes one).
  template <class T>
  T* find_service() {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

 private:
  explicit Engine(bool manual);
  std::unique_ptr<Clock> clock_owner_;
  Clock* clock_ = nullptr;
  ManualClock* manual_ = nullptr;
  Timers timers_;
  Tweens tweens_;
  Dispatcher events_;
  FrameListeners frames_;
  Random random_;
  std::mutex post_mutex_;
  std::vector<std::function<void()>> posted_;
  struct Hook {
    uint64_t id;
    Phase phase;
    PhaseFn fn;
  };
  std::vector<Hook> hooks_;
  uint64_t next_hook_ = 0;
  uint64_t frame_index_ = 0;
  double frame_time_ = 0;
  double last_frame_time_ = 0;
  bool in_frame_ = false;
  std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
  std::vector<std::shared_ptr<void>> service_order_;
  void run_posted();
  void destroy_services();
};

// Shortcut for Engine::get().
inline Engine& engine() { return Engine::get(); }

}  // namespace engine
