// The bookkeeping file "lib_ads_data.json".
#include <gtest/gtest.h>

#include "waterfall_env.h"

// Only a missing file leaves the map in memory as it was. A file that exists replaces the map
// whole, without merging: a valid object drops "kept", and text that does not parse, or parses to
// something other than an object, leaves an empty object.
TEST(AdsBookkeeping, LoadingTheFile) {
  struct Case {
    const char* name;
    std::optional<std::string> file;  // nothing: no file
    json expect;
  };
  const Case cases[] = {
      {"no file keeps the map", std::nullopt, {{"kept", 1}}},
      {"an object", R"({"last_update": 5})", {{"last_update", 5}}},
      {"not JSON", "{oops", json::object()},
      {"a list", "[1, 2]", json::object()},
      {"a text", "\"x\"", json::object()},
  };
  for (const auto& k : cases) {
    AdsEnv env;
    if (k.file) engine::files::write_file(env.docs / lib_ads::kDataFile, *k.file);
    auto c = env.core();
    c->data = {{"kept", 1}};
    c->load_data_file();
    EXPECT_EQ(c->data, k.expect) << k.name;
  }
}

TEST(AdsBookkeeping, SetAndGetWriteThroughToTheFile) {
  AdsEnv env;
  auto c = env.core();
  EXPECT_FALSE(env.doc_file(lib_ads::kDataFile)) << "created by the first change";
  c->set_data("ads_counter", {{"cnt", 3}, {"ads_displayed_01", true}});
  c->set_data("ads_counter", {{"cnt", 4}});
  // The second call replaced the whole value under the key; "ads_displayed_01" from the first is
  // gone, not merged.
  EXPECT_EQ(*env.doc_file(lib_ads::kDataFile), json({{"ads_counter", {{"cnt", 4}}}}));
  EXPECT_EQ(c->get_data("ads_counter"), json({{"cnt", 4}}));

  c->set_data("k", 1, "cat");
  EXPECT_TRUE(env.logged("create category: cat"));
  EXPECT_EQ(c->get_data("k", "cat"), json(1));
  json before = c->data;
  EXPECT_FALSE(c->get_data("x", "missing"));
  EXPECT_TRUE(env.logged("no data for category: missing"));
  // Asking for a missing category must not create it as set_data does.
  EXPECT_EQ(c->data, before);
  EXPECT_FALSE(c->get_data("absent"));

  // A start loads the file over the map in memory; nothing was lost.
  c->data = json::object();
  // Memory was emptied first, so everything compared here, the category included, can only have
  // come from the file.
  c->load_data_file();
  EXPECT_EQ(c->data, before);
}

TEST(AdsBookkeeping, RewardedViewsAreNotRecordedUnderTheFilesOwnKeys) {
  WaterfallEnv env;
  auto& c = env.start(json::array({WaterfallEnv::h("admob", "rewarded_video", 1)}));
  env.open_unit("video");
  // Written before the snapshot, so `before` holds the count of 3, and the three videos below
  // bring it to 6.
  c.set_data("ads_counter", {{"cnt", 3}});
  const json before = *env.doc_file(lib_ads::kDataFile);
  for (const char* name : {"last_update", "last_suspend", "ads_counter"}) env.play_video(name);
  EXPECT_EQ(env.shows.size(), 3u) << "the videos still play";
  json after = *env.doc_file(lib_ads::kDataFile);
  EXPECT_EQ(after["last_update"], before["last_update"]);
  EXPECT_FALSE(after.contains("last_suspend"));
  EXPECT_EQ(after["ads_counter"]["cnt"], 6) << "still the count, now of three more displays";
  // An ordinary name takes the same path and does get its one view recorded, which shows that the
  // names above were skipped for being the file's own keys.
  env.play_video("shop_reward");
  EXPECT_EQ((*env.doc_file(lib_ads::kDataFile))["shop_reward"].size(), 1u);
}
