// What the hub and the minigames receive from elsewhere: the parameters a scene is opened with
// (another scene's, or a notification's or a deep link's), and the hub's shoppers file
// "store_data.json". The scenes are registered as the app's start-up registers them, opened, run,
// touched and left. The first byte chooses:
//   0       the hub opened with the input as its parameters
//   1       the hub opened after a minigame, with the input as its shoppers file
//   2 .. 11 a minigame opened with the input as its parameters
#include <cstddef>
#include <cstdint>

#include "engine/core/engine.h"
#include "engine/scene/scene.h"
#include "fuzz_env.h"
#include "hub/scene_game.h"
#include "minigames/minigames.h"
#include "runtime/start.h"
#include "shell/lib_medals.h"
#include "shell/menu.h"
#include "shell/shell_wiring.h"

namespace {

using fuzzenv::json;

void open(fuzzenv::Fresh& env, const std::string& scene, const json& params) {
  engine::scenes().goto_scene(scene, {"fade", 300, params});
  env.advance(1600);
  // A few touches across the screen and a drag, then the back key.
  const engine::Vec2 taps[] = {{240, 160}, {120, 220}, {360, 100}};
  for (const auto& t : taps) {
    env.app().tap(t.x, t.y);
    env.advance(200);
  }
  env.app().drag({{100, 200}, {200, 180}, {300, 160}}, 300);
  env.advance(500);
  // The back key, as the app's key listener hands it to a scene that takes it.
  if (auto* handler = dynamic_cast<runtime::BackButtonHandler*>(engine::scenes().current()))
    handler->onBackButtonPressed();
  env.advance(800);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzzenv::Fresh env({.sounds = true, .popups = true});
  shell::menu::register_scene();
  minigames::register_minigames();
  hub::scene_game::register_scene();
  shell::wire();
  const std::string input = fuzzenv::text(data + 1, size - 1);
  const unsigned mode = data[0] % 12;
  if (mode == 1) {
    env.write_doc("store_data.json", input);
    open(env, hub::scene_game::kSceneName,
         {{"success", true}, {"scene", "minigame_cashier"}, {"character_id", 3}});
    return 0;
  }
  json params = json::parse(input, nullptr, false);
  if (params.is_discarded()) return 0;
  if (mode == 0)
    open(env, hub::scene_game::kSceneName, params);
  else
    open(env, shell::lib_medals::medals_def()[mode - 2].minigame, params);
  return 0;
}
