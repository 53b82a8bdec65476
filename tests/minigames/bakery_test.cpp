// The bakery: the counter's layout and the card's rows, the opening, the drop rule, right and
// wrong portions with their flights and explosions, the end of the ingredients and the hint.
#include "minigames/minigame_bakery.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/display/text.h"
#include "minigame_env.h"
#include "minigames/minigames.h"
#include "runtime/globals.h"

namespace {

using minigame_test::MinigameEnv;
using minigames::bakery::BakeryGame;
namespace bk = minigames::bakery;

struct BakeryEnv : MinigameEnv {
  explicit BakeryEnv(uint64_t seed = 1) : MinigameEnv(seed) {
    minigames::register_minigames();
    open("minigame_bakery");
    g = game<BakeryGame>();
  }
  std::shared_ptr<BakeryGame> g;

  // The counter item that holds ingredient id.
  std::shared_ptr<engine::DisplayObject> counter_item(int id) {
    for (int k = 1; k <= 8; ++k)
      if (g->ids[k - 1] == id) return g->item("ing_" + std::to_string(k));
    return nullptr;
  }
  // An ingredient that the recipe does not use.
  int unused() {
    for (int id = 1; id <= 8; ++id)
      if (!g->row_of(id)) return id;
    return 0;
  }
  // Presses ingredient id on the counter and lets the portion go with its centre at `at`; the
  // portion made, or nullptr.
  std::shared_ptr<engine::DisplayObject> drop(int id, engine::Vec2 at) {
    auto item = counter_item(id);
    // Whole numbers keep the portion's way exact.
    const double x = std::round(item->x()), y = std::round(item->y());
    const auto before = g->items.size();
    press(x, y);
    if (g->items.size() == before) {
      release(x, y);
      return nullptr;
    }
    std::shared_ptr<engine::DisplayObject> portion;
    for (auto& [k, w] : g->items)
      if (auto o = w.lock(); o && o->data.value("isFocus", false)) portion = o;
    if (!portion) return nullptr;
    const double fx = at.x + portion->data.value("offset_x", 0.0);
    const double fy = at.y + portion->data.value("offset_y", 0.0);
    move((x + fx) / 2, (y + fy) / 2);
    move(fx, fy);
    release(fx, fy);
    return portion;
  }
  std::shared_ptr<engine::DisplayObject> drop_in_bowl(int id) { return drop(id, bk::kDropPoint); }
  bool playing(const std::string& sound) const {
    for (int c = 1; c <= 32; ++c)
      if (audio->file_on(c).find("/" + sound + ".") != std::string::npos) return true;
    return false;
  }
  std::string text_of(int row) {
    auto t = std::dynamic_pointer_cast<engine::Text>(g->item("formula_text_" + std::to_string(row)));
    return t ? t->text() : "";
  }
};

TEST(Bakery, CounterLayoutAndCardRows) {
  const std::array<int, 8> ids{1, 2, 3, 4, 5, 6, 7, 8};
  struct Case {
    double left, width, first_x, last_x;
  };
  const Case cases[] = {{0, 480, 28.74375, 451.25625}, {-45, 570, 24.36875, 455.63125}};
  for (const auto& c : cases) {
    const auto at = bk::counter_layout(ids, c.left, c.width);
    EXPECT_NEAR(at[0].x, c.first_x, 1e-9) << c.width;
    EXPECT_NEAR(at[7].x, c.last_x, 1e-9) << c.width;
    // Further from the middle stands lower.
    EXPECT_NEAR(at[0].y, 298 - 57 / 2.0 + std::abs(c.first_x - 240) / 15, 1e-9) << c.width;
  }
  // The gaps: 1.4875 on 480, 2.7375 on 570.
  const auto narrow = bk::counter_layout(ids, 0, 480), wide = bk::counter_layout(ids, -45, 570);
  EXPECT_NEAR(narrow[1].x - 56 / 2.0 - (narrow[0].x + 56 / 2.0), 1.4875, 1e-9);
  EXPECT_NEAR(wide[1].x - 56 / 2.0 - (wide[0].x + 56 / 2.0), 2.7375, 1e-9);

  const double five[] = {-82, -41, 0, 41, 82}, four[] = {-76.875, -25.625, 25.625, 76.875};
  for (int i = 1; i <= 5; ++i) EXPECT_DOUBLE_EQ(bk::card_row_y(i, 5), five[i - 1]);
  for (int i = 1; i <= 4; ++i) EXPECT_DOUBLE_EQ(bk::card_row_y(i, 4), four[i - 1]);
}

TEST(Bakery, DropRuleCountsOnlyInsideTheBowlsReach) {
  struct Case {
    const char* what;
    double w, distance;
    bool over;
  };
  const Case cases[] = {{"spoon at its reach", 85, 72.5, false},
                        {"spoon just inside", 85, 72.499, true},
                        {"milk spoon just inside", 92, 75.999, true},
                        {"plain portion at its reach", 28, 44, false},
                        {"plain portion just inside", 28, 43.999, true}};
  for (const auto& c : cases)
    EXPECT_EQ(bk::over_bowl({bk::kDropPoint.x, bk::kDropPoint.y + c.distance}, c.w), c.over)
        << c.what;

  // In the game: a spoon and a plain portion released at exactly their reach go home.
  BakeryEnv env;
  env.advance(5000);
  for (int id : {5, 2}) {
    const auto& d = bk::ingredient(id);
    const double w = d.item.empty() ? d.p_width : d.i_width;
    auto portion = env.drop(id, {bk::kDropPoint.x - (30 + w / 2), bk::kDropPoint.y});
    ASSERT_TRUE(portion) << id;
    EXPECT_TRUE(portion->data.value("busy", false));
    EXPECT_EQ(portion->parent(), env.g->layer("front").get()) << id;
    env.advance(50);
    EXPECT_FALSE(env.playing("ing_fly")) << id;
    env.advance(700);
    EXPECT_TRUE(portion->is_removed()) << id;  // home, faded and gone
    EXPECT_EQ(env.g->game_progress, 0);
  }
  // Just inside: into the bowl.
  auto in = env.drop(5, {bk::kDropPoint.x - 72.4, bk::kDropPoint.y});
  env.advance(300);
  EXPECT_EQ(in->parent(), env.g->group("bowl").get());
}

TEST(Bakery, OpeningBringsEverythingToItsPlace) {
  BakeryEnv env;
  auto& g = *env.g;
  EXPECT_EQ(g.tag, "MINIGAME_BAKERY");
  EXPECT_DOUBLE_EQ(g.hint_delay, 5250);
  const char* order[] = {"back", "middle", "front", "interface"};
  for (int i = 1; i < 4; ++i)
    EXPECT_LT(g.layer(order[i - 1])->index(), g.layer(order[i])->index());
  // The oven, its doors and the spot in front of them.
  EXPECT_DOUBLE_EQ(g.oven_coords.x, 350.5);
  EXPECT_DOUBLE_EQ(g.oven_coords.y, 168.5);
  auto oven = g.group("oven");
  EXPECT_EQ(oven->num_children(), 8);
  EXPECT_EQ(oven->child(7)->name, "oven_door_center_touch");
  EXPECT_FALSE(oven->child(7)->is_visible());
  EXPECT_TRUE(oven->child(7)->is_hit_testable());
  EXPECT_DOUBLE_EQ(g.item("oven_door_left_open")->x_scale(), 0.0001);
  EXPECT_TRUE(g.doors_fixed);
  // The card's rows add up to the recipe; the texts start at 0.
  int sum = 0;
  for (size_t i = 0; i < g.rows.size(); ++i) {
    sum += g.rows[i].amount;
    EXPECT_EQ(env.text_of(static_cast<int>(i) + 1), "0/" + std::to_string(g.rows[i].amount));
  }
  EXPECT_EQ(g.progress_needed, sum);
  // Everything starts off its place: the bowl above the screen, the counter below it.
  EXPECT_DOUBLE_EQ(g.group("bowl")->y(), -50);
  EXPECT_DOUBLE_EQ(g.item("ing_1")->y(), 400);

  env.advance(3200);  // (the scene's fade took 400 ms of the game's clock)
  EXPECT_TRUE(g.oven_opened);
  EXPECT_TRUE(env.playing("door_open"));
  env.advance(1400);
  const auto& s = runtime::globals();
  auto card = g.group("formula"), banner = g.group("food_banner");
  EXPECT_NEAR(card->x(), s.screenOriginX + 60 + 0.077512, 1e-4);
  EXPECT_NEAR(banner->y(), card->y() - 74 + 0.038756, 1e-4);
  EXPECT_LT(banner->index(), card->index());
  for (int k = 1; k <= 8; ++k) {
    auto item = g.item("ing_" + std::to_string(k));
    EXPECT_DOUBLE_EQ(item->y(), item->data.value("home_y", 0.0)) << k;
  }
  EXPECT_DOUBLE_EQ(g.item("oven_door_left_open")->x_scale(), 1);
  EXPECT_NEAR(g.item("oven_door_left_closed")->x_scale(), 0.0001, 1e-12);
  env.advance(400);
  EXPECT_DOUBLE_EQ(g.group("bowl")->y(), 175.5);
  EXPECT_DOUBLE_EQ(g.group("bowl")->rotation(), 0);
}

TEST(Bakery, RightAndWrongAreDecidedAtTheRelease) {
  for (uint64_t seed : {1, 2, 3}) {
    BakeryEnv env(seed);
    auto& g = *env.g;
    env.advance(5000);
    // An ingredient the recipe does not use: explodes and is thrown out; nothing counts.
    auto wrong = env.drop_in_bowl(env.unused());
    ASSERT_TRUE(wrong);
    env.advance(520);  // flight and sink
    EXPECT_TRUE(env.playing("ing_wrong")) << seed;
    EXPECT_EQ(g.recycled_boom.size(), 0u);
    EXPECT_EQ(wrong->parent(), g.layer("middle").get());
    env.advance(700);
    // It was thrown from h/2 above its centre in the bowl (at half size), and lies 150 lower.
    const double h = wrong->height();
    EXPECT_NEAR(wrong->y(), 175.5 + h / 4 - 7 - h / 2 + 150, 1e-6) << seed;
    EXPECT_GE(wrong->x(), 350.5 - 150 - 1e-9);
    EXPECT_LE(wrong->x(), 350.5 - 50 + 1e-9);
    EXPECT_FALSE(wrong->data.value("busy", true));
    EXPECT_EQ(g.game_progress, 0);
    ASSERT_EQ(g.recycled_boom.size(), 1u);  // the explosion is back in the pool, paused
    EXPECT_FALSE(g.recycled_boom[0].get()->is_playing());

    // The first row: filled one by one; each counts at its release.
    auto& row = g.rows[0];
    for (int n = 1; n < row.amount; ++n) {
      env.drop_in_bowl(row.id);
      EXPECT_EQ(row.progress, n);
      EXPECT_EQ(env.text_of(1), std::to_string(n) + "/" + std::to_string(row.amount));
      env.advance(600);
    }
    // Two quick portions: the first fills the row, so the second is wrong.
    auto last = env.drop_in_bowl(row.id);
    auto extra = env.drop_in_bowl(row.id);
    EXPECT_EQ(row.progress, row.amount);
    EXPECT_EQ(g.game_progress, row.amount);
    EXPECT_FALSE(g.item("formula_bg_1")->is_visible());
    EXPECT_TRUE(g.item("formula_done_1")->is_visible());
    env.advance(520);
    EXPECT_EQ(last->parent(), g.group("bowl").get()) << seed;
    EXPECT_EQ(g.group("bowl")->index_of(last.get()), 1);  // above the back, under the earlier ones
    EXPECT_EQ(extra->parent(), g.layer("middle").get()) << seed;
    // The pooled explosion served it: no new sprite.
    EXPECT_EQ(g.recycled_boom.size(), 0u);
    env.advance(700);
    EXPECT_EQ(g.recycled_boom.size(), 1u);
    // A full row stays full: another portion is wrong too.
    env.drop_in_bowl(row.id);
    EXPECT_EQ(row.progress, row.amount);
    EXPECT_EQ(g.game_progress, row.amount);
  }
}

TEST(Bakery, PressesBeforeTheDoorsOpenAndAfterTheLastPortionMakeNothing) {
  BakeryEnv env;
  auto& g = *env.g;
  env.advance(2500);  // the first counter item has risen
  auto item = g.item("ing_1");
  const auto before = g.items.size();
  env.press(item->x(), item->y());
  EXPECT_EQ(g.items.size(), before);
  EXPECT_FALSE(g.timers.count("hint_timer"));
  ASSERT_TRUE(g.transitions.count("door_1"));
  const auto wobble = g.transitions["door_1"];
  env.release(item->x(), item->y());
  env.advance(100);
  env.press(item->x(), item->y());  // still wobbling: not again
  env.release(item->x(), item->y());
  EXPECT_TRUE(g.transitions["door_1"] == wobble);
  EXPECT_FALSE(g.timers.count("hint_timer"));  // no release of a portion yet
  env.advance(450);
  EXPECT_DOUBLE_EQ(g.item("oven_door_left_closed")->x_scale(), 1);

  env.advance(2000);
  std::vector<double> ys;
  for (int k = 1; k <= 8; ++k) ys.push_back(g.item("ing_" + std::to_string(k))->y());
  for (auto& row : g.rows)
    for (int n = 0; n < row.amount; ++n) {
      env.drop_in_bowl(row.id);
      env.advance(300);
    }
  EXPECT_EQ(g.game_progress, g.progress_needed);
  EXPECT_TRUE(g.oven_on);
  const auto now = g.items.size();
  env.press(item->x(), item->y());
  env.release(item->x(), item->y());
  EXPECT_EQ(g.items.size(), now);
  env.advance(1600);
  for (int k = 1; k <= 8; ++k)
    EXPECT_DOUBLE_EQ(g.item("ing_" + std::to_string(k))->y(), ys[k - 1] + 125) << k;
}

TEST(Bakery, HintBouncesTheFirstUnfilledRowsIngredient) {
  BakeryEnv env(4);
  auto& g = *env.g;
  env.advance(5000);
  auto bounced = [&] {
    std::vector<int> out;
    for (int k = 1; k <= 8; ++k)
      if (g.item("ing_" + std::to_string(k))->transition.active()) out.push_back(g.ids[k - 1]);
    return out;
  };
  g.hint();
  EXPECT_EQ(bounced(), std::vector<int>{g.rows[0].id});
  env.advance(800);
  g.rows[0].progress = g.rows[0].amount;
  g.hint();
  EXPECT_EQ(bounced(), std::vector<int>{g.rows[1].id});
  env.advance(800);
  for (auto& r : g.rows) r.progress = r.amount;
  g.hint();
  EXPECT_TRUE(bounced().empty());
}

}  // namespace

