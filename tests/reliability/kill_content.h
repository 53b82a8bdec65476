#pragma once
// What generation n of a state file holds in the kill test, shared by the writer process and
// the test that checks the files it leaves.
#include <string>

#include <nlohmann/json.hpp>

namespace killtest {

inline constexpr const char* kMedalScene = "minigame_cashier";
inline constexpr const char* kStoreFile = "store_data.json";

// A text of some tens of kilobytes, so that a write takes long enough to be cut.
inline std::string padding(long long n) {
  std::string s(48 * 1024, 'a');
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>('a' + (n + i / 997) % 26);
  return s;
}

inline nlohmann::json kill_content(long long n) {
  return {{"gen", n}, {"pad", padding(n)}, {"music", true}};
}

}  // namespace killtest
