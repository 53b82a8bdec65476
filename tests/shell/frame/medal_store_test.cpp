// The medal store: counts in "minigames_data.json", tiers and the tally of medals.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/files/files.h"
#include "runtime/utils.h"
#include "shell/lib_medals.h"
#include "support/test_env.h"

namespace lm = shell::lib_medals;
using nlohmann::json;

namespace {

// A file that cannot be read gives null json. Indexing that gives null again, so the comparison
// fails instead of the program.
json read_file(const std::filesystem::path& p) {
  return engine::files::read_json(p).value_or(json());
}

}  // namespace

TEST(MedalStore, FirstUseCreatesTheFileAndEveryChangeIsSaved) {
  testenv::Fresh env;
  auto file = env.docs / lm::kDataFile;
  EXPECT_FALSE(std::filesystem::exists(file));
  // Merely asking for the data creates the entry with a count of 0 and writes the file.
  ASSERT_NE(lm::get_data("minigame_cheese"), nullptr);
  EXPECT_EQ(read_file(file), json({{"minigame_cheese", {{"cnt", 0}}}}));
  // Without an amount one completion is added, so 0 + 1 + 2 makes the 3 read from the file below.
  lm::add_score("minigame_cheese");
  lm::add_score("minigame_cheese", 2);
  // A name no medal row knows still gets its count.
  lm::add_score("minigame_unknown");
  EXPECT_EQ(read_file(file)["minigame_cheese"]["cnt"], 3);
  EXPECT_EQ(read_file(file)["minigame_unknown"]["cnt"], 1);
  EXPECT_EQ(lm::get_data(""), nullptr);
  // A name without a medal row has a count but no medal id, so callers must be ready for the empty
  // optional.
  EXPECT_FALSE(lm::get_medal_id("minigame_unknown"));
  EXPECT_EQ(lm::get_medal_id("minigame_thief"), 10);
}

TEST(MedalStore, CountsOfAnEarlierRunAreReadBack) {
  testenv::Fresh env;
  // The file is written before the store is first used in this environment, so the count can only
  // come from reading it.
  ASSERT_TRUE(runtime::utils::saveTable({{"minigame_cashier", {{"cnt", 4}}}}, lm::kDataFile));
  EXPECT_EQ(lm::count_of("minigame_cashier"), 4);
  // The "id" of the image is the tier, not the medal: 4 completions lie between 3 and 9, which is
  // bronze, tier 1.
  EXPECT_EQ(lm::get_medal_image(1)["id"], 1);
}

TEST(MedalStore, CountsThatDoNotFitReadAsNoneAndCountingNeverOverflows) {
  // Each row: the stored count, how it reads, and how it reads after one more completion.
  struct Case {
    json cnt;
    int read, after;
  } cases[] = {{12, 12, 13},
               {12.0, 12, 13},
               {1e10, 0, 1},
               {4294967296LL, 0, 1},
               {-5, 0, 1},
               {2.5, 0, 1},
               {"7", 0, 1},
               {nullptr, 0, 1},
               {2147483647, 2147483647, 2147483647}};
  // A count is accepted when it is a whole number from 0 up to the largest int, so 12.0 reads as
  // 12. Anything else reads as 0 and the next completion writes 1 over it. At 2147483647 the count
  // stays where it is instead of wrapping round.
  for (const auto& c : cases) {
    testenv::Fresh env;
    ASSERT_TRUE(runtime::utils::saveTable({{"minigame_cashier", {{"cnt", c.cnt}}}}, lm::kDataFile));
    EXPECT_EQ(lm::count_of("minigame_cashier"), c.read) << c.cnt;
    lm::add_score("minigame_cashier");
    EXPECT_EQ(lm::count_of("minigame_cashier"), c.after) << c.cnt;
    EXPECT_EQ(read_file(env.docs / lm::kDataFile)["minigame_cashier"]["cnt"], c.after) << c.cnt;
  }
}

TEST(MedalStore, AnUnreadableFileIsSetAsideAnEmptyListIsEmptyAndCountingGoesOn) {
  struct Case {
    const char* content;
    bool set_aside;
  };
  for (const Case& k : {Case{"{ not json", true}, Case{"[1, 2]", true}, Case{"[]", false}}) {
    SCOPED_TRACE(k.content);
    testenv::Fresh env;
    auto file = env.docs / lm::kDataFile;
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // add_score loads it.
    std::ofstream(file) << k.content;
    lm::add_score("minigame_fish");
    // Text that does not parse and a list with elements are both kept under the ".bad" name. An
    // empty list counts as an empty table, so nothing is set aside. In all three cases the new
    // file holds just this one completion.
    EXPECT_EQ(std::filesystem::exists(env.docs / "minigames_data.json.bad"), k.set_aside);
    EXPECT_EQ(read_file(file), json({{"minigame_fish", {{"cnt", 1}}}}));
  }
}

TEST(MedalStore, TierOfACountGivesItsMedalImageAndTheBarTotal) {
  struct Case {
    int count, tier, total;
    const char* image;
  };
  const Case cases[] = {
      {0, 0, 3, "images/medals/medal_silhouet.png"},
      {2, 0, 3, "images/medals/medal_silhouet.png"},
      {3, 1, 10, "images/medals/medal_bronze_2.png"},
      {9, 1, 10, "images/medals/medal_bronze_2.png"},
      {10, 2, 30, "images/medals/medal_silver_2.png"},
      {29, 2, 30, "images/medals/medal_silver_2.png"},
      {30, 3, 30, "images/medals/medal_gold_2.png"},
  };
  // Tiers begin at 3, 10 and 30, and the total is the next of these: 9 is still bronze and aims at
  // 10, while 10 is silver and aims at 30. Gold has no next tier, so its total stays 30.
  for (const auto& c : cases) {
    testenv::Fresh env;
    lm::add_score("minigame_cheese", c.count);
    json img = lm::get_medal_image(2);
    EXPECT_EQ(img["id"], c.tier) << c.count;
    EXPECT_EQ(img["image"], c.image) << c.count;
    EXPECT_EQ(img["width"], 37);
    EXPECT_EQ(lm::next_total(c.count), c.total) << c.count;
  }
  testenv::Fresh env;
  // The medal ids end at 10, so 11 falls back to the silhouette.
  EXPECT_EQ(lm::get_medal_image(11)["image"], lm::kSilhouette);
}

TEST(MedalStore, CountMedalsTalliesTheMinigamesAtATier) {
  testenv::Fresh env;
  lm::add_score("minigame_cashier", 10);
  lm::add_score("minigame_cheese", 12);
  lm::add_score("minigame_thief", 45);
  lm::add_score("minigame_fish", 3);
  // A minigame counts for its own tier and for those below. The counts 10, 12, 45 and 3 give tiers
  // 2, 2, 3 and 1, so four reach bronze, three silver and one gold. A tier that does not exist, or
  // none, gives 0.
  EXPECT_EQ(lm::count_medals(1), 4);
  EXPECT_EQ(lm::count_medals(2), 3);
  EXPECT_EQ(lm::count_medals(3), 1);
  EXPECT_EQ(lm::count_medals(4), 0);
  EXPECT_EQ(lm::count_medals(std::nullopt), 0);
}
