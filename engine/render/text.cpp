#include "engine/render/text.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "engine/core/log.h"
#include "engine/files/files.h"

namespace engine::render {

namespace {

constexpr const char* kFontRoot = "/usr/share/fonts/truetype/";

// The app's font names and the installed faces that stand for them.
struct FontEntry {
  std::string_view name;
  std::string_view file;
};
constexpr FontEntry kFonts[] = {
    {"FredokaOne-Regular", "quicksand/Quicksand-Bold.ttf"},  // a rounded display face
    {"OpenSans-Bold", "open-sans/OpenSans-Bold.ttf"},
    {"OpenSans-Regular", "open-sans/OpenSans-Regular.ttf"},
    {"open_sans_regular_64", "open-sans/OpenSans-Regular.ttf"},  // the house ads' count
    {"native.systemFont", "dejavu/DejaVuSans.ttf"},
    {"native.systemFontBold", "dejavu/DejaVuSans-Bold.ttf"},
    {"systemFont", "dejavu/DejaVuSans.ttf"},
    {"systemFontBold", "dejavu/DejaVuSans-Bold.ttf"},
    {"", "dejavu/DejaVuSans.ttf"},
};
constexpr std::string_view kSystemFont = "dejavu/DejaVuSans.ttf";

bool ttf_ready() {
  static bool ok = [] {
    if (TTF_WasInit() || TTF_Init() == 0) return true;
    log_line(std::string("RENDER: text is off: ") + TTF_GetError());
    return false;
  }();
  return ok;
}

// Faces stay open until close_fonts or the end of the process (they are few and read-only).
// The font library, the faces and their glyph caches are used under `lock` only: the glyph
// preparer works on the same faces from its own thread.
struct OpenFonts {
  std::mutex lock;
  std::map<std::pair<std::string, int>, TTF_Font*> by_file;
  // The unknown font names already logged (font_file is also used without `lock`).
  std::mutex told_lock;
  std::set<std::string> told;

  struct Job {
    std::string text;
    TextStyle style;
    double scale;
  };
  static constexpr size_t kMaxQueued = 64;
  std::mutex queue_lock;
  std::condition_variable wake;
  std::deque<Job> queue;
  bool stopping = false;
  std::thread preparer;
  // The characters already handed to the preparer, per font name and pixel size (under
  // queue_lock): a face caches each glyph once, so a text made only of these is not painted
  // again (a counter that changes every frame would otherwise be painted twice per change).
  std::map<std::pair<std::string, int>, std::set<uint32_t>> prepared;

