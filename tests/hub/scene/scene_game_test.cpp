// The hub scene: its screen, the back key, the launcher, the ad panel and the rate dialog.
#include <gtest/gtest.h>

#include "hub/lib_shoppers.h"
#include "hub_env.h"
#include "runtime/database.h"
#include "runtime/utils.h"
#include "shell/lib_interface.h"
#include "shell/lib_popups.h"

using hub_test::HubEnv;
using hub_test::visits;
using nlohmann::json;

namespace {

// A shopper asking at a station, as the crowd leaves it for the launcher.
std::shared_ptr<hub::lib_shoppers::Character> asking_shopper(HubEnv& env, int id, int station) {
  hub::lib_shoppers::CharacterParams p;
  p.id = id;
  p.skin = {2, 3, 4};
  p.group = env.game()->layer("front").get();
  auto c = hub::lib_shoppers::new_character(p);
  // The launcher picks the minigame by crowd.minigame, and "waiting" is the state of a shopper who
  // asks. Both are set by hand because this character does not come from the crowd.
  c->crowd.minigame = station;
  c->crowd.stay_still = true;
  c->state = "waiting";
  return c;
}

// The launcher tells a prop by the "kind" in its data, so a bare group with no parent stands in
// for the real board.
std::shared_ptr<engine::DisplayObject> prop(const json& data) {
  auto o = engine::display::new_group(nullptr);
  o->data = data;
  return o;
}

}  // namespace

TEST(HubScene, ScreenHasTheHomeButtonAndTheViewAtTheExit) {
  HubEnv env;
  // The last argument false hands the screen over while its opening slide still runs, so enabled
  // can be seen false first and true once kOpeningSlide has passed.
  env.open(json::object(), 0, false);
  ASSERT_EQ(env.scene(), "scene_game");
  auto home = env.find("button_home");
  ASSERT_TRUE(home);
  EXPECT_NEAR(home->x(), 30, 1e-9);
  EXPECT_NEAR(home->y(), runtime::utils::calcY(30), 1e-9);
  EXPECT_TRUE(home->is_visible());
  ASSERT_TRUE(env.view());
  EXPECT_NEAR(env.view()->y(), 160, 1e-9);
  // Scroll is the offset of the world, 240 (half of the 480-unit screen) less the world x in the
  // middle, so here it is -90.
  EXPECT_NEAR(env.scroll(), 240 - 330, 1e-9);  // world x 330 centred
  // Until its opening slide to a shopper has ended.
  EXPECT_FALSE(env.game()->enabled);
  env.advance(HubEnv::kOpeningSlide);
  EXPECT_TRUE(env.game()->enabled);
}

TEST(HubScene, CrossPromotionIconOnlyInTheVerticalLayout) {
  struct Case {
    const char* direction;
    json show;
    bool icon;
  };
  // A null value means the setting is absent, which must behave like true. The horizontal case has
  // it true and still expects no icon, so the direction decides first.
  for (const Case& c : {Case{"vertical", json(), true}, Case{"vertical", json(true), true},
                        Case{"vertical", json(false), false}, Case{"horizontal", json(true), false}}) {
    SCOPED_TRACE(std::string(c.direction) + " " + c.show.dump());
    HubEnv env;
    env.settings()["ui_direction"] = c.direction;
    if (c.show.is_null())
      env.settings().erase("show_crosspromo_icon");
    else
      env.settings()["show_crosspromo_icon"] = c.show;
    double scale = 0;
    // This has to be in place before open(), which builds the screen. The replacement notes the
    // scale it is asked for and returns a plain rectangle under the name that find() looks up.
    hub::scene_game::services().new_crosspromo_button = [&scale](engine::Group* parent, double s) {
      scale = s;
      auto r = engine::display::new_rect(parent, 0, 0, 40, 40);
      r->name = "crosspromo_icon";
      return r;
    };
    env.open();
    auto icon = env.find("crosspromo_icon");
    EXPECT_EQ(static_cast<bool>(icon), c.icon);
    if (!icon) continue;
    EXPECT_EQ(scale, 1.25);
    EXPECT_NEAR(icon->x(), 30, 1e-9);
    EXPECT_NEAR(icon->y(), runtime::utils::calcY(134), 1e-9);
    // The screen's switch leaves it alone; it reaches the button set and the view.
    env.game()->enable(false);
    EXPECT_FALSE(env.game()->interface()->enabled);
    EXPECT_FALSE(env.view()->enabled);
  }
}

