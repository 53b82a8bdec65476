#include "engine/app/desktop.h"

#include <SDL2/SDL.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <any>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/device/device.h"
#include "engine/files/files.h"
#include "engine/input/input.h"
#include "engine/render/capture.h"
#include "engine/render/gl.h"
#include "engine/scene/scene.h"

namespace engine::app {

namespace {

App* g_app = nullptr;
InputSink g_sink;
FrameDrawer g_drawer;
std::vector<std::function<void(render::Renderer&)>>& start_hooks() {
  static std::vector<std::function<void(render::Renderer&)>> hooks;
  return hooks;
}

// The input layer takes touches, keys and system events.
void default_sink(const AppInput& in) {
  auto& input = engine::input();
  switch (in.kind) {
    case AppInput::Kind::Touch:
      input.touch(in.phase, in.id, in.x, in.y);
      break;
    case AppInput::Kind::Key:
      input.key(in.name, in.phase == "down");
      break;
    case AppInput::Kind::System:
      input.system(in.name);
      break;
  }
}

void deliver(const AppInput& in) {
  if (g_sink)
    g_sink(in);
  else
    default_sink(in);
}

// The stage's screen follows the window's drawable size.
void follow_window(Window& w) {
  const Screen& s = engine::screen();
  if (s.window_width != w.pixel_width() || s.window_height != w.pixel_height())
    engine::stage().set_window_size(w.pixel_width(), w.pixel_height());
}

// The display object the device layer hands over, in whichever form its caller held it.
std::shared_ptr<DisplayObject> object_of(const std::any& a) {
  if (auto* h = std::any_cast<Handle<DisplayObject>>(&a)) return h->get();
  if (auto* p = std::any_cast<std::shared_ptr<DisplayObject>>(&a)) return *p;
  if (auto* w = std::any_cast<std::weak_ptr<DisplayObject>>(&a)) return w->lock();
  if (auto* raw = std::any_cast<DisplayObject*>(&a); raw && *raw) return (*raw)->self();
  return nullptr;
}

void install_picture_hooks(App& app) {
  device::PictureHooks hooks;
  hooks.capture_screen = [&app](const std::filesystem::path& f) {
    return app.capture_screen(f.string());
  };
  hooks.save_object = [&app](const std::any& obj, const std::filesystem::path& f) {
    auto o = object_of(obj);
    if (!o || o->is_removed()) return false;
    auto px = app.stage_renderer().capture_object(*o);
    return px && render::save_picture(*px, f);
  };
  hooks.texture_kb = [] { return render::live_texture_bytes() / 1024.0; };
  hooks.max_texture_size = [] {
    GLint v = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &v);
    return static_cast<int>(v);
  };
  hooks.max_texture_units = [] {
    GLint v = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &v);
    return static_cast<int>(v);
  };
  device::set_picture_hooks(std::move(hooks));
}

}  // namespace

void set_input_sink(InputSink sink) { g_sink = std::move(sink); }
void set_frame_drawer(FrameDrawer drawer) { g_drawer = std::move(drawer); }
void on_renderer_start(std::function<void(render::Renderer&)> fn) {
  start_hooks().push_back(std::move(fn));
}
App* current_app() { return g_app; }

render::Viewport App::viewport() const {
  return render::StageRenderer::viewport_of(engine::screen());
}

bool App::capture_screen(const std::string& path) {
  follow_window(*window_);
  auto px = stage_renderer_->capture_screen();
  return px && render::save_picture(*px, path);
}

namespace {
// A frame that loads ahead for the next scene stops doing so once it has taken this long.
constexpr double kPreloadFrameMs = 5;
}  // namespace

int run_app(const AppOptions& options, const std::function<void()>& start) {
#if defined(__GLIBC__)
  // Decoded images, their copies on the way to the GL driver and the driver's own texture
  // storage are large blocks that live a short while. With a fixed threshold they are mapped
  // on their own and go back to the system when freed; with the allocator's default sliding
  // one, the first freed block raises it and every later one stays in the heaps of the threads
  // that made them, which only grow.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
  App app;
  app.options_ = options;
  if (!options.documents.empty()) {
    files::make_dir(options.documents);
    files::set_documents_dir(options.documents);
  }
  // Writes and downloads that an earlier run did not live to finish leave their temporaries.
  files::clear_stale_temporaries(files::documents_dir());
  files::clear_stale_temporaries(files::temp_dir());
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
  app.stage_renderer_ = std::make_unique<render::StageRenderer>(*app.renderer_);
  follow_window(*app.window_);
  render::install_display_providers();
  install_picture_hooks(app);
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
  // The main thread's CPU time at the start of the frame (the driver's own threads aside).
  auto thread_ms = [] {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
  };
  double frame_start = thread_ms();
  auto draw = [&](bool present) {
    render::Renderer& r = *app.renderer_;
    follow_window(*app.window_);
    r.begin_frame(app.viewport(), {0, 0, 0, 1});
    guarded("render", [&] {
      if (g_drawer) return g_drawer(r);
      // While a change's cover hides the scene entirely, the scene is not drawn; while a scene
      // fades out, the next one is built and hidden. What the first frame that shows either
      // would load is loaded ahead in the time the frames leave, so that it does not stall.
      SceneManager& sm = scenes();
      Scene* covered = sm.covered() ? sm.current() : nullptr;
      app.stage_renderer_->draw_stage(covered ? covered->view() : nullptr);
      Scene* ahead = sm.next() ? sm.next() : covered;
      if (ahead && ahead->view()) {
        double used = thread_ms() - frame_start;
        app.stage_renderer_->preload(*ahead->view(), kPreloadFrameMs - used);
      }
    });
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
      // A click right behind a resize maps with the new size, not the last frame's.
      if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        follow_window(*app.window_);
        SDL_GetWindowSize(app.window_->sdl(), &ww, &wh);
      }
      if (auto in = mapper.map(e, app.viewport(), ww, wh)) pending.push_back(*in);
    }
    if (paced) {
      double t = now_ms();
      if (t < next) {
        // Sleeps to the deadline itself: whole milliseconds would leave the last one to a busy wait.
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(next - t));
        continue;
      }
      // A late frame moves the schedule on: it is not made up by running two at once.
      next = t - next > frame_ms ? t + frame_ms : next + frame_ms;
    }
    frame_start = thread_ms();
    if (options.headless)
      eng.advance(frame_ms);
    else
      eng.run_frame();
  }
  int code = 0;
  if (!options.screenshot.empty()) {
    if (app.capture_screen(options.screenshot)) {
      std::printf("screenshot: %s\n", options.screenshot.c_str());
    } else {
      std::fprintf(stderr, "cannot write the screenshot %s\n", options.screenshot.c_str());
      code = 1;
    }
  }
  eng.remove_phase_hook(input_hook);
  eng.remove_phase_hook(render_hook);
  device::set_picture_hooks({});
  // The engine's services may hold display objects; they go before the GL context.
  Engine::reset(true);
  g_app = nullptr;
  app.stage_renderer_.reset();
  app.renderer_.reset();
  app.window_.reset();
  render::close_fonts();
  return code;
}

}  // namespace engine::app
