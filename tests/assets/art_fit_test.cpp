// Pictures that must fit where the code draws them: a portion inside its recipe row, the thief
// chase's controls above the screen's bottom edge, and the medal bar's frame letting its fill show.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/render/texture.h"
#include "minigames/minigame_bakery.h"
#include "resource_folder.h"

namespace {

using assets_test::overrides;
using assets_test::resources;

// A built 1x picture, or nothing when a person's own file stands in for it (any art goes there).
std::optional<engine::render::Pixels> own_picture(const std::string& rel) {
  if (overrides().count(rel)) return std::nullopt;
  auto px = engine::render::load_pixels(resources() / rel);
  EXPECT_TRUE(px) << rel << " is missing or does not decode";
  return px;
}

int alpha(const engine::render::Pixels& px, int x, int y) {
  return px.rgba[(static_cast<size_t>(y) * px.width + x) * 4 + 3];
}

// The first and last rows with a pixel more opaque than `min_alpha`; {-1, -1} for none.
std::pair<int, int> opaque_rows(const engine::render::Pixels& px, int min_alpha) {
  int first = -1, last = -1;
  for (int y = 0; y < px.height; ++y)
    for (int x = 0; x < px.width; ++x)
      if (alpha(px, x, y) > min_alpha) {
        if (first < 0) first = y;
        last = y;
        break;
      }
  return {first, last};
}

}  // namespace

// The recipe card shows each portion at 0.8 of its size on the centre of a row strip: the portion
// must stay on the strip's light inside, off its outline.
TEST(ArtFit, EveryPortionStaysInsideItsRecipeRow) {
  auto strip = own_picture("images/mng_bakery/formula.png");
  if (!strip) GTEST_SKIP() << "the row strip is a person's own";
  // Down a column right of the count's divider: the outline is dark, the inside light.
  const int x = strip->width * 4 / 5;
  auto light = [&](int y) {
    const uint8_t* p = &strip->rgba[(static_cast<size_t>(y) * strip->width + x) * 4];
    return p[3] > 200 && p[0] + p[1] + p[2] > 600;
  };
  int top = 0, bottom = strip->height - 1;
  while (top < strip->height && !light(top)) ++top;
  while (bottom > top && !light(bottom)) --bottom;
  ASSERT_LT(top, bottom) << "no light inside found";
  const double above = strip->height / 2.0 - top, below = bottom + 1 - strip->height / 2.0;
  for (const auto& ing : minigames::bakery::ingredients_def) {
    const std::string rel = "images/mng_bakery/" + std::string(ing.particle);
    SCOPED_TRACE(rel);
    auto px = own_picture(rel);
    if (!px) continue;
    const auto [first, last] = opaque_rows(*px, 32);
    ASSERT_GE(first, 0);
    EXPECT_LE((px->height / 2.0 - first) * 0.8, above) << "the portion reaches onto the row's top edge";
    EXPECT_LE((last + 1 - px->height / 2.0) * 0.8, below) << "the portion reaches onto the row's bottom edge";
  }
}

// The controls hang from the screen's bottom edge (their group stands on it): a picture of height h
// centred at y above that edge shows its rows above h / 2 + y only. Nothing drawn may lie below.
TEST(ArtFit, ThiefChaseControlsEndAboveTheScreensBottomEdge) {
  const struct {
    const char* file;
    double centre_above_edge;
  } controls[] = {{"control_speed_base", 34},   {"control_brake_default", 40},
                  {"control_brake_active", 40}, {"control_gas_default", 40},
                  {"control_gas_active", 40},   {"control_jump_default", 40},
                  {"control_jump_active", 40}};
  for (const auto& c : controls) {
    const std::string rel = std::string("images/mng_thief/") + c.file + ".png";
    SCOPED_TRACE(rel);
    auto px = own_picture(rel);
    if (!px) continue;
    const double edge = px->height / 2.0 + c.centre_above_edge;
    EXPECT_LE(opaque_rows(*px, 24).second + 1, edge) << "drawn past the screen's bottom edge";
  }
}

