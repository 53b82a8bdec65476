/*
 * Turns image names into GL textures: a name is resolved to a file, its header is checked, its
 * pixels are decoded and premultiplied, and the result is uploaded as a texture of its own or
 * packed into a shared atlas page. Worker threads can decode files ahead; they touch no GL, and
 * the loading thread collects their pixels and uploads them. The caches hold textures weakly, so
 * one lives while somebody draws with it or while it is among the last loaded. Names without a
 * file get a painted placeholder. The current context must be set before textures are made,
 * because each remembers it and is deleted only under it.
 */
#include "engine/render/texture.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/core/log.h"
#include "engine/render/text.h"

namespace engine::render {

namespace {

// The last files loaded stay alive a little while, so that a size query followed by the first
// draw decodes the file once.
constexpr size_t kRecent = 64;
// 0 stands for no context: a texture stamped with 0 is never deleted through GL.
uint64_t g_context = 0;
// Counts whole textures and atlas pages at four bytes a pixel. A part packed into a page adds
// nothing, since its page is already counted.
size_t g_texture_bytes = 0;
// Rises for each upload and for each packed part, so packing a part that needs a new page takes
// two numbers.
uint64_t g_texture_serial = 0;

// Rounds to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100. Alpha 255 leaves a colour
// as it was and alpha 0 makes it 0. Running it twice would darken translucent pixels, which is why
// the premultiplied flags travel with the pixels.
void premultiply(std::vector<uint8_t>& px) {
  for (size_t i = 0; i + 3 < px.size(); i += 4) {
    unsigned a = px[i + 3];
    px[i] = static_cast<uint8_t>((px[i] * a + 127) / 255);
    px[i + 1] = static_cast<uint8_t>((px[i + 1] * a + 127) / 255);
    px[i + 2] = static_cast<uint8_t>((px[i + 2] * a + 127) / 255);
  }
}

// The surface stays the caller's to free; only the converted copy is freed here. A null surface
// gives nothing, so the result of a failed render can be passed straight in.
std::optional<Pixels> surface_pixels(SDL_Surface* s) {
  if (!s) return std::nullopt;
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);  // RGBA bytes
  if (!c) return std::nullopt;
  Pixels p;
  p.width = c->w;
  p.height = c->h;
  p.rgba.resize(static_cast<size_t>(c->w) * c->h * 4);
  SDL_LockSurface(c);
  // Copied row by row because a surface's pitch may be wider than its pixels, while Pixels has no
  // gaps between rows.
  for (int y = 0; y < c->h; ++y)
    std::memcpy(p.rgba.data() + static_cast<size_t>(y) * c->w * 4,
                static_cast<uint8_t*>(c->pixels) + static_cast<size_t>(y) * c->pitch,
                static_cast<size_t>(c->w) * 4);
  SDL_UnlockSurface(c);
  SDL_FreeSurface(c);
  return p;
}

// The static makes the codecs start once. A codec that cannot start is logged and loading goes on,
// so the result is true either way.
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
  // A dot before the last slash belongs to a folder: "v1.2/a" has no extension and gives "v1.2/a"
  // and ".png".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {n, ".png"};
  return {n.substr(0, dot), n.substr(dot)};
}

}  // namespace

uint64_t current_context() { return g_context; }
void set_current_context(uint64_t id) { g_context = id; }

size_t live_texture_bytes() { return g_texture_bytes; }
uint64_t textures_made() { return g_texture_serial; }

Texture::~Texture() {
  // A packed part shares its page's id, so deleting it here would take the page from every other
  // part. An id from an earlier context may name a different texture in the current one, so it is
  // left alone.
  if (id && !page && context != 0 && context == g_context) {
    glDeleteTextures(1, &id);
    g_texture_bytes -= std::min(g_texture_bytes, static_cast<size_t>(width) * height * 4);
  }
}

