// The shoppers file and the return: the road from the hub into a stand-in minigame, the medals
// scene or the menu and back, and saved files that are damaged.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/files/files.h"
#include "engine/display/text.h"
#include "hub/lib_shoppers.h"
#include "hub/market_items.h"
#include "minigame_standins.h"
#include "hub_env.h"
#include "runtime/utils.h"
#include "shell/lib_medals.h"
#include "shell/lib_popups.h"
#include "shell/shell_wiring.h"

using hub::lib_shoppers::Character;
using nlohmann::json;
namespace sg = hub::scene_game;

namespace {

// The hub with the real frame kit, popups and stand-in minigames; the menu and the medals scene
// are recorders, left by going to the hub as they do.
struct Road {
  // Built before the constructor body runs, so the environment is there when the scenes are
  // registered.
  ShellEnv env;
  Road() {
    hub_test::register_recorder("menu");
    hub_test::register_recorder("scene_medals");
    hub::minigame_standins::register_standins();
    sg::register_scene();
    shell::wire();
  }
  // Changes the scene without a fade and runs one 50 ms step, so that callers can look at the new
  // scene as soon as go() returns.
  void go(const std::string& scene, const json& params = json::object()) {
    engine::scenes().goto_scene(scene, {"", 0, params});
    env.advance(50);
  }
  std::string scene() { return engine::scenes().current_name(); }
  // Null while another scene is current. world() and crowd() allow for that, but scroll() does not
  // and may be called in the hub only.
  sg::HubScene* hub() { return dynamic_cast<sg::HubScene*>(engine::scenes().current()); }
  std::shared_ptr<hub::Market> world() {
    auto g = hub() ? hub()->game() : nullptr;
    return g ? g->market() : nullptr;
  }
  double scroll() { return hub()->game()->view()->scroll_x(); }
  // Keeps the order of the market's name list, which the tests below compare index by index with
  // the saved records. Names whose item is gone or is not a Character are left out.
  std::vector<std::shared_ptr<Character>> crowd() {
    std::vector<std::shared_ptr<Character>> out;
    auto w = world();
    if (!w) return out;
    for (const auto& n : w->shoppers)
      if (auto c = std::dynamic_pointer_cast<Character>(w->item(n))) out.push_back(c);
    return out;
  }
  std::shared_ptr<Character> first_asking() {
    for (auto& c : crowd())
      if (c->state == "waiting") return c;
    return nullptr;
  }
  // A file that can't be loaded becomes the string "unreadable", so it can't pass for the empty
  // object that the hub leaves after reading.
  json file() { return runtime::utils::loadTable(sg::store_file).value_or(json("unreadable")); }
  // Runs the engine in 50 ms steps until done() holds and looks once more after the last step:
  // 1500 ms gives 30 steps and up to 31 checks. A timeout returns false and is left for the caller
  // to assert.
  template <class F>
  bool until(F done, double max_ms = 20000) {
    for (double t = 0; t < max_ms; t += 50) {
      if (done()) return true;
      env.advance(50);
    }
    return done();
  }
  std::string popup() {
    auto p = shell::lib_popups::layer()->popup();
    return p ? p->popup_kind : "";
  }
  // Taps the first asking shopper (the opening slide has centred it) and waits for its game.
  std::shared_ptr<Character> play_with_asking() {
    env.advance(1500);
    auto s = first_asking();
    EXPECT_TRUE(s);
    if (!s) return nullptr;
    const auto at = hub_test::point_on(*s);
    env.h.tap(at.x, at.y);
    // The scene name is looked up before the wait, while the shopper's station is at hand. The
    // returned pointer keeps the character alive, so callers can still read its id after the hub
    // has gone.
    const std::string game = sg::station(*s->crowd.minigame)->scene_name;
    EXPECT_TRUE(until([&] { return scene() == game; }));
    return s;
  }
  // In a stand-in: completes it and takes the finished popup's button, or quits.
  void finish(bool win) {
    env.advance(500);
    if (win) {
      // A fatal assertion leaves this helper but not the test that called it, so callers check
      // HasFatalFailure() right after finish().
      ASSERT_TRUE(env.tap("task"));
      ASSERT_TRUE(until([&] { return popup() == "minigame_finished"; }));
      env.advance(1500);
      ASSERT_TRUE(env.tap("button_close_minigame"));
    } else {
      ASSERT_TRUE(env.tap("button_back"));
      ASSERT_TRUE(until([&] { return popup() == "minigame_quit"; }));
      env.advance(500);
      ASSERT_TRUE(env.tap("button_quit_minigame"));
    }
    // The scene name alone is not enough. The change must be over as well, since callers look at
    // the returned shopper and the screen's state straight away.
    ASSERT_TRUE(until([&] { return scene() == sg::kSceneName && !engine::scenes().changing(); }));
  }
  // "done" marks the shopper who has just played. It soon turns into "leaving", so this has to be
  // asked right after the return; it gives null when nobody came back.
  std::shared_ptr<Character> shopper_at_return() {
    for (auto& c : crowd())
      if (c->state == "done") return c;
    return nullptr;
  }
  // Gives the name of the animation on track 0 of the view now shown, or an empty string if the
  // view, its state or the animation is missing.
  std::string playing(const Character& c) {
    auto v = c.view(c.active_view);
    auto e = v && v->state ? v->state->current(0) : nullptr;
    return e && e->animation() ? e->animation()->name() : "";
  }
};

bool in_walk_band(double x) { return x >= 500 && x <= 1780; }

}  // namespace

