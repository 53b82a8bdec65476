/*
 * Starts the whole application in a test engine and checks the order of the start steps, the
 * routing of keys, the exit alert and the services chosen per flavour. Start-up runs in two halves
 * with a quarter of a second between them, so the tests advance the engine past that before they
 * look at results. Many tests use a fixture that replaces scenes, popups, alerts, volume and exit
 * with recorders through the start hooks. Others use the real device, input and scene modules to
 * prove the same paths without recorders.
 */
#include <gtest/gtest.h>

#include "engine/device/alerts.h"
#include "engine/device/device.h"
#include "engine/input/input.h"
#include "engine/scene/scene.h"
#include "runtime/lib_system_ui.h"
#include "runtime/start.h"
#include "runtime/utils.h"
#include "runtime_env.h"

using runtime::json;
namespace utils = runtime::utils;

namespace {
// A started app whose scene, popup layer, alert and exit are recorded.
struct App : testenv::Fresh {
  // Answers current_scene and is updated by the goto_scene hook. Tests also set it directly to
  // place the app in a scene without a transition.
  std::string scene = "menu";
  // Switches for the two back hooks: whether the scene handles the key itself, and whether an open
  // popup takes it.
  bool scene_has_hook = false, popup_takes = false;
  int scene_hook_calls = 0, popup_calls = 0, exits = 0;
  double volume = 1;
  std::vector<std::string> changes;
  std::vector<std::string> alerts;
  // Kept from the latest alert, so that a test can choose the answer and deliver it later.
  runtime::lib_system_ui::AlertListener alert_listener;
  std::vector<json> key_events;

  // The order matters: the globals are reset, then the recorders are placed, and only then does
  // the app start, so the start steps already meet the recorders.
  explicit App(bool debug = false, bool simulator = false, std::string platform = "Android") {
    runtime::reset_globals();
    auto& h = runtime::start_state().hooks;
    h.current_scene = [this] { return scene; };
    h.scene_back = [this] {
      // Returning false tells the key routing that the scene did not handle the key, and the
      // routing goes on to its own rule.
      if (!scene_has_hook) return false;
      ++scene_hook_calls;
      return true;
    };
    h.popups_back = [this] {
      // Counted even when no popup takes the key, so a test can tell that the popups were asked
      // before the scene.
      ++popup_calls;
      return popup_takes;
    };
    h.goto_scene = [this](const std::string& n, const std::string& e, int t) {
      changes.push_back(n + "/" + e + "/" + std::to_string(t));
      scene = n;
    };
    h.exit_app = [this] { ++exits; };
    h.get_master_volume = [this] { return volume; };
    h.set_master_volume = [this](double v) { volume = v; };
    runtime::lib_system_ui::set_native_alert(
        [this](const std::string& t, const std::string& m, const std::vector<std::string>& b,
               runtime::lib_system_ui::AlertListener l) {
          // Reading the buttons with at makes an alert with fewer than two of them throw.
          alerts.push_back(t + "|" + m + "|" + b.at(0) + "|" + b.at(1));
          alert_listener = std::move(l);
        });
    // The name must match the dispatched event letter for letter, including its double l.
    engine::engine().events().add("keyboard_controll", [this](const json& e) {
      key_events.push_back(e);
      return false;
    });
    runtime::StartOptions o;
    o.env.debug = debug;
    o.env.simulator = simulator;
    o.env.platform_name = platform;
    runtime::start_app(o);
    // 300 ms is past the 250 ms wait, so the second half of the start is done when the constructor
    // returns.
    engine::engine().advance(300);
  }
  ~App() { runtime::reset_globals(); }
  bool key(const std::string& phase, const std::string& k) {
    return runtime::key_listener(phase, k);
  }
};
}  // namespace

