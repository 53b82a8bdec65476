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

// A sheet of `count` frames of frame_w x frame_h stacked downwards at (2, 2 + step k), or side by
// side at (2 + step k, 2) when `across`.
struct Sheet {
  std::string file;
  int width, height, frame_w, frame_h, step, count;
  bool across = false;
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

// The cashier's articles: drawn size and the barcode point, from the bottom centre, that the
// scanner's beam must meet.
struct Article {
  int n, w, h, scan_x, scan_y;
};
constexpr Article kArticles[] = {
    {1, 96, 80, 3, -16},   {2, 128, 53, 26, -19}, {3, 118, 64, 16, -16}, {4, 105, 73, 10, -15},
    {5, 155, 89, -47, -20}, {6, 64, 89, 1, -15},  {7, 56, 91, -4, -13},  {8, 52, 81, -1, -14},
    {9, 69, 87, -1, -15},  {10, 47, 92, -1, -11}, {11, 65, 92, -7, -12}, {12, 125, 63, 31, -11},
    {13, 126, 86, 34, -11}, {14, 133, 86, 37, -12}, {15, 108, 91, 24, -13}, {16, 61, 86, -1, -12},
    {17, 62, 87, -2, -12}};

std::string article_file(const Article& a) {
  return "mng_cashier/cas_items/cas_items_" + std::string(a.n < 10 ? "0" : "") + std::to_string(a.n);
}

// The cashier's articles, register keys (normal and pressed), money, belt, scanner and register.
std::vector<Picture> cashier() {
  std::vector<Picture> out = {
      {"mng_cashier/bg_cashier", 704, 231},       {"mng_cashier/conv_belt", 704, 109},
      {"mng_cashier/conv_belt_line", 295, 42},    {"mng_cashier/scanner", 98, 102},
      {"mng_cashier/scanner_light", 98, 62},      {"mng_cashier/scanner_line", 54, 5},
      {"mng_cashier/cash_regist", 704, 323},      {"mng_cashier/cashier_button_on", 13, 13},
      {"mng_cashier/cashier_button_off", 13, 13}, {"mng_cashier/bill1", 32, 47},
      {"mng_cashier/bill2", 32, 57},              {"mng_cashier/card", 47, 13},
      {"mng_cashier/card_side", 47, 33},          {"mng_cashier/coin1", 38, 18},
      {"mng_cashier/coin2", 38, 18},              {"mng_cashier/coin5", 38, 18},
      {"mng_cashier/mon10", 39, 34},              {"mng_cashier/mon20", 45, 38},
      {"mng_cashier/mon50", 51, 42},              {"mng_cashier/mon100", 63, 46}};
  for (const auto& a : kArticles) out.push_back({article_file(a), a.w, a.h});
  const std::pair<int, int> keys[] = {{43, 31}, {42, 27}, {40, 25}, {48, 36}, {43, 32}, {40, 29},
                                      {44, 35}, {40, 34}, {37, 31}, {34, 27}, {35, 21}, {36, 25},
                                      {31, 16}, {32, 21}, {26, 23}, {20, 17}, {20, 17}, {19, 17}};
  for (size_t k = 0; k < std::size(keys); ++k)
    for (const char* state : {"", "_activ"})
      out.push_back({"mng_cashier/button/butt_" + std::to_string(k + 1) + state, keys[k].first, keys[k].second});
  return out;
}

// The bakery's kitchen, recipe card, counter ingredients with their portions and spoons, the
// pastries and the oven. Sizes with a fraction render at the rounded size.
std::vector<Picture> bakery() {
  std::vector<Picture> out = {
      {"bg_bakery", 704, 360},        {"formula_bg", 144, 233},       {"formula", 103, 41},
      {"formula_done", 103, 41},      {"menu", 134, 131},             {"table", 704, 107},
      {"ing_apricot", 56, 57},        {"ing_blueberies", 56, 53},     {"ing_chocolate", 49, 55},
      {"ing_eggs", 70, 71},           {"ing_flour", 73, 73},          {"ing_milk", 52, 73},
      {"ing_strawberry", 56, 56},     {"ing_sugar", 56, 59},          {"particles_apr", 30, 30},
      {"particles_blu", 28, 23},      {"particles_choc", 30, 30},     {"particles_eggs", 38, 32},
      {"particles_flou", 44, 48},     {"particles_milk", 15, 23},     {"particles_stra", 31, 31},
      {"particles_sug", 23, 22},      {"spoon_apr", 85, 40},          {"spoon_choc", 85, 40},
      {"spoon_flou", 85, 40},         {"spoon_milk", 92, 58},         {"baked_bread", 103, 61},
      {"baked_croissant", 73, 68},    {"baked_cupcake", 64, 86},      {"baked_donut", 84, 60},
      {"baked_waffle", 87, 78},       {"oven_bg_off", 129, 142},      {"oven_bg_on", 129, 142},
      {"oven_base", 365, 313},        {"door_closed_left", 45, 73},   {"door_closed_right", 45, 73},
      {"door_open_left", 41, 75},     {"door_open_right", 41, 75},    {"bowl_back", 85, 45},
      {"bowl_front", 85, 45}};
  for (auto& p : out) p.file = "mng_bakery/" + p.file;
  return out;
}

// The thief chase: the sky and the parallax bands with their houses and street furniture, the road
// and what lies on it, the police car with its light, shield and smoke, and the controls.
std::vector<Picture> thief() {
  std::vector<Picture> out = {
      {"sky_gradient", 704, 221},         {"bg_city", 537, 166},
      {"trees_silhouet", 570, 166},       {"hills", 570, 113},
      {"tree", 77, 114},                  {"house_1", 73, 79},
      {"house_2", 63, 88},                {"house_3", 111, 109},
      {"house_4", 93, 82},                {"house_5", 114, 109},
      {"lamp_street", 27, 147},           {"street_fence", 86, 25},
      {"track", 64, 6},                   {"obstacle_stone_1", 44, 30},
      {"obstacle_stone_2", 44, 30},       {"obstacle_traffic_cone", 26, 41},
      {"shield_glow_add", 58, 58},        {"shield", 40, 40},
      {"police_stat", 302, 302},          {"car_police", 167, 62},
      {"car_police_tire", 31, 31},        {"police_light", 18, 16},
      {"police_shine", 40, 40},           {"shield_effect_add", 34, 70},
      {"train_smoke", 21, 21},            {"control_speed_base", 117, 91},
      {"control_speed_index", 7, 40},     {"control_speed_top", 20, 20},
      {"control_brake_default", 66, 83},  {"control_brake_active", 66, 83},
      {"control_gas_default", 66, 83},    {"control_gas_active", 66, 83},
      {"control_jump_default", 60, 83},   {"control_jump_active", 60, 83}};
  for (auto& p : out) p.file = "mng_thief/" + p.file;
  return out;
}

// The milking scene: the barn, the cow in its layers, the pail in two halves with the milk
// between them, and the squirt and its splash drop.
std::vector<Picture> milking() {
  std::vector<Picture> out = {
      {"bg_milking", 704, 360},   {"cow_leg_rear", 248, 353}, {"cow_tail", 122, 304},
      {"udder_back", 28, 77},     {"udder", 248, 114},        {"udder_front", 33, 93},
      {"cow_leg_front", 255, 360}, {"cow_belly", 250, 72},    {"pot_back", 242, 129},
      {"pot_front", 242, 129},    {"milk", 191, 60},          {"particle_milk", 6, 44},
      {"drop_milk", 13, 24}};
  for (auto& p : out) p.file = "mng_milking/" + p.file;
  return out;
}

const Sheet kSheets[] = {{"mng_fish/shine_brick", 79, 385, 77, 39, 43, 9},
                         {"mng_fruits/white_splash", 62, 318, 60, 60, 64, 5},
                         {"mng_thief/boom_1", 147, 772, 145, 125, 129, 6},
                         {"mng_thief/bam_bam", 97, 691, 95, 95, 99, 7},
                         {"mng_thief/traffic_1", 73, 130, 21, 128, 25, 3, true}};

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
TEST(MinigameImages, MilkingHasTheCowInLayersAndThePail) { expect_pictures(milking()); }
TEST(MinigameImages, ThiefHasTheWorldTheCarAndTheControls) { expect_pictures(thief()); }

// A read needs the barcode where the article table puts it: around each scan point lie both the
// label's white and the bars' black.
TEST(MinigameImages, CashierBarcodesSitOnTheScanPoints) {
  const auto skip = overrides();
  for (const auto& a : kArticles) {
    const std::string rel = "images/" + article_file(a) + ".png";
    if (skip.count(rel)) continue;
    auto px = engine::render::load_pixels(resources() / rel);
    ASSERT_TRUE(px) << rel;
    const int cx = a.w / 2 + a.scan_x, cy = a.h + a.scan_y;
    bool white = false, black = false;
    for (int y = cy - 2; y <= cy + 2; ++y)
      for (int x = cx - 4; x <= cx + 4; ++x) {
        const uint8_t* p = &px->rgba[(size_t(y) * px->width + x) * 4];
        if (p[3] < 200) continue;
        const int lum = (p[0] * 3 + p[1] * 6 + p[2]) / 10;
        white |= lum > 225;
        black |= lum < 140;
      }
    EXPECT_TRUE(white && black) << rel << ": no barcode at (" << cx << ", " << cy << ")";
  }
}

// Each sheet ends where its last frame does (frames start at 2, 2), and the frames do
// not overlap.
TEST(MinigameImages, SheetsHoldTheirFrameRectangles) {
  for (const auto& s : kSheets) {
    const int along = 2 + s.step * (s.count - 1) + (s.across ? s.frame_w : s.frame_h);
    EXPECT_GE(s.step, s.across ? s.frame_w : s.frame_h) << s.file;
    EXPECT_EQ(s.width, s.across ? along : 2 + s.frame_w) << s.file;
    EXPECT_EQ(s.height, s.across ? 2 + s.frame_h : along) << s.file;
    expect_pictures({{s.file, s.width, s.height}});
  }
}

// Pictures drawn added to what lies under them are light shapes on transparency: a dark pixel
// would add nothing and leave a hole in the glow.
TEST(MinigameImages, AddedLightsHaveNoDarkPixels) {
  const auto skip = overrides();
  for (const char* file : {"mng_thief/shield_glow_add", "mng_thief/shield_effect_add",
                           "mng_thief/police_shine", "mng_thief/bam_bam"}) {
    const std::string rel = std::string("images/") + file + ".png";
    if (skip.count(rel)) continue;
    auto px = engine::render::load_pixels(resources() / rel);
    ASSERT_TRUE(px) << rel;
    int dark = 0, lit = 0;
    for (size_t i = 0; i + 3 < px->rgba.size(); i += 4) {
      const uint8_t* p = &px->rgba[i];
      if (p[3] < 32) continue;
      ++lit;
      dark += (p[0] * 3 + p[1] * 6 + p[2]) / 10 < 150;
    }
    EXPECT_GT(lit, 0) << rel;
    EXPECT_EQ(dark, 0) << rel;
  }
}
