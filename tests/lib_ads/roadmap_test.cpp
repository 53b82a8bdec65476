// The road map built from the settings document, and the staggered start of the adapters.
#include <gtest/gtest.h>

#include "ads_env.h"
#include "lib_ads/lib_ads_settings.h"
#include "lib_ads/lib_ads_utils.h"

namespace {
// Parses a document for the running store with every provider of the store's list faked.
std::shared_ptr<lib_ads::LibAdsV2> parsed(AdsEnv& env, json doc) {
  auto c = env.core();
  c->cancel_all_timers();  // no start of its own: the test drives the parse
  // Fakes come before the parse, because a hook whose provider has no adapter is removed while
  // parsing.
  for (auto& [p, unit] : c->provider_libs) env.fake(p);
  c->settings = std::move(doc);
  // Validation runs first, as the parse expects a document with a member for the running store. A
  // failure is reported here but does not stop the helper.
  EXPECT_TRUE(c->validate_settings(c->settings));
  c->parse_settings();
  return c;
}
// Writes each hook as "provider:pid" in the unit's order. The unit is looked up with `count` first
// because `[]` on the map would create it, and other checks rely on a removed unit being absent.
std::vector<std::string> providers_of(lib_ads::LibAdsV2& c, const std::string& unit) {
  std::vector<std::string> out;
  if (!c.road_map.count(unit)) return out;
  for (auto& h : c.road_map[unit].hooks)
    out.push_back(h["p"].get<std::string>() + ":" + h["pid"].get<std::string>());
  return out;
}
}  // namespace

TEST(AdsRoadMap, RemapsAndRemovalsInDocumentOrder) {
  AdsEnv env("itunes");
  env.fake_all({"mobvista", "chartboost"});  // adapters exist, but the itunes list enables neither
  // The same network twice: the hook with a `tid` is turned into a house ad with that id, while
  // the plain one has no adapter to serve it and is removed.
  json cb = hook("chartboost", "interstitial", 1, {{"tid", "583"}});
  json cb_plain = hook("chartboost", "interstitial", 2);
  // Six interstitial hooks go in and two come out. The house ad leads because its priority is 1,
  // and superawesome2, with priority 6, follows under the name superawesome but with its own
  // `pid`.
  json doc = doc_with(
      "itunes",
      json::array({hook("mobvista", "interstitial", 3), hook("mobvista3", "interstitial", 4),
                   hook("superawesome", "interstitial", 5),
                   hook("superawesome2", "interstitial", 6), cb, cb_plain,
                   hook("admob", "banner", 7), hook("unknown", "banner", 8)}));
  auto c = parsed(env, doc);
  // mobvista is false on itunes, so the remapped hook is dropped as well.
  EXPECT_EQ(providers_of(*c, "interstitial"),
            (std::vector<std::string>{"mivoka:583", "superawesome:superawesome2_pid"}));
  // The remapped hook carries the `tid` in all three id fields, and `p_orig` remembers which
  // network the document named.
  auto& house = c->road_map["interstitial"].hooks[0];
  EXPECT_EQ(house["sid"], "583");
  EXPECT_EQ(house["tid"], "583");
  EXPECT_EQ(house["p_orig"], "chartboost");
  EXPECT_EQ(c->road_map["interstitial"].hooks[1]["p_orig"], "superawesome2");
  EXPECT_EQ(providers_of(*c, "banner"), (std::vector<std::string>{"admob:admob_pid"}));
  EXPECT_TRUE(env.logged("disabling legacy version of mobvista"));
  EXPECT_TRUE(env.logged("remapping interstitial / mobvista3 to mobvista"));
  EXPECT_TRUE(env.logged("remapping crosspromo interstitial / chartboost to mivoka id: 583"));
  EXPECT_TRUE(env.logged("removing hook due to no provider lib: interstitial / chartboost"));
  EXPECT_TRUE(env.logged("removing hook due to no provider lib: banner / unknown"));
  EXPECT_EQ(c->providers_data.count("mivoka"), 1u);
  // The start parameters come from the remapped hook, so the house network is started with 583 and
  // not with the ids written for chartboost.
  EXPECT_EQ(c->providers_data["mivoka"].init_params,
            json({{"pid", "583"}, {"sid", "583"}, {"tid", "583"}}));
}