TEST(Start, RunsEveryStepInOrderToTheMenu) {
  App app;
  auto& st = runtime::start_state();
  // The list fixes the order as well as the set of steps. The menu comes after popups and effects,
  // and the key listener is last.
  const std::vector<std::string> expect = {
      "status_bar",  "settings", "particles",     "errors",        "random",
      "filters",     "system_ui", "session",      "remote_config", "analytics",
      "banner_policy", "lib_ads", "sounds",       "suffix",        "overlay",
      "popups",      "effects",  "menu",          "ads_panel",   "key_listener"};
  EXPECT_EQ(st.steps, expect);
  EXPECT_EQ(app.changes, std::vector<std::string>{"menu/fade/300"});
  EXPECT_TRUE(app.logged("Xxxxxxxxxxxxx Quintaro 1.43.p - 2026.1 xxxxxxxxxxxxxX"));
  EXPECT_TRUE(utils::fileExists("session.dat"));
  EXPECT_EQ(runtime::globals().session["notifications"], true);
}

TEST(Start, SecondHalfWaitsAQuarterSecondAndSurvivesAFailingStep) {
  testenv::Fresh env;
  runtime::reset_globals();
  auto& st = runtime::start_state();
  int changes = 0;
  // The sound step throws in the second half. The scene change and the key listener come after it
  // and must still happen.
  st.hooks.load_sounds = [] { throw std::runtime_error("no sound device"); };
  st.hooks.goto_scene = [&](const std::string&, const std::string&, int) { ++changes; };
  runtime::start_app({});
  engine::engine().advance(240);
  EXPECT_FALSE(st.second_half_done);
  // The session file is made in the second half, so it cannot exist yet after 240 ms. The next 20
  // ms bring the total to 260.
  EXPECT_FALSE(utils::fileExists("session.dat"));
  engine::engine().advance(20);
  EXPECT_TRUE(st.second_half_done);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(st.key_listener);
  runtime::reset_globals();
}

TEST(Start, BackKeyRouting) {
  // The rows follow the order of the decisions. A blocked state refuses the key, loading text
  // swallows it, then the popups are asked, then the scene. If nobody takes it, the menu shows the
  // exit alert and another scene goes back to the menu. Releasing the back key is consumed without
  // any action.
  struct Case {
    const char* name;
    bool blocked, loading, popup_open, scene_hook;
    std::string scene, phase, key;
    bool consumed;
    int popup_calls, scene_calls;
    std::vector<std::string> changes;
    size_t alerts;
  } cases[] = {
      {"blocked", true, false, false, false, "menu", "down", "back", false, 0, 0, {}, 0},
      {"loading text", false, true, false, false, "scene_game", "down", "back", true, 0, 0, {}, 0},
      {"popup open", false, false, true, true, "scene_game", "down", "back", true, 1, 0, {}, 0},
      {"scene hook", false, false, false, true, "scene_game", "down", "back", true, 1, 1, {}, 0},
      {"other scene", false, false, false, false, "scene_medals", "down", "back", true, 1, 0,
       {"menu/fade/300"}, 0},
      {"menu", false, false, false, false, "menu", "down", "back", true, 1, 0, {}, 1},
      {"key up", false, false, false, false, "scene_game", "up", "back", true, 0, 0, {}, 0},
      {"q on a device", false, false, false, false, "scene_game", "down", "q", false, 0, 0, {}, 0},
      {"other key", false, false, false, false, "scene_game", "down", "a", false, 0, 0, {}, 0},
  };
  for (auto& c : cases) {
    App app;
    // The start has already recorded its own change to the menu, which would hide what the key
    // did.
    app.changes.clear();
    app.scene = c.scene;
    app.scene_has_hook = c.scene_hook;
    app.popup_takes = c.popup_open;
    runtime::globals().KEY_EVENT_BLOCKED = c.blocked;
    utils::show_loading(c.loading);
    EXPECT_EQ(app.key(c.phase, c.key), c.consumed) << c.name;
    EXPECT_EQ(app.popup_calls, c.popup_calls) << c.name;
    EXPECT_EQ(app.scene_hook_calls, c.scene_calls) << c.name;
    EXPECT_EQ(app.changes, c.changes) << c.name;
    EXPECT_EQ(app.alerts.size(), c.alerts) << c.name;
  }
}

