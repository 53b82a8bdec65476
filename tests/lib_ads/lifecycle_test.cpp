// The start of the library, the application of settings, system events, stop and restart.
#include <gtest/gtest.h>

#include "ads_env.h"
#include "lib_ads/lib_ads_utils.h"
#include "runtime/start.h"

namespace {

// A release build whose settings were answered a moment ago, so no download is due at the start.
struct Started : AdsEnv {
  // Both documents are written during construction, before a test creates its core, so the start
  // finds them in place. The last_update stamp of now() is what makes the stored settings count as
  // recent.
  explicit Started(json hooks, const std::string& store = "play") : AdsEnv(store, false) {
    write_doc(lib_ads::kSettingsFile, doc_with(store, std::move(hooks)));
    write_doc(lib_ads::kDataFile, {{"last_update", static_cast<long long>(now())}});
  }
};

// Four units over two adapters, and the tests rely on both numbers: four units give four preload
// timers, and an application with two adapters adds 1 s to the preload delays. The
// "rewarded_video" hook is served under the unit key "video".
json two_providers() {
  return json::array({hook("admob", "banner", 1), hook("admob", "interstitial", 2),
                      hook("admob", "rewarded_video", 3), hook("kidoz", "panel", 4)});
}

// Returns a copy, so indexing the result with a missing key cannot add an entry to the core's own
// map.
std::map<std::string, double> preload_times(lib_ads::LibAdsV2& c) {
  return c.constants.PRELOAD_AFTER_TIME;
}

// A core whose interstitial gate and show are scripted.
struct ScriptedCore : lib_ads::LibAdsV2 {
  // The two flags are separate because change_scene reacts to them at different points: a closed
  // gate means show_interstitial is not called at all, while shows = false lets the call happen
  // and fail.
  bool gate = true, shows = true;
  int show_calls = 0;
  bool should_show_interstitial(const json&, bool) override { return gate; }
  // Failed shows are counted too, so show_calls tells how often change_scene got past the gate,
  // not how many ads came up. The expectation inside also pins that change_scene forces the show.
  bool show_interstitial(const std::string&, bool force, bool, bool) override {
    EXPECT_TRUE(force);
    ++show_calls;
    return shows;
  }
};

// A core that notes which of its unit entry points and event handlers ran.
struct NotingCore : lib_ads::LibAdsV2 {
  // Entries are kept in call order, and tests clear the list before the part they check, because
  // the start itself adds entries.
  std::vector<std::string> calls;
  // The flags become part of the text, so one string comparison checks them as well: "show_banner
  // internal" means next was false and internal was true.
  bool show_banner(bool next, bool internal) override {
    calls.push_back(std::string("show_banner") + (next ? " next" : "") +
                    (internal ? " internal" : ""));
    return false;
  }
  // The hook may be null, in which case the pid part stays empty. With the hook of kidoz the entry
  // reads "border on kidoz_pid".
  void show_banner_border(bool show, const json* h, bool) override {
    calls.push_back("border " + std::string(show ? "on " : "off ") +
                    (h ? (*h)["pid"].get<std::string>() : ""));
  }
  void preload_interstitial() override { calls.push_back("preload_interstitial"); }
  void preload_video() override { calls.push_back("preload_video"); }
  void preload_panel(bool) override { calls.push_back("preload_panel"); }
  bool on_banner_event(const json&) override { return note("banner_event"); }
  bool on_interstitial_event(const json&) override { return note("interstitial_event"); }
  bool on_video_event(const json&) override { return note("video_event"); }
  bool on_panel_event(const json&) override { return note("panel_event"); }
  bool on_ads_response(const json&) override { return note("ads_response"); }
  bool note(const std::string& s) {
    calls.push_back(s);
    return false;
  }
};

}  // namespace