TEST(ShoppersFile, HomeThenTheHubAgainStartsAFreshCrowd) {
  for (uint64_t seed : {1, 2, 3, 4}) {
    SCOPED_TRACE(seed);
    Road r;
    // The crowd is drawn when the hub opens, so the seed has to be set before go(). Several seeds
    // cover crowds of three as well as four.
    engine::engine().random().seed(seed);
    r.go(sg::kSceneName);
    r.env.advance(1500);
    ASSERT_TRUE(r.env.tap("button_home"));
    ASSERT_TRUE(r.until([&] { return r.scene() == "menu"; }));
    r.env.advance(500);
    // Going home leaves an empty object, so the next visit has nothing to restore and draws a new
    // crowd.
    EXPECT_EQ(r.file(), json::object());
    r.go(sg::kSceneName);
    auto crowd = r.crowd();
    ASSERT_GE(crowd.size(), 3u);
    ASSERT_LE(crowd.size(), 4u);
    EXPECT_EQ(crowd[0]->state, "waiting");
    EXPECT_EQ(crowd[1]->state, "waiting");
    for (size_t i = 2; i < crowd.size(); ++i) EXPECT_TRUE(in_walk_band(crowd[i]->x()));
    // The screen waits for the opening slide to the first asking shopper.
    EXPECT_FALSE(r.hub()->game()->enabled);
    r.env.advance(1450);
    EXPECT_TRUE(r.hub()->game()->enabled);
    // The first asking shopper is centred unless the world ends first: x 754 would give -514,
    // while an x below 240 is held at 0 and one near the far end at 480 - world_width.
    EXPECT_NEAR(r.scroll(), std::clamp(240 - crowd[0]->x(), 480 - sg::world_width, 0.0), 1e-6);
    // Over a long stay the two asking shoppers must keep waiting and not wander off like the
    // others.
    r.env.advance(13000);
    EXPECT_EQ(crowd[0]->state, "waiting");
    EXPECT_EQ(crowd[1]->state, "waiting");
  }
}