TEST(AdsRoadMap, RemovalReasonsByConfiguration) {
  // A null `h` stands for a document without that key. A null `reason` means that no removal line
  // is looked for.
  struct Case {
    const char* name;
    bool show_ads, banners_disabled, show_rewarded;
    json h;
    std::vector<std::string> units;  // units left
    const char* reason;
  };
  const Case cases[] = {
      {"all on",
       true,
       false,
       false,
       "change_scene",
       {"banner", "interstitial", "panel", "video"},
       nullptr},
      {"banners off",
       true,
       true,
       false,
       "change_scene",
       {"interstitial", "panel", "video"},
       "disabled banners"},
      {"no hook names",
       true,
       false,
       false,
       " , ",
       {"banner", "panel", "video"},
       "disabled interstitials"},
      {"h missing",
       true,
       false,
       false,
       nullptr,
       {"banner", "panel", "video"},
       "disabled interstitials"},
      {"ads off", false, false, false, "change_scene", {}, "disabled ad unit"},
      {"ads off, rewarded on", false, false, true, "change_scene", {"video"}, "disabled ad unit"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    AdsEnv env("play");
    // The switches are set before `parsed`, because hooks are dropped during the parse.
    env.cfg()["showAds"] = k.show_ads;
    env.cfg()["banners_disabled"] = k.banners_disabled;
    env.cfg()["force_show_rewarded"] = k.show_rewarded;
    json doc = doc_with(
        "play", json::array({hook("admob", "banner", 1), hook("admob", "interstitial", 2),
                             hook("unityads", "interstitial_video", 3),
                             hook("unityads", "rewarded_video", 4), hook("kidoz", "panel", 5)}));
    // A missing key and a text with nothing but separators are separate cases, and both must
    // switch the interstitials off.
    if (k.h.is_null())
      doc.erase("h");
    else
      doc["h"] = k.h;
    auto c = parsed(env, doc);
    std::vector<std::string> units;
    // Collects the keys, so a unit that lost its last hook must be gone from the map, not left
    // empty. The expected lists are alphabetical to match the order of this walk.
    for (auto& [u, r] : c->road_map) units.push_back(u);
    EXPECT_EQ(units, k.units);
    if (k.reason) {
      EXPECT_TRUE(env.logged(std::string("removing hook due to ") + k.reason));
    }
    // Off when ads are off, when `h` is missing or when it yields no name. The "ads off" rows have
    // a good `h`, yet the flag is set and the names are empty as well.
    EXPECT_EQ(c->interstitials_disabled, !k.show_ads || !k.h.is_string() || k.h == " , ");
    if (c->interstitials_disabled) {
      EXPECT_TRUE(c->hook_names.empty());
    }
  }
}

TEST(AdsRoadMap, HookNamesDropBlanksAndEmptyPieces) {
  AdsEnv env;
  // Splitting at the commas gives four pieces. Spaces and the tab are trimmed from the first two,
  // and the empty piece and the blank one are dropped.
  auto c =
      parsed(env, doc_with("play", json::array(), {{"h", " change_scene ,\tminigame_exit,, "}}));
  EXPECT_EQ(c->hook_names, (std::set<std::string>{"change_scene", "minigame_exit"}));
  EXPECT_FALSE(c->interstitials_disabled);
}

TEST(AdsRoadMap, ParMergesWithoutOverridingAndEqualPrioritiesKeepOrder) {
  AdsEnv env;
  // `par` may add keys but not replace those the hook already has: admob gains `yAlign` from it
  // but keeps its own `p` and `pid`.
  json doc = doc_with(
      "play",
      json::array(
          {hook("admob", "banner", 2, {{"par", R"({"yAlign":"bottom","p":"other","pid":"x"})"}}),
           hook("unityads", "banner", 1,
                {{"par", R"({"success":true,"last_try":1,"displayed":5})"}}),
           hook("kidoz", "banner", 1, {{"par", "not json"}, {"yAlign", false}}),
           hook("mivoka", "banner", 1, {{"par", "[1,2]"}}), hook("superawesome2", "native", 0)}));
  // Index 2 counts in the document. After sorting by priority the same kidoz hook stands at index
  // 1, where its alignment is checked below.
  doc["s"]["play"][2]["par"] = R"({"yAlign":"top"})";
  auto c = parsed(env, doc);
  auto& hooks = c->road_map["banner"].hooks;
  // The native hook belongs to no unit, so four of the five remain. The three with priority 1 keep
  // their document order, and admob with 2 comes last.
  ASSERT_EQ(hooks.size(), 4u);
  EXPECT_EQ(providers_of(*c, "banner"),
            (std::vector<std::string>{"unityads:unityads_pid", "kidoz:kidoz_pid",
                                      "mivoka:mivoka_pid", "admob:admob_pid"}));
  EXPECT_EQ(hooks[3]["yAlign"], "bottom");
  EXPECT_EQ(hooks[3]["p"], "admob");
  EXPECT_EQ(hooks[3]["pid"], "admob_pid");
  // The counter of shows starts at 0 whatever the document says; the 5 from `par` does not
  // survive.
  EXPECT_EQ(hooks[0]["displayed"], 0);
  EXPECT_FALSE(hooks[0].contains("success")) << "a document never marks a hook as filled";
  EXPECT_FALSE(hooks[0].contains("last_try"));
  EXPECT_EQ(hooks[1]["yAlign"], "top") << "a false key takes the par value";
  // A hook of no unit still has its provider started.
  EXPECT_EQ(c->providers_data.count("superawesome"), 1u);
  auto [last, n, step] = c->init_providers();
  // Admob, unityads, kidoz, mivoka and superawesome, the last one started although its hook is in
  // no unit.
  EXPECT_EQ(n, 5);
}

TEST(AdsRoadMap, StartParametersPerProvider) {
  AdsEnv env("play");
  env.cfg()["ads_provider_mode"] = "config";
  auto c = env.core();
  // The play list has neither vungle nor appodeal: widen the table for this test.
  for (auto p : {"admob", "vungle", "adcolony", "appodeal"}) {
    // The value is the name under which an adapter is registered, and the provider's key alone
    // would not find it.
    c->provider_libs[p] = std::string("lib_ads_") + p;
    env.fake(p);
  }
  c->settings = doc_with(
      "play", json::array({hook("admob", "banner", 1, {{"pid", "b"}}),
                           hook("admob", "interstitial", 2, {{"pid", "i1"}}),
                           hook("admob", "interstitial", 3, {{"pid", "i2"}, {"sid", "s2"}}),
                           hook("admob", "rewarded_video", 4, {{"pid", "r"}}),
                           hook("vungle", "interstitial", 5, {{"sid", "A"}}),
                           hook("vungle", "rewarded_video", 6, {{"sid", "B"}}),
                           hook("adcolony", "banner", 7, {{"sid", "Z"}}),
                           hook("appodeal", "banner", 8), hook("appodeal", "rewarded_video", 9)}));
  ASSERT_TRUE(c->validate_settings(c->settings));
  c->parse_settings();
  // Four admob hooks offer the pids b, i1, i2 and r. The interstitial's counts over the banner's
  // and the rewarded one's, and of two interstitials the later wins, so i2 comes with its s2.
  EXPECT_EQ(c->providers_data["admob"].init_params,
            json({{"pid", "i2"}, {"sid", "s2"}, {"tid", ""}}));
  // Here the `sid` values of all the network's hooks are gathered into an array, across units. A
  // single one, as for adcolony, is still an array.
  EXPECT_EQ(c->providers_data["vungle"].init_params["sid"], json({"A", "B"}));
  EXPECT_EQ(c->providers_data["adcolony"].init_params["sid"], json({"Z"}));
  // Appodeal gets a flag for each kind of ad that has a hook, next to a plain `pid`.
  EXPECT_EQ(c->providers_data["appodeal"].init_params["banner"], true);
  EXPECT_EQ(c->providers_data["appodeal"].init_params["rewarded_video"], true);
  EXPECT_EQ(c->providers_data["appodeal"].init_params["pid"], "appodeal_pid");
}

TEST(AdsRoadMap, EuAndThePrivacyFlagOfTheUtilities) {
  // The flag may be written as text or as a number. JSON values of different types are not equal,
  // so "1" and 1 both need their own comparison; "0" and a missing key mean false.
  for (json eu : {json("1"), json(1), json("0"), json(nullptr)}) {
    AdsEnv env;
    json doc = doc_with("play", json::array());
    if (eu.is_null())
      doc.erase("eu");
    else
      doc["eu"] = eu;
    auto c = parsed(env, doc);
    bool expect = eu == "1" || eu == 1;
    EXPECT_EQ(c->is_eu, expect) << eu;
    EXPECT_EQ(lib_ads::lib_ads_utils().gdpr_request, expect);
  }
}

TEST(AdsRoadMap, BuiltInDocumentOfEveryStore) {
  // `house_cap` is null for the store whose list has no house ad. The cap is compared as text, so
  // a number 1 in the document would not match.
  struct Case {
    const char* store;
    std::vector<std::string> interstitial, video;
    const char* house_cap;
  };
  const Case cases[] = {
      {"play", {"mivoka:417", "admob:ca-app-pub-7386152947083768/5071384296"}, {}, "1"},
      {"itunes", {"mivoka:583", "admob:ca-app-pub-7386152947083768/8751302849"}, {}, "2"},
      {"amazon", {"mivoka:629", "admob:ca-app-pub-7386152947083768/6028574913"}, {}, "1"},
      {"huawei", {"huawei:q8mfw3nr6c"}, {"huawei:t4hbzs7kp2"}, nullptr},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.store);
    AdsEnv env(k.store);
    // The same document serves every row, and the store given to the environment decides which
    // member is read.
    auto c = parsed(env, json::parse(lib_ads::lib_ads_settings()));
    EXPECT_EQ(providers_of(*c, "interstitial"), k.interstitial);
    EXPECT_EQ(providers_of(*c, "video"), k.video);
    EXPECT_FALSE(c->road_map.count("banner") || c->road_map.count("panel"));
    EXPECT_EQ(c->hook_names, std::set<std::string>{"change_scene"});
    EXPECT_FALSE(c->is_eu);
    if (k.house_cap) {
      EXPECT_EQ(c->road_map["interstitial"].hooks[0]["cap"], k.house_cap);
    }
    if (!k.video.empty()) {
      // The limits sit inside the hook under the placement's own key, so they apply to that
      // placement.
      auto& limits = c->road_map["video"].hooks[0][lib_ads::kRewardedPlacement];
      EXPECT_EQ(limits, json({{"shows_per_hour", 30}, {"shows_per_day", 1000}}));
    }
  }
  // These stores go round `parsed`, which expects a valid document; here a failed validation is
  // the right result.
  for (const char* store : {"windows", "velcora"}) {
    AdsEnv env(store);
    auto c = env.core();
    c->load_settings();
    EXPECT_FALSE(c->validate_settings(c->settings)) << store << " has no member: no ad units";
  }
}