// Each refusal must end the start before its "pre_init" phase: the event carries the same result
// "ads_disabled" every time and only info tells the cause. Nothing may be left running, so timers
// and requested URLs are checked too.
TEST(AdsLifecycle, StartRefusals) {
  struct Case {
    const char* name;
    std::function<void(AdsEnv&)> setup;
    const char* info;
  };
  const Case cases[] = {
      {"ads off", [](AdsEnv& e) { e.cfg()["showAds"] = false; }, "ads_disabled"},
      {"simulator", [](AdsEnv& e) { e.device.simulator = true; }, "is_simulator"},
      {"no provider mode", [](AdsEnv& e) { e.cfg().erase("ads_provider_mode"); },
       "no_provider_mode"},
  };
  for (const auto& k : cases) {
    AdsEnv env("play", false);
    // The setup has to change the environment before the clock advances, because the conditions
    // are examined when the delayed start runs.
    k.setup(env);
    auto c = env.core();
    env.advance(1000);
    EXPECT_TRUE(env.event_seen({{"phase", "init"}, {"result", "ads_disabled"}, {"info", k.info}}))
        << k.name;
    EXPECT_FALSE(env.event_seen({{"phase", "pre_init"}})) << k.name;
    EXPECT_FALSE(c->initialized);
    EXPECT_TRUE(c->preload_timers.empty());
    EXPECT_TRUE(env.urls.empty());
    // Both sides are booleans: the warning must be printed in the simulator case and must be
    // absent in the other two.
    EXPECT_EQ(env.logged("WARNING: LIB_ADS NOT AVAILABLE ON SIMULATOR! EXITING ..."),
              std::string(k.info) == "is_simulator")
        << "printed in every build";
  }
}

TEST(AdsLifecycle, TheSimulatorServesWithSimulatedAdsOrTheDebugSwitch) {
  AdsEnv env("play", true);
  env.device.simulator = true;
  auto c = env.core();
  // Setting the switch after the core exists is still early enough, because the simulator check
  // belongs to the delayed start that the next line triggers.
  c->set_debug_params({{"skip_simulator_check", true}});
  env.advance(1000);
  EXPECT_TRUE(c->initialized);
  EXPECT_TRUE(env.event_seen({{"phase", "pre_init"}}));
}

// An id file left by an earlier installation must not be taken over. The start replaces the id,
// notes the removal in the session as adid_removed, and puts the same new id on disk and into the
// shared utils object.
TEST(AdsLifecycle, FirstStartOfAnInstallationMakesOneInstallId) {
  AdsEnv env("play", false);
  // Planted before the core is created, and marked with uuid true like a generated id, so that a
  // valid looking file is what gets replaced.
  env.write_doc("adid.json", {{"adid", "from-an-old-install"}, {"uuid", true}});
  auto c = env.core();
  env.advance(1000);
  ASSERT_TRUE(c->initialized);
  auto saved = env.doc_file("adid.json");
  ASSERT_TRUE(saved);
  std::string id = (*saved)["adid"];
  EXPECT_NE(id, "from-an-old-install");
  // The text form of a UUID has 32 hex digits and 4 hyphens, 36 characters together.
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ((*saved)["uuid"], true);
  EXPECT_EQ(env.session()["adid_removed"], true);
  EXPECT_EQ(lib_ads::lib_ads_utils().ADID, id);

  // The next run keeps it.
  c->restart_ads();
  EXPECT_EQ((*env.doc_file("adid.json"))["adid"], id);
  EXPECT_EQ(lib_ads::lib_ads_utils().ADID, id);
}

