#pragma once
// What the four waterfalls share: reading hook fields, the clock, and calling an adapter with a
// copy of the hook while the adapter itself is held alive.
#include <cmath>
#include <functional>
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
inline int displayed(const json& h) { return static_cast<int>(to_number(key_of(h, "displayed")).value_or(0)); }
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

// Depth guard of one walk: the walks call themselves and adapters may answer inside a load, so
// one trigger can nest; past the bound the walk stops and its timer tries again later.
struct Depth {
  int& d;
  explicit Depth(int& depth) : d(depth) { ++d; }
  ~Depth() { --d; }
  bool too_deep(size_t hooks) const { return d > static_cast<int>(4 * hooks + 16); }
};

}  // namespace lib_ads::walk
