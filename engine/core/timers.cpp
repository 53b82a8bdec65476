/*
 * Keeps armed timers as shared records that both the list and the Timer handles point to, so a
 * handle can still be read after its record has left the list. Arming sets a due time from the
 * clock in now, and fire_due later runs what is due at the time it is given, so both must use the
 * same time base. Cancelling only marks a record as done; the mark is what the other methods
 * check, and prune drops such records at the end of fire_due.
 */
#include "engine/core/timers.h"

#include <algorithm>
#include <limits>

#include "engine/core/log.h"

namespace engine {
namespace detail {
struct TimerRecord {
  TimerCallback fn;
  double delay = 0;
  double due = 0;
  double remaining = 0;  // while paused
  int iterations = 1;
  int fired = 0;
  bool done = false;
  bool paused = false;
  uint64_t seq = 0;
  // The largest value stands for "not fired yet", so the once-per-frame check does not hold back a
  // first firing.
  uint64_t last_frame = std::numeric_limits<uint64_t>::max();
  std::string tag;
  std::string label;
};
}  // namespace detail

bool Timer::active() const { return rec_ && !rec_->done; }
bool Timer::has_fired() const { return rec_ && rec_->fired > 0; }
int Timer::fire_count() const { return rec_ ? rec_->fired : 0; }
bool Timer::paused() const { return rec_ && rec_->paused; }

Timer Timers::schedule(double delay_ms, TimerCallback fn, int iterations, std::string tag,
                       std::string label) {
  auto r = std::make_shared<detail::TimerRecord>();
  r->fn = std::move(fn);
  r->delay = std::max(0.0, delay_ms);
  r->due = (now ? now() : 0.0) + r->delay;
  r->iterations = iterations;
  r->seq = ++seq_;
  r->tag = std::move(tag);
  r->label = std::move(label);
  list_.push_back(r);
  return Timer(r);
}

Timer Timers::after(double delay_ms, std::function<void()> fn, std::string tag) {
  return schedule(
      delay_ms, [f = std::move(fn)](TimerEvent&) { f(); }, 1, std::move(tag));
}

bool Timers::cancel(const Timer& t) {
  if (!t.active()) return false;
  t.rec_->done = true;
  // Dropping the callback frees what it captured even while handles keep the record alive.
  t.rec_->fn = nullptr;
  return true;
}

void Timers::cancel_tag(const std::string& tag) {
  for (auto& r : list_)
    if (!r->done && r->tag == tag) cancel(Timer(r));
}

void Timers::cancel_all() {
  for (auto& r : list_) cancel(Timer(r));
  list_.clear();
}

bool Timers::pause(const Timer& t) {
  if (!t.active() || t.rec_->paused) return false;
  t.rec_->paused = true;
  // due goes stale during a pause, so the time left is kept instead: due 500, paused at 300,
  // leaves 200, and resuming at 1000 makes it due at 1200.
  t.rec_->remaining = std::max(0.0, t.rec_->due - (now ? now() : 0.0));
  return true;
}

bool Timers::resume(const Timer& t) {
  if (!t.active() || !t.rec_->paused) return false;
  t.rec_->paused = false;
  t.rec_->due = (now ? now() : 0.0) + t.rec_->remaining;
  return true;
}

void Timers::pause_tag(const std::string& tag) {
  for (auto& r : list_)
    if (r->tag == tag) pause(Timer(r));
}

void Timers::resume_tag(const std::string& tag) {
  for (auto& r : list_)
    if (r->tag == tag) resume(Timer(r));
}

void Timers::set_delay(const Timer& t, double delay_ms) {
  if (!t.active()) return;
  double d = std::max(0.0, delay_ms);
  // Moves the pending firing by the difference, so time already waited still counts: from 100 to
  // 250 ms, a running timer due at 400 becomes due at 550.
  t.rec_->due += d - t.rec_->delay;
  t.rec_->delay = d;
}

double Timers::remaining(const Timer& t) const {
  if (!t.active()) return 0;
  if (t.rec_->paused) return t.rec_->remaining;
  return std::max(0.0, t.rec_->due - (now ? now() : 0.0));
}

size_t Timers::count() const {
  return static_cast<size_t>(
      std::count_if(list_.begin(), list_.end(), [](auto& r) { return !r->done; }));
}

std::vector<TimerInfo> Timers::list() const {
  std::vector<TimerInfo> out;
  for (const auto& r : list_) {
    if (r->done) continue;
    out.push_back({r->seq, r->label, r->tag, r->delay, remaining(Timer(r)), r->iterations,
                   r->fired, r->paused});
  }
  return out;
}

void Timers::prune() {
  std::erase_if(list_, [](auto& r) { return r->done; });
}

void Timers::fire_due(double now_ms, uint64_t frame_index) {
  constexpr double eps = 1e-6;
  // The list is searched afresh for each firing, because a callback may arm, cancel or clear
  // timers.
  for (;;) {
    // The earliest due timer; ties keep the order of arming. A repeating timer fires at most
    // once per frame, so a 0 ms repeat cannot spin.
    detail::TimerRecord* best = nullptr;
    // Shares ownership of the chosen record, so best stays valid if the callback empties the list.
    std::shared_ptr<detail::TimerRecord> keep;
    for (auto& r : list_) {
      if (r->done || r->paused || r->due > now_ms + eps || r->last_frame == frame_index) continue;
      if (!best || r->due < best->due || (r->due == best->due && r->seq < best->seq)) {
        best = r.get();
        keep = r;
      }
    }
    if (!best) break;
    best->fired++;
    best->last_frame = frame_index;
    bool last = best->iterations > 0 && best->fired >= best->iterations;
    double delay = best->delay;
    TimerEvent ev{Timer(keep), best->fired, now_ms, &delay};
    // The callback runs from a local function object, so a timer that cancels itself clears only
    // the stored one.
    TimerCallback fn = last ? std::move(best->fn) : best->fn;
    // Set before the call, so during its last firing the timer already reads as inactive.
    if (last) best->done = true;
    if (fn) guarded(best->label, [&] { fn(ev); });
    if (!best->done) {
      best->delay = std::max(0.0, delay);
      // Counts from the old due time, not from now, so lateness does not add up: due 100 with
      // delay 100, fired at 116, is next due at 200.
      best->due += best->delay;
      // A timer that fell far behind does not make up every missed firing.
      if (best->due < now_ms - best->delay) best->due = now_ms;
    }
  }
  prune();
}

}  // namespace engine
