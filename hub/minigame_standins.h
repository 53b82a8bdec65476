#pragma once
// Stand-ins for the minigames that are not built yet: under each minigame name that has no scene,
// a frame-kit minigame that shows its name and the character it was given and ends with "Done".
namespace hub::minigame_standins {

// Registers a stand-in under every minigame name with no scene yet (real minigames first).
void register_standins();

}  // namespace hub::minigame_standins
