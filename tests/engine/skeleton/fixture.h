#pragma once
// The small rig under data/: four bones, four slots, skins "default", "c_01" and "goods",
// animations "wave" (once, 1 s, an event at 0.5) and "idle" (loops, 2 s, events at 1 and 1.5).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/skeleton/skeleton_json.h"

namespace skeleton_fixture {

inline std::filesystem::path data_dir() {
  return std::filesystem::path(__FILE__).parent_path() / "data";
}

inline std::shared_ptr<engine::skeleton::SkeletonData> load_rig(double scale = 1) {
  auto r = engine::skeleton::SkeletonJson(scale).read_file(data_dir() / "rig.json");
  EXPECT_TRUE(r) << r.error;
  return r.value;
}

}  // namespace skeleton_fixture
