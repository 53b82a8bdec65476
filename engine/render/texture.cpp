#include "engine/render/texture.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/render/text.h"

namespace engine::render {

namespace {

// The last files loaded stay alive a little while, so that a size query followed by the first
// draw decodes the file once.
constexpr size_t kRecent = 64;
uint64_t g_context = 0;
size_t g_texture_bytes = 0;

void premultiply(std::vector<uint8_t>& px) {
  for (size_t i = 0; i + 3 < px.size(); i += 4) {
    unsigned a = px[i + 3];
    px[i] = static_cast<uint8_t>((px[i] * a + 127) / 255);
    px[i + 1] = static_cast<uint8_t>((px[i + 1] * a + 127) / 255);
    px[i + 2] = static_cast<uint8_t>((px[i + 2] * a + 127) / 255);
  }
}

std::optional<Pixels> surface_pixels(SDL_Surface* s) {
  if (!s) return std::nullopt;
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);  // RGBA bytes
  if (!c) return std::nullopt;
  Pixels p;
  p.width = c->w;
  p.height = c->h;
  p.rgba.resize(static_cast<size_t>(c->w) * c->h * 4);
  SDL_LockSurface(c);
  for (int y = 0; y < c->h; ++y)
    std::memcpy(p.rgba.data() + static_cast<size_t>(y) * c->w * 4,
                static_cast<uint8_t*>(c->pixels) + static_cast<size_t>(y) * c->pitch,
                static_cast<size_t>(c->w) * 4);
  SDL_UnlockSurface(c);
  SDL_FreeSurface(c);
  return p;
}

bool image_ready() {
  static bool ok = [] {
    int want = IMG_INIT_PNG | IMG_INIT_JPG;
    if ((IMG_Init(want) & want) != want) log_line(std::string("RENDER: image codecs: ") + IMG_GetError());
    return true;
  }();
  return ok;
}

// Splits "images/a.png" into "images/a" and ".png"; no extension means ".png".
std::pair<std::string, std::string> split_ext(std::string_view name) {
  std::string n(name);
  auto slash = n.find_last_of('/');
  auto dot = n.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {n, ".png"};
  return {n.substr(0, dot), n.substr(dot)};
}

}  // namespace

uint64_t current_context() { return g_context; }
void set_current_context(uint64_t id) { g_context = id; }

size_t live_texture_bytes() { return g_texture_bytes; }

Texture::~Texture() {
  if (id && !page && context != 0 && context == g_context) {
    glDeleteTextures(1, &id);
    g_texture_bytes -= std::min(g_texture_bytes, static_cast<size_t>(width) * height * 4);
  }
}

TexturePtr make_texture(int w, int h, const uint8_t* rgba, bool premultiplied, std::string key) {
  if (w <= 0 || h <= 0 || !rgba) return nullptr;
  std::vector<uint8_t> px;
  if (!premultiplied) {
    px.assign(rgba, rgba + static_cast<size_t>(w) * h * 4);
    premultiply(px);
    rgba = px.data();
  }
  auto t = std::make_shared<Texture>();
  t->width = w;
  t->height = h;
  t->key = std::move(key);
  t->context = g_context;
  g_texture_bytes += static_cast<size_t>(w) * h * 4;
  glGenTextures(1, &t->id);
  glBindTexture(GL_TEXTURE_2D, t->id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

TexturePtr texture_from_surface(SDL_Surface* s, std::string key) {
  auto p = surface_pixels(s);
  if (!p) return nullptr;
  return make_texture(p->width, p->height, p->rgba.data(), false, std::move(key));
}

std::optional<Pixels> load_pixels(const std::filesystem::path& path) {
  image_ready();
  SDL_Surface* s = IMG_Load(path.c_str());
  if (!s) return std::nullopt;
  auto p = surface_pixels(s);
  SDL_FreeSurface(s);
  return p;
}

std::string image_suffix(double content_scale) { return content_scale >= kHdScale ? "-hd" : ""; }

std::optional<ImageFile> find_image(std::string_view name, files::Base base, double content_scale) {
  if (!files::is_safe_relative_path(name)) return std::nullopt;
  auto [stem, ext] = split_ext(name);
  if (content_scale >= kHdScale) {
    auto p = files::path_in(base, stem + "-hd" + ext);
    if (p && std::filesystem::is_regular_file(*p)) return ImageFile{*p, true};
  }
  auto p = files::path_in(base, name);
  if (p && std::filesystem::is_regular_file(*p)) return ImageFile{*p, false};
  return std::nullopt;
}

std::string short_name(std::string_view name) {
  auto [stem, ext] = split_ext(name);
  auto slash = stem.find_last_of('/');
  return slash == std::string::npos ? stem : stem.substr(slash + 1);
}

Rgb8 placeholder_color(std::string_view name) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  // A light, fairly saturated colour: hue from the hash, so each name keeps its own.
  double hue = (h % 360) / 60.0;
  double s = 0.45, v = 0.85;
  double c = v * s, x = c * (1 - std::fabs(std::fmod(hue, 2.0) - 1)), m = v - c;
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(hue)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
  }
  auto to8 = [m](double u) { return static_cast<uint8_t>(std::lround((u + m) * 255)); };
  return {to8(r), to8(g), to8(b)};
}

