#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/files/files.h"
#include "support/test_env.h"

using namespace engine::files;

TEST(Files, SafeNameCheck) {
  struct Case {
    const char* name;
    bool ok;
  } cases[] = {{"session.dat", true}, {"", false}, {".", false}, {"..", false},
               {"/etc/passwd", false}, {"a/b", false}, {"a\\b", false}, {"..hidden", true}};
  for (auto& c : cases) EXPECT_EQ(is_safe_name(c.name), c.ok) << c.name;
  EXPECT_TRUE(is_safe_relative_path("images/interface/a.png"));
  EXPECT_FALSE(is_safe_relative_path("images/../../x"));
  EXPECT_FALSE(is_safe_relative_path("images//x"));
  EXPECT_FALSE(path_in(Base::Documents, "../x").has_value());
}

TEST(Files, WholeFileAtomicWriteAndJson) {
  testenv::Fresh env;
  auto p = *path_in(Base::Documents, "state.json");
  EXPECT_FALSE(read_json(p).has_value());
  ASSERT_TRUE(write_json(p, {{"a", 1}}));
  EXPECT_EQ((*read_json(p))["a"], 1);
  ASSERT_TRUE(write_file(p, "{not json"));
  EXPECT_FALSE(read_json(p).has_value());
  // Only the file itself is in the folder: no temporary left behind.
  int n = 0;
  for (auto& e : std::filesystem::directory_iterator(env.docs)) n += e.is_regular_file();
  EXPECT_EQ(n, 1);
}

TEST(Files, FailedWriteKeepsTheOldFile) {
  testenv::Fresh env;
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  auto dir = env.docs / "locked";
  make_dir(dir);
  auto p = dir / "keep.json";
  ASSERT_TRUE(write_file(p, "old"));
  ::chmod(dir.c_str(), 0500);
  EXPECT_FALSE(write_file(p, "new"));
  ::chmod(dir.c_str(), 0700);
  EXPECT_EQ(*read_file(p), "old");
}

TEST(Files, FailedWriteIntoAFolderPathReturnsFalse) {
  testenv::Fresh env;
  // A folder stands where the file should go: the rename fails, the folder is untouched.
  auto p = env.docs / "occupied";
  make_dir(p / "inner");
  EXPECT_FALSE(write_file(p, "data"));
  EXPECT_TRUE(std::filesystem::is_directory(p / "inner"));
  int n = 0;
  for (auto& e : std::filesystem::directory_iterator(env.docs)) n += e.is_regular_file();
  EXPECT_EQ(n, 0);
}
