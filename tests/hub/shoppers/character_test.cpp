// The shopper character over the whole fixture rig: building, the thief, walks, random
// behaviour, carrying, moods and what play_animation answers.
#include <gtest/gtest.h>

#include "character_env.h"
#include "engine/core/engine.h"

namespace ls = hub::lib_shoppers;

namespace {

std::shared_ptr<ls::Character> make(ls::CharacterParams p = {}) { return ls::new_character(p); }

// Parameters for a shopper with a filled basket. Tests adjust the copy before make(); unless they
// set goods_id, the choice of filling is left to the character.
ls::CharacterParams basket(int id = 2) {
  ls::CharacterParams p;
  p.id = id;
  p.animation = "basket";
  p.goods = true;
  return p;
}

// Looks the slot up with count(), which leaves the map alone; operator[] would add an empty entry
// and spoil later checks that attachments is empty.
bool shows(const ls::CharacterView& v, const std::string& slot) {
  return v.attachments.count(slot) > 0;
}

}  // namespace

TEST(Character, BuildsThreeViewsAndPlacesTheBubbleByMode) {
  struct Case {
    std::optional<std::string> mode;
    double scale, bubble_x, bubble_y;
  };
  // The bubble's offset scales with the character: in "market" mode 30 * 0.75 = 22.5 and -213 *
  // 0.75 = -159.75, without a mode it stays 30, -213.
  for (const Case& c : {Case{"market", 0.75, 22.5, -159.75}, Case{std::nullopt, 1, 30, -213}}) {
    SCOPED_TRACE(c.mode.value_or("no mode"));
    CharacterEnv env;
    ls::CharacterParams p;
    p.id = 7;
    p.mode = c.mode;
    auto ch = make(p);
    EXPECT_EQ(ch->data->kind, "girl");
    EXPECT_EQ(ch->kind, "shopper");
    for (const char* v : {"side", "back", "front"}) {
      SCOPED_TRACE(v);
      auto view = ch->view(v);
      ASSERT_TRUE(view);
      EXPECT_TRUE(view->has_skeleton());
      EXPECT_DOUBLE_EQ(ch->layer(v)->x_scale(), c.scale);
      EXPECT_DOUBLE_EQ(ch->layer(v)->y_scale(), c.scale);
      // Just the start view runs; the other two are built but stand still until the character
      // turns to them.
      EXPECT_EQ(view->is_running, std::string(v) == "front");
    }
    // The side layer has the lower index, so it lies behind the front layer.
    EXPECT_LT(ch->index_of(ch->layer("side").get()), ch->index_of(ch->layer("front").get()));
    auto bubble = ch->item("speech_bubble");
    ASSERT_TRUE(bubble);
    EXPECT_DOUBLE_EQ(bubble->x(), c.bubble_x);
    EXPECT_DOUBLE_EQ(bubble->y(), c.bubble_y);
    EXPECT_FALSE(bubble->is_visible());
    // The start view idles in a loop with its random behaviour armed; the others stand posed.
    EXPECT_EQ(ch->active_view, "front");
    const std::string idle = playing(*ch->view("front"));
    EXPECT_TRUE(idle == "idle_01" || idle == "idle_02") << idle;
    EXPECT_TRUE(ch->view("front")->state->current(0)->loop());
    // A view that isn't running still has its idle animation on the track, so it has a pose ready
    // when shown.
    EXPECT_EQ(playing(*ch->view("side")), "idle");
    EXPECT_TRUE(ch->timers["random_action"].active());
    // No skin indexes were passed in, so the character has filled in all three itself.
    EXPECT_TRUE(ch->skin_params->eyes && ch->skin_params->top && ch->skin_params->bottom);
  }
}

TEST(Character, OutOfRangeIdAndIndexesNeverReadPastTheTables) {
  CharacterEnv env;
  ls::CharacterParams p;
  p.id = 42;
  // Eyes 9 is past the table of 4 and top 0 is below the first index, 1, so both must be replaced;
  // bottom 3 is valid and must survive.
  p.skin = {9, 0, 3};
  p.animation = "basket";
  p.goods = true;
  // There are seven fillings, so 12 must be replaced as well.
  p.goods_id = 12;
  auto ch = make(p);
  EXPECT_EQ(ch->id, 1);
  EXPECT_EQ(ch->data->skin, "c_01");
  // The replacement isn't a fixed value here, so the test checks its range: 1 to 4 for eyes, 1 to
  // 5 for tops and 1 to 7 for goods.
  EXPECT_GE(*ch->skin_params->eyes, 1);
  EXPECT_LE(*ch->skin_params->eyes, 4);
  EXPECT_GE(*ch->skin_params->top, 1);
  EXPECT_LE(*ch->skin_params->top, 5);
  EXPECT_EQ(*ch->skin_params->bottom, 3) << "a good index is kept";
  ASSERT_TRUE(ch->goods_id);
  EXPECT_GE(*ch->goods_id, 1);
  EXPECT_LE(*ch->goods_id, 7);
}

