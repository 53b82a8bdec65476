#pragma once
// The desktop app: a window (or an off-screen surface), the renderer, the input of SDL fed to the
// engine, and the frame loop paced at 60 frames per second.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/app/input_map.h"
#include "engine/app/window.h"
#include "engine/render/renderer.h"
#include "engine/render/stage_renderer.h"

namespace engine::app {

struct AppOptions {
  bool headless = false;     // SDL's offscreen driver and the manual clock
  int frames = -1;           // stop after this many frames (-1: run until exit)
  std::string screenshot;    // write the last frame to this PNG or JPEG file
  int width = 960;           // window or headless screen, pixels
  int height = 640;
  std::string documents;     // documents folder override
  std::string title = "Mivoka Market";
};

// Fills an AppOptions with the defaults.
inline AppOptions default_app_options() { return {}; }

// Where the app's input goes; by default into the input layer (engine::input()).
using InputSink = std::function<void(const AppInput&)>;
void set_input_sink(InputSink sink);

// Draws the frame's content; without one the stage's display tree is drawn.
using FrameDrawer = std::function<void(render::Renderer&)>;
void set_frame_drawer(FrameDrawer drawer);
// Runs once the renderer is up (and again for every new one): the display layer's text and
// image-size interfaces are installed from here.
void on_renderer_start(std::function<void(render::Renderer&)> fn);

// The running app, while run_app runs; nullptr otherwise (logic tests).
class App {
 public:
  Window& window() { return *window_; }
  render::Renderer& renderer() { return *renderer_; }
  render::StageRenderer& stage_renderer() { return *stage_renderer_; }
  const AppOptions& options() const { return options_; }
  // Ends the loop after the current frame.
  void request_exit() { exit_ = true; }
  bool exiting() const { return exit_; }
  // The viewport of the window's current size (as the stage's screen describes it).
  render::Viewport viewport() const;
  // Writes the screen as it is now to a PNG or JPEG file.
  bool capture_screen(const std::string& path);

 private:
  friend int run_app(const AppOptions&, const std::function<void()>&);
  AppOptions options_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<render::Renderer> renderer_;
  std::unique_ptr<render::StageRenderer> stage_renderer_;
  bool exit_ = false;
};
App* current_app();

// Opens the window, starts the engine (manual clock when headless), calls start, then runs frames
// until exit or the frame count; writes the screenshot. Returns the process exit code.
int run_app(const AppOptions& options, const std::function<void()>& start);

}  // namespace engine::app
