// The shelf wall and the trolley of the hidden-object minigame: the catalogue, the stocking
// rules, drag and flick, taps and the hand-over to the drag, the flight into the trolley and the
// wobble, under real touches on the manual clock.
#include "minigames/minigame_hidden_shelves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/display/display.h"
#include "minigame_env.h"

namespace mh = minigames::hidden;
using minigame_test::MinigameEnv;

namespace {

// A wall placed straight on the stage, with no minigame around it. The listed ids are the products
// the stocking must include, and tapped collects the names in the order the wall reports them. The
// callback holds a pointer to this environment, so it must stay where it was built.
struct WallEnv : MinigameEnv {
  std::shared_ptr<mh::Shelves> wall;
  std::vector<std::string> tapped;

  explicit WallEnv(uint64_t seed = 1, std::vector<int> listed = {}) : MinigameEnv(seed) {
    mh::ShelvesParams p;
    p.group = &engine::stage().root();
    p.x = mh::screen().left;
    p.y = 160;
    p.item_callback = [this](const std::shared_ptr<engine::DisplayObject>& product) {
      tapped.push_back(product->name);
    };
    wall = mh::new_shelves(p);
    wall->load_items(listed);
  }
  double slider_x() const { return wall->slider()->x(); }
  // Returns a copied list of the slider's children whose names start with item_. A product that is
  // collected moves to another parent, so it drops out of later calls, but a loop over an earlier
  // list is not disturbed.
  std::vector<std::shared_ptr<engine::DisplayObject>> products() const {
    std::vector<std::shared_ptr<engine::DisplayObject>> out;
    for (const auto& c : wall->slider()->children())
      if (c->name.starts_with("item_")) out.push_back(c);
    return out;
  }
  // A product whose whole picture is on screen away from the edges, with its centre.
  std::shared_ptr<engine::DisplayObject> visible_product(engine::Vec2& centre) const {
    // The 60 px left free at x 60, and the limit at 420, give the tests room to move the finger
    // sideways from the centre. When nothing fits, centre is left unchanged and the result is
    // null, so callers assert on it first.
    for (const auto& p : products()) {
      const auto b = p->content_bounds();
      if (b.x_min > 60 && b.x_max < 420) {
        centre = {(b.x_min + b.x_max) / 2, (b.y_min + b.y_max) / 2};
        return p;
      }
    }
    return nullptr;
  }
  // Where a product stands on screen (its bottom centre).
  engine::Vec2 on_screen(const engine::DisplayObject& p) const {
    // The position is converted through the current parent, so this holds both on the slider and
    // after a collect has moved the product to the front group.
    return p.parent()->local_to_content(p.x(), p.y());
  }
  bool playing(const std::string& sound) const {
    // Looks through channels 1 to 32 for a file whose name contains the given text, whichever
    // channel the sound was given.
    for (int c = 1; c <= 32; ++c)
      if (audio->file_on(c).find(sound) != std::string::npos) return true;
    return false;
  }
};

// The row, the entry number and the copy of a product key item_ROW_N_K.
struct Key {
  int row, n, k;
};
// Drops the five characters of "item_" and reads the rest as numbers: item_2_11_1 becomes "2 11
// 1", so row 2, entry 11, copy 1. The key must have that prefix. A part that can't be read leaves
// 0, which the row check in the stocking test rejects.
Key parse(const std::string& key) {
  Key out{};
  std::string s = key.substr(5);
  std::replace(s.begin(), s.end(), '_', ' ');
  std::istringstream(s) >> out.row >> out.n >> out.k;
  return out;
}

// A product without an id gives 0, which is no catalogue id and so matches no listed product.
int id_of(const engine::DisplayObject& p) { return p.data.value("id", 0); }

}  // namespace

