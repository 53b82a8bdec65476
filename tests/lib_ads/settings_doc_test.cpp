// The ad settings document: validity, the request, its answers and the refresh rule.
#include <gtest/gtest.h>

#include "ads_env.h"
#include "lib_ads/lib_ads_settings.h"
#include "support/http_fixture.h"

namespace {
// The two hooks differ in form: admob's priority is the number 2, mivoka's is the text "1". Tests
// that look at hook 0 of this document therefore see admob.
json play_doc() {
  return doc_with(
      "play", json::array({hook("admob", "interstitial", 2), hook("mivoka", "interstitial", "1")}));
}
}  // namespace

// Each variant starts from a document that passes and changes one thing, so a failing row points
// to a single rule. The checks reach down to the hooks: one entry without a required field rejects
// the whole document.
TEST(AdsSettingsDoc, ValidityTable) {
  AdsEnv env;
  auto c = env.core();
  auto with_list = [](json list) { return doc_with("play", std::move(list)); };
  json no_a = play_doc();
  no_a.erase("a");
  json other_app = play_doc();
  other_app["a"] = "another";
  json no_store = doc_with("itunes", json::array());
  json pid_false = with_list(json::array({hook("admob", "banner", 1)}));
  pid_false["s"]["play"][0]["pid"] = false;
  json pid_empty = with_list(json::array({hook("admob", "banner", 1)}));
  pid_empty["s"]["play"][0]["pid"] = "";
  json a_number = with_list(json::array());
  a_number["a"] = 1;
  json no_ty = with_list(json::array({hook("admob", "banner", 1)}));
  no_ty["s"]["play"][0].erase("ty");
  struct Case {
    const char* name;
    json doc;
    bool valid;
  };
  // Two pairs of rows are easy to confuse. A record in place of the list passes even though its
  // value is the number 1, while a list holding 1 fails. A pid of false fails like a missing one,
  // while an empty text passes.
  const Case cases[] = {
      {"good", play_doc(), true},
      {"empty list", with_list(json::array()), true},
      {"record instead of a list", with_list(json::object({{"x", 1}})), true},
      {"no a", no_a, false},
      {"another app", other_app, false},
      {"a of another type", a_number, false},
      {"store missing", no_store, false},
      {"list holds a text", with_list({"admob"}), false},
      {"list holds a number", with_list({1}), false},
      {"store is a text", with_list("x"), false},
      {"pid false counts as absent", pid_false, false},
      {"pid empty counts as present", pid_empty, true},
      {"ty missing", no_ty, false},
      {"not a record", json::array(), false},
  };
  for (const auto& k : cases) {
    // Validation may rewrite the document it is given, so it gets a copy and the const table stays
    // as written.
    json d = k.doc;
    EXPECT_EQ(c->validate_settings(d), k.valid) << k.name;
  }
}

// Validation edits the document in place: numeric text becomes a number, and text without a usable
// number loses its field. The call that removes the field still returns true; only the next call
// finds it missing and returns false.
TEST(AdsSettingsDoc, ValidationMakesPriorityNumericOrDropsIt) {
  AdsEnv env;
  auto c = env.core();
  // Each row: the priority as sent, and as it stands after validation (null: removed).
  struct Case {
    // Blanks around a number are ignored and "0x10" is read as hexadecimal, giving 16. "1e999" is
    // beyond the range of a double, so it is dropped. 9.3e18 exceeds the largest 64-bit integer,
    // about 9.22e18, and has to stay a floating-point value. The smallest 64-bit integer is
    // written as a subtraction because its positive digits alone do not fit a long long.
    json given, kept;
  } cases[] = {{"2", 2},        {" 1.5 ", 1.5},   {"high", nullptr}, {1e300, 1e300},
               {"1e999", nullptr}, {"-1e999", nullptr}, {9.3e18, 9.3e18},
               {-9223372036854775807LL - 1, -9223372036854775807LL - 1}, {"0x10", 16}};
  for (const auto& k : cases) {
    json d = doc_with("play", json::array({hook("a", "banner", k.given)}));
    EXPECT_TRUE(c->validate_settings(d)) << "valid this once: " << k.given;
    // This is a reference into d, so the second validation below runs on the document that the
    // first one already edited.
    const json& h = d["s"]["play"][0];
    if (k.kept.is_null()) {
      EXPECT_FALSE(h.contains("pr")) << k.given;
      EXPECT_FALSE(c->validate_settings(d)) << "the entry without pr fails the next time";
    } else {
      EXPECT_EQ(h["pr"], k.kept) << k.given;
      // JSON numbers compare equal across types, 2 and 2.0 included, so the kind needs its own
      // check: "2" must come back as an integer and " 1.5 " as a floating-point value.
      EXPECT_EQ(h["pr"].is_number_integer(), k.kept.is_number_integer()) << k.given;
    }
  }
}