TEST(AdsRoadMap, ProvidersStartOnePerSecond) {
  AdsEnv env("play");
  auto c = parsed(env, doc_with("play", json::array({hook("admob", "interstitial", 1),
                                                     hook("kidoz", "panel", 2),
                                                     hook("unityads", "rewarded_video", 3)})));
  auto [last, n, step] = c->init_providers();
  // With a step of 1000 the three starts fall at 0, 1000 and 2000, so the last one is at (3 - 1) *
  // 1000.
  EXPECT_EQ(last, 2000);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(step, 1000);
  env.advance(50);
  std::vector<double> starts;
  // Together with the 50 before, the clock reaches 2150, just past the last start.
  env.advance(2100);
  for (auto p : {"admob", "kidoz", "unityads"}) {
    ASSERT_EQ(env.fakes[p]->init_times_ms.size(), 1u) << p;
    starts.push_back(env.fakes[p]->init_times_ms[0]);
    EXPECT_TRUE(c->is_provider_ready(p));
  }
  // Sorted because the test does not fix which provider gets which slot, only that the slots are a
  // second apart.
  std::sort(starts.begin(), starts.end());
  EXPECT_LT(starts[0], 20);
  EXPECT_NEAR(starts[1], 1000, 20);
  EXPECT_NEAR(starts[2], 2000, 20);
  EXPECT_EQ(env.fakes["admob"]->init_params[0],
            json({{"pid", "admob_pid"}, {"sid", "admob_sid"}, {"tid", ""}}));
  auto again = c->init_providers();
  EXPECT_EQ(std::get<1>(again), 0) << "started providers are not scheduled again";
  EXPECT_TRUE(env.logged("provider already initialized: admob"));

  AdsEnv none;
  auto e = none.core();
  // With no providers the step is still reported, so a caller cannot tell an empty start by it and
  // has to look at the count.
  auto [l0, n0, s0] = e->init_providers();
  EXPECT_EQ(l0, 0);
  EXPECT_EQ(n0, 0);
  EXPECT_EQ(s0, 1000);
}

