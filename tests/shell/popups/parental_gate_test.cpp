// The parental gate: its sums, its keypad, its wrong and right answers and its back key.
#include "shell/parental_gate.h"

#include <gtest/gtest.h>

#include "runtime/start.h"
#include "shell_env.h"

namespace {

using namespace shell::parental_gate;

TEST(ParentalGateSum, TwoDigitTotalsWithoutCarryOverManySeeds) {
  for (uint64_t seed = 1; seed <= 3000; ++seed) {
    engine::Random r(seed);
    Sum q = draw_sum(r);
    ASSERT_GE(q.s, 15);
    ASSERT_LE(q.s, 99);
    ASSERT_GE(q.s % 10, 2) << q.s;
    ASSERT_EQ(q.a + q.b, q.s);
    ASSERT_GE(q.a / 10, 1);
    ASSERT_LE(q.a / 10, q.s / 10);
    ASSERT_GE(q.a % 10, 1);
    ASSERT_GE(q.b % 10, 1);
    ASSERT_GE(q.b, 1);
    // No carry: the units of the addends stay below the total's units.
    ASSERT_LT(q.a % 10 + q.b % 10, 10);
    ASSERT_EQ(q.a % 10 + q.b % 10, q.s % 10);
  }
}

struct GateTest : ::testing::Test {
  ShellEnv env{"play", false};
  int success = 0, fail = 0;
  bool blocked_at_success = true;
  void SetUp() override {
    env.settings()["parental_gate"] = true;
    runtime::start_state().options.env.platform_name = "Android";
    show_dialog({[this] {
                   ++success;
                   blocked_at_success = runtime::globals().KEY_EVENT_BLOCKED;
                 },
                 [this] { ++fail; }});
  }
  std::shared_ptr<Dialog> dialog() { return open_dialog(); }
  void press(const std::string& key) { ASSERT_TRUE(env.tap("button_" + key)); }
  std::string entered() {
    return std::dynamic_pointer_cast<engine::Text>(env.find("input_text"))->text();
  }
};

TEST_F(GateTest, KeypadTakesTwoDigitsAndBackRemovesOne) {
  ASSERT_TRUE(dialog());
  EXPECT_TRUE(runtime::globals().KEY_EVENT_BLOCKED);
  const int clicks = env.clicks();
  press("4");
  press("7");
  press("9");  // a third digit is ignored
  EXPECT_EQ(entered(), "47");
  press("back");
  EXPECT_EQ(entered(), "4");
  press("back");
  press("back");
  EXPECT_EQ(entered(), "");
  // A key dragged off before the release enters nothing.
  auto key = env.find("button_5");
  auto c = engine::app::Headless::centre_of(*key);
  env.h.drag({{c.x, c.y}, {c.x + 100, c.y + 100}}, 50);
  engine::input().touch(engine::TouchPhase::Began, 0, c.x, c.y);
  engine::input().touch(engine::TouchPhase::Cancelled, 0, c.x, c.y);
  EXPECT_EQ(entered(), "");
  // Every released key clicks (six presses); the dragged-off and the cancelled one do not.
  EXPECT_EQ(env.clicks(), clicks + 6);
  screenshot("parental_gate.png");
}

TEST_F(GateTest, WrongAnswerShakesClearsAndAllowsAnotherTry) {
  auto d = dialog();
  const double cx = d->x();
  press("1");  // one digit is always wrong
  ASSERT_TRUE(env.tap("continue"));
  EXPECT_FALSE(d->enabled);
  env.advance(100);
  EXPECT_NE(d->x(), cx);
  press("2");  // ignored while shaking
  env.advance(320);
  EXPECT_TRUE(d->enabled);
  EXPECT_DOUBLE_EQ(d->x(), cx);
  EXPECT_EQ(entered(), "");
  EXPECT_EQ(success + fail, 0);
  for (char k : std::to_string(d->sum.s)) press(std::string(1, k));
  ASSERT_TRUE(env.tap("continue"));
  ASSERT_TRUE(env.tap("continue"));  // ignored during the green second
  env.advance(900);
  EXPECT_EQ(success, 0);
  env.advance(200);
  EXPECT_EQ(success, 1);
  EXPECT_FALSE(blocked_at_success);  // the gate let go of the keys before its action ran
  EXPECT_FALSE(dialog());
}

TEST_F(GateTest, OnlyAReleaseOfATouchTheButtonHoldsActs) {
  auto cancel = env.find("cancel");
  auto c = engine::app::Headless::centre_of(*cancel);
  const int clicks = env.clicks();
  // Cancelled: nothing.
  engine::input().touch(engine::TouchPhase::Began, 0, c.x, c.y);
  engine::input().touch(engine::TouchPhase::Cancelled, 0, c.x, c.y);
  // Began elsewhere (on the fog), ended on the button: nothing.
  env.h.drag({{5, 5}, {c.x, c.y}}, 50);
  // Released outside: nothing.
  env.h.drag({{c.x, c.y}, {5, 5}}, 50);
  EXPECT_TRUE(dialog());
  EXPECT_EQ(fail, 0);
  EXPECT_EQ(env.clicks(), clicks);
  ASSERT_TRUE(env.tap("cancel"));
  EXPECT_EQ(fail, 1);
  EXPECT_EQ(env.clicks(), clicks + 1);
  EXPECT_FALSE(dialog());
  EXPECT_FALSE(runtime::globals().KEY_EVENT_BLOCKED);
}

TEST_F(GateTest, OneDialogAtATimeAndTheBackKeyClosesWithoutCallbacks) {
  auto first = dialog();
  int second = 0;
  show_dialog({[&] { ++second; }, [&] { ++second; }});
  EXPECT_EQ(dialog(), first);
  EXPECT_EQ(env.h.find_all("fog").size(), 1u);
  env.h.press("a");  // another key is left alone
  EXPECT_TRUE(dialog());
  env.h.press("back");
  EXPECT_FALSE(dialog());
  EXPECT_EQ(success + fail + second, 0);
  EXPECT_FALSE(runtime::globals().KEY_EVENT_BLOCKED);
  // The next request opens a new dialog.
  show_dialog({});
  EXPECT_TRUE(dialog());
}

TEST(ParentalGateKeys, OnlyAndroidsBackKeyOrTheSimulatorsQCloses) {
  struct Case {
    const char* platform;
    bool simulator;
    const char* key;
    bool closes;
  };
  const Case cases[] = {
      {"Android", false, "back", true},  {"WinPhone", false, "back", false},
      {"iPhone OS", false, "back", false}, {"Android", true, "q", true},
      {"Android", false, "q", false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.platform) + " " + k.key);
    ShellEnv env("play", false);
    env.settings()["parental_gate"] = true;
    auto& start = runtime::start_state().options.env;
    start.platform_name = k.platform;
    start.simulator = k.simulator;
    show_dialog({});
    env.h.press(k.key);
    EXPECT_EQ(!open_dialog(), k.closes);
  }
}

TEST(ParentalGateLayout, TheFogCoversTheVisibleScreenAndTwentyUnitsMoreAcross) {
  ShellEnv env("play", false);
  env.settings()["parental_gate"] = true;
  show_dialog({});
  auto fog = env.find("fog");
  ASSERT_TRUE(fog);
  EXPECT_DOUBLE_EQ(fog->width(), engine::screen().actual_content_width + 20);
  EXPECT_DOUBLE_EQ(fog->height(), engine::screen().actual_content_height);
}

TEST(ParentalGateOff, PassesAtOnceInsideTheCall) {
  ShellEnv env("play", false);
  int success = 0;
  show_dialog({[&] { ++success; }, nullptr});
  EXPECT_EQ(success, 1);
  EXPECT_FALSE(open_dialog());
  EXPECT_FALSE(runtime::globals().KEY_EVENT_BLOCKED);
}

}  // namespace
