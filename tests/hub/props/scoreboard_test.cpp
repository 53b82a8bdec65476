// The medal board: the medal each slot shows for the counts in the store, the tap bounce, and
// the welcome of a completed minigame (the star's start and flight, "+1", pulse and sound).
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "hub/market_items.h"
#include "props_env.h"
#include "runtime/osd.h"
#include "runtime/utils.h"
#include "shell/lib_medals.h"

namespace lm = shell::lib_medals;

namespace {

// The board's own place does not enter the checks below: medal and star positions are read in the
// board's coordinates.
std::shared_ptr<hub::Scoreboard> board() {
  hub::ScoreboardParams p;
  p.x = 240;
  p.y = 300;
  return hub::new_scoreboard(p);
}

// Looks the medal up by its name at each call and gives null when there is no such item or it is
// not an image, so the cases assert it first.
std::shared_ptr<engine::Image> medal(const hub::Scoreboard& b, int slot) {
  return std::dynamic_pointer_cast<engine::Image>(b.item("medal_" + std::to_string(slot)));
}

}  // namespace

TEST(Scoreboard, EachSlotShowsTheTierItsMinigameHasReached) {
  PropsEnv env;
  // Cheese 3 (bronze), fish 12 (silver), thief 30 (gold), cashier 2 (none), the rest never.
  ASSERT_TRUE(runtime::utils::saveTable({{"minigame_cheese", {{"cnt", 3}}},
                                         {"minigame_fish", {{"cnt", 12}}},
                                         {"minigame_thief", {{"cnt", 30}}},
                                         {"minigame_cashier", {{"cnt", 2}}}},
                                        lm::kDataFile));
  // Built after the save on purpose: the board reads the counts while it is made, and a later
  // change shows only after load_medals.
  auto b = board();
  auto img = std::dynamic_pointer_cast<engine::Image>(b->item("board"));
  ASSERT_TRUE(img);
  EXPECT_EQ(img->file(), "images/medals/medals_board.png");
  EXPECT_DOUBLE_EQ(img->anchor_y(), 1);
  EXPECT_DOUBLE_EQ(img->width(), 115);
  EXPECT_DOUBLE_EQ(img->height(), 218);

  // The slot belongs to the minigame, not to the order of the saved rows: cheese sits in slot 2,
  // fish in 5, thief in 10. Slot 1 is the cashier, whose 2 completions are one short of bronze;
  // the add_score further down makes it 3 and turns the slot bronze.
  struct Case {
    int slot, tier;
    const char* file;
  } cases[] = {{1, 0, "images/medals/medal_empty.png"},
               {2, 1, "images/medals/medal_bronze_2.png"},
               {5, 2, "images/medals/medal_silver_5.png"},
               {7, 0, "images/medals/medal_empty.png"},
               {10, 3, "images/medals/medal_gold_10.png"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot);
    auto m = medal(*b, c.slot);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->file(), c.file);
    EXPECT_EQ(m->data["medal"], c.tier);
    EXPECT_DOUBLE_EQ(m->width(), 25);
    EXPECT_DOUBLE_EQ(m->height(), 27);
    // Comparing the two conditions checks both directions: an empty slot must multiply with the
    // board, and a won medal must not.
    EXPECT_EQ(m->blend_mode() == engine::BlendMode::Multiply, c.tier == 0);
    EXPECT_DOUBLE_EQ(m->alpha(), c.tier == 0 ? 0.9 : 1);
    EXPECT_EQ(m->parent(), b->layer("front").get());
  }
  // The exact tilt is left open; it has to be a whole number of degrees from -10 to 10. Slots
  // count from 1 and board_slots from 0, hence the i - 1.
  for (int i = 1; i <= hub::kBoardSlots; ++i) {
    auto m = medal(*b, i);
    const auto& at = hub::board_slots[static_cast<size_t>(i - 1)];
    EXPECT_DOUBLE_EQ(m->x(), at.x - 2.5);
    EXPECT_DOUBLE_EQ(m->y(), at.y);
    EXPECT_LE(std::abs(m->rotation()), 10);
    EXPECT_DOUBLE_EQ(m->rotation(), std::round(m->rotation()));
  }

  // A completion counted since the board was built shows after the next load.
  lm::add_score("minigame_cashier");
  b->load_medals();
  EXPECT_EQ(medal(*b, 1)->file(), "images/medals/medal_bronze_1.png");
  // Loading again must replace the medals: the layer still holds one child per slot, not two sets
  // on top of each other.
  EXPECT_EQ(b->layer("front")->num_children(), hub::kBoardSlots);
}

