/*
 * Wraps the caller's pixels in an SDL surface, encodes them to a temporary file and renames that
 * onto the target.
 */
#include "engine/render/capture.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/core/log.h"

namespace engine::render {

bool save_picture(const Pixels& px, const std::filesystem::path& path, int jpeg_quality) {
  // A 2 x 3 picture needs 24 bytes; widening to size_t first keeps the product from overflowing
  // int.
  if (px.width <= 0 || px.height <= 0 ||
      px.rgba.size() < static_cast<size_t>(px.width) * px.height * 4)
    return false;
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  bool jpeg = ext == ".jpg" || ext == ".jpeg";
  // The surface borrows the pixels without copying, so px must outlive it; the encoders only read
  // them.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint8_t*>(px.rgba.data()), px.width, px.height, 32, px.width * 4,
      SDL_PIXELFORMAT_ABGR8888);
  if (!s) return false;
  // Written beside the target and renamed, so a reader never sees half a picture.
  std::filesystem::path tmp = path;
  tmp += ".part";
  int rc = jpeg ? IMG_SaveJPG(s, tmp.c_str(), std::clamp(jpeg_quality, 1, 100))
                : IMG_SavePNG(s, tmp.c_str());
  SDL_FreeSurface(s);
  std::error_code ec;
  if (rc != 0) {
    log_line("RENDER: cannot write " + path.string() + ": " + IMG_GetError());
    std::filesystem::remove(tmp, ec);
    return false;
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    // Logged before the cleanup, because remove overwrites ec.
    log_line("RENDER: cannot write " + path.string() + ": " + ec.message());
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace engine::render
