// Image files are decoded only as the format their name says, and only at a size that fits.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/render/capture.h"
#include "engine/render/texture.h"
#include "support/test_env.h"

namespace {

using namespace engine::render;
namespace fs = std::filesystem;

std::string bytes_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary that closes at the end of the statement, so the data is on file before
// the caller reads it back.
void write_bytes(const fs::path& p, const std::string& data) {
  std::ofstream(p, std::ios::binary) << data;
}

// The header reader and the full decoder must agree on each file: both accept it with the same
// width, or both refuse it.
TEST(ImageDecode, OnlyTheFormatTheNameSaysAndASizeWithinTheLimit) {
  testenv::Fresh env;
  fs::path dir = env.docs;
  Pixels px{8, 6, std::vector<uint8_t>(8 * 6 * 4, 200)};
  ASSERT_TRUE(save_picture(px, dir / "real.png"));
  ASSERT_TRUE(save_picture(px, dir / "real.jpg"));
  std::string png = bytes_of(dir / "real.png"), jpg = bytes_of(dir / "real.jpg");
  // A header that asks for 5000 x 10 pixels: refused before anything is allocated.
  std::string wide = png;
  // A PNG keeps its width in bytes 16 to 19, high byte first: 0x13 * 256 + 0x88 = 19 * 256 + 136 =
  // 5000.
  wide[16] = 0, wide[17] = 0, wide[18] = char(0x13), wide[19] = char(0x88);
  struct Case {
    const char* name;
    // A string with its own length keeps zero bytes, which the h.png data contains.
    std::string data;
    int width;  // 0: refused
  } cases[] = {
      {"a.png", png, 8},
      {"b.jpg", jpg, 8},
      {"c.JPEG", jpg, 8},
      {"d", png, 8},  // no extension: a PNG
      {"e.jpg", png, 0},
      {"f.png", jpg, 0},
      {"g.png", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>", 0},
      {"h.png", std::string("gimp xcf v011\0\0\0\x10\0\0\0\x10", 21), 0},
      {"i.png", wide, 0},
      {"j.png", png.substr(0, 20), 0},
      {"k.gif", png, 0},
  };
  for (const auto& c : cases) {
    write_bytes(dir / c.name, c.data);
    auto h = read_image_header(dir / c.name);
    auto p = load_pixels(dir / c.name);
    // Refused files have no result to look into, so the loop moves on before the dereferences
    // below.
    if (c.width == 0) {
      EXPECT_FALSE(h) << c.name;
      EXPECT_FALSE(p) << c.name;
      continue;
    }
    ASSERT_TRUE(h) << c.name;
    EXPECT_EQ(h->width, c.width) << c.name;
    EXPECT_EQ(h->height, 6) << c.name;
    ASSERT_TRUE(p) << c.name;
    EXPECT_EQ(p->width, c.width) << c.name;
  }
}

}  // namespace