// Follows the preload delays through one start and two restarts. Units become servable one after
// the other, each when its own timer fires, and each application of the settings raises the stored
// delays by 1 s here.
TEST(AdsLifecycle, StartAppliesSettingsAndStaggersThePreloads) {
  Started env(two_providers());
  env.fake_all({"admob", "kidoz"});
  auto c = env.core();
  // Creating the core only arms a timer. The start itself runs when the clock is advanced, which
  // leaves a test time to change settings in between.
  EXPECT_TRUE(c->autoinit_timer.active());
  env.advance(1000);
  EXPECT_TRUE(env.urls.empty()) << "the answer is recent: no download";
  EXPECT_TRUE(env.event_seen({{"phase", "init"}, {"result", "initialized"}}));
  using M = std::map<std::string, double>;
  EXPECT_EQ(preload_times(*c), (M{{"banner", 2}, {"interstitial", 8}, {"video", 6}, {"panel", 6}}));
  // The container being set and its content are two different states: set but empty means the
  // settings were applied and no unit's timer has fired yet. After a refused document it stays
  // unset.
  ASSERT_TRUE(c->can_serve_ads);
  EXPECT_TRUE(c->can_serve_ads->empty());
  EXPECT_EQ(c->preload_timers.size(), 4u);

  // Steps of 2100, 4000 and 2000 ms add up to 2.1, 6.1 and 8.1 s, each just past a delay: banner
  // at 2 s, video and panel at 6 s, interstitial at 8 s.
  env.advance(2100);
  EXPECT_TRUE((*c->can_serve_ads)["banner"]);
  // Tested with count because indexing would insert the missing key and so change the map under
  // test.
  EXPECT_FALSE(c->can_serve_ads->count("video"));
  env.advance(4000);
  EXPECT_TRUE(c->can_serve("video") && c->can_serve("panel"));
  EXPECT_FALSE(c->can_serve("interstitial"));
  env.advance(2000);
  EXPECT_TRUE(c->can_serve("interstitial"));

  c->restart_ads();
  EXPECT_EQ(preload_times(*c), (M{{"banner", 3}, {"interstitial", 9}, {"video", 7}, {"panel", 7}}));
  c->constants.PRELOAD_AFTER_TIME["banner"] = 5;  // what a banner fill leaves
  c->restart_ads();
  // The delay grows from its current value and is not computed anew from a base: 5 was written
  // into the map, and one more application makes it 6. A delay changed at run time therefore
  // survives a restart.
  EXPECT_EQ(preload_times(*c)["banner"], 6);
  EXPECT_FALSE(c->can_serve("banner")) << "a restart waits for the unit's first timer again";
}

// The "tba" value is accepted as a number or as a numeric string, so "120" gives 120 and 90 gives
// 90. Zero, a negative number, text that is no number and an absent key all end at 60.
TEST(AdsLifecycle, MinimumTimeBetweenAdsFromTba) {
  struct Case {
    json tba;  // null: absent
    double expect;
  };
  for (const Case& k : {Case{"0", 60}, Case{nullptr, 60}, Case{"soon", 60}, Case{"120", 120},
                        Case{-5, 60}, Case{90, 90}}) {
    AdsEnv env("play", false);
    auto c = env.core();
    // Assigning settings and calling on_settings_updated directly skips the files and the start
    // timer, so each case tests just the application step.
    c->settings = doc_with("play", json::array());
    if (k.tba.is_null())
      c->settings.erase("tba");
    else
      c->settings["tba"] = k.tba;
    c->on_settings_updated();
    EXPECT_EQ(c->constants.MIN_TIME_BETWEEN_ADS, k.expect) << k.tba;
  }
}

TEST(AdsLifecycle, AnInvalidDocumentIsNotApplied) {
  AdsEnv env("play", false);
  auto c = env.core();
  // The document is built for "itunes" while the environment runs as "play". That mismatch alone
  // makes it invalid, since the hook itself is an ordinary one, and the application must stop
  // before can_serve_ads is created.
  c->settings = doc_with("itunes", json::array({hook("admob", "interstitial", 1)}));
  c->on_settings_updated();
  EXPECT_FALSE(env.event_seen({{"result", "initialized"}}));
  EXPECT_FALSE(c->can_serve_ads);
}