TEST(HubScene, BackKeyWaitsForTheShowThenGoesHomeOnce) {
  HubEnv env;
  // The 300 ms fade leaves a gap in which the scene is current but not loaded. The first key press
  // falls into it and must have no effect.
  env.open(json::object(), 300, false);
  ASSERT_EQ(env.scene(), "scene_game");
  env.hub()->onBackButtonPressed();  // still fading in
  EXPECT_FALSE(env.hub()->is_loaded);
  env.advance(400);
  ASSERT_TRUE(env.hub()->is_loaded);
  env.advance(HubEnv::kOpeningSlide);
  ASSERT_TRUE(env.game()->enabled);
  // The click sound tells a press that was taken from one that was ignored: the count goes up by
  // one for the first press after loading and stays there for the second.
  const int clicks = env.clicks();
  env.hub()->onBackButtonPressed();
  EXPECT_FALSE(env.game()->enabled);
  EXPECT_EQ(env.clicks(), clicks + 1);
  auto home = env.game()->interface()->button("button_home");
  env.advance(100);
  EXPECT_GT(home->x_scale(), 1.0);  // the real button bounces
  env.hub()->onBackButtonPressed();  // disabled: ignored
  EXPECT_EQ(env.clicks(), clicks + 1);
  env.advance(600);
  EXPECT_EQ(env.scene(), "menu");
}

TEST(HubScene, HomeButtonGoesToTheMenu) {
  HubEnv env;
  env.open();
  ASSERT_TRUE(env.tap("button_home"));
  EXPECT_FALSE(env.game()->enabled);
  env.advance(1000);
  EXPECT_EQ(env.scene(), "menu");
}

// Each block calls ended_callback directly, without the tap and slide that lead to it in play. It
// returns true when the scene change was accepted, and each block has its own environment so that
// the visits do not mix.
TEST(HubScene, LauncherOpensWhatTheTapLeadsTo) {
  {
    SCOPED_TRACE("a shopper asking at the cheese counter");
    HubEnv env;
    env.open();
    auto shopper = asking_shopper(env, 4, 2);
    EXPECT_TRUE(env.hub()->ended_callback(shopper));
    EXPECT_EQ(shopper->state, "active");
    EXPECT_EQ(env.hub()->visit().chosen_minigame, 2);
    env.advance(400);
    ASSERT_EQ(env.scene(), "minigame_cheese");
    // The recorder scene keeps the parameters of its visits, the latest at the back. The skin {2,
    // 3, 4} given above must arrive as eyes 2, top 3 and bottom 4.
    const json& p = visits().params["minigame_cheese"].back();
    EXPECT_EQ(p["character_id"], 4);
    EXPECT_EQ(p["character_skin"], json({{"eyes", 2}, {"top", 3}, {"bottom", 4}}));
  }
  {
    SCOPED_TRACE("the thief");
    HubEnv env;
    env.open();
    hub::lib_shoppers::CharacterParams tp;
    tp.id = 11;
    tp.kind = "bad_boy";
    tp.group = env.game()->layer("front").get();
    auto thief = hub::lib_shoppers::new_character(tp);
    // The thief is told by his station, 10. Although he has an id of 11, neither id nor skin is
    // passed on, so his minigame can't take him for a shopper.
    thief->crowd.minigame = 10;
    EXPECT_TRUE(env.hub()->ended_callback(thief));
    env.advance(400);
    ASSERT_EQ(env.scene(), "minigame_thief");
    const json& p = visits().params["minigame_thief"].back();
    EXPECT_FALSE(p.contains("character_id"));
    EXPECT_FALSE(p.contains("character_skin"));
  }
  {
    SCOPED_TRACE("the medal board");
    HubEnv env;
    env.open();
    EXPECT_TRUE(env.hub()->ended_callback(prop({{"kind", "scoreboard"}})));
    // The board counts as choice 0, which is a value and not the empty optional that a refused
    // change leaves behind.
    EXPECT_EQ(env.hub()->visit().chosen_minigame, 0);
    env.advance(400);
    EXPECT_EQ(env.scene(), "scene_medals");
  }
}

