// Local reminders: what a registration schedules (count, delays, texts), the stagger, the return
// after a long absence, the iOS start gate, the back-end of each flavour and the bad arguments.
#include "services/lib_notification.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/device/notifications.h"
#include "engine/input/input.h"
#include "engine/plugins/plugins.h"
#include "runtime/start.h"
#include "shell/popups/shell_env.h"

namespace rem = services::lib_notification;
namespace plugins = engine::plugins;
using nlohmann::json;

namespace {

struct RemEnv : ShellEnv {
  explicit RemEnv(const std::string& flavour = "play", bool debug = false) : ShellEnv(flavour) {
    runtime::globals().session["notifications"] = settings()["push_notifications"];
    settings()["debug"] = debug;
    plugins::keep_journal(true);
  }
  ~RemEnv() { runtime::start_state().options.env.simulator = false; }
  std::vector<json> scheduled() const {
    std::vector<json> out;
    for (const auto& c : plugins::calls_of(plugins::kReminders, "schedule_notification"))
      out.push_back(plugins::arg(c.args, 0));
    return out;
  }
  int cancels() const {
    return static_cast<int>(plugins::calls_of(plugins::kReminders, "cancel_all").size());
  }
  void texts(size_t n) {
    json list = json::array();
    for (size_t i = 0; i < n; ++i) list.push_back({{"alert", "text " + std::to_string(i + 1)}});
    settings()["notifications"] = list;
  }
};

}  // namespace

TEST(Reminders, RegistrationSchedules) {
  struct Row {
    const char* label;
    size_t texts;
    bool duplicates, debug;
    size_t count;
  };
  const std::vector<Row> rows = {{"10 texts", 10, false, false, 10},
                                 {"10 texts with duplicates", 10, true, false, 16},
                                 {"no texts", 0, false, false, 0},
                                 {"debug delays", 10, false, true, 10}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    RemEnv env("play", row.debug);
    env.texts(row.texts);
    env.settings()["push_notifications_duplicates"] = row.duplicates;
    EXPECT_TRUE(rem::init());
    env.advance(20);
    const auto calls = env.scheduled();
    ASSERT_EQ(calls.size(), row.count);
    const auto delays = rem::time_def();
    std::vector<std::string> texts;
    for (size_t i = 0; i < calls.size(); ++i) {
      EXPECT_DOUBLE_EQ(calls[i]["delay"].get<double>(), delays[i]);
      texts.push_back(calls[i]["text"]);
    }
    if (row.count >= 10) {
      EXPECT_EQ(std::set<std::string>(texts.begin(), texts.begin() + 10).size(), 10u)
          << "every text once before any repeats";
    }
    if (row.count == 16) {
      EXPECT_EQ(std::set<std::string>(texts.begin() + 10, texts.end()).size(), 6u);
    }
    if (row.debug) {
      EXPECT_DOUBLE_EQ(delays[0], 20);
      EXPECT_DOUBLE_EQ(delays[15], 320);
    } else {
      EXPECT_EQ(delays, (std::vector<double>{3600, 21600, 43200, 86400, 172800, 259200, 345600,
                                             432000, 518400, 604800, 1209600, 1814400, 2419200,
                                             3024000, 3628800, 4233600}));
    }
  }
}

TEST(Reminders, StaggeredCallsAndReregistration) {
  RemEnv env;
  rem::set_schedule_delay(100);
  rem::init();
  // The registration runs on the next frame; each back-end call follows it 100 ms apart.
  std::vector<double> at;
  const double start = engine::engine().now_ms();
  for (int i = 0; i < 300 && at.size() < 10; ++i) {
    env.advance(5);
    while (at.size() < env.scheduled().size()) at.push_back(engine::engine().now_ms() - start);
  }
  ASSERT_EQ(at.size(), 10u);
  EXPECT_NEAR(at[0], 100, 25);
  for (size_t i = 1; i < at.size(); ++i) EXPECT_NEAR(at[i] - at[i - 1], 100, 20) << i;

  SCOPED_TRACE("a new registration inside the stagger cancels what is pending");
  plugins::clear_journal();
  rem::register_notifications();
  env.advance(350);
  rem::register_notifications();
  env.advance(1100);
  EXPECT_EQ(env.scheduled().size(), 3u + 10u);
  EXPECT_EQ(env.cancels(), 2);
}

