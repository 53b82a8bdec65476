/*
 * Checks the small helpers: time and list formatting, base64, the sound suffix, the splitter for
 * animation files and the frame rate meter. The splitter tests look at the files left in the test
 * folder, and the meter test steps the engine frame by frame.
 */
#include <gtest/gtest.h>

#include "runtime/fps.h"
#include "runtime/utils.h"
#include "runtime_env.h"

using runtime::json;
namespace utils = runtime::utils;

TEST(Tools, FormatTimeAndLists) {
  struct Case {
    long long s;
    const char* text;
  } cases[] = {{59, "0:00:59"}, {3600, "1:00:00"}, {36000, "10:00:00"}, {3725, "1:02:05"}};
  for (auto& c : cases) EXPECT_EQ(utils::formatTime(c.s), c.text);
  EXPECT_TRUE(utils::in_array(2, {1, 2, 3}));
  EXPECT_FALSE(utils::in_array(nullptr, {1}));
  EXPECT_FALSE(utils::in_array(1, nullptr));
  json poly = utils::outline2polygon({1, 2, 3});
  ASSERT_EQ(poly.size(), 2u);
  // An odd number of values leaves the last point with an x and no y: 1, 2, 3 gives the points (1,
  // 2) and (3).
  EXPECT_FALSE(poly[1].contains("y"));
  EXPECT_EQ(utils::polygon2outline(utils::outline2polygon({1, 2, 3, 4})), json({1, 2, 3, 4}));
}

TEST(Tools, Base64AcrossThePieceBorder) {
  std::string text;
  // Steps of 7 modulo 256 reach every byte value, including zero, within the first 256 characters.
  for (int i = 0; i < 385; ++i) text += static_cast<char>(i * 7 % 256);
  std::string enc = utils::base64_encode(text);
  // 385 is 3 * 128 + 1, so there are 129 groups and 516 characters, and the single byte left over
  // is padded with "==".
  EXPECT_EQ(enc.size(), (385 + 2) / 3 * 4);
  EXPECT_EQ(enc.substr(enc.size() - 2), "==");
  EXPECT_EQ(utils::base64_decode(enc), text);
  EXPECT_EQ(utils::base64_encode("Man"), "TWFu");
  EXPECT_EQ(utils::base64_encode("Ma"), "TWE=");
  RuntimeEnv env("itunes");
  EXPECT_EQ(utils::get_sfx_suffix(), ".caf");
  // The suffix is looked up at each call, so changing the setting takes effect at once.
  env.settings()["targetPlatform"] = "play";
  EXPECT_EQ(utils::get_sfx_suffix(), ".ogg");
}

TEST(Tools, AnimationSplitter) {
  RuntimeEnv env;
  json doc = {{"skeleton", {{"spine", "x"}}},
              {"animations",
               {{"walk", {{"events", {7, {{"name", "step"}, {"time", 0.1}}, "x", nullptr}}}},
                {"idle", json::object()},
                {"../evil", json::object()}}}};
  utils::export_animations(doc, "skel.json", "anim_shopper_front_");
  EXPECT_TRUE(utils::fileExists("anim_shopper_front_walk.json"));
  EXPECT_TRUE(utils::fileExists("anim_shopper_front_idle.json"));
  // A name that would leave the folder is refused; event entries that are not records are skipped.
  EXPECT_FALSE(std::filesystem::exists(env.docs.parent_path() / "evil.json"));
  // The list holds the names that were written, in sorted order, so the refused one is missing
  // from it.
  EXPECT_EQ(*utils::loadTable("_anim_shopper_front_animation_list.json"), json({"idle", "walk"}));
  EXPECT_EQ(*utils::loadTable("_anim_shopper_front_animation_events.json"),
            json({{{"animation", "walk"}, {"event", "step"}}}));
  json skel = *utils::loadTable("skel.json");
  // The animations are moved out of the skeleton file, but the emptied key stays.
  EXPECT_TRUE(skel["animations"].empty());
  EXPECT_EQ(skel["skeleton"]["spine"], "x");

  // Without animations only the skeleton file is written.
  RuntimeEnv bare;
  utils::export_animations({{"skeleton", 1}}, "only.json", "");
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(bare.docs)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST(FpsMeter, OneMeterAndTheLowestOfThirtyFrames) {
  RuntimeEnv env;
  // Letting five seconds pass makes the first sample cover more than 5000 ms, which is below one
  // frame per second and shows as 0.
  engine::engine().advance(5000);
  auto& meter = runtime::fps::PerformanceOutput::new_();
  EXPECT_EQ(&meter, &runtime::fps::PerformanceOutput::new_());
  EXPECT_EQ(meter.framerate(), "0");
  // The first sample measures from the app's start: a rate of 0 that stays the minimum.
  engine::engine().advance(1000.0 / 60);
  EXPECT_EQ(meter.framerate(), "FPS: 0 (min: 0)");
  // Together with the first frame this makes 30 samples, so the 0 is still among them. Two more
  // frames push it out of the window.
  engine::engine().advance(29 * 1000.0 / 60);
  EXPECT_NE(meter.framerate().find("(min: 0)"), std::string::npos);
  engine::engine().advance(2 * 1000.0 / 60);
  EXPECT_EQ(meter.framerate().find("(min: 0)"), std::string::npos) << meter.framerate();
}
