#pragma once
#include <optional>
// The app's start-up: builds the globals in a fixed order, runs the second half 250 ms later,
// shows the first scene and owns the one key listener.
#include <functional>
#include <string>
#include <vector>

#include "runtime/settings.h"

namespace runtime {

// A scene that handles the back key itself (`onBackButtonPressed`): the key listener calls it
// instead of going back to "menu".
class BackButtonHandler {
 public:
  virtual ~BackButtonHandler() = default;
  virtual void onBackButtonPressed() = 0;
};

struct StartOptions {
  settings::Environment env;
  // The engine's build text shown in the start banner.
  std::string engine_build = "2026.1";
  // Keys of the configuration table given other values for this run, set over the built table.
  settings::json setting_overrides = settings::json::object();
  // The first scene after the start-up ("": "menu"; a name not registered: "menu").
  std::string start_scene;
  // Debug runs: show the ad developer panels (the core's, and this provider's unless empty).
  std::optional<std::string> ads_panel;
};

// What the start-up and the key listener reach in modules that are made elsewhere. Each hook is
// optional: an empty one means the module is not in the build and its step does nothing.
struct AppHooks {
  // The popup layer took the back key (`lib_popups.on_back_button_pressed`).
  std::function<bool()> popups_back;
  // The current scene's name.
  std::function<std::string()> current_scene;
  // Calls the current scene's `onBackButtonPressed`; false when the scene defines none.
  std::function<bool()> scene_back;
  // Changes the scene with an effect over a time in ms.
  std::function<void(const std::string& name, const std::string& effect, int time)> goto_scene;
  // Asks the system to end the app.
  std::function<void()> exit_app;
  std::function<double()> get_master_volume;
  std::function<void(double)> set_master_volume;
  // Loads the sound module into `sounds` and starts the background music.
  std::function<void()> load_sounds;
  // Starts the particle package's per-frame update.
  std::function<void()> start_particles;
  // Registers the custom filter effects.
  std::function<void()> register_filters;
  // Makes the popup layer on the stage.
  std::function<void()> init_popups;
};

struct StartState {
  StartOptions options;
  AppHooks hooks;
  bool first_half_done = false;
  bool second_half_done = false;
  bool key_listener = false;  // registered
  std::vector<std::string> steps;  // the steps run, in order
};
// The start-up's state on the running engine.
StartState& start_state();

// Runs the first half now and arms the second half 250 ms later.
void start_app(const StartOptions& options = {});
// The key listener: phase "down"/"up" and the key's name; true consumes the key.
bool key_listener(const std::string& phase, const std::string& key);
// True for the back key of the running device: "back" on Android and Windows Phone, "q" in the
// simulator.
bool is_back_key(const std::string& key);
// The start banner line.
std::string start_banner(const std::string& engine_build);

}  // namespace runtime
