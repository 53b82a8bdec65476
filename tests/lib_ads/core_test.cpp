// What the core settles when it is loaded, and its small operations.
#include <gtest/gtest.h>

#include "ads_env.h"
#include "engine/display/stage.h"
#include "lib_ads/lib_ads_v2.h"

using lib_ads::Constants;

// Each row states the complete result for one configuration, so a wrong override also shows in the
// values it should have left alone. Order matters where two sources set the same value: with
// ironsource_mediation on, a preload_time_interstitial of 3 still ends as 10 and a
// preload_time_video of 1 as 12.
TEST(AdsConstants, SettleInOrderDefaultsThenDebugThenIronSource) {
  struct Case {
    const char* name;
    json config;
    // The rows fill these fields by position, so a new field needs a value at the same place in
    // each row.
    double reinit, backoff, loop_retry, min_time, pre_banner, pre_inter, pre_video, pre_panel,
        delay_inter, delay_video;
    int counter;
    double border;
  };
  const Case cases[] = {
      {"defaults", json::object(), 3600, 60, 45, 60, 1, 7, 5, 5, 1, 0.1, 7, 0},
      {"debug", {{"debug", true}}, 600, 10, 45, 60, 1, 7, 5, 5, 1, 0.1, 7, 0},
      {"keys",
       {{"preload_time_banner", 2},
        {"preload_time_interstitial", "3"},
        {"preload_time_video", 4},
        {"preload_time_panel", 9},
        {"change_scene_max_counter", 3},
        {"orientation", "landscape"}},
       3600,
       60,
       45,
       60,
       2,
       3,
       4,
       9,
       1,
       0.1,
       3,
       -8},
      {"ironsource wins over the keys",
       {{"ironsource_mediation", true},
        {"preload_time_interstitial", 3},
        {"preload_time_video", 1}},
       3600,
       60,
       5,
       60,
       1,
       10,
       12,
       5,
       1,
       2,
       7,
       0},
      {"debug and ironsource",
       {{"debug", true}, {"ironsource_mediation", true}, {"orientation", "portrait"}},
       600,
       10,
       5,
       60,
       1,
       10,
       12,
       5,
       1,
       2,
       7,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Constants k = lib_ads::settle_constants(c.config);
    EXPECT_EQ(k.DEFAULT_MIN_TIME_BETWEEN_ADS, 60);
    EXPECT_EQ(k.REINIT_AFTER_SUSPEND, c.reinit);
    EXPECT_EQ(k.NO_FILL_BACKOFF, c.backoff);
    EXPECT_EQ(k.LOOP_END_RETRY, c.loop_retry);
    EXPECT_EQ(k.MIN_TIME_BETWEEN_ADS, c.min_time);
    EXPECT_EQ(k.PRELOAD_AFTER_TIME["banner"], c.pre_banner);
    // The "keys" row gives this time as the string "3", so the check also covers text being turned
    // into a number.
    EXPECT_EQ(k.PRELOAD_AFTER_TIME["interstitial"], c.pre_inter);
    EXPECT_EQ(k.PRELOAD_AFTER_TIME["video"], c.pre_video);
    EXPECT_EQ(k.PRELOAD_AFTER_TIME["panel"], c.pre_panel);
    EXPECT_EQ(k.PRELOAD_DELAY["interstitial"], c.delay_inter);
    EXPECT_EQ(k.PRELOAD_DELAY["video"], c.delay_video);
    EXPECT_EQ(k.DEFAULT_CAP["interstitial"], 1);
    EXPECT_EQ(k.DEFAULT_CAP["video"], 1);
    EXPECT_EQ(k.CHANGE_SCENE_MAX_COUNTER, c.counter);
    EXPECT_EQ(k.BANNER_BORDER_OFFSET, c.border);
  }
}

// The scheme value carries its own "://" and the host may include a port, because the two are
// simply joined in front of a fixed path. With an empty configuration both fall back to defaults.
TEST(AdsConstants, EndpointsTakeSchemeAndHostFromTheConfiguration) {
  auto e = lib_ads::make_endpoints(json::object());
  EXPECT_EQ(e.settings, "https://ads.mivoka.example/ads/get_settings_v3.php");
  EXPECT_EQ(e.house_banner_data, "https://ads.mivoka.example/cooking_games/banners.php");
  EXPECT_EQ(e.house_banner_link_scheme, "https://");
  e = lib_ads::make_endpoints({{"network_mode", "http://"}, {"ads_server_host", "127.0.0.1:81"}});
  EXPECT_EQ(e.settings, "http://127.0.0.1:81/ads/get_settings_v3.php");
  EXPECT_EQ(e.house_banner_images, "http://127.0.0.1:81/cooking_games/banners/");
}

// In the mode "config" the store picks the list. An unknown mode, an unset mode or a store without
// a list gives an empty table, not an error.
TEST(AdsProviders, TableFollowsTheModeAndTheStoreList) {
  using M = std::map<std::string, std::string>;
  struct Case {
    std::optional<std::string> mode;
    std::string store;
    std::vector<std::string> providers;
  };
  const Case cases[] = {
      {"config", "play", {"admob", "kidoz", "mivoka", "superawesome", "unityads"}},
      {"config", "amazon", {"admob", "mivoka"}},
      {"config",
       "itunes",
       {"admob", "inmobi", "ironsource", "kidoz", "mivoka", "superawesome", "unityads", "vungle"}},
      {"config", "huawei", {"huawei"}},
      {"config", "windows", {}},
      {"config", "velcora", {}},
      {"fyber", "play", {"admob", "fyber"}},
      {"appodeal", "play", {"appodeal", "chartboost"}},
      {"other", "play", {}},
      {std::nullopt, "play", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode.value_or("unset") + "/" + c.store);
    M libs = lib_ads::build_provider_libs(c.mode, c.store);
    std::vector<std::string> got;
    // std::map walks its keys in sorted order, so the expected lists above must be alphabetical.
    // The unit name is derived from the provider: admob gives lib_ads_admob.
    for (auto& [p, unit] : libs) {
      got.push_back(p);
      EXPECT_EQ(unit, "lib_ads_" + p);
    }
    EXPECT_EQ(got, c.providers);
  }
}

TEST(AdsCore, LoadCopiesTheConfigurationIntoItsFields) {
  AdsEnv env("play", true);
  env.cfg()["banners_disabled"] = true;
  env.cfg()["banner_border"] = true;
  env.cfg()["force_show_rewarded"] = true;
  env.cfg()["force_simulated_ads"] = true;
  env.cfg()["ads_test_mode"] = true;
  auto c = env.core();
  EXPECT_EQ(c->provider_mode, "config");
  EXPECT_TRUE(c->banners_disabled && c->banner_border_enabled && c->show_rewarded);
  EXPECT_TRUE(c->simulated_ads_enabled);
  EXPECT_EQ(c->test_mode, true);
  EXPECT_TRUE(c->auto_load_video && c->keep_panel_hidden && c->mivoka_banner_disabled);
  EXPECT_FALSE(c->interstitials_disabled || c->is_eu || c->initialized);
  EXPECT_TRUE(env.logged("PROVIDERS:"));

  // The same key in an environment built with false as its second argument: the key alone does not
  // turn simulated ads on.
  AdsEnv release("play", false);
  release.cfg()["force_simulated_ads"] = true;
  EXPECT_FALSE(release.core()->simulated_ads_enabled);
}

// Values that a plain truth test would accept are refused: "yes" and 1 leave the switches off, and
// only the boolean then turns them on.
TEST(AdsCore, SwitchesTakeOnlyTheBooleanTrue) {
  AdsEnv env;
  auto c = env.core();
  c->set_xp_counted_mode("yes");
  EXPECT_FALSE(c->get_xp_counted_mode());
  c->set_xp_counted_mode(true);
  EXPECT_TRUE(c->get_xp_counted_mode());
  c->set_ads_displayed_logging(1);
  EXPECT_FALSE(c->get_ads_displayed_logging());
  c->set_ads_displayed_logging(true);
  EXPECT_TRUE(c->get_ads_displayed_logging());
}

// The first source that speaks decides. Force applies the fix even against a key of false. Without
// force the key wins over the store, so itunes with false gets none and play with true gets it.
// With neither, itunes gets the fix and play does not.
TEST(AdsCore, AudioFixFollowsForceThenKeyThenItunesIronSource) {
  struct Case {
    const char* store;
    json key;  // lib_ads_apply_audio_fix, null: unset
    bool force, applied;
  };
  const Case cases[] = {
      {"itunes", nullptr, false, true}, {"itunes", false, false, false},
      {"play", nullptr, false, false},  {"play", true, false, true},
      {"play", false, true, true},
  };
  for (const auto& c : cases) {
    AdsEnv env(c.store);
    if (!c.key.is_null()) env.cfg()["lib_ads_apply_audio_fix"] = c.key;
    int ambient = 0;
    // Counts the calls that reach the host. It is set again on each pass because it holds a
    // reference to that pass's counter.
    lib_ads::host().set_audio_mix_ambient = [&] {
      ++ambient;
      return true;
    };
    env.core()->audio_fix(c.force);
    EXPECT_EQ(ambient, c.applied ? 1 : 0) << c.store << " " << c.key << " " << c.force;
    EXPECT_EQ(env.logged("AUDIO_FIX: audio fix NOT applied"), !c.applied);
  }
}

// The host's blocker is replaced by counters, so opening and removing are observed without a real
// layer. Asking for a screen while one is open replaces it: two layers opened, one removed, and a
// new object held by the core.
TEST(AdsLoadingScreen, OpensClosesAndSwallowsEarlyPresses) {
  AdsEnv env;
  env.cfg()["show_ad_loading_screen"] = true;
  int layers = 0, removed = 0;
  std::function<void()> press;
  // The host receives the press handler and returns the function that takes the layer away; press
  // keeps the handler of the latest screen.
  lib_ads::host().show_blocker = [&](std::function<void()> on_press) {
    ++layers;
    press = on_press;
    return std::function<void()>([&] { ++removed; });
  };
  auto c = env.core();
  c->show_ad_loading_screen(true);
  auto first = c->ad_loading_screen;
  c->show_ad_loading_screen(true);
  EXPECT_TRUE(first->closed());
  ASSERT_TRUE(c->ad_loading_screen);
  EXPECT_NE(c->ad_loading_screen, first);
  EXPECT_EQ(layers, 2);
  EXPECT_EQ(removed, 1);

  env.advance(300);
  press();
  EXPECT_TRUE(c->ad_loading_screen) << "a press within 500 ms does nothing";
  // 300 + 300 = 600 ms since the second screen opened, past the 500 ms limit, so the same handler
  // now closes it.
  env.advance(300);
  press();
  EXPECT_FALSE(c->ad_loading_screen);
  EXPECT_EQ(removed, 2);
}

TEST(AdsLoadingScreen, ClosesOnTheEndOfAFullScreenAdOrAfterTwoSeconds) {
  AdsEnv env;
  env.cfg()["show_ad_loading_screen"] = true;
  auto c = env.core();
  auto& ev = engine::engine().events();
  c->show_ad_loading_screen(true);
  // A preload answer has the same event name as the end of a playback. The action tells them
  // apart, and of these two only playback_ended closes the screen.
  ev.dispatch({{"name", "rewarded_video_event"}, {"action", "preload"}, {"success", true}});
  EXPECT_TRUE(c->ad_loading_screen);
  ev.dispatch({{"name", "rewarded_video_event"}, {"action", "playback_ended"}});
  EXPECT_FALSE(c->ad_loading_screen);

  c->show_ad_loading_screen(true);
  ev.dispatch({{"name", "interstitialClose"}});
  EXPECT_FALSE(c->ad_loading_screen);

  c->show_ad_loading_screen(true);
  // 1990 ms and then 2010 ms lie on either side of the two-second limit.
  env.advance(1990);
  EXPECT_TRUE(c->ad_loading_screen);
  env.advance(20);
  EXPECT_FALSE(c->ad_loading_screen);
}

TEST(AdsLoadingScreen, IsABlackLayerOverTheWholeScreenThatSwallowsTouches) {
  AdsEnv env;
  env.cfg()["show_ad_loading_screen"] = true;
  engine::stage().set_window_size(1200, 640);  // wider than 3:2: margins left and right
  auto c = env.core();
  auto& root = engine::stage().root();
  const int before = root.num_children();
  c->show_ad_loading_screen(true);
  ASSERT_EQ(root.num_children(), before + 1);
  auto layer = root.children().back();
  // 1200 / 640 is 1.875 against 1.5 for 480 by 320, so a layer of the plain content width would
  // leave the side margins uncovered.
  EXPECT_EQ(layer->width(), engine::stage().screen().actual_content_width);
  EXPECT_GT(layer->width(), 480);
  EXPECT_EQ(layer->height(), 320);
  engine::TouchEvent press;
  // A true result means the touch is consumed, even while the press is too early to close the
  // screen.
  EXPECT_TRUE(layer->dispatch_touch(press)) << "swallowed, the screen stays";
  EXPECT_TRUE(c->ad_loading_screen);
  env.advance(600);
  layer->dispatch_touch(press);
  EXPECT_FALSE(c->ad_loading_screen);
  EXPECT_EQ(root.num_children(), before);
}

// With the key off, opening and closing by call both need force. The two-second limit still closes
// a forced screen, so it cannot stay up for good.
TEST(AdsLoadingScreen, WithTheKeyOffOnlyForceActs) {
  AdsEnv env;
  env.cfg()["show_ad_loading_screen"] = false;
  auto c = env.core();
  c->show_ad_loading_screen(true);
  EXPECT_FALSE(c->ad_loading_screen);
  EXPECT_TRUE(env.logged("ad_loading_screen disabled"));
  c->show_ad_loading_screen(true, true);
  ASSERT_TRUE(c->ad_loading_screen);
  c->show_ad_loading_screen(false);
  EXPECT_TRUE(c->ad_loading_screen) << "closing without force is refused too";
  env.advance(2100);
  EXPECT_FALSE(c->ad_loading_screen);
}

TEST(AdsCore, ResourceFileTestLooksInTheResourceFolder) {
  AdsEnv env;
  auto res = env.docs.parent_path() / "res";
  std::filesystem::create_directories(res / "lib_ads");
  engine::files::write_file(res / "lib_ads" / "b.png", "x");
  engine::files::set_resource_dir(res);
  auto c = env.core();
  EXPECT_TRUE(c->resource_file_exists("lib_ads/b.png"));
  EXPECT_FALSE(c->resource_file_exists("lib_ads/none.png"));
  // This path leads back to the file that exists, so the false comes from the form of the path,
  // not from a missing file.
  EXPECT_FALSE(c->resource_file_exists("../res/lib_ads/b.png"));
  // The folder is set for the whole engine, not for env, so it is put back for the tests that
  // follow.
  engine::files::set_resource_dir({});
}