TEST(HiddenShelves, CatalogueHasSixtyFourRowsWithTheFileNumbersSkippingFiftyNine) {
  // Ids run without a gap while the file numbers skip one, so the two agree up to 58 and differ by
  // one from there on: id 59 is items_60.png and id 64 is items_65.png. The sampled rows sit on
  // both sides of that step and of the change in list scale.
  ASSERT_EQ(mh::products_def.size(), 64u);
  const struct {
    int id;
    const char* file;
    double w, h, list, shelf;
  } rows[] = {{1, "items_01.png", 62, 53, 0.6, 0.9},   {27, "items_27.png", 20, 46, 0.6, 1},
              {28, "items_28.png", 19, 32, 1, 1},      {30, "items_30.png", 19, 32, 1, 1},
              {31, "items_31.png", 65, 47, 0.6, 0.8},  {56, "items_56.png", 102, 50, 0.6, 0.9},
              {58, "items_58.png", 91, 50, 0.6, 0.9},  {59, "items_60.png", 83, 50, 0.6, 0.9},
              {64, "items_65.png", 49, 47, 0.6, 1}};
  for (const auto& r : rows) {
    const auto* p = mh::product(r.id);
    ASSERT_TRUE(p) << r.id;
    EXPECT_EQ(p->file, r.file) << r.id;
    EXPECT_EQ(p->width, r.w) << r.id;
    EXPECT_EQ(p->height, r.h) << r.id;
    EXPECT_EQ(p->list_scale, r.list) << r.id;
    EXPECT_EQ(p->shelf_scale, r.shelf) << r.id;
  }
  std::set<std::string_view> files;
  int full_size_on_list = 0;
  for (const auto& p : mh::products_def) {
    files.insert(p.file);
    full_size_on_list += p.list_scale == 1;
  }
  // As many different files as rows means that no picture is used twice.
  EXPECT_EQ(files.size(), 64u);
  EXPECT_FALSE(files.count("items_59.png"));
  EXPECT_EQ(full_size_on_list, 3);
  EXPECT_FALSE(mh::product(0));
  EXPECT_FALSE(mh::product(65));
  EXPECT_EQ(mh::product_image(59), "images/mng_hidden/items/items_60.png");
}

TEST(HiddenShelves, StockingPutsEachListedProductOnOneRowAndKeepsEveryRowOnTheWall) {
  const struct {
    const char* what;
    std::vector<int> listed;
  } cases[] = {
      {"no listed products", {}},
      {"ten listed products", {3, 9, 14, 21, 28, 33, 40, 47, 52, 61}},
      {"the ten widest", {56, 54, 58, 18, 20, 55, 57, 59, 9, 34}},
  };
  for (const auto& c : cases) {
    // Stocking depends on the seed, so each list is tried with six of them.
    for (uint64_t seed = 1; seed <= 6; ++seed) {
      WallEnv env(seed, c.listed);
      const double m = env.wall->margin();
      const auto all = env.products();
      ASSERT_FALSE(all.empty()) << c.what;
      std::map<int, std::vector<std::shared_ptr<engine::DisplayObject>>> by_row;
      for (const auto& p : all) {
        const Key k = parse(p->name);
        ASSERT_GE(k.row, 1);
        ASSERT_LE(k.row, 3);
        // Rows in the keys count from 1, while kRowLines counts from 0.
        EXPECT_EQ(p->y(), mh::kRowLines[k.row - 1]) << p->name;
        const auto b = p->local_bounds();
        // The local bounds are relative to the product's own position, so adding x gives its edges
        // along the wall. The whole picture must keep the margin at both ends, not just its
        // centre.
        EXPECT_GE(p->x() + b.x_min, m - 1e-9) << c.what << " " << p->name;
        EXPECT_LE(p->x() + b.x_max, mh::kWallLength - m + 1e-9) << c.what << " " << p->name;
        by_row[k.row].push_back(p);
      }
      EXPECT_EQ(by_row.size(), 3u) << c.what;
      std::map<int, int> listed_per_row;
      for (int id : c.listed) {
        std::vector<std::shared_ptr<engine::DisplayObject>> copies;
        for (const auto& p : all)
          if (id_of(*p) == id) copies.push_back(p);
        ASSERT_GE(copies.size(), 1u) << c.what << " id " << id;
        ASSERT_LE(copies.size(), 3u) << c.what << " id " << id;
        const Key first = parse(copies[0]->name);
        for (const auto& p : copies) {
          const Key k = parse(p->name);
          EXPECT_EQ(k.row, first.row) << c.what << " id " << id;
          EXPECT_EQ(k.n, first.n) << c.what << " id " << id;  // one entry: never a filler
        }
        // Side by side: no other product stands between the copies.
        auto& row = by_row[first.row];
        std::sort(row.begin(), row.end(), [](auto& a, auto& b) { return a->x() < b->x(); });
        std::vector<size_t> at;
        for (size_t i = 0; i < row.size(); ++i)
          if (id_of(*row[i]) == id) at.push_back(i);
        // With the row sorted by x, neighbouring copies have consecutive indices: copies at 4, 5
        // and 6 give 6 - 4 + 1 = 3, the number of copies. A stranger between them would make the
        // span larger than the count.
        EXPECT_EQ(at.back() - at.front() + 1, at.size()) << c.what << " id " << id;
        ++listed_per_row[first.row];
      }
      if (c.listed.size() == 10) {
        // Ten listed products spread over three rows as evenly as they can. A multiset is compared
        // because the row that gets the fourth one may differ from seed to seed.
        std::multiset<int> counts;
        for (auto& [row, n] : listed_per_row) counts.insert(n);
        EXPECT_EQ(counts, (std::multiset<int>{3, 3, 4})) << c.what;
      }
    }
  }
}

