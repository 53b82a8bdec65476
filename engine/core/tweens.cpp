/*
 * Moves numeric properties of a target over time, writing them by name through PropertyTarget. add
 * builds a shared record that the list and the Tween handles both hold; step then waits out the
 * delay, reads the property values once, and writes interpolated values each frame until the last
 * iteration ends. A record that is done stays in the list until the next step removes it, and its
 * parameters are cleared at once so that captured objects are freed. Callbacks may cancel or add
 * tweens, so loops that run them work on a copy of the list or re-check its size and the done
 * flag.
 */
#include "engine/core/tweens.h"

#include <algorithm>

#include "engine/core/easing.h"
#include "engine/core/log.h"

namespace engine {
namespace detail {
struct Prop {
  std::string name;
  double start = 0, end = 0;
};
struct TweenRecord {
  std::weak_ptr<PropertyTarget> target;
  // Only compared, never dereferenced: it still identifies the target's tweens when the weak
  // pointer can no longer be locked, as during the target's destruction.
  const PropertyTarget* raw = nullptr;
  TweenParams p;
  EasingFn ease = nullptr;
  bool from = false;
  std::vector<Prop> props;
  double created = 0;
  uint64_t created_frame = 0;
  double started_at = 0;  // time of the first iteration's start (after the delay)
  double paused_at = 0;
  bool started = false, done = false, paused = false;
  // Iterations completed so far; odd values run backwards under yoyo.
  int iteration = 0;
};
}  // namespace detail

bool Tween::active() const { return rec_ && !rec_->done; }
bool Tween::paused() const { return rec_ && rec_->paused; }

Tween Tweens::to(std::weak_ptr<PropertyTarget> target, TweenParams params) {
  return add(std::move(target), std::move(params), false);
}

Tween Tweens::from(std::weak_ptr<PropertyTarget> target, TweenParams params) {
  return add(std::move(target), std::move(params), true);
}

Tween Tweens::add(std::weak_ptr<PropertyTarget> target, TweenParams params, bool from) {
  auto r = std::make_shared<detail::TweenRecord>();
  auto locked = target.lock();
  r->raw = locked.get();
  r->target = std::move(target);
  // The easing name must be read before params is moved from on the next line.
  r->ease = easing_by_name(params.easing);
  r->p = std::move(params);
  r->from = from;
  r->created = now ? now() : 0;
  r->created_frame = frame ? frame() : 0;
  // A target that is already gone gives a handle that names a tween but is inactive.
  if (!locked) r->done = true;
  list_.push_back(r);
  return Tween(r);
}

bool Tweens::cancel(const Tween& t) {
  if (!t.active()) return false;
  auto& r = *t.rec_;
  // Marked done and emptied before on_cancel runs, so a second cancel from inside that callback
  // returns false.
  r.done = true;
  auto cb = std::move(r.p.on_cancel);
  r.p = TweenParams{};
  if (cb) guarded("transition.onCancel", cb);
  return true;
}

bool Tweens::pause(const Tween& t) {
  if (!t.active() || t.rec_->paused) return false;
  t.rec_->paused = true;
  t.rec_->paused_at = now ? now() : 0;
  return true;
}

bool Tweens::resume(const Tween& t) {
  if (!t.active() || !t.rec_->paused) return false;
  double d = (now ? now() : 0) - t.rec_->paused_at;
  t.rec_->paused = false;
  // Shifting both times by the length of the pause hides it from step: paused at 300 and resumed
  // at 1000, both move by 700 and the progress is the same as at 300.
  t.rec_->created += d;
  t.rec_->started_at += d;
  return true;
}

void Tweens::cancel_tag(const std::string& tag) {
  // on_cancel may add tweens, which can reallocate list_ during the loop.
  auto copy = list_;
  for (auto& r : copy)
    if (!r->done && r->p.tag == tag) cancel(Tween(r));
}
void Tweens::pause_tag(const std::string& tag) {
  for (auto& r : list_)
    if (r->p.tag == tag) pause(Tween(r));
}
void Tweens::resume_tag(const std::string& tag) {
  for (auto& r : list_)
    if (r->p.tag == tag) resume(Tween(r));
}

void Tweens::cancel_target(const PropertyTarget* target, bool notify) {
  auto copy = list_;
  for (auto& r : copy) {
    if (r->done || r->raw != target) continue;
    if (notify) {
      cancel(Tween(r));
    } else {
      r->done = true;
      r->p = TweenParams{};
    }
  }
}
void Tweens::pause_target(const PropertyTarget* target) {
  for (auto& r : list_)
    if (r->raw == target) pause(Tween(r));
}
void Tweens::resume_target(const PropertyTarget* target) {
  for (auto& r : list_)
    if (r->raw == target) resume(Tween(r));
}

void Tweens::cancel_all() {
  auto copy = list_;
  for (auto& r : copy) {
    // Marks the records directly instead of calling cancel, so no on_cancel runs here.
    r->done = true;
    r->p = TweenParams{};
  }
  list_.clear();
}

size_t Tweens::count() const {
  return static_cast<size_t>(
      std::count_if(list_.begin(), list_.end(), [](auto& r) { return !r->done; }));
}

namespace {
void apply(detail::TweenRecord& r, PropertyTarget& t, double p, bool backwards) {
  // Going backwards mirrors the progress before easing: with linear easing from 0 to 100, p = 0.25
  // writes 75.
  double e = r.ease(backwards ? 1 - p : p);
  for (auto& pr : r.props) t.set_property(pr.name, pr.start + (pr.end - pr.start) * e);
}

void finish(detail::TweenRecord& r) {
  r.done = true;
  auto cb = std::move(r.p.on_complete);
  // Copied because the reset below also clears the label.
  auto label = r.p.label;
  r.p = TweenParams{};
  if (cb) guarded(label + ".onComplete", cb);
}
}  // namespace

void Tweens::step(double now_ms, uint64_t frame_index) {
  // Tweens added while stepping start on the next frame.
  size_t n = list_.size();
  // The second bound matters when a callback empties the list through cancel_all.
  for (size_t i = 0; i < n && i < list_.size(); ++i) {
    auto r = list_[i];
    if (r->done || r->paused || r->created_frame >= frame_index) continue;
    auto target = r->target.lock();
    if (!target) {
      r->done = true;
      r->p = TweenParams{};
      continue;
    }
    double begin = r->created + std::max(0.0, r->p.delay);
    if (now_ms < begin) continue;
    if (!r->started) {
      r->started = true;
      // Uses the planned start, not now_ms, so a late frame does not lengthen the tween.
      r->started_at = begin;
      // Current values are read only now, after the delay, so changes made while waiting are taken
      // into account; names the target lacks are skipped.
      for (auto& [name, value] : r->p.props) {
        auto cur = target->get_property(name);
        if (!cur) continue;
        if (r->from) {
          r->props.push_back({name, value, *cur});
          // Puts the target at its starting value before on_start can look at it.
          target->set_property(name, value);
        } else {
          r->props.push_back({name, *cur, value});
        }
      }
      if (r->p.on_start) guarded(r->p.label + ".onStart", r->p.on_start);
      if (r->done) continue;
    }
    double dur = std::max(0.0, r->p.time);
    bool forever = r->p.iterations <= 0;
    // Walk through every iteration boundary that this frame passed.
    for (;;) {
      // With 500 ms iterations started at 1000 and now at 2200, iterations 0 and 1 are each
      // applied at p = 1, then iteration 2 at 0.4, so no on_repeat is lost.
      double it_start = r->started_at + dur * r->iteration;
      double p = dur <= 0 ? 1.0 : std::min(1.0, (now_ms - it_start) / dur);
      bool backwards = r->p.yoyo && (r->iteration % 2 == 1);
      apply(*r, *target, p, backwards);
      if (r->p.on_update) guarded(r->p.label + ".onUpdate", r->p.on_update);
      if (r->done) break;
      if (p < 1.0) break;
      r->iteration++;
      if (!forever && r->iteration >= r->p.iterations) {
        finish(*r);
        break;
      }
      if (r->p.on_repeat) guarded(r->p.label + ".onRepeat", r->p.on_repeat);
      // With zero duration p is always 1, so an endless tween would never leave this loop; it does
      // one iteration per frame instead.
      if (r->done || dur <= 0) break;
    }
  }
  std::erase_if(list_, [](auto& r) { return r->done; });
}

}  // namespace engine