TEST(AdsRoadMap, AProviderWithoutInitNeverCountsAsStarted) {
  AdsEnv env("play");
  auto c = env.core();
  // Registers the plain base adapter, which has no `init` of its own, under the name the store's
  // list uses for admob.
  lib_ads::adapter_registry().add("lib_ads_admob",
                                  [] { return std::make_shared<lib_ads::Adapter>(); });
  c->settings = doc_with("play", json::array({hook("admob", "interstitial", 1)}));
  c->validate_settings(c->settings);
  c->parse_settings();
  // The failed provider is not counted, so it takes up no place in the schedule.
  EXPECT_EQ(std::get<1>(c->init_providers()), 0);
  EXPECT_TRUE(env.logged("provider initialization failed: admob"));
  EXPECT_FALSE(c->is_provider_ready("admob"));
  // An empty name must answer false too.
  EXPECT_FALSE(c->is_provider_ready(""));
}

TEST(AdsRoadMap, ResetsKeepTheBackOffOfTheHooks) {
  AdsEnv env;
  auto c = parsed(env, doc_with("play", json::array({hook("admob", "interstitial", 1)})));
  // A reference into the map: the reset has to change the unit in place, and the checks below read
  // it through the same reference.
  auto& u = c->road_map["interstitial"];
  // Every field gets a value other than its default, so that a field the reset forgets, or wrongly
  // clears, shows up.
  u.counter = 1;
  u.starting_id = 1;
  u.listen_to = "admob";
  u.skipped = {1};
  u.mode = "skipped";
  u.hooks[0]["displayed"] = 3;
  u.hooks[0]["success"] = false;
  u.hooks[0]["last_try"] = 5;
  c->reset_roadmap("interstitial");
  EXPECT_EQ(u.counter, 0);
  EXPECT_EQ(u.starting_id, 1) << "the start of a walk is left alone";
  EXPECT_FALSE(u.listen_to || u.mode || !u.skipped.empty());
  EXPECT_EQ(u.hooks[0]["displayed"], 0);
  // The failure and its time outlive the reset, otherwise a network that has just failed would be
  // asked again at once.
  EXPECT_EQ(u.hooks[0]["success"], false);
  EXPECT_EQ(u.hooks[0]["last_try"], 5);

  c->xp_position_counter = 2;
  c->xp_backfill_mode = true;
  // Raised once more because leaving the backfill mode has to clear the hooks' counters itself,
  // along with the position and the mode.
  u.hooks[0]["displayed"] = 1;
  c->disable_xp_backfill_mode();
  EXPECT_EQ(c->xp_position_counter, 0);
  EXPECT_FALSE(c->xp_backfill_mode);
  EXPECT_EQ(u.hooks[0]["displayed"], 0);
}

