// The hidden-object minigame: dealing and laying out the list, and the game opened through the
// scene glue on the manual clock: the start sequence, the judging of real taps, the landings,
// the completion, the hint and the quit question during the start.
#include "minigames/minigame_hidden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/display/display.h"
#include "minigame_env.h"
#include "minigames/minigames.h"
#include "shell/lib_medals.h"

namespace mh = minigames::hidden;
using minigame_test::MinigameEnv;

namespace {

struct HiddenEnv : MinigameEnv {
  std::shared_ptr<mh::HiddenGame> g;

  // Opens the scene and lets ms of its start run (the start sequence begins at once).
  explicit HiddenEnv(uint64_t seed = 1, double ms = 20) : MinigameEnv(seed) {
    minigames::register_minigames();
    engine::scenes().goto_scene("minigame_hidden", {"fade", 300, nlohmann::json::object()});
    advance(ms);
    g = game<mh::HiddenGame>();
  }
  std::shared_ptr<mh::Shelves> wall() const { return g->shelves(); }
  std::shared_ptr<mh::ShoppingList> list() const { return g->shopping_list(); }
  // Past the slide (500 ms) and the list's arrival (1250 ms) from the start.
  void until_list_arrived() { advance(1800); }

  std::vector<std::shared_ptr<engine::DisplayObject>> on_shelf(int id) const {
    std::vector<std::shared_ptr<engine::DisplayObject>> out;
    for (const auto& c : wall()->slider()->children())
      if (c->name.starts_with("item_") && c->data.value("id", 0) == id) out.push_back(c);
    return out;
  }
  // A product not on the list.
  std::shared_ptr<engine::DisplayObject> unlisted() const {
    const auto ids = list()->get_list_items();
    for (const auto& c : wall()->slider()->children())
      if (c->name.starts_with("item_") &&
          std::find(ids.begin(), ids.end(), c->data.value("id", 0)) == ids.end())
        return c;
    return nullptr;
  }
  // Brings the product into the middle of the screen (the wall at rest) and taps it.
  // (During the slide the tween takes the wall on from the next frame.)
  void tap_product(const std::shared_ptr<engine::DisplayObject>& p) {
    wall()->slider()->set_x(std::clamp(240 - mh::screen().left - p->x(), wall()->min_x(), 0.0));
    const auto b = p->content_bounds();
    const double x = (b.x_min + b.x_max) / 2, y = (b.y_min + b.y_max) / 2;
    press(x, y);
    release(x, y);
  }
  bool playing(const std::string& sound) const {
    for (int c = 1; c <= 32; ++c)
      if (audio->file_on(c).find(sound) != std::string::npos) return true;
    return false;
  }
  bool in_trolley(const std::shared_ptr<engine::DisplayObject>& p) const {
    auto cart = g->trolley();
    return p->parent() == cart->layer("back").get() && cart->item(p->name) == p &&
           !wall()->item(p->name);
  }
};

}  // namespace

TEST(HiddenList, DealSortsByListWidthAndAlternatesTheRows) {
  // Ties: 21 to 25 share 15 px, 28 to 30 share 19 px (full size on the list).
  EXPECT_EQ(mh::sort_for_list({25, 22, 24, 21, 23}), (std::vector<int>{21, 22, 23, 24, 25}));
  EXPECT_EQ(mh::sort_for_list({30, 14, 28, 29}), (std::vector<int>{28, 29, 30, 14}));

  MinigameEnv env;
  mh::ShoppingListParams p;
  p.group = &engine::stage().root();
  p.x = 480;
  p.y = 320;
  p.autoload = false;
  auto list = mh::new_shopping_list(p);
  list->lay_out(mh::sort_for_list({25, 21, 23, 28, 30, 29, 56, 1, 14, 27}));
  EXPECT_EQ(list->get_list_items(), (std::vector<int>{56, 28, 30, 21, 25, 1, 29, 14, 23, 27}));
  const struct {
    const char* key;
    int id;
    double x, y, scale;
  } entries[] = {
      {"item_1_1", 56, -294.4, -70, 0.6}, {"item_1_2", 28, -244.3, -70, 1},
      {"item_1_3", 30, -215.3, -70, 1},   {"item_1_4", 21, -188.3, -70, 0.6},
      {"item_1_5", 25, -163.3, -70, 0.6}, {"item_2_1", 1, -306.4, -30, 0.6},
      {"item_2_2", 29, -268.3, -30, 1},   {"item_2_3", 14, -240.7, -30, 0.6},
      {"item_2_4", 23, -215.1, -30, 0.6}, {"item_2_5", 27, -191.6, -30, 0.6},
  };
  for (size_t i = 0; i < std::size(entries); ++i) {
    const auto& e = entries[i];
    EXPECT_EQ(list->list_items[i].idx, e.key);
    EXPECT_EQ(list->list_items[i].id, e.id);
    auto img = list->item(e.key);
    ASSERT_TRUE(img) << e.key;
    EXPECT_NEAR(img->x(), e.x, 1e-9) << e.key;
    EXPECT_EQ(img->y(), e.y) << e.key;
    EXPECT_EQ(img->x_scale(), e.scale) << e.key;
  }
  // The longer row: 61.2 + 19 + 19 + 15 + 15 and five gaps.
  EXPECT_NEAR(list->list_x, 350 - 179.2 - 40, 1e-9);
  EXPECT_NEAR(list->back()->x(), list->list_x, 1e-9);
  EXPECT_DOUBLE_EQ(list->back()->y(), 121);  // below the bottom edge until shown

  EXPECT_FALSE(list->check_item_needed(2, true));
  EXPECT_TRUE(list->check_item_needed(56, false));
  EXPECT_FALSE(list->list_items[0].checked);
  list->checkmark("item_9_9");  // no such entry: nothing
  EXPECT_FALSE(list->item("checkmark_item_9_9"));
}

