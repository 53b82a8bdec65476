#include "engine/app/window.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/gl.h"

namespace engine::app {

namespace {

// Starts SDL's video once per window; SDL counts the starts, so every window quits its own.
bool start_video(bool headless, std::string* error) {
  if (headless && !SDL_WasInit(SDL_INIT_VIDEO)) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  // EGL on X11 too, so that the ES entry points resolve the same way on every driver.
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = std::string("video: ") + SDL_GetError();
    return false;
  }
  return true;
}

// The GL driver comes and goes with SDL's video: the last window to close unloads it and the
// next one loads and starts it again. Its unload leaves the blocks its globals held behind, lost
// for good, and every reload pays the driver's start-up again. Once a context exists, whatever is
// loaded by then (the driver and its dependencies among it) stays for the life of the process.
void keep_gl_driver_loaded() {
  static bool done = false;
  if (done) return;
  done = true;
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        if (info->dlpi_name && info->dlpi_name[0])
          static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
        return 0;
      },
      &names);
  // RTLD_NOLOAD loads nothing new; the reference taken is never given back.
  for (auto& n : names) dlopen(n.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace

std::unique_ptr<Window> Window::open(const WindowDef& def, std::string* error) {
  if (!start_video(def.headless, error)) return nullptr;
  std::unique_ptr<Window> w(new Window());
  w->headless_ = def.headless;
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (def.headless) flags |= SDL_WINDOW_HIDDEN;
  if (def.resizable && !def.headless) flags |= SDL_WINDOW_RESIZABLE;
  // A 3.0 context first (repeating fills on any texture size), then 2.0.
  for (int major : {3, 2}) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    w->window_ = SDL_CreateWindow(def.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, def.width, def.height, flags);
    if (!w->window_) {
      if (error) *error = std::string("window: ") + SDL_GetError();
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (w->context_) {
      w->gl_major_ = major;
      break;
    }
    if (error) *error = std::string("GL ES context: ") + SDL_GetError();
    SDL_DestroyWindow(w->window_);
    w->window_ = nullptr;
  }
  if (!w->context_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->window_, w->context_);
  keep_gl_driver_loaded();
  // On screen the swap waits for the display's refresh; off screen nothing ever waits.
  SDL_GL_SetSwapInterval(def.headless ? 0 : 1);
  const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  w->gl_version_ = v ? v : "";
  if (error) error->clear();
  return w;
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (window_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int Window::pixel_width() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int Window::pixel_height() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

void Window::swap() {
  SDL_GL_SwapWindow(window_);
  // The offscreen driver's swap hands nothing to the GL driver, which would keep queuing every
  // frame's scene: a flush bounds the memory of a headless run.
  if (headless_) glFlush();
}

bool gl_available() {
  static int known = -1;
  if (known < 0) {
    WindowDef def;
    def.width = 16;
    def.height = 16;
    def.headless = true;
    std::string err;
    auto w = Window::open(def, &err);
    known = w ? 1 : 0;
    if (!w) log_line("RENDER: no GL ES context here: " + err);
  }
  return known == 1;
}

}  // namespace engine::app