// The slider's x runs from the screen width less the wall length, where the right end of the wall
// shows, up to 0. A quick release adds a glide of twice the travel: from 300 to 260 in 100 ms
// moves the slider by -40 and then by -80, to -405. The same move over 300 ms stops at -325. Drag
// and glide are both clamped: +200 and then +400 from -285 ends at 0.
TEST(HiddenShelves, DragIsClampedAtBothEndsAndAQuickReleaseGlides) {
  const double W = mh::screen().width();
  const double end = W - mh::kWallLength;
  const struct {
    const char* what;
    double to;      // where the finger goes from x 300
    double hold;    // ms from the press to the release
    double expect;  // slider x once everything has settled
  } cases[] = {
      {"slow drag past the left end", -1500, 400, end},
      {"slow drag past the right end", 1400, 400, 0},
      {"quick flick left", 260, 100, -285 - 40 - 80},
      {"quick flick past the right end", 500, 100, 0},
      {"slow release stays", 260, 300, -285 - 40},
  };
  for (const auto& c : cases) {
    WallEnv env;
    ASSERT_DOUBLE_EQ(env.slider_x(), -285);
    env.press(300, 300);  // under the bottom row: the wall itself
    // Half of the hold passes before the single move and half after it, so the time from press to
    // release is the hold of the case.
    env.advance(c.hold / 2);
    env.move(c.to, 300);
    env.advance(c.hold / 2);
    env.release(c.to, 300);
    // Long enough for a glide to finish, so what is read is the resting place.
    env.advance(600);
    EXPECT_DOUBLE_EQ(env.slider_x(), c.expect) << c.what;
    EXPECT_TRUE(env.tapped.empty()) << c.what;
  }
}

