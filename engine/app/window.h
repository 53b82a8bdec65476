#pragma once
// The desktop window and its OpenGL ES context over SDL2, or an off-screen one for headless runs.
#include <memory>
#include <string>

struct SDL_Window;

namespace engine::app {

struct WindowDef {
  std::string title = "Mivoka Market";
  int width = 960;   // pixels
  int height = 640;  // pixels
  bool headless = false;  // SDL's offscreen driver: a real GL context with no display
  bool resizable = true;
};

// Fills a WindowDef with the defaults.
inline WindowDef default_window_def() { return {}; }

class Window {
 public:
  // Opens the window and makes its GL context current; nullptr (with error set) on failure.
  static std::unique_ptr<Window> open(const WindowDef& def, std::string* error = nullptr);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Size of the drawable area in pixels (may differ from the window size on high-density screens).
  int pixel_width() const;
  int pixel_height() const;
  // Shows the frame just drawn.
  void swap();
  bool headless() const { return headless_; }
  // "OpenGL ES 3.2 Mesa ..." and the major version of the context made.
  const std::string& gl_version() const { return gl_version_; }
  int gl_major() const { return gl_major_; }
  SDL_Window* sdl() const { return window_; }

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool headless_ = false;
  std::string gl_version_;
  int gl_major_ = 2;
};

// True when a GL ES context can be made here (opens and closes a small off-screen one once).
bool gl_available();

}  // namespace engine::app
