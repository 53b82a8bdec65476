// The scene glue's mends: the entry parameters as the game sees them, one completion per visit,
// a completion against a pending quit, and a quit that wins the race against the ending fade.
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
namespace li = shell::lib_interface;
namespace lm = shell::lib_medals;

namespace {

// Each comparison adds 0 or 1, so quit popups kept in the same record are left out of the sum.
int finished_popups(const FrameEnv& env) {
  int n = 0;
  for (const auto& p : env.popups) n += p.kind == "minigame_finished";
  return n;
}
// Reads the count from the file rather than through the medal store. A missing table, scene or
// "cnt" gives 0; the table is tested first because it is dereferenced right after.
int saved_count(const std::string& scene) {
  auto saved = runtime::utils::loadTable(lm::kDataFile);
  return saved && saved->contains(scene) ? (*saved)[scene].value("cnt", 0) : 0;
}

}  // namespace

TEST(MinigameGlue, EntryCharacterIdIsAWholeNumberFromOneToTen) {
  FrameEnv env;
  // A fixed seed makes the engine's random numbers the same on each run.
  engine::engine().random().seed(5);
  const json absent = json::object();
  const json ids[] = {nullptr, 0, 11, "3", 3.5, 7, 7.0};
  std::vector<json> entries = {absent};
  for (const auto& id : ids) entries.push_back({{"character_id", id}});
  for (const auto& entry : entries) {
    // Json numbers compare by value across integer and float, so both 7 and 7.0 count as kept,
    // while null, 0, 11, "3", 3.5 and the absent id do not. The key is looked for first because
    // indexing a const json needs it to exist.
    const bool kept = entry.contains("character_id") && entry["character_id"] == 7;
    json drawn = shell::entry_params(entry, true);
    // Checked for kept ids too: 7.0 goes in as a float and has to come out as an integer.
    ASSERT_TRUE(drawn["character_id"].is_number_integer()) << entry;
    if (kept) {
      EXPECT_EQ(drawn["character_id"], 7) << entry;
    } else {
      EXPECT_GE(drawn["character_id"].get<int>(), 1) << entry;
      EXPECT_LE(drawn["character_id"].get<int>(), 10) << entry;
    }
    // The thief draws nobody: what is not a character stays absent.
    json thief = shell::entry_params(entry, false);
    if (kept)
      EXPECT_EQ(thief["character_id"], 7) << entry;
    else
      EXPECT_FALSE(thief.contains("character_id")) << entry;
  }
  // Parameters that are not an object at all are treated like empty ones, and a character is still
  // drawn.
  EXPECT_TRUE(shell::entry_params(json::array(), true)["character_id"].is_number_integer());
}

TEST(MinigameGlue, EntrySkinMustBeAnObjectAndSceneAMinigame) {
  {
    FrameEnv env;
    const json skin = {{"eyes", 1}, {"top", 2}, {"bottom", 3}};
    EXPECT_EQ(shell::entry_params({{"character_skin", skin}}, true)["character_skin"], skin);
    // A skin of the wrong type is dropped with its key, not replaced by null.
    for (const json& bad : {json("red"), json(4), json::array()})
      EXPECT_FALSE(shell::entry_params({{"character_skin", bad}}, true).contains("character_skin"));
  }

  struct Case {
    json scene;
    json returned;  // the scene the cashier hands back
  };
  // The cashier hands back the scene it was given only if that names a minigame. "menu" is a
  // string but no minigame and 5 is no string, so both fall back to the cashier's own name.
  const Case cases[] = {{"minigame_fish", "minigame_fish"},
                        {"menu", "minigame_cashier"},
                        {5, "minigame_cashier"}};
  for (const auto& c : cases) {
    FrameEnv env;
    shell::MinigameSceneDef def;
    def.name = "minigame_cashier";
    def.is_cashier = true;
    frame_test::register_test_minigame(def);
    env.open("minigame_cashier", {{"character_id", 2}, {"scene", c.scene}});
    minigame()->onBackButtonPressed();
    env.advance(500);
    env.popups.at(0).callbacks.quit_callback();
    env.advance(400);
    ASSERT_EQ(env.hub.visits.size(), 1u) << c.scene;
    EXPECT_EQ(env.hub.visits[0]["scene"], c.returned) << c.scene;
  }
}

// The three completions fall at 0, 600 and 1400 ms: the first starts the ending, the second comes
// before the count at about 1200 ms, and the third when the finished popup is already open.
TEST(MinigameGlue, SecondCompletionOfAVisitDoesNothing) {
  FrameEnv env;
  runtime::globals().mivoka_settings["debug"] = true;
  frame_test::register_test_minigame("minigame_fish");
  env.open("minigame_fish");
  auto g = game();
  g->finished_text = "FISH MINIGAME FINISHED";
  g->game_completed(true);
  auto screen = g->item("ending_screen");
  env.advance(600);
  g->game_completed(true);
  // The same pointer proves that the second completion did not build the ending screen anew.
  EXPECT_EQ(g->item("ending_screen"), screen);
  env.advance(800);
  g->game_completed(true);
  // Waits past another 1200 ms, so a count or popup started by either late call would have
  // appeared by now.
  env.advance(1300);
  EXPECT_EQ(finished_popups(env), 1);
  EXPECT_EQ(lm::count_of("minigame_fish"), 1);
  EXPECT_EQ(saved_count("minigame_fish"), 1);
  // The log line is checked in two pieces, which leaves open what stands between the brackets.
  EXPECT_TRUE(env.logged("MINIGAME_FISH ("));
  EXPECT_TRUE(env.logged("): FISH MINIGAME FINISHED"));
}

