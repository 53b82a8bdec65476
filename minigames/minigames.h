#pragma once
// The minigame scenes of the app: how each of the ten differs in the shared scene glue, and the
// registration of every minigame built so far.
#include <string_view>

#include "shell/minigame_scene.h"

namespace minigames {

// The glue's row of a minigame scene (tag, character draw, start enable, cashier flag,
// multi-touch), without its builder; a name that is not a minigame gives the common row.
shell::MinigameSceneDef minigame_def(std::string_view scene_name);

// Registers every built minigame with its row; a scene registered before (a test's own) keeps
// its place.
void register_minigames();

}  // namespace minigames
