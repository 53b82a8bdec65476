#include "engine/skeleton/animation_state.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/skeleton/skeleton.h"

namespace engine::skeleton {

namespace {
// Tracks are few; a larger index is a caller's mistake, not a reason to allocate.
constexpr int kMaxTracks = 64;
// Hand-overs one apply may make on a track (ends that set zero-length animations again and
// again would otherwise never let the apply finish).
constexpr int kMaxHandovers = 32;

bool valid_track(int track) { return track >= 0 && track < kMaxTracks; }
}  // namespace

AnimationState::AnimationState(std::shared_ptr<SkeletonData> data) : data_(std::move(data)) {
  if (!data_) data_ = std::make_shared<SkeletonData>();
}

AnimationState::Track& AnimationState::track_at(int track) {
  if (static_cast<size_t>(track) >= tracks_.size()) tracks_.resize(track + 1);
  return tracks_[track];
}

EntryPtr AnimationState::current(int track) const {
  if (!valid_track(track) || static_cast<size_t>(track) >= tracks_.size()) return nullptr;
  return tracks_[track].current;
}

EntryPtr AnimationState::make_entry(int track, std::shared_ptr<const Animation> animation,
                                    bool loop) {
  auto e = std::make_shared<TrackEntry>();
  e->animation_ = std::move(animation);
  e->track_ = track;
  e->loop_ = loop;
  return e;
}

void AnimationState::notify(const EntryFn& fn, TrackEntry& entry, const char* label) {
  if (fn) guarded(label, [&] { fn(entry); });
}

void AnimationState::drop_queue(int track) {
  auto queue = std::move(track_at(track).queue);
  track_at(track).queue.clear();
  for (auto& e : queue) e->ended_ = true;
}

void AnimationState::begin(int track, const EntryPtr& entry) {
  track_at(track).current = entry;
  entry->started_ = true;
  notify(on_start_, *entry, "skeleton start listener");
}

bool AnimationState::end(int track, const EntryPtr& entry) {
  if (!entry->ended_) {
    entry->ended_ = true;
    notify(on_end_, *entry, "skeleton end listener");
  }
  return current(track) == entry;
}

void AnimationState::advance_queue(int track, const EntryPtr& gone, double overshoot) {
  Track& t = track_at(track);
  if (t.current != gone) return;
  if (t.queue.empty()) {
    t.current = nullptr;
    return;
  }
  EntryPtr next = t.queue.front();
  t.queue.pop_front();
  next->track_time_ = overshoot;
  begin(track, next);
}

EntryPtr AnimationState::set_animation(int track, std::string_view name, bool loop) {
  return set_animation(track, data_->find_animation(name), loop);
}

EntryPtr AnimationState::set_animation(int track, std::shared_ptr<const Animation> animation,
                                       bool loop) {
  if (!animation || !valid_track(track)) return nullptr;
  EntryPtr entry = make_entry(track, std::move(animation), loop);
  drop_queue(track);
  EntryPtr old = track_at(track).current;
  if (old && !end(track, old)) {
    // The ending entry's listener put something else on the track: that choice stands.
    entry->ended_ = true;
    return entry;
  }
  begin(track, entry);
  return entry;
}

EntryPtr AnimationState::add_animation(int track, std::string_view name, bool loop, double delay) {
  return add_animation(track, data_->find_animation(name), loop, delay);
}

EntryPtr AnimationState::add_animation(int track, std::shared_ptr<const Animation> animation,
                                       bool loop, double delay) {
  if (!animation || !valid_track(track)) return nullptr;
  EntryPtr entry = make_entry(track, std::move(animation), loop);
  if (!std::isfinite(delay) || delay < 0) delay = 0;
  entry->delay_ = delay;
  Track& t = track_at(track);
  if (!t.current) {
    begin(track, entry);
    return entry;
  }
  // Hand-over time, in the predecessor's own track time.
  const EntryPtr& prev = t.queue.empty() ? t.current : t.queue.back();
  double d = prev->animation_->duration();
  double base = d;
  if (prev == t.current && prev->loop_ && d > 0)
    base = d * (std::floor(prev->track_time_ / d) + 1);  // the end of the loop in progress
  entry->start_at_ = base + delay;
  t.queue.push_back(entry);
  return entry;
}

void AnimationState::clear_track(int track) {
  if (!valid_track(track) || static_cast<size_t>(track) >= tracks_.size()) return;
  drop_queue(track);
  EntryPtr old = tracks_[track].current;
  if (!old) return;
  // What the end listener queues here follows at once on the emptied track.
  if (end(track, old)) advance_queue(track, old, 0);
}

void AnimationState::clear_tracks() {
  for (int i = 0; i < static_cast<int>(tracks_.size()); ++i) clear_track(i);
}

void AnimationState::update(double dt) {
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  for (auto& t : tracks_)
    if (t.current) t.current->track_time_ += dt;
}

void AnimationState::apply(Skeleton& skeleton) {
  for (int i = 0; i < static_cast<int>(tracks_.size()); ++i) apply_track(i, skeleton);
}

void AnimationState::apply_track(int track, Skeleton& skeleton) {
  for (int round = 0; round < kMaxHandovers; ++round) {
    EntryPtr cur = track_at(track).current;
    if (!cur) return;
    const Animation& anim = *cur->animation_;
    const double d = anim.duration();
    const double t = cur->track_time_;
    const double last = cur->last_time_;
    const bool looping = cur->loop_ && d > 0;

    // Pose.
    double local = looping ? std::fmod(t, d) : std::min(t, d);
    anim.apply(skeleton, local);

    // Events passed since the last apply, then completed plays.
    auto& ev = scratch_events_;
    ev.clear();
    int plays_done = 0;
    if (looping) {
      double last_loops = last < 0 ? 0 : std::floor(last / d);
      double loops = std::floor(t / d);
      double last_local = last < 0 ? -1 : std::fmod(last, d);
      if (loops > last_loops) {
        anim.collect_events(last_local, d, ev);
        anim.collect_events(-1, local, ev);
        plays_done = 1;
      } else {
        anim.collect_events(last_local, local, ev);
      }
    } else {
      anim.collect_events(last, local, ev);
      plays_done = (t >= d && last < d) ? 1 : 0;
    }
    cur->last_time_ = t;
    // A copy, as a listener may apply again; cur keeps the events' animation alive.
    std::vector<const Event*> fired;
    if (!ev.empty()) fired = ev;
    for (const Event* e : fired) {
      if (current(track) != cur) break;
      if (on_event_) {
        EventFired f{e->name, e->int_value, e->float_value, e->string_value, e->time};
        guarded("skeleton event listener", [&] { on_event_(*cur, f); });
      }
    }
    if (current(track) != cur) continue;
    if (plays_done) notify(on_complete_, *cur, "skeleton complete listener");
    if (current(track) != cur) continue;

    // Hand-over to a queued entry, or the end of a single play.
    Track& tr = track_at(track);
    if (!tr.queue.empty()) {
      double at = tr.queue.front()->start_at_;
      if (t < at) return;
      if (end(track, cur)) advance_queue(track, cur, t - at);
      continue;
    }
    if (!cur->loop_ && t >= d) {
      if (end(track, cur)) advance_queue(track, cur, 0);
      // Whatever the end listener started is posed in the next round.
      continue;
    }
    return;
  }
}

}  // namespace engine::skeleton
