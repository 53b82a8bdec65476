// The minigames' pictures the build makes: every name the games' tables use exists at 1x and
// "-hd" at the pixel size the code draws it, and each sprite sheet holds its frame rectangles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/texture.h"
#include "resource_folder.h"

namespace {

using assets_test::overrides;
using assets_test::resources;

struct Picture {
  std::string file;  // under images/, without ".png"
  int width, height;
};

// A sheet of `count` frames of frame_w x frame_h stacked downwards at (2, 2 + step k).
struct Sheet {
  std::string file;
  int width, height, frame_w, frame_h, step, count;
};

std::vector<Picture> cakes() {
  std::vector<Picture> out = {{"mng_cakes/bg_cakes", 704, 360}, {"mng_cakes/stand", 98, 80}};
  for (int look = 1; look <= 6; ++look) {
    out.push_back({"mng_cakes/cake_" + std::to_string(look), 105, 69});
    out.push_back({"mng_cakes/cake_" + std::to_string(look) + "_particle", 30, 30});
  }
  return out;
}

std::vector<Picture> fish() {
  std::vector<Picture> out = {{"mng_fish/bg_fish", 570, 360},    {"mng_fish/border-side", 112, 360},
                              {"mng_fish/border_top", 704, 20},  {"mng_fish/stick", 97, 23},
                              {"mng_fish/ball", 20, 20},         {"mng_fish/brick", 77, 39},
                              {"mng_fish/cracks_1", 24, 37},     {"mng_fish/cracks_2", 40, 37},
                              {"mng_fish/particle", 9, 10}};
  const std::pair<int, int> kinds[] = {{72, 34}, {72, 36}, {69, 34}, {73, 36},
                                       {73, 30}, {71, 35}, {72, 29}};
  for (size_t k = 0; k < std::size(kinds); ++k)
    out.push_back({"mng_fish/fish_" + std::to_string(k + 1), kinds[k].first, kinds[k].second});
  return out;
}

std::vector<Picture> cheese() {
  std::vector<Picture> out = {{"mng_cheese/basket", 704, 140},     {"mng_cheese/hand", 73, 177},
                              {"mng_cheese/silhouet_1", 704, 117}, {"mng_cheese/silhouet_2", 704, 110},
                              {"mng_cheese/silhouet_3", 704, 135}, {"mng_cheese/silhouet_4", 704, 116}};
  for (int kind = 1; kind <= 6; ++kind) {
    for (int cut = 1; cut <= 5; ++cut)
      out.push_back({"mng_cheese/cheese_" + std::to_string(kind) + "_" + std::to_string(cut), 66, 44});
    out.push_back({"mng_cheese/particle_" + std::to_string(kind), 17, 17});
  }
  return out;
}

// Whole, upper half, lower half.
struct Produce {
  const char* name;
  int w, h, w1, h1, w2, h2;
};
constexpr Produce kProduce[] = {
    {"apple", 54, 57, 56, 40, 57, 43},   {"broccoli", 78, 67, 50, 66, 48, 66},
    {"carrot", 50, 73, 33, 41, 45, 43},  {"eggplant", 66, 55, 33, 46, 44, 45},
    {"garnet", 50, 61, 50, 41, 50, 38},  {"orange", 49, 47, 49, 33, 49, 34},
    {"pear", 49, 74, 67, 30, 74, 36},    {"pepper", 51, 54, 51, 34, 48, 39},
    {"plum", 51, 39, 51, 28, 51, 32},    {"potato", 50, 31, 50, 22, 50, 28}};

std::vector<Picture> fruits() {
  std::vector<Picture> out = {{"mng_fruits/bg_fruit", 704, 360}};
  for (const auto& p : kProduce) {
    const std::string base = std::string("mng_fruits/") + p.name;
    out.push_back({base, p.w, p.h});
    out.push_back({base + "_1", p.w1, p.h1});
    out.push_back({base + "_2", p.w2, p.h2});
    out.push_back({base + "_part", 18, 26});
  }
  return out;
}

const Sheet kSheets[] = {{"mng_fish/shine_brick", 79, 385, 77, 39, 43, 9},
                         {"mng_fruits/white_splash", 62, 318, 60, 60, 64, 5}};

void expect_pictures(const std::vector<Picture>& pictures) {
  const auto skip = overrides();
  for (const auto& p : pictures) {
    const std::string rel = "images/" + p.file + ".png";
    if (skip.count(rel)) continue;
    for (const auto& [file, scale] : {std::pair{rel, 1}, std::pair{"images/" + p.file + "-hd.png", 2}}) {
      auto px = engine::render::load_pixels(resources() / file);
      if (!px) {
        ADD_FAILURE() << file << " is missing or does not decode";
        continue;
      }
      EXPECT_EQ(px->width, p.width * scale) << file;
      EXPECT_EQ(px->height, p.height * scale) << file;
    }
  }
}

}  // namespace

TEST(MinigameImages, CakesHasEveryLookStandAndBackground) { expect_pictures(cakes()); }
TEST(MinigameImages, FishHasEveryKindAndTheFrame) { expect_pictures(fish()); }
TEST(MinigameImages, FruitsHasEveryKindWholeHalvedAndInPieces) { expect_pictures(fruits()); }
TEST(MinigameImages, CheeseHasEveryKindInEveryCut) { expect_pictures(cheese()); }

// Each sheet ends where its last frame does (frames start at 2, 2), and the frames do
// not overlap.
TEST(MinigameImages, SheetsHoldTheirFrameRectangles) {
  for (const auto& s : kSheets) {
    EXPECT_GE(s.step, s.frame_h) << s.file;
    EXPECT_EQ(s.width, 2 + s.frame_w) << s.file;
    EXPECT_EQ(s.height, 2 + s.step * (s.count - 1) + s.frame_h) << s.file;
    expect_pictures({{s.file, s.width, s.height}});
  }
}
