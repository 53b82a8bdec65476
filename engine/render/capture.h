#pragma once
// Writing pictures: pixels to a PNG or JPEG file chosen by the file's extension.
#include <filesystem>

#include "engine/render/texture.h"

namespace engine::render {

// Writes straight-alpha RGBA pixels to path (".jpg"/".jpeg" as JPEG, anything else as PNG), whole
// and atomically. False when the pixels are empty or the file cannot be written.
bool save_picture(const Pixels& px, const std::filesystem::path& path, int jpeg_quality = 90);

}  // namespace engine::render
