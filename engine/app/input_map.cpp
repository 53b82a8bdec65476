/*
 * Turns SDL events into the app's own input records, or into nothing when an event does not
 * matter. Positions are converted from window or finger coordinates to content points through the
 * viewport passed in. Between calls the mapper remembers whether the mouse button is held and
 * whether the app is suspended, so events must reach the same mapper in the order they came.
 */
#include "engine/app/input_map.h"

#include <SDL2/SDL_touch.h>

namespace engine::app {

std::string key_name(SDL_Keycode k) {
  if (k == SDLK_ESCAPE || k == SDLK_BACKSPACE || k == SDLK_AC_BACK) return "back";
  if (k >= SDLK_a && k <= SDLK_z) return std::string(1, static_cast<char>('a' + (k - SDLK_a)));
  if (k >= SDLK_0 && k <= SDLK_9) return std::string(1, static_cast<char>('0' + (k - SDLK_0)));
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9)
    return std::string(1, static_cast<char>('1' + (k - SDLK_KP_1)));
  // SDL numbers keypad 0 after keypad 9, so the range above cannot cover it.
  if (k == SDLK_KP_0) return "0";
  switch (k) {
    case SDLK_LEFT: return "left";
    case SDLK_RIGHT: return "right";
    case SDLK_UP: return "up";
    case SDLK_DOWN: return "down";
    case SDLK_SPACE: return "space";
    default: return "";
  }
}

std::optional<AppInput> InputMapper::system_state(bool suspended) {
  // Each change is told once, whichever of the window's or the system's events tells it first.
  if (suspended == suspended_) return {};
  suspended_ = suspended;
  AppInput in;
  in.kind = AppInput::Kind::System;
  in.name = suspended ? "suspend" : "resume";
  return in;
}

std::optional<AppInput> InputMapper::map(const SDL_Event& e, const render::Viewport& vp,
                                         int window_w, int window_h) {
  // Undoes the viewport's letterboxing. With scale 2 and offset_y 40, pixel y 360 becomes content
  // y 160; a point in the border, such as y 10, becomes -15 and is still reported.
  auto content = [&](double px, double py, AppInput& in) {
    in.x = (px - vp.offset_x) / vp.scale;
    in.y = (py - vp.offset_y) / vp.scale;
  };
  // Mouse positions are in screen points; the viewport is in drawable pixels.
  double sx = window_w > 0 ? static_cast<double>(vp.pixel_width) / window_w : 1.0;
  double sy = window_h > 0 ? static_cast<double>(vp.pixel_height) / window_h : 1.0;
  AppInput in;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return {};
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      // Drops a change that repeats the known state. This also swallows the button release that
      // follows a drag cancelled by loss of focus, so that touch does not end twice.
      if (down == mouse_down_) return {};
      mouse_down_ = down;
      in.phase = down ? "began" : "ended";
      in.id = 1;
      content(e.button.x * sx, e.button.y * sy, in);
      return in;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || !mouse_down_) return {};
      in.phase = "moved";
      in.id = 1;
      content(e.motion.x * sx, e.motion.y * sy, in);
      return in;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      in.phase = e.type == SDL_FINGERDOWN ? "began" : e.type == SDL_FINGERUP ? "ended" : "moved";
      in.id = static_cast<int64_t>(e.tfinger.fingerId);
      // SDL gives finger positions as fractions of the window, so they scale by the pixel size
      // directly: 0.5 of 960 is pixel 480.
      content(e.tfinger.x * vp.pixel_width, e.tfinger.y * vp.pixel_height, in);
      return in;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // A held key gives one down and one up; the system's auto-repeats are dropped.
      if (e.key.repeat) return {};
      in.kind = AppInput::Kind::Key;
      in.name = key_name(e.key.keysym.sym);
      if (in.name.empty()) return {};
      in.phase = e.type == SDL_KEYDOWN ? "down" : "up";
      return in;
    }
    case SDL_QUIT:
      in.kind = AppInput::Kind::System;
      in.name = "exit";
      return in;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && mouse_down_) {
        // A drag that leaves with the window's focus ends as cancelled, not held for ever.
        mouse_down_ = false;
        in.phase = "cancelled";
        in.id = 1;
        return in;
      }
      // A minimised window is the desktop's app in the background.
      if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) return system_state(true);
      // Maximising a window that was not suspended yields nothing, since system_state reports
      // changes only.
      if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_MAXIMIZED)
        return system_state(false);
      return {};
    case SDL_APP_WILLENTERBACKGROUND:
      return system_state(true);
    case SDL_APP_DIDENTERFOREGROUND:
      return system_state(false);
    default:
      return {};
  }
}

}  // namespace engine::app
