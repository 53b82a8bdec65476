/*
 * Checks the letterbox geometry around the design area and the handling of the Android system
 * bars. The geometry tests feed screen sizes and origins to compute and compare the clamped origin
 * and the bars. The system bar test loads the module for a platform and API level, then follows a
 * counter of how often the mode was applied.
 */
#include <gtest/gtest.h>

#include "runtime/lib_overlay.h"
#include "runtime/lib_system_ui.h"
#include "runtime_env.h"

using runtime::json;
namespace ov = runtime::lib_overlay;

TEST(Letterbox, BarsAndClampedOrigin) {
  RuntimeEnv env;
  struct Case {
    double w, h;
    double ox, oy;  // clamped origin
    size_t bars;
    double bar_w, bar_h;
  } cases[] = {
      {569, 320, -44.5, 0, 0, 0, 0},     // 16:9 lies inside the design area
      {747, 320, -112, 0, 2, 21.5, 320}, // side bars
      {480, 384, 0, -20, 2, 480, 12},    // top and bottom bars
      {704, 360, -112, -20, 0, 0, 0},    // exactly the design area
  };
  // The origin centres the screen on 480 by 320 content and is clamped to the design origin. For
  // width 747 it would be -(747 - 480) / 2 = -133.5 and becomes -112, and the two bars share the
  // rest: (747 - 704) / 2 = 21.5 each.
  for (auto& c : cases) {
    ov::Screen s;
    s.actual_width = c.w;
    s.actual_height = c.h;
    s.origin_x = -(c.w - 480) / 2;
    s.origin_y = -(c.h - 320) / 2;
    auto l = ov::compute(s);
    EXPECT_EQ(l.design_width, 704);
    EXPECT_EQ(l.design_x, -112);
    EXPECT_EQ(l.design_y, -20);
    EXPECT_DOUBLE_EQ(l.origin_x, c.ox) << c.w;
    EXPECT_DOUBLE_EQ(l.origin_y, c.oy) << c.h;
    ASSERT_EQ(l.bars.size(), c.bars) << c.w << "x" << c.h;
    for (auto& b : l.bars) {
      EXPECT_DOUBLE_EQ(b.width, c.bar_w);
      EXPECT_DOUBLE_EQ(b.height, c.bar_h);
    }
  }
  ov::Screen wide;
  wide.actual_width = 747;
  wide.origin_x = -133.5;
  auto l = ov::compute(wide);
  EXPECT_DOUBLE_EQ(l.bars[0].x + l.bars[0].width, -112);  // right edge on the design origin
  EXPECT_DOUBLE_EQ(l.bars[1].x, 592);                     // left edge on the design right edge
  ov::Screen tall;
  tall.actual_height = 384;
  tall.origin_y = -32;
  auto t = ov::compute(tall);
  // The bottom bar comes first in the list. It starts where the design area ends, at -20 + 360 =
  // 340.
  EXPECT_DOUBLE_EQ(t.bars[0].y, 340);
  EXPECT_DOUBLE_EQ(t.bars[1].y + t.bars[1].height, -20);
  // Absent design settings fall back to 570 by 360; portrait swaps the sides.
  env.settings().erase("design_game_height");
  EXPECT_EQ(ov::compute({}).design_width, 570);
  ov::Screen portrait;
  portrait.content_width = 320;
  portrait.content_height = 480;
  // The setting holds the long side, so it gives the width in landscape and the height in
  // portrait: (480 - 704) / 2 = -112.
  env.settings()["design_game_height"] = 704;
  auto p = ov::compute(portrait);
  EXPECT_EQ(p.design_x, -20);
  EXPECT_EQ(p.design_y, -112);
}

TEST(SystemUi, InstallsOnlyOnAndroidFromTheMinimumLevel) {
  struct Case {
    std::string platform;
    int api;
    bool installed;
  } cases[] = {{"Android", 19, true}, {"Android", 30, true}, {"Android", 18, false},
               {"iPhone OS", 30, false}};
  for (auto& c : cases) {
    RuntimeEnv env("play", true);
    int alerts = 0;
    runtime::lib_system_ui::set_native_alert(
        [&](const std::string&, const std::string&, const std::vector<std::string>&,
            runtime::lib_system_ui::AlertListener l) {
          ++alerts;
          // The stub answers at once, so the listener has already run when show_alert returns.
          l({{"action", "clicked"}, {"index", 2}});
        });
    runtime::lib_system_ui::load(c.platform, c.api);
    auto& st = runtime::lib_system_ui::state();
    EXPECT_EQ(st.installed, c.installed) << c.platform << c.api;
    EXPECT_EQ(st.applied, c.installed ? 1 : 0);
    bool heard = false;
    runtime::lib_system_ui::show_alert("t", "m", {"a"}, [&](const json&) { heard = true; });
    EXPECT_TRUE(heard);
    EXPECT_EQ(alerts, 1);
    runtime::lib_system_ui::on_resume();
    // Loading applies the mode once, the answered alert a second time and the resume a third.
    // Where nothing was installed the counter stays at 0.
    EXPECT_EQ(st.applied, c.installed ? 3 : 0) << c.platform << c.api;
    EXPECT_EQ(st.mode, c.installed ? "immersiveSticky" : "none");
  }
}