// The distance between now and the stamp is what counts, in either direction. With uh 6 the limit
// is 21600 s: 21540 s is too early, 21600 s is due, and so is a clock set back by 21600 s, while
// one set back by 3600 s is not. A missing, zero or non-numeric uh makes the update due at once.
TEST(AdsSettingsDoc, RefreshRule) {
  struct Case {
    const char* name;
    json uh;  // null: absent
    double since_s;
    bool debug;
    bool expect;
  };
  const Case cases[] = {
      {"uh 6, 5 h 59 min", "6", 6 * 3600 - 60, false, false},
      {"uh 6, 6 h", "6", 6 * 3600, false, true},
      {"uh 6, clock set back 6 h", "6", -6 * 3600, false, true},
      {"uh 6, clock set back 1 h", "6", -3600, false, false},
      {"uh 0", "0", 1, false, true},
      {"uh absent", nullptr, 1, false, true},
      {"uh not numeric", "often", 1, false, true},
      {"debug ignores uh", "6", 1, true, true},
  };
  for (const auto& k : cases) {
    AdsEnv env("play", k.debug);
    auto c = env.core();
    c->settings = play_doc();
    if (k.uh.is_null())
      c->settings.erase("uh");
    else
      c->settings["uh"] = k.uh;
    // The stamp is taken before the clock moves, so the shift below becomes the time passed since
    // the last answer.
    c->data["last_update"] = static_cast<long long>(env.now());
    env.shift(k.since_s);
    EXPECT_EQ(c->should_update_settings(), k.expect) << k.name;
  }
  // Debug is off here, so the true result cannot come from the debug rule and must come from the
  // missing stamp.
  AdsEnv env("play", false);
  auto c = env.core();
  EXPECT_TRUE(c->should_update_settings()) << "never answered";
}

TEST(AdsSettingsDoc, DebugParametersCanSwitchTheDownloadOff) {
  // A debug run is otherwise due for an update whatever uh says, so the false below can only come
  // from the parameter.
  AdsEnv env("play", true);
  auto c = env.core();
  c->set_debug_params(
      {{"get_remote_settings_disabled", true}, {"download_settings_url", "http://dbg/x.php"}});
  EXPECT_FALSE(c->should_update_settings());
  EXPECT_TRUE(env.logged("get_remote_settings FORCE DISABLED !!!"));
  // The custom address replaces everything before the query. The 21 characters compared are that
  // address, 16 long, plus "?app=".
  EXPECT_EQ(c->settings_request_url()->substr(0, 21), "http://dbg/x.php?app=");

  AdsEnv release("play", false);
  auto r = release.core();
  r->set_debug_params({{"get_remote_settings_disabled", true}, {"min_time_between_ads", 5}});
  EXPECT_TRUE(r->should_update_settings()) << "release builds ignore debug parameters";
  // The parameter asked for 5; the constant staying at 60 shows that the whole set was ignored,
  // not just the download switch.
  EXPECT_EQ(r->constants.MIN_TIME_BETWEEN_ADS, 60);
}

// The base ends in "store=", so each row supplies the store and whatever follows it. The order of
// the parameters is part of the expectation because whole strings are compared.
TEST(AdsSettingsDoc, RequestUrlPerPlatform) {
  const std::string base = "https://ads.mivoka.example/ads/get_settings_v3.php?app=quintaro&store=";
  struct Case {
    const char* name;
    std::string store, platform;
    json coppa;  // null: absent
    json extra;
    std::string url;
  };
  // The as value is 1 only in the rows where coppa is false, as a boolean or as the text "false";
  // absent and true both give 0. Either mediation flag adds med=1 at the end. In the last row the
  // ampersand must become %26, or it would start a new parameter in the middle of the version.
  const Case cases[] = {
      {"android", "play", "android", nullptr, json::object(),
       base + "play&version=7&app_version=1.43&app_version_string=1.43&build=2026.1&api=30&as=0"},
      {"ios has no api", "itunes", "ios", false, json::object(),
       base + "itunes&version=0&app_version=1.43&app_version_string=1.43&build=2026.1&as=1"},
      {"coppa as text",
       "play",
       "android",
       "false",
       {{"ironsource_mediation", true}},
       base + "play&version=7&app_version=1.43&app_version_string=1.43&build=2026.1&api=30&as=1&"
              "med=1"},
      {"coppa true",
       "play",
       "android",
       true,
       {{"admob_mediation", true}},
       base + "play&version=7&app_version=1.43&app_version_string=1.43&build=2026.1&api=30&as=0&"
              "med=1"},
      {"values are percent-encoded",
       "play",
       "android",
       nullptr,
       {{"app_version", "1.4 & 2"}},
       base + "play&version=7&app_version=1.4%20%26%202&app_version_string=1.43&build=2026.1&api="
              "30&as=0"},
  };
  for (const auto& k : cases) {
    AdsEnv env(k.store);
    env.device.platform = k.platform;
    if (!k.coppa.is_null()) env.session()["coppa"] = k.coppa;
    // Extras are written over the config, so a row can add a flag or replace a default such as
    // app_version.
    for (auto& [key, v] : k.extra.items()) env.cfg()[key] = v;
    auto c = env.core();
    c->settings = play_doc();  // version 7 on play; not valid on itunes: 0
    // The address is optional; the fallback text turns a missing one into an ordinary mismatch
    // instead of a read of an empty optional.
    EXPECT_EQ(c->settings_request_url().value_or("none"), k.url) << k.name;
  }
  AdsEnv env;
  env.cfg().erase("more_games_app_id");
  auto c = env.core();
  EXPECT_FALSE(c->settings_request_url());
  c->get_remote_settings();
  EXPECT_TRUE(env.urls.empty()) << "nothing is sent without an app id";
}