TEST(ShoppersFile, MedalsAndBackFindsTheSameShoppersWhereTheyWere) {
  Road r;
  engine::engine().random().seed(5);
  r.go(sg::kSceneName);
  r.env.advance(20000);  // a newcomer is on its way in
  struct Seen {
    int id;
    std::string state;
    double x;
    std::optional<int> station;
  };
  std::vector<Seen> before;
  for (auto& c : r.crowd()) before.push_back({c->id, c->state, c->x(), c->crowd.minigame});
  ASSERT_GE(before.size(), 4u);
  // The board has to be on screen before a tap can reach it.
  r.hub()->game()->view()->set_position(480);
  ASSERT_TRUE(r.env.tap("scoreboard"));
  ASSERT_TRUE(r.until([&] { return r.scene() == "scene_medals"; }));
  r.env.advance(500);
  // Read while the medals scene is up, because the hub empties the file as soon as it comes back.
  const json saved = r.file();
  ASSERT_TRUE(saved["shoppers"].is_array());
  // Shoppers may be left out of the file, but none may be added.
  EXPECT_LE(saved["shoppers"].size(), before.size());

  r.go(sg::kSceneName);
  // Emptied on reading, so the same crowd can't be restored a second time.
  EXPECT_EQ(r.file(), json::object());
  auto after = r.crowd();
  ASSERT_EQ(after.size(), saved["shoppers"].size());
  for (size_t i = 0; i < after.size(); ++i) {
    const json& rec = saved["shoppers"][i];
    SCOPED_TRACE(rec.dump());
    EXPECT_EQ(after[i]->id, rec["id"]);
    // Restored shoppers other than the asking ones take their first step at once: they may
    // have set out already.
    const std::string state = rec.value("state", "");
    // What is kept depends on the saved state: asking shoppers keep their station and face front,
    // entering ones are placed anew, and the rest come back where they were.
    if (state == "waiting") {
      EXPECT_EQ(after[i]->state, "waiting");
      EXPECT_EQ(after[i]->active_view, "front");
      EXPECT_EQ(after[i]->crowd.minigame, rec["minigame"]);
    } else if (state == "entering") {
      // Someone saved on the way in is put inside with a basket or trolley already taken. The
      // limits are the walk band of 500 to 1780, widened by 10 for a first step.
      EXPECT_TRUE(after[i]->x() > 490 && after[i]->x() < 1790) << after[i]->x();
      EXPECT_NE(after[i]->basket_kind, "none");
    } else {
      // The 10 units leave room for the step that may have begun during the 50 ms in go().
      EXPECT_NEAR(after[i]->x(), rec["x"].get<double>(), 10);
      EXPECT_EQ(after[i]->basket_kind, rec["animation"]);
    }
    EXPECT_TRUE(after[i]->goods_id);
  }
  auto asking = r.first_asking();
  ASSERT_TRUE(asking);
  r.env.advance(1450);
  EXPECT_NEAR(r.scroll(), std::clamp(240 - asking->x(), 480 - sg::world_width, 0.0), 1e-6);
  screenshot("hub_after_medals.png");
}

TEST(ShoppersFile, CompletedOrQuitGameSendsTheShopperOutWithOrWithoutGoods) {
  for (bool win : {true, false}) {
    SCOPED_TRACE(win ? "completed" : "quit");
    Road r;
    engine::engine().random().seed(9);
    r.go(sg::kSceneName);
    auto played = r.play_with_asking();
    ASSERT_TRUE(played);
    // Copied now, because the shopper who returns is made anew from the file and can be compared
    // by value only.
    const int id = played->id;
    const auto skin = *played->skin_params;
    const std::string game = r.scene();
    const json saved = r.file();
    ASSERT_TRUE(saved["shoppers"].is_array());
    int active = 0;
    // Each comparison adds 0 or 1. Exactly one record may be active, as that record decides who
    // walks out on the return.
    for (const auto& rec : saved["shoppers"]) active += rec.value("state", "") == "active";
    EXPECT_EQ(active, 1);
    r.finish(win);
    ASSERT_FALSE(HasFatalFailure());

    // The player's shopper appears at x 400, near the exit at 330 on which the view is centred,
    // and carries goods after a win but not after a quit.
    auto s = r.shopper_at_return();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->id, id);
    EXPECT_EQ(s->skin_params->top, skin.top);
    EXPECT_EQ(s->x(), 400);
    EXPECT_EQ(s->direction, -1);
    EXPECT_EQ(static_cast<bool>(s->goods_id), win);
    EXPECT_NEAR(r.scroll(), 240 - 330, 1e-9);
    EXPECT_TRUE(r.hub()->game()->enabled);
    EXPECT_EQ(r.hub()->visit().rate_after_win, win);
    EXPECT_EQ(shell::lib_medals::count_of(game), win ? 1 : 0);
    ASSERT_TRUE(r.until([&] { return s->state == "leaving"; }, 1500));
    const std::string anim = r.playing(*s);
    // The walk out is chosen by the result: the animation name holds "win" after a completed game
    // and "los" after a quit.
    EXPECT_NE(anim.find(win ? "win" : "los"), std::string::npos) << anim;
    // A star flies from the door to the game's medal on the board.
    auto board = r.world()->scoreboard();
    r.env.advance(200);
    // After 200 ms the star is still in flight, so it can be found as an item of the board. A quit
    // must not send one.
    EXPECT_EQ(static_cast<bool>(board->item("medal_star")), win);
    if (win) {
      r.env.advance(500);  // "+1" rises over the medal
      screenshot("hub_return_win.png");
    }
    // The shopper must also reach the end of the way out and be destroyed, not stay behind in the
    // shop.
    ASSERT_TRUE(r.until([&] { return s->is_destroyed(); }, 30000));
  }
}