// The bar's frame lies over its fill: the track inside the frame must be see-through enough for
// the fill to show under the figures.
TEST(ArtFit, MedalBarFrameLetsTheFillShowThrough) {
  auto frame = own_picture("images/medals/medals_progressbar_frame.png");
  if (!frame) GTEST_SKIP() << "the frame is a person's own";
  ASSERT_EQ(frame->width, 132);
  ASSERT_EQ(frame->height, 16);
  // The fill is 124 x 8 on the frame's centre; its middle row, away from the rounded ends.
  for (int x = 12; x < 120; ++x) EXPECT_LE(alpha(*frame, x, 9), 160) << "at x " << x;
}

// The title scene's two signs: the privacy pill leaves plain room right of its shield for the
// label the code writes there, and the strip's sign shows goods in its panel, not an empty frame.
TEST(ArtFit, TitleSignsLeaveRoomForTheLabelAndFillTheirPanel) {
  auto lum = [](const engine::render::Pixels& px, int x, int y) {
    const uint8_t* p = &px.rgba[(static_cast<size_t>(y) * px.width + x) * 4];
    return p[3] > 200 ? p[0] + p[1] + p[2] : -1;
  };
  if (auto pill = own_picture("images/menu/button_privacy_policy.png")) {
    // The label spans about x 24 to 86 on the pill's middle rows (y 9 to 16).
    for (int y = 9; y <= 16; ++y)
      for (int x = 24; x <= 86; ++x)
        EXPECT_GT(lum(*pill, x, y), 600) << "a mark under the label at " << x << ", " << y;
  }
  if (auto sign = own_picture("images/menu/crosspromotion_bg_2.png")) {
    // Along the panel's middle row (y 15, x 20 to 87), count the columns that are not the
    // panel's cream: the goods make up a good part of it.
    int marked = 0;
    for (int x = 20; x <= 87; ++x)
      if (lum(*sign, x, 15) < 680) ++marked;
    EXPECT_GE(marked, 20) << "the sign's panel is empty";
  }
}

// A finished recipe row keeps its count readable: the code writes it 23 right of the strip's
// centre at size 20 (about 38 x 16 for "5/5"), and the finished strip's tick must stay off it.
TEST(ArtFit, FinishedRecipeRowsTickStaysOffTheCount) {
  auto done = own_picture("images/mng_bakery/formula_done.png");
  if (!done) GTEST_SKIP() << "the finished strip is a person's own";
  auto at = [&](int x, int y) {
    const uint8_t* p = &done->rgba[(static_cast<size_t>(y) * done->width + x) * 4];
    return std::array<int, 4>{p[0], p[1], p[2], p[3]};
  };
  const double cx = done->width / 2.0 + 23, cy = done->height / 2.0;
  const auto fill = at(static_cast<int>(cx), static_cast<int>(cy));
  for (int y = static_cast<int>(cy - 8); y <= static_cast<int>(cy + 8); ++y)
    for (int x = static_cast<int>(cx - 19); x <= static_cast<int>(cx + 19); ++x) {
      const auto p = at(x, y);
      int diff = 0;
      for (int k = 0; k < 4; ++k) diff = std::max(diff, std::abs(p[k] - fill[k]));
      EXPECT_LE(diff, 24) << "a mark under the count at " << x << ", " << y;
    }
}

// The fish counter's picture is 570 wide on a 480 wide content area (x -45 to 525): every
// screen cuts it near x 45 and 525 of the picture. The garnish lies clear of those cuts, so
// that no lemon slice shows cut in half at the screen's edge.
TEST(ArtFit, FishCountersGarnishLiesInsideTheScreen) {
  auto bg = own_picture("images/mng_fish/bg_fish.png");
  if (!bg) GTEST_SKIP() << "the fish counter is a person's own";
  ASSERT_EQ(bg->width, 570);
  for (int cut : {45, 525})
    for (int y = 0; y < bg->height; ++y)
      for (int x = cut - 16; x <= cut + 16; ++x) {
        const uint8_t* p = &bg->rgba[(static_cast<size_t>(y) * bg->width + x) * 4];
        const bool garnish = (p[0] > 200 && p[1] > 170 && p[2] < 140) ||  // lemon
                             (p[1] > p[0] + 40 && p[1] > p[2] + 20);       // parsley
        EXPECT_FALSE(garnish) << "garnish at the screen's edge, " << x << ", " << y;
        if (garnish) return;
      }
}
