// Taps in the shop: a press that turns into a drag, the shopper who goes with a tapped station,
// the timings from a tap to the hand-over, and the stack animations.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/input.h"
#include "hub/lib_shoppers.h"
#include "hub/market_items.h"
#include "hub_env.h"

using hub::ShopperParams;
using hub::lib_shoppers::Character;
using hub_test::HubEnv;
using hub_test::visits;
namespace sg = hub::scene_game;

namespace {

// As a delay before the next step this is far longer than any test runs, so a shopper does nothing
// of its own.
constexpr double kNever = 1e9;
constexpr double kCheeseX = 754;  // station 2's icon

// The hub after its opening slide, with its crowd taken away and the view at a world x.
struct Shop {
  HubEnv env;
  std::shared_ptr<hub::Market> w;
  explicit Shop(double view_x = 900) {
    // The market exists once the hub is open, so open() comes first. The crowd it made is then
    // removed, leaving each test with just the shoppers it adds.
    env.open();
    w = env.game()->market();
    env.empty_shop();
    // Seeded after open() has made its own draws, so what a test spawns starts from the same point
    // each time.
    engine::engine().random().seed(11);
    env.view()->set_position(view_x);
  }
  // Gives null both for an empty name, when nothing was spawned, and for an item that is not a
  // Character.
  std::shared_ptr<Character> shopper(const std::optional<std::string>& name) {
    return name ? std::dynamic_pointer_cast<Character>(w->item(*name)) : nullptr;
  }
  // No x is given, so the spawn places the shopper at its station: the view later centres on 754
  // for station 2.
  std::shared_ptr<Character> asking(int station) {
    ShopperParams p;
    p.inside = true;
    p.state = "waiting";
    p.minigame = station;
    p.action_delay = kNever;
    auto s = shopper(w->spawn_shopper(p));
    env.advance(20);  // posed: it can be hit where it stands
    return s;
  }
  // State and station are written after the spawn, so the shopper is merely labelled with them and
  // starts none of the behaviour that goes with the state.
  std::shared_ptr<Character> standing(double x, const char* state,
                                      std::optional<int> station = std::nullopt) {
    ShopperParams p;
    p.inside = true;
    p.x = x;
    p.action_delay = kNever;
    auto s = shopper(w->spawn_shopper(p));
    s->state = state;
    s->crowd.minigame = station;
    env.advance(20);
    return s;
  }
  engine::Vec2 centre(const engine::DisplayObject& o) { return hub_test::point_on(o); }
  void tap(const engine::DisplayObject& o) {
    const auto at = centre(o);
    env.h.tap(at.x, at.y);
  }
  // Empty until the launcher has accepted a choice, so the tests use it to tell the moment of the
  // hand-over.
  std::optional<int> chosen() { return env.hub()->visit().chosen_minigame; }
  std::string playing(const Character& c) {
    auto v = c.view(c.active_view);
    auto e = v && v->state ? v->state->current(0) : nullptr;
    return e && e->animation() ? e->animation()->name() : "";
  }
};

}  // namespace

