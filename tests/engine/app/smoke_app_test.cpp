// The app itself, headless: 60 frames and a screenshot that shows something.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <set>

#include "engine/app/desktop.h"
#include "engine/app/window.h"
#include "engine/device/device.h"
#include "engine/display/stage.h"
#include "engine/input/input.h"
#include "engine/render/texture.h"
#include "runtime/app_main.h"
#include "runtime/start.h"
#include "runtime/utils.h"
#include "support/http_fixture.h"
#include "support/test_env.h"

namespace {

// Runs the app as its command line would, headless with a documents folder of its own, plus
// these options; its exit code.
int run_headless(const testenv::Fresh& env, const std::vector<std::string>& options) {
  std::vector<std::string> args = {"mivoka_market", "--headless", "--documents",
                                   (env.docs / "app").string()};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return runtime::app_main(static_cast<int>(argv.size()), argv.data());
}

// The colours of every step-th pixel of a 480 x 320 picture.
std::set<uint32_t> colours_of(const std::filesystem::path& picture, size_t step) {
  std::set<uint32_t> colours;
  auto px = engine::render::load_pixels(picture);
  EXPECT_TRUE(px);
  if (!px) return colours;
  EXPECT_EQ(px->width, 480);
  EXPECT_EQ(px->height, 320);
  for (size_t i = 0; i + 3 < px->rgba.size(); i += 4 * step)
    colours.insert(px->rgba[i] | px->rgba[i + 1] << 8 | px->rgba[i + 2] << 16);
  return colours;
}

TEST(SmokeApp, HeadlessSixtyFramesWriteAScreenshotThatIsNotBlank) {
  if (!engine::app::gl_available()) GTEST_SKIP() << "no GL ES context here";
  testenv::Fresh env;
  auto shot = testenv::output_dir() / "smoke_app.png";
  std::filesystem::remove(shot);
  ASSERT_EQ(run_headless(env, {"--frames", "60", "--screenshot", shot.string(), "--size", "480x320"}), 0);
  EXPECT_GT(colours_of(shot, 97).size(), 3u);
}

// Resident memory of the process now, in MB.
double resident_mb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1048576.0);
}

TEST(SmokeApp, ThreeThousandHeadlessFramesKeepTheMemoryFlat) {
  if (!engine::app::gl_available()) GTEST_SKIP() << "no GL ES context here";
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's quarantine of freed memory grows the resident size";
#endif
  testenv::Fresh env;
  engine::app::AppOptions o;
  o.headless = true;
  o.frames = 3000;
  o.width = 160;  // small: the driver's queue grows with the frames, not with their size
  o.height = 120;
  o.documents = (env.docs / "app").string();
  double warm = 0, last = 0;
  int frames = 0;
  int code = engine::app::run_app(o, [&] {
    runtime::start_app({});
    engine::engine().frames().add([&](const engine::FrameEvent&) {
      ++frames;
      if (frames == 300) warm = resident_mb();
      if (frames == 3000) last = resident_mb();
    });
  });
  EXPECT_EQ(code, 0);
  ASSERT_EQ(frames, 3000);
  // Unflushed, the GL driver queued every frame's scene: some 17 MB over this run at this size,
  // hundreds of MB at the default one.
  EXPECT_LT(last - warm, 8) << "from " << warm << " MB to " << last << " MB";
}

TEST(SmokeApp, NothingIsDrawnBeforeTheTitleScene) {
  if (!engine::app::gl_available()) GTEST_SKIP() << "no GL ES context here";
  testenv::Fresh env;
  auto shot = testenv::output_dir() / "smoke_app_first_frames.png";
  std::filesystem::remove(shot);
  // Five frames are well before the second half of the start, which brings the title scene.
  ASSERT_EQ(run_headless(env, {"--frames", "5", "--screenshot", shot.string(), "--size", "480x320"}), 0);
  EXPECT_EQ(colours_of(shot, 1).size(), 1u);
}

