/*
 * Checks how text is split into pieces, how the options file is written and read back, and when
 * the rate dialog may show. The dialog tests share a fixture that turns both switches on, records
 * popups and opened links, and stamps the session's first run with the current epoch. They then
 * seed the options file or leave it out, move the clock by seconds, and ask rateDialog. Its answer
 * depends on the stored choice and date and on the session's first_day_rate mark.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "runtime/database.h"
#include "runtime/load_save.h"
#include "runtime/utils.h"
#include "runtime_env.h"

using runtime::json;
namespace utils = runtime::utils;

// A separator at the very start or end adds no piece, but an empty piece between two separators is
// kept: "~a~~b~" gives a, empty, b, and "~~a" gives empty, a.
TEST(Split, Pieces) {
  using V = std::vector<std::string>;
  struct Case {
    std::string text, sep;
    V expect;
  } cases[] = {
      {"~a~~b~", "~", {"a", "", "b"}}, {"a b", " ", {"a", "b"}},   {"", ",", {}},
      {"a;b;c", ";", {"a", "b", "c"}}, {"k<=>v", "<=>", {"k", "v"}}, {"~~a", "~", {"", "a"}},
      {"abc", ",", {"abc"}},           {",", ",", {}},
  };
  for (auto& c : cases) EXPECT_EQ(runtime::split(c.text, c.sep), c.expect) << c.text;
  EXPECT_EQ(runtime::split("a b"), (V{"a", "b"}));
}

TEST(OptionsFile, TextFormat) {
  RuntimeEnv env;
  namespace ls = runtime::load_save;
  // A colon in the key nests the value, so g:1<=>5 lands in t["g"]["1"]. Values that read as
  // booleans or numbers are converted, the rest stay text.
  json t = ls::decode("x<=>true~g:1<=>5~s<=>text~n<=>1.5~f<=>false~");
  EXPECT_EQ(t["x"], true);
  EXPECT_EQ(t["g"]["1"], 5);
  EXPECT_EQ(t["s"], "text");
  EXPECT_EQ(t["n"], 1.5);
  EXPECT_EQ(t["f"], false);
  // Records no writer makes do not break the reader.
  EXPECT_NO_THROW(ls::decode("~~novalue~<=>~a:b~:~"));
  // The writer puts the keys in sorted order, so the choice comes first in the file although it is
  // passed second.
  ls::Save({{"rate_dialog_first_show_date", 1700000000}, {"rate_dialog_choice", 1}},
           "options.data");
  std::ifstream in(env.docs / "options.data");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "rate_dialog_choice<=>1~rate_dialog_first_show_date<=>1700000000~");
  EXPECT_EQ(ls::encode({{"g", {{"k", "v"}}}}), "g:k<=>v~");
  EXPECT_FALSE(ls::Load("missing.data").has_value());
  EXPECT_TRUE(env.logged("No data to load yet."));
}

namespace {
struct RateEnv : RuntimeEnv {
  std::vector<std::string> shown, opened;
  RateEnv() {
    settings()["rateDialog"] = true;
    utils::state().showRateDialog = true;
    utils::state().show_popup = [this](const std::string& kind, const json&,
                                       std::function<void(const json&)>) {
      shown.push_back(kind);
    };
    utils::state().open_url = [this](const std::string& u) { opened.push_back(u); };
    session() = {{"first_run", utils::epoch_now()}};
  }
};
}  // namespace

TEST(RateRule, OffStillMakesTheFile) {
  RateEnv env;
  env.settings()["rateDialog"] = false;
  EXPECT_FALSE(utils::rateDialog());
  EXPECT_TRUE(utils::fileExists("options.data"));
  EXPECT_EQ(runtime::database::getRateDialog().choice, 1);
  env.settings()["rateDialog"] = true;
  utils::state().showRateDialog = false;
  EXPECT_FALSE(utils::rateDialog());
  EXPECT_TRUE(env.shown.empty());
}

TEST(RateRule, FirstRunBoundary) {
  // The limit is exclusive: 600 seconds after first_run still gives false, 601 gives true and
  // marks the session.
  for (double after : {599.0, 600.0, 601.0}) {
    RateEnv env;
    runtime::database::new_();
    env.shift(after);
    EXPECT_EQ(utils::rateDialog(), after > 600) << after;
    EXPECT_EQ(env.session().value("first_day_rate", json()) == json(1), after > 600);
  }
}

TEST(RateRule, DayRuleAfterLater) {
  RateEnv env;
  env.session()["first_day_rate"] = 1;  // the first-run rule has fired in an earlier run
  runtime::database::new_();
  // Index 2 keeps the choice at 1 and stores the current time as the date, which restarts the day
  // count.
  utils::rate_dialog_answer({{"index", 2}});
  // The day limit is inclusive: 86399 seconds give false, and the one second added next makes
  // 86400.
  env.shift(86399);
  EXPECT_FALSE(utils::rateDialog());
  env.shift(1);
  EXPECT_TRUE(utils::rateDialog());
  EXPECT_EQ(env.shown, std::vector<std::string>{"rate_dialog"});
  // "Rate" opens the store page and ends the dialog for good.
  utils::rate_dialog_answer({{"index", 1}});
  EXPECT_EQ(env.opened, std::vector<std::string>{env.settings()["ReviewURL"]});
  env.shift(86400 * 10);
  EXPECT_FALSE(utils::rateDialog());
  EXPECT_EQ(runtime::database::getRateDialog().choice, 2);
}

TEST(RateRule, FirstRunRuleMarksSessionEvenWhenChoiceIsTwo) {
  RateEnv env;
  runtime::database::setRateDialog(2, utils::epoch_now());
  env.shift(601);
  EXPECT_FALSE(utils::rateDialog());
  EXPECT_EQ(env.session()["first_day_rate"], 1);
  EXPECT_EQ((*utils::loadTable("session.dat"))["first_day_rate"], 1);
}

TEST(RateRule, EmptyOrDamagedOptionsFile) {
  RateEnv env;
  // Without a stored choice nothing shows, even after three days, which is past both time limits.
  std::ofstream(env.docs / "options.data") << "";
  env.shift(86400 * 3);
  EXPECT_FALSE(utils::rateDialog());
  // An answer rewrites the file with both keys.
  utils::rate_dialog_answer({{"index", 2}});
  auto r = runtime::database::getRateDialog();
  EXPECT_EQ(r.choice, 1);
  EXPECT_EQ(r.date, utils::epoch_now());
}
