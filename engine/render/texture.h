#pragma once
// GPU textures and the cache of image files: loaded on first use, keyed by the file found, shared
// by every object that draws it and released when the last holder lets go.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/files/files.h"
#include "engine/render/gl.h"

struct SDL_Surface;

namespace engine::render {

// The GL context that objects are made in now. A texture made in another (an earlier renderer's)
// is never deleted in this one, where its name may belong to something else.
uint64_t current_context();
// Marks the start of a new GL context (the renderer calls it); 0 means none is current.
void set_current_context(uint64_t id);

// One texture on the GPU, its pixels premultiplied by alpha.
struct Texture {
  GLuint id = 0;
  uint64_t context = 0;
  int width = 0;   // pixels
  int height = 0;  // pixels
  // Content units per pixel: 0.5 for an "-hd" file, which is drawn at half its pixel size.
  double unit_scale = 1.0;
  bool placeholder = false;  // drawn for a missing file
  // Unique in the process: two textures, even one made where another was freed, never share it.
  uint64_t serial = 0;
  // Its pixels were given when it was made and are never written again (image files, painted
  // texts; not targets or atlas pages), so what is computed from them can be kept.
  bool fixed = false;
  std::string key;           // the file (or generated name) it was made from
  GLenum wrap = GL_CLAMP_TO_EDGE;  // last wrap mode set on it
  // An image packed in an atlas page: the page owns the GL texture and this image is the part
  // u0..u1, v0..v1 of it. Images of one page batch together.
  std::shared_ptr<Texture> page;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  // An atlas page's white texel (plain colours batch with the page's images), or -1.
  float white_u = -1, white_v = -1;
  // The GL texture's own size in pixels (the page's for a packed image).
  int gl_width() const { return page ? page->width : width; }
  int gl_height() const { return page ? page->height : height; }
  double content_width() const { return width * unit_scale; }
  double content_height() const { return height * unit_scale; }
  Texture() = default;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  ~Texture();
};
using TexturePtr = std::shared_ptr<Texture>;

// Bytes of every texture alive in the current GL context (the device's texture-memory figure).
size_t live_texture_bytes();
// Textures made so far in the process: each upload and each image or text packed into a page.
uint64_t textures_made();

// Uploads RGBA8 pixels (rows top first). Straight alpha is premultiplied on the way.
TexturePtr make_texture(int w, int h, const uint8_t* rgba, bool premultiplied, std::string key);
// A w x h texture whose pixels are undefined until they are drawn or written (render targets,
// atlas pages: nothing of them is sampled before it is written).
TexturePtr make_blank_texture(int w, int h, std::string key);
// Uploads an SDL surface of any format.
TexturePtr texture_from_surface(SDL_Surface* s, std::string key);
// Decodes an image file into straight-alpha RGBA8 pixels; nothing when unreadable.
struct Pixels {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};
// Decodes only the format the file's name says (PNG, or JPEG for ".jpg"/".jpeg"), after its
// header has shown that signature and a size within kMaxImageSide.
std::optional<Pixels> load_pixels(const std::filesystem::path& p);

// Starts decoding an image file on a worker thread, so that the first load of it finds its pixels
// ready instead of decoding them on the main thread. Nothing happens for a file whose texture is
// alive, one already on its way, or while many decoded files wait unclaimed. A file changed
// since is decoded again when loaded.
void prefetch_image(const std::filesystem::path& p);

// The largest side of an image that is decoded, in pixels.
constexpr int kMaxImageSide = 4096;
enum class ImageFormat { Png, Jpeg };
// The format a file name says: ".png" (or no extension) PNG, ".jpg"/".jpeg" JPEG, else nothing.
std::optional<ImageFormat> format_of_name(std::string_view name);
// The pixel size in a file's header, read without decoding; nothing when the signature is not
// the one the name says or a side is 0 or over kMaxImageSide.
struct ImageHeader {
  ImageFormat format = ImageFormat::Png;
  int width = 0, height = 0;
};
std::optional<ImageHeader> read_image_header(const std::filesystem::path& p);

// Content scale from which "-hd" files are chosen.
constexpr double kHdScale = 1.75;
// "-hd" when the content scale picks the high-density files, else "".
std::string image_suffix(double content_scale);

// Where an image name resolves: the file and whether it is the "-hd" variant.
struct ImageFile {
  std::filesystem::path path;
  bool hd = false;
};
// Finds an image in its folder: "name-hd.ext" first when the scale asks for it, then "name.ext".
// A name that would leave the folder finds nothing.
std::optional<ImageFile> find_image(std::string_view name, files::Base base, double content_scale);

// The file's short name, shown in a placeholder: "images/ui/button.png" gives "button".
std::string short_name(std::string_view name);
// The placeholder's colour for a name, from a hash of it (RGB 0-255).
struct Rgb8 {
  uint8_t r, g, b;
};
Rgb8 placeholder_color(std::string_view name);

// The same, looking in the resource folder first and then in the documents folder (downloaded
// images live there).
std::optional<ImageFile> find_image_anywhere(std::string_view name, double content_scale);

class TextureCache {
 public:
  // The texture of an image from either folder (see find_image_anywhere); nothing when missing.
  // With packed, a small image goes into a shared atlas page (for plain drawing: not for
  // repeating fills, masks or fill effects, which need a texture of their own).
  TexturePtr image(std::string_view name, double content_scale, bool packed = false);
  // The texture of an image file (loaded on first use); nothing when the file is missing or
  // unreadable.
  TexturePtr image(std::string_view name, files::Base base, double content_scale);
  // The size in content units of an image file, without keeping its texture.
  std::optional<std::pair<double, double>> image_size(std::string_view name, files::Base base,
                                                      double content_scale);
  // A placeholder box for a missing image, w x h content units at the content scale (packed
  // like an image when asked). The first request for each name writes one debug line. A box is
  // painted once per name and size while the app runs.
  TexturePtr placeholder(std::string_view name, double w, double h, double content_scale,
                         bool packed = false);
  // Packs w x h RGBA pixels into an atlas page with a border of one pixel: the image's own edge,
  // or clear. Nothing when they are too large for a page.
  TexturePtr pack_pixels(int w, int h, const uint8_t* rgba, bool premultiplied, bool edge_border,
                         const std::string& key);
  // The first atlas page (made when there is none); nullptr when it cannot be made.
  const Texture* first_page();
  // False when packing w x h pixels now would need a new atlas page.
  bool has_room(int w, int h) const;
  // Textures alive now (held by some object) and the files known to be missing.
  size_t live_count() const;
  bool reported_missing(std::string_view name) const;
  // Forgets dead entries.
  void prune();

 private:
  std::unordered_map<std::string, std::weak_ptr<Texture>> by_file_;
  std::unordered_map<std::string, std::weak_ptr<Texture>> placeholders_;
  std::unordered_map<std::string, Pixels> placeholder_pixels_;
  static Pixels paint_placeholder(std::string_view name, int pw, int ph);
  std::unordered_map<std::string, bool> missing_;
  std::vector<TexturePtr> recent_;  // the last files loaded, kept a while (see image_size)
  void report_missing(std::string_view name);
  TexturePtr load(const ImageFile& file, std::string_view name, bool packed = false);
  struct Page {
    TexturePtr texture;
    int x = 0, y = 0, shelf = 0;
  };
  std::vector<Page> pages_;
  Page* new_page();
  TexturePtr pack(const Pixels& px, const std::string& key);
};

}  // namespace engine::render
