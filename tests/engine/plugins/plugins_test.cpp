/*
 * Exercises the plugin layer through the handles that require returns, first with the journal and
 * a plugin made in the test, then with the built-in ones. A call goes from the handle to the
 * plugin's function, and its result, listener calls, events, log lines and files are what the
 * tests check. The journal is off until asked for, so a test that counts calls switches it on
 * before making them. Each test starts with a testenv::Fresh, whose docs folder holds the files
 * the plugins write.
 */
#include "engine/plugins/plugins.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/files/files.h"
#include "support/test_env.h"

namespace {

namespace plugins = engine::plugins;
using json = nlohmann::json;

// Three calls are made with the journal on: init on the absent plugin, no_such, then SetDebugMode,
// which become entries 0, 1 and 2. The require and has calls add nothing, or the count would not
// be 3.
TEST(Plugins, MissingPluginAndFunctionAreSkippedWithDebugLineAndJournaled) {
  testenv::Fresh env;
  plugins::keep_journal(true);
  auto none = plugins::require("plugin.mivoka.lib_ads.nothing");
  EXPECT_FALSE(none);
  EXPECT_EQ(none.name(), "plugin.mivoka.lib_ads.nothing");
  EXPECT_TRUE(env.logged("plugin.mivoka.lib_ads.nothing not found"));
  EXPECT_TRUE(none.call("init", json::array({1})).is_null());
  EXPECT_TRUE(env.logged("not available: call init skipped"));

  auto utils = plugins::require(plugins::kNativeUtils);
  ASSERT_TRUE(utils);
  EXPECT_FALSE(utils.has("no_such"));
  EXPECT_TRUE(utils.call("no_such").is_null());
  EXPECT_TRUE(env.logged("has no function no_such"));
  utils.call("SetDebugMode", json::array({true}));

  auto& j = plugins::journal();
  ASSERT_EQ(j.size(), 3u);
  EXPECT_EQ(j[0].function, "init");
  EXPECT_TRUE(j[0].skipped);
  EXPECT_TRUE(j[1].skipped);
  EXPECT_EQ(j[2].plugin, plugins::kNativeUtils);
  EXPECT_EQ(j[2].args, json::array({true}));
  EXPECT_FALSE(j[2].skipped);
  EXPECT_EQ(plugins::calls_of(plugins::kNativeUtils, "SetDebugMode").size(), 1u);
  plugins::clear_journal();
  EXPECT_TRUE(plugins::journal().empty());
}

TEST(Plugins, JournalIsKeptOnlyWhileAsked) {
  testenv::Fresh env;
  auto utils = plugins::require(plugins::kNativeUtils);
  for (int i = 0; i < 100; ++i) utils.call("SetDebugMode", json::array({true}));
  EXPECT_TRUE(plugins::journal().empty()) << "the app keeps no record of its calls";
  plugins::keep_journal(true);
  utils.call("get_random_UUID");
  EXPECT_EQ(plugins::journal().size(), 1u);
  // Switching off must also discard what was kept: the entry counted just above has to be gone,
  // besides the next call leaving none.
  plugins::keep_journal(false);
  utils.call("get_random_UUID");
  EXPECT_TRUE(plugins::journal().empty());
}

TEST(Plugins, RegisteredPluginKeepsStateAnswersByListenerAndEvent) {
  testenv::Fresh env;
  plugins::keep_journal(true);
  // Held by shared pointer and captured by value, so the count lives as long as the plugin's
  // functions do, even after the name is unregistered.
  auto counter = std::make_shared<int>(0);
  plugins::register_plugin("plugin.test.net", [counter] {
    auto impl = std::make_shared<plugins::PluginImpl>();
    // The count goes up before the listener and the event, so the event's n equals the returned
    // value: the second load sends n = 2 and returns 2.
    impl->functions["load"] = [counter](const json& args, const plugins::Callback& cb) -> json {
      ++*counter;
      if (cb) cb({{"phase", "loaded"}, {"id", plugins::arg(args, 0)}});
      engine::engine().events().dispatch({{"name", "TestEvent"}, {"n", *counter}});
      return *counter;
    };
    impl->functions["boom"] = [](const json&, const plugins::Callback&) -> json {
      throw std::runtime_error("native failure");
    };
    return impl;
  });
  std::vector<json> heard, events;
  engine::engine().events().add("TestEvent", [&](const json& e) {
    events.push_back(e);
    return false;
  });
  std::string reported;
  // The message arrives as a view, so it is copied into a string that can still be read after the
  // handler returns.
  engine::set_error_handler([&](std::string_view, std::string_view m) { reported = m; });

  auto a = plugins::require("plugin.test.net");
  auto b = plugins::require("plugin.test.net");
  // Names come back sorted: load was added first, yet boom is listed first.
  EXPECT_EQ(a.functions(), (std::vector<std::string>{"boom", "load"}));
  EXPECT_EQ(a.call("load", json::array({"x"}), [&](const json& e) { heard.push_back(e); }), 1);
  EXPECT_EQ(b.call("load", "y"), 2) << "one instance per engine; a single value is argument 0";
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0]["id"], "x");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1]["n"], 2);
  EXPECT_TRUE(plugins::journal()[0].with_listener);

  // The exception must stop inside call: the caller gets null and the error handler gets the text.
  EXPECT_TRUE(a.call("boom").is_null());
  EXPECT_EQ(reported, "native failure");

  plugins::unregister_plugin("plugin.test.net");
  EXPECT_FALSE(plugins::require("plugin.test.net"));
  // The two loads above left the count at 2 and boom never touched it, so this call gives 3.
  EXPECT_EQ(a.call("load"), 3) << "a loaded plugin keeps running for its handles";
}

