// The road of one minigame through the frame kit, on the manual clock: completion, the count,
// the finished popup and the way back; the quit road; the back key; the scene table.
#include <gtest/gtest.h>

#include "frame_env.h"
#include "runtime/utils.h"
#include "shell/lib_medals.h"
#include "shell/minigame_scene.h"
#include "test_minigame.h"

using frame_test::FrameEnv;
using frame_test::game;
using frame_test::minigame;
using nlohmann::json;
namespace lm = shell::lib_medals;

// Two completions are stored beforehand, so the one made here is the third, the count at which
// bronze begins. The popup can show one new medal only if the count was raised before it opened.
TEST(MinigameFrame, CompletionCountsBeforeTheFinishedPopupAndReturnsWithSuccess) {
  FrameEnv env;
  frame_test::register_test_minigame("minigame_cheese", true);
  lm::add_score("minigame_cheese", 2);
  // What the popup shows when it is built: the medals of the scene as they stand then.
  int medals_in_popup = -1;
  // The hook runs inside the opener, just after the popup is recorded, so the block is built from
  // the counts of that very moment. The counter starts at -1 to tell a hook that never ran from a
  // block without medals.
  env.on_popup = [&](const frame_test::PopupRecord&) {
    auto block = lm::new_medals_block({{}, "minigame_cheese", true, 0, 0, nullptr});
    medals_in_popup = static_cast<int>(block->new_medals.size());
    block->destroy();
  };
  json skin = {{"eyes", 1}, {"top", 2}, {"bottom", 3}};
  env.open("minigame_cheese", {{"character_id", 4}, {"character_skin", skin}});
  auto g = game();
  ASSERT_TRUE(g);
  EXPECT_TRUE(g->enabled);
  ASSERT_TRUE(g->interface());
  EXPECT_TRUE(g->interface()->button("button_back")->is_visible());
  EXPECT_FALSE(g->interface()->button("button_home")->is_visible());

  // The waits below run from this tap: after 1150 ms the count must still be 2, and after 1250 ms
  // it must be 3, with the popup open.
  env.tap(*g->item("task"));  // t
  EXPECT_EQ(g->success, true);
  ASSERT_TRUE(g->item("ending_screen"));
  // Keys stay blocked from the completion until the finished popup opens; the same flag is checked
  // to be false once the popup is recorded.
  EXPECT_TRUE(runtime::globals().KEY_EVENT_BLOCKED);
  EXPECT_FALSE(g->interface()->button("button_back")->is_visible());
  // The ending screen lies under the corner buttons and the progress bar.
  auto top = g->layer("interface");
  EXPECT_EQ(top->index_of(g->item("ending_screen").get()), 0);

  env.advance(1150);
  EXPECT_EQ(lm::count_of("minigame_cheese"), 2);
  EXPECT_TRUE(env.popups.empty());
  env.advance(100);  // past t + 1200
  EXPECT_EQ(lm::count_of("minigame_cheese"), 3);
  ASSERT_EQ(env.popups.size(), 1u);
  EXPECT_EQ(env.popups[0].kind, "minigame_finished");
  EXPECT_EQ(medals_in_popup, 1);  // the third completion shows bronze
  EXPECT_FALSE(runtime::globals().KEY_EVENT_BLOCKED);
  // The count must be in the saved file by the time the popup is open, not only in what count_of
  // returns.
  auto saved = runtime::utils::loadTable(lm::kDataFile);
  EXPECT_EQ((*saved)["minigame_cheese"]["cnt"], 3);

  // The popup is only a record here, so calling its callback stands for the player closing it. The
  // game is disabled at once, while the way to the hub needs the wait that follows.
  env.popups[0].callbacks.callback();  // the popup closes
  EXPECT_FALSE(g->enabled);
  env.advance(800);
  ASSERT_EQ(env.hub.visits.size(), 1u);
  // The whole object is compared, so an extra or a missing key fails too. The skin comes back as
  // null although the visit was opened with one, while the character id comes back unchanged.
  EXPECT_EQ(env.hub.visits[0],
            json({{"success", true}, {"character_id", 4}, {"character_skin", nullptr},
                  {"scene", "minigame_cheese"}}));
  EXPECT_EQ(engine::scenes().current_name(), "scene_game");
}

// Both answers of the ad stub lead to the hub in the same way. The answer shows only in
// notifications_init_blocked, which has to equal it.
TEST(MinigameFrame, QuitRoadAsksAndOffersAnInterstitial) {
  for (bool shown : {true, false}) {
    FrameEnv env;
    auto ads = env.install_ads(shown);
    frame_test::register_test_minigame("minigame_fish");
    env.open("minigame_fish", {{"character_id", 7}});
    auto g = game();
    env.tap(*g->interface()->button("button_back"));
    // The tap disables the game and its corner buttons at once, but the popup opens only some time
    // later, within the 500 ms waited below.
    EXPECT_FALSE(g->enabled);
    EXPECT_FALSE(g->interface()->enabled);
    EXPECT_TRUE(env.popups.empty());
    env.advance(500);
    ASSERT_EQ(env.popups.size(), 1u);
    EXPECT_EQ(env.popups[0].kind, "minigame_quit");
    env.popups[0].callbacks.quit_callback();
    // Comparing with a list of one element also proves that the interstitial was asked for just
    // once.
    EXPECT_EQ(ads->asked, std::vector<std::string>{"minigame_exit"});
    EXPECT_EQ(runtime::globals().notifications_init_blocked, shown);
    env.advance(400);
    ASSERT_EQ(env.hub.visits.size(), 1u);
    EXPECT_EQ(env.hub.visits[0]["success"], false);
    EXPECT_EQ(env.hub.visits[0]["character_id"], 7);
    EXPECT_EQ(env.hub.visits[0]["scene"], "minigame_fish");
  }
}

