/*
 * Checks the shopper tables and the functions that read them: which animation list a view, action,
 * mood and carry kind lead to, what each entry holds, and how characters, baskets and file paths
 * are found. Most checks compare fixed data with expected values. The test of pick_animation()
 * draws at random, so it repeats the draw and compares the set of names seen.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/engine.h"
#include "hub/lib_shoppers.h"

namespace ls = hub::lib_shoppers;

namespace {

std::vector<std::string> names_of(const ls::AnimationList* list) {
  std::vector<std::string> out;
  // A null list gives an empty vector, so a lookup without a result can be compared with {} in the
  // case table.
  if (list)
    for (const auto& e : *list) out.push_back(e.name);
  return out;
}

}  // namespace

TEST(ShopperCatalogue, LookupTakesTheMoodRowElseNormalButNeverAnotherCarryList) {
  using V = std::vector<std::string>;
  struct Case {
    const char *view, *action, *mood, *carry;
    V want;
  } cases[] = {
      {"front", "yes", "impatient", "none", {}},
      {"front", "random", "impatient", "none", {"random_01", "random_02", "random_03"}},
      {"side", "random", "normal", "none", {}},
      {"back", "idle", "happy", "basket", {"b_idle"}},
      {"front", "win", "impatient", "basket", {"b_winning_01", "b_winning_02"}},
      {"front", "idle", "impatient", "basket", {"i_idle_01", "i_idle_02"}},
      {"front",
       "random",
       "sad",
       "trolley",
       {"t_random_nor_01", "t_random_nor_02", "t_random_nor_03", "t_random_nor_04",
        "t_random_nor_05", "t_random_nor_06", "t_random_nor_07"}},
      {"side", "walk", "impatient", "trolley", {"t_walk"}},
      {"back", "walk", "normal", "basket", {}},
      {"top", "idle", "normal", "none", {}},
  };
  // The cases show both outcomes of the mood lookup: "idle" for an impatient basket gives the
  // i_idle names of that mood, while "random" for a sad trolley ends at the t_random_nor names.
  for (const auto& c : cases)
    EXPECT_EQ(names_of(ls::animation_list(c.view, c.action, c.mood, c.carry)), c.want)
        << c.view << " " << c.action << " " << c.mood << " " << c.carry;
}

TEST(ShopperCatalogue, EntriesCarryLoopAndFollowUp) {
  struct Case {
    const char *view, *action, *carry;
    bool loop;
    std::optional<std::string> next;
  } cases[] = {
      {"front", "idle", "none", true, std::nullopt},
      {"front", "yes", "basket", false, "idle"},
      {"front", "bill", "none", false, "bill_idle"},
      {"front", "bill_collect", "none", false, std::nullopt},
      {"side", "caught", "none", false, std::nullopt},
      {"side", "run", "none", true, std::nullopt},
  };
  for (const auto& c : cases) {
    auto* list = ls::animation_list(c.view, c.action, "normal", c.carry);
    // A null list ends the test here, before the loop below dereferences it.
    ASSERT_TRUE(list) << c.action;
    for (const auto& e : *list) {
      EXPECT_EQ(e.loop, c.loop) << e.name;
      EXPECT_EQ(e.next_anim, c.next) << e.name;
    }
  }
}

TEST(ShopperCatalogue, EveryViewNamesItsWholeSetOfAnimations) {
  std::map<std::string, size_t> want = {{"front", 68}, {"back", 12}, {"side", 16}};
  size_t total = 0;
  for (const auto& [view, actions] : ls::shopper_animations) {
    // A name may stand under several actions, moods or carry kinds; the set counts it once per
    // view.
    std::set<std::string> names;
    for (const auto& [action, moods] : actions)
      for (const auto& [mood, carries] : moods)
        for (const auto& [carry, list] : carries)
          for (const auto& e : list) names.insert(e.name);
    // An unexpected view would get a wanted size of 0 from operator[], and so fail as soon as it
    // names an animation.
    EXPECT_EQ(names.size(), want[view]) << view;
    total += names.size();
  }
  // The sum of the view sizes, 68 + 12 + 16; a name used in two views counts in both.
  EXPECT_EQ(total, 96u);
}

TEST(ShopperCatalogue, PickDrawsEveryEntryOfTheList) {
  engine::Engine::reset(true);
  std::set<std::string> seen;
  // With four entries drawn evenly, the chance that 200 draws miss a given one is 0.75 to the
  // power 200, practically zero.
  for (int i = 0; i < 200; ++i)
    if (auto e = ls::pick_animation("front", "yes", "normal", "trolley")) seen.insert(e->name);
  EXPECT_EQ(seen, (std::set<std::string>{"t_yes_01", "t_yes_02", "t_yes_03", "t_yes_04"}));
  EXPECT_FALSE(ls::pick_animation("front", "wave", "normal", "basket"));
}

TEST(ShopperCatalogue, CharactersOutfitsGoodsAndFiles) {
  ASSERT_TRUE(ls::character_def(11));
  EXPECT_TRUE(ls::character_def(11)->bad_boy);
  EXPECT_EQ(ls::character_def(11)->skin, "c_06");
  EXPECT_EQ(ls::character_def(6)->kind, "girl");
  EXPECT_FALSE(ls::character_def(1)->bad_boy);
  // Ids start at 1 and end at 11; the neighbours on both sides give null instead of reading
  // outside the table.
  EXPECT_EQ(ls::character_def(0), nullptr);
  EXPECT_EQ(ls::character_def(12), nullptr);
  EXPECT_EQ(ls::eyes_def.size(), 4u);
  EXPECT_EQ(ls::tops_def.back().skin, "top_05");
  EXPECT_EQ(ls::bottoms_def.size(), 5u);

  ASSERT_TRUE(ls::basket_def("basket"));
  // The basket's slot has the same name as its first filling, so "basket_fill_01" can mean either
  // one.
  EXPECT_EQ(ls::basket_def("basket")->goods.front(), ls::basket_def("basket")->slot);
  EXPECT_EQ(ls::basket_def("basket")->slot_floor, "basket_floor_fill");
  EXPECT_EQ(ls::basket_def("trolley")->goods.back(), "trolley_fill_07");
  EXPECT_FALSE(ls::basket_def("trolley")->slot_floor);
  EXPECT_EQ(ls::basket_def("none"), nullptr);

  EXPECT_EQ(ls::skeleton_path("girl", "side"), "images/characters/girl_side.json");
  EXPECT_EQ(ls::skeleton_path("girl", "top"), "");
  EXPECT_EQ(ls::animation_file("boy", "front", "hello_01"),
            "images/characters/animations/anim_boy_front_hello_01.json");
}