TEST(HubScene, RefusedChangeLetsTheHubPlayOn) {
  HubEnv env;
  env.open();
  // Station 1's scene is not registered here.
  auto shopper = asking_shopper(env, 6, 1);
  // The screen is already off when the launcher runs, so a refusal has to switch it on again;
  // otherwise the player would be left with a hub that takes no taps.
  env.game()->enable(false);  // as the hand-over does
  EXPECT_FALSE(env.hub()->ended_callback(shopper));
  // A refusal undoes the whole launch: the choice is emptied, and the shopper waits again, is free
  // to move and can be tapped.
  EXPECT_FALSE(env.hub()->visit().chosen_minigame);
  EXPECT_TRUE(env.game()->enabled);
  EXPECT_EQ(shopper->state, "waiting");
  EXPECT_FALSE(shopper->crowd.stay_still);
  EXPECT_TRUE(shopper->crowd.touch_enabled);
  // The same 400 ms are enough for an accepted change in the launcher test, so a change still
  // under way would show here.
  env.advance(400);
  EXPECT_EQ(env.scene(), "scene_game");
  // The home button still works.
  ASSERT_TRUE(env.tap("button_home"));
  env.advance(1000);
  EXPECT_EQ(env.scene(), "menu");
}

TEST(HubScene, PanelFlagIsCopiedAndClearedAndThePanelHidesOnLeave) {
  HubEnv env(true);
  env.ads->panel_disabled_on_next_show = true;
  env.open();
  // The flag works for one show: its value goes to the panel, so shows[0] is true, and it is
  // cleared so that the next show is not affected.
  EXPECT_FALSE(env.ads->panel_disabled_on_next_show);
  ASSERT_EQ(env.ads->shows.size(), 1u);
  EXPECT_EQ(env.ads->shows[0], true);
  EXPECT_EQ(env.ads->hides, 0);
  // It stays false for the whole first visit. Leaving sets it, which lets a later return from a
  // won game bring up the rate dialog.
  EXPECT_FALSE(runtime::utils::state().showRateDialog);
  ASSERT_TRUE(env.tap("button_home"));
  env.advance(1000);
  EXPECT_EQ(env.ads->hides, 1);
  EXPECT_TRUE(runtime::utils::state().showRateDialog);  // set once the hub was hidden
}

// The dialog needs both the showRateDialog state and a success that is the boolean true. Each row
// after the first breaks one of the two; the string "true" is refused like false.
TEST(HubScene, RateDialogOnlyAfterAWinOnceTheFirstVisitIsOver) {
  struct Case {
    const char* name;
    bool show_rate_dialog;
    json success;
    bool popup;
  };
  for (const Case& c : {Case{"after a win", true, json(true), true},
                        Case{"first visit of the run", false, json(true), false},
                        Case{"after a quit", true, json(false), false},
                        Case{"success is not the boolean true", true, json("true"), false}}) {
    SCOPED_TRACE(c.name);
    HubEnv env;
    env.settings()["rateDialog"] = true;
    runtime::database::setRateDialog(1, 0);
    runtime::utils::state().showRateDialog = c.show_rate_dialog;
    std::vector<std::string> banner;
    // The hook notes kind and action and drops the third argument, so opening the popup shows up
    // as "special_popup open". It is set before open() because the dialog comes up during it.
    runtime::utils::state().check_show_banner = [&banner](const std::string& k,
                                                          const std::string& a,
                                                          const std::string&) {
      banner.push_back(k + " " + a);
    };
    env.open({{"success", c.success}, {"scene", "minigame_cheese"}, {"character_id", 3}});
    auto popup = shell::lib_popups::layer()->popup();
    // With no popup at all the left side is false, which is what the last three rows expect.
    EXPECT_EQ(popup && popup->popup_kind == "rate_dialog", c.popup);
    EXPECT_EQ(shell::lib_interface::rate_mode(), c.popup);
    EXPECT_EQ(runtime::globals().notifications_init_blocked, c.popup);
    if (!c.popup) {
      EXPECT_TRUE(banner.empty());
      continue;
    }
    EXPECT_EQ(banner, std::vector<std::string>{"special_popup open"});
    env.advance(1000);
    shell::lib_popups::close_popup();
    env.advance(1000);
    EXPECT_FALSE(shell::lib_interface::rate_mode());
    EXPECT_EQ(banner.back(), "special_popup close");
    // rate_mode() gives a reference to state that outlives this environment. The expectation above
    // does not stop the test when it fails, so the value is put back here to keep it from later
    // tests.
    shell::lib_interface::rate_mode() = false;
  }
}