TEST(MinigameFrame, ResumeGivesTheGameAndTheBackKeyBack) {
  FrameEnv env;
  frame_test::register_test_minigame("minigame_toys");
  env.open("minigame_toys");
  auto g = game();
  minigame()->onBackButtonPressed();
  // The second press comes while the first is handled: nothing.
  minigame()->onBackButtonPressed();
  env.advance(500);
  ASSERT_EQ(env.popups.size(), 1u);
  env.popups[0].callbacks.resume_callback();
  EXPECT_TRUE(g->enabled);
  EXPECT_TRUE(g->interface()->enabled);
  EXPECT_TRUE(minigame()->is_loaded);
  // After the resume a new press has to ask again: the popups ever opened go from 1 to 2, so the
  // guard that swallowed the double press was released.
  minigame()->onBackButtonPressed();
  env.advance(500);
  EXPECT_EQ(env.popups.size(), 2u);
  EXPECT_TRUE(env.hub.visits.empty());
}

TEST(MinigameFrame, BackKeyIsIgnoredDuringTheIncomingFade) {
  FrameEnv env;
  frame_test::register_test_minigame("minigame_bakery");
  // The scene is entered without env.open, which would wait 400 ms and so pass the fade. The press
  // below falls 100 ms into a fade of 300 ms.
  engine::scenes().goto_scene("minigame_bakery", {"fade", 300, json::object()});
  env.advance(100);
  ASSERT_TRUE(minigame());
  minigame()->onBackButtonPressed();
  // This wait is longer than the 500 ms in which the quit popup opens elsewhere, so a press that
  // was merely postponed until after the fade would show up here.
  env.advance(600);
  EXPECT_TRUE(env.popups.empty());
  EXPECT_TRUE(minigame()->is_loaded);
}

TEST(MinigameFrame, CancelledTouchOnACornerButtonOnlyReleasesIt) {
  FrameEnv env;
  frame_test::register_test_minigame("minigame_fruits");
  env.open("minigame_fruits");
  auto g = game();
  auto b = g->interface()->button("button_back");
  auto c = engine::app::Headless::centre_of(*b);
  // The two phases are sent by hand at the button's centre, so the position of the touch cannot be
  // the reason why no quit follows.
  engine::input().touch(engine::TouchPhase::Began, 0, c.x, c.y);
  engine::input().touch(engine::TouchPhase::Cancelled, 0, c.x, c.y);
  env.advance(400);
  EXPECT_TRUE(g->enabled);
  EXPECT_TRUE(env.popups.empty());
  EXPECT_EQ(engine::input().focus(0), nullptr);
}

TEST(MinigameFrame, SceneTableDrawsACharacterExceptForTheThief) {
  struct Case {
    const char* scene;
    json params;
    bool expect_id;
    // An empty id together with expect_id set means that a character is drawn: its value is not
    // known beforehand, so only the range from 1 to 10 is checked.
    std::optional<int> id;
  };
  const Case cases[] = {
      {"minigame_cheese", json::object(), true, std::nullopt},
      {"minigame_cheese", {{"character_id", 9}}, true, 9},
      {"minigame_thief", json::object(), false, std::nullopt},
      {"minigame_thief", {{"character_id", 3}}, true, 3},
  };
  for (const auto& c : cases) {
    FrameEnv env;
    frame_test::register_test_minigame(c.scene, true);
    env.open(c.scene, c.params);
    auto g = game();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->character_id.has_value(), c.expect_id) << c.scene;
    if (c.id) {
      EXPECT_EQ(*g->character_id, *c.id);
    }
    if (g->character_id) {
      EXPECT_GE(*g->character_id, 1);
      EXPECT_LE(*g->character_id, 10);
    }
    // The progress bar sits at the left edge, the thief's higher up.
    auto bar = g->progress();
    ASSERT_TRUE(bar);
    EXPECT_DOUBLE_EQ(bar->y(), std::string(c.scene) == "minigame_thief" ? 110 : 160);
    minigame()->onBackButtonPressed();
    env.advance(500);
    // at() throws when no popup was recorded, which fails the test instead of reading past the end
    // of the list.
    env.popups.at(0).callbacks.quit_callback();
    env.advance(400);
    ASSERT_EQ(env.hub.visits.size(), 1u);
    // The hub must get the very id the game played with, drawn or given. For the thief without
    // one, null is expected; indexing a missing key of this non-const json also yields null, so an
    // absent key passes as well.
    if (c.expect_id)
      EXPECT_EQ(env.hub.visits[0]["character_id"], *g->character_id);
    else
      EXPECT_TRUE(env.hub.visits[0]["character_id"].is_null());
  }
}

TEST(MinigameFrame, FinishedPopupOutlivingTheGameDoesNothing) {
  FrameEnv env;
  frame_test::register_test_minigame("minigame_hidden");
  env.open("minigame_hidden");
  game()->game_completed(true);
  env.advance(1300);
  ASSERT_EQ(env.popups.size(), 1u);
  // The callback is copied out so that it can be called after the scene has changed, as a popup
  // still on screen would do.
  auto cb = env.popups[0].callbacks.callback;
  // This change, without an effect, makes the first hub visit. The late callback must not start
  // another, so the count of visits stays at 1 even after 800 ms, long enough for a normal return.
  engine::scenes().goto_scene("scene_game", {"", 0, json::object()});
  env.advance(50);
  cb();
  env.advance(800);
  EXPECT_EQ(env.hub.visits.size(), 1u);
}