TEST(Reminders, ReturnAfterALongAbsence) {
  for (const auto& [away, again] : std::vector<std::pair<double, bool>>{{1801, true}, {1800, false}}) {
    SCOPED_TRACE(away);
    RemEnv env;
    rem::init();
    env.advance(20);
    plugins::clear_journal();
    engine::input().system("suspend");
    engine::engine().manual_clock()->shift_epoch(away);
    engine::input().system("resume");
    env.advance(20);
    EXPECT_EQ(!env.scheduled().empty(), again);
  }
}

TEST(Reminders, IosStartGate) {
  RemEnv env("itunes", true);
  env.settings()["push_notifications_delay"] = 180;
  auto* clock = engine::engine().manual_clock();
  EXPECT_FALSE(rem::init());
  EXPECT_TRUE(env.logged("Init not allowed at this time: 0 / 180"));

  SCOPED_TRACE("blocked: declined, flag cleared, not stamped");
  clock->shift_epoch(50);
  runtime::globals().notifications_init_blocked = true;
  EXPECT_FALSE(rem::init());
  EXPECT_FALSE(runtime::globals().notifications_init_blocked);
  ASSERT_TRUE(rem::state().gate_first_attempt);

  SCOPED_TRACE("200 s after the first attempt: started, badge 0, registered 1000 ms later");
  engine::device::set_badge(3);
  clock->shift_epoch(150);
  EXPECT_TRUE(rem::init());
  EXPECT_EQ(runtime::globals().session["notifications_alert_shown"], true);
  EXPECT_EQ(engine::device::badge(), 0);
  env.advance(900);
  EXPECT_EQ(engine::device::pending_notifications().size(), 0u);
  env.advance(200);
  EXPECT_EQ(engine::device::pending_notifications().size(), 10u);
  EXPECT_TRUE(env.scheduled().empty()) << "no plugin on this store";

  SCOPED_TRACE("a second init neither registers nor asks the gate");
  engine::device::cancel_notifications();
  EXPECT_TRUE(rem::init());
  env.advance(1200);
  EXPECT_EQ(engine::device::pending_notifications().size(), 0u);

  SCOPED_TRACE("a new process once the key is set starts at its first attempt");
  rem::state() = rem::State{};
  EXPECT_TRUE(rem::init());
}

TEST(Reminders, IosGateCountsAfreshInANewProcess) {
  RemEnv env("itunes", true);
  env.settings()["push_notifications_delay"] = 180;
  EXPECT_FALSE(rem::init());
  engine::engine().manual_clock()->shift_epoch(170);
  rem::state() = rem::State{};  // the app ends before the delay has passed
  EXPECT_FALSE(rem::init());
  engine::engine().manual_clock()->shift_epoch(100);
  EXPECT_FALSE(rem::init()) << "100 s of this process";
}

TEST(Reminders, AndroidNeverBlocked) {
  RemEnv env;
  runtime::globals().notifications_init_blocked = true;
  EXPECT_TRUE(rem::init());
  EXPECT_FALSE(runtime::globals().notifications_init_blocked);
}

TEST(Reminders, BackEndOfEachFlavour) {
  struct Row {
    const char* flavour;
    bool simulator;
    bool plugin, local;
  };
  for (const Row& row : {Row{"play", false, true, false}, Row{"itunes", false, false, true},
                         Row{"windows", false, false, false}, Row{"velcora", false, false, false},
                         Row{"play", true, false, false}}) {
    SCOPED_TRACE(std::string(row.flavour) + (row.simulator ? " simulator" : ""));
    RemEnv env(row.flavour);
    runtime::start_state().options.env.simulator = row.simulator;
    env.settings()["push_notifications_delay"] = 0;
    rem::init();
    env.advance(1100);
    EXPECT_EQ(static_cast<bool>(rem::state().plugin), row.plugin);
    EXPECT_EQ(!env.scheduled().empty(), row.plugin);
    EXPECT_EQ(!engine::device::pending_notifications().empty(), row.local);
  }
}

TEST(Reminders, BadScheduleDelaysAreRefused) {
  RemEnv env;
  rem::set_schedule_delay(100);
  for (const json& bad : {json(0), json(-5), json("x")}) {
    rem::set_schedule_delay(bad);
    EXPECT_DOUBLE_EQ(rem::state().schedule_delay, 100) << bad.dump();
  }
}
