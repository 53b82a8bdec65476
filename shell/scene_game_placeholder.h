#pragma once
// A stand-in for the hub "scene_game" until the market hub exists: a plain screen whose home
// button goes back to "menu". It shows the panel ad while it is on screen, as the hub does.
namespace shell::scene_game_placeholder {

// Registers "scene_game" unless a real hub registered it already.
void register_scene();

}  // namespace shell::scene_game_placeholder