TEST(ShoppersFile, StationTappedWithNobodyNearBringsTheGamesCharacterBack) {
  Road r;
  engine::engine().random().seed(4);
  r.go(sg::kSceneName);
  r.env.advance(1500);
  // crowd() returns its own list, so items can be destroyed while it is walked through. The 40
  // units clear more than the 30 within which a tapped station takes a passing shopper.
  auto w = r.world();
  // The toys station, with everybody taken away from it.
  for (auto& c : r.crowd())
    if (c->crowd.minigame == 9 || std::abs(c->x() - 1656) < 40) w->destroy_item(c->name);
  // Names without an item are dropped as well, so that the list and the items agree before the
  // tap.
  w->shoppers.erase(std::remove_if(w->shoppers.begin(), w->shoppers.end(),
                                   [&](const std::string& n) { return !w->item(n); }),
                    w->shoppers.end());
  r.hub()->game()->view()->set_position(1656);
  ASSERT_TRUE(r.env.tap("minigame_icon_9_1"));
  ASSERT_TRUE(r.until([&] { return r.scene() == "minigame_toys"; }));
  auto* shown = dynamic_cast<engine::Text*>(r.env.find("character").get());
  ASSERT_TRUE(shown);
  const int id = std::stoi(shown->text().substr(std::string("character_id ").size()));
  r.finish(true);
  ASSERT_FALSE(HasFatalFailure());
  auto s = r.shopper_at_return();
  ASSERT_TRUE(s);
  // There was no active shopper to restore, so one is made with the id that the minigame reported,
  // in lane 1 and with goods for the win.
  EXPECT_EQ(s->id, id);
  EXPECT_EQ(s->x(), 400);
  EXPECT_EQ(s->crowd.lane, 1);
  EXPECT_TRUE(s->goods_id);
}

TEST(ShoppersFile, BackFromTheThiefNobodyWalksOutAndTheNextThiefComesAfterAThreeMinuteWait) {
  Road r;
  engine::engine().random().seed(6);
  r.go(sg::kSceneName);
  r.env.advance(1500);
  // Sent directly, so the test does not depend on when the thief clock would have fired.
  r.world()->spawn_bad_boy();
  r.env.advance(1500);
  ASSERT_TRUE(r.env.tap(hub::kThiefIcon));
  ASSERT_TRUE(r.until([&] { return r.scene() == "minigame_thief"; }));
  r.finish(true);
  ASSERT_FALSE(HasFatalFailure());
  const double back = engine::engine().epoch_seconds();
  // The thief is not a shopper of the crowd, so no one is marked "done", though the win still
  // earns a medal and counts for the rate dialog.
  EXPECT_FALSE(r.shopper_at_return());
  EXPECT_NEAR(r.scroll(), 240 - 330, 1e-9);
  EXPECT_EQ(shell::lib_medals::count_of("minigame_thief"), 1);
  EXPECT_TRUE(r.hub()->visit().rate_after_win);
  // The wait is counted from the return. The session holds whole seconds, hence the floor and the
  // tolerance of one.
  ASSERT_TRUE(runtime::globals().session["last_bad_boy_time"].is_number());
  EXPECT_NEAR(runtime::globals().session["last_bad_boy_time"].get<double>(), std::floor(back), 1);
  // 184 seconds after the return he must still be away, and at 184 + 7 = 191 he must be there: the
  // three minutes and a little more.
  r.env.advance(184000);
  EXPECT_FALSE(r.world()->item(hub::kBadBoy));
  r.env.advance(7000);
  EXPECT_TRUE(r.world()->item(hub::kBadBoy));
}

