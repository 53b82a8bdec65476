// The title scene: its items per flavour, the press guard, the start touches of the girl and the
// logo, the privacy road through the gate and the back key in the menu.
#include "shell/menu.h"

#include <gtest/gtest.h>

#include "engine/device/alerts.h"
#include "engine/scene/scene.h"
#include "lib_ads/lib_ads_v2.h"
#include "runtime/start.h"
#include "runtime/utils.h"
#include "shell/parental_gate.h"
#include "shell/popups/shell_env.h"
#include "hub/scene_game.h"

namespace {

// Opens the title scene with the more-games button and the reminder set-up replaced by counters.
// The lambdas capture this and stay in the menu's services, so the env must stay in place while
// the menu can call them.
struct MenuEnv : ShellEnv {
  int more_games_made = 0, reminders = 0;
  explicit MenuEnv(const std::string& flavour = "play") : ShellEnv(flavour) {
    auto& s = shell::menu::services();
    // Set before goto_scene, because the scene asks for its button as it opens and a later
    // replacement would miss that call.
    s.new_crosspromo_button = [this](engine::Group* parent) {
      ++more_games_made;
      return engine::display::new_rect(parent, 420, 280, 88, 83);
    };
    s.notification_init = [this] { ++reminders; };
    shell::menu::register_scene();
    // The hub is registered too, since the start items and the panel ad test change to it.
    hub::scene_game::register_scene();
    engine::scenes().goto_scene("menu", {"", 0, {}});
    advance(20);
  }
  std::string scene() { return engine::scenes().current_name(); }
};

// The flavour decides the privacy button, the more-games button and the letter after the version;
// the strip, the start button and the music toggle are checked alike for each. With "play", an
// app_version of 1.2 would read "1.2.p".
TEST(Menu, FlavourTable) {
  struct Case {
    const char* flavour;
    bool privacy, more_games;
    const char* version_end;
  };
  for (Case c : {Case{"play", true, true, ".p"}, Case{"itunes", true, true, ".i"},
                 Case{"velcora", false, false, ".v"}}) {
    SCOPED_TRACE(c.flavour);
    MenuEnv env(c.flavour);
    EXPECT_EQ(env.scene(), "menu");
    EXPECT_EQ(static_cast<bool>(env.find("privacy")), c.privacy);
    EXPECT_EQ(env.more_games_made, c.more_games ? 1 : 0);
    EXPECT_TRUE(env.find("crosspromo_bg"));
    EXPECT_TRUE(env.find("crosspromo_text"));
    auto version = std::dynamic_pointer_cast<engine::Text>(env.find("version"));
    ASSERT_TRUE(version);
    // The expected version and reminder count come from the settings, so changing those values
    // does not break the test.
    const std::string v = runtime::setting<std::string>("app_version", "");
    EXPECT_EQ(version->text(), v + c.version_end);
    EXPECT_EQ(env.reminders, runtime::setting_true("push_notifications") ? 1 : 0);
    // On a 480 x 320 screen the start button and the music toggle sit where the layout says.
    auto start = env.find("button_start");
    EXPECT_NEAR(start->x(), 190, 1e-6);
    EXPECT_NEAR(start->y(), 164.48, 1e-6);
    auto music = env.find("button_music");
    EXPECT_NEAR(music->x(), 42, 1e-6);
    EXPECT_NEAR(music->y(), 192, 1e-6);
    // The strip's label lies on the strip, below the privacy button, never over it.
    auto label = env.find("crosspromo_text");
    // This is y 279, 41 above the bottom edge of the 320-high screen.
    EXPECT_NEAR(label->y(), 320 + 9 - 50, 1e-6);
    if (auto privacy = env.find("privacy")) {
      // y grows downwards, so the button's largest y must not pass the label's smallest.
      EXPECT_LE(privacy->content_bounds().y_max, label->content_bounds().y_min);
      // The privacy button says what it is: its label lies on the pill, right of the shield.
      auto name = std::dynamic_pointer_cast<engine::Text>(env.find("privacy_label"));
      ASSERT_TRUE(name);
      EXPECT_EQ(name->text(), "Privacy Policy");
      const auto pill = privacy->content_bounds(), text = name->content_bounds();
      // The left 19 units of the pill are kept for the shield; on the right the text stops at
      // least 2 before the edge.
      EXPECT_GE(text.x_min, pill.x_min + 19);
      EXPECT_LE(text.x_max, pill.x_max - 2);
      EXPECT_GE(text.y_min, pill.y_min);
      EXPECT_LE(text.y_max, pill.y_max);
    } else {
      EXPECT_FALSE(env.find("privacy_label"));
    }
    if (std::string(c.flavour) == "play") screenshot("menu.png");
  }
}

TEST(Menu, PressGuardLetsOneStartThroughAfterTheBounce) {
  MenuEnv env;
  ASSERT_TRUE(env.tap("button_start"));
  // Counted after the first tap, so equality below means that the two blocked taps add no click.
  const int clicks = env.clicks();
  env.advance(100);
  ASSERT_TRUE(env.tap("button_start"));
  ASSERT_TRUE(env.tap("logo"));
  EXPECT_EQ(env.clicks(), clicks);
  EXPECT_EQ(env.scene(), "menu");
  env.advance(250);  // the 300 ms bounce has ended: the change runs
  // 350 ms have passed since the first tap; these 400 are for the scene change itself.
  env.advance(400);
  EXPECT_EQ(env.scene(), "scene_game");
}

TEST(Menu, GirlAndLogoStartTheGameWhereverTheTouchEnds) {
  for (const char* how : {"outside", "cancelled"}) {
    SCOPED_TRACE(how);
    MenuEnv env;
    auto girl = env.find("button_start_girl");
    auto c = engine::app::Headless::centre_of(*girl);
    // One touch ends at (5, 5), away from the girl, and the other is cancelled on her; both must
    // start the game.
    if (std::string(how) == "outside") {
      env.h.drag({{c.x, c.y}, {5, 5}}, 50);
    } else {
      engine::input().touch(engine::TouchPhase::Began, 0, c.x, c.y);
      engine::input().touch(engine::TouchPhase::Cancelled, 0, c.x, c.y);
    }
    env.advance(1000);
    EXPECT_EQ(env.scene(), "scene_game");
  }
}

TEST(Menu, MusicToggleFlipsOnTouchDownAndSavesTheSession) {
  MenuEnv env;
  auto music = std::dynamic_pointer_cast<runtime::toggle::Toggle>(env.find("button_music"));
  ASSERT_TRUE(music);
  EXPECT_TRUE(music->state);
  auto c = engine::app::Headless::centre_of(*music);
  engine::input().touch(engine::TouchPhase::Began, 0, c.x, c.y);
  // Read between Began and Ended, which ties the flip to the touch-down and not to the release.
  EXPECT_FALSE(music->state);
  engine::input().touch(engine::TouchPhase::Ended, 0, c.x, c.y);
  env.advance(400);
  EXPECT_EQ(runtime::globals().session["music"], false);
}

TEST(Menu, PrivacyGoesThroughTheGateToTheConfirmAlert) {
  MenuEnv env;
  env.settings()["parental_gate"] = true;
  std::vector<std::string> opened;
  // Records the address in place of opening it; the lambda refers to the local list, so it must
  // not be called after this test.
  runtime::utils::state().open_url = [&](const std::string& u) { opened.push_back(u); };
  auto privacy = env.find("privacy");
  auto c = engine::app::Headless::centre_of(*privacy);
  // It acts when the touch begins.
  engine::input().touch(engine::TouchPhase::Began, 0, c.x, c.y);
  auto gate = shell::parental_gate::open_dialog();
  ASSERT_TRUE(gate);
  engine::input().touch(engine::TouchPhase::Ended, 0, c.x, c.y);
  // The keypad's buttons are named by digit: a sum of 47 taps button_4, then button_7.
  for (char d : std::to_string(gate->sum.s)) ASSERT_TRUE(env.tap(std::string("button_") + d));
  ASSERT_TRUE(env.tap("continue"));
  // The gate waits about a second after a right answer before it runs its action, so the alert is
  // looked for after 1100 ms.
  env.advance(1100);
  auto alerts = engine::device::open_alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].title, "Confirm");
  EXPECT_EQ(alerts[0].buttons, (std::vector<std::string>{"No", "Yes"}));
  // Buttons are counted from 1, so 2 answers "Yes".
  engine::device::answer_alert(alerts[0].id, 2);
  env.advance(50);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], shell::menu::privacy_policy_url());
  // Searching backwards from position 0 can match just the start of the string, so this is a
  // prefix check.
  EXPECT_EQ(opened[0].rfind("https://", 0), 0u);
}