TEST(Character, ThiefHasTheSideViewOnlyAndEndsEveryWalkInIt) {
  CharacterEnv env;
  ls::CharacterParams p;
  p.id = 11;
  // The thief has no front view, so this request is overridden and it starts in "side".
  p.start_view = "front";
  p.skin = {1, 2, 3};
  auto thief = make(p);
  EXPECT_TRUE(thief->bad_boy);
  EXPECT_TRUE(thief->view("side"));
  EXPECT_FALSE(thief->view("front") || thief->view("back") || thief->layer("front"));
  EXPECT_FALSE(thief->item("speech_bubble"));
  EXPECT_EQ(thief->active_view, "side");
  const auto& parts = *thief->view("side")->skin_params;
  EXPECT_EQ(parts.body, "c_06");
  // The clothes the view wears don't follow the indexes passed in: the thief gets top_06 and
  // bottom_01, while index 2 is merely stored in skin_params.
  EXPECT_EQ(parts.top, "top_06");
  EXPECT_EQ(parts.bottom, "bottom_01");
  EXPECT_EQ(thief->skin_params->top, 2) << "its indexes are kept for the owner";

  // Asking for a view the thief lacks hides and stops the side view, leaving nothing on screen
  // until the next walk.
  thief->set_view("front");
  EXPECT_FALSE(thief->layer("side")->is_visible()) << "no layer is shown";
  EXPECT_FALSE(thief->view("side")->is_running);

  int arrived = 0;
  // The walk brings the side view back, and its end keeps that view although "front" was asked
  // for, so the thief doesn't vanish on arrival.
  thief->walk_to(50, "front", std::nullopt, [&] { ++arrived; });
  EXPECT_EQ(playing(*thief->view("side")), "r_run_01");
  env.advance(1000);
  EXPECT_EQ(arrived, 1);
  EXPECT_EQ(thief->active_view, "side");
  EXPECT_TRUE(thief->layer("side")->is_visible());
}

TEST(Character, WalkDurationDirectionAndRetarget) {
  CharacterEnv env;
  auto ch = make(basket());
  // A fixed speed makes durations predictable: time is distance divided by speed.
  ch->opts.speed = 100;
  int first = 0, second = 0;
  ch->walk_to(1000, "front", std::nullopt, [&] { ++first; });
  EXPECT_TRUE(ch->is_walking);
  EXPECT_EQ(ch->active_view, "side");
  EXPECT_EQ(ch->direction, 1);
  EXPECT_EQ(playing(*ch->view("side")), "b_walk");
  // count() comes first so that operator[] doesn't create a timer entry merely by looking for it.
  EXPECT_FALSE(ch->timers.count("random_action") && ch->timers["random_action"].active());
  env.advance(9900);
  EXPECT_NEAR(ch->x(), 990, 2) << "1000 units at 100 a second take 10 s, linear";
  EXPECT_EQ(first, 0);
  // Now 10.1 s have passed, just beyond the 10 s the walk needs, so the callback must have run
  // once.
  env.advance(200);
  EXPECT_EQ(first, 1);
  EXPECT_FALSE(ch->is_walking);
  EXPECT_EQ(ch->active_view, "front");

  // A walk during a walk drops the first callback; the second runs at its own end.
  first = 0;
  ch->walk_to(500, "back", std::nullopt, [&] { ++first; });
  env.advance(1000);
  // After 1 s of walking left from 1000 the character is near 900, so the new target 1200 lies to
  // the right and the direction flips to 1.
  ch->walk_to(1200, std::nullopt, std::nullopt, [&] { ++second; });
  EXPECT_EQ(ch->direction, 1);
  EXPECT_EQ(playing(*ch->view("side")), "b_walk") << "the running walk goes on";
  // Long enough for both walks: the first would have needed 5 s in all and the second needs about
  // 3 s, so a callback kept by mistake would have run by now.
  env.advance(20000);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(ch->active_view, "side") << "no end view: it stands in the side view";
  EXPECT_EQ(playing(*ch->view("side")), "b_walk");

  // A walk to its own x takes no time and counts as a walk to the left.
  ch->walk_to(ch->x(), "front", std::nullopt, [&] { ++second; });
  env.advance(20);
  EXPECT_EQ(second, 2);
  EXPECT_EQ(ch->direction, -1);
  // The direction is passed on to the view shown at the end, not just kept on the character.
  EXPECT_EQ(ch->view("front")->direction, -1);

  // Destroyed mid-walk: the walk's end never runs on the dead character.
  ch->walk_to(2000, "front", std::nullopt, [&] { ++second; });
  // From 1200 to 2000 takes 8 s at this speed, so 500 ms is well inside the walk.
  env.advance(500);
  ch->destroy();
  env.advance(20000);
  EXPECT_EQ(second, 2);
}