TEST(Plugins, AnalyticsWritesOneJsonLinePerCall) {
  testenv::Fresh env;
  auto fa = plugins::require(plugins::kAnalytics);
  ASSERT_TRUE(fa);
  fa.call("init", json::object());
  fa.call("LogEvent", {{"category", "errors"}, {"params", {{"message", "a\nb"}}}});
  fa.call("logScreen", {{"name", "menu"}});
  // The handle is still alive here, so the lines must be in the file once call returns, not only
  // when the plugin is destroyed.
  auto text = engine::files::read_file(env.docs / plugins::kAnalyticsLogFile);
  ASSERT_TRUE(text);
  std::istringstream in(*text);
  std::vector<json> lines;
  // The newline inside "a\nb" has to be written escaped. A raw one would split that record over
  // two lines, and parse would throw on the first half.
  for (std::string l; std::getline(in, l);) lines.push_back(json::parse(l));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1]["call"], "LogEvent");
  EXPECT_EQ(lines[1]["args"]["params"]["message"], "a\nb");
  EXPECT_EQ(lines[2]["args"]["name"], "menu");
  EXPECT_TRUE(lines[0]["time"].is_number());
}

TEST(Plugins, NativeUtilitiesGiveDistinctVersion4Uuids) {
  testenv::Fresh env;
  auto u = plugins::require(plugins::kNativeUtils);
  std::string a = u.call("get_random_UUID"), b = u.call("get_random_UUID");
  // xxxxxxxx-xxxx-4xxx-[89ab]xxx-xxxxxxxxxxxx in lower-case hexadecimal.
  auto version4 = [](const std::string& u) {
    // The length is tested first so that the fixed indices exist. With groups of 8-4-4, the
    // version digit is at 8+1+4+1 = 14 and the variant digit at 14+4+1 = 19.
    if (u.size() != 36 || u[14] != '4' || std::string("89ab").find(u[19]) == std::string::npos)
      return false;
    for (size_t i = 0; i < u.size(); ++i) {
      bool dash = i == 8 || i == 13 || i == 18 || i == 23;
      if (dash ? u[i] != '-' : std::string("0123456789abcdef").find(u[i]) == std::string::npos)
        return false;
    }
    return true;
  };
  EXPECT_TRUE(version4(a)) << a;
  EXPECT_TRUE(version4(b)) << b;
  EXPECT_NE(a, b);
}

