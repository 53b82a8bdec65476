#pragma once
// The table of the ten minigame scenes, keyed by scene name. Its one flag, `cashier`, sends a
// finished minigame on to the cashier instead of the hub.
#include <string>
#include <string_view>

namespace shell {

struct MinigameDef {
  std::string_view scene_name;
  bool cashier = false;
};

// The ten rows, in the table's order.
inline constexpr MinigameDef def_minigames[] = {
    {"minigame_cashier", false}, {"minigame_cakes", false},  {"minigame_toys", false},
    {"minigame_milking", false}, {"minigame_hidden", false}, {"minigame_fruits", false},
    {"minigame_fish", false},    {"minigame_cheese", false}, {"minigame_bakery", false},
    {"minigame_thief", false},
};

// The row of a scene name, or nullptr when the name is not a minigame.
inline const MinigameDef* find_minigame(std::string_view scene_name) {
  for (const auto& row : def_minigames)
    if (row.scene_name == scene_name) return &row;
  return nullptr;
}

// True when the minigame's next step is the cashier (a name without a row counts as false).
inline bool leads_to_cashier(std::string_view scene_name) {
  const MinigameDef* row = find_minigame(scene_name);
  return row && row->cashier;
}

}  // namespace shell
