/*
 * Poses a skeleton for one moment in time from keyed timelines. For each timeline the last key at
 * or before the time is found, and values that can blend move toward the next key by a progress of
 * 0 to 1. Bone results are built on the setup pose and not on the previous frame, so repeated
 * calls do not add up. Keys must be sorted by time, and finish() has to run once the timelines are
 * filled, because playback reads the duration it stores.
 */
#include "engine/skeleton/animation.h"

#include <algorithm>
#include <cmath>

#include "engine/skeleton/skeleton.h"

namespace engine::skeleton {

namespace {

// Index of the last frame whose time is <= t (0 when t lies before the first).
template <class F>
size_t frame_at(const std::vector<F>& frames, double t) {
  // With keys at 0, 1, 1 and 2, time 1 gives index 2: of keys sharing a time, the last one wins.
  auto it = std::upper_bound(frames.begin(), frames.end(), t,
                             [](double v, const F& f) { return v < f.time; });
  return it == frames.begin() ? 0 : static_cast<size_t>(it - frames.begin()) - 1;
}

// Progress 0..1 from frame i to frame i + 1 at time t (0 on a stepped key or past the end).
template <class F>
double progress(const std::vector<F>& frames, size_t i, double t) {
  // A result above 0 therefore guarantees that frame i + 1 exists, which the callers rely on when
  // they read it.
  if (i + 1 >= frames.size() || frames[i].curve == Curve::Stepped) return 0;
  double span = frames[i + 1].time - frames[i].time;
  if (span <= 0 || t <= frames[i].time) return 0;
  return std::min(1.0, (t - frames[i].time) / span);
}

// Brings an angle into -180 up to but not including 180: 270 becomes -90, and 180 becomes -180.
double wrap_degrees(double d) { return d - 360.0 * std::floor((d + 180.0) / 360.0); }

struct Pair {
  double x, y;
};
Pair sample(const std::vector<Key>& keys, double t) {
  size_t i = frame_at(keys, t);
  double p = progress(keys, i, t);
  if (p == 0) return {keys[i].x, keys[i].y};
  const Key& a = keys[i];
  const Key& b = keys[i + 1];
  return {a.x + (b.x - a.x) * p, a.y + (b.y - a.y) * p};
}

double sample_angle(const std::vector<Key>& keys, double t) {
  size_t i = frame_at(keys, t);
  double p = progress(keys, i, t);
  if (p == 0) return keys[i].x;
  // From 170 to -170 the difference of -340 wraps to 20, so halfway gives 180 and not 0.
  return keys[i].x + wrap_degrees(keys[i + 1].x - keys[i].x) * p;
}

float mix(float a, float b, double p) { return static_cast<float>(a + (b - a) * p); }

}  // namespace

void Animation::finish() {
  double d = 0;
  // Looks at the last frame alone, which is the latest only while the frames are in time order.
  auto last = [&d](const auto& frames) {
    if (!frames.empty()) d = std::max(d, frames.back().time);
  };
  for (auto& t : rotate) last(t.keys);
  for (auto& t : translate) last(t.keys);
  for (auto& t : scale) last(t.keys);
  for (auto& t : attachment) last(t.frames);
  for (auto& t : color) last(t.frames);
  for (auto& t : alpha) last(t.keys);
  last(events);
  duration_ = d;
}

void Animation::apply(Skeleton& skeleton, double time) const {
  auto& bones = skeleton.bones();
  auto& slots = skeleton.slots();
  // Timelines naming a bone or slot outside this skeleton are skipped, so the rest still apply.
  auto bone_ok = [&](int i) { return i >= 0 && static_cast<size_t>(i) < bones.size(); };
  auto slot_ok = [&](int i) { return i >= 0 && static_cast<size_t>(i) < slots.size(); };

  for (const auto& tl : rotate) {
    if (!bone_ok(tl.bone) || tl.keys.empty()) continue;
    Bone& b = bones[tl.bone];
    b.rotation = b.data->rotation + sample_angle(tl.keys, time);
  }
  for (const auto& tl : translate) {
    if (!bone_ok(tl.bone) || tl.keys.empty()) continue;
    Bone& b = bones[tl.bone];
    auto v = sample(tl.keys, time);
    b.x = b.data->x + v.x;
    b.y = b.data->y + v.y;
  }
  for (const auto& tl : scale) {
    if (!bone_ok(tl.bone) || tl.keys.empty()) continue;
    Bone& b = bones[tl.bone];
    auto v = sample(tl.keys, time);
    b.scale_x = b.data->scale_x * v.x;
    b.scale_y = b.data->scale_y * v.y;
  }
  for (const auto& tl : attachment) {
    if (!slot_ok(tl.slot) || tl.frames.empty()) continue;
    Slot& s = slots[tl.slot];
    const std::string& name = tl.frames[frame_at(tl.frames, time)].name;
    if (name.empty()) {
      // The lookup is skipped while the slot already holds an attachment of that name.
      s.attachment = nullptr;
    } else if (!s.attachment || s.attachment->name != name) {
      // A key naming an attachment that no skin holds leaves the slot empty.
      s.attachment = skeleton.get_attachment(tl.slot, name);
    }
  }
  for (const auto& tl : color) {
    if (!slot_ok(tl.slot) || tl.frames.empty()) continue;
    size_t i = frame_at(tl.frames, time);
    double p = progress(tl.frames, i, time);
    const Rgba& a = tl.frames[i].color;
    if (p == 0) {
      slots[tl.slot].color = a;
    } else {
      const Rgba& b = tl.frames[i + 1].color;
      slots[tl.slot].color = {mix(a.r, b.r, p), mix(a.g, b.g, p), mix(a.b, b.b, p),
                              mix(a.a, b.a, p)};
    }
  }
  // Runs after the colour timelines, so on a slot keyed by both this alpha replaces the colour's.
  for (const auto& tl : alpha) {
    if (!slot_ok(tl.slot) || tl.keys.empty()) continue;
    slots[tl.slot].color.a = static_cast<float>(sample(tl.keys, time).x);
  }
}

void Animation::collect_events(double last, double time, std::vector<const Event*>& out) const {
  for (const auto& e : events) {
    if (e.time > time) break;
    // Excluding last lets back-to-back calls report an event once: from 0.5 to 1.0, one at 0.5 is
    // left out and one at 1.0 is taken. The pointers refer into events, so that list must not
    // change while they are used.
    if (e.time > last) out.push_back(&e);
  }
}

}  // namespace engine::skeleton
