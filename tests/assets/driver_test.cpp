// The asset step on a small tree of its own: a person's file in assets/ wins and gives way again
// when taken out, and a source that cannot be drawn stops the step with one line naming the tool
// and the file, leaving nothing half-written behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/texture.h"
#include "support/test_env.h"

namespace {

namespace fs = std::filesystem;

struct StepRun {
  int status = -1;
  std::string output;
};

// Runs the driver of the project on src, writing into out.
StepRun build(const fs::path& src, const fs::path& out) {
  const fs::path driver = fs::path(MIVOKA_SOURCE_DIR) / "tools/assets/build_assets.py";
  // The system's python3 when there is one: it starts faster than a version manager's shim.
  const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  const std::string cmd = python + " '" + driver.string() + "' --src '" + src.string() +
                          "' --out '" + out.string() + "' --jobs 2 2>&1";
  StepRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) r.output += buf;
  r.status = pclose(p);
  return r;
}

void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

int width_of(const fs::path& png) {
  auto px = engine::render::load_pixels(png);
  return px ? px->width : -1;
}

const char* kSquare =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="6"><rect width="8" height="6"/></svg>)";
const char* kPersonal =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="3" height="3"><rect width="3" height="3"/></svg>)";

}  // namespace

TEST(AssetStep, APersonsFileWinsAndTheGeneratedOneComesBackWhenItGoes) {
  testenv::Fresh env;
  const fs::path src = env.docs / "src", out = env.docs / "out";
  write(src / "assets-src/images/a.svg", kSquare);
  ASSERT_EQ(build(src, out).status, 0);
  EXPECT_EQ(width_of(out / "images/a.png"), 8);
  EXPECT_EQ(width_of(out / "images/a-hd.png"), 16);

  // A person's drawing of the same name, made here from a small SVG of its own.
  write(env.docs / "p/assets-src/images/a.svg", kPersonal);
  ASSERT_EQ(build(env.docs / "p", env.docs / "p_out").status, 0);
  fs::create_directories(src / "assets/images");
  fs::copy_file(env.docs / "p_out/images/a.png", src / "assets/images/a.png");
  ASSERT_EQ(build(src, out).status, 0);
  EXPECT_EQ(width_of(out / "images/a.png"), 3);
  // A change of the source later does not undo the person's file.
  write(src / "assets-src/images/a.svg", kSquare);
  fs::last_write_time(src / "assets-src/images/a.svg", fs::file_time_type::clock::now());
  ASSERT_EQ(build(src, out).status, 0);
  EXPECT_EQ(width_of(out / "images/a.png"), 3);

  fs::remove(src / "assets/images/a.png");
  ASSERT_EQ(build(src, out).status, 0);
  EXPECT_EQ(width_of(out / "images/a.png"), 8);
}

TEST(AssetStep, ABrokenSourceStopsTheStepNamingToolAndFile) {
  testenv::Fresh env;
  const fs::path src = env.docs / "src", out = env.docs / "out";
  write(src / "assets-src/images/good.svg", kSquare);
  write(src / "assets-src/images/broken.svg", "<svg");
  StepRun r = build(src, out);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.output.find("rsvg-convert"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("broken.svg"), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(out / "images/broken.png"));
  // No temporary file is left where the game reads.
  for (const auto& e : fs::recursive_directory_iterator(out))
    EXPECT_NE(e.path().extension(), ".part") << e.path();
}
