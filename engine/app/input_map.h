#pragma once
// SDL's events in the app's terms: the mouse's left button is touch 1, fingers are touches with
// their ids, keys have names ("back" for Escape, Backspace and the Android back key), and closing
// the window is the system event "exit"; minimising and restoring it are "suspend" and "resume".
#include <SDL2/SDL_events.h>

#include <cstdint>
#include <optional>
#include <string>

#include "engine/render/renderer.h"

namespace engine::app {

struct AppInput {
  enum class Kind { Touch, Key, System };
  Kind kind = Kind::Touch;
  std::string phase;  // touch: "began", "moved", "ended", "cancelled"; key: "down", "up"
  int64_t id = 0;     // touch id
  double x = 0, y = 0;  // content units
  std::string name;   // key name, or system event name ("exit", "suspend", "resume")
};

// The app's name of a key; empty for keys the app does not use.
std::string key_name(SDL_Keycode k);

// Turns SDL events into app input. Holds the mouse button's state between events.
class InputMapper {
 public:
  // vp maps pixels to content units; window_w/h are the window's size in screen points (mouse
  // positions), which differ from pixels on high-density screens.
  std::optional<AppInput> map(const SDL_Event& e, const render::Viewport& vp, int window_w,
                              int window_h);
  bool mouse_down() const { return mouse_down_; }
  bool suspended() const { return suspended_; }

 private:
  std::optional<AppInput> system_state(bool suspended);

  bool mouse_down_ = false;
  bool suspended_ = false;
};

}  // namespace engine::app
