#include "engine/app/desktop.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/files/files.h"
#include "engine/render/capture.h"

namespace engine::app {

namespace {

App* g_app = nullptr;
InputSink g_sink;
FrameDrawer g_drawer;
std::vector<std::function<void(render::Renderer&)>>& start_hooks() {
  static std::vector<std::function<void(render::Renderer&)>> hooks;
  return hooks;
}

// Until an input layer takes the input, keys and system events still reach listeners.
void default_sink(const AppInput& in) {
  auto& ev = engine::engine().events();
  if (in.kind == AppInput::Kind::Key)
    ev.dispatch({{"name", "key"}, {"keyName", in.name}, {"phase", in.phase}});
  else if (in.kind == AppInput::Kind::System)
    ev.dispatch({{"name", "system"}, {"type", in.name}});
}

void deliver(const AppInput& in) {
  if (g_sink)
    g_sink(in);
  else
    default_sink(in);
}

bool write_screenshot(render::Renderer& r, const std::string& path) {
  auto px = r.read_pixels(0, 0, r.viewport().pixel_width, r.viewport().pixel_height);
  if (!px) return false;
  // The screen has no transparency: the picture is opaque.
  for (size_t i = 3; i < px->rgba.size(); i += 4) px->rgba[i] = 255;
  return render::save_picture(*px, path);
}

}  // namespace

void set_input_sink(InputSink sink) { g_sink = std::move(sink); }
void set_frame_drawer(FrameDrawer drawer) { g_drawer = std::move(drawer); }
void on_renderer_start(std::function<void(render::Renderer&)> fn) {
  start_hooks().push_back(std::move(fn));
}
App* current_app() { return g_app; }

render::Viewport App::viewport() const {
  return render::letterbox(window_->pixel_width(), window_->pixel_height());
}

int run_app(const AppOptions& options, const std::function<void()>& start) {
  App app;
  app.options_ = options;
  if (!options.documents.empty()) {
    files::make_dir(options.documents);
    files::set_documents_dir(options.documents);
  }
  auto& eng = Engine::reset(options.headless);
  WindowDef def;
  def.title = options.title;
  def.width = options.width;
  def.height = options.height;
  def.headless = options.headless;
  std::string err;
  app.window_ = Window::open(def, &err);
  if (!app.window_) {
    std::fprintf(stderr, "cannot open the window: %s\n", err.c_str());
    return 1;
  }
  // Touches come as touches, not also as a mouse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  app.renderer_ = std::make_unique<render::Renderer>(app.window_->gl_major());
  g_app = &app;
  for (auto& fn : start_hooks()) fn(*app.renderer_);

  std::vector<AppInput> pending;
  InputMapper mapper;
  auto input_hook = eng.add_phase_hook(Phase::Input, [&](const FrameInfo&) {
    auto batch = std::move(pending);
    pending.clear();
    for (const auto& in : batch) {
      deliver(in);
      if (in.kind == AppInput::Kind::System && in.name == "exit") app.request_exit();
    }
  });
  int drawn = 0;
  auto draw = [&](bool present) {
    render::Renderer& r = *app.renderer_;
    r.begin_frame(app.viewport(), {0, 0, 0, 1});
    if (g_drawer) guarded("render", [&] { g_drawer(r); });
    r.end_frame();
    if (present) app.window_->swap();
  };
  auto render_hook = eng.add_phase_hook(Phase::Render, [&](const FrameInfo&) {
    draw(true);
    ++drawn;
  });

  guarded("start", start);

  const double frame_ms = Engine::kFrameMs;
  const bool paced = !(options.headless && options.frames >= 0);
  Uint64 freq = SDL_GetPerformanceFrequency();
  auto now_ms = [&] { return SDL_GetPerformanceCounter() * 1000.0 / freq; };
  double next = now_ms();
  while (!app.exiting() && (options.frames < 0 || drawn < options.frames)) {
    SDL_Event e;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(app.window_->sdl(), &ww, &wh);
    while (SDL_PollEvent(&e)) {
      if (auto in = mapper.map(e, app.viewport(), ww, wh)) pending.push_back(*in);
    }
    if (paced) {
      double t = now_ms();
      if (t < next) {
        SDL_Delay(static_cast<Uint32>(std::max(0.0, next - t - 1.0)));
        continue;
      }
      // A late frame moves the schedule on: it is not made up by running two at once.
      next = t - next > frame_ms ? t + frame_ms : next + frame_ms;
    }
    if (options.headless)
      eng.advance(frame_ms);
    else
      eng.run_frame();
  }
  int code = 0;
  if (!options.screenshot.empty()) {
    draw(false);
    if (write_screenshot(*app.renderer_, options.screenshot)) {
      std::printf("screenshot: %s\n", options.screenshot.c_str());
    } else {
      std::fprintf(stderr, "cannot write the screenshot %s\n", options.screenshot.c_str());
      code = 1;
    }
  }
  eng.remove_phase_hook(input_hook);
  eng.remove_phase_hook(render_hook);
  // The engine's services may hold display objects; they go before the GL context.
  Engine::reset(true);
  g_app = nullptr;
  app.renderer_.reset();
  app.window_.reset();
  return code;
}

}  // namespace engine::app