// In a release build the limit is 3600 s and must be exceeded: 3600 s leaves the library as it
// was, 3601 s restarts it. The banner flag tells the two apart, because a restart clears it until
// the preload timer fires again.
TEST(AdsLifecycle, ResumeRestartsOnlyAfterALongSuspend) {
  Started env(two_providers());
  env.fake_all({"admob", "kidoz"});
  auto c = env.core();
  // The first second runs the start and the next three pass the banner's 2 s delay, so the banner
  // is servable before the first suspend.
  env.advance(1000 + 3000);
  ASSERT_EQ(env.fakes["admob"]->init_params.size(), 1u);
  auto& ev = engine::engine().events();
  // Events go through the engine's dispatcher and not straight to the core, so the test also
  // covers the core's own registration for "system".
  auto system = [&](const char* type) { ev.dispatch({{"name", "system"}, {"type", type}}); };

  system("suspend");
  env.shift(3600);
  system("resume");
  EXPECT_FALSE(env.logged("Too long in suspend"));
  EXPECT_TRUE(c->can_serve("banner")) << "nothing changed";

  system("suspend");
  env.shift(3601);
  system("resume");
  EXPECT_TRUE(c->initialized);
  EXPECT_FALSE(c->can_serve("banner")) << "the library started again";
  env.advance(3000);
  EXPECT_EQ(env.fakes["admob"]->init_params.size(), 2u) << "the adapters are started again";
  // Every system event reached every adapter first.
  const auto& calls = env.fakes["kidoz"]->calls;
  // Two resumes were sent, one after the short and one after the long suspend. A count of 2 shows
  // that neither the short one is withheld nor the long one repeated by the restart.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "system:resume"), 2);

  system("exit");
  EXPECT_TRUE(c->preload_timers.empty());
  EXPECT_TRUE(c->initialized) << "exit changes no flag";
}

// The limit is shorter in a debug build: the 601 s used here would not restart a release build.
// The second requested URL proves that the start really ran again, not just that the message was
// logged.
TEST(AdsLifecycle, ResumeAfterAShortSuspendInADebugBuildRestartsAfter600s) {
  AdsEnv env("play", true);
  auto c = env.core();
  env.advance(1000);
  // Ends the download that the first start began, so the URL requested after the resume is a new
  // one.
  env.network_error();
  auto& ev = engine::engine().events();
  ev.dispatch({{"name", "system"}, {"type", "applicationSuspend"}});  // the long form works too
  env.shift(601);
  ev.dispatch({{"name", "system"}, {"type", "applicationResume"}});
  EXPECT_TRUE(env.logged("Too long in suspend - REINIT LIB_ADS_V2"));
  EXPECT_EQ(env.urls.size(), 2u) << "debug builds fetch the document at every start";
}

// Without force_show_rewarded the removal shuts the library down and releases the adapter. With it
// the library stays initialized on a road map reduced to "video", even though showAds is now
// false.
TEST(AdsLifecycle, RemoveAdsStopsAndWithRewardedVideosServesOnlyThem) {
  for (bool rewarded : {false, true}) {
    SCOPED_TRACE(rewarded);
    Started env(two_providers());
    env.cfg()["force_show_rewarded"] = rewarded;
    env.fake_all({"admob", "kidoz"});
    auto c = env.core();
    // Nine seconds after the start pass the longest delay, the interstitial's 8 s, so the later
    // refusal can only come from remove_ads.
    env.advance(1000 + 9000);
    ASSERT_TRUE(c->can_serve("interstitial"));
    // Cleared so that front() is the first event remove_ads itself sends; the events of the start
    // would otherwise stand before it.
    env.core_events.clear();
    c->remove_ads();
    EXPECT_EQ(env.core_events.front()["phase"], "ads_removed");
    EXPECT_EQ(env.cfg()["showAds"], false);
    EXPECT_FALSE(c->can_serve("interstitial"));
    // The flag is optional, and value_or reads an unset one as false, so the check passes only if
    // the removal has set it.
    EXPECT_TRUE(c->keep_banner_hidden.value_or(false));
    if (!rewarded) {
      EXPECT_FALSE(c->initialized);
      EXPECT_FALSE(c->providers_data["admob"].lib);
      EXPECT_TRUE(c->preload_timers.empty());
      continue;
    }
    EXPECT_TRUE(c->initialized);
    EXPECT_EQ(c->road_map.size(), 1u);
    EXPECT_TRUE(c->road_map.count("video"));
    // Video has to wait for its timer again after the removal, and 10 s outlasts that delay even
    // if it has grown by another second.
    env.advance(10000);
    EXPECT_TRUE(c->can_serve("video"));
    EXPECT_FALSE(c->can_serve("banner"));
  }
}