TEST(Start, ExitAlertAnswers) {
  // Only a click on the first button, Yes, exits. A cancelled alert carries no index and must
  // count as a refusal.
  struct Case {
    json event;
    int exits;
  } cases[] = {{{{"action", "clicked"}, {"index", 1}}, 1},
               {{{"action", "clicked"}, {"index", 2}}, 0},
               {{{"action", "cancelled"}}, 0}};
  for (auto& c : cases) {
    App app;
    app.key("down", "back");
    ASSERT_EQ(app.alerts, std::vector<std::string>{"Confirmation|Do you really want to exit?|Yes|No"});
    // Starting the app has already applied the mode, so the counter is compared with its value
    // just before the answer.
    int applied = runtime::lib_system_ui::state().applied;
    app.alert_listener(c.event);
    EXPECT_EQ(app.exits, c.exits) << c.event;
    // Every answer puts the immersive mode back.
    EXPECT_EQ(runtime::lib_system_ui::state().applied, applied + 1);
  }
}

TEST(Start, SimulatorAndDebugKeys) {
  {
    App app(false, true);
    // On the simulator q stands in for the back key and raises the exit alert in the menu. Without
    // debug, m does nothing and no key events are sent.
    EXPECT_TRUE(app.key("down", "q"));
    EXPECT_EQ(app.alerts.size(), 1u);
    EXPECT_FALSE(app.key("down", "m"));
    EXPECT_TRUE(app.key_events.empty());
  }
  {
    App app(true, true);
    // The m key toggles the master volume between 0 and 1.
    EXPECT_TRUE(app.key("down", "m"));
    EXPECT_EQ(app.volume, 0);
    EXPECT_TRUE(app.key("down", "m"));
    EXPECT_EQ(app.volume, 1);
    EXPECT_TRUE(app.key("down", "x"));
    EXPECT_FALSE(app.key("up", "x"));
    // Four events: m twice, then x down and x up. The release is reported although the key
    // listener returns false for it.
    ASSERT_EQ(app.key_events.size(), 4u);
    EXPECT_EQ(app.key_events[3], (json{{"name", "keyboard_controll"}, {"phase", "up"}, {"button", "x"}}));
    runtime::globals().KEY_EVENT_BLOCKED = true;
    EXPECT_FALSE(app.key("down", "q"));
    // Blocking is checked before the event is sent, so the count does not grow.
    EXPECT_EQ(app.key_events.size(), 4u);
    EXPECT_TRUE(app.logged("MAIN: KEY_EVENT_BLOCKED"));
  }
  {
    // "back" is the back key on Windows Phone too, but not on iOS.
    App wp(false, false, "WinPhone");
    EXPECT_TRUE(wp.key("down", "back"));
    // Starting this app replaces the hooks placed by wp, so wp must not be used after this line.
    App ios(false, false, "iPhone OS");
    EXPECT_FALSE(ios.key("down", "back"));
  }
}

TEST(Start, ServicesFollowTheFlavour) {
  struct Case {
    std::string flavour;
    bool remote, banner;
  } cases[] = {{"play", true, true}, {"amazon", true, false}, {"huawei", true, false},
               {"velcora", false, false}, {"windows", true, true}};
  for (auto& c : cases) {
    testenv::Fresh env;
    runtime::reset_globals();
    runtime::StartOptions o;
    o.env.targetPlatform = c.flavour;
    // The service checks below read the log, and debug printing depends on this switch.
    o.env.debug = true;
    runtime::start_app(o);
    engine::engine().advance(300);
    // The flavour without remote config is the one whose settings contain disable_remote_config.
    EXPECT_EQ(env.logged("LIB_REMOTE_CONFIG") && env.logged("Download url: "), c.remote) << c.flavour;
    // The banner policy, where it is loaded, installs its check into the utilities.
    EXPECT_EQ(static_cast<bool>(utils::state().check_show_banner), c.banner) << c.flavour;
    EXPECT_TRUE(env.logged("LIB_ADS")) << c.flavour;
    runtime::reset_globals();
  }
}