// Follows one tap along its time line: the screen goes off at once, the view is centred at about
// 500 ms, the nod takes a second, and the launcher runs at about 1500 ms.
TEST(StationTaps, AskingShopperNodsWhenCentredAndOpensItsStationASecondLater) {
  Shop s;
  auto chosen = s.asking(2);
  auto other = s.asking(4);  // asks at x 1081, also on screen
  // Both shoppers have to be on screen, because the second one is tapped during the slide to show
  // that the tap is ignored.
  ASSERT_TRUE(chosen && other);
  s.env.advance(400);  // the bubbles have popped in
  const auto at = s.centre(*chosen);
  screenshot("hub_before_tap.png");
  s.env.h.tap(at.x, at.y);
  EXPECT_FALSE(s.env.game()->enabled);
  EXPECT_TRUE(chosen->crowd.stay_still);
  EXPECT_FALSE(chosen->random_behaviour);
  // Its pending step is gone: nothing cuts the nod short.
  EXPECT_FALSE(chosen->timers.count("next_action"));
  // A second tap during the slide does nothing.
  s.env.advance(100);
  s.tap(*other);
  EXPECT_FALSE(other->crowd.stay_still);
  EXPECT_EQ(other->state, "waiting");
  // 100 + 420 = 520 ms after the tap, just past the slide, so the scroll is final and the nod has
  // begun.
  s.env.advance(420);
  EXPECT_NEAR(s.env.scroll(), 240 - kCheeseX, 1e-6);
  EXPECT_NE(s.playing(*chosen).find("yes"), std::string::npos) << s.playing(*chosen);
  s.env.advance(300);
  screenshot("hub_tap_yes.png");
  s.env.advance(620);
  // 100 + 420 + 300 + 620 = 1440 ms is still too early; the 120 ms that follow make 1560, which
  // puts the hand-over between the two.
  EXPECT_FALSE(s.chosen());
  s.env.advance(120);
  EXPECT_EQ(s.chosen(), 2);
  EXPECT_EQ(chosen->state, "active");
  EXPECT_FALSE(chosen->crowd.touch_enabled);
  EXPECT_FALSE(chosen->item("speech_bubble")->is_visible());
  s.env.advance(500);
  ASSERT_EQ(s.env.scene(), "minigame_cheese");
  EXPECT_EQ(visits().params["minigame_cheese"].back()["character_id"], chosen->id);
}

// Thirty units exactly are still a tap, and 31 are a drag.
TEST(StationTaps, PressThatTravelsMoreThanThirtyUnitsDragsTheWorldInstead) {
  for (const double travel : {30.0, 31.0}) {
    SCOPED_TRACE(travel);
    Shop s;
    auto a = s.asking(2);
    int began = 0;
    auto before = s.w->opts.began_callback;
    // Wraps the callback that is already there, which still runs, so that presses can be counted
    // without changing what they do. A press that becomes a drag must not be reported twice.
    s.w->opts.began_callback = [&](const auto& t) {
      ++began;
      return before(t);
    };
    const double scroll = s.env.scroll();
    const auto c = s.centre(*a);
    auto& in = engine::input();
    in.touch(engine::TouchPhase::Began, 1, c.x, c.y);
    s.env.advance(300);
    in.touch(engine::TouchPhase::Moved, 1, c.x + travel, c.y);
    // The drag goes to 31 + 40 = 71 units. The first 31 are spent before the view takes over, so
    // the world moves by 40 and not by 71.
    const double end = travel > 30 ? travel + 40 : travel;
    s.env.advance(300);
    in.touch(engine::TouchPhase::Moved, 1, c.x + end, c.y);
    in.touch(engine::TouchPhase::Ended, 1, c.x + end, c.y);
    EXPECT_EQ(began, 1);
    if (travel > 30) {
      // The view took the press where it was handed over and followed the finger from there.
      EXPECT_NEAR(s.env.scroll(), scroll + 40, 1e-6);
      // Well past the 1500 ms after which a tap would have opened the station, so the drag has
      // really cancelled it and left the shopper free.
      s.env.advance(2500);
      EXPECT_FALSE(s.chosen());
      EXPECT_TRUE(s.env.game()->enabled);
      EXPECT_TRUE(a->crowd.touch_enabled);
      EXPECT_FALSE(a->crowd.stay_still);
    } else {
      EXPECT_NEAR(s.env.scroll(), scroll, 1e-6);
      EXPECT_FALSE(s.env.game()->enabled);
      s.env.advance(1600);
      EXPECT_EQ(s.chosen(), 2);
    }
  }
}