TEST(Hidden, TheSceneDealsTenDistinctProductsAndStocksThemOnTheWall) {
  HiddenEnv env(4);
  ASSERT_TRUE(env.g);
  const auto ids = env.list()->get_list_items();
  ASSERT_EQ(ids.size(), 10u);
  EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), 10u);
  for (int id : ids) EXPECT_FALSE(env.on_shelf(id).empty()) << id;
  EXPECT_EQ(mh::sort_for_list(std::vector<int>(ids.begin(), ids.end())).size(), 10u);
  // Bottom to top: the wall, the list then the trolley, the interface.
  const auto& front = env.g->layer("front");
  EXPECT_LT(env.list()->index(), env.g->trolley()->index());
  EXPECT_EQ(env.g->trolley()->parent(), front.get());
  EXPECT_EQ(env.wall()->parent(), env.g->layer("back").get());
  EXPECT_DOUBLE_EQ(env.list()->back()->y(), 121);  // below the bottom edge at first
}

TEST(Hidden, TapsAreJudgedOnlyOnceTheListHasArrived) {
  struct Case {
    const char* what;
    double at;  // ms after the start
    int tap;    // 0 listed, 1 second copy of a taken product, 2 not listed
    const char* expect;
  };
  const Case cases[] = {
      {"during the slide", 200, 0, "nothing"},
      {"list still sliding", 900, 0, "denied"},
      {"list arrived", 1800, 0, "collected"},
      {"second copy of a taken product", 1800, 1, "denied"},
      {"not listed", 1800, 2, "denied"},
  };
  for (const auto& c : cases) {
    // A deal with a listed product in two copies or more.
    std::unique_ptr<HiddenEnv> env;
    int id = 0;
    for (uint64_t seed = 1; !id && seed < 50; ++seed) {
      env = std::make_unique<HiddenEnv>(seed);
      for (int listed : env->list()->get_list_items())
        if (env->on_shelf(listed).size() >= 2) id = listed;
    }
    ASSERT_NE(id, 0);
    auto copies = env->on_shelf(id);
    env->advance(c.at - 20);
    std::shared_ptr<engine::DisplayObject> target = copies[0];
    if (c.tap == 1) {
      env->tap_product(copies[0]);
      env->advance(700);
      ASSERT_TRUE(env->in_trolley(copies[0])) << c.what;
      target = copies[1];
    } else if (c.tap == 2) {
      target = env->unlisted();
    }
    const int ticks_before = static_cast<int>(std::count_if(
        env->list()->list_items.begin(), env->list()->list_items.end(),
        [](const mh::ListEntry& e) { return e.checked; }));
    env->tap_product(target);
    const int ticks = static_cast<int>(std::count_if(
        env->list()->list_items.begin(), env->list()->list_items.end(),
        [](const mh::ListEntry& e) { return e.checked; }));
    const std::string expect = c.expect;
    EXPECT_EQ(env->playing("hidden_wrong"), expect == "denied") << c.what;
    EXPECT_EQ(ticks - ticks_before, expect == "collected" ? 1 : 0) << c.what;
    if (expect == "collected") {
      auto tick = env->list()->item("checkmark_" + env->list()->list_items[0].idx);
      for (const auto& e : env->list()->list_items)
        if (e.id == id) tick = env->list()->item("checkmark_" + e.idx);
      ASSERT_TRUE(tick) << c.what;
      EXPECT_LT(tick->x_scale(), 0.1) << c.what;  // grows from nothing
      EXPECT_EQ(target->parent(), env->wall()->front().get()) << c.what;
      env->advance(660);
      EXPECT_TRUE(env->in_trolley(target)) << c.what;
      env->advance(500);
      EXPECT_NEAR(tick->x_scale(), 1, 0.05) << c.what;
    } else {
      env->advance(620);
      EXPECT_EQ(target->parent(), env->wall()->slider().get()) << c.what;
      EXPECT_TRUE(target->has_touch_listeners()) << c.what;
    }
  }
}

