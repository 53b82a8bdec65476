#pragma once
// Plays animations on numbered tracks over one SkeletonData; changes are immediate (no blend).
//
// A track has a current entry and a queue. update(dt) moves the current entries' clocks;
// apply(skeleton) poses the skeleton, reports the keyed events that playback passed, and then
// moves the tracks on: a queued entry takes over once the entry before it has played its
// duration, and a non-looping entry with nothing queued ends there (the track is cleared and
// the skeleton keeps its last pose). The end listener always runs while the ending entry is
// still its track's current entry. Listeners may set, queue or clear animations, on any track.
#include <any>
#include <deque>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/skeleton/animation.h"

namespace engine::skeleton {

class Skeleton;

class TrackEntry {
 public:
  const std::shared_ptr<const Animation>& animation() const { return animation_; }
  int track() const { return track_; }
  bool loop() const { return loop_; }
  // Seconds played since the entry started.
  double track_time() const { return track_time_; }
  // True once the entry ended, was replaced or was dropped from a queue.
  bool has_ended() const { return ended_; }
  // What the caller keeps on the entry (such as a function to run when it ends).
  std::any user_data;

 private:
  friend class AnimationState;
  std::shared_ptr<const Animation> animation_;
  int track_ = 0;
  bool loop_ = false;
  double delay_ = 0;
  double track_time_ = 0;
  double last_time_ = -1;  // track time of the last apply; -1 before the first
  double start_at_ = 0;    // for a queued entry: its predecessor's track time at take-over
  bool started_ = false;
  bool ended_ = false;
};

using EntryPtr = std::shared_ptr<TrackEntry>;

// An event that playback passed, with its values.
struct EventFired {
  std::string name;
  int int_value = 0;
  double float_value = 0;
  std::string string_value;
  double time = 0;
};

class AnimationState {
 public:
  using EntryFn = std::function<void(TrackEntry& entry)>;
  using EventFn = std::function<void(TrackEntry& entry, const EventFired& event)>;

  explicit AnimationState(std::shared_ptr<SkeletonData> data);

  const std::shared_ptr<SkeletonData>& data() const { return data_; }

  // Replaces what plays on the track; gives the new entry. An unknown name changes nothing and
  // gives nullptr. The replaced entry's end listener runs first; when that listener sets
  // something else on the track, the listener's choice stands and the entry given back never
  // starts.
  EntryPtr set_animation(int track, std::string_view name, bool loop);
  EntryPtr set_animation(int track, std::shared_ptr<const Animation> animation, bool loop);
  // Queues after the last entry of the track: it starts when that one has played its
  // duration (a looping one: the loop in progress) plus delay seconds. On an empty track it
  // starts at once. An unknown name changes nothing and gives nullptr.
  EntryPtr add_animation(int track, std::string_view name, bool loop, double delay = 0);
  EntryPtr add_animation(int track, std::shared_ptr<const Animation> animation, bool loop,
                         double delay = 0);
  // Ends the current entry (its end listener runs) and drops the queue; the pose stays.
  void clear_track(int track);
  void clear_tracks();
  // The track's current entry, or nullptr.
  EntryPtr current(int track) const;

  // Moves the current entries on by dt seconds (negative or not finite: 0).
  void update(double dt);
  // Poses the skeleton from the current entries, reports events and completes or ends entries.
  void apply(Skeleton& skeleton);

  void on_start(EntryFn fn) { on_start_ = std::move(fn); }
  void on_end(EntryFn fn) { on_end_ = std::move(fn); }
  // A play of the entry's animation came to its end (each loop of a looping one).
  void on_complete(EntryFn fn) { on_complete_ = std::move(fn); }
  void on_event(EventFn fn) { on_event_ = std::move(fn); }

 private:
  struct Track {
    EntryPtr current;
    std::deque<EntryPtr> queue;
  };
  std::shared_ptr<SkeletonData> data_;
  std::vector<Track> tracks_;
  EntryFn on_start_, on_end_, on_complete_;
  EventFn on_event_;
  std::vector<const Event*> scratch_events_;

  Track& track_at(int track);
  EntryPtr make_entry(int track, std::shared_ptr<const Animation> animation, bool loop);
  void drop_queue(int track);
  void begin(int track, const EntryPtr& entry);
  // Ends entry (once); true when it is still the track's current entry afterwards.
  bool end(int track, const EntryPtr& entry);
  // After the current entry went: the next queued entry starts, else the track is empty.
  void advance_queue(int track, const EntryPtr& gone, double overshoot);
  void apply_track(int track, Skeleton& skeleton);
  void notify(const EntryFn& fn, TrackEntry& entry, const char* label);
};

}  // namespace engine::skeleton