std::optional<ImageFile> find_image_anywhere(std::string_view name, double content_scale) {
  if (auto f = find_image(name, files::Base::Resource, content_scale)) return f;
  return find_image(name, files::Base::Documents, content_scale);
}

TexturePtr TextureCache::image(std::string_view name, files::Base base, double content_scale) {
  auto file = find_image(name, base, content_scale);
  if (!file) {
    report_missing(name);
    return nullptr;
  }
  return load(*file, name);
}

TexturePtr TextureCache::image(std::string_view name, double content_scale, bool packed) {
  auto file = find_image_anywhere(name, content_scale);
  if (!file) {
    report_missing(name);
    return nullptr;
  }
  return load(*file, name, packed);
}

namespace {
constexpr int kPage = 2048;
constexpr int kPackMax = 256;
}  // namespace

TexturePtr TextureCache::pack(const Pixels& px, const std::string& key) {
  if (px.width > kPackMax || px.height > kPackMax) return nullptr;
  int w = px.width + 2, h = px.height + 2;  // one pixel of the image's own edge all round
  Page* page = nullptr;
  for (auto& p : pages_) {
    // A page whose images are all gone starts again from its top.
    if (p.texture.use_count() == 1) p.x = p.y = p.shelf = 0;
    if (p.x + w > kPage) p.y += p.shelf, p.x = 0, p.shelf = 0;
    if (p.y + h <= kPage) {
      page = &p;
      break;
    }
  }
  if (!page) {
    std::vector<uint8_t> clear(static_cast<size_t>(kPage) * kPage * 4, 0);
    Page p;
    p.texture = make_texture(kPage, kPage, clear.data(), true, "image atlas");
    if (!p.texture) return nullptr;
    pages_.push_back(std::move(p));
    page = &pages_.back();
  }
  // The edge pixels are repeated into the border, so filtering at the image's edge sees the
  // image itself, as a texture of its own clamped at its edge would.
  std::vector<uint8_t> ext(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    int sy = std::clamp(y - 1, 0, px.height - 1);
    for (int x = 0; x < w; ++x) {
      int sx = std::clamp(x - 1, 0, px.width - 1);
      std::memcpy(&ext[(static_cast<size_t>(y) * w + x) * 4],
                  &px.rgba[(static_cast<size_t>(sy) * px.width + sx) * 4], 4);
    }
  }
  premultiply(ext);
  glBindTexture(GL_TEXTURE_2D, page->texture->id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, page->x, page->y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, ext.data());
  auto t = std::make_shared<Texture>();
  t->id = page->texture->id;
  t->context = page->texture->context;
  t->page = page->texture;
  t->width = px.width;
  t->height = px.height;
  t->key = key;
  t->u0 = float(page->x + 1) / kPage;
  t->v0 = float(page->y + 1) / kPage;
  t->u1 = float(page->x + 1 + px.width) / kPage;
  t->v1 = float(page->y + 1 + px.height) / kPage;
  page->x += w;
  page->shelf = std::max(page->shelf, h);
  return t;
}

TexturePtr TextureCache::load(const ImageFile& file, std::string_view name, bool packed) {
  std::string key = file.path.string() + (packed ? "#packed" : "");
  auto it = by_file_.find(key);
  if (it != by_file_.end())
    if (auto t = it->second.lock()) return t;
  auto px = load_pixels(file.path);
  if (!px) {
    report_missing(name);
    return nullptr;
  }
  TexturePtr t = packed ? pack(*px, key) : nullptr;
  if (!t) t = make_texture(px->width, px->height, px->rgba.data(), false, key);
  if (!t) return nullptr;
  t->unit_scale = file.hd ? 0.5 : 1.0;
  by_file_[key] = t;
  recent_.push_back(t);
  if (recent_.size() > kRecent) recent_.erase(recent_.begin());
  return t;
}

