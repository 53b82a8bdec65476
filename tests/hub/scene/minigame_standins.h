#pragma once
// Light minigames for the hub's road tests: under each minigame name that has no scene, a frame-kit
// minigame that shows its name and the character it was given and ends with "Done".
namespace hub::minigame_standins {

// Registers a stand-in under every minigame name that has no scene (real ones stay).
void register_standins();

}  // namespace hub::minigame_standins
