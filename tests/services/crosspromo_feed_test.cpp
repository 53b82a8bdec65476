// The cross-promotion feed and the hub's icon: filtering and ordering of the feed, the daily
// refresh, the one-at-a-time picture chain, and the icon's rotation, showing and taps.
#include <gtest/gtest.h>

#include "crosspromo_env.h"
#include "services/wire.h"

namespace {

using V = std::vector<std::string>;

}  // namespace

TEST(CrosspromoFeed, AnswersAreFilteredAndOrdered) {
  struct Row {
    const char* label;
    std::function<void(XpEnv&)> setup;
    // Also decides whether the feed file and the update file exist and whether the icon shows.
    V stored;  // empty: no feed file
  };
  // The default feed has farm, bakery, pizza and the own app quintaro at positions 1 to 4.
  // Installed apps are dropped unless that would leave nothing: with farm and pizza installed only
  // bakery stays, with all three installed all three come back in order. The own app is dropped in
  // either case.
  const std::vector<Row> rows = {
      {"two of three installed", [](XpEnv& e) { e.installed = "com.mivoka.farm;com.mivoka.pizza"; },
       {"com.mivoka.bakery"}},
      {"all installed: all but the own app",
       [](XpEnv& e) { e.installed = "com.mivoka.farm;com.mivoka.pizza;com.mivoka.bakery"; },
       {"com.mivoka.farm", "com.mivoka.bakery", "com.mivoka.pizza"}},
      {"own app only",
       [](XpEnv& e) { e.feed["assets_data"] = json::array({e.entry("quintaro", 1, 5)}); }, {}},
      {"positions 3, 1, 2",
       [](XpEnv& e) {
         e.feed["assets_data"] = {e.entry("bakery", 3, 5), e.entry("farm", 1, 5), e.entry("pizza", 2, 5)};
       },
       {"com.mivoka.farm", "com.mivoka.pizza", "com.mivoka.bakery"}},
      {"invalid entries dropped",
       [](XpEnv& e) {
         // Each entry is broken in one way: no icon, a negative width, an image URL that does not
         // name a picture, a position that is text. Farm is the only sound one and must survive
         // despite its position of 9.
         json no_icon = e.entry("bakery", 1, 5), bad_size = e.entry("pizza", 2, 5),
              bad_name = e.entry("vet", 3, 5), no_pos = e.entry("quintaro", 0, 5);
         no_icon.erase("icon");
         bad_size["image_landscape"]["width"] = -1;
         bad_name["icon"]["image"] = e.server.url("/xp/session.dat");
         // The entry is made from the own app, so it needs another sku; otherwise it would be
         // dropped for that reason and the bad position would go untested.
         no_pos["app_sku"] = "com.mivoka.other";
         no_pos["position"] = "first";
         e.feed["assets_data"] = {no_icon, bad_size, bad_name, no_pos, e.entry("farm", 9, 5)};
       },
       {"com.mivoka.farm"}},
      {"404", [](XpEnv& e) { e.feed_status = 404; }, {}},
      {"not JSON", [](XpEnv& e) { e.feed_body = "<html>oops</html>"; }, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    XpEnv env;
    row.setup(env);
    auto b = env.build();
    // 4900 ms is just short of the 5 s delay and the 200 ms below pass it, so the request is
    // pinned to between 4.9 and 5.1 s.
    env.advance(4900);
    EXPECT_EQ(env.feed_hits(), 0) << "the feed waits 5 s";
    env.advance(200);
    env.settle();
    EXPECT_EQ(env.feed_hits(), 1);
    EXPECT_EQ(env.server.hits().front().target, "/mivoka_igxp.php?s=play");
    EXPECT_EQ(env.stored(), !row.stored.empty());
    // A failed or empty answer must not leave an update time behind.
    EXPECT_EQ(runtime::utils::fileExists(xp::kUpdateFile), !row.stored.empty());
    EXPECT_EQ(env.stored_skus(), row.stored);
    EXPECT_EQ(b->is_visible(), !row.stored.empty());
  }
}

TEST(CrosspromoFeed, DailyRefresh) {
  struct Row {
    const char* label;
    std::function<void(json&)> change;
    bool rewritten;
    // Downloads beyond the six of the first visit.
    int picture_hits;
  };
  const std::vector<Row> rows = {
      {"same data", [](json&) {}, false, 0},
      {"display_time changed", [](json& f) { f["assets_data"][0]["display_time"] = 6; }, true, 0},
      {"image URL changed",
       [](json& f) {
         // Farm's icon now points to the own app's picture. That one was never fetched, because
         // the own app is filtered out, so exactly one download is due.
         f["assets_data"][1]["icon"]["image"] = std::string(f["assets_data"][3]["icon"]["image"]);
       },
       true, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    XpEnv env;
    env.first_visit();
    env.settle();
    // Three apps with an icon and a landscape picture each.
    ASSERT_EQ(env.picture_hits(), 6);
    auto* clock = engine::engine().manual_clock();
    const double first_update = (*runtime::utils::loadTable(xp::kUpdateFile))["last_update"];

    // Less than a day later: no request at all.
    env.parent->remove_self();
    env.parent = engine::display::new_group(nullptr);
    // Clears what the module holds in memory but keeps its files, as a new start of the app would.
    env.restart();
    // Sets the clock to 86399 s after the first update, one second short of a day. With an update
    // at 1000 and the clock at 1003, the shift is 86396 and the clock reads 87399.
    clock->shift_epoch(86399 - engine::engine().epoch_seconds() + first_update);
    auto b = env.build();
    EXPECT_TRUE(b->is_visible()) << "the stored feed shows at once";
    // Waits past the 5 s feed delay, so a wrongly scheduled request would have been counted.
    env.advance(6000);
    env.settle();
    EXPECT_EQ(env.feed_hits(), 1);

    // A day later: a refresh.
    row.change(env.feed);
    env.parent->remove_self();
    env.parent = engine::display::new_group(nullptr);
    env.restart();
    // Adds 7 s to at least 86399, which makes 86406 and so passes the day of 86400 s.
    clock->shift_epoch(1 + 6);
    // Must be read before build(), as the refresh may rewrite the stored feed.
    const std::string before = xp::load_stored_feed().dump();
    env.build();
    env.advance(5100);
    env.settle();
    EXPECT_EQ(env.feed_hits(), 2);
    // Compares two booleans: the feed being unchanged has to be the opposite of rewritten.
    EXPECT_NE(before == xp::load_stored_feed().dump(), row.rewritten);
    EXPECT_EQ(env.picture_hits() - 6, row.picture_hits);
    const double renewed = (*runtime::utils::loadTable(xp::kUpdateFile))["last_update"];
    // The update time is renewed even when the data is the same, or else each later start would
    // ask again.
    EXPECT_GT(renewed, first_update + 86399);
  }
}

TEST(CrosspromoFeed, PictureChain) {
  {
    SCOPED_TRACE("one at a time, 100 ms apart, -hd names shown without -hd");
    XpEnv env;
    // Has to be set before the first visit, since it decides which of the two picture sizes is
    // downloaded.
    runtime::utils::state().device_scale = 2;
    auto b = env.first_visit();
    ASSERT_TRUE(b->is_visible());
    const auto hits = env.server.hits();
    V order;
    for (const auto& h : hits)
      if (h.path.rfind("/xp/", 0) == 0) order.push_back(h.path.substr(4));
    // The chain follows the positions, not the feed's list, and takes each app's icon before its
    // landscape picture.
    EXPECT_EQ(order, (V{"farm_icon-hd.png", "farm_land-hd.png", "bakery_icon-hd.png",
                        "bakery_land-hd.png", "pizza_icon-hd.png", "pizza_land-hd.png"}));
    EXPECT_TRUE(std::filesystem::exists(env.docs / "xpicon" / "farm_icon-hd.png"));
    auto icon = std::dynamic_pointer_cast<engine::Image>(b->item("icon_1"));
    ASSERT_TRUE(icon);
    // The file on disk carries the -hd suffix, while the image object is given the plain name.
    EXPECT_EQ(icon->file(), "xpicon/farm_icon.png");
  }
  {
    SCOPED_TRACE("gap between downloads");
    XpEnv env;
    std::vector<double> times;
    auto b = env.build();
    env.advance(xp::kFeedDelay);
    int last_count = 0;
    // Notes the virtual time whenever the hit count has changed. Two requests within one poll
    // would give a single entry, so the check for six times also shows that they came one by one.
    env.run_until([&] {
      int n = env.picture_hits();
      if (n != last_count) times.push_back(engine::engine().now_ms()), last_count = n;
      return b->is_visible();
    });
    ASSERT_EQ(times.size(), 6u);
    for (size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 100 - 1e-6);
  }
  {
    SCOPED_TRACE("a 404 ends the chain; the next start fetches the rest");
    XpEnv env;
    env.picture_override["farm_land.png"] = {.status = 404, .body = "no"};
    auto b = env.build();
    env.advance(xp::kFeedDelay);
    env.settle(1000);
    EXPECT_EQ(env.server.hit_count("/xp/farm_land.png"), 1);
    // Farm's icon and the failed landscape picture; nothing after the failure is requested.
    EXPECT_EQ(env.picture_hits(), 2);
    EXPECT_FALSE(b->is_visible());
    EXPECT_FALSE(std::filesystem::exists(env.docs / "xpicon" / "farm_land.png"));
    // A later icon of the same run finds pictures missing and stays hidden.
    auto later = env.build();
    env.advance(1000);
    EXPECT_FALSE(later->is_visible());
    env.picture_override.clear();
    // The stored feed is less than a day old, so the new run goes straight to the missing
    // pictures: the feed count stays at 1 and farm_land.png is asked for a second time.
    env.restart();
    auto next = env.build();
    env.run_until([&] { return next->is_visible(); });
    EXPECT_TRUE(next->is_visible());
    EXPECT_EQ(env.feed_hits(), 1);
    EXPECT_EQ(env.server.hit_count("/xp/farm_land.png"), 2);
  }
  {
    SCOPED_TRACE("an HTML body is no picture");
    XpEnv env;
    // The status is 200, so only the content can give it away. It is the first picture of the
    // chain, which ends there with one hit and no file written.
    env.picture_override["farm_icon.png"] = {.status = 200, .body = "<html></html>",
                                             .content_type = "text/html"};
    auto b = env.build();
    env.advance(xp::kFeedDelay);
    env.settle(1000);
    EXPECT_EQ(env.picture_hits(), 1);
    EXPECT_FALSE(b->is_visible());
    EXPECT_FALSE(std::filesystem::exists(env.docs / "xpicon" / "farm_icon.png"));
  }
}

TEST(CrosspromoIcon, Rotation) {
  struct Row {
    const char* label;
    std::vector<json> times;  // display_time per entry
    // The waits add up, each starting where the one before ended.
    std::vector<std::pair<double, int>> steps;  // ms later -> icon shown
    bool timer;
  };
  // In the first row the checks fall at 4.9, 5.1, 24.9, 25.1 and 30.1 s, around the changes at 5,
  // 25 and 30 s. In the last row they fall at 59.9 and 60.1 s, around the change at 60 s.
  const std::vector<Row> rows = {
      {"5 and 20 s", {5, 20}, {{4900, 1}, {200, 2}, {19800, 2}, {200, 1}, {5000, 2}}, true},
      {"one entry", {5}, {{60000, 1}}, false},
      {"0 counts as 60 s", {0, "x"}, {{59900, 1}, {200, 2}}, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    XpEnv env;
    const char* apps[] = {"bakery", "farm", "pizza"};
    env.feed["assets_data"] = json::array();
    for (size_t i = 0; i < row.times.size(); ++i) {
      json e = env.entry(apps[i], static_cast<double>(i + 1), 0);
      // Set apart from entry(), which takes a number only, while a row may also hold text.
      e["display_time"] = row.times[i];
      env.feed["assets_data"].push_back(e);
    }
    auto b = env.first_visit();
    ASSERT_TRUE(b->is_visible());
    EXPECT_EQ(b->icon_id, 1);
    // The count is tested first, so a timer that was never made is not looked up by index.
    EXPECT_EQ(b->timers.count(xp::kAutoIconChange) && b->timers[xp::kAutoIconChange].active(),
              row.timer);
    for (const auto& [ms, id] : row.steps) {
      env.advance(ms);
      EXPECT_EQ(b->icon_id, id) << "after " << ms;
      for (int i = 1; i <= b->icon_count(); ++i)
        EXPECT_EQ(b->item("icon_" + std::to_string(i))->is_visible(), i == id);
    }
  }
}

TEST(CrosspromoIcon, NextVisitStartsAfterTheLastIconShown) {
  XpEnv env;
  env.feed["assets_data"].push_back(env.entry("vet", 5, 5));  // four others than the own app
  auto b = env.first_visit();
  ASSERT_EQ(b->icon_count(), 4);
  // Farm is shown until 20 s and bakery until 25 s, so at 25.1 s pizza, icon 3, is up.
  env.advance(20000 + 5000 + 100);  // farm 20 s, bakery 5 s
  ASSERT_EQ(b->icon_id, 3);
  b->destroy();
  auto next = env.build();
  EXPECT_TRUE(next->is_visible()) << "a later icon shows at once";
  EXPECT_EQ(next->transition.active(), false) << "without the pop-in";
  // The rotation goes on from 3 to vet as icon 4, and after its 5 s wraps to 1.
  EXPECT_EQ(next->icon_id, 4);
  env.advance(5000 + 100);
  EXPECT_EQ(next->icon_id, 1);
}

TEST(CrosspromoIcon, RemoteConfiguration) {
  {
    SCOPED_TRACE("xp 1 after the pictures: pop-in");
    XpEnv env;
    // An unset value differs from false: the feed and pictures are still fetched and the icon is
    // ready, but it stays hidden until the setting is true.
    env.settings().erase("show_crosspromo_icon");
    auto b = env.build();
    env.advance(xp::kFeedDelay);
    env.settle();
    EXPECT_FALSE(b->is_visible());
    EXPECT_TRUE(b->can_be_visible);
    env.settings()["show_crosspromo_icon"] = true;
    engine::engine().events().dispatch({{"name", "remote_config_event"}, {"status", "refresh"}});
    // No time passes between the event and this check, so the icon has to appear during the
    // dispatch itself.
    EXPECT_TRUE(b->is_visible());
    EXPECT_LT(b->x_scale(), 0.1) << "pops in from nothing";
    env.advance(300);
    EXPECT_DOUBLE_EQ(b->x_scale(), 1);

    SCOPED_TRACE("xp 0 while shown: shrinks in 150 ms");
    env.settings()["show_crosspromo_icon"] = false;
    engine::engine().events().dispatch({{"name", "remote_config_event"}, {"status", "refresh"}});
    // The checks at 100 and 200 ms lie on either side of the 150 ms shrink.
    env.advance(100);
    EXPECT_TRUE(b->is_visible());
    env.advance(100);
    EXPECT_FALSE(b->is_visible());
  }
  {
    SCOPED_TRACE("showAds false: never");
    XpEnv env;
    // The environment sets show_crosspromo_icon to true, so this shows that showAds false
    // outweighs it, also after a refresh event.
    env.settings()["showAds"] = false;
    auto b = env.build();
    env.advance(xp::kFeedDelay);
    env.settle();
    EXPECT_FALSE(b->is_visible());
    engine::engine().events().dispatch({{"name", "remote_config_event"}, {"status", "refresh"}});
    EXPECT_FALSE(b->is_visible());
  }
}

TEST(CrosspromoIcon, HubHook) {
  {
    SCOPED_TRACE("xp false before the hub: no button, no request");
    XpEnv env;
    env.settings()["show_crosspromo_icon"] = false;
    env.open_hub();
    EXPECT_FALSE(env.find("button_crosspromo"));
    // Longer than the feed delay, so a request would have been sent by now if one had been
    // scheduled.
    env.advance(6000);
    env.settle();
    EXPECT_EQ(env.feed_hits(), 0);
  }
  {
    SCOPED_TRACE("built at the button column, destroyed with the scene");
    XpEnv env;
    env.open_hub();
    auto b = xp::button();
    ASSERT_TRUE(b);
    EXPECT_EQ(b.get(), env.find("button_crosspromo").get());
    EXPECT_DOUBLE_EQ(b->x(), 30);
    EXPECT_DOUBLE_EQ(b->y(), runtime::utils::calcY(134));
    env.advance(xp::kFeedDelay);
    env.run_until([&] { return b->is_visible(); });
    env.advance(500);
    ASSERT_TRUE(b->is_visible());
    auto icon = b->item("icon_1");
    ASSERT_TRUE(icon);
    // The feed gives the icon a width of 34, and 34 x 1.25 = 42.5.
    EXPECT_NEAR(icon->content_bounds().width(), 42.5, 1e-6);
    screenshot("hub_icon.png");
    engine::scenes().goto_scene("menu", {"", 0, {}});
    env.advance(100);
    EXPECT_FALSE(xp::button());
    // The last icon shown outlives the button in the module's state, which lets the next visit
    // carry on after it.
    EXPECT_EQ(xp::state().last_icon_id, 1);
  }
}
