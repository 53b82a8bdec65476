// The minigames' pictures the build makes: every name the games' tables use exists at 1x and
// "-hd" at the pixel size the code draws it, and each sprite sheet holds its frame rectangles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/render/texture.h"
#include "minigames/minigame_bakery.h"
#include "minigames/minigame_cashier_register.h"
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

std::string stem(std::string_view file) { return std::string(file.substr(0, file.size() - 4)); }
int px(double units) { return int(std::lround(units)); }

// The cashier's pictures: every one the article, money and key tables name (a key normal and
// pressed), and the wall, belt, scanner, register, lamps, receipt and card.
std::vector<Picture> cashier() {
  namespace mc = minigames::cashier;
  std::vector<Picture> out;
  for (const auto& a : mc::articles_def)
    out.push_back({"mng_cashier/cas_items/" + stem(a.image), px(a.width), px(a.height)});
  for (const auto& m : mc::money_def) out.push_back({"mng_cashier/" + stem(m.image), px(m.width), px(m.height)});
  for (const auto& k : mc::keys_def)
    for (const char* state : {"", "_activ"})
      out.push_back({"mng_cashier/button/butt_" + std::to_string(k.image) + state, px(k.width), px(k.height)});
  const Picture rest[] = {
      {"bg_cashier", 704, 231},       {"conv_belt", 704, 109},   {"conv_belt_line", 295, 42},
      {"scanner", 98, 102},           {"scanner_light", 98, 62}, {"scanner_line", 54, 5},
      {"cash_regist", 704, 323},      {"cashier_button_on", 13, 13}, {"cashier_button_off", 13, 13},
      {"bill1", 32, 47},              {"bill2", 32, 57},         {"card", 47, 13},
      {"card_side", 47, 33}};
  for (const auto& p : rest) out.push_back({"mng_cashier/" + p.file, p.width, p.height});
  return out;
}

// The bakery's pictures: every one the ingredient and recipe tables name (a size with a fraction
// renders at the rounded size), and the kitchen, card, counter, oven and bowl.
std::vector<Picture> bakery() {
  namespace bk = minigames::bakery;
  auto name = [](std::string_view file) { return "mng_bakery/" + stem(file); };
  std::vector<Picture> out;
  for (const auto& i : bk::ingredients_def) {
    out.push_back({name(i.image), px(i.width), px(i.height)});
    out.push_back({name(i.particle), px(i.p_width), px(i.p_height)});
    if (!i.item.empty()) out.push_back({name(i.item), px(i.i_width), px(i.i_height)});
  }
  for (const auto& r : bk::recipes_def) out.push_back({name(r.image), px(r.width), px(r.height)});
  const Picture rest[] = {
      {"bg_bakery", 704, 360},       {"formula_bg", 144, 233},       {"formula", 103, 41},
      {"formula_done", 103, 41},     {"menu", 134, 131},             {"table", 704, 107},
      {"oven_bg_off", 129, 142},     {"oven_bg_on", 129, 142},       {"oven_base", 365, 313},
      {"door_closed_left", 45, 73},  {"door_closed_right", 45, 73},  {"door_open_left", 41, 75},
      {"door_open_right", 41, 75},   {"bowl_back", 85, 45},          {"bowl_front", 85, 45}};
  for (const auto& p : rest) out.push_back({"mng_bakery/" + p.file, p.width, p.height});
  return out;
}

const Sheet kSheets[] = {{"mng_fish/shine_brick", 79, 385, 77, 39, 43, 9},
                         {"mng_fruits/white_splash", 62, 318, 60, 60, 64, 5},
                         {"mng_thief/boom_1", 147, 772, 145, 125, 129, 6}};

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
TEST(MinigameImages, CashierHasEveryArticleKeyAndPiece) { expect_pictures(cashier()); }
TEST(MinigameImages, BakeryHasEveryIngredientPastryAndOvenPart) { expect_pictures(bakery()); }

// A read needs the barcode where the article table puts it: around each scan point lie both the
// label's white and the bars' black.
TEST(MinigameImages, CashierBarcodesSitOnTheScanPoints) {
  const auto skip = overrides();
  for (const auto& a : minigames::cashier::articles_def) {
    const std::string rel = "images/mng_cashier/cas_items/" + std::string(a.image);
    if (skip.count(rel)) continue;
    auto pixels = engine::render::load_pixels(resources() / rel);
    ASSERT_TRUE(pixels) << rel;
    const int cx = px(a.width / 2 + a.scan_x), cy = px(a.height + a.scan_y);
    bool white = false, black = false;
    for (int y = cy - 2; y <= cy + 2; ++y)
      for (int x = cx - 4; x <= cx + 4; ++x) {
        if (x < 0 || y < 0 || x >= pixels->width || y >= pixels->height) continue;
        const uint8_t* p = &pixels->rgba[(size_t(y) * pixels->width + x) * 4];
        if (p[3] < 200) continue;
        const int lum = (p[0] * 3 + p[1] * 6 + p[2]) / 10;
        white |= lum > 225;
        black |= lum < 140;
      }
    EXPECT_TRUE(white && black) << rel << ": no barcode at (" << cx << ", " << cy << ")";
  }
}

TEST(MinigameImages, SheetsHoldTheirFrameRectangles) {
  for (const auto& s : kSheets) {
    EXPECT_GE(s.step, s.frame_h) << s.file;
    EXPECT_EQ(s.width, 2 + s.frame_w) << s.file;
    EXPECT_EQ(s.height, 2 + s.step * (s.count - 1) + s.frame_h) << s.file;
    expect_pictures({{s.file, s.width, s.height}});
  }
}
