/*
 * Owns the single running engine and drives its frames. Each frame fixes one time, then runs
 * hooks, posted functions, timers, frame listeners and tweens in a set order; with a manual clock,
 * advance steps through the frames that fall due. Before an engine is replaced, its services and
 * listeners are torn down.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {
namespace {
std::unique_ptr<Engine>& current() {
  static std::unique_ptr<Engine> e;
  return e;
}
}  // namespace

Engine& Engine::get() {
  if (!current()) current().reset(new Engine(true));
  return *current();
}

Engine& Engine::reset(bool manual_clock) {
  // Runs while the old engine is still current, so a service destructor that calls get() reaches
  // it and not a fresh engine.
  if (current()) current()->destroy_services();
  current().reset();
  current().reset(new Engine(manual_clock));
  return *current();
}

Engine::Engine(bool manual) {
  if (manual) {
    auto m = std::make_unique<ManualClock>();
    manual_ = m.get();
    clock_owner_ = std::move(m);
  } else {
    clock_owner_ = std::make_unique<RealClock>();
  }
  clock_ = clock_owner_.get();
  // Within a frame this gives timers and tweens the frame's own time, however long the callbacks
  // take.
  timers_.now = [this] { return in_frame_ ? frame_time_ : clock_->now_ms(); };
  tweens_.now = timers_.now;
  tweens_.frame = [this] { return frame_index_; };
  // Runs on a manual clock start from the same seed each time.
  random_.seed(static_cast<uint64_t>(manual ? 1 : clock_->epoch_seconds()));
}

Engine::~Engine() { destroy_services(); }

void Engine::destroy_services() {
  // Newest first: a later service may hold on to an earlier one.
  while (!service_order_.empty()) {
    auto p = std::move(service_order_.back());
    service_order_.pop_back();
    for (auto it = services_.begin(); it != services_.end(); ++it)
      if (it->second == p) {
        // The map's reference must go too, or p.reset() below would not let go of the last one
        // held here.
        services_.erase(it);
        break;
      }
    p.reset();
  }
  timers_.cancel_all();
  tweens_.cancel_all();
  frames_.clear();
  events_.clear();
  hooks_.clear();
}

void Engine::post(std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(post_mutex_);
  posted_.push_back(std::move(fn));
}

uint64_t Engine::add_phase_hook(Phase phase, PhaseFn fn) {
  hooks_.push_back({++next_hook_, phase, std::move(fn)});
  return next_hook_;
}

void Engine::remove_phase_hook(uint64_t id) {
  std::erase_if(hooks_, [id](const Hook& h) { return h.id == id; });
}

void Engine::run_posted() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> lock(post_mutex_);
    // Taking the batch out lets the functions run without the lock, so one may post again; that
    // one waits for the next frame.
    batch.swap(posted_);
  }
  for (auto& fn : batch) guarded("completion", fn);
}

void Engine::run_frame() {
  if (in_frame_) return;
  in_frame_ = true;
  ++frame_index_;
  frame_time_ = clock_->now_ms();
  FrameInfo info{frame_time_, frame_index_ == 1 ? kFrameMs : frame_time_ - last_frame_time_,
                 frame_index_};
  last_frame_time_ = frame_time_;
  // A hook added by another hook first runs in a later walk; one removed during its own phase
  // still runs in that walk.
  auto run_hooks = [&](Phase ph) {
    // A hook may add or remove hooks: walk a copy.
    auto copy = hooks_;
    for (auto& h : copy)
      if (h.phase == ph) guarded("frame", [&] { h.fn(info); });
  };
  run_hooks(Phase::Input);
  run_posted();
  run_hooks(Phase::Completions);
  timers_.fire_due(frame_time_, frame_index_);
  run_hooks(Phase::Timers);
  run_hooks(Phase::Physics);
  frames_.run(FrameEvent{info.time_ms, info.delta_ms, info.frame});
  run_hooks(Phase::EnterFrame);
  tweens_.step(frame_time_, frame_index_);
  run_hooks(Phase::Tweens);
  run_hooks(Phase::Particles);
  run_hooks(Phase::Render);
  in_frame_ = false;
}

void Engine::advance(double ms) {
  if (!manual_ || !(ms > 0)) return;
  // Whole ticks: a step of 1000/60 ms is one frame, every time.
  constexpr double kMaxMs = 1e12;  // about 31 years of virtual time in one call
  auto step = static_cast<int64_t>(std::llround(std::min(ms, kMaxMs) * ManualClock::kTicksPerMs));
  // From tick 2500, 10 ms is 600 ticks: the target is 3100, one frame runs at 3000, and the clock
  // rests at 3100.
  const int64_t target = manual_->ticks() + step;
  // Frames fall on the multiples of kTicksPerFrame.
  for (int64_t t = (manual_->ticks() / ManualClock::kTicksPerFrame + 1) * ManualClock::kTicksPerFrame;
       t <= target; t += ManualClock::kTicksPerFrame) {
    manual_->set_ticks(t);
    run_frame();
  }
  manual_->set_ticks(target);
}

}  // namespace engine