namespace {
// Null rgba reserves storage without filling it, and fixed records which case it was. Straight
// pixels are premultiplied in a copy, so the caller's buffer is unchanged. The new texture is left
// bound, and new_page relies on that.
TexturePtr upload(int w, int h, const uint8_t* rgba, bool premultiplied, std::string key) {
  std::vector<uint8_t> px;
  if (rgba && !premultiplied) {
    px.assign(rgba, rgba + static_cast<size_t>(w) * h * 4);
    premultiply(px);
    rgba = px.data();
  }
  auto t = std::make_shared<Texture>();
  t->width = w;
  t->height = h;
  t->key = std::move(key);
  t->context = g_context;
  t->serial = ++g_texture_serial;
  t->fixed = rgba != nullptr;
  g_texture_bytes += static_cast<size_t>(w) * h * 4;
  glGenTextures(1, &t->id);
  glBindTexture(GL_TEXTURE_2D, t->id);
  // Rows are tightly packed. With an alignment of 8 left over from elsewhere, a row 3 pixels wide
  // (12 bytes) would be read as 16 and the image would shear.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  // Only level 0 is uploaded, and GL's default minifying filter expects mipmaps: without this line
  // the texture would be incomplete and could not be sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}
}  // namespace

TexturePtr make_texture(int w, int h, const uint8_t* rgba, bool premultiplied, std::string key) {
  // Null pixels are refused here because upload would take them as a request for a blank texture.
  if (w <= 0 || h <= 0 || !rgba) return nullptr;
  return upload(w, h, rgba, premultiplied, std::move(key));
}

TexturePtr make_blank_texture(int w, int h, std::string key) {
  if (w <= 0 || h <= 0) return nullptr;
  return upload(w, h, nullptr, true, std::move(key));
}

// Takes the surface's colours as straight alpha. It does not free the surface.
TexturePtr texture_from_surface(SDL_Surface* s, std::string key) {
  auto p = surface_pixels(s);
  if (!p) return nullptr;
  return make_texture(p->width, p->height, p->rgba.data(), false, std::move(key));
}

// A name without an extension counts as PNG, the same default split_ext uses. An extension other
// than these makes read_image_header refuse the file without opening it.
std::optional<ImageFormat> format_of_name(std::string_view name) {
  auto slash = name.find_last_of('/');
  auto dot = name.find_last_of('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return ImageFormat::Png;
  std::string ext(name.substr(dot + 1));
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "png") return ImageFormat::Png;
  if (ext == "jpg" || ext == "jpeg") return ImageFormat::Jpeg;
  return std::nullopt;
}

namespace {

// Checked while the value is still unsigned, so a huge size in a header can neither turn negative
// in the cast to int nor ask for a huge buffer later.
bool side_ok(uint32_t v) { return v > 0 && v <= static_cast<uint32_t>(kMaxImageSide); }

std::optional<ImageHeader> png_header(std::FILE* f) {
  // Signature, then the IHDR chunk: length, type, width, height (big-endian).
  static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  uint8_t h[24];
  if (std::fread(h, 1, sizeof h, f) != sizeof h) return std::nullopt;
  if (std::memcmp(h, sig, 8) != 0 || std::memcmp(h + 12, "IHDR", 4) != 0) return std::nullopt;
  // The 24 bytes are 8 of signature, 4 of length and 4 of type, then the width at 16 and the
  // height at 20. Bytes 0, 0, 1, 0 read as 256.
  auto be32 = [](const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  };
  uint32_t w = be32(h + 16), ht = be32(h + 20);
  if (!side_ok(w) || !side_ok(ht)) return std::nullopt;
  return ImageHeader{ImageFormat::Png, static_cast<int>(w), static_cast<int>(ht)};
}

std::optional<ImageHeader> jpeg_header(std::FILE* f) {
  // Start of image, then marker segments up to the first start of frame, which holds the size.
  int a = std::fgetc(f), b = std::fgetc(f);
  if (a != 0xFF || b != 0xD8) return std::nullopt;
  // The limit keeps a file made of endless tiny segments from holding the caller here.
  for (int segments = 0; segments < 4096; ++segments) {
    int c = std::fgetc(f);
    if (c != 0xFF) return std::nullopt;
    int m = std::fgetc(f);
    while (m == 0xFF) m = std::fgetc(f);  // fill bytes
    if (m == EOF || m == 0xD9 || m == 0xDA) return std::nullopt;  // no frame before the data
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) continue;        // markers without a length
    int l1 = std::fgetc(f), l2 = std::fgetc(f);
    if (l1 == EOF || l2 == EOF) return std::nullopt;
    long len = l1 << 8 | l2;
    if (len < 2) return std::nullopt;
    // Start-of-frame markers fill 0xC0 to 0xCF except three: 0xC4 (Huffman tables), 0xC8
    // (reserved) and 0xCC (arithmetic coding conditioning), whose bytes would be misread as a
    // size.
    bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (sof) {
      uint8_t p[5];
      // After the two length bytes come one byte of sample precision, the height and then the
      // width, so a usable frame segment is at least 7 long.
      if (len < 7 || std::fread(p, 1, 5, f) != 5) return std::nullopt;
      uint32_t ht = uint32_t(p[1]) << 8 | p[2], w = uint32_t(p[3]) << 8 | p[4];
      if (!side_ok(w) || !side_ok(ht)) return std::nullopt;
      return ImageHeader{ImageFormat::Jpeg, static_cast<int>(w), static_cast<int>(ht)};
    }
    // The length counts its own two bytes, which are already read: a segment of length 16 has 14
    // left to skip.
    if (std::fseek(f, len - 2, SEEK_CUR) != 0) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

// Reads only the first bytes or segments, so asking for a size never decodes the image. The
// content must match the name: a JPEG called "a.png" fails the signature test and gives nothing.
std::optional<ImageHeader> read_image_header(const std::filesystem::path& path) {
  auto format = format_of_name(path.filename().string());
  if (!format) return std::nullopt;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  auto h = *format == ImageFormat::Png ? png_header(f) : jpeg_header(f);
  std::fclose(f);
  return h;
}

namespace {

// Decodes a file whose header was read; writes no log line, so that workers may call it.
std::optional<Pixels> decode_pixels(const std::filesystem::path& path, const ImageHeader* header) {
  // header must not be null: it picks the decoder and gives the size the result has to match.
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (!rw) return std::nullopt;
  SDL_Surface* s = header->format == ImageFormat::Png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
  SDL_RWclose(rw);
  if (!s) return std::nullopt;
  // The size limits were tested on the header, so an image that decodes to another size has not
  // passed them and is refused.
  if (s->w != header->width || s->h != header->height) {
    SDL_FreeSurface(s);
    return std::nullopt;
  }
  auto p = surface_pixels(s);
  SDL_FreeSurface(s);
  return p;
}

// The files whose textures were loaded, by path: nothing is prefetched while one is alive.
std::unordered_map<std::string, std::weak_ptr<Texture>>& loaded_files() {
  // Shared by all texture caches and used without a lock. Prefetching, loading and pruning
  // therefore belong on one thread; the workers never look here.
  static std::unordered_map<std::string, std::weak_ptr<Texture>> m;
  return m;
}

// A few worker threads that decode image files ahead of their first load. The pixels come out
// premultiplied, ready to upload.
class Prefetcher {
 public:
  // stop_ is set under the lock so that a worker about to wait cannot miss it. Queued files are
  // dropped, but a decode already running is finished before its thread joins.
  ~Prefetcher() {
    {
      std::lock_guard<std::mutex> lock(m_);
      stop_ = true;
      queue_.clear();
    }
    work_.notify_all();
    for (auto& t : threads_) t.join();
  }

  void add(const std::filesystem::path& path) {
    std::error_code ec;
    // The file's time and size are read before the lock is taken, so a slow disk does not hold up
    // the workers. take compares them again later.
    auto stamp = stamp_of(path, ec);
    if (ec) return;
    std::string key = path.string();
    std::lock_guard<std::mutex> lock(m_);
    // Sweeping first lets stale results give up their places before the limits are tested.
    // Requests over a limit are dropped silently, and the file is then decoded when it is loaded.
    sweep();
    if (items_.count(key) || items_.size() >= kMaxItems || waiting_bytes_ >= kMaxBytes) return;
    auto it = std::make_shared<Item>();
    it->stamp = stamp;
    it->queued = std::chrono::steady_clock::now();
    items_.emplace(key, it);
    queue_.push_back(key);
    // Threads start one per accepted request until the worker count is reached, so a program that
    // never prefetches starts none.
    if (threads_.size() < worker_count()) threads_.emplace_back([this] { run(); });
    work_.notify_one();
  }

  // The decoded pixels of a prefetched file (waiting while a worker decodes it); nothing when
  // it was not prefetched, not started yet (the caller decodes it at once), failed or changed.
  std::optional<Pixels> take(const std::filesystem::path& path) {
    std::string key = path.string();
    std::shared_ptr<Item> it;
    {
      std::unique_lock<std::mutex> lock(m_);
      auto f = items_.find(key);
      if (f == items_.end()) return std::nullopt;
      it = f->second;
      // Decoding here at once beats waiting behind the rest of the queue. Both the queue entry and
      // the item go, so no worker decodes the file a second time.
      if (it->state == State::Queued) {
        std::erase(queue_, key);
        items_.erase(f);
        return std::nullopt;
      }
      done_.wait(lock, [&] { return it->state == State::Done; });
      // Erased by key, not through f: the wait releases the lock, and an insertion by another
      // thread meanwhile could rehash the table and invalidate the iterator.
      items_.erase(key);
      if (it->pixels) waiting_bytes_ -= it->pixels->rgba.size();
    }
    std::error_code ec;
    // A file replaced since it was queued has another stamp, and its old pixels are discarded. In
    // this case, as after a failed decode, load reads the file itself, and any log line comes from
    // there.
    if (!it->pixels || stamp_of(path, ec) != it->stamp || ec) return std::nullopt;
    return std::move(it->pixels);
  }

 private:
  enum class State { Queued, Running, Done };
  struct Stamp {
    std::filesystem::file_time_type time{};
    uintmax_t size = 0;
    bool operator==(const Stamp&) const = default;
  };
  // state and pixels change only under m_. Done with no pixels means that the decode failed.
  struct Item {
    State state = State::Queued;
    Stamp stamp;
    // Set when the file is queued, so the time spent waiting and decoding counts towards
    // kUnclaimed.
    std::chrono::steady_clock::time_point queued;
    std::optional<Pixels> pixels;
  };
  static constexpr size_t kMaxItems = 256;
  // Compared with finished pixels only, so decodes still under way can take the total past it. It
  // equals 32 images of 512 x 512.
  static constexpr size_t kMaxBytes = 32u << 20;
  // Decoded files that nobody loads are let go after this.
  static constexpr auto kUnclaimed = std::chrono::seconds(10);

  std::mutex m_;
  // work_ wakes workers when there is something queued or it is time to stop; done_ wakes callers
  // waiting in take.
  std::condition_variable work_, done_;
  std::unordered_map<std::string, std::shared_ptr<Item>> items_;
  std::deque<std::string> queue_;
  std::vector<std::thread> threads_;
  size_t waiting_bytes_ = 0;
  bool stop_ = false;

  static size_t worker_count() {
    unsigned n = std::thread::hardware_concurrency();
    // Leaves one core to the rest of the program: 4 cores give 3 workers, 16 also give 3, and 1
    // core or an unknown count (0) gives 1.
    return std::clamp<size_t>(n > 1 ? n - 1 : 1, 1, 3);
  }
  static Stamp stamp_of(const std::filesystem::path& p, std::error_code& ec) {
    Stamp s;
    s.time = std::filesystem::last_write_time(p, ec);
    if (!ec) s.size = std::filesystem::file_size(p, ec);
    return s;
  }
  // Call with m_ held. Queued and running items stay however old they are, because a worker has
  // yet to fill them.
  void sweep() {
    auto now = std::chrono::steady_clock::now();
    std::erase_if(items_, [&](auto& kv) {
      const Item& it = *kv.second;
      if (it.state != State::Done || now - it.queued < kUnclaimed) return false;
      if (it.pixels) waiting_bytes_ -= it.pixels->rgba.size();
      return true;
    });
  }
  void run() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
      work_.wait(lock, [&] { return stop_ || !queue_.empty(); });
      if (stop_) {
        // A failed decode leaves SDL's per-thread error buffer, freed only for SDL's own threads.
        SDL_TLSCleanup();
        return;
      }
      std::string key = std::move(queue_.front());
      queue_.pop_front();
      auto f = items_.find(key);
      if (f == items_.end()) continue;
      std::shared_ptr<Item> it = f->second;
      it->state = State::Running;
      // The decode runs unlocked so that add and take are not blocked by it. The shared pointer
      // keeps the item valid meanwhile, and its result is stored only once the lock is held again.
      lock.unlock();
      std::optional<Pixels> px;
      auto header = read_image_header(key);
      if (header) px = decode_pixels(key, &*header);
      if (px) premultiply(px->rgba);
      lock.lock();
      it->pixels = std::move(px);
      if (it->pixels) waiting_bytes_ += it->pixels->rgba.size();
      it->state = State::Done;
      // Callers waiting for different files share done_, so all are woken and each checks its own
      // item; waking one could pick the wrong caller.
      done_.notify_all();
    }
  }
};

Prefetcher& prefetcher() {
  static Prefetcher p;
  return p;
}

}  // namespace

void prefetch_image(const std::filesystem::path& p) {
  auto alive = loaded_files().find(p.string());
  if (alive != loaded_files().end() && !alive->second.expired()) return;
  // Done before any worker can start, so the codecs are set up, and a failure logged, on the
  // calling thread.
  image_ready();
  prefetcher().add(p);
}

std::optional<Pixels> load_pixels(const std::filesystem::path& path) {
  auto header = read_image_header(path);
  if (!header) {
    log_line("RENDER: " + path.string() + " is not an image of the kind its name says, or is too large");
    return std::nullopt;
  }
  image_ready();
  return decode_pixels(path, &*header);
}

std::string image_suffix(double content_scale) { return content_scale >= kHdScale ? "-hd" : ""; }

// At the HD scale "images/a.png" is looked for as "images/a-hd.png" first, then under its own
// name. The hd flag later halves the size in content units.
std::optional<ImageFile> find_image(std::string_view name, files::Base base, double content_scale) {
  if (!files::is_safe_relative_path(name)) return std::nullopt;
  auto [stem, ext] = split_ext(name);
  if (content_scale >= kHdScale) {
    auto p = files::path_in(base, stem + "-hd" + ext);
    if (p && files::exists(*p)) return ImageFile{*p, true};
  }
  auto p = files::path_in(base, name);
  if (p && files::exists(*p)) return ImageFile{*p, false};
  return std::nullopt;
}

std::string short_name(std::string_view name) {
  auto [stem, ext] = split_ext(name);
  auto slash = stem.find_last_of('/');
  return slash == std::string::npos ? stem : stem.substr(slash + 1);
}

Rgb8 placeholder_color(std::string_view name) {
  uint32_t h = 2166136261u;  // FNV-1a
  // Each byte is taken as unsigned, so non-ASCII names hash alike on every platform; the
  // multiplication is meant to wrap at 32 bits.
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  // A light, fairly saturated colour: hue from the hash, so each name keeps its own.
  double hue = (h % 360) / 60.0;
  double s = 0.45, v = 0.85;
  // Here c is 0.3825 and m is 0.4675, so channels run from 119 to 217. A hash giving 90 degrees
  // makes hue 1.5 and x half of c, which is red 168, green 217, blue 119.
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
  // The resource folder wins outright: its plain image is chosen even when the documents folder
  // has an HD one.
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
// One page takes 2048 x 2048 x 4 bytes, or 16 MiB, of texture memory.
constexpr int kPage = 2048;
// Large enough for a background of a quarter of the screen at twice the content scale.
constexpr int kPackMax = 640;
// A block of white texels at the top-left of every page: plain colours drawn from its centre
// batch with the images and texts of the page.
constexpr int kWhite = 3;
}  // namespace

const Texture* TextureCache::first_page() {
  if (pages_.empty() && !new_page()) return nullptr;
  return pages_.front().texture.get();
}

// Tells whether packing this size would avoid a new page, without moving any page's cursor. Sizes
// that are never packed count as having room, since they need no page.
bool TextureCache::has_room(int pw, int ph) const {
  if (pw <= 0 || ph <= 0 || pw > kPackMax || ph > kPackMax) return true;  // not packed
  int w = pw + 2, h = ph + 2;
  // As pack_pixels looks for a place.
  for (const auto& p : pages_) {
    // Each packed part holds a reference to its page's texture, so a count of 1 means that only
    // the page list is left and pack_pixels will start the page again.
    if (p.texture.use_count() == 1) return true;
    int y = p.x + w > kPage ? p.y + p.shelf : p.y;
    if (y + h <= kPage) return true;
  }
  return false;
}

TextureCache::Page* TextureCache::new_page() {
  // Only what is packed (each part with its border) and the white block are ever sampled, so
  // the rest of the page is left as the driver makes it: nothing is cleared or copied for it.
  Page p;
  p.texture = make_blank_texture(kPage, kPage, "image atlas");
  if (!p.texture) return nullptr;
  const std::vector<uint8_t> white(kWhite * kWhite * 4, 255);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Writes into the page without binding it, because make_blank_texture has just left it bound.
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWhite, kWhite, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
  // This is 1.5 texels in, the centre of the middle white texel, so linear filtering there reads
  // nothing but white.
  p.texture->white_u = p.texture->white_v = 0.5f * kWhite / kPage;
  p.x = kWhite;
  p.shelf = kWhite;
  pages_.push_back(std::move(p));
  return &pages_.back();
}

TexturePtr TextureCache::pack(const Pixels& px, const std::string& key) {
  return pack_pixels(px.width, px.height, px.rgba.data(), false, true, key);
}

// Fills pages in shelves, left to right, then down by the tallest part of the shelf. On a new page
// a 100 x 50 image takes 102 x 52 at x 3, y 0; its own pixels span 4 to 104 across, and the next
// part starts at x 105. Nullptr for a size that is not packed, and the caller then makes a
// separate texture.
TexturePtr TextureCache::pack_pixels(int pw, int ph, const uint8_t* rgba, bool premultiplied,
                                     bool edge_border, const std::string& key) {
  if (pw <= 0 || ph <= 0 || pw > kPackMax || ph > kPackMax) return nullptr;
  int w = pw + 2, h = ph + 2;  // one pixel of border all round
  Page* page = nullptr;
  for (auto& p : pages_) {
    // A page whose images are all gone starts again from its top.
    if (p.texture.use_count() == 1) p.x = kWhite, p.y = 0, p.shelf = kWhite;
    // A part too wide for what is left closes the shelf for good; the space at its right end is
    // not used again until the whole page restarts.
    if (p.x + w > kPage) p.y += p.shelf, p.x = 0, p.shelf = 0;
    if (p.y + h <= kPage) {
      page = &p;
      break;
    }
  }
  if (!page) page = new_page();
  if (!page) return nullptr;
  if (page->x + w > kPage) page->y += page->shelf, page->x = 0, page->shelf = 0;
  // An image's edge pixels are repeated into the border, so filtering at its edge sees the image
  // itself, as a texture of its own clamped at its edge would; a text's border stays clear.
  std::vector<uint8_t> ext(static_cast<size_t>(w) * h * 4, 0);
  for (int y = 0; y < h; ++y) {
    int sy = y - 1;
    if (!edge_border && (sy < 0 || sy >= ph)) continue;
    sy = std::clamp(sy, 0, ph - 1);
    const uint8_t* src = &rgba[static_cast<size_t>(sy) * pw * 4];
    uint8_t* dst = &ext[static_cast<size_t>(y) * w * 4];
    std::memcpy(dst + 4, src, static_cast<size_t>(pw) * 4);
    if (edge_border) {
      std::memcpy(dst, src, 4);
      std::memcpy(dst + static_cast<size_t>(w - 1) * 4, src + static_cast<size_t>(pw - 1) * 4, 4);
    }
  }
  // Done after the border is copied, so edge pixels and their repeats end up identical.
  if (!premultiplied) premultiply(ext);
  glBindTexture(GL_TEXTURE_2D, page->texture->id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, page->x, page->y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, ext.data());
  auto t = std::make_shared<Texture>();
  t->id = page->texture->id;
  t->context = page->texture->context;
  // This reference keeps the page alive while the part is, stops the part's destructor from
  // deleting the shared id, and is what the use_count tests count.
  t->page = page->texture;
  t->serial = ++g_texture_serial;
  t->width = pw;
  t->height = ph;
  t->key = key;
  t->u0 = float(page->x + 1) / kPage;
  t->v0 = float(page->y + 1) / kPage;
  t->u1 = float(page->x + 1 + pw) / kPage;
  t->v1 = float(page->y + 1 + ph) / kPage;
  page->x += w;
  page->shelf = std::max(page->shelf, h);
  return t;
}

TexturePtr TextureCache::load(const ImageFile& file, std::string_view name, bool packed) {
  // Packed and separate versions of a file are cached apart, as they differ in texture id and
  // coordinates.
  std::string key = file.path.string() + (packed ? "#packed" : "");
  auto it = by_file_.find(key);
  if (it != by_file_.end())
    if (auto t = it->second.lock()) return t;
  // Pixels a worker decoded ahead come premultiplied.
  auto px = prefetcher().take(file.path);
  const bool premultiplied = px.has_value();
  // Reached when nothing usable was prefetched. These pixels have straight alpha, and the flag set
  // just before tells the upload to premultiply them.
  if (!px) px = load_pixels(file.path);
  if (!px) {
    report_missing(name);
    return nullptr;
  }
  TexturePtr t = packed ? pack_pixels(px->width, px->height, px->rgba.data(), premultiplied,
                                      true, key)
                        : nullptr;
  if (!t) t = make_texture(px->width, px->height, px->rgba.data(), premultiplied, key);
  if (!t) return nullptr;
  // An HD image has two pixels per content unit: 200 pixels cover 100 units.
  t->unit_scale = file.hd ? 0.5 : 1.0;
  by_file_[key] = t;
  // Keyed by the plain path, so prefetch_image recognises the file whether or not it was packed.
  loaded_files()[file.path.string()] = t;
  recent_.push_back(t);
  // Drops the oldest load. A cache hit returns earlier and does not renew a texture's place, so
  // order here is by loading, not by use.
  if (recent_.size() > kRecent) recent_.erase(recent_.begin());
  return t;
}

std::optional<std::pair<double, double>> TextureCache::image_size(std::string_view name,
                                                                  files::Base base,
                                                                  double content_scale) {
  auto file = find_image(name, base, content_scale);
  auto h = file ? read_image_header(file->path) : std::nullopt;
  if (!h) return std::nullopt;
  // Gives content units, so layout is the same with either file: an HD image of 200 x 100 pixels
  // reports 100 x 50.
  double k = file->hd ? 0.5 : 1.0;
  return std::make_pair(h->width * k, h->height * k);
}

void TextureCache::report_missing(std::string_view name) {
  if (missing_.emplace(std::string(name), true).second)
    log_line("RENDER: image \"" + std::string(name) + "\" is missing; drawing a placeholder");
}

bool TextureCache::reported_missing(std::string_view name) const {
  return missing_.count(std::string(name)) > 0;
}

TexturePtr TextureCache::placeholder(std::string_view name, double w, double h,
                                     double content_scale, bool packed) {
  report_missing(name);
  // A 40 x 30 image at scale 2 is painted at 80 x 60 pixels. The lower bound keeps an empty size
  // drawable and the upper one limits the painting work.
  int pw = std::clamp(static_cast<int>(std::lround(w * content_scale)), 2, 1024);
  int ph = std::clamp(static_cast<int>(std::lround(h * content_scale)), 2, 1024);
  std::string key = "placeholder:" + std::string(name) + ":" + std::to_string(pw) + "x" +
                    std::to_string(ph);
  std::string tex_key = key + (packed ? "#packed" : "");
  auto it = placeholders_.find(tex_key);
  if (it != placeholders_.end())
    if (auto t = it->second.lock()) return t;
  auto painted = placeholder_pixels_.find(key);
  if (painted == placeholder_pixels_.end())
    painted = placeholder_pixels_.emplace(key, paint_placeholder(name, pw, ph)).first;
  // The painted pixels are kept even after their texture expires, so making it again, packed or
  // not, needs only an upload.
  const Pixels& px = painted->second;
  TexturePtr t = packed ? pack(px, tex_key) : nullptr;
  if (!t) t = make_texture(pw, ph, px.rgba.data(), false, tex_key);
  if (!t) return nullptr;
  t->placeholder = true;
  t->unit_scale = 1.0 / content_scale;
  placeholders_[tex_key] = t;
  return t;
}

Pixels TextureCache::paint_placeholder(std::string_view name, int pw, int ph) {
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
      // For a 100 x 100 box the radius is 18 and the rim 4. The pixel at x 0, y 50 has d = 17.5 -
      // 18 = -0.5: fully covered and in the rim. The one at 0, 0 has d near 6.7 and stays clear.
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
    // With a width of 100 and a border of 4 the label has 90 pixels: one that came out 180 wide at
    // size 28 is tried again at 14. At size 6 it is accepted however wide it is.
    if (!ts || ts->w <= pw - 2 * border - 2 || style.size <= 6) break;
    style.size = std::max(6.0, style.size * (pw - 2 * border - 2) / ts->w);
  }
  if (auto tp = surface_pixels(ts)) {
    int ox = (pw - tp->width) / 2, oy = (ph - tp->height) / 2;
    for (int y = 0; y < tp->height; ++y) {
      for (int x = 0; x < tp->width; ++x) {
        int X = ox + x, Y = oy + y;
        // A label still too large has a negative offset and is cropped equally on both sides.
        if (X < 0 || Y < 0 || X >= pw || Y >= ph) continue;
        uint8_t* p = &px[(static_cast<size_t>(Y) * pw + X) * 4];
        // Pixels outside the rounded box stay clear, so the label cannot spill over its corners.
        if (p[3] == 0) continue;
        double a = tp->rgba[(static_cast<size_t>(y) * tp->width + x) * 4 + 3] / 255.0 * 0.8;
        // Moves the colour at most 80% of the way to 40: under a solid glyph, 200 becomes 200 x
        // 0.2 + 32 = 72. Alpha is left as painted.
        for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(p[k] * (1 - a) + 40 * a);
      }
    }
  }
  if (ts) SDL_FreeSurface(ts);
  return Pixels{pw, ph, std::move(px)};
}

// Counts a file twice when both its packed and its separate texture are alive. Placeholders are
// not included.
size_t TextureCache::live_count() const {
  size_t n = 0;
  for (auto& [k, w] : by_file_) n += !w.expired();
  return n;
}

// Removes only map entries whose texture is already gone; it frees no texture, and the recent list
// keeps its own alive.
void TextureCache::prune() {
  std::erase_if(by_file_, [](auto& kv) { return kv.second.expired(); });
  std::erase_if(loaded_files(), [](auto& kv) { return kv.second.expired(); });
  std::erase_if(placeholders_, [](auto& kv) { return kv.second.expired(); });
}

}  // namespace engine::render
