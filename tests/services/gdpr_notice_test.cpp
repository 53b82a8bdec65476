// The privacy notice on the title scene: the strip's geometry, what each answer of the service
// leaves (strip, seen mark, reports), the timed close, leaving the scene, and the tap road.
#include "services/lib_gdpr_notice.h"

#include <gtest/gtest.h>

#include "engine/device/alerts.h"
#include "engine/device/device.h"
#include "engine/net/net.h"
#include "engine/scene/scene.h"
#include "runtime/utils.h"
#include "services/wire.h"
#include "shell/menu.h"
#include "shell/popups/shell_env.h"
#include "support/http_fixture.h"

namespace gdpr = services::lib_gdpr_notice;
using nlohmann::json;

namespace {

const std::string kOneLine = "We and our partners use data to improve the game and show ads.";
// The separator is a backslash and the letter n, two characters rather than a line break. It is
// the same separator the tests hand to my_split, so this text makes a strip of two lines.
const std::string kTwoLines = kOneLine + "\\nTap here to read our privacy policy.";

// The title scene with the privacy-notice service on a loopback server: `config` answers the
// notice request, `report_status` the open and close reports.
struct NoticeEnv : ShellEnv {
  testenv::HttpFixture server;
  testenv::HttpReply config;
  // Read on each hit, so a test may change it after construction, as long as it does so before the
  // report goes out.
  int report_status = 200;

  NoticeEnv() {
    settings()["network_mode"] = "http://";
    settings()["gdpr_host"] = server.host();
    // A query with "action" marks an open or close report; a hit without it is the request for the
    // notice itself. Both arrive on the same path, so the counters below split them by the same
    // test.
    server.route(gdpr::kPath, [this](const testenv::HttpHit& hit) {
      if (hit.query.count("action")) return testenv::HttpReply{.status = report_status, .body = "ok"};
      return config;
    });
    services::wire();
    shell::menu::register_scene();
    engine::scenes().register_scene("other", [] { return std::make_shared<engine::Scene>(); });
  }
  // The server's handlers read members declared after it: stop it before they go.
  ~NoticeEnv() { server.stop(); }
  // Replaces the whole reply, so a delay set earlier is lost. A test that needs delay_ms sets it
  // after this call.
  void answer(const json& doc, int status = 200) {
    config = {.status = status, .body = doc.dump(), .content_type = "application/json"};
  }
  void show_menu() {
    engine::scenes().goto_scene("menu", {"", 0, {}});
    advance(20);
  }
  int requests() const {
    int n = 0;
    for (const auto& h : server.hits()) n += h.query.count("action") == 0;
    return n;
  }
  int reports(const std::string& action) const {
    int n = 0;
    // The count() test comes first because at() throws on a missing key, and the notice request
    // carries no "action".
    for (const auto& h : server.hits()) n += h.query.count("action") && h.query.at("action") == action;
    return n;
  }
  bool marked() const { return runtime::utils::fileExists(gdpr::kSeenFile); }
  // Waits for the notice request to be answered, then lets the strip fade in.
  void settle() {
    // Both conditions are needed: before the request starts nothing is running either, so the
    // second alone could pass too early. A failed ASSERT here leaves only settle(), and the test
    // goes on.
    ASSERT_TRUE(testenv::pump_until(
        [&] { return requests() > 0 && engine::net::running_count() == 0; }));
    // Advancing may start an open report, so the last wait lets that finish too before a test
    // counts reports or looks for the mark.
    advance(100);
    testenv::pump_until([] { return engine::net::running_count() == 0; });
  }
};

// With n at 1 the tests expect open and close reports, with n at 0 none. A test of the timed close
// overrides ttc, the closing time.
json notice(const std::string& t, int n = 0) {
  return {{"t", t}, {"ttc", 0}, {"y", 0}, {"pp", "https://www.mivoka.example/p.shtml"}, {"n", n}};
}

}  // namespace