TEST(Start, ExitAlertThroughTheDevice) {
  testenv::Fresh env;
  runtime::reset_globals();
  runtime::start_app({});
  engine::engine().advance(300);
  EXPECT_TRUE(engine::device::status_bar_hidden());
  EXPECT_EQ(engine::device::system_ui(), "immersiveSticky");
  engine::input().key("back", true);
  auto open = engine::device::open_alerts();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].title, "Confirmation");
  // Takes the immersive mode away by hand, so that finding it again afterwards proves that the
  // answer restored it.
  engine::device::set_system_ui("default");
  ASSERT_TRUE(engine::device::answer_alert(open[0].id, 2));
  engine::engine().advance(50);
  EXPECT_FALSE(engine::device::exit_requested());
  EXPECT_EQ(engine::device::system_ui(), "immersiveSticky");
  // The first alert is closed by its answer, so a second press opens a new one, which is then
  // first in the list.
  engine::input().key("back", true);
  ASSERT_TRUE(engine::device::answer_alert(engine::device::open_alerts().at(0).id, 1));
  engine::engine().advance(50);
  EXPECT_TRUE(engine::device::exit_requested());
  runtime::reset_globals();
}

namespace {
// A scene that also implements BackButtonHandler gets the key itself. The counter belongs to the
// test and must outlive the scene.
struct HookedScene : engine::Scene, runtime::BackButtonHandler {
  int* calls;
  explicit HookedScene(int* c) : calls(c) {}
  void onBackButtonPressed() override { ++*calls; }
};
}  // namespace

TEST(Start, RealScenesEmptyMenuAndBackKey) {
  testenv::Fresh env;
  runtime::reset_globals();
  int hook_calls = 0;
  engine::scenes().register_scene("scene_medals", [] { return std::make_shared<engine::Scene>(); });
  engine::scenes().register_scene("scene_game",
                                  [&] { return std::make_shared<HookedScene>(&hook_calls); });
  runtime::start_app({});
  // 700 ms cover the 250 ms wait and the 300 ms fade. No scene is registered as menu here, and the
  // app still arrives there.
  engine::engine().advance(700);
  EXPECT_EQ(engine::scenes().current_name(), "menu");
  engine::scenes().goto_scene("scene_game");
  engine::engine().advance(400);
  engine::input().key("back", true);
  EXPECT_EQ(hook_calls, 1);
  EXPECT_EQ(engine::scenes().current_name(), "scene_game");
  engine::scenes().goto_scene("scene_medals");
  engine::engine().advance(400);
  // A plain Scene has no back handler, so the key leads to the menu. The release that follows must
  // not count as another press, which would open the exit alert there.
  engine::input().key("back", true);
  engine::input().key("back", false);
  engine::engine().advance(400);
  EXPECT_EQ(engine::scenes().current_name(), "menu");
  EXPECT_TRUE(engine::device::open_alerts().empty());
  runtime::reset_globals();
}

TEST(Start, StartSceneOptionOpensARegisteredSceneElseTheMenu) {
  struct Case {
    const char* asked;
    const char* shown;
  };
  // An empty name is the normal start and logs nothing. An unregistered name also ends in the
  // menu, but leaves a log line that names it.
  for (const Case c : {Case{"", "menu"}, Case{"scene_medals", "scene_medals"},
                       Case{"minigame_nope", "menu"}}) {
    testenv::Fresh env;
    runtime::reset_globals();
    engine::scenes().register_scene("scene_medals", [] { return std::make_shared<engine::Scene>(); });
    runtime::StartOptions o;
    o.start_scene = c.asked;
    runtime::start_app(o);
    engine::engine().advance(700);
    EXPECT_EQ(engine::scenes().current_name(), c.shown) << c.asked;
    EXPECT_EQ(env.logged("no scene named \"minigame_nope\""), std::string(c.asked) == "minigame_nope");
    runtime::reset_globals();
  }
}
