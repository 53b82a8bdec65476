/*
 * Feeds argument lists to the command line parser and checks the result it returns: an error text
 * that is empty on success, the start settings and the app switches. Device options take another
 * path, because they land in the global startup info of engine::device and not in the result. That
 * state outlives the parse, so a test that changes it has to set it again before it ends.
 */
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
  // Tests that run later in this process would otherwise find an iOS simulator.
  engine::device::apply_option("--environment", "device");
  engine::device::apply_option("--platform", "android");

  EXPECT_NE(runtime::parse_command_line({"--flavour", "nope"}).error, "");
  // A path that climbs out with ".." is refused, while the plain relative one below passes.
  EXPECT_NE(runtime::parse_command_line({"--export-animations", "../x.json"}).error, "");
  auto e = runtime::parse_command_line(
      {"--export-animations", "shoppers/rig.json", "--skeleton-out", "rig_skeleton.json"});
  EXPECT_EQ(e.error, "");
  EXPECT_EQ(e.export_animations, "shoppers/rig.json");
  EXPECT_EQ(runtime::parse_command_line({"--start-scene", "minigame_fish"}).start.start_scene,
            "minigame_fish");
  EXPECT_NE(runtime::parse_command_line({"--start-scene="}).error, "");
}

TEST(CommandLine, SettingOverridesTakeJsonForKeysOfTheTable) {
  // The value is JSON, so a string carries its own quotes. Both spellings are covered, with the
  // value as the next argument and behind an equals sign. ads_offset comes twice, and the later 50
  // replaces the 1.
  auto c = runtime::parse_command_line({"--setting", R"(ads_server_host="127.0.0.1:8765")",
                                        "--setting=network_mode=\"http://\"", "--setting",
                                        "ads_offset=1", "--setting", "ads_offset=50"});
  ASSERT_EQ(c.error, "");
  EXPECT_EQ(c.start.setting_overrides,
            (nlohmann::json{{"ads_server_host", "127.0.0.1:8765"},
                            {"network_mode", "http://"},
                            {"ads_offset", 50}}));
  // The flavour decides which keys the table has, wherever it stands on the line.
  EXPECT_EQ(runtime::parse_command_line({"--setting", "admob_mediation=true", "--flavour", "play"})
                .error,
            "");

  struct Bad {
    std::vector<std::string> args;
    const char* says;
  };
  // admob_mediation passes above under play and fails here under amazon, because the key is looked
  // up in the table of the chosen flavour.
  const Bad bad[] = {
      {{"--setting", "network_mode=http://"}, "not JSON"},
      {{"--setting", "ads_server_host=\"unclosed"}, "not JSON"},
      {{"--setting", "no_such_key=1"}, "has no such key"},
      {{"--flavour", "amazon", "--setting", "admob_mediation=true"}, "has no such key"},
      {{"--setting", "=1"}, "KEY=JSON"},
      {{"--setting", "ads_server_host"}, "KEY=JSON"},
  };
  for (const auto& b : bad) {
    auto e = runtime::parse_command_line(b.args).error;
    EXPECT_NE(e.find(b.says), std::string::npos) << b.args.back() << ": " << e;
  }
  EXPECT_NE(runtime::usage().find("--setting KEY=JSON"), std::string::npos);
}

TEST(CommandLine, ServicesServerPointsEveryServiceAtOnePlainServer) {
  auto c = runtime::parse_command_line({"--services-server", "127.0.0.1:8765"});
  ASSERT_EQ(c.error, "");
  const auto& o = c.start.setting_overrides;
  // value() with a default gives "" for a missing key, so a forgotten service fails the comparison
  // and does not throw.
  for (const char* key : {"ads_server_host", "remote_config_host", "crosspromo_host", "gdpr_host",
                          "website_host", "xp_server_host"})
    EXPECT_EQ(o.value(key, ""), "127.0.0.1:8765") << key;
  EXPECT_EQ(o.value("network_mode", ""), "http://");
  EXPECT_EQ(o.value("crosspromo_feed_scheme", ""), "http://");
  // In order: no port, no host, port zero, a port above 65535, a slash in the host, and letters
  // after the port.
  for (const char* bad : {"127.0.0.1", ":8765", "h:0", "h:99999", "h/x:80", "h:80x"})
    EXPECT_NE(runtime::parse_command_line({"--services-server", bad}).error, "") << bad;
}