// Each line adds 13 to the height: 10 + 13 * 2 = 36. With two or more lines the offsets are 13
// apart around -1.5, as in -8 and 5, while a single line sits at 0.
TEST(GdprNotice, StripGeometryAndSplit) {
  struct Row {
    size_t n;
    double h;
    std::vector<double> lines;
  };
  for (const Row& r : {Row{1, 23, {0}}, Row{2, 36, {-8, 5}}, Row{3, 49, {-14.5, -1.5, 11.5}}}) {
    EXPECT_DOUBLE_EQ(gdpr::Strip::height_for(r.n), r.h) << r.n;
    EXPECT_EQ(gdpr::Strip::line_offsets(r.n), r.lines) << r.n;
  }
  using V = std::vector<std::string>;
  EXPECT_EQ(gdpr::my_split("a\\n\\nb", "\\n"), (V{"a", "", "b"}));
  // Empty pieces are kept, also after a trailing separator, and an empty text gives one empty
  // piece rather than none. A fourth argument supplies pieces that go in front of the result.
  EXPECT_EQ(gdpr::my_split("a\\n", "\\n"), (V{"a", ""}));
  EXPECT_EQ(gdpr::my_split("", "\\n"), (V{""}));
  EXPECT_EQ(gdpr::my_split("b", "\\n", {"a"}), (V{"a", "b"}));
}

TEST(GdprNotice, RequestUrl) {
  NoticeEnv env;
  // Only the string is built here and nothing is sent, so the host need not exist.
  env.settings()["gdpr_host"] = "h.example";
  EXPECT_EQ(gdpr::request_url(),
            "http://h.example/get_gdpr_config.php?store=play&app=quintaro&bid=com.mivoka.quintaro&fv=0");
}

TEST(GdprNotice, AnswersLeaveStripMarkAndReports) {
  struct Row {
    const char* label;
    json doc;
    int status, report_status;
    bool strip, mark;
    int open_reports;
    std::string page;  // the strip's privacy page
  };
  const std::string def = "https://www.mivoka.example/privacy-policy.shtml";
  json no_t = notice("x");
  no_t.erase("t");
  // A page with this scheme does not cost the user the notice: the strip still comes up, but with
  // the default page on website_host.
  json js = notice("x");
  js["pp"] = "javascript:x";
  const std::vector<Row> rows = {
      {"outside the EU", {{"t", "e"}}, 200, 200, false, true, 0, ""},
      {"n 1, open ok", notice(kOneLine, 1), 200, 200, true, true, 1,
       "https://www.mivoka.example/p.shtml"},
      {"n 1, open fails", notice(kOneLine, 1), 200, 500, true, false, 1,
       "https://www.mivoka.example/p.shtml"},
      {"n 0", notice(kOneLine, 0), 200, 200, true, true, 0, "https://www.mivoka.example/p.shtml"},
      {"no t", no_t, 200, 200, false, false, 0, ""},
      {"unsafe page", js, 200, 200, true, true, 0, def},
      {"404", notice(kOneLine), 404, 200, false, false, 0, ""},
  };
  // The mark follows the outcome of the open report when n is 1: status 500 leaves the strip up
  // but unmarked. With n at 0 there is no report to wait for, and the mark is written anyway.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    NoticeEnv env;
    env.settings()["website_host"] = "www.mivoka.example";
    env.answer(row.doc, row.status);
    env.report_status = row.report_status;
    env.show_menu();
    env.settle();
    auto strip = gdpr::notice();
    EXPECT_EQ(static_cast<bool>(strip), row.strip);
    if (strip) {
      EXPECT_EQ(strip->privacy_url, row.page);
    }
    EXPECT_EQ(env.marked(), row.mark);
    EXPECT_EQ(env.reports("open"), row.open_reports);
    EXPECT_EQ(env.reports("close"), 0);
  }
}

TEST(GdprNotice, TimedCloseSendsTheCloseReport) {
  NoticeEnv env;
  json doc = notice(kTwoLines, 1);
  doc["ttc"] = 5000;
  env.answer(doc);
  env.show_menu();
  env.settle();
  ASSERT_TRUE(gdpr::notice());
  // settle() has already advanced 100, so this reaches 4800 of the 5000 in ttc. The next 400 make
  // 5200, past the limit.
  env.advance(4700);
  EXPECT_TRUE(gdpr::notice());
  env.advance(400);
  EXPECT_FALSE(gdpr::notice());
  EXPECT_TRUE(testenv::pump_until([&] { return env.reports("close") == 1; }));
}

TEST(GdprNotice, CloseButtonClosesAtOnce) {
  NoticeEnv env;
  env.answer(notice(kOneLine, 0));
  env.show_menu();
  env.settle();
  auto strip = gdpr::notice();
  ASSERT_TRUE(strip);
  auto button = strip->item("close");
  ASSERT_TRUE(button);
  auto c = engine::app::Headless::centre_of(*button);
  env.h.tap(c.x, c.y);
  env.advance(100);
  EXPECT_FALSE(gdpr::notice());
  EXPECT_EQ(env.reports("close"), 0) << "no reports without n";
}