// The period is seven calls: six are only counted and the seventh shows and resets the counter.
// Once the count has reached the period, each further listed call tries again until an ad comes
// up.
TEST(AdsLifecycle, ChangeSceneShowsAtEveryPeriodWhenTheGateAllows) {
  Started env(two_providers());
  env.fake_all({"admob", "kidoz"});
  auto c = std::make_shared<ScriptedCore>();
  // A scripted core is not created by the environment, so the test has to install it in the
  // globals and arm the start timer by itself.
  runtime::globals().lib_ads = c;
  c->arm_autoinit();
  EXPECT_FALSE(c->change_scene("change_scene")) << "not ready";
  EXPECT_EQ(c->change_scene_counter, 0);
  env.advance(1000 + 9000);
  c->road_map["interstitial"].counter = 1;  // a loaded hook stands at the first position

  for (int i = 1; i <= 6; ++i) EXPECT_FALSE(c->change_scene("change_scene")) << i;
  EXPECT_TRUE(c->change_scene("change_scene"));
  EXPECT_EQ(c->change_scene_counter, 0);

  // Continues the count from 0 to 6, so the next call is due and meets the closed gate. It becomes
  // 7 there, and 8 at the failed show after it.
  for (int i = 1; i <= 6; ++i) c->change_scene("change_scene");
  c->gate = false;
  EXPECT_FALSE(c->change_scene("change_scene"));
  EXPECT_EQ(c->change_scene_counter, 7) << "a refused gate keeps counting";
  c->gate = true;
  c->shows = false;
  EXPECT_FALSE(c->change_scene("change_scene")) << "the real result of the show";
  EXPECT_EQ(c->change_scene_counter, 8) << "no ad came up: the count goes on";
  c->shows = true;
  EXPECT_FALSE(c->change_scene("minigame_exit")) << "a name the document does not list";
  EXPECT_TRUE(c->change_scene("change_scene"));
  // The three calls are the first success, the failed show and the last success. The closed gate
  // and the unlisted name "minigame_exit" never got as far as a show.
  EXPECT_EQ(c->show_calls, 3);

  c->interstitials_disabled = true;
  EXPECT_FALSE(c->change_scene("change_scene"));
}

// The core waits for the plugin's callback before it applies the settings, but a timeout of ten
// seconds lets it go on without one. Both orders must lead to exactly one application.
TEST(AdsLifecycle, TheAdQualityPluginHoldsTheStartAtMostTenSeconds) {
  for (bool answers : {false, true}) {
    Started env(two_providers());
    env.fake_all({"admob", "kidoz"});
    int inits = 0;
    // The factory is replaced before the core exists, because the start asks for the plugin.
    lib_ads::host().load_ad_quality = [&] {
      auto p = std::make_shared<lib_ads::AdQualityPlugin>();
      p->is_initialized = [] { return false; };
      p->init = [&, answers](const json& params, std::function<void(const json&)> done) {
        ++inits;
        EXPECT_EQ(params["app_key"], env.cfg()["ironsource_adquality_app_key"]);
        // The callback runs inside init, before init has returned, so the core must cope with an
        // immediate answer. In the other round it is never called and the timeout takes over.
        if (answers) done({{"result", "ok"}});
      };
      return p;
    };
    auto c = env.core();
    env.advance(1000);
    EXPECT_EQ(inits, 1);
    // After one second the two rounds differ: an answered plugin has let the start finish, a
    // silent one still holds it.
    EXPECT_EQ(env.event_seen({{"result", "initialized"}}), answers);
    env.advance(10000);
    EXPECT_TRUE(env.event_seen({{"result", "initialized"}}));
    // Counting matters in the round with an answer: the ten seconds have passed there as well, and
    // a timeout that was not cancelled or ignored would apply the settings a second time.
    int applied = 0;
    for (auto& e : env.core_events) applied += e.value("result", "") == "initialized";
    EXPECT_EQ(applied, 1) << "the start runs once, whichever comes first";
  }
}