  ~OpenFonts() {
    stop_preparer();
    close();
  }
  void close() {
    std::lock_guard<std::mutex> g(lock);
    for (auto& [key, f] : by_file)
      if (f) TTF_CloseFont(f);
    by_file.clear();
  }
  void stop_preparer() {
    {
      std::lock_guard<std::mutex> g(queue_lock);
      stopping = true;
      queue.clear();
      prepared.clear();  // the faces and their glyph caches go with the next close
    }
    wake.notify_all();
    if (preparer.joinable()) preparer.join();
    std::lock_guard<std::mutex> g(queue_lock);
    stopping = false;
  }
};

OpenFonts& open_fonts() {
  static OpenFonts fonts;
  return fonts;
}

// "OpenSans-Bold.ttf" names the same face as "OpenSans-Bold".
std::string_view without_font_suffix(std::string_view name) {
  for (std::string_view ext : {".ttf", ".otf", ".TTF", ".OTF"})
    if (name.size() > ext.size() && name.substr(name.size() - ext.size()) == ext)
      return name.substr(0, name.size() - ext.size());
  return name;
}

int wrapped_align(TextAlign a) {
  switch (a) {
    case TextAlign::Center:
      return TTF_WRAPPED_ALIGN_CENTER;
    case TextAlign::Right:
      return TTF_WRAPPED_ALIGN_RIGHT;
    default:
      return TTF_WRAPPED_ALIGN_LEFT;
  }
}

}  // namespace

std::filesystem::path font_file(std::string_view name) {
  std::string_view bare = without_font_suffix(name);
  for (const auto& f : kFonts)
    if (f.name == bare) return std::filesystem::path(kFontRoot) / std::string(f.file);
  // A font the app ships in its resource folder, by file name.
  for (const char* ext : {"", ".ttf", ".otf"}) {
    std::string file = std::string(bare) + ext;
    if (!files::is_safe_name(file)) break;
    auto p = files::path_in(files::Base::Resource, file);
    if (p && files::exists(*p)) return *p;
  }
  auto& fonts = open_fonts();
  std::lock_guard<std::mutex> g(fonts.told_lock);
  if (fonts.told.insert(std::string(name)).second)
    log_line("RENDER: font \"" + std::string(name) + "\" is not installed; using the system font");
  return std::filesystem::path(kFontRoot) / std::string(kSystemFont);
}

namespace {

// open_font, render_text_surface and measure_text with the font lock held.
TTF_Font* open_font_locked(std::string_view name, int pixel_size) {
  if (!ttf_ready()) return nullptr;
  pixel_size = std::clamp(pixel_size, 1, 1024);
  std::string file = font_file(name).string();
  auto key = std::make_pair(file, pixel_size);
  auto& fonts = open_fonts().by_file;
  auto it = fonts.find(key);
  if (it != fonts.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(file.c_str(), pixel_size);
  if (!f) log_line("RENDER: cannot open font " + file + ": " + TTF_GetError());
  fonts.emplace(key, f);
  return f;
}

SDL_Surface* render_locked(std::string_view text, const TextStyle& style, double scale) {
  if (text.empty()) return nullptr;
  int px = std::max(1, static_cast<int>(std::lround(style.size * scale)));
  TTF_Font* f = open_font_locked(style.font, px);
  if (!f) return nullptr;
  TTF_SetFontWrappedAlign(f, wrapped_align(style.align));
  Uint32 wrap = style.wrap_width > 0
                    ? static_cast<Uint32>(std::max(1.0, std::floor(style.wrap_width * scale)))
                    : 0;
  std::string s(text);
  return TTF_RenderUTF8_Blended_Wrapped(f, s.c_str(), SDL_Color{255, 255, 255, 255}, wrap);
}

TextSize measure_locked(std::string_view text, const TextStyle& style) {
  TextSize out;
  int px = std::max(1, static_cast<int>(std::lround(style.size)));
  TTF_Font* f = open_font_locked(style.font, px);
  if (!f) {
    // No usable face: a plain estimate keeps layout going.
    out.width = 0.55 * style.size * text.size();
    out.height = 1.2 * style.size;
    return out;
  }
  if (text.empty()) {
    out.height = TTF_FontHeight(f);
    return out;
  }
  if (style.wrap_width <= 0 && text.find_first_of("\r\n") == std::string_view::npos) {
    // One line: its size is known without painting it.
    std::string str(text);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, str.c_str(), &w, &h) == 0 && w > 0) {
      out.width = w;
      out.height = h;
      return out;
    }
  }
  SDL_Surface* s = render_locked(text, style, 1.0);
  if (!s) return out;
  out.width = s->w;
  out.height = s->h;
  SDL_FreeSurface(s);
  // A wrapped text is a block of its wrap width; its lines are aligned inside it.
  if (style.wrap_width > 0) out.width = style.wrap_width;
  return out;
}

void prepare_loop(OpenFonts& fonts) {
  for (;;) {
    OpenFonts::Job job;
    {
      std::unique_lock<std::mutex> g(fonts.queue_lock);
      fonts.wake.wait(g, [&] { return fonts.stopping || !fonts.queue.empty(); });
      if (fonts.stopping) return;
      job = std::move(fonts.queue.front());
      fonts.queue.pop_front();
    }
    // Painting the text once leaves its glyphs in the face's cache; the surface is not needed.
    std::lock_guard<std::mutex> g(fonts.lock);
    if (SDL_Surface* s = render_locked(job.text, job.style, job.scale)) SDL_FreeSurface(s);
  }
}

}  // namespace

TTF_Font* open_font(std::string_view name, int pixel_size) {
  std::lock_guard<std::mutex> g(open_fonts().lock);
  return open_font_locked(name, pixel_size);
}

void close_fonts() {
  auto& fonts = open_fonts();
  fonts.stop_preparer();
  fonts.close();
}

SDL_Surface* render_text_surface(std::string_view text, const TextStyle& style, double scale) {
  std::lock_guard<std::mutex> g(open_fonts().lock);
  return render_locked(text, style, scale);
}

TextSize measure_text(std::string_view text, const TextStyle& style) {
  std::lock_guard<std::mutex> g(open_fonts().lock);
  return measure_locked(text, style);
}

void prepare_text(std::string_view text, const TextStyle& style, double scale) {
  if (text.empty() || !std::isfinite(scale) || scale <= 0) return;
  auto& fonts = open_fonts();
  {
    std::lock_guard<std::mutex> g(fonts.queue_lock);
    if (fonts.stopping || fonts.queue.size() >= OpenFonts::kMaxQueued) return;
    // As render_text_surface sizes the face.
    const int px = std::max(1, static_cast<int>(std::lround(style.size * scale)));
    auto& seen = fonts.prepared[{style.font, px}];
    bool fresh = false;
    // Each character as the bytes of its UTF-8 sequence (a lead byte and what continues it).
    for (size_t i = 0; i < text.size();) {
      uint32_t key = static_cast<unsigned char>(text[i++]);
      while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
        key = (key << 8) | static_cast<unsigned char>(text[i++]);
      fresh |= seen.insert(key).second;
    }
    if (!fresh) return;
    fonts.queue.push_back({std::string(text), style, scale});
    if (!fonts.preparer.joinable()) fonts.preparer = std::thread(prepare_loop, std::ref(fonts));
  }
  fonts.wake.notify_one();
}

}  // namespace engine::render