// One core receives all the answers in turn, so each step starts from the document and the cache
// file that the step before it left behind.
TEST(AdsSettingsDoc, AnswersAreStampedCachedAndApplied) {
  AdsEnv env;
  env.fake_all({"mivoka", "admob"});
  auto c = env.core();
  c->load_settings();
  const double t0 = env.now();

  // A server error and a body that is not JSON count as answers: stamped, nothing replaced.
  for (auto [status, body] : {std::pair{500, std::string("oops")}, {200, std::string("<html>")}}) {
    // Clearing the data on each pass makes sure the stamp checked below was written by this answer
    // and not by the previous one.
    c->data = json::object();
    c->get_remote_settings();
    env.answer(status, body);
    EXPECT_EQ(c->data["last_update"], static_cast<long long>(t0));
    EXPECT_EQ(env.doc_file(lib_ads::kDataFile)->at("last_update"), static_cast<long long>(t0));
    EXPECT_FALSE(env.doc_file(lib_ads::kSettingsFile));
    EXPECT_TRUE(env.logged("No updated settings!"));
    EXPECT_EQ(c->settings["s"]["play"][0]["p"], "mivoka") << "the built-in document stays";
  }

  // A network error stamps nothing but still applies the document in force.
  c->data = json::object();
  // Earlier answers may have left the same event in the record; clearing it ties the one checked
  // below to the network error.
  env.core_events.clear();
  c->get_remote_settings();
  env.network_error();
  EXPECT_FALSE(c->data.contains("last_update"));
  EXPECT_TRUE(env.event_seen({{"phase", "init"}, {"result", "initialized"}}));

  // A valid answer is cached with numeric priorities and becomes the document in force.
  json good = doc_with("play", json::array({hook("admob", "interstitial", "3")}));
  c->get_remote_settings();
  env.answer(200, good.dump());
  auto cached = env.doc_file(lib_ads::kSettingsFile);
  ASSERT_TRUE(cached);
  EXPECT_EQ((*cached)["s"]["play"][0]["pr"], 3);
  EXPECT_EQ(c->settings, *cached);
  EXPECT_TRUE(env.logged("Settings updated!"));
  // Asserted before the indexing below, which would insert an empty entry for a missing key.
  ASSERT_TRUE(c->road_map.count("interstitial"));
  EXPECT_EQ(c->road_map["interstitial"].hooks.size(), 1u);

  // A document for another app is neither cached nor applied.
  json other = good;
  other["a"] = "other";
  // The changed pid marks the rejected document. Finding admob_pid in the file afterwards proves
  // that the cache from the previous answer was not overwritten.
  other["s"]["play"][0]["pid"] = "changed";
  c->get_remote_settings();
  env.answer(200, other.dump());
  EXPECT_EQ((*env.doc_file(lib_ads::kSettingsFile))["s"]["play"][0]["pid"], "admob_pid");
}

// The first validation drops the priority "soon" and still accepts the document, so it reaches the
// cache without pr. The next validation then fails on the missing field, and the built-in document
// takes over.
TEST(AdsSettingsDoc, ANonNumericPriorityFallsBackToTheBuiltInDocument) {
  AdsEnv env("play", false);
  auto c = env.core();
  c->load_settings();
  // The uh of "2" differs from the built-in "6", which tells the two documents apart in the checks
  // below.
  json bad = doc_with("play", json::array({hook("admob", "banner", "soon")}), {{"uh", "2"}});
  c->get_remote_settings();
  env.answer(200, bad.dump());
  auto cached = env.doc_file(lib_ads::kSettingsFile);
  ASSERT_TRUE(cached);
  EXPECT_FALSE((*cached)["s"]["play"][0].contains("pr"));
  EXPECT_EQ(c->settings["uh"], "6") << "the built-in document is in force";
  // The answer was stamped, so the next start asks only after the default's 6 hours.
  env.shift(5 * 3600);
  // Five hours would be past the downloaded document's limit of 2 but are short of the built-in 6,
  // so false confirms which one sets the rule. One more hour reaches the limit.
  EXPECT_FALSE(c->should_update_settings());
  env.shift(3600);
  EXPECT_TRUE(c->should_update_settings());
}