TEST(AdsLifecycle, StartsInsideTheAppStartUp) {
  AdsEnv env("play", true);
  runtime::StartOptions o;
  o.env.debug = true;
  runtime::start_app(o);
  env.advance(250 + 1000 + 50);
  // The test creates no core here; start_app puts one into the globals, and it is read once the
  // start has run.
  auto c = runtime::globals().lib_ads;
  ASSERT_TRUE(c);
  EXPECT_TRUE(c->initialized);
  ASSERT_EQ(env.urls.size(), 1u);
  // With no stored settings the failed download leaves the built-in document as the source of the
  // hooks.
  env.network_error();
  // The house network and AdMob are compiled in: the built-in document's hooks stay.
  EXPECT_FALSE(env.logged("removing hook due to no provider lib: interstitial / mivoka"));
  EXPECT_FALSE(env.logged("removing hook due to no provider lib: interstitial / admob"));
  // The road map is keyed by unit and not by provider, so the interstitial hooks of both networks
  // share one entry.
  ASSERT_EQ(c->road_map.size(), 1u);
  EXPECT_TRUE(c->road_map.count("interstitial"));
  EXPECT_TRUE(env.event_seen({{"phase", "init"}, {"result", "initialized"}}));
}

TEST(AdsLifecycle, EachUnitHearsItsEventsAndOpensThroughItsEntryPoint) {
  // The last argument of hook decides the order, not the place in the array: kidoz has 1 and comes
  // before admob with 2, so the border call names kidoz_pid.
  Started env(json::array(
      {hook("admob", "banner", 2), hook("kidoz", "banner", 1), hook("admob", "interstitial", 3)}));
  env.fake_all({"admob", "kidoz"});
  auto c = std::make_shared<NotingCore>();
  runtime::globals().lib_ads = c;
  c->arm_autoinit();
  env.advance(1000);
  auto& ev = engine::engine().events();
  auto send_all = [&] {
    for (auto n :
         {"banner_event", "interstitial_event", "video_event", "panel_event", "ads_response"})
      ev.dispatch({{"name", n}, {"provider", "admob"}, {"action", "preload"}, {"success", true}});
  };
  c->calls.clear();
  send_all();
  // All five events were sent, but units without a hook in the document have no listener, so video
  // and panel are missing. The ads_response listener does not depend on a unit.
  EXPECT_EQ(c->calls,
            (std::vector<std::string>{"banner_event", "interstitial_event", "ads_response"}));

  // Applying the settings again registers each listener once, not twice.
  c->on_settings_updated();
  EXPECT_EQ(c->calls.back(), "border on kidoz_pid") << "the border follows the first banner hook";
  c->calls.clear();
  send_all();
  EXPECT_EQ(c->calls.size(), 3u);

  // The preload timers open the units; two applications with two adapters each added 1 s:
  // banner 3 s, interstitial 9 s.
  c->calls.clear();
  env.advance(3100);
  // Exactly one entry also shows that the second application replaced the timers of the first. The
  // old 2 s banner timer would otherwise have fired within these 3.1 s too.
  EXPECT_EQ(c->calls, std::vector<std::string>{"show_banner internal"});
  env.advance(6000);
  EXPECT_EQ(c->calls.back(), "preload_interstitial");
  EXPECT_FALSE(c->preload_timers.empty()) << "a fired timer's entry stays until next set";
}