// The limit is strict: 10 px of drift is still a tap and 11 px turns the touch into a drag of the
// wall. Time plays no part, as the press of two seconds shows. Once the drag has taken over, the
// release must not count as a tap as well.
TEST(HiddenShelves, ProductTouchIsATapUnlessTheFingerStraysMoreThanTenPixels) {
  const struct {
    const char* what;
    double drift;
    double hold;
    bool enabled;
    bool tap;
  } cases[] = {
      {"drift 10 px then release", 10, 100, true, true},
      {"drift 11 px", 11, 600, true, false},
      {"long press without moving", 0, 2000, true, true},
      {"wall disabled", 0, 100, false, false},
  };
  for (const auto& c : cases) {
    WallEnv env(3);
    env.wall->enable(c.enabled);
    engine::Vec2 at{};
    auto product = env.visible_product(at);
    ASSERT_TRUE(product) << c.what;
    env.press(at.x, at.y);
    env.advance(c.hold / 2);
    if (c.drift > 0) env.move(at.x + c.drift, at.y);
    const double x_after_drift = env.slider_x();
    if (c.drift > 10) {
      // The drag starts where the finger is: no jump, then it follows.
      EXPECT_DOUBLE_EQ(x_after_drift, -285) << c.what;
      env.move(at.x + c.drift + 30, at.y);
      EXPECT_DOUBLE_EQ(env.slider_x(), -285 + 30) << c.what;
    }
    // For the 11 px case this leaves 300 ms between the hand-over and the release, which is too
    // slow for a flick, so the slider rests at -255 without a glide.
    env.advance(c.hold / 2);
    env.release(at.x + (c.drift > 10 ? c.drift + 30 : c.drift), at.y);
    env.advance(600);
    EXPECT_EQ(env.tapped.size(), c.tap ? 1u : 0u) << c.what;
    if (c.tap) {
      EXPECT_EQ(env.tapped[0], product->name) << c.what;
    }
    EXPECT_DOUBLE_EQ(env.slider_x(), c.drift > 10 ? -255 : -285) << c.what;
  }
}

TEST(HiddenShelves, AFlickRightAfterTheHandOverGlides) {
  WallEnv env(3);
  engine::Vec2 at{};
  ASSERT_TRUE(env.visible_product(at));
  env.press(at.x, at.y);
  // Whether a release is quick is timed from the hand-over and not from the first contact.
  // Otherwise this wait would make the release a slow one and the glide would be lost.
  env.advance(400);  // long before the hand-over
  env.move(at.x - 20, at.y);
  env.advance(50);
  env.move(at.x - 40, at.y);
  env.release(at.x - 40, at.y);
  env.advance(600);
  // At the hand-over the slider stood still; 20 px of drag, then the glide of twice the travel
  // from the first contact.
  EXPECT_DOUBLE_EQ(env.slider_x(), -285 - 20 - 80);
  EXPECT_TRUE(env.tapped.empty());
}

TEST(HiddenShelves, CollectFliesTheProductInSixHundredMillisecondsAndLandsHigherEachTime) {
  // Listing both ids makes sure that each has at least one copy on the wall.
  WallEnv env(5, {27, 10});
  const engine::Vec2 target{100, 250};
  std::vector<std::string> landed;
  auto collect = [&](const std::string& key) {
    env.wall->collect_item(
        key, [&](const std::shared_ptr<engine::DisplayObject>& p) { landed.push_back(p->name); },
        target);
  };
  std::vector<std::shared_ptr<engine::DisplayObject>> narrow, wide;
  for (const auto& p : env.products()) {
    if (id_of(*p) == 27) narrow.push_back(p);
    if (id_of(*p) == 10) wide.push_back(p);
  }
  ASSERT_FALSE(narrow.empty());
  ASSERT_FALSE(wide.empty());

  auto first = narrow[0];
  collect(first->name);
  // The product changes parent at once, not on landing, and loses its touch listeners, so dragging
  // the wall or tapping again can't affect it in flight.
  EXPECT_TRUE(first->parent() == env.wall->front().get());
  EXPECT_FALSE(first->has_touch_listeners());
  env.advance(580);
  EXPECT_TRUE(landed.empty());
  env.advance(70);  // 600 ms, give or take the frames at which each step ends
  ASSERT_EQ(landed, std::vector<std::string>{first->name});
  const auto at = env.on_screen(*first);
  const double dx = at.x - target.x;
  EXPECT_LE(std::abs(dx), 18);  // 20 px wide: up to 6 steps of 3
  EXPECT_NEAR(std::fmod(std::abs(dx), 3), 0, 1e-9);
  EXPECT_GE(at.y, target.y - 3);  // the first landing: 0 to 3 px above
  EXPECT_LE(at.y, target.y);
  EXPECT_LE(std::abs(first->rotation()), 10);
  EXPECT_DOUBLE_EQ(first->x_scale(), 1);

  auto second = wide[0];  // 63 px wide: straight to the point
  collect(second->name);
  env.advance(660);
  ASSERT_EQ(landed.size(), 2u);
  const auto at2 = env.on_screen(*second);
  EXPECT_NEAR(at2.x, target.x, 1e-9);
  // Each landing raises the next band by 3 px: the first product lands 0 to 3 px above the target,
  // the second 3 to 6, and after two landings collect_y_offset stands at 6.
  EXPECT_GE(at2.y, target.y - 6);
  EXPECT_LE(at2.y, target.y - 3);
  EXPECT_DOUBLE_EQ(env.wall->collect_y_offset, 6);

  // A tap on a flying product reaches no one; an unknown key does nothing.
  collect("item_9_9_9");
  env.wall->deny_item("item_9_9_9");
  env.advance(700);
  EXPECT_EQ(landed.size(), 2u);
}

