// The shop's pictures the build makes: every name the hub's world, props and interface draw exists
// at 1x and "-hd" (twice the size, no wider than the engine decodes), and the end wall lets the
// street show only where the street picture lies behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/texture.h"
#include "hub/market_items.h"
#include "hub/scene_game.h"
#include "resource_folder.h"

namespace {

using assets_test::overrides;
using assets_test::resources;

struct Picture {
  std::string file;  // under images/, without ".png"
  int width, height;
};

std::vector<Picture> hub_pictures() {
  std::vector<Picture> out = {
      {"bubble", 131, 80},
      {"shadow", 88, 11},
      {"trolley", 246, 273},  // drawn full size by the shopping game, at 0.35 in the shop
      {"supermarket_screen_1/sm_mark", 29, 44},
      {"supermarket_screen_1/bg", 570, 226},
      {"supermarket_screen_1/pavement_bg", 570, 21},
      {"supermarket_screen_1/pavement", 196, 18},
      {"supermarket_screen_1/wall", 570, 360},
      {"supermarket_screen_1/bg_line_top", 2280, 51},
      {"supermarket_screen_1/door_left", 125, 207},
      {"supermarket_screen_1/door_right", 125, 207},
      {"supermarket_screen_2/bg", 570, 360},
      {"supermarket_screen_2/bags", 53, 62},
      {"supermarket_screen_3/bg", 570, 360},
      {"interface/button_home_11", 47, 47},
      {"interface/button_home_12", 47, 47},
      {"interface/icon_thief", 67, 67},
      {"medals/medals_board", 115, 218},
      {"medals/medal_empty", 37, 40},
      {"medals/medals_particles_1", 64, 64},
      {"vehicles/delivery", 382, 209},
      {"vehicles/delivery_tires", 53, 53},
      {"vehicles/police_car", 228, 81},
      {"vehicles/police_tires", 38, 38},
      {"vehicles/police_lights_11", 29, 20},
      {"vehicles/police_lights_12", 29, 20},
      {"vehicles/cars_tires", 27, 27},
      {"vehicles/truck", 255, 143},
      {"vehicles/truck_tires", 32, 32},
  };
  for (int s = 1; s <= 9; ++s) {
    const std::string folder = s <= 4 ? "supermarket_screen_2/" : "supermarket_screen_3/";
    out.push_back({folder + "icons_" + std::to_string(s), 72, 38});
    out.push_back({folder + "icons_active_" + std::to_string(s), 72, 38});
  }
  for (int c = 1; c <= 5; ++c) out.push_back({"vehicles/cars_0" + std::to_string(c), 154, 56});
  return out;
}

std::optional<engine::render::Pixels> picture(const std::string& rel) {
  return engine::render::load_pixels(resources() / rel);
}

// A name the code draws (".png") is built at 1x and as its "-hd" twin.
void expect_built(const std::string& rel) {
  ASSERT_TRUE(rel.ends_with(".png")) << rel;
  for (const auto& file : {rel, rel.substr(0, rel.size() - 4) + "-hd.png"})
    EXPECT_TRUE(picture(file)) << file << " is missing or does not decode";
}

}  // namespace

TEST(HubImages, EveryPictureOfTheShopExistsAt1xAndHd) {
  const auto pictures = hub_pictures();
  ASSERT_EQ(pictures.size(), 52u);
  const auto skip = overrides();
  for (const auto& p : pictures) {
    const std::string rel = "images/" + p.file + ".png";
    if (skip.count(rel)) continue;
    const int hd_width = std::min(2 * p.width, engine::render::kMaxImageSide);
    const struct {
      std::string file;
      int w, h;
    } wanted[] = {{rel, p.width, p.height},
                  {"images/" + p.file + "-hd.png", hd_width, 2 * p.height}};
    for (const auto& w : wanted) {
      auto px = picture(w.file);
      if (!px) {
        ADD_FAILURE() << w.file << " is missing or does not decode";
        continue;
      }
      EXPECT_EQ(px->width, w.w) << w.file;
      EXPECT_EQ(px->height, w.h) << w.file;
    }
  }
}

// The street picture stands behind each end wall at wall pixels y 87 to 313 (world y -93 to 133
// under a wall whose top is at -180): a see-through pixel outside that band would show the
// screen's clear colour. The doorway itself must be open from its top down to the threshold.
TEST(HubImages, EndWallIsSeeThroughOnlyInFrontOfTheStreet) {
  const std::string rel = "images/supermarket_screen_1/wall.png";
  if (overrides().count(rel)) GTEST_SKIP() << rel << " is a person's own";
  auto px = picture(rel);
  ASSERT_TRUE(px) << rel;
  ASSERT_EQ(px->width, 570);
  auto alpha = [&](int x, int y) { return px->rgba[(static_cast<size_t>(y) * px->width + x) * 4 + 3]; };
  int stray = 0, first_x = -1, first_y = -1;
  for (int y = 0; y < px->height; ++y)
    for (int x = 0; x < px->width; ++x)
      if (alpha(x, y) < 250 && (y < 87 || y >= 313) && stray++ == 0) first_x = x, first_y = y;
  EXPECT_EQ(stray, 0) << "first see-through pixel off the street at (" << first_x << ", " << first_y
                      << ")";
  const struct {
    int x, y;
  } open[] = {{160, 110}, {282, 110}, {404, 110}, {160, 300}, {282, 200}, {404, 300}};
  for (const auto& o : open) EXPECT_EQ(alpha(o.x, o.y), 0) << "doorway at (" << o.x << ", " << o.y << ")";
}

TEST(HubImages, EveryImageTheHubsTablesNameIsBuilt) {
  for (const auto& v : hub::vehicles_def) {
    for (const auto* def : {&v.body, &v.wheel_front, &v.wheel_back})
      expect_built(hub::kVehicleFolder + def->image);
    for (const auto& light : v.lights) expect_built(hub::kVehicleFolder + light.image);
  }
  for (const auto& s : hub::scene_game::stations_def())
    for (const auto& icon : s.icons) {
      expect_built(s.folder + icon.image);
      expect_built(s.folder + icon.image_active);
    }
  expect_built(hub::kEmptyMedal);
}