// Measured from the completion, the quit is answered at 1000 ms and the ending would count at
// about 1200 ms. At 1250 ms the game is still the current scene, so only the pending change can
// hold the count back. The quit wins: no finished popup, no count, and success is false.
TEST(MinigameGlue, QuitAnsweredDuringTheEndingFadeCountsNothing) {
  FrameEnv env;
  runtime::globals().effect_time = 600;  // the fade ends while the change runs
  frame_test::register_test_minigame("minigame_fruits");
  env.open("minigame_fruits", {{"character_id", 3}});
  auto g = game();
  minigame()->onBackButtonPressed();
  env.advance(500);
  ASSERT_EQ(env.popups.size(), 1u);
  g->game_completed(true);
  env.advance(1000);
  // The answer was on its way when the completion closed the question.
  env.popups[0].callbacks.quit_callback();
  ASSERT_TRUE(engine::scenes().changing());
  env.advance(250);  // the ending fade is over, the game is still the current scene
  ASSERT_EQ(engine::scenes().current_name(), "minigame_fruits");
  g->interface()->pop_button("button_home");
  env.advance(600);
  EXPECT_EQ(finished_popups(env), 0);
  EXPECT_EQ(lm::count_of("minigame_fruits"), 0);
  ASSERT_EQ(env.hub.visits.size(), 1u);
  EXPECT_EQ(env.hub.visits[0]["success"], false);
}

TEST(MinigameGlue, CompletionBehindTheQuitPopupIsKept) {
  FrameEnv env;
  frame_test::register_test_minigame("minigame_fish");
  env.open("minigame_fish", {{"character_id", 6}});
  auto g = game();
  env.tap(*g->interface()->button("button_back"));
  env.advance(500);
  ASSERT_EQ(env.popups.size(), 1u);
  EXPECT_FALSE(g->enabled);
  // The game is disabled behind the quit popup at this point, yet the completion must be accepted.
  // It asks for the popup to be closed and enables the game again itself, before any callback of
  // the popup runs.
  g->game_completed(true);
  // Closed as a resume would close it.
  EXPECT_EQ(env.closed, std::vector<std::string>{"minigame_quit"});
  EXPECT_TRUE(g->enabled);
  EXPECT_TRUE(minigame()->is_loaded);
  env.popups[0].callbacks.resume_callback();  // the popup's own close comes late: nothing more
  env.advance(1300);
  // Records are not removed when a popup closes, so index 0 is still the quit popup and the
  // finished one is at index 1.
  ASSERT_EQ(env.popups.size(), 2u);
  EXPECT_EQ(env.popups[1].kind, "minigame_finished");
  EXPECT_EQ(lm::count_of("minigame_fish"), 1);
  env.popups[1].callbacks.callback();
  env.advance(800);
  ASSERT_EQ(env.hub.visits.size(), 1u);
  EXPECT_EQ(env.hub.visits[0]["success"], true);
  EXPECT_EQ(env.hub.visits[0]["character_id"], 6);
}

// Covers both orders: with back_key the completion comes first and the release after it, otherwise
// the button is tapped first and the completion falls before its quit question opens. In both, the
// completion wins.
TEST(MinigameGlue, CloseOrBackKeyEndingAfterTheCompletionAsksNothing) {
  for (bool back_key : {false, true}) {
    FrameEnv env;
    frame_test::register_test_minigame("minigame_cheese");
    env.open("minigame_cheese");
    auto g = game();
    if (back_key) {
      g->game_completed(true);
      // The completion hides the close button, so the release is handed straight to the handler
      // instead of being made by a tap.
      g->interface()->button_handler(li::made_up_release("button_back", true));
    } else {
      env.tap(*g->interface()->button("button_back"));
      env.advance(100);  // within the bounce
      g->game_completed(true);
    }
    // Long enough for both the quit popup, due within 500 ms, and the finished one after 1200 ms.
    // A single record of the finished kind therefore rules the question out.
    env.advance(1300);
    ASSERT_EQ(env.popups.size(), 1u) << back_key;
    EXPECT_EQ(env.popups[0].kind, "minigame_finished") << back_key;
    EXPECT_EQ(lm::count_of("minigame_cheese"), 1) << back_key;
    env.popups[0].callbacks.callback();
    env.advance(800);
    ASSERT_EQ(env.hub.visits.size(), 1u) << back_key;
    EXPECT_EQ(env.hub.visits[0]["success"], true) << back_key;
  }
}