// A cached document that fails validation is skipped in favour of the built-in one, but its file
// is not deleted. Once a valid document replaces it, loading picks up the cache again.
TEST(AdsSettingsDoc, ACacheThatFailsIsPassedOverButKept) {
  AdsEnv env;
  json other = play_doc();
  other["a"] = "another";
  env.write_doc(lib_ads::kSettingsFile, other);
  auto c = env.core();
  c->load_settings();
  EXPECT_EQ(c->settings["a"], "quintaro");
  EXPECT_EQ(c->settings["d"], "2021-10-11") << "the built-in document";
  EXPECT_TRUE(env.doc_file(lib_ads::kSettingsFile));
  env.write_doc(lib_ads::kSettingsFile, play_doc());
  c->load_settings();
  // The first hook tells the sources apart: admob in the cached document, mivoka in the built-in
  // one.
  EXPECT_EQ(c->settings["s"]["play"][0]["p"], "admob");
}

// The version is handed back in the form the hook holds, here the text "7". A hook without v, or a
// document that fails validation, gives the number 0.
TEST(AdsSettingsDoc, VersionIsTheFirstHooksV) {
  AdsEnv env;
  auto c = env.core();
  c->settings = play_doc();
  EXPECT_EQ(c->get_settings_version(), "7");
  c->settings["s"]["play"][0].erase("v");
  EXPECT_EQ(c->get_settings_version(), 0);
  // A fresh document restores v, so the 0 below comes from the foreign app id alone.
  c->settings = play_doc();
  c->settings["a"] = "x";
  EXPECT_EQ(c->get_settings_version(), 0);
}

TEST(AdsSettingsDoc, DownloadOverTheLoopbackServer) {
  // Declared before the environment, so it is destroyed after it and still stands while the core
  // is torn down.
  testenv::HttpFixture server;
  json doc = doc_with("play", json::array({hook("admob", "interstitial", "2")}));
  server.route(
      "/ads/get_settings_v3.php",
      testenv::HttpReply{.status = 200, .body = doc.dump(), .content_type = "application/json"});
  AdsEnv env("play", false);
  env.use_real_web();
  env.fake("admob");
  env.cfg()["network_mode"] = "http://";
  // Host and mode are set before the core is made, because making it starts the download; the test
  // itself never asks for one.
  env.cfg()["ads_server_host"] = server.host();
  // The space has to survive encoding in the address and decoding by the server, as the query
  // check below confirms.
  env.cfg()["app_version"] = "1.43 beta";
  auto c = env.core();
  ASSERT_TRUE(testenv::pump_until([&] { return env.event_seen({{"result", "initialized"}}); }));
  ASSERT_EQ(server.hit_count("/ads/get_settings_v3.php"), 1);
  auto hit = server.hits().front();
  EXPECT_EQ(hit.query["app"], "quintaro");
  EXPECT_EQ(hit.query["store"], "play");
  EXPECT_EQ(hit.query["version"], "4") << "the built-in document's version";
  EXPECT_EQ(hit.query["app_version"], "1.43 beta");
  EXPECT_EQ(hit.query["as"], "0");
  EXPECT_TRUE(env.doc_file(lib_ads::kSettingsFile));
  EXPECT_TRUE(c->road_map.count("interstitial"));
}

TEST(AdsSettingsDoc, OfflineTheCachedDocumentServes) {
  AdsEnv env("play", false);
  env.use_real_web();
  env.fake("admob");
  // The cache has to exist before the core is made, since start-up is when it is read.
  env.write_doc(lib_ads::kSettingsFile,
                doc_with("play", json::array({hook("admob", "interstitial", "2")})));
  env.cfg()["network_mode"] = "http://";
  // Nothing is expected to listen on this loopback port, so the download fails without leaving the
  // machine.
  env.cfg()["ads_server_host"] = "127.0.0.1:1";
  auto c = env.core();
  ASSERT_TRUE(testenv::pump_until([&] { return env.event_seen({{"result", "initialized"}}); }));
  EXPECT_TRUE(env.logged("Remote settings download error!") || !c->debug);
  EXPECT_TRUE(c->road_map.count("interstitial"));
  EXPECT_FALSE(c->data.contains("last_update")) << "the next start asks again";
}
