/*
 * Exercises the on-screen console, the letterbox bars at the sides of a wide window and the system
 * information printout. The console is global state: start applies options, print adds a line to a
 * display group and to the list that lines() returns, and stop takes both away. Settings survive a
 * restart while lines do not, so a test passes the options it depends on to start.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/device/device.h"
#include "engine/display/display.h"
#include "runtime/console.h"
#include "runtime/lib_overlay.h"
#include "runtime/utils.h"
#include "runtime_env.h"

using runtime::json;
namespace console = runtime::console;

TEST(Console, StoppedPrintsNothing) {
  RuntimeEnv env;
  console::start({{"terminal", true}});
  console::stop();
  // Starting and stopping may write to the log themselves. Clearing it here means that whatever is
  // found afterwards came from print.
  env.log.clear();
  console::print("quiet");
  EXPECT_TRUE(console::lines().empty());
  EXPECT_TRUE(env.log.empty());
  EXPECT_FALSE(console::group());
}

TEST(Console, LinesStackScrollAndDropAtTheTop) {
  RuntimeEnv env;
  console::start({{"font_size", 6}});
  console::print("one");
  ASSERT_EQ(console::lines().size(), 1u);
  const auto& first = console::lines()[0];
  EXPECT_EQ(first.text, "> one");
  EXPECT_EQ(first.font_size, 6);
  EXPECT_EQ(first.color, (std::array<double, 3>{0, 1, 0}));
  auto text = first.object.get();
  ASSERT_TRUE(text);
  EXPECT_EQ(text->style().size, 6);
  // The newest line's bottom sits on the screen's bottom edge.
  auto& scr = console::screen();
  // A line's top is relative to the console's group, so the group's y is added to get a place on
  // the screen.
  EXPECT_DOUBLE_EQ(first.top + first.height + console::group_y(), scr.top + scr.height);

  // Copied now, because `first` refers to an element of the list and the prints below push that
  // line out.
  const double one = first.height;
  console::print(std::string(400, 'w'));  // wraps within the screen width: one tall line
  EXPECT_GT(console::lines().back().height, 2 * one);
  for (int i = 0; i < 200; ++i) console::print(i);
  auto& lines = console::lines();
  EXPECT_EQ(lines.back().text, "> 199");
  // No line may begin more than 320 units above the bottom edge; the 1e-9 absorbs rounding. Two
  // hundred lines do not fit in that, so the oldest must have gone.
  for (auto& l : lines) EXPECT_GE(l.top + console::group_y(), scr.top + scr.height - 320 - 1e-9);
  EXPECT_LT(lines.size(), 200u);
  EXPECT_EQ(console::group().get()->num_children(), static_cast<int>(lines.size()));
  // A tall line pushes several old ones out at once.
  size_t before = lines.size();
  console::print(std::string(2000, 'x'), json{1, 0, 0});
  // One line in and one out would leave the size at `before`. To get size + 1 below it, at least
  // three old lines must have been dropped for the new one.
  EXPECT_LT(lines.size() + 1, before);
  EXPECT_EQ(lines.back().color, (std::array<double, 3>{1, 0, 0}));
  // A restart clears the old lines and keeps the changed settings.
  console::start();
  EXPECT_TRUE(console::lines().empty());
  EXPECT_EQ(console::settings().font_size, 6);
}

TEST(Letterbox, BarsDrawnOnTheirLayer) {
  RuntimeEnv env;
  // A window 747 wide on content 480 wide leaves (747 - 480) / 2 = 133.5 on each side. Loading the
  // overlay cuts that margin to 112, so each bar covers the remaining 21.5 units.
  engine::stage().set_window_size(747, 320);
  runtime::utils::read_device_screen();
  EXPECT_DOUBLE_EQ(runtime::globals().screenOriginX, -133.5);
  runtime::lib_overlay::load();
  EXPECT_DOUBLE_EQ(runtime::globals().screenOriginX, -112);
  auto layer = engine::stage().layer("letterbox");
  ASSERT_EQ(layer->num_children(), 2);
  auto b = layer->child(0)->content_bounds();
  EXPECT_NEAR(b.x_max, -112, 1e-9);
  EXPECT_NEAR(b.x_min, -133.5, 1e-9);
  EXPECT_EQ(runtime::utils::getSuffix().suffix, "");
}

TEST(Console, SystemInformationComesFromThePlatform) {
  struct Case {
    const char* platform;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"android",
       {"> platformName: Android", "> androidAppPackageName: com.mivoka.quintaro",
        "> androidDisplayDensityName: xhdpi", "> iosIdentifierForVendor: nil",
        "> targetAppStore: google", "> model: desktop", "> appVersionString: 1.43"}},
      {"ios",
       {"> platformName: iPhone OS", "> androidAppPackageName: nil",
        "> iosAdvertisingTrackingEnabled: false", "> targetAppStore: apple"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.platform);
    RuntimeEnv env;
    engine::device::apply_option("--platform", k.platform);
    // The great height keeps every line in the list, since a lower console would drop the first
    // ones before they are counted.
    console::start({{"height", 10000}});
    console::info();
    std::vector<std::string> printed;
    for (const auto& l : console::lines()) printed.push_back(l.text);
    ASSERT_EQ(printed.size(), 28u);
    EXPECT_EQ(printed.front(), "> -- SYS INFO ---------------------------------------------");
    for (const auto& want : k.lines)
      EXPECT_NE(std::find(printed.begin(), printed.end(), want), printed.end()) << want;
    engine::device::apply_option("--platform", "android");
  }
}