namespace {

// Pictures for a person: the opening done, a wrong portion exploding, the card nearly full.
TEST(Bakery, PicturesOfThePlay) {
  BakeryEnv env(5);
  auto& g = *env.g;
  minigame_test::Shots shots;
  env.advance(5000);
  shots.take("bakery_opening_done");
  env.drop_in_bowl(env.unused());
  env.advance(600);
  shots.take("bakery_wrong_exploding");
  env.advance(700);
  int left = g.progress_needed;
  for (auto& row : g.rows)
    for (int n = 0; n < row.amount && left > 1; ++n, --left) {
      env.drop_in_bowl(row.id);
      env.advance(600);
    }
  EXPECT_EQ(g.game_progress, g.progress_needed - 1);
  shots.take("bakery_card_nearly_full");
}

}  // namespace

// ---- the oven -----------------------------------------------------------------------------------

namespace {

// Plays every right portion into the bowl; returns right after the last one's release.
void finish_ingredients(BakeryEnv& env) {
  env.advance(5000);
  int left = env.g->progress_needed;
  for (auto& row : env.g->rows)
    for (int n = 0; n < row.amount; ++n) {
      env.drop_in_bowl(row.id);
      if (--left > 0) env.advance(300);
    }
}

constexpr engine::Vec2 kLeftLeaf{285, 162};  // the open left leaf on screen
constexpr engine::Vec2 kCentre{350.5, 161.5};  // the invisible rectangle between the leaves

int sound_channel(const BakeryEnv& env, const std::string& sound) {
  for (int c = 1; c <= 32; ++c)
    if (env.audio->file_on(c).find("/" + sound + ".") != std::string::npos) return c;
  return 0;
}

TEST(BakeryOven, DoorPressesCloseOnlyTheWaitingOvenAndNothingBelowHearsThem) {
  for (const auto at : {kLeftLeaf, kCentre}) {
    BakeryEnv env;
    auto& g = *env.g;
    int below = 0;
    g.item("bg")->add_touch_listener([&below](const engine::TouchEvent&) { return ++below, true; });
    finish_ingredients(env);
    env.advance(1000);  // the bowl is on its way in
    env.press(at.x, at.y);
    env.release(at.x, at.y);
    EXPECT_TRUE(g.oven_opened);
    EXPECT_FALSE(g.baking);
    EXPECT_TRUE(g.doors_fixed);
    env.advance(800);
    EXPECT_TRUE(g.can_bake);
    env.press(at.x, at.y);
    EXPECT_TRUE(g.baking);
    EXPECT_FALSE(g.can_bake);
    EXPECT_FALSE(g.oven_opened);
    EXPECT_TRUE(env.playing("door_close"));
    EXPECT_FALSE(g.timers.count("hint_door"));
    env.release(at.x, at.y);  // the release does nothing
    EXPECT_FALSE(g.oven_opened);
    env.advance(100);
    env.press(at.x, at.y);  // baking: nothing
    env.release(at.x, at.y);
    EXPECT_FALSE(g.oven_opened);
    EXPECT_EQ(below, 0);
  }
}

TEST(BakeryOven, FromTheLastPortionToTheCompletion) {
  BakeryEnv env;
  auto& g = *env.g;
  env.audio->length_of = [](const std::string& f) {
    return f.find("fireplace") != std::string::npos ? 8000.0 : 400.0;
  };
  finish_ingredients(env);
  ASSERT_TRUE(g.oven_sound);
  const int fire = g.oven_sound.channel;
  EXPECT_DOUBLE_EQ(env.audio->volume(fire), 0);
  env.advance(250);
  EXPECT_NEAR(env.audio->volume(fire), 0.5, 0.05);  // the fireplace fades in over 500 ms
  env.advance(300);
  EXPECT_DOUBLE_EQ(env.audio->volume(fire), 1);
  env.advance(450);
  auto glow = g.item("oven_bg_on");
  EXPECT_NEAR(glow->alpha(), 1, 0.03);
  EXPECT_EQ(g.group("bowl")->parent(), g.layer("back").get());
  env.advance(700);  // 1,700 ms: still sliding in
  EXPECT_TRUE(g.doors_fixed);
  env.advance(70);
  auto oven = g.group("oven");
  EXPECT_EQ(g.group("bowl")->parent(), oven.get());
  EXPECT_EQ(oven->index_of(g.group("bowl").get()), 2);
  EXPECT_NEAR(g.group("bowl")->x_scale(), 0.8, 1e-9);
  EXPECT_NEAR(g.group("bowl")->y(), 41.5 + 4.5, 1e-6);  // its screen place kept
  EXPECT_FALSE(g.doors_fixed);
  EXPECT_TRUE(g.can_bake);

  env.advance(230);  // C = 2,000 ms
  env.press(kLeftLeaf.x, kLeftLeaf.y);
  env.release(kLeftLeaf.x, kLeftLeaf.y);
  EXPECT_TRUE(env.playing("door_close"));
  env.advance(2480);
  EXPECT_FALSE(g.oven_opened);
  EXPECT_FALSE(g.item("prepared_food"));
  env.advance(40);  // C + 2,520
  EXPECT_TRUE(g.oven_opened);
  EXPECT_TRUE(env.playing("door_open"));
  auto pastry = g.item("prepared_food");
  ASSERT_TRUE(pastry);
  EXPECT_EQ(pastry->parent(), oven.get());
  EXPECT_EQ(oven->index_of(pastry.get()), oven->num_children() - 1);
  env.advance(1110);  // C + 3,630: still flying
  EXPECT_EQ(pastry->parent(), g.layer("front").get());
  EXPECT_FALSE(env.playing("on_desk"));
  env.advance(40);  // C + 3,670: landed
  EXPECT_TRUE(env.playing("on_desk"));
  EXPECT_DOUBLE_EQ(pastry->x(), 240);
  EXPECT_DOUBLE_EQ(pastry->y(), bk::pastry_rest_y(pastry->height()));
  EXPECT_FALSE(g.group("bowl")->is_visible() && g.group("bowl")->alpha() > 0);
  EXPECT_NEAR(glow->alpha(), 1 - 1150 / 1500.0 * 1, 0.1);  // fading out with the fireplace
  EXPECT_TRUE(env.audio->file_on(fire).find("fireplace") != std::string::npos);
  env.advance(460);  // C + 4,130
  EXPECT_FALSE(g.completed());
  env.advance(40);
  EXPECT_TRUE(g.completed());
  EXPECT_FALSE(env.audio->file_on(fire).find("fireplace") != std::string::npos);  // faded out
  env.advance(3000);
  EXPECT_TRUE(env.finish_to_hub());
}

TEST(BakeryOven, PastryRestsCentredOnTheCounter) {
  const double rest[] = {274.5, 271, 262, 275, 266};
  for (size_t i = 0; i < bk::recipes_def.size(); ++i)
    EXPECT_DOUBLE_EQ(bk::pastry_rest_y(bk::recipes_def[i].height), rest[i]) << i;
}

TEST(BakeryOven, FireplaceFadesActOnlyOnTheFireplacesOwnPlay) {
  {
    // The fireplace has ended and "door_open" took its channel: the fade-out leaves it alone.
    BakeryEnv env;
    auto& g = *env.g;
    finish_ingredients(env);
    const int fire = g.oven_sound.channel;
    ASSERT_GT(fire, 0);
    env.advance(2000);
    env.press(kCentre.x, kCentre.y);
    env.release(kCentre.x, kCentre.y);
    env.advance(2520);
    ASSERT_EQ(sound_channel(env, "door_open"), fire);
    env.advance(50);
    EXPECT_DOUBLE_EQ(env.audio->volume(fire), 1);
    env.advance(400);  // it ends by itself after its 400 ms, unfaded
    EXPECT_EQ(sound_channel(env, "door_open"), 0);
  }
  {
    // Sound off: no play, no fade, no channel's volume touched.
    BakeryEnv env;
    auto& g = *env.g;
    env.advance(5000);
    runtime::sounds::module()->sound_flag = false;
    std::vector<double> volumes;
    for (int c = 1; c <= 32; ++c) volumes.push_back(env.audio->volume(c));
    finish_ingredients(env);
    EXPECT_FALSE(g.oven_sound);
    env.advance(2000);
    env.press(kCentre.x, kCentre.y);
    env.release(kCentre.x, kCentre.y);
    env.advance(5000);
    EXPECT_TRUE(g.completed());
    for (int c = 1; c <= 32; ++c) EXPECT_DOUBLE_EQ(env.audio->volume(c), volumes[c - 1]) << c;
  }
}

TEST(BakeryOven, OpenDoorsWobbleTwiceEveryThreeSecondsUntilClosed) {
  BakeryEnv env;
  auto& g = *env.g;
  finish_ingredients(env);
  env.advance(1770);  // the bowl is inside; the hint starts at once
  auto leaf = g.item("oven_door_left_open");
  auto other = g.item("oven_door_right_open");
  for (int cycle = 0; cycle < 12; ++cycle) {
    const bool looked = cycle < 2 || cycle >= 10;  // the first ones and after a long wait
    if (!looked) {
      env.advance(3000);
      continue;
    }
    env.advance(500);
    EXPECT_NEAR(leaf->x_scale(), 0.75, 0.03) << cycle;
    EXPECT_NEAR(other->x_scale(), 0.75, 0.03) << cycle;
    env.advance(1000);
    EXPECT_NEAR(leaf->x_scale(), 0.75, 0.03) << cycle;  // the second time
    env.advance(1000);
    EXPECT_DOUBLE_EQ(leaf->x_scale(), 1) << cycle;  // resting until the next hint
    env.advance(500);
  }
  EXPECT_TRUE(g.can_bake);
  EXPECT_FALSE(g.baking);
  EXPECT_TRUE(g.oven_opened);
}

TEST(BakeryOven, PicturesOfTheBaking) {
  BakeryEnv env(5);
  auto& g = *env.g;
  minigame_test::Shots shots;
  finish_ingredients(env);
  env.advance(2000);
  shots.take("bakery_fire_lit_bowl_inside");
  env.press(kCentre.x, kCentre.y);
  env.release(kCentre.x, kCentre.y);
  env.advance(3800);
  shots.take("bakery_pastry_on_counter");
  EXPECT_TRUE(g.item("prepared_food"));
}

}  // namespace