TEST(Character, SpeedThatIsNotPositiveCountsAsAbsent) {
  // Used as a divisor, zero would give an endless walk and -40 a negative duration. Both must fall
  // back to the default pace.
  for (double speed : {0.0, -40.0}) {
    SCOPED_TRACE(speed);
    CharacterEnv env;
    auto ch = make();
    ch->opts.speed = speed;
    bool done = false;
    ch->walk_to(100, std::nullopt, std::nullopt, [&] { done = true; });
    // The default pace lies between 80 and 100 units a second, so 100 units take 1000 to 1250 ms.
    // The checks at 990 and 1290 ms enclose that range.
    env.advance(990);
    EXPECT_FALSE(done) << "at most 100 units a second";
    env.advance(300);
    EXPECT_TRUE(done) << "at least 80 units a second";
  }
}

TEST(Character, RandomBehaviourBySide) {
  // Side view, nothing carried: a pick has no entry, the track is cleared and the pose held;
  // nothing is armed again. Some seeds pick (60 in 100), some do not.
  int cleared = 0;
  // Each seed gets a fresh environment, so a run depends on its own seed alone and a failing one
  // can be repeated by number.
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    CharacterEnv env(seed);
    ls::CharacterParams p;
    p.start_view = "side";
    auto ch = make(p);
    auto side = ch->view("side");
    EXPECT_EQ(playing(*side), "idle");
    // By now the single delay of the side view has run out, whether or not the roll led to a pick.
    env.advance(2050);
    EXPECT_FALSE(ch->timers.count("random_action")) << "side: once, not re-armed";
    // An animation still on the track means this seed didn't pick, so there is no held pose to
    // check.
    if (!playing(*side).empty()) continue;
    ++cleared;
    const double held = side->skeleton->find_bone("body")->rotation;
    // The fixture's loop turns the body bone from 0 to 5 degrees. A rotation other than 0 shows
    // that clearing the track left the bone where it was, not back in its setup pose.
    EXPECT_NE(held, 0);
    env.advance(500);
    EXPECT_EQ(side->skeleton->find_bone("body")->rotation, held);
  }
  // Both outcomes must occur among the eight seeds; otherwise one branch of the loop would go
  // untested.
  EXPECT_GT(cleared, 0);
  EXPECT_LT(cleared, 8);

  // Front: re-armed after every 3-5 s, whether it picked or not.
  CharacterEnv env;
  auto ch = make();
  for (int i = 0; i < 3; ++i) {
    // A copy of the timer handle; a different handle afterwards proves that a new timer was armed.
    auto before = ch->timers["random_action"];
    // Just over the longest delay of 5 s, so the timer has fired at least once in each round.
    env.advance(5020);
    ASSERT_TRUE(ch->timers.count("random_action"));
    EXPECT_FALSE(ch->timers["random_action"] == before);
    EXPECT_TRUE(ch->timers["random_action"].active());
  }

  // Entering or leaving: turning starts no random behaviour (the owner has switched it off).
  ch->state = "entering";
  // Switches the behaviour off and removes its timer; the set_view() that follows must not arm it
  // again.
  ch->start_random_behaviour(false);
  ch->set_view("back");
  EXPECT_FALSE(ch->timers.count("random_action"));
  EXPECT_FALSE(ch->random_behaviour);
}

TEST(Character, PlayAnimationAnswersAndCallbacks) {
  CharacterEnv env;
  auto ch = make(basket());
  auto front = ch->view("front");
  int yes_done = 0, no_done = 0;
  ASSERT_TRUE(ch->play_animation("yes", [&] { ++yes_done; }));
  // The entry is drawn from a list, so the test compares the common prefix and not the full name.
  EXPECT_EQ(playing(*front).substr(0, 6), "b_yes_");
  // "no" has no basket entry: the track is cleared, the playing entry's callback runs, the
  // callback of this call is not kept.
  EXPECT_FALSE(ch->play_animation("no", [&] { ++no_done; }));
  EXPECT_EQ(yes_done, 1);
  EXPECT_EQ(playing(*front), "");
  env.advance(2000);
  EXPECT_EQ(no_done, 0);

  // A follow-up is queued: "yes" then idle.
  ASSERT_TRUE(ch->play_animation("yes", [&] { ++yes_done; }));
  // The fixture gives animations that don't loop a length of 0.5 s, so after 700 ms "yes" has
  // ended and the queued idle is playing.
  env.advance(700);
  EXPECT_EQ(yes_done, 2);
  EXPECT_EQ(playing(*front).substr(0, 7), "b_idle_");

  // Turning to another view replaces the hidden view's animation: its callback is dropped.
  ASSERT_TRUE(ch->play_animation("yes", [&] { ++yes_done; }));
  ch->set_view("side");
  env.advance(1000);
  EXPECT_EQ(yes_done, 2);
  // The view left behind goes back to idle, so it won't show a half-finished gesture when it is
  // next turned to.
  EXPECT_EQ(playing(*front).substr(0, 7), "b_idle_") << "its idle pose";
  EXPECT_FALSE(front->is_running);
}

