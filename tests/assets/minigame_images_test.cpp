// The minigames' pictures the build makes: every name the games' tables use exists at 1x and
// "-hd" at the pixel size the code draws it, and each sprite sheet holds its frame rectangles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/texture.h"
#include "minigames/minigame_bakery.h"
#include "minigames/minigame_cashier_register.h"
#include "minigames/minigame_hidden_shelves.h"
#include "minigames/minigame_toys.h"
#include "runtime/sounds.h"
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

// The toy shop: its table, the three tile looks and every toy of the game's table.
std::vector<Picture> toys() {
  std::vector<Picture> out = {{"mng_toys/bg_toys", 704, 360},
                              {"mng_toys/rectangle", 71, 84},
                              {"mng_toys/rectangle_blocked", 71, 84},
                              {"mng_toys/rectangle_activ", 71, 84}};
  for (const auto& t : minigames::toys::toys_def) {
    std::string name(t.image);
    out.push_back({"mng_toys/" + name.substr(0, name.size() - 4), static_cast<int>(t.width),
                   static_cast<int>(t.height)});
  }
  return out;
}

// The shopping game's shelf panel, list and tick, and every product of its catalogue.
std::vector<Picture> hidden() {
  std::vector<Picture> out = {{"mng_hidden/bg_grocery", 570, 360},
                              {"mng_hidden/list", 350, 121},
                              {"mng_hidden/tick", 26, 24}};
  for (const auto& p : minigames::hidden::products_def) {
    std::string name(p.file);
    out.push_back({"mng_hidden/items/" + name.substr(0, name.size() - 4),
                   static_cast<int>(std::ceil(p.width)), static_cast<int>(std::ceil(p.height))});
  }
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
TEST(MinigameImages, ToysHasTheTableTheTileLooksAndEveryToy) { expect_pictures(toys()); }
TEST(MinigameImages, HiddenHasTheShelfListTickAndEveryProduct) { expect_pictures(hidden()); }

// Products stand on the shelf's three board tops, and three panels side by side join without a
// seam: the boards are wood from edge to edge and the two edge columns match.
TEST(MinigameImages, ShelfBoardsLieOnTheProductLinesAndThePanelTiles) {
  const std::string rel = "images/mng_hidden/bg_grocery.png";
  if (overrides().count(rel)) GTEST_SKIP() << "a person's own shelf";
  auto px = engine::render::load_pixels(resources() / rel);
  ASSERT_TRUE(px);
  auto at = [&](int x, int y) { return &px->rgba[(size_t(y) * px->width + x) * 4]; };
  auto wood = [&](int x, int y) {
    const uint8_t* p = at(x, y);
    return p[0] > p[1] + 20 && p[1] > p[2] + 20;  // brown: red over green over blue
  };
  for (int top : {122, 178, 235}) {
    for (int x : {0, 100, 285, 569}) {
      EXPECT_TRUE(wood(x, top + 7)) << "no board front below " << top << " at x " << x;
      EXPECT_FALSE(wood(x, top - 10)) << "the board at " << top << " starts higher, at x " << x;
    }
  }
  int differ = 0;
  for (int y = 0; y < px->height; ++y)
    for (int c = 0; c < 3; ++c)
      if (std::abs(int(at(0, y)[c]) - int(at(px->width - 1, y)[c])) > 40) {
        ++differ;
        break;
      }
  EXPECT_LT(differ, px->height / 20) << "the left and right edges do not join";
}

// Every sound the toy pairs and shopping games play is in the catalogue, with its file built.
TEST(MinigameSounds, ToysAndHiddenSoundsAreCataloguedAndBuilt) {
  const auto catalogue = runtime::sounds::build_catalogue(".ogg");
  std::vector<std::string> names = {"mahjong_card_glow", "mahjong_card_off",
                                    "mahjong_wrong_card", "mahjong_find_pair",
                                    "mahjong_card_particle", "order_note", "hidden_wrong"};
  for (int i = 1; i <= 6; ++i) names.push_back("hidden_found_0" + std::to_string(i));
  for (const auto& n : names) {
    auto it = catalogue.find(n);
    ASSERT_NE(it, catalogue.end()) << n;
    EXPECT_TRUE(std::filesystem::is_regular_file(resources() / it->second.filename))
        << n << ": " << it->second.filename;
  }
}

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
