#include <gtest/gtest.h>

#include "engine/device/device.h"
#include "runtime/app_main.h"

TEST(CommandLine, FlavourDeviceAndDebugOptions) {
  auto c = runtime::parse_command_line(
      {"--flavour", "amazon", "--debug", "--simulator", "--platform", "ios", "--headless"});
  ASSERT_EQ(c.error, "");
  EXPECT_EQ(c.start.env.targetPlatform, "amazon");
  EXPECT_TRUE(c.start.env.debug);
  EXPECT_TRUE(c.app.headless);
  EXPECT_EQ(engine::device::startup_info().environment, "simulator");
  EXPECT_EQ(engine::device::startup_info().platform_name, "iPhone OS");
  engine::device::apply_option("--environment", "device");
  engine::device::apply_option("--platform", "android");

  EXPECT_NE(runtime::parse_command_line({"--flavour", "nope"}).error, "");
  EXPECT_NE(runtime::parse_command_line({"--export-animations", "../x.json"}).error, "");
  auto e = runtime::parse_command_line(
      {"--export-animations", "shoppers/rig.json", "--skeleton-out", "rig_skeleton.json"});
  EXPECT_EQ(e.error, "");
  EXPECT_EQ(e.export_animations, "shoppers/rig.json");
  EXPECT_EQ(runtime::parse_command_line({"--start-scene", "minigame_fish"}).start.start_scene,
            "minigame_fish");
  EXPECT_NE(runtime::parse_command_line({"--start-scene="}).error, "");
}
