/*
 * Checks how tables are saved as JSON files and how the player's session is built on them. Loading
 * gives no value for a missing or unreadable file, and the session code turns that into a fresh
 * session with defaults. A usable stored session is kept and completed instead. Each test compares
 * the session in memory with what is on disk, as the two can differ until the next save.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "runtime/utils.h"
#include "runtime_env.h"

using runtime::json;
namespace utils = runtime::utils;

namespace {
// The temporary stream closes at the end of the statement, so the text is on disk before the next
// call reads it.
void write(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; }
}  // namespace

TEST(TableFiles, SaveLoadAndMissingFiles) {
  RuntimeEnv env;
  using B = utils::Base;
  EXPECT_FALSE(utils::fileExists("nothing.json"));
  EXPECT_FALSE(utils::fileExists("nothing.json", B::Resource));
  EXPECT_FALSE(utils::loadTable("nothing.json").has_value());
  EXPECT_FALSE(utils::loadTable("nothing.json", B::Resource).has_value());
  // A name that leads out of the documents folder is refused.
  EXPECT_FALSE(utils::saveTable({{"a", 1}}, "../escape.json"));
  write(env.docs / "empty.json", "{}");
  // An empty table is still a value, unlike the missing and malformed files around it.
  EXPECT_EQ(*utils::loadTable("empty.json"), json::object());
  write(env.docs / "bad.json", "{not json");
  EXPECT_FALSE(utils::loadTable("bad.json").has_value());
  json t = {{"s", "text"}, {"n", 1.5}, {"b", false}, {"list", {1, 2, 3}}, {"rec", {{"k", "v"}}}};
  ASSERT_TRUE(utils::saveTable(t, "t.json"));
  EXPECT_TRUE(utils::fileExists("t.json"));
  EXPECT_EQ(*utils::loadTable("t.json"), t);
}

TEST(Session, FirstStartWritesTwice) {
  RuntimeEnv env("play", true);
  env.settings()["push_notifications"] = false;
  utils::load_or_create_session();
  int saves = 0;
  // Each match adds one, as true converts to 1.
  for (auto& l : env.log) saves += l.find("saveSession: session.dat true") != std::string::npos;
  EXPECT_EQ(saves, 2);
  json s = env.session();
  EXPECT_EQ(s["music"], true);
  EXPECT_EQ(s["sound"], true);
  // The starting value for notifications follows the push_notifications setting switched off
  // above.
  EXPECT_EQ(s["notifications"], false);
  EXPECT_EQ(s["first_run"], utils::epoch_now());
  EXPECT_EQ(*utils::loadTable("session.dat"), s);
}

TEST(Session, StoredSessionsAndDamagedFiles) {
  struct Case {
    const char* name;
    std::string stored;
    bool kept;  // the stored keys survive
  } cases[] = {
      {"valid with extras", R"({"music":false,"sound":true,"notifications":true,"first_run":5,"last_bad_boy_time":9,"future_key":"x"})", true},
      {"no first_run", R"({"music":false})", true},
      {"empty list", "[]", true},
      {"truncated", R"({"music":fal)", false},
      {"not a table", "42", false},
      {"list", "[1,2]", false},
  };
  for (auto& c : cases) {
    RuntimeEnv env;
    write(env.docs / "session.dat", c.stored);
    utils::load_or_create_session();
    json s = env.session();
    EXPECT_FALSE(s.contains("last_bad_boy_time")) << c.name;
    EXPECT_TRUE(s["first_run"].is_number()) << c.name;
    json file = *utils::loadTable("session.dat");
    if (c.kept) {
      json stored = json::parse(c.stored);
      // The "[]" case is accepted as an empty table but has no keys to compare, so it skips the
      // loop. A list with elements counts as damaged.
      if (stored.is_object()) {
        for (auto it = stored.begin(); it != stored.end(); ++it) {
          if (it.key() == "last_bad_boy_time") continue;
          EXPECT_EQ(s[it.key()], it.value()) << c.name;
        }
      }
    } else {
      EXPECT_EQ(s["music"], true) << c.name;
      // Defaults that replace a damaged file are saved at once, so file and memory agree.
      EXPECT_EQ(file, s) << c.name;
    }
  }
  // A complete stored session is not rewritten: the removal is in memory only.
  RuntimeEnv env;
  write(env.docs / "session.dat", R"({"first_run":5,"last_bad_boy_time":9})");
  utils::load_or_create_session();
  // first_run was present, so loading had nothing to write, and the old key stays in the file
  // until saveSession below.
  EXPECT_EQ((*utils::loadTable("session.dat"))["last_bad_boy_time"], 9);
  EXPECT_EQ(env.session()["first_run"], 5);
  utils::saveSession();
  EXPECT_FALSE(utils::loadTable("session.dat")->contains("last_bad_boy_time"));
}
