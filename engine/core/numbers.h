#pragma once
// Checked conversion of numbers read from outside (files, documents, answers) to integers: a value
// becomes an integer only when it is finite, whole and within the target's range, so a damaged or
// hostile number can never overflow or wrap.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <concepts>
#include <limits>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

namespace engine {

// d as an I when d is finite, whole and within I's range; nothing otherwise.
template <std::integral I>
std::optional<I> checked_int(double d) {
  if (!std::isfinite(d) || std::trunc(d) != d) return std::nullopt;
  // The bounds are powers of two, so they are exact as doubles: [min, max + 1).
  constexpr int bits = std::numeric_limits<I>::digits;
  const double upper = std::ldexp(1.0, bits);
  const double lower = std::is_signed_v<I> ? -upper : 0.0;
  if (d < lower || d >= upper) return std::nullopt;
  return static_cast<I>(d);
}

// The whole number a JSON value holds (an integer, or a float that is finite and whole) as an I
// when within I's range; nothing for anything else (texts, booleans, null, fractions).
template <std::integral I>
std::optional<I> checked_int(const nlohmann::json& v) {
  if (v.is_number_unsigned()) {
    auto u = v.get<nlohmann::json::number_unsigned_t>();
    if (!std::in_range<I>(u)) return std::nullopt;
    return static_cast<I>(u);
  }
  if (v.is_number_integer()) {
    auto i = v.get<nlohmann::json::number_integer_t>();
    if (!std::in_range<I>(i)) return std::nullopt;
    return static_cast<I>(i);
  }
  if (v.is_number_float()) return checked_int<I>(v.get<double>());
  return std::nullopt;
}

// As above, and also within [lo, hi].
template <std::integral I, class V>
std::optional<I> checked_int(const V& v, I lo, I hi) {
  auto n = checked_int<I>(v);
  if (!n || *n < lo || *n > hi) return std::nullopt;
  return n;
}

// The whole number under key of a JSON object, within [lo, hi]; fallback when the key is absent
// or its value does not fit.
template <std::integral I>
I int_or(const nlohmann::json& object, const char* key, I fallback,
         I lo = std::numeric_limits<I>::min(), I hi = std::numeric_limits<I>::max()) {
  if (!object.is_object()) return fallback;
  auto it = object.find(key);
  if (it == object.end()) return fallback;
  return checked_int<I>(*it, lo, hi).value_or(fallback);
}

// The highest id a stored table hands out: ids stay exact in every JSON reader and never overflow.
inline constexpr int64_t kMaxStoredId = int64_t{1} << 53;

// The id a stored table {"next_id": n, <list>: [{"id": ...}, ...]} hands out next: its next_id
// when that is a whole number from 1 to kMaxStoredId - 1, else one more than the highest id of
// its list (1 when there is none, or when that too would not fit).
inline int64_t next_free_id(const nlohmann::json& table, const char* list) {
  if (!table.is_object()) return 1;
  if (auto n = checked_int<int64_t>(table.value("next_id", nlohmann::json()), int64_t{1},
                                    kMaxStoredId - 1))
    return *n;
  int64_t highest = 0;
  if (auto l = table.find(list); l != table.end() && l->is_array())
    for (const auto& e : *l)
      if (e.is_object()) highest = std::max(highest, int_or<int64_t>(e, "id", 0, 0, kMaxStoredId));
  return highest + 1 < kMaxStoredId ? highest + 1 : 1;
}

// A stored table {"next_id": n, <list>: [{"id": ...}, ...]} as read from its file (nothing when
// missing or undecodable), repaired: anything but a record is dropped from the list, and
// next_id is settled by next_free_id.
inline nlohmann::json settle_id_table(std::optional<nlohmann::json> doc, const char* list) {
  nlohmann::json table = doc && doc->is_object() ? std::move(*doc) : nlohmann::json::object();
  nlohmann::json kept = nlohmann::json::array();
  if (auto l = table.find(list); l != table.end() && l->is_array())
    for (auto& e : *l)
      if (e.is_object()) kept.push_back(std::move(e));
  table[list] = std::move(kept);
  table["next_id"] = next_free_id(table, list);
  return table;
}

}  // namespace engine
