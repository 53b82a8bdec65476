// The more-games list and screen: the list service's answers and the two files, the icon chain,
// the daily refresh, the grid metrics, the button on the title scene, the grid, the icon taps
// through the gate, the check loop with the shipped list, and the back key.
#include "services/lib_crosspromo_v3.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "engine/device/alerts.h"
#include "engine/input/input.h"
#include "engine/net/net.h"
#include "engine/scene/scene.h"
#include "runtime/start.h"
#include "runtime/utils.h"
#include "services/more_games_screen.h"
#include "services/wire.h"
#include "shell/menu.h"
#include "shell/parental_gate.h"
#include "shell/popups/shell_env.h"
#include "support/http_fixture.h"

namespace mg = services::lib_crosspromo_v3;
using nlohmann::json;

namespace {

std::string fixture_png() {
  // Binary mode keeps the picture's bytes unchanged on platforms that translate line ends in text
  // files.
  std::ifstream in(std::string(MIVOKA_SOURCE_DIR) + "/tests/fixtures/more_games/xp_zoo.png",
                   std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The module over a loopback list service whose icons are all served under /new_icons/.
struct MoreGamesEnv : ShellEnv {
  testenv::HttpFixture server;
  testenv::HttpReply list;
  std::map<std::string, int> icon_status;  // a name's status other than 200
  int icon_delay = 0;
  std::vector<json> events;  // new_crosspromo_apps
  std::string png = fixture_png();

  explicit MoreGamesEnv(const std::string& flavour = "play") : ShellEnv(flavour) {
    // The settings go in before wire() and load(), so the module finds the loopback host from its
    // first request on.
    settings()["network_mode"] = "http://";
    settings()["website_host"] = server.host();
    // The reply is looked up on each hit, so a test can call answer() after the environment is
    // built.
    server.route(mg::kPath, [this](const testenv::HttpHit&) { return list; });
    // Plain and "-hd" names are served, but no "-xhd" ones, although game() lists a link for that
    // size too.
    for (int i = 1; i <= 40; ++i)
      for (const char* suffix : {"", "-hd"}) {
        const std::string name = "g" + std::to_string(i) + suffix + ".png";
        // The name is captured by copy because the loop variable is gone when a request arrives.
        // Status and delay are read through this on each hit, so tests may set them later.
        server.route("/new_icons/" + name, [this, name](const testenv::HttpHit&) {
          auto it = icon_status.find(name);
          const int status = it == icon_status.end() ? 200 : it->second;
          return testenv::HttpReply{.status = status, .body = status == 200 ? png : "no",
                                    .content_type = "image/png", .delay_ms = icon_delay};
        });
      }
    engine::engine().events().add(mg::kEventName, [this](const engine::Event& e) {
      events.push_back(e);
      return false;
    });
    services::wire();
    mg::load();
    // The button and grid positions expected below are worked out for this landscape stage of 480
    // by 320.
    engine::stage().set_window_size(480, 320);
  }
  // The server's handlers read members declared after it: stop it before they go.
  ~MoreGamesEnv() { server.stop(); }
  json game(int i) const {
    const std::string g = "g" + std::to_string(i);
    return {{"app_id", g},
            {"app_name", "Game " + std::to_string(i)},
            {"url_icon", server.host() + "/icons/" + g + ".png"},
            {"url_icon_hd", server.host() + "/icons/" + g + "-hd.png"},
            {"url_icon_xhd", server.host() + "/icons/" + g + "-xhd.png"},
            {"url_store", "play.google.com/store/apps/details?id=com.mivoka." + g}};
  }
  // Both ends are included: games(1, 3) gives g1, g2 and g3.
  json games(int from, int to) const {
    json a = json::array();
    for (int i = from; i <= to; ++i) a.push_back(game(i));
    return a;
  }
  // Overwrites the complete reply, including any delay_ms set before.
  void answer(const json& doc, int status = 200) {
    list = {.status = status, .body = doc.dump(), .content_type = "application/json"};
  }
  int list_hits() const { return server.hit_count(mg::kPath); }
  // Every path other than the list's counts as an icon, in order of arrival, so a comparison with
  // the exact list also catches a request to a wrong folder.
  std::vector<std::string> icon_hits() const {
    std::vector<std::string> out;
    for (const auto& h : server.hits())
      if (h.path != mg::kPath) out.push_back(h.path);
    return out;
  }
  // Lets every request finish.
  void settle() {
    testenv::pump_until([] { return engine::net::running_count() == 0; });
    advance(20);
    testenv::pump_until([] { return engine::net::running_count() == 0; });
  }
  // Writes a stored list as the module does, with its version file.
  void store(const json& entries, double age_s = 0, bool icons = true) {
    json doc = json::object();
    // The file is an object with keys counted from "1", not an array, and "from_web" stands beside
    // the entries. The reader has to tell the two apart and restore the order.
    for (size_t i = 0; i < entries.size(); ++i) doc[std::to_string(i + 1)] = entries[i];
    doc["from_web"] = true;
    runtime::utils::saveTable(doc, mg::kListFile);
    // The age is turned into a time in the past. The default 0 makes a fresh list that needs no
    // request, while 2 * 86400 makes one that is two days old and due for a refresh.
    runtime::utils::saveTable(
        {{"version", 7}, {"last_update", runtime::utils::epoch_now() - age_s}}, mg::kVersionFile);
    // With the icons on disk as well, the stored list counts as complete. The dereference needs
    // entries whose icon name the module accepts.
    if (icons)
      for (const auto& e : entries) put_icon(*mg::icon_file(e));
  }
  void put_icon(const std::string& name) {
    engine::files::write_file(docs / mg::kIconDir / name, png);
  }
  bool icon_on_disk(const std::string& name) const {
    return engine::files::exists(docs / mg::kIconDir / name);
  }
  json stored_file() const { return runtime::utils::loadTable(mg::kListFile).value_or(json()); }
  // Goes through the module's own reader, so the tests check what the module would show and not
  // just the bytes in the file.
  std::vector<std::string> stored_ids() const {
    std::vector<std::string> ids;
    for (const auto& e : mg::read_stored_list().entries) ids.push_back(e.value("app_id", ""));
    return ids;
  }
  // The advance of 250 stays below one step of 500 in the check loop, so a screen that has to wait
  // for its list still shows the spinner when this returns.
  std::shared_ptr<mg::MoreGamesScreen> open() {
    auto s = mg::new_crosspromo();
    advance(250);
    return s;
  }
};

}  // namespace

TEST(MoreGamesList, FirstRequestUrlAndAnswers) {
  using Doc = std::function<json(const MoreGamesEnv&)>;
  // The document is a function of the environment because the links in it contain the server's
  // host, which is known only once the environment stands.
  struct Row {
    const char* label;
    bool stored_before;  // g1, g2 stored from the service
    Doc doc;
    int status;
    std::vector<std::string> stored;  // ids afterwards
    std::vector<std::string> marked;
    int events;    // new_crosspromo_apps true
    json version;  // in the version file afterwards
  };
  const std::vector<std::string> none;
  // Captures by value, since the returned function runs after the arguments of this call are gone.
  auto list_of = [](json version, int from, int to) {
    return [=](const MoreGamesEnv& e) { return json{{"version", version}, {"games", e.games(from, to)}}; };
  };
  // A first list marks nothing as new; marks need an earlier list to compare with. An empty or
  // wrongly shaped "games" keeps the stored entries but still moves the version to 9, whereas a
  // 404 leaves both entries and version 7 alone.
  const std::vector<Row> rows = {
      {"first list", false, list_of(7, 1, 2), 200, {"g1", "g2"}, none, 0, 7},
      {"one added", true, list_of(8, 1, 3), 200, {"g1", "g2", "g3"}, {"g3"}, 1, 8},
      {"all known", true, list_of("8", 1, 2), 200, {"g1", "g2"}, none, 0, "8"},
      {"games empty", true, [](const MoreGamesEnv&) { return json{{"version", 9}, {"games", json::array()}}; },
       200, {"g1", "g2"}, none, 0, 9},
      {"games an object", true,
       [](const MoreGamesEnv& e) { return json{{"version", 9}, {"games", {{"1", e.game(5)}}}}; }, 200,
       {"g1", "g2"}, none, 0, 9},
      {"404", true, list_of(9, 4, 5), 404, {"g1", "g2"}, none, 0, 7},
      {"bad icon name dropped", true,
       [](const MoreGamesEnv& e) {
         // Decoded, the name is "../session.dat", which would lead out of the icon folder, so the
         // entry is dropped and the rest of the answer still counts. The stored list is replaced
         // and not merged: g2, missing from this answer, goes as well.
         json bad = e.game(3);
         bad["url_icon"] = e.server.host() + "/icons/..%2Fsession.dat";
         return json{{"version", 9}, {"games", {e.game(1), bad}}};
       },
       200, {"g1"}, none, 0, 9},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    MoreGamesEnv env;
    // Two days old, so that load_list() finds the refresh due and sends the request.
    if (r.stored_before) env.store(env.games(1, 2), 2 * 86400);
    env.answer(r.doc(env), r.status);
    mg::load_list();
    env.settle();
    ASSERT_EQ(env.list_hits(), 1);
    // The request carries the version from the version file, 7 as written by store(), or 0 when
    // nothing has been stored yet.
    EXPECT_EQ(env.server.hits()[0].target,
              std::string("/cooking_games/list.php?store=play&app=quintaro&version=") +
                  (r.stored_before ? "7" : "0"));
    EXPECT_EQ(env.stored_ids(), r.stored);
    std::vector<std::string> marked;
    for (const auto& e : mg::read_stored_list().entries)
      if (e.value("new", false)) marked.push_back(e.value("app_id", ""));
    EXPECT_EQ(marked, r.marked);
    EXPECT_EQ(env.stored_file().value("from_web", false), true);
    int trues = 0;
    // Only events with status true are counted, so one with status false would not disturb the
    // result.
    for (const auto& e : env.events) trues += e.value("status", false) == true;
    EXPECT_EQ(trues, r.events);
    auto v = runtime::utils::loadTable(mg::kVersionFile);
    ASSERT_TRUE(v);
    // Compares JSON values, so the type counts too: a version sent as the string "8" has to come
    // back as a string, not as the number 8.
    EXPECT_EQ(v->value("version", json()), r.version);
  }
}

TEST(MoreGamesList, StoredFileReadsInNumericOrder) {
  MoreGamesEnv env;
  json doc = {{"from_web", true}};
  // Twelve entries are needed to show the order: sorted as text, "10", "11" and "12" would come
  // before "2". "from_web" must not turn up as a thirteenth entry.
  for (int i = 12; i >= 1; --i) doc[std::to_string(i)] = env.game(i);
  runtime::utils::saveTable(doc, mg::kListFile);
  auto list = mg::read_stored_list();
  ASSERT_EQ(list.entries.size(), 12u);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(list.entries[i]["app_id"], "g" + std::to_string(i + 1));
  EXPECT_TRUE(list.from_web);
  // The list alone is not enough: no icon has been put on disk here.
  EXPECT_FALSE(mg::icons_downloaded());
}

TEST(MoreGamesList, IconsOneAtATimeFromTheNewFolder) {
  {
    // Three missing: one download at a time from /new_icons/, each success starts the next.
    MoreGamesEnv env;
    // The delay keeps each download running long enough for the polling below to notice two at
    // once.
    env.icon_delay = 150;
    env.answer({{"version", 7}, {"games", env.games(1, 3)}});
    mg::load_list();
    // Holds the highest number of requests seen running together, the list request included.
    size_t most = 0;
    testenv::pump_until([&] {
      most = std::max(most, engine::net::running_count());
      return env.icon_hits().size() == 3 && engine::net::running_count() == 0;
    });
    EXPECT_EQ(most, 1u);
    EXPECT_EQ(env.icon_hits(), (std::vector<std::string>{"/new_icons/g1.png", "/new_icons/g2.png",
                                                          "/new_icons/g3.png"}));
    EXPECT_TRUE(mg::icons_downloaded());
  }
  {
    // A failure ends the chain; a trigger while a download runs asks for nothing twice.
    MoreGamesEnv env;
    // g1 arrives, g2 fails, and g3 is therefore never asked for.
    env.icon_status["g2.png"] = 404;
    env.icon_delay = 150;
    env.answer({{"version", 7}, {"games", env.games(1, 3)}});
    mg::load_list();
    // Once the first hit is logged, its reply is still held back by 150, so the two triggers below
    // meet a running download.
    testenv::pump_until([&] { return !env.icon_hits().empty(); });
    mg::download_next_icon();
    mg::askForDownload(0);
    env.settle();
    EXPECT_EQ(env.icon_hits(), (std::vector<std::string>{"/new_icons/g1.png", "/new_icons/g2.png"}));
    EXPECT_TRUE(env.icon_on_disk("g1.png"));
    EXPECT_FALSE(env.icon_on_disk("g2.png"));
    EXPECT_FALSE(mg::icons_downloaded());
  }
  {
    // On a "-hd" screen the high-resolution icon is fetched and tested; the grid asks for the
    // plain name, which the loader turns into the "-hd" file.
    MoreGamesEnv env;
    // Set after the constructor, which calls load(), and before load_list(), so the choice of icon
    // file already sees the suffix.
    mg::state().suffix = "-hd";
    env.answer({{"version", 7}, {"games", env.games(1, 1)}});
    mg::load_list();
    env.settle();
    EXPECT_EQ(env.icon_hits(), (std::vector<std::string>{"/new_icons/g1-hd.png"}));
    EXPECT_TRUE(env.icon_on_disk("g1-hd.png"));
    EXPECT_TRUE(mg::icons_downloaded());
    EXPECT_EQ(mg::shown_icon(*mg::icon_file(env.game(1))), "g1.png");
  }
}

TEST(MoreGamesList, DailyRefreshAtMostTwentyAndOneInFlight) {
  struct Row {
    double age;
    bool due;
  };
  // One day is 86400 seconds and the limit is inclusive: 86399 sends nothing, 86400 asks the
  // service.
  for (Row r : {Row{86399, false}, Row{86400, true}}) {
    SCOPED_TRACE(r.age);
    MoreGamesEnv env;
    env.store(env.games(1, 2), r.age);
    env.answer({{"version", 7}, {"games", json::array()}});
    mg::load_list();
    env.settle();
    EXPECT_EQ(env.list_hits(), r.due ? 1 : 0);
    // When a refresh is due the stored entries are not shown yet; they appear at once only if the
    // list is still fresh.
    EXPECT_EQ(mg::state().shown_list.entries.size(), r.due ? 0u : 2u);
    if (r.due) {
      EXPECT_EQ(env.server.hits()[0].query.at("version"), "7");
    }
  }
  MoreGamesEnv env;
  env.store(env.games(1, 2), 2 * 86400);
  // The answer takes 300, so the first request is still in flight during all the calls that
  // follow.
  env.list = {.status = 200, .body = R"({"games":[]})", .delay_ms = 300};
  // A slow answer: the refreshes begun meanwhile count but send nothing.
  for (int i = 0; i < 20; ++i) mg::load_list();
  // Calls that send nothing use up the allowance too: twenty are counted here, yet the server sees
  // one request.
  EXPECT_EQ(mg::state().refresh_count, 20);
  mg::cancel_download_check();
  env.settle();
  EXPECT_EQ(env.list_hits(), 1);
  // The 21st due check shows the stored list.
  runtime::utils::saveTable({{"version", 7}, {"last_update", 0}}, mg::kVersionFile);
  // With last_update at 0 the list is long overdue, so it is the used-up allowance of twenty, not
  // the age, that makes this call fall back to the stored entries.
  mg::load_list();
  EXPECT_EQ(mg::state().shown_list.entries.size(), 2u);
  EXPECT_EQ(env.list_hits(), 1);
}

TEST(MoreGamesScreen, Metrics) {
  // Traced for six columns: w = (480 - 110) / 6 = 61.667, s = w / 96 = 0.642 and h = 130 * s =
  // 83.507. The steps add 15 across and 10 down. The first icon's centre is at w / 2 + 17.5 =
  // 48.333 across and h / 2 + 65 = 106.753 down.
  auto m = mg::compute_metrics(480, 320, 480, 480);
  EXPECT_EQ(m.columns, 6);
  EXPECT_NEAR(m.w, 61.667, 1e-3);
  EXPECT_NEAR(m.h, 83.507, 1e-3);
  EXPECT_NEAR(m.s, 0.642, 1e-3);
  EXPECT_NEAR(m.col_step, 76.667, 1e-3);
  EXPECT_NEAR(m.row_step, 93.507, 1e-3);
  EXPECT_NEAR(m.first_x, 48.333, 1e-3);
  EXPECT_NEAR(m.first_y, 106.753, 1e-3);
  EXPECT_NEAR(m.spinner_x(), 240, 1e-9);
  // A stage higher than it is wide gets four columns instead of six.
  EXPECT_EQ(mg::compute_metrics(320, 480, 320, 320).columns, 4);
  // A narrower safe width centres the grid on the usable part.
  auto safe = mg::compute_metrics(568, 320, 520, 568);
  EXPECT_DOUBLE_EQ(safe.U, 520);
  // The last term is half of what the safe width leaves over: (568 - 520) / 2 = 24. Column width
  // comes from 520, not from the full 568.
  EXPECT_NEAR(safe.first_x, (520 - 110) / 6.0 / 2 + 7.5 + 10 + 24, 1e-9);
}

TEST(MoreGamesButton, VisibilityBadgeAndBackgroundRefresh) {
  MoreGamesEnv env;
  // The list is due for a refresh, and the answer below adds g3, whose icon is not on disk. That
  // gives the background refresh something to mark and an icon it must leave alone.
  env.store(env.games(1, 2), 2 * 86400);
  env.answer({{"version", 8}, {"games", env.games(1, 3)}});
  auto b = mg::new_crosspromo_button(nullptr);
  EXPECT_FALSE(b->is_visible());
  EXPECT_NEAR(b->x(), 480 - 44 - 10, 1e-9);
  EXPECT_NEAR(b->y(), 320 - 41.5 + 12, 1e-9);
  env.settings()["more_mivoka_games"] = true;
  // The setting is changed first and this event sent afterwards; the test expects the button to
  // appear or hide after the event.
  auto config = [] { engine::engine().events().dispatch({{"name", "remote_config_event"}, {"status", "refresh"}}); };
  config();
  EXPECT_TRUE(b->is_visible());
  // The button grows in from a hundredth of its size and has reached full scale after 300.
  EXPECT_NEAR(b->x_scale(), 0.01, 1e-9);
  env.advance(300);
  EXPECT_NEAR(b->x_scale(), 1, 1e-9);
  config();  // already shown: nothing
  env.settle();
  EXPECT_EQ(env.list_hits(), 1);
  EXPECT_TRUE(env.icon_hits().empty());  // the background refresh fetches no icons
  EXPECT_FALSE(mg::state().downloadCheckTimer.active());
  // The flag that held back the icons must be down again by now, so that it does not carry over to
  // the screen opened later.
  EXPECT_FALSE(mg::state().skip_icon_download);
  // The answer marked g3: the badge shows once.
  EXPECT_TRUE(b->item("exclamation"));
  // A repeated event must not add a second badge. The children are counted because item() returns
  // a single match and would not reveal a duplicate.
  engine::engine().events().dispatch({{"name", mg::kEventName}, {"status", true}});
  int badges = 0;
  for (const auto& c : b->children()) badges += c->name == "exclamation";
  EXPECT_EQ(badges, 1);
  // Tap: the bounce, then the screen; the grid takes the badge away.
  ASSERT_TRUE(env.tap("more_games_picture"));
  // Disabled while the bounce runs, so a second tap cannot open the screen again; it is enabled
  // once more when the screen is up.
  EXPECT_FALSE(b->enabled);
  env.advance(600);
  EXPECT_TRUE(b->enabled);
  ASSERT_TRUE(mg::open_screen());
  EXPECT_FALSE(b->item("exclamation"));
  mg::destroy();
  env.settings()["more_mivoka_games"] = false;
  // Hiding takes time as well, hence the advance before the check.
  config();
  env.advance(200);
  EXPECT_FALSE(b->is_visible());
  b->destroy();
}

TEST(MoreGamesButton, FlagLapsesWhenNothingWasSent) {
  MoreGamesEnv env;
  env.store(env.games(1, 2));  // fresh and complete: nothing to send
  env.settings()["more_mivoka_games"] = true;
  auto b = mg::new_crosspromo_button(nullptr);
  engine::engine().events().dispatch({{"name", "remote_config_event"}, {"status", "refresh"}});
  EXPECT_EQ(env.list_hits(), 0);
  // No request goes out here, so no answer can end the background refresh. The flag has to drop
  // without one.
  EXPECT_FALSE(mg::state().skip_icon_download);
  b->destroy();
}

TEST(MoreGamesScreen, GridMarksScrollAndStore) {
  MoreGamesEnv env;
  // Thirteen icons in six columns fill two rows and start a third, so icons 1, 7 and 13 share the
  // first column.
  json list = env.games(1, 13);
  list[0]["new"] = true;
  env.store(list);
  auto s = env.open();
  ASSERT_TRUE(s);
  const auto& m = mg::metrics();
  auto g1 = s->group("icon_1"), g7 = s->group("icon_7"), g13 = s->group("icon_13");
  ASSERT_TRUE(g1 && g7 && g13);
  EXPECT_NEAR(g1->x(), m.first_x, 1e-9);
  EXPECT_NEAR(g7->x(), m.first_x, 1e-9);
  EXPECT_NEAR(g7->y(), m.first_y + m.row_step, 1e-9);
  EXPECT_NEAR(g13->y(), m.first_y + 2 * m.row_step, 1e-9);
  EXPECT_NEAR(g1->x_scale(), m.s, 1e-9);
  auto img = std::dynamic_pointer_cast<engine::Image>(s->item("icon_1"));
  ASSERT_TRUE(img);
  EXPECT_EQ(img->file(), "xpgames/g1.png");
  // The new mark travels from the stored entry to the button's data, and the marked button is
  // wider, 36 against 30.
  EXPECT_EQ(s->item("icon_download_1")->data["new"], true);
  EXPECT_EQ(s->item("icon_download_2")->data["new"], false);
  EXPECT_EQ(s->item("icon_download_1")->width(), 36);
  EXPECT_EQ(s->item("icon_download_2")->width(), 30);
  // The file lost its marks.
  for (const auto& e : mg::read_stored_list().entries) EXPECT_FALSE(e.contains("new"));
  auto scroll = s->scroll_view();
  // The scroll area ends 35 below the content. Three rows come to more than the 320 of the stage,
  // so scrolling stays unlocked, unlike in the two-icon test.
  EXPECT_NEAR(scroll->scroll_height(), scroll->content().height() + 35, 1e-9);
  EXPECT_FALSE(scroll->locked());
  screenshot("more_games_grid.png");
  mg::destroy();
  EXPECT_FALSE(mg::open_screen());
  // The flag is up while the screen is open, and closing has to lower it, or the back key would
  // stay blocked.
  EXPECT_FALSE(runtime::globals().KEY_EVENT_BLOCKED);
}

TEST(MoreGamesScreen, ShortGridLocksScrolling) {
  MoreGamesEnv env;
  env.store(env.games(1, 2));
  auto s = env.open();
  auto scroll = s->scroll_view();
  const double h = scroll->content().height();
  EXPECT_NEAR(scroll->scroll_height(), h + 35, 1e-9);
  EXPECT_EQ(scroll->locked(), h + 35 < 320);
  // Pins down which case this is: the comparison above would also pass if the grid were too tall
  // and both sides were false.
  EXPECT_TRUE(scroll->locked());
  mg::destroy();
}

TEST(MoreGamesScreen, IconTapsThroughTheGate) {
  MoreGamesEnv env;
  json list = env.games(1, 3);
  // An entry without a store link still gets its icon in the grid, which the last tap of this test
  // relies on.
  list[2].erase("url_store");
  env.store(list);
  std::vector<std::string> opened;
  runtime::utils::state().open_url = [&](const std::string& u) { opened.push_back(u); };
  auto s = env.open();
  auto centre = [&](const std::string& n) { return engine::app::Headless::centre_of(*s->group(n)); };
  // A touch that began on one icon and ends on another opens nothing.
  auto a = centre("icon_1"), b = centre("icon_2");
  auto& in = engine::input();
  in.touch(engine::TouchPhase::Began, 1, a.x, a.y);
  in.touch(engine::TouchPhase::Ended, 1, b.x + 3, b.y);
  env.advance(400);
  EXPECT_TRUE(opened.empty());
  // A tap opens the store page (the gate is off here, so it passes at once).
  env.h.tap(b.x, b.y);
  env.h.tap(a.x, a.y);  // during the bounce: ignored
  env.advance(400);
  // One entry only: icon 2 was tapped first, and the tap on icon 1 came during its bounce. The
  // scheme is added to the stored link.
  EXPECT_EQ(opened, (std::vector<std::string>{
                        "https://play.google.com/store/apps/details?id=com.mivoka.g2"}));
  // No url_store: nothing opens.
  auto c = centre("icon_3");
  env.h.tap(c.x, c.y);
  env.advance(400);
  EXPECT_EQ(opened.size(), 1u);
  mg::destroy();
}

TEST(MoreGamesScreen, GateStandsBeforeTheStorePage) {
  MoreGamesEnv gated;
  gated.settings()["parental_gate"] = true;
  gated.store(gated.games(1, 1));
  std::vector<std::string> urls;
  runtime::utils::state().open_url = [&](const std::string& u) { urls.push_back(u); };
  auto sg = gated.open();
  auto p = engine::app::Headless::centre_of(*sg->group("icon_1"));
  gated.h.tap(p.x, p.y);
  gated.advance(400);
  ASSERT_TRUE(shell::parental_gate::open_dialog());
  EXPECT_TRUE(urls.empty());
  // Taking the gate down without an answer must not count as passing it.
  shell::parental_gate::open_dialog()->destroy();
  EXPECT_TRUE(urls.empty());
  mg::destroy();
}

TEST(MoreGamesScreen, CheckLoop) {
  {
    // Offline, nothing stored: spinner for 20 checks, then the shipped list.
    MoreGamesEnv env;
    // Points away from the fixture's server, so no list arrives and the screen depends on the
    // check loop alone.
    env.settings()["website_host"] = "127.0.0.1:1";
    auto s = env.open();
    EXPECT_TRUE(s->item("loading_image"));
    screenshot("more_games_spinner.png");
    env.settle();
    // Checks come every 500, so the twentieth falls at 10000. Up to here 250 + 20 + 9000 = 9270
    // have passed, and the next 1000 reach 10270.
    env.advance(9000);
    EXPECT_TRUE(s->item("loading_image"));
    EXPECT_FALSE(s->group("icon_1"));
    env.advance(1000);
    EXPECT_FALSE(s->item("loading_image"));
    ASSERT_TRUE(s->group("icon_6"));
    auto img = std::dynamic_pointer_cast<engine::Image>(s->item("icon_1"));
    // The shipped list takes its pictures from cross_v3/, the downloaded one from xpgames/.
    EXPECT_EQ(img->file(), "cross_v3/xp_bakery.png");
    EXPECT_FALSE(mg::state().downloadCheckTimer.active());
    mg::destroy();
  }
  {
    // Icons complete before the 20th tick: the grid from the stored list.
    MoreGamesEnv env;
    env.answer({{"version", 7}, {"games", env.games(1, 1)}});
    auto s = env.open();
    EXPECT_TRUE(s->item("loading_image"));
    testenv::pump_until([&] { return mg::icons_downloaded(); });
    // A little more than one step of 500, so at least one check runs after the icon is complete.
    env.advance(600);
    ASSERT_TRUE(s->group("icon_1"));
    EXPECT_EQ(std::dynamic_pointer_cast<engine::Image>(s->item("icon_1"))->file(), "xpgames/g1.png");
    EXPECT_FALSE(mg::state().downloadCheckTimer.active());
    mg::destroy();
  }
  {
    // No shipped list for the flavour: the spinner stays.
    MoreGamesEnv env("velcora");
    env.settings()["website_host"] = "127.0.0.1:1";
    auto s = env.open();
    env.settle();
    // Twenty full steps on top of what open() and settle() used, so the loop has certainly reached
    // its limit.
    env.advance(500 * 20);
    EXPECT_TRUE(s->item("loading_image"));
    EXPECT_FALSE(s->group("icon_1"));
    mg::destroy();
  }
  {
    // Closing the screen cancels the loop: nothing is built afterwards.
    MoreGamesEnv env;
    env.settings()["website_host"] = "127.0.0.1:1";
    auto s = env.open();
    EXPECT_TRUE(mg::state().downloadCheckTimer.active());
    mg::destroy();
    EXPECT_FALSE(mg::state().downloadCheckTimer.active());
    env.settle();
    env.advance(500 * 20);
    // The local pointer keeps the closed screen object alive, so it can still be asked whether a
    // grid was built.
    EXPECT_FALSE(s->group("icon_1"));
  }
}

TEST(MoreGamesScreen, BackKeyClosesWithoutTheExitQuestion) {
  MoreGamesEnv env;
  env.store(env.games(1, 2));
  auto& st = runtime::start_state();
  // The runtime start is not run in this test, so the platform, the listener flag and the listener
  // itself are set up by hand.
  st.options.env.platform_name = "Android";
  st.key_listener = true;
  engine::input().add_key_listener(
      [](const engine::KeyEvent& e) { return runtime::key_listener(e.phase(), e.name); });
  auto s = env.open();
  EXPECT_TRUE(runtime::globals().KEY_EVENT_BLOCKED);
  // A full press and release, because the listener is handed both phases.
  engine::input().key("back", true);
  engine::input().key("back", false);
  env.advance(300);
  EXPECT_FALSE(mg::open_screen());
  EXPECT_TRUE(s->is_destroyed());
  // An exit question would show up here as an open alert.
  EXPECT_TRUE(engine::device::open_alerts().empty());
  EXPECT_FALSE(runtime::globals().KEY_EVENT_BLOCKED);
}

TEST(MoreGamesScreen, TitleSceneButtonAndScreen) {
  MoreGamesEnv env;
  // Fresh and with all its icons, so the screen can build the grid at once, down to icon_8,
  // without waiting for the service.
  env.store(env.games(1, 8));
  env.settings()["more_mivoka_games"] = true;
  shell::menu::register_scene();
  engine::scenes().goto_scene("menu", {"", 0, {}});
  env.advance(50);
  auto button = env.find("crosspromo");
  ASSERT_TRUE(button);
  EXPECT_TRUE(button->is_visible());
  screenshot("menu_more_games.png");
  ASSERT_TRUE(env.tap("more_games_picture"));
  env.advance(700);
  ASSERT_TRUE(mg::open_screen());
  EXPECT_TRUE(env.find("icon_8"));
  // Leaving the title scene closes the screen.
  engine::scenes().register_scene("other", [] { return std::make_shared<engine::Scene>(); });
  engine::scenes().goto_scene("other", {"", 0, {}});
  env.advance(50);
  EXPECT_FALSE(mg::open_screen());
}

TEST(MoreGamesScreen, PortraitUsesFourColumns) {
  MoreGamesEnv env;
  // Overrides the landscape size from the constructor and must come before open(), where the grid
  // is laid out.
  engine::stage().set_window_size(320, 480);
  env.store(env.games(1, 6));
  auto s = env.open();
  EXPECT_EQ(mg::metrics().columns, 4);
  // With four columns the fifth icon begins the second row, so its x is that of the first.
  EXPECT_NEAR(s->group("icon_5")->x(), mg::metrics().first_x, 1e-9);
  // The picture is an extra for machines with GL. Without it, or if no window opens or the capture
  // is empty, the test rests on the checks above.
  if (engine::app::gl_available()) {
    engine::app::WindowDef def;
    def.headless = true;
    def.width = 320;
    def.height = 480;
    if (auto window = engine::app::Window::open(def)) {
      engine::render::install_display_providers();
      engine::render::Renderer renderer(window->gl_major());
      engine::render::StageRenderer stage(renderer);
      if (auto px = stage.capture_screen())
        engine::render::save_picture(*px, testenv::output_dir() / "more_games_portrait.png");
    }
  }
  mg::destroy();
}