// A product 20 px wide may land up to six steps of 3 px to either side, thirteen places in all.
// Twelve seeds, each with one to three copies, need to hit only four of them to show that the
// landing is not fixed.
TEST(HiddenShelves, ScatterOfNarrowProductsComesInStepsOfThreeUpToEighteen) {
  std::set<int> seen;
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    WallEnv env(seed, {27});
    for (const auto& p : env.products()) {
      if (id_of(*p) != 27) continue;
      // The landing callback may be null.
      env.wall->collect_item(p->name, nullptr, engine::Vec2{200, 250});
      env.advance(650);
      // Rounding to a whole number first keeps a tiny error in the coordinates from upsetting the
      // remainder.
      const int dx = static_cast<int>(std::lround(env.on_screen(*p).x - 200));
      EXPECT_EQ(dx % 3, 0);
      EXPECT_LE(std::abs(dx), 18);
      seen.insert(dx);
    }
  }
  EXPECT_GE(seen.size(), 4u);  // it does scatter
}

TEST(HiddenShelves, ASecondCollectOfTheSameKeyRestartsTheFlightWithOneLanding) {
  WallEnv env(2, {14});
  std::shared_ptr<engine::DisplayObject> p;
  for (const auto& c : env.products())
    if (id_of(*c) == 14) p = c;
  ASSERT_TRUE(p);
  int first = 0, second = 0;
  env.wall->collect_item(p->name, [&](const auto&) { ++first; }, engine::Vec2{100, 250});
  env.advance(300);
  // The product is no longer on the slider here, yet its key must still find it. The new flight
  // replaces the old one halfway, and the first callback is dropped rather than called early or
  // together with the second.
  env.wall->collect_item(p->name, [&](const auto&) { ++second; }, engine::Vec2{100, 250});
  // Counted from the restart, this is more than the 600 ms of a whole flight, so a leftover first
  // landing would have shown by now too.
  env.advance(700);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(p->parent(), env.wall->front().get());
}

TEST(HiddenShelves, DestroyingTheWallMidFlightEndsTheFlightWithoutItsCallback) {
  WallEnv env(2, {14});
  std::shared_ptr<engine::DisplayObject> p;
  for (const auto& c : env.products())
    if (id_of(*c) == 14) p = c;
  ASSERT_TRUE(p);
  int landings = 0;
  env.wall->collect_item(p->name, [&](const auto&) { ++landings; }, engine::Vec2{100, 250});
  env.advance(300);
  // Halfway through the flight. The landing callback refers to objects outside the wall, so it
  // must not run once the wall is gone.
  env.wall->destroy();
  env.advance(700);
  EXPECT_EQ(landings, 0);
}