// Calls find_shopper directly, so the choice is tested apart from taps and timing.
TEST(StationTaps, FindShopperTakesTheBestKindThenTheLaterOne) {
  struct Case {
    const char* name;
    // Shoppers in list order: x, state, station; the index of the one expected (-1: none).
    std::vector<std::tuple<double, const char*, std::optional<int>>> shoppers;
    int expected;
  };
  // The order is asking at this station, then idle with this station, then walking less than 30
  // units from the icon. Distance matters for walkers alone: the one waiting at x 1500 beats the
  // idle one 5 units away, and 29 units count while 30 do not.
  const std::vector<Case> cases = {
      {"asking at the station beats a closer idle one",
       {{kCheeseX + 5, "idle", std::nullopt}, {1500, "waiting", 2}}, 1},
      {"asking beats idle after looking at it, in either order",
       {{900, "waiting", 2}, {1000, "idle", 2}}, 0},
      {"idle after looking at it beats one walking by", {{1000, "idle", 2}, {kCheeseX, "walking", 5}}, 0},
      {"two walking within 30 units: the later",
       {{kCheeseX - 29, "walking", std::nullopt}, {kCheeseX + 20, "walking", std::nullopt}}, 1},
      {"30 units off, asking elsewhere, leaving: nobody",
       {{kCheeseX + 30, "walking", std::nullopt}, {kCheeseX, "waiting", 3}, {kCheeseX, "leaving", 2}},
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shop s;
    std::vector<std::string> names;
    for (const auto& [x, state, station] : c.shoppers) names.push_back(s.standing(x, state, station)->name);
    // The answer is a name, or empty if nobody fits; it is compared with the names noted in
    // spawning order.
    const auto found = s.w->find_shopper(2, kCheeseX);
    if (c.expected < 0)
      EXPECT_FALSE(found);
    else
      EXPECT_EQ(found, names[static_cast<size_t>(c.expected)]);
  }
}

// With nobody near, the station opens after its own highlight. A walker within reach is treated
// like an asking shopper, so the longer slide and nod apply.
TEST(StationTaps, StationIconOpensHalfASecondAfterTheTapOrTakesTheShopperWalkingBy) {
  {
    SCOPED_TRACE("nobody near");
    Shop s(kCheeseX);
    const int clicks = s.env.clicks();
    ASSERT_TRUE(s.env.tap("minigame_icon_2_1"));
    EXPECT_EQ(s.env.clicks(), clicks + 1);  // the button sound at the press
    EXPECT_FALSE(s.env.game()->enabled);
    // The highlight is full by 280 ms. At 480 ms nothing is chosen yet and at 560 ms the station
    // is, which puts the opening at half a second.
    s.env.advance(280);
    EXPECT_NEAR(s.w->item("minigame_icon_2_1_active")->alpha(), 1, 1e-9);
    s.env.advance(200);
    EXPECT_FALSE(s.chosen());
    s.env.advance(80);
    EXPECT_EQ(s.chosen(), 2);
    s.env.advance(500);
    ASSERT_EQ(s.env.scene(), "minigame_cheese");
    // Without a shopper the id is left out altogether, so the minigame can tell that it has to
    // find a character itself.
    EXPECT_FALSE(visits().params["minigame_cheese"].back().contains("character_id"));
  }
  {
    SCOPED_TRACE("a shopper walking past the icon");
    Shop s(kCheeseX);
    // Starting 150 units before the icon and covering 130 to 160, the walker ends between 20 units
    // short of it and 10 past it, inside the reach of 30.
    auto walker = s.standing(kCheeseX - 150, "walking");
    walker->walk_to(kCheeseX + 400, "side");
    s.env.advance(1600);  // about 130 to 160 units further
    // These two check the setup: were the walker standing or out of reach, the tap would take the
    // other road and the rest would mean nothing.
    ASSERT_TRUE(walker->is_walking);
    ASSERT_LT(std::abs(walker->x() - kCheeseX), 30);
    ASSERT_TRUE(s.env.tap("minigame_icon_2_1"));
    const double stopped = walker->x();
    EXPECT_FALSE(walker->is_walking);
    EXPECT_EQ(walker->active_view, "front");
    EXPECT_EQ(walker->crowd.minigame, 2);
    EXPECT_TRUE(walker->crowd.stay_still);
    // The walker has to stay where the tap stopped it for the whole slide and nod; its old walk
    // must not go on.
    s.env.advance(1580);
    EXPECT_EQ(walker->x(), stopped);
    EXPECT_EQ(s.chosen(), 2);
    s.env.advance(500);
    ASSERT_EQ(s.env.scene(), "minigame_cheese");
    EXPECT_EQ(visits().params["minigame_cheese"].back()["character_id"], walker->id);
  }
}

TEST(StationTaps, ThiefIconCatchesTheThiefAndOpensHisMinigameOneAndAHalfSecondsLater) {
  Shop s;
  s.w->spawn_bad_boy();
  s.env.advance(2000);
  auto thief = std::dynamic_pointer_cast<Character>(s.w->item(hub::kBadBoy));
  ASSERT_TRUE(thief && thief->is_walking);
  // The sound is counted from here, so plays before the tap do not matter.
  const int caught = s.env.audio->count("caught");
  ASSERT_TRUE(s.env.tap(hub::kThiefIcon));
  EXPECT_EQ(s.env.audio->count("caught"), caught + 1);
  EXPECT_FALSE(thief->is_walking);
  EXPECT_EQ(thief->active_view, "side");
  EXPECT_FALSE(thief->random_behaviour);
  EXPECT_NE(s.playing(*thief).find("stop"), std::string::npos) << s.playing(*thief);
  const double x = thief->x();
  s.env.advance(520);
  // The thief can be caught near an end of the world, where the view can't centre him, hence the
  // clamp.
  EXPECT_NEAR(s.env.scroll(), std::clamp(240 - x, 480 - sg::world_width, 0.0), 1e-6);
  s.env.advance(920);
  // 520 + 920 = 1440 ms after the tap; the 120 ms that follow make 1560, the same bounds as for an
  // asking shopper.
  EXPECT_FALSE(s.chosen());
  s.env.advance(120);
  EXPECT_EQ(s.chosen(), 10);
  EXPECT_EQ(thief->x(), x);
  s.env.advance(500);
  EXPECT_EQ(s.env.scene(), "minigame_thief");
}

// The icon can still be tapped after the thief himself has been destroyed. Such a tap must not
// switch the screen off, as no hand-over would come to switch it on again.
TEST(StationTaps, ThiefIconWithTheThiefGoneDoesNothing) {
  Shop s;
  s.w->spawn_bad_boy();
  s.env.advance(1500);
  s.w->destroy_item(hub::kBadBoy);
  ASSERT_TRUE(s.env.tap(hub::kThiefIcon));
  s.env.advance(2000);
  EXPECT_TRUE(s.env.game()->enabled);
  EXPECT_FALSE(s.chosen());
}

TEST(StationTaps, MedalBoardBouncesThenOpensTheMedals) {
  Shop s(480);
  ASSERT_TRUE(s.env.tap("scoreboard"));
  EXPECT_FALSE(s.env.game()->enabled);
  s.env.advance(3000);
  EXPECT_EQ(s.env.scene(), "scene_medals");
}

// The places at rest are noted first, because the test is about the trolleys returning to exactly
// these after single, repeated and overlapping pushes.
TEST(StackAnimations, TwoTrolleyTapsPlayOneRattleAndTheTrolleysNeverDrift) {
  Shop s(0);
  auto t1 = s.w->item("trolley_exit_1");
  auto t5 = s.w->item("trolley_exit_5");
  const double x1 = t1->x(), x5 = t5->x();
  const int rattles = s.env.audio->count("shop_cart_1");
  ASSERT_TRUE(s.env.tap("trolley_exit_3"));
  // The first rattle is still running at 250 ms, so the second tap must start neither a sound nor
  // a push.
  s.env.advance(250);
  ASSERT_TRUE(s.env.tap("trolley_exit_3"));
  EXPECT_EQ(s.env.audio->count("shop_cart_1"), rattles + 1);
  EXPECT_TRUE(s.env.game()->enabled);  // the stacks change nothing else
  s.env.advance(145);                  // trolley 5 pushed at 300 ms, out by 400
  EXPECT_NEAR(t5->x(), x5 + 5, 0.5);
  EXPECT_TRUE(s.w->animation_exit);
  s.env.advance(600);
  EXPECT_FALSE(s.w->animation_exit);
  EXPECT_NEAR(t1->x(), x1, 1e-9);
  EXPECT_NEAR(t5->x(), x5, 1e-9);
  // A push that starts while one is out still comes back to the first place.
  s.w->trolley_animation("exit");
  s.env.advance(50);
  // Clearing the flag by hand lets a second push begin while the first is 50 ms in. It must work
  // from the places at rest; starting from where the trolleys are now would leave them shifted.
  s.w->animation_exit = false;
  s.w->trolley_animation("exit");
  s.env.advance(1200);
  EXPECT_NEAR(t1->x(), x1, 1e-9);
  // One for the two taps together and one for each of the two direct calls.
  EXPECT_EQ(s.env.audio->count("shop_cart_1"), rattles + 3);
}

// Y grows downwards, so a rising basket has a smaller y and a sinking one a larger y. The higher a
// basket lies in the stack, the further it moves.
TEST(StackAnimations, BasketsRiseByTheTableOnATapAndSinkWhenOneIsTaken) {
  Shop s(1760);
  auto b1 = s.w->item("basket_entrance_1");
  auto b3 = s.w->item("basket_entrance_3_back");
  auto b5 = s.w->item("basket_entrance_5");
  const double y1 = b1->y(), y3 = b3->y(), y5 = b5->y();
  ASSERT_TRUE(s.env.tap("basket_entrance_5"));
  EXPECT_TRUE(s.w->animation_basket);
  s.env.advance(208.84);
  EXPECT_NEAR(b3->y(), y3 - 35.36, 0.5);
  // Advances by the rest, so that 312.5 ms have passed since the tap, the moment at which the top
  // basket is 50 units up.
  s.env.advance(312.5 - 208.84);
  EXPECT_NEAR(b5->y(), y5 - 50, 0.5);
  // The lowest basket carries the stack and must not move at all, hence the tight tolerance.
  EXPECT_NEAR(b1->y(), y1, 1e-9);
  s.env.advance(320);
  EXPECT_FALSE(s.w->animation_basket);
  EXPECT_NEAR(b5->y(), y5, 1e-9);
  // A shopper taking a basket: the top one sinks 2 units, the lowest not at all.
  s.w->basket_animation(0.25);
  s.env.advance(100);
  EXPECT_NEAR(b5->y(), y5 + 2, 0.05);
  EXPECT_NEAR(b1->y(), y1, 1e-9);
  s.env.advance(1000);
  EXPECT_FALSE(s.w->animation_basket);
  EXPECT_NEAR(b5->y(), y5, 1e-9);
}

TEST(StationTaps, AStationThatCannotOpenLeavesThePlayableHub) {
  // Station 1's scene is not registered here.
  Shop s(631);
  auto a = s.asking(1);
  s.tap(*a);
  // Past the 1500 ms at which the launcher runs for an asking shopper, so the refusal has already
  // happened.
  s.env.advance(1600);
  EXPECT_FALSE(s.chosen());
  // After the refusal both screen and shopper must be usable again, or the station could not be
  // tapped a second time.
  EXPECT_TRUE(s.env.game()->enabled);
  EXPECT_EQ(a->state, "waiting");
  EXPECT_TRUE(a->crowd.touch_enabled);
  EXPECT_FALSE(a->crowd.stay_still);
  EXPECT_TRUE(a->timers.count("next_action"));  // it has a step of its own again
  // With the shopper and the names gone, the next tap takes the road without a character, which
  // opens after 500 ms; the 600 ms below cover it.
  s.w->destroy_item(a->name);
  s.w->shoppers.clear();
  ASSERT_TRUE(s.env.tap("minigame_icon_1_1"));
  s.env.advance(600);
  EXPECT_TRUE(s.env.game()->enabled);
  // The hub stays on screen after a refusal, so the icon's highlight has to be taken back as well.
  EXPECT_EQ(s.w->item("minigame_icon_1_1_active")->alpha(), 0);
}
