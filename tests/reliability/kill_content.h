#pragma once
// What generation n of a state file holds in the kill test, shared by the writer process and
// the test that checks the files it leaves.
#include <string>

#include <nlohmann/json.hpp>

namespace killtest {

inline constexpr const char* kMedalScene = "minigame_cashier";

// A text of some tens of kilobytes, so that a write takes long enough to be cut.
inline std::string padding(long long n) {
  std::string s(48 * 1024, 'a');
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>('a' + (n + i / 997) % 26);
  return s;
}

inline nlohmann::json kill_content(long long n) {
  return {{"gen", n}, {"pad", padding(n)}, {"music", true}};
}

// The shoppers file of generation n as the hub writes it: a full crowd of five, generation n in
// the places of the first two (n = x0 - 100 + 2000 * (x1 - 100)), the rest varied with n.
inline constexpr int kStoreCrowd = 5;
inline nlohmann::json store_content(long long n) {
  static const char* const kinds[] = {"basket", "trolley", "none"};
  static const char* const states[] = {"waiting", "playing", "walking"};
  nlohmann::json list = nlohmann::json::array();
  for (int i = 0; i < kStoreCrowd; ++i) {
    const long long k = n + i;
    double x = 300.0 + 250 * i + static_cast<double>(k % 7);
    if (i == 0) x = 100.0 + static_cast<double>(n % 2000);
    if (i == 1) x = 100.0 + static_cast<double>((n / 2000) % 2000);
    nlohmann::json r = {{"id", i + 1}, {"x", x}, {"animation", kinds[k % 3]},
                        {"lane", 1 + k % 3}, {"state", states[k % 3]},
                        {"skin", {{"eyes", 1 + k % 4}, {"top", 1 + k % 5}, {"bottom", 1 + (k / 5) % 5}}}};
    if (k % 3 == 1) r["minigame"] = 1 + k % 9;
    if (k % 2 == 0) r["goods_id"] = 1 + k % 6;
    list.push_back(std::move(r));
  }
  return {{"shoppers", std::move(list)}};
}
// The generation a shoppers file names by its first two places; -1 when it names none.
inline long long store_generation(const nlohmann::json& t) {
  if (!t.is_object() || !t.contains("shoppers") || !t["shoppers"].is_array() ||
      t["shoppers"].size() != kStoreCrowd)
    return -1;
  const auto& s = t["shoppers"];
  if (!s[0].contains("x") || !s[0]["x"].is_number() || !s[1].contains("x") || !s[1]["x"].is_number())
    return -1;
  const long long lo = static_cast<long long>(s[0]["x"].get<double>()) - 100;
  const long long hi = static_cast<long long>(s[1]["x"].get<double>()) - 100;
  if (lo < 0 || hi < 0) return -1;
  return lo + 2000 * hi;
}

}  // namespace killtest