TEST(HiddenShelves, DenyWobblesWithTheWrongSoundAndTheProductStaysTappable) {
  WallEnv env(3);
  engine::Vec2 at{};
  auto product = env.visible_product(at);
  ASSERT_TRUE(product);
  env.wall->deny_item(product->name);
  EXPECT_TRUE(env.playing("hidden_wrong"));
  // Near the first peak of the wobble the product is about a tenth wider and a tenth lower.
  env.advance(100);
  EXPECT_NEAR(product->x_scale(), 1.1, 0.02);
  EXPECT_NEAR(product->y_scale(), 0.9, 0.02);
  env.advance(770);
  // The scales must return to exactly 1, or repeated refusals would slowly deform the product.
  // Unlike a collect, a refusal leaves the listener in place, as the tap below shows.
  EXPECT_DOUBLE_EQ(product->x_scale(), 1);
  EXPECT_DOUBLE_EQ(product->y_scale(), 1);
  env.press(at.x, at.y);
  env.release(at.x, at.y);
  EXPECT_EQ(env.tapped, std::vector<std::string>{product->name});
}

TEST(HiddenShelves, SlideHintGoesToTheLeftEndAndTheTrolleyGivesItsPoint) {
  WallEnv env;
  bool done = false;
  env.wall->slide_hint([&] { done = true; });
  // The hint takes about 500 ms from -285 to 0: it is not done at 480 ms and is done by 520. The
  // callback comes only at the end of the slide.
  env.advance(480);
  EXPECT_FALSE(done);
  env.advance(40);
  EXPECT_TRUE(done);
  EXPECT_DOUBLE_EQ(env.slider_x(), 0);

  auto trolley = mh::new_trolley(&engine::stage().root(), 71.5, 340);
  const auto c = trolley->get_collect_coords();
  // The collecting point is given relative to the trolley: 4 px right of its x and 52 px above its
  // y, so 71.5, 340 gives 75.5, 288.
  EXPECT_DOUBLE_EQ(c.x, 75.5);
  EXPECT_DOUBLE_EQ(c.y, 288);
  auto pic = trolley->item("trolley");
  ASSERT_TRUE(pic);
  // The negative sign mirrors the picture, which is drawn at half size. Its lower edge stands on
  // the y that was passed in.
  EXPECT_DOUBLE_EQ(pic->x_scale(), -0.5);
  EXPECT_NEAR(pic->content_bounds().y_max, 340, 1e-9);
  trolley->bounce();
  env.advance(100);
  EXPECT_NEAR(trolley->x_scale(), 1.05, 0.01);
  // The bounce swells the whole trolley by about 5 % and must leave it at its plain scale.
  env.advance(800);
  EXPECT_DOUBLE_EQ(trolley->x_scale(), 1);
}

TEST(HiddenShelves, PictureOfTheWallAndTheTrolleyAfterADrag) {
  WallEnv env(9, {3, 9, 14, 21, 28, 33, 40, 47, 52, 61});
  minigame_test::Shots shots;
  if (!shots.ok()) GTEST_SKIP() << "no GL here";
  const auto sc = mh::screen();
  // The picture is drawn at half size, so a quarter of its full width is half of what is seen.
  // That puts its left edge 10 px inside the safe area.
  mh::new_trolley(&engine::stage().root(), sc.left + sc.safe + 10 + mh::kTrolleyWidth / 4, 340);
  // At y 300 the finger is below the bottom row, so this moves the wall and taps no product. Only
  // the direction is checked afterwards, since a glide may add to the 200 px of the drag.
  env.drag(400, 300, 200, 300, 20);
  env.advance(600);
  EXPECT_LT(env.slider_x(), -285);
  EXPECT_TRUE(shots.take("hidden_wall"));
}