TEST(SmokeApp, TheSafeAreaOfTheCommandLineReachesTheScreenAndTheLayout) {
  if (!engine::app::gl_available()) GTEST_SKIP() << "no GL ES context here";
  testenv::Fresh env;
  // Read while the app runs: its engine is gone once it has returned.
  double left = -1, right = -1, offset = -1;
  engine::app::set_frame_drawer([&](engine::render::Renderer&) {
    left = engine::screen().safe_left;
    right = engine::screen().safe_right;
    offset = runtime::utils::get_safe_offset();
  });
  const int code =
      run_headless(env, {"--frames", "5", "--size", "480x320", "--safe-area", "0,30,0,20"});
  engine::app::set_frame_drawer({});
  // The device layer keeps its options for the process: later runs start without an inset.
  engine::device::info().safe_area = {};
  ASSERT_EQ(code, 0);
  EXPECT_DOUBLE_EQ(left, 30);
  EXPECT_DOUBLE_EQ(right, 20);
  EXPECT_DOUBLE_EQ(offset, 30);
}

TEST(SmokeApp, SettingOverridesPointTheAdSettingsRequestAtALoopbackServer) {
  if (!engine::app::gl_available()) GTEST_SKIP() << "no GL ES context here";
  testenv::Fresh env;
  testenv::HttpFixture server;
  server.route("/ads/get_settings_v3.php", testenv::HttpReply{.status = 200, .body = "{}"});
  ASSERT_EQ(run_headless(env, {"--frames", "300", "--setting",
                               "ads_server_host=\"" + server.host() + "\"", "--setting",
                               R"(network_mode="http://")"}),
            0);
  ASSERT_TRUE(testenv::pump_until([&] { return server.hit_count("/ads/get_settings_v3.php") > 0; }));
  auto hits = server.hits();
  ASSERT_EQ(hits.size(), 1u);
  // The built-in settings document's version, the device's versions and API level, no coppa.
  EXPECT_EQ(hits[0].target,
            "/ads/get_settings_v3.php?app=quintaro&store=play&version=4&app_version=1.43"
            "&app_version_string=1.43&build=2026.1&api=30&as=0");
}

TEST(SmokeApp, WindowEventsReachTheInputLayerAndCloseEndsTheLoop) {
  if (!engine::app::gl_available()) GTEST_SKIP() << "no GL ES context here";
  testenv::Fresh env;
  engine::app::AppOptions o;
  o.headless = true;
  o.frames = 600;  // the close event ends the run long before
  o.width = 480;
  o.height = 320;
  std::vector<std::string> keys, system;
  int frames = 0;
  int code = engine::app::run_app(o, [&] {
    engine::input().add_key_listener([&](const engine::KeyEvent& k) {
      keys.push_back(k.name + ":" + k.phase());
      return true;
    });
    engine::input().add_system_listener([&](const std::string& t) { system.push_back(t); });
    engine::engine().frames().add([&](const engine::FrameEvent&) { ++frames; });
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(keys, std::vector<std::string>{"back:down"});
  EXPECT_EQ(system, std::vector<std::string>{"exit"});
  EXPECT_LT(frames, 10);
}

TEST(SmokeApp, CommandLineTakesTheOptionsAndRefusesBadOnes) {
  auto c = runtime::parse_command_line({"--headless", "--frames", "5", "--size=800x600",
                                        "--screenshot", "a.png", "--documents", "/tmp/d"});
  EXPECT_TRUE(c.error.empty()) << c.error;
  EXPECT_TRUE(c.app.headless);
  EXPECT_EQ(c.app.frames, 5);
  EXPECT_EQ(c.app.width, 800);
  EXPECT_EQ(c.app.height, 600);
  EXPECT_EQ(c.app.screenshot, "a.png");
  EXPECT_EQ(c.app.documents, "/tmp/d");
  for (auto bad : std::vector<std::vector<std::string>>{
           {"--frames"}, {"--frames", "x"}, {"--size", "800"}, {"--size", "0x0"}, {"--nope"}})
    EXPECT_FALSE(runtime::parse_command_line(bad).error.empty()) << bad[0];
  EXPECT_TRUE(runtime::parse_command_line({"--help"}).help);
  EXPECT_NE(runtime::usage().find("--screenshot"), std::string::npos);
}

}  // namespace