TEST(ShoppersFile, DamagedFilesKeepTheirValidRecordsAndAreEmptied) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<int> kept;  // ids of the first shoppers made from the file
  };
  // In "bad records" the string and the ids 42 and 2.5 are dropped. Id 3 stays though its top 9 is
  // out of range, id 4 stays though its other fields are all unusable, and the second id 3 is
  // dropped as a duplicate, which leaves {3, 4}.
  const std::vector<Case> cases = {
      {"not JSON", "{\"shoppers\": [", {}},
      {"a list", "[]", {}},
      {"shoppers an object", R"({"shoppers": {"id": 3}})", {}},
      {"bad records", R"({"shoppers": ["x", {"id": 42}, {"id": 2.5}, {"id": 3, "skin": {"top": 9}},
          {"id": 4, "lane": 7, "x": "abc", "goods_id": 0, "animation": "car", "minigame": 12,
           "state": "flying"}, {"id": 3}]})",
       {3, 4}},
      {"two active", R"({"shoppers": [{"id": 1, "state": "active", "x": 900, "lane": 2},
          {"id": 2, "state": "active", "x": 1200, "lane": 3, "animation": "basket"}]})",
       {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Road r;
    {
      // Written after Road is set up and before the hub opens. The inner block closes the stream,
      // so the text is on disk when the hub reads it.
      std::ofstream out(*engine::files::path_in(engine::files::Base::Documents, sg::store_file));
      out << c.text;
    }
    r.go(sg::kSceneName);
    ASSERT_EQ(r.scene(), sg::kSceneName);
    EXPECT_EQ(r.file(), json::object());
    auto crowd = r.crowd();
    // Kept records come first and in file order; new shoppers fill the crowd up to at least three,
    // even when nothing in the file could be used.
    ASSERT_GE(crowd.size(), std::max<size_t>(3, c.kept.size()));
    for (size_t i = 0; i < c.kept.size(); ++i) EXPECT_EQ(crowd[i]->id, c.kept[i]);
    // Wrong fields must be replaced and not carried over, so every shopper, restored or new, is
    // held to the same ranges. Goods may be missing, but a given id lies in 1 to 7.
    for (auto& s : crowd) {
      ASSERT_TRUE(s->skin_params);
      EXPECT_GE(*s->skin_params->top, 1);
      EXPECT_LE(*s->skin_params->top, 5);
      ASSERT_TRUE(s->crowd.lane);
      EXPECT_GE(*s->crowd.lane, 1);
      EXPECT_LE(*s->crowd.lane, 3);
      EXPECT_TRUE(s->basket_kind == "basket" || s->basket_kind == "trolley");
      EXPECT_TRUE(s->x() >= 0 && s->x() <= sg::world_width);
      if (s->goods_id) {
        EXPECT_TRUE(*s->goods_id >= 1 && *s->goods_id <= 7);
      }
    }
    if (std::string(c.name) == "two active") {
      // Only the first is the shopper who played; the other stays as an ordinary one.
      EXPECT_EQ(crowd[0]->state, "done");
      EXPECT_EQ(crowd[0]->x(), 400);
      // go() passed no success, so the return counts like a quit and brings no goods.
      EXPECT_FALSE(crowd[0]->goods_id);
      EXPECT_NE(crowd[1]->state, "done");
      EXPECT_NEAR(crowd[1]->x(), 1200, 10);  // it has set out already
      EXPECT_NEAR(r.scroll(), 240 - 330, 1e-9);
    }
    // The repaired crowd must also get through its first steps, where a bad value that slipped in
    // would be used.
    r.env.advance(3000);
  }
}
