/*
 * Checks which file names are accepted, and that a write leaves either the old content or the new,
 * never a mixture. The tests work on real files in the folder that testenv::Fresh provides, and
 * provoke failures with folder permissions, a folder in the way of the file, and child processes
 * killed in mid-write. Temporaries left by such kills are removed by clear_stale_temporaries,
 * whose name rules the last test sets out.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "engine/files/files.h"
#include "support/test_env.h"

using namespace engine::files;

TEST(Files, SafeNameCheck) {
  struct Case {
    const char* name;
    bool ok;
  } cases[] = {{"session.dat", true}, {"", false}, {".", false}, {"..", false},
               {"/etc/passwd", false}, {"a/b", false}, {"a\\b", false}, {"..hidden", true}};
  // Only the exact names "." and ".." are refused for their dots, so "..hidden" passes. Both kinds
  // of slash are refused, as a name must stay a single path part.
  for (auto& c : cases) EXPECT_EQ(is_safe_name(c.name), c.ok) << c.name;
  EXPECT_TRUE(is_safe_relative_path("images/interface/a.png"));
  // A relative path may contain slashes, but a ".." part or an empty part between two slashes
  // makes the whole path invalid.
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
  // Malformed content gives the same empty result as a missing file, so callers need one check for
  // both.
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
  // The file has to exist before its folder is locked, or there would be no old content to keep.
  ASSERT_TRUE(write_file(p, "old"));
  ::chmod(dir.c_str(), 0500);
  // The file itself is still writable, so writing in place would succeed. The failure comes from
  // having to create a new file in a read-only folder.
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
  // A failed rename must also remove the temporary, which would otherwise be counted here.
  EXPECT_EQ(n, 0);
}

namespace {
// Lists files in subfolders too, as relative paths. Directory iteration has no fixed order, so the
// list is sorted before it is compared.
std::vector<std::string> names_in(const std::filesystem::path& dir) {
  std::vector<std::string> out;
  for (auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out.push_back(std::filesystem::relative(e.path(), dir).string());
  std::sort(out.begin(), out.end());
  return out;
}
}  // namespace

TEST(Files, WritesKilledAtAnyMomentLeaveWholeFilesAndOneTemporaryAtMost) {
  testenv::Fresh env;
  // The contents differ in both letter and length, so a cut or mixed file equals neither.
  const std::string a(48 * 1024, 'a'), b(96 * 1024, 'b');
  const auto one = env.docs / "one.json", two = env.docs / "two.json";
  std::mt19937 rng(17);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int kills = 0;
  // Stops after 300 kills or 30 seconds. A slow machine may do fewer, but the test asks for at
  // least 50.
  for (; kills < 300 && std::chrono::steady_clock::now() < deadline; ++kills) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child writes without end and never returns into the test framework; only the kill stops
    // it.
    if (child == 0) {
      for (unsigned i = 0;; ++i) {
        write_file(one, i % 2 ? a : b);
        write_file(two, i % 2 ? b : a);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 6000));
    ::kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, so nothing writes while the files are read.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    for (const auto& p : {one, two}) {
      auto got = read_file(p);
      // A file may be absent, because an early kill can come before the first write has finished.
      if (got) {
        ASSERT_TRUE(*got == a || *got == b) << p << " holds " << got->size() << " bytes";
      }
    }
    // The loop cleans nothing up between rounds, so temporaries must not pile up from one kill to
    // the next: two files and two temporaries make four.
    ASSERT_LE(names_in(env.docs).size(), 4u) << "one temporary per file at most";
  }
  EXPECT_GE(kills, 50);
  clear_stale_temporaries(env.docs);
  auto left = names_in(env.docs);
  std::erase_if(left, [](const std::string& n) { return n == "one.json" || n == "two.json"; });
  // The message is evaluated only on failure, when the list has a first element.
  EXPECT_TRUE(left.empty()) << left.front();
}

TEST(Files, StartUpClearsStaleTemporariesAndDownloadsOnly) {
  testenv::Fresh env;
  // Stale are hidden names ending in .tmp, names ending in .tmp and six digits, and hidden names
  // ending in .download- and a number. Near misses stay: a.tmp1234567 has seven digits, and
  // x.png.download-3 has no leading dot.
  struct Case {
    const char* name;
    bool stale;
  } cases[] = {{".options.data.tmp", true},         {"session.dat.tmp482113", true},
               {".icon.png.download-17", true},     {"xpcache/.t.html.download-3", true},
               {"xpcache/.lam_ref.json.tmp", true}, {"session.dat", false},
               {"notes.tmp.txt", false},            {"keep.tmpx", false},
               {"x.png.download-3", false},         {".hidden", false},
               {"a.tmp1234567", false},             {"xpcache/t.html", false}};
  make_dir(env.docs / "xpcache");
  for (const auto& c : cases) ASSERT_TRUE(write_file(env.docs / c.name, "x")) << c.name;
  std::vector<std::string> kept;
  size_t stale = 0;
  for (const auto& c : cases) {
    if (c.stale) ++stale;
    else kept.push_back(c.name);
  }
  std::sort(kept.begin(), kept.end());
  // The result is the number of files removed, including those in the subfolder.
  EXPECT_EQ(clear_stale_temporaries(env.docs), stale);
  EXPECT_EQ(names_in(env.docs), kept);
  // A folder that does not exist counts as nothing to clear, not as an error.
  EXPECT_EQ(clear_stale_temporaries(env.docs / "missing"), 0u);
}
