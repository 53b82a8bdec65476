// The ten minigame scenes' rows of the scene glue and the list of those built so far.
#include "minigames/minigames.h"

#include <vector>

#include "engine/scene/scene.h"
#include "minigames/minigame_bakery.h"
#include "minigames/minigame_cakes.h"
#include "minigames/minigame_cashier.h"
#include "minigames/minigame_cheese.h"
#include "minigames/minigame_fish.h"
#include "minigames/minigame_fruits.h"
#include "minigames/minigame_hidden.h"
#include "minigames/minigame_milking.h"
#include "minigames/minigame_thief.h"
#include "minigames/minigame_toys.h"

namespace minigames {

namespace {

using Start = shell::MinigameSceneDef::StartEnable;

struct Row {
  std::string_view scene;
  bool random_character = true;
  Start start_enable = Start::Enable;
  bool is_cashier = false;
  bool multitouch = false;
};

// In the order of the scene names; the tag of each is "MINIGAME_" and its name in capitals.
constexpr Row kRows[] = {
    {"minigame_bakery"},
    {"minigame_cakes", true, Start::None},  // the game object enables itself while it is built
    {"minigame_cashier", true, Start::Enable, true},
    {"minigame_cheese"},
    {"minigame_fish"},
    {"minigame_fruits"},
    {"minigame_hidden", true, Start::Disable},  // enabled by its start when the scene appears
    {"minigame_milking", true, Start::Enable, false, true},
    {"minigame_thief", false, Start::Enable, false, true},
    {"minigame_toys", true, Start::Enable, false, true},
};

// A built minigame: its scene and what it adds to its row (the builder, its own scene hooks).
struct Built {
  std::string_view scene;
  void (*complete)(shell::MinigameSceneDef& def);
};

// Each minigame's unit adds its line here when it is built.
const std::vector<Built>& built() {
  static const std::vector<Built> list = {
      {"minigame_bakery", bakery::complete_def},
      {"minigame_cakes", minigame_cakes::complete_def},
      {"minigame_cashier", cashier::complete_def},
      {"minigame_cheese", cheese::complete_def},
      {"minigame_fish", minigame_fish::complete_def},
      {"minigame_fruits", &fruits::complete_def},
      {"minigame_hidden", &hidden::complete_def},
      {"minigame_milking", &milking::complete_def},
      {"minigame_thief", minigame_thief::complete_def},
      {"minigame_toys", &toys::complete_def},
  };
  return list;
}

}  // namespace

shell::MinigameSceneDef minigame_def(std::string_view scene_name) {
  shell::MinigameSceneDef def;
  def.name = std::string(scene_name);
  def.tag = shell::minigame_tag(def.name);
  for (const auto& row : kRows) {
    if (row.scene != scene_name) continue;
    def.random_character = row.random_character;
    def.start_enable = row.start_enable;
    def.is_cashier = row.is_cashier;
    def.multitouch = row.multitouch;
  }
  return def;
}

void register_minigames() {
  for (const auto& b : built()) {
    if (engine::scenes().has_scene(std::string(b.scene))) continue;
    auto def = minigame_def(b.scene);
    b.complete(def);
    shell::register_minigame(std::move(def));
  }
}

}  // namespace minigames