std::optional<std::pair<double, double>> TextureCache::image_size(std::string_view name,
                                                                  files::Base base,
                                                                  double content_scale) {
  auto t = image(name, base, content_scale);
  if (!t) return std::nullopt;
  return std::make_pair(t->content_width(), t->content_height());
}

void TextureCache::report_missing(std::string_view name) {
  if (missing_.emplace(std::string(name), true).second)
    log_line("RENDER: image \"" + std::string(name) + "\" is missing; drawing a placeholder");
}

bool TextureCache::reported_missing(std::string_view name) const {
  return missing_.count(std::string(name)) > 0;
}

TexturePtr TextureCache::placeholder(std::string_view name, double w, double h,
                                     double content_scale) {
  report_missing(name);
  int pw = std::clamp(static_cast<int>(std::lround(w * content_scale)), 2, 1024);
  int ph = std::clamp(static_cast<int>(std::lround(h * content_scale)), 2, 1024);
  std::string key = "placeholder:" + std::string(name) + ":" + std::to_string(pw) + "x" +
                    std::to_string(ph);
  auto it = placeholders_.find(key);
  if (it != placeholders_.end())
    if (auto t = it->second.lock()) return t;

  Rgb8 c = placeholder_color(name);
  std::vector<uint8_t> px(static_cast<size_t>(pw) * ph * 4, 0);
  double radius = std::min(pw, ph) * 0.18;
  double border = std::max(1.0, std::min(pw, ph) * 0.04);
  for (int y = 0; y < ph; ++y) {
    for (int x = 0; x < pw; ++x) {
      // Signed distance to the rounded box, for a smooth edge and a darker rim.
      double cx = std::max(std::fabs(x + 0.5 - pw / 2.0) - (pw / 2.0 - radius), 0.0);
      double cy = std::max(std::fabs(y + 0.5 - ph / 2.0) - (ph / 2.0 - radius), 0.0);
      double d = std::sqrt(cx * cx + cy * cy) - radius;
      double cover = std::clamp(0.5 - d, 0.0, 1.0);
      if (cover <= 0) continue;
      double shade = d > -border ? 0.7 : 1.0;
      uint8_t* p = &px[(static_cast<size_t>(y) * pw + x) * 4];
      p[0] = static_cast<uint8_t>(c.r * shade);
      p[1] = static_cast<uint8_t>(c.g * shade);
      p[2] = static_cast<uint8_t>(c.b * shade);
      p[3] = static_cast<uint8_t>(std::lround(cover * 255));
    }
  }
  // The short name, as large as fits, in dark grey.
  std::string label = short_name(name);
  TextStyle style{"native.systemFont", std::clamp(ph * 0.28, 6.0, 28.0), 0, TextAlign::Center};
  SDL_Surface* ts = nullptr;
  for (int tries = 0; tries < 6 && !label.empty(); ++tries) {
    if (ts) SDL_FreeSurface(ts);
    ts = render_text_surface(label, style, 1.0);
    if (!ts || ts->w <= pw - 2 * border - 2 || style.size <= 6) break;
    style.size = std::max(6.0, style.size * (pw - 2 * border - 2) / ts->w);
  }
  if (auto tp = surface_pixels(ts)) {
    int ox = (pw - tp->width) / 2, oy = (ph - tp->height) / 2;
    for (int y = 0; y < tp->height; ++y) {
      for (int x = 0; x < tp->width; ++x) {
        int X = ox + x, Y = oy + y;
        if (X < 0 || Y < 0 || X >= pw || Y >= ph) continue;
        uint8_t* p = &px[(static_cast<size_t>(Y) * pw + X) * 4];
        if (p[3] == 0) continue;
        double a = tp->rgba[(static_cast<size_t>(y) * tp->width + x) * 4 + 3] / 255.0 * 0.8;
        for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(p[k] * (1 - a) + 40 * a);
      }
    }
  }
  if (ts) SDL_FreeSurface(ts);
  auto t = make_texture(pw, ph, px.data(), false, key);
  if (!t) return nullptr;
  t->placeholder = true;
  t->unit_scale = 1.0 / content_scale;
  placeholders_[key] = t;
  return t;
}

size_t TextureCache::live_count() const {
  size_t n = 0;
  for (auto& [k, w] : by_file_) n += !w.expired();
  return n;
}

void TextureCache::prune() {
  std::erase_if(by_file_, [](auto& kv) { return kv.second.expired(); });
  std::erase_if(placeholders_, [](auto& kv) { return kv.second.expired(); });
}

}  // namespace engine::render
