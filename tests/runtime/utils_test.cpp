/*
 * Checks the shared utilities: layout helpers, safe area offsets, analytics events, error handling
 * and debug printing. A journal stands in for the analytics plugin and keeps the function name and
 * arguments of each call. The error tests install the handler, raise more errors than the debug
 * budget of ten, and compare what reached the plugin, the console and the log. Settings are
 * changed between calls because the helpers read them when called.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/device/device.h"
#include "engine/plugins/plugins.h"
#include "runtime/console.h"
#include "runtime/utils.h"
#include "runtime_env.h"

using runtime::json;
namespace utils = runtime::utils;

namespace {
// Captures the calls made on the analytics plugin.
struct PluginJournal {
  std::vector<std::pair<std::string, json>> calls;
  utils::PluginCall fn() {
    return [this](const std::string& f, const json& a) { calls.emplace_back(f, a); };
  }
};
}  // namespace

TEST(Utils, CalcYFollowsAdsAndOffset) {
  RuntimeEnv env;
  runtime::globals().screenOriginY = -20;
  struct Case {
    json show_ads, ads_offset;
    double expect;
  } cases[] = {{true, 0, -10}, {true, nullptr, 40}, {false, nullptr, -10}, {true, 7, -3}};
  for (auto& c : cases) {
    env.settings()["showAds"] = c.show_ads;
    if (c.ads_offset.is_null())
      env.settings().erase("ads_offset");
    else
      env.settings()["ads_offset"] = c.ads_offset;
    EXPECT_DOUBLE_EQ(utils::calcY(10), c.expect);
  }
  EXPECT_DOUBLE_EQ(utils::calcYBottom(10), 30);
}

TEST(Utils, SuffixFromTheRoundedDeviceScale) {
  struct Case {
    double scale;
    const char* suffix;
    // The scale is rounded before it is compared with 1.75. The value with eleven decimals rounds
    // up to the limit and gets -hd, while the one with ten stays below it.
    double multiplier;
  } cases[] = {{1.75, "-hd", 0.5},       {1.74999999999, "-hd", 0.5}, {1.7499999999, "", 1},
               {1.0, "", 1},             {3.0, "-hd", 0.5}};
  for (auto& c : cases) {
    auto s = utils::suffix_for_scale(c.scale);
    EXPECT_EQ(s.suffix, c.suffix) << c.scale;
    EXPECT_EQ(s.multiplier, c.multiplier) << c.scale;
  }
}

TEST(Utils, SafeOffsetsNeverNegative) {
  RuntimeEnv env;
  auto& s = utils::state();
  EXPECT_EQ(utils::get_safe_offset("portrait"), 0);
  s.inset_left = -4;
  s.inset_right = 30;
  s.inset_top = 12;
  // Landscape takes the larger side inset, here 30 of -4 and 30, and portrait uses the top one. A
  // negative inset counts as 0.
  EXPECT_EQ(utils::get_safe_offset(), 30);
  EXPECT_EQ(utils::get_safe_offset("portrait"), 12);
  EXPECT_EQ(utils::get_left_safe_offset(), 0);
  s.actual_width = 569;
  // The larger inset is taken off both sides to keep the area centred: 569 - 2 * 30 = 509. The
  // origin moves by the same amount: -44.5 + 30 = -14.5.
  EXPECT_EQ(utils::get_safe_width(), 509);
  runtime::globals().screenOriginX = -44.5;
  EXPECT_EQ(utils::get_safe_origin(), -14.5);
  // One unit of overlap is still on the screen.
  EXPECT_FALSE(utils::off_screen({-60, 0, -43.5, 10}));
  // The screen spans -44.5 to -44.5 + 569 = 524.5, so a box ending at -45 or starting at 525 is
  // outside.
  EXPECT_TRUE(utils::off_screen({-60, 0, -45, 10}));
  EXPECT_TRUE(utils::off_screen({525, 0, 600, 10}));
}

TEST(Utils, LogEventShapesParamsForThePlugin) {
  RuntimeEnv env;
  PluginJournal j;
  // Without the plugin nothing is sent and valid calls still succeed.
  EXPECT_TRUE(utils::logEvent("x", json::object()));
  EXPECT_FALSE(utils::logEvent("x", nullptr));
  EXPECT_FALSE(utils::logEvent(nullptr, json::object()));
  utils::state().firebase = j.fn();

  EXPECT_TRUE(utils::logEvent("x", json::object()));
  // The return value says that the arguments were acceptable, not that something was sent: text
  // returns true but adds no call.
  EXPECT_TRUE(utils::logEvent("x", "text"));  // not a table: nothing sent
  ASSERT_EQ(j.calls.size(), 1u);
  EXPECT_EQ(j.calls[0].first, "LogEvent");
  EXPECT_TRUE(j.calls[0].second[1].empty());

  // "é" is two bytes: a cut at byte 40 or 100 would split one, so it falls before it.
  std::string long_key = std::string(39, 'k') + "\xC3\xA9" + "tail";
  std::string long_text = std::string(99, 't') + "\xC3\xA9" + std::string(50, 'u');
  j.calls.clear();
  // Keys are limited to 40 bytes and text values to 100, which is why the 50 letters under plain
  // are not cut. Line breaks become spaces in both, and numbers and booleans keep their type.
  utils::logEvent("shop", {{long_key, long_text},
                           {"line\nbreak", "a\nb"},
                           {"n", 5},
                           {"flag", true},
                           {"plain", std::string(50, 'k')}});
  ASSERT_EQ(j.calls.size(), 1u);
  const json& p = j.calls[0].second[1];
  EXPECT_EQ(j.calls[0].second[0], "shop");
  EXPECT_EQ(p[std::string(39, 'k')], std::string(99, 't'));
  EXPECT_EQ(p["line break"], "a b");
  EXPECT_EQ(p["n"], 5);
  EXPECT_EQ(p["flag"], true);
  std::string fifty(50, 'k');
  // With one-byte characters the cut can use the full limit.
  EXPECT_EQ(utils::utf8_cut(fifty, 40).size(), 40u);

  j.calls.clear();
  // A parameter given as a record with value and kind switches the whole event to the typed call.
  utils::logEvent("t", {{"v", {{"value", 3}, {"kind", "int"}}}});
  EXPECT_EQ(j.calls.at(0).first, "LogEvent_typed");

  j.calls.clear();
  // The name errors takes plain text instead of a table. The two texts are joined with a space and
  // sent as LogError.
  utils::logEvent("errors", "errorMessage: boom", "stackTrace: here");
  EXPECT_EQ(j.calls.at(0).first, "LogError");
  EXPECT_EQ(j.calls.at(0).second[0], "errorMessage: boom stackTrace: here");
  EXPECT_FALSE(utils::logScreen(nullptr));
}

TEST(Utils, ErrorHandlerSwallowsInReleaseAndTenInDebug) {
  for (bool debug : {false, true}) {
    RuntimeEnv env("play", debug);
    PluginJournal j;
    utils::state().firebase = j.fn();
    utils::handleErrors();
    ASSERT_TRUE(runtime::console::running_or_made());
    EXPECT_EQ(runtime::console::settings().font_size, 6);
    for (int i = 0; i < 12; ++i)
      engine::guarded("timer callback", [] { throw std::runtime_error("broken"); });
    // The plugin receives all twelve errors in both builds, because the budget limits only what is
    // swallowed.
    ASSERT_EQ(j.calls.size(), 12u);
    EXPECT_EQ(j.calls[0].second[0], "errorMessage: broken stackTrace: timer callback");
    // Debug builds leave the eleventh and later errors to the platform, which reports them and
    // goes on; release builds swallow every one.
    const auto reported = std::count_if(env.log.begin(), env.log.end(), [](const std::string& l) {
      return l.find("ERROR [timer callback]: broken") != std::string::npos;
    });
    // Twelve errors minus the ten that debug swallows leave two for the platform to report.
    EXPECT_EQ(reported, debug ? 2 : 0) << debug;
    EXPECT_FALSE(engine::device::exit_requested());
    if (debug) {
      auto& lines = runtime::console::lines();
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines.back().color, (std::array<double, 3>{1, 0, 0}));
    } else {
      EXPECT_TRUE(runtime::console::lines().empty());
    }
    utils::handleErrors(true);
  }
}

TEST(Utils, ErrorBudgetLabelsCountDown) {
  RuntimeEnv env("play", true);
  utils::handleErrors();
  // A very tall console has room for the lines of all eleven errors, so the first heading can
  // still be found.
  runtime::console::start({{"height", 10000}});
  // True means that the error was swallowed, which holds for the first ten calls, i from 0 to 9.
  for (int i = 0; i < 11; ++i) EXPECT_EQ(utils::unhandledErrorListener({{"errorMessage", "e"}}), i < 10);
  std::vector<std::string> heads;
  for (auto& l : runtime::console::lines())
    if (l.text.rfind("> -- RUNTIME ERROR", 0) == 0) heads.push_back(l.text);
  ASSERT_EQ(heads.size(), 11u);
  // The label shows the budget after the current error was taken off, so it starts at 9 and the
  // eleventh error shows -1.
  EXPECT_EQ(heads[0], "> -- RUNTIME ERROR ( 9 ) " + std::string(43, '-'));
  EXPECT_EQ(heads[10], "> -- RUNTIME ERROR ( -1 ) " + std::string(43, '-'));
  utils::handleErrors(true);
}

TEST(Utils, DebugPrintersNeedTheirSwitches) {
  RuntimeEnv env("play", false);
  utils::print_debug("TAG", "a", 5);
  utils::print_r({{"a", 1}});
  EXPECT_TRUE(env.log.empty());
  // The printers are quiet by default, and the lines below appear once both switches are on.
  env.settings()["debug"] = true;
  env.settings()["print_debug"] = true;
  utils::print_debug("TAG", "a", 5, 1.5, true);
  ASSERT_EQ(env.log.size(), 1u);
  EXPECT_EQ(env.log[0], "TAG (" + std::to_string(utils::epoch_now()) + "):  a 5 1.5 true");
  env.log.clear();
  utils::print_r({{"a", 1}, {"t", {{"b", "x"}}}}, "", 0);
  ASSERT_EQ(env.log.size(), 4u);
  EXPECT_EQ(env.log[0], "[a] => 1");
  // Only the first 13 characters are compared, up to and including "table:".
  EXPECT_EQ(env.log[1].substr(0, 13), "[t] => table:");
  EXPECT_EQ(env.log[2], "    [b] => x");
  EXPECT_EQ(env.log[3], "}");
  env.log.clear();
  // The last argument is the depth at which printing begins. Starting at 1 leaves no level for the
  // nested table, so just its heading is printed.
  utils::print_r({{"t", {{"b", "x"}}}}, "", 1);  // beyond the depth: one line
  EXPECT_EQ(env.log.size(), 1u);
  auto c = utils::rgb2unit({255, 0, 0});
  EXPECT_EQ(c, (std::array<double, 4>{1, 0, 0, 1}));
  // A null colour gives opaque white instead of failing.
  EXPECT_EQ(utils::rgb2unit(nullptr), (std::array<double, 4>{1, 1, 1, 1}));
  // A missing component is 1; both forms give the same four values.
  EXPECT_EQ(utils::rgb2lua({51, 102}, true), (std::array<double, 4>{0.2, 0.4, 1, 1}));
  EXPECT_EQ(utils::rgb2lua({0, 0, 255, 0}, false), (std::array<double, 4>{0, 0, 1, 0}));
}

// The plugin is loaded only for play in this table. For the others the state keeps an empty
// function, and logEvent must cope with that.
TEST(Utils, AnalyticsStartFollowsTheBuild) {
  struct Case {
    std::string flavour;
    bool started, loaded;
  } cases[] = {{"play", true, true}, {"amazon", false, false}, {"velcora", false, false},
               {"windows", false, false}};
  for (auto& c : cases) {
    RuntimeEnv env(c.flavour);
    // The plugin journal records the calls, so the test can count what really reached the plugin
    // and not just what logEvent returned.
    engine::plugins::keep_journal(true);
    EXPECT_EQ(utils::init_firebase_analytics(), c.started) << c.flavour;
    EXPECT_EQ(static_cast<bool>(utils::state().firebase), c.loaded) << c.flavour;
    utils::logEvent("errors", "errorMessage: x");
    EXPECT_EQ(engine::plugins::calls_of(engine::plugins::kAnalytics, "LogError").size(),
              c.loaded ? 1u : 0u);
  }
}
