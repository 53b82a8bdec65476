// The images of the built resource folder: each decodes, an SVG's picture has the SVG's size,
// and every generated picture has its "-hd" twin at twice that (no wider than the engine decodes).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/files/files.h"
#include "engine/render/texture.h"
#include "resource_folder.h"

namespace {

namespace fs = std::filesystem;

fs::path source_dir() { return MIVOKA_SOURCE_DIR; }
using assets_test::overrides;
using assets_test::resources;

// A number attribute of a tag ("width", "height"); nothing when absent.
std::optional<double> attribute(const std::string& tag, const std::string& name) {
  const std::string key = " " + name + "=\"";
  auto at = tag.find(key);
  if (at == std::string::npos) return std::nullopt;
  try {
    return std::stod(tag.substr(at + key.size()));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The width and height attributes of an SVG's root element.
std::optional<std::pair<int, int>> svg_size(const fs::path& svg) {
  std::ifstream f(svg);
  std::stringstream ss;
  ss << f.rdbuf();
  const std::string text = ss.str();
  auto open = text.find("<svg");
  auto close = open == std::string::npos ? open : text.find('>', open);
  if (close == std::string::npos) return std::nullopt;
  const std::string tag = text.substr(open, close - open);
  auto w = attribute(tag, "width"), h = attribute(tag, "height");
  if (!w || !h) return std::nullopt;
  return std::make_pair(static_cast<int>(std::ceil(*w)), static_cast<int>(std::ceil(*h)));
}

std::string hd_of(const std::string& rel) { return rel.substr(0, rel.size() - 4) + "-hd.png"; }

// The width of the "-hd" twin of a picture `width` wide: twice it, capped at the widest side the
// engine decodes (the engine draws an image at the size the code gives, whatever its pixels).
int hd_width(int width) { return std::min(2 * width, engine::render::kMaxImageSide); }

}  // namespace

TEST(BuiltImages, EverySvgIsDrawnAtItsSizeAndTwiceItForHd) {
  const auto skip = overrides();
  int checked = 0;
  for (const auto& e : fs::recursive_directory_iterator(source_dir() / "assets-src")) {
    if (e.path().extension() != ".svg") continue;
    const std::string rel =
        fs::relative(e.path(), source_dir() / "assets-src").replace_extension(".png").string();
    if (skip.count(rel)) continue;
    auto size = svg_size(e.path());
    ASSERT_TRUE(size) << e.path() << " has no width and height";
    for (const auto& [file, scale] : {std::pair{rel, 1}, std::pair{hd_of(rel), 2}}) {
      auto px = engine::render::load_pixels(resources() / file);
      ASSERT_TRUE(px) << file << " is missing or does not decode";
      EXPECT_EQ(px->width, scale == 1 ? size->first : hd_width(size->first)) << file;
      EXPECT_EQ(px->height, size->second * scale) << file;
    }
    ++checked;
  }
  EXPECT_GT(checked, 0) << "no SVG source found under " << source_dir() / "assets-src";
}

TEST(BuiltImages, EveryGeneratedPictureHasItsHdTwinAtTwiceItsSize) {
  const auto skip = overrides();
  for (const auto& e : fs::recursive_directory_iterator(resources())) {
    const std::string rel = fs::relative(e.path(), resources()).string();
    if (e.path().extension() != ".png" || rel.ends_with("-hd.png") || skip.count(rel)) continue;
    auto px = engine::render::load_pixels(e.path());
    auto hd = engine::render::load_pixels(resources() / hd_of(rel));
    ASSERT_TRUE(px) << rel << " does not decode";
    ASSERT_TRUE(hd) << hd_of(rel) << " is missing or does not decode";
    EXPECT_EQ(hd->width, hd_width(px->width)) << rel;
    EXPECT_EQ(hd->height, 2 * px->height) << rel;
  }
}
