#pragma once
// What the four waterfalls share: reading hook fields, the clock, and calling an adapter with a
// copy of the hook while the adapter itself is held alive.
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "lib_ads/lib_ads_utils.h"
#include "lib_ads/lib_ads_v2.h"
#include "runtime/globals.h"

namespace lib_ads::walk {

inline const json& key_of(const json& o, const char* k) {
  static const json none;
  if (!o.is_object()) return none;
  auto it = o.find(k);
  return it == o.end() ? none : *it;
}
inline std::string str_of(const json& o, const char* k) {
  const json& v = key_of(o, k);
  return v.is_string() ? v.get<std::string>() : std::string();
}
// Whole epoch seconds, as the time rules count them.
inline double now() { return std::floor(engine::engine().epoch_seconds()); }
inline bool ads_on() { return runtime::setting_true("showAds"); }

// The hook's run-time fields.
inline bool filled(const json& h) {
  const json& s = key_of(h, "success");
  return s.is_boolean() && s.get<bool>();
}
// Displays of the hook; a count that does not fit (so that one more would overflow) reads as 0.
inline int displayed(const json& h) {
  auto n = to_int<int>(key_of(h, "displayed"));
  return n && *n >= 0 && *n < std::numeric_limits<int>::max() ? *n : 0;
}
// A hook whose last answer was a failure less than `backoff` seconds ago is passed over.
inline bool failed_recently(const json& h, double backoff) {
  if (filled(h)) return false;
  auto last = to_number(key_of(h, "last_try"));
  return last && now() - *last < backoff;
}
// `cap` read as a number; a cap that is absent or not numeric counts as the default.
inline double cap_of(const json& h, int default_cap) {
  return to_number(key_of(h, "cap")).value_or(default_cap);
}
// `fpe` has its effect only as the number 1.
inline bool first_provider_exclusive(const json& h) {
  const json& v = key_of(h, "fpe");
  return v.is_number() && v.get<double>() == 1;
}
// A `mid` of the number 0 (or none) shares no count.
inline bool has_multi_id(const json& h) {
  const json& v = key_of(h, "mid");
  return !v.is_null() && !(v.is_number() && v.get<double>() == 0);
}

// Two `mid` values share a count when equal in value and kind (the number 7 and the text "7"
// do not).
inline bool same_multi_id(const json& a, const json& b) {
  if (a.is_number() && b.is_number()) return a.get<double>() == b.get<double>();
  return a.type() == b.type() && a == b;
}

// Calls one operation of an adapter with a copy of the hook; false when the adapter lacks it.
// The adapter stays alive through the call even if the core drops it meanwhile.
template <class Op>
bool call(const AdapterPtr& lib, Op Adapter::*op, const json& hook, const char* label) {
  if (!lib || !((*lib).*op)) return false;
  AdapterPtr keep = lib;
  json copy = hook;
  engine::guarded(label, [&] { ((*keep).*op)(copy); });
  return true;
}

// The unit's road map when the unit may serve and has hooks; nullptr otherwise.
inline RoadMapUnit* served_road(LibAdsV2& core, const std::string& unit) {
  if (!core.can_serve(unit)) return nullptr;
  auto it = core.road_map.find(unit);
  if (it == core.road_map.end() || it->second.hooks.empty()) {
    core.print("no " + unit + " road_map");
    return nullptr;
  }
  return &it->second;
}

// The position after the current one; after the last hook the walk starts again at the first.
inline int next_position(const RoadMapUnit& r) {
  return r.counter + 1 > static_cast<int>(r.hooks.size()) ? 1 : r.counter + 1;
}

// Makes pos the current position; the first position of a walk is where it began.
inline void mark_position(const LibAdsV2& core, RoadMapUnit& r, int pos, const std::string& label) {
  r.counter = pos;
  if (!r.starting_id) {
    r.starting_id = pos;
    core.print(label + std::to_string(pos));
  }
}

// The position of a banner or panel walk for this call: the current hook, or with `next` (always
// when none is current) the one after it. Empty when the walk has come round to where it began
// without a fill: that loop is over.
inline std::optional<int> step_position(const LibAdsV2& core, RoadMapUnit& r, bool next,
                                        const std::string& stop_label,
                                        const std::string& set_label) {
  if (r.counter == 0) next = true;
  if (!next) return r.counter;
  int pos = next_position(r);
  if (r.starting_id && *r.starting_id == pos) {
    core.print(stop_label + std::to_string(pos));
    r.starting_id.reset();
    return std::nullopt;
  }
  mark_position(core, r, pos, set_label);
  return pos;
}

// At the end of a full-screen loop: turns the walk to the hooks it passed over for repeating the
// last network shown, taking the oldest into pos; false when none is left.
inline bool take_skipped(const LibAdsV2& core, RoadMapUnit& r, int& pos) {
  if (r.skipped.empty()) return false;
  r.mode = "skipped";
  r.last_provider_shown.reset();
  pos = r.skipped.front();
  r.skipped.erase(r.skipped.begin());
  core.print("Trying skipped hook: " + std::to_string(pos));
  return true;
}

// Whether a full-screen walk has come round to where it began, or is going through the hooks it
// passed over: the loop is over (its start is forgotten).
inline bool loop_ended(const LibAdsV2& core, RoadMapUnit& r, int pos) {
  if (!((r.starting_id && *r.starting_id == pos) || r.mode == std::string("skipped"))) return false;
  core.print("stop preload loop at counter: " + std::to_string(pos) + " - mode: " +
             r.mode.value_or("nil"));
  r.starting_id.reset();
  return true;
}

inline bool at_cap(const json& h, int default_cap) { return displayed(h) >= cap_of(h, default_cap); }
inline bool any_at_cap(const RoadMapUnit& r, int default_cap) {
  for (const json& h : r.hooks)
    if (at_cap(h, default_cap)) return true;
  return false;
}
// The debug line of a hook's displayed count against its cap.
inline std::string cap_text(const json& h, int default_cap) {
  const json& cap = key_of(h, "cap");
  return std::to_string(displayed(h)) + "/" + text_form(cap.is_null() ? json(default_cap) : cap);
}

// The bookkeeping of a full-screen show of the current hook, done before the show since the
// adapter may answer from inside it: the network shown, the end of a pass over skipped hooks,
// the displayed count (shared by the hooks of one `mid`), and the walk back to no position.
inline void record_show(const LibAdsV2& core, RoadMapUnit& r, const json& hook) {
  r.last_provider_shown = str_of(hook, "p");
  if (r.mode != std::string("skipped")) {
    r.skipped.clear();
    r.mode.reset();
  }
  const int shown_pos = r.counter;
  const int count = displayed(hook) + 1;
  if (json* h = r.hook_at(shown_pos)) {
    (*h)["displayed"] = count;
    if (has_multi_id(*h)) {
      const json mid = (*h)["mid"];
      core.print("is multi " + text_form(mid));
      for (int i = 1; i <= static_cast<int>(r.hooks.size()); ++i) {
        if (i == shown_pos) continue;
        json& other = *r.hook_at(i);
        if (same_multi_id(key_of(other, "mid"), mid)) {
          core.print("found multi " + std::to_string(i));
          other["displayed"] = count;
        }
      }
    }
  }
  r.counter = 0;
}

// Depth guard of one walk: the walks call themselves and adapters may answer inside a load, so
// one trigger can nest; past the bound the walk stops and its timer tries again later.
struct Depth {
  int& d;
  explicit Depth(int& depth) : d(depth) { ++d; }
  ~Depth() { --d; }
  bool too_deep(size_t hooks) const { return d > static_cast<int>(4 * hooks + 16); }
};

}  // namespace lib_ads::walk