TEST(Scoreboard, BounceSquashesWithItsSoundThenCallsBack) {
  PropsEnv env;
  auto b = board();
  int done = 0;
  b->bounce([&] { ++done; });
  EXPECT_EQ(env.rec->count("medal_board"), 1);
  env.advance(105);
  EXPECT_NEAR(b->x_scale(), 1.05, 0.01);
  EXPECT_NEAR(b->y_scale(), 0.95, 0.01);
  b->bounce([&] { done += 10; });  // a new tap starts it again; the first one never ends
  env.advance(900);
  // Exactly 10: the first callback would have added 1 and made it 11.
  EXPECT_EQ(done, 10);
  // The second bounce began while the board was squashed, so this also shows that it does not take
  // the squashed scale as its resting one.
  EXPECT_DOUBLE_EQ(b->x_scale(), 1);
  EXPECT_DOUBLE_EQ(b->y_scale(), 1);
}

TEST(Scoreboard, GiveMedalFliesAStarToTheSlotThenPulsesIt) {
  // x and y are where the star appears, in the board's coordinates; flight is how long it takes to
  // its slot, in ms, and differs with the slot.
  struct Case {
    const char* scene;
    int slot;
    double x, y, flight;
  } cases[] = {{"minigame_cheese", 2, -60, -110, 500}, {"minigame_thief", 10, -190, -90, 750}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    PropsEnv env;
    auto b = board();
    b->give_medal(c.scene);
    // The star is due 1000 ms after the call, so the clock stops at 990 ms and again at 1010 ms.
    env.advance(990);
    EXPECT_FALSE(b->item("medal_star"));
    env.advance(20);
    auto star = std::dynamic_pointer_cast<engine::Image>(b->item("medal_star"));
    ASSERT_TRUE(star);
    EXPECT_EQ(star->file(), "images/medals/medals_particles_1.png");
    EXPECT_EQ(star->blend_mode(), engine::BlendMode::Add);
    EXPECT_NEAR(star->x(), c.x, 1);
    EXPECT_NEAR(star->y(), c.y, 1);
    // For the cheese this is 1010 + 460 = 1470 ms, short of the landing at 1000 + 500 = 1500; the
    // next 40 ms go past it. The sound has to wait for the landing.
    env.advance(c.flight - 40);
    ASSERT_TRUE(b->item("medal_star"));
    EXPECT_EQ(env.rec->count("get_medal"), 0);
    env.advance(40);
    EXPECT_FALSE(b->item("medal_star"));
    EXPECT_EQ(env.rec->count("get_medal"), 1);
    auto m = medal(*b, c.slot);
    EXPECT_EQ(b->layer("front")->index_of(m.get()),
              b->layer("front")->num_children() - 1);  // brought to the front
    env.advance(150);
    EXPECT_NEAR(m->x_scale(), 1.2, 0.05);
    EXPECT_EQ(runtime::osd::live_count(), 1u);
    env.advance(2000);
    EXPECT_NEAR(m->x_scale(), 1, 1e-9);
  }
}

TEST(Scoreboard, GiveMedalForASceneWithoutAMedalRowDoesNothing) {
  PropsEnv env;
  auto b = board();
  b->give_medal("scene_medals");
  b->give_medal("");
  // Long enough for a star's 1000 ms wait and its flight of up to 750 ms, so one sent by mistake
  // would at least have left its sound in the count.
  env.advance(2000);
  EXPECT_FALSE(b->item("medal_star"));
  EXPECT_EQ(env.rec->count("get_medal"), 0);
  EXPECT_TRUE(b->timers.empty());
}

TEST(Scoreboard, DestroyClearsTheNoticesUnderWay) {
  PropsEnv env;
  auto b = board();
  b->give_medal("minigame_toys");
  env.advance(1520);
  // The notice may be showing or still queued at this moment, so the two counts are added; destroy
  // has to clear both kinds.
  ASSERT_EQ(runtime::osd::live_count() + runtime::osd::pending_count(), 1u);
  b->destroy();
  EXPECT_EQ(runtime::osd::live_count() + runtime::osd::pending_count(), 0u);
  // Runs the clock on after the destroy, so that a timer left behind would fire here.
  env.advance(2000);
}