TEST(GdprNotice, LeavingTheTitleScene) {
  {
    SCOPED_TRACE("before the answer");
    NoticeEnv env;
    env.answer(notice(kOneLine, 1));
    // The reply is held back long enough for the scene change below to come first.
    env.config.delay_ms = 300;
    env.show_menu();
    engine::scenes().goto_scene("other", {"", 0, {}});
    env.advance(20);
    // The predicate never holds, so this pumps for the full 500, longer than the delay of 300. A
    // late answer would have had time to raise a strip or write the mark.
    testenv::pump_until([] { return false; }, 500);
    EXPECT_FALSE(gdpr::notice());
    EXPECT_FALSE(env.marked());
    // Coming back later in the process asks nothing again.
    engine::scenes().goto_scene("menu", {"", 0, {}});
    env.advance(20);
    testenv::pump_until([] { return false; }, 200);
    // Zero is accepted as well as one; what counts is that the second visit adds no further
    // request.
    EXPECT_LE(env.requests(), 1);
    EXPECT_FALSE(gdpr::notice());
  }
  {
    SCOPED_TRACE("with the strip up");
    NoticeEnv env;
    env.answer(notice(kOneLine, 1));
    env.show_menu();
    env.settle();
    ASSERT_TRUE(gdpr::notice());
    engine::scenes().goto_scene("other", {"", 0, {}});
    env.advance(20);
    EXPECT_FALSE(gdpr::notice());
    EXPECT_TRUE(testenv::pump_until([&] { return env.reports("close") == 1; }));
  }
}

TEST(GdprNotice, SeenMarkStopsTheRequest) {
  NoticeEnv env;
  // The mark has to be on disk before the menu scene opens, as that is when the request would be
  // made.
  runtime::utils::saveTable(json{{"seen", true}}, gdpr::kSeenFile);
  env.answer(notice(kOneLine));
  env.show_menu();
  testenv::pump_until([] { return false; }, 300);
  EXPECT_EQ(env.requests(), 0);
  EXPECT_FALSE(gdpr::notice());
}

TEST(GdprNotice, TapAsksThenOpensThePageOnYes) {
  // Answer 2 is Yes and answer 1 is No. Only Yes may reach open_url, and neither takes the strip
  // down.
  for (int choice : {1, 2}) {
    SCOPED_TRACE(choice == 2 ? "Yes" : "No");
    NoticeEnv env;
    std::vector<std::string> opened;
    env.answer(notice(kOneLine));
    env.show_menu();
    env.settle();
    ASSERT_TRUE(gdpr::notice());
    runtime::utils::state().open_url = [&](const std::string& url) { opened.push_back(url); };
    // Tap the strip left of its close button (the gate is off in this environment).
    auto strip = gdpr::notice();
    env.h.tap(strip->x() - 100, strip->y());
    env.advance(50);
    auto alerts = engine::device::open_alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Confirm");
    engine::device::answer_alert(alerts[0].id, choice);
    env.advance(50);
    EXPECT_EQ(opened, choice == 2 ? std::vector<std::string>{"https://www.mivoka.example/p.shtml"}
                                  : std::vector<std::string>{});
    EXPECT_TRUE(gdpr::notice()) << "the strip stays";
  }
}

TEST(GdprNotice, Screenshots) {
  struct Shot {
    const char* file;
    std::string text;
    double inset;
  };
  for (const Shot& s : {Shot{"menu_privacy_1line.png", kOneLine, 0},
                        Shot{"menu_privacy_2lines.png", kTwoLines, 0},
                        Shot{"menu_privacy_2lines_inset.png", kTwoLines, 20}}) {
    SCOPED_TRACE(s.file);
    NoticeEnv env;
    runtime::utils::state().inset_left = runtime::utils::state().inset_right = s.inset;
    env.answer(notice(s.text));
    env.show_menu();
    env.settle();
    auto strip = gdpr::notice();
    ASSERT_TRUE(strip);
    // The y value is half the height, 11.5 for one line and 18 for two, and the side insets do not
    // change it.
    EXPECT_NEAR(strip->y(), gdpr::Strip::height_for(s.text == kOneLine ? 1 : 2) / 2, 1e-6);
    screenshot(s.file);
  }
}