TEST(Character, ImpatientBasketOnTheFloorOutsideTheSideView) {
  CharacterEnv env;
  auto p = basket();
  p.mood = "impatient";
  p.goods_id = 4;
  auto ch = make(p);
  auto front = ch->view("front");
  // Filling 4 sits in the floor slot: the slot depends on mood and view, the filling on goods_id.
  EXPECT_EQ(front->attachments["basket_floor_fill"], "basket_fill_04");
  EXPECT_FALSE(shows(*front, "basket_fill_01"));
  struct Case {
    const char* view;
    bool floor;
  };
  // Going to "side" twice checks that the goods move back from the floor to the hand, and not just
  // the other way.
  for (Case c : {Case{"side", false}, Case{"back", true}, Case{"side", false}}) {
    SCOPED_TRACE(c.view);
    ch->set_view(c.view);
    auto v = ch->view(c.view);
    EXPECT_EQ(shows(*v, "basket_floor_fill"), c.floor);
    EXPECT_EQ(shows(*v, "basket_fill_01"), !c.floor);
  }
  // Emptied in the side view: the goods leave the hand too.
  ch->load_basket(false);
  EXPECT_FALSE(ch->goods_id);
  // Hidden views are emptied too; otherwise the goods would reappear at the next turn.
  for (const char* v : {"front", "side", "back"}) {
    EXPECT_FALSE(shows(*ch->view(v), "basket_fill_01")) << v;
    EXPECT_FALSE(shows(*ch->view(v), "basket_floor_fill")) << v;
  }
}

TEST(Character, SetBasketKeepsGoodsIdAndTrolleyFillsOnlyOnLoad) {
  CharacterEnv env;
  auto p = basket();
  p.goods_id = 3;
  auto ch = make(p);
  auto front = ch->view("front");
  EXPECT_EQ(front->attachments["basket_fill_01"], "basket_fill_03");

  ch->set_basket("trolley");
  // Changing what is carried clears the slots but not goods_id, so the same goods can be shown
  // again later.
  EXPECT_EQ(ch->goods_id, 3);
  EXPECT_TRUE(front->attachments.empty());
  EXPECT_TRUE(front->item("trolley_shadow"));
  ch->play_animation("idle");
  EXPECT_FALSE(shows(*front, "trolley_fill")) << "a trolley shows goods only after load_basket";
  ch->load_basket(true, 6);
  EXPECT_EQ(front->attachments["trolley_fill"], "trolley_fill_06");

  ch->set_basket("basket");
  EXPECT_FALSE(front->item("trolley_shadow"));
  EXPECT_TRUE(front->attachments.empty());
  ch->play_animation("idle");
  // Filling 6 was chosen while the trolley was carried. The basket takes the same number from its
  // own fillings, as goods_id is shared.
  EXPECT_EQ(front->attachments["basket_fill_01"], "basket_fill_06") << "back at the next animation";

  ch->set_basket("none");
  ch->load_basket(true);
  EXPECT_TRUE(front->attachments.empty()) << "nothing to fill without a basket or trolley";
}

TEST(Character, MoodChangesOnlyWhenItDiffersAndNotDuringAWalk) {
  CharacterEnv env;
  auto ch = make(basket());
  auto front = ch->view("front");
  // Holding the track entry itself, and not its name, reveals a restart even if the same animation
  // were drawn again.
  auto entry = front->state->current(0);
  auto timer = ch->timers["random_action"];
  ch->set_mood("normal");
  EXPECT_EQ(front->state->current(0), entry);
  EXPECT_TRUE(ch->timers["random_action"] == timer);

  ch->set_mood("sad");
  EXPECT_EQ(playing(*front).substr(0, 11), "b_idle_sad_");
  EXPECT_FALSE(ch->timers["random_action"] == timer) << "re-armed with a fresh delay";

  ch->walk_to(400);
  ch->set_mood("happy");
  // During a walk the mood is stored, but the walk animation goes on and no random behaviour is
  // armed.
  EXPECT_EQ(ch->mood, "happy");
  EXPECT_EQ(playing(*ch->view("side")), "b_walk");
  EXPECT_FALSE(ch->timers.count("random_action"));
}