TEST(Hidden, TheLastTwoProductsTappedCloseTogetherCompleteOnceAndBothLand) {
  HiddenEnv env(6);
  env.until_list_arrived();
  const auto ids = env.list()->get_list_items();
  for (size_t i = 0; i + 2 < ids.size(); ++i) {
    env.tap_product(env.on_shelf(ids[i])[0]);
    env.advance(650);
  }
  EXPECT_FALSE(env.g->completed());
  auto ninth = env.on_shelf(ids[8])[0], tenth = env.on_shelf(ids[9])[0];
  env.tap_product(ninth);
  env.advance(300);
  env.tap_product(tenth);
  EXPECT_FALSE(env.g->completed());  // every entry ticked, nothing of the two has landed
  env.advance(360);
  EXPECT_TRUE(env.g->completed());
  EXPECT_TRUE(env.in_trolley(ninth));
  EXPECT_FALSE(env.in_trolley(tenth));
  env.advance(320);
  EXPECT_TRUE(env.in_trolley(tenth));
  EXPECT_EQ(env.g->success, true);
  int screens = 0;
  for (const auto& c : env.g->layer("interface")->children())
    screens += c == env.g->item("ending_screen");
  EXPECT_EQ(screens, 1);
  EXPECT_FALSE(env.g->interface()->button("button_back")->is_visible());
  env.advance(3000);
  int finished = 0;
  for (const auto& p : env.popups) finished += p.kind == "minigame_finished";
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(shell::lib_medals::count_of("minigame_hidden"), 1);
  EXPECT_TRUE(env.finish_to_hub());
}

TEST(Hidden, HintPulsesTheFirstUntickedEntryEveryFiveSecondsFromTheLastCorrectTap) {
  HiddenEnv env(8);
  env.until_list_arrived();  // arrived at about 1770; hints at 6770, 11770, ...
  auto list = env.list();
  auto pulsing = [&](size_t i) {
    auto img = list->item(list->list_items[i].idx);
    return img->x_scale() > list->list_items[i].orig_scale + 1e-6;
  };
  env.advance(4900);  // 6720
  EXPECT_FALSE(pulsing(0));
  env.advance(100);  // 6820: 50 ms into the pulse
  EXPECT_TRUE(pulsing(0));
  env.advance(1000);  // 7820

  // A wrong tap does not restart the period.
  env.tap_product(env.unlisted());
  env.advance(3000);  // 10820
  env.advance(1000);  // 11820
  EXPECT_TRUE(pulsing(0));
  env.advance(1000);  // 12820

  // A correct tap restarts it; the pulse moves on to the next unticked entry.
  env.tap_product(env.on_shelf(list->list_items[0].id)[0]);
  env.advance(4000);  // 16820: where the old period would pulse
  EXPECT_FALSE(pulsing(1));
  env.advance(1050);  // 17870: 50 ms into the new period's first pulse
  EXPECT_TRUE(pulsing(1));
  EXPECT_FALSE(pulsing(0));

  env.g->game_completed(true);
  env.advance(800);
  env.advance(5000);
  EXPECT_FALSE(pulsing(1));
  EXPECT_FALSE(env.g->timers.count("hint_timer"));
}

TEST(Hidden, CloseDuringTheSlideKeepsTheGameDisabledUntilTheResume) {
  HiddenEnv env(2, 400);  // the fade is over (it takes no touches), the slide is not
  ASSERT_FALSE(env.g->enabled);
  env.tap(*env.g->interface()->button("button_back"));
  env.until_list_arrived();
  EXPECT_FALSE(env.g->enabled);
  EXPECT_FALSE(env.wall()->enabled);
  EXPECT_TRUE(env.g->can_collect);  // the list came up all the same
  EXPECT_DOUBLE_EQ(env.list()->back()->y(), 20);
  ASSERT_EQ(env.popups.size(), 1u);
  EXPECT_EQ(env.popups[0].kind, "minigame_quit");

  const int id = env.list()->get_list_items()[0];
  env.tap_product(env.on_shelf(id)[0]);
  EXPECT_FALSE(env.list()->list_items[0].checked);

  env.popups[0].callbacks.resume_callback();
  EXPECT_TRUE(env.g->enabled);
  EXPECT_TRUE(env.wall()->enabled);
  env.tap_product(env.on_shelf(id)[0]);
  EXPECT_TRUE(env.list()->list_items[0].checked);
}

TEST(Hidden, BackKeyIsIgnoredDuringTheSlideAndOpensTheQuitQuestionAfter) {
  HiddenEnv env(3, 20);
  env.advance(380);  // the fade is over, the slide is not
  env.scene()->onBackButtonPressed();
  env.advance(600);
  EXPECT_TRUE(env.popups.empty());
  env.scene()->onBackButtonPressed();
  env.advance(600);
  ASSERT_EQ(env.popups.size(), 1u);
  EXPECT_EQ(env.popups[0].kind, "minigame_quit");
}

TEST(Hidden, PictureOfTheListWithThreeTicksAndProductsInTheTrolley) {
  HiddenEnv env(5);
  minigame_test::Shots shots;
  if (!shots.ok()) GTEST_SKIP() << "no GL here";
  env.until_list_arrived();
  const auto ids = env.list()->get_list_items();
  for (int i : {0, 3, 6}) {
    env.tap_product(env.on_shelf(ids[static_cast<size_t>(i)])[0]);
    env.advance(700);
  }
  env.wall()->slider()->set_x(-400);
  env.advance(1200);
  EXPECT_TRUE(shots.take("minigame_hidden"));
}