TEST(AdsRoadMap, CanServeNeedsAStartAndTheUnitsFirstTimer) {
  AdsEnv env;
  auto c = parsed(env, doc_with("play", json::array({hook("admob", "interstitial", 1)})));
  // The conditions are met one at a time, and each refusal must log its own reason: first the
  // start, then the unit's entry in `can_serve_ads`, then the ads switch.
  EXPECT_FALSE(c->can_serve("interstitial"));
  EXPECT_TRUE(env.logged("Not initialized - cant serve ads!"));
  c->initialized = true;
  EXPECT_FALSE(c->can_serve("interstitial"));
  EXPECT_TRUE(env.logged("interstitial not ready yet - cant serve ads!"));
  c->can_serve_ads = std::map<std::string, bool>{{"interstitial", true}};
  EXPECT_TRUE(c->can_serve("interstitial"));
  // Changed after the parse, with the other two conditions met, so the switch is read on each
  // question and not kept from the start.
  env.cfg()["showAds"] = false;
  EXPECT_FALSE(c->can_serve("interstitial"));
  EXPECT_TRUE(env.logged("Ads disabled - cant serve ads!"));
  EXPECT_FALSE(c->ad_unit_enabled("interstitial"));
  // Allowing rewarded ads is not enough: the document had no video hook, so the unit does not
  // exist.
  c->show_rewarded = true;
  EXPECT_FALSE(c->ad_unit_enabled("video")) << "no video hooks";
}