TEST(Plugins, RemindersAreKeptInTheirFile) {
  testenv::Fresh env;
  auto r = plugins::require(plugins::kReminders);
  auto file = env.docs / plugins::kRemindersFile;
  // The reminder is wrapped in an argument array here and passed bare in the next call; both forms
  // must be accepted.
  json id1 = r.call("schedule_notification", json::array({{{"text", "Come back"}, {"delay", 10}}}));
  json id2 = r.call("schedule_notification",
                    {{"text", "Shop!"}, {"delay", 3600}, {"group", "g"}, {"tag", "t"}});
  EXPECT_TRUE(id1.is_number_integer());
  EXPECT_NE(id1, id2);
  // Refused in turn: no text, a negative delay, and an argument that is not an object. None may
  // leave an entry, which the count of 2 below confirms.
  for (json bad : {json::array({{{"delay", 5}}}), json::array({{{"text", "x"}, {"delay", -1}}}),
                   json::array({"text"})})
    EXPECT_TRUE(r.call("schedule_notification", bad).is_null()) << bad;

  auto doc = engine::files::read_json(file);
  ASSERT_TRUE(doc);
  ASSERT_EQ((*doc)["scheduled"].size(), 2u);
  EXPECT_EQ((*doc)["scheduled"][1]["tag"], "t");

  // A reminder whose time has come is cleared from the tray; the later one stays.
  engine::engine().manual_clock()->shift_epoch(60);
  // The shift of 60 passes the delay of 10 but not the one of 3600.
  r.call("clear_notifications", json::array({nullptr}));
  // doc is a copy of the file as it was, so it is read again after each change.
  doc = engine::files::read_json(file);
  ASSERT_EQ((*doc)["scheduled"].size(), 1u);
  EXPECT_EQ((*doc)["scheduled"][0]["text"], "Shop!");

  r.call("cancel_all");
  EXPECT_TRUE(engine::files::read_json(file)->at("scheduled").empty());
  EXPECT_GT(r.call("schedule_notification", {{"text", "x"}, {"delay", 1}}), id2)
      << "ids are not reused after a cancel";
}

TEST(Plugins, DamagedReminderEntriesAreDroppedAndClearingGoesOn) {
  testenv::Fresh env;
  auto r = plugins::require(plugins::kReminders);
  auto file = env.docs / plugins::kRemindersFile;
  ASSERT_TRUE(engine::files::write_file(
      file, R"({"next_id": 9223372036854775807,
                "scheduled": [7, "x", null, {"id": 4, "text": "due", "fire_at": 0}]})"));
  // The stored next_id is the largest signed 64-bit value, so one more would overflow. The highest
  // id in the list is 4, hence 5.
  EXPECT_EQ(r.call("schedule_notification", {{"text", "later"}, {"delay", 60}}), 5)
      << "a next id that would overflow follows the highest id";
  // The first round has to remove the due entry; the second shows that clearing again leaves the
  // later one alone.
  for (int i = 0; i < 2; ++i) {
    r.call("clear_notifications");
    auto doc = engine::files::read_json(file);
    ASSERT_TRUE(doc);
    ASSERT_EQ((*doc)["scheduled"].size(), 1u);
    EXPECT_EQ((*doc)["scheduled"][0]["text"], "later");
  }
}

TEST(Plugins, NativeLibraryListsNoInstalledPackages) {
  testenv::Fresh env;
  auto lib = plugins::require(plugins::kNativeLib);
  ASSERT_TRUE(lib);
  EXPECT_TRUE(lib.has("Packages"));
  EXPECT_EQ(lib.call("Packages", "get"), "");
}

}  // namespace