TEST(Menu, BackKeyClosesAPopupFirstThenAsksToExit) {
  MenuEnv env;
  // A reference to the shared start state: the platform and hooks set here are what key_listener
  // reads below.
  auto& st = runtime::start_state();
  st.options.env.platform_name = "Android";
  st.key_listener = true;
  // Gives the popup layer the first say; true means it took the key, and then no exit alert
  // appears.
  st.hooks.popups_back = [] { return shell::lib_popups::on_back_button_pressed(); };
  st.hooks.current_scene = [] { return engine::scenes().current_name(); };
  shell::lib_popups::show_popup("rate_dialog", {});
  env.advance(400);
  EXPECT_TRUE(runtime::key_listener("down", "back"));
  // Time for the close button's bounce and the popup's removal. The second key press needs the
  // popup gone to reach the exit question.
  env.advance(400);
  EXPECT_FALSE(shell::lib_popups::layer()->popup());
  EXPECT_TRUE(engine::device::open_alerts().empty());
  EXPECT_TRUE(runtime::key_listener("down", "back"));
  env.advance(50);
  auto alerts = engine::device::open_alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].title, "Confirmation");
  EXPECT_EQ(alerts[0].message, "Do you really want to exit?");
}

}  // namespace

namespace {
// The core with its panel calls recorded instead of walked.
struct PanelCalls : lib_ads::LibAdsV2 {
  std::vector<std::string> calls;
  // A missing value and false are both recorded as "on"; only true gives "off".
  bool show_panel(std::optional<bool> hide, bool) override {
    calls.push_back(std::string("show:") + (hide.value_or(false) ? "off" : "on"));
    return true;
  }
  void hide_panel(bool) override { calls.push_back("hide"); }
};
}  // namespace

// Each visit to the hub must show the panel once and hide it once on leaving. The flag set here
// turns the first show into "off" and is used up by it, so the second visit shows "on".
TEST(StandInHub, ShowsThePanelAdWhileOnScreenUnlessTheLastInterstitialSaidNo) {
  MenuEnv env;
  auto ads = std::make_shared<PanelCalls>();
  runtime::globals().lib_ads = ads;
  ads->panel_disabled_on_next_show = true;
  for (int visit = 0; visit < 2; ++visit) {
    engine::scenes().goto_scene("scene_game", {"", 0, {}});
    env.advance(20);
    engine::scenes().goto_scene("menu", {"", 0, {}});
    env.advance(20);
  }
  EXPECT_EQ(ads->calls, (std::vector<std::string>{"show:off", "hide", "show:on", "hide"}));
  EXPECT_FALSE(ads->panel_disabled_on_next_show);
  // Takes the recorder out of the globals, so it does not stay installed after this test.
  runtime::globals().lib_ads.reset();
}
