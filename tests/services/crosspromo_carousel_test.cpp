// The cross-promotion carousel opened from the hub's icon: the tap that opens it, paging by
// drag, flick and arrows (wrapping, with the dots), the download button's link, and closing.
#include <gtest/gtest.h>

#include <cmath>

#include "crosspromo_env.h"
#include "runtime/globals.h"
#include "shell/parental_gate.h"

namespace {

using V = std::vector<std::string>;

// The icon's environment with the opened carousel's outward effects recorded.
struct CarouselEnv : XpEnv {
  // Each entry pairs the event name with its parameters. Only LogEvent calls are kept, so other
  // Firebase calls never enter the counts.
  std::vector<std::pair<std::string, json>> analytics;
  std::vector<std::string> banner;
  std::vector<json> open_events;
  std::vector<std::string> opened_urls;
  std::shared_ptr<xp::IconButton> icon;

  explicit CarouselEnv(int apps = 3, double w = 480, double hgt = 320, double device_scale = 1) {
    if (w != 480 || hgt != 320) h.resize(w, hgt);
    runtime::utils::state().device_scale = device_scale;
    auto& u = runtime::utils::state();
    // This hook and the ones below capture this, so the environment has to stay at the address
    // where it was built.
    u.firebase = [this](const std::string& fn, const json& args) {
      if (fn == "LogEvent") analytics.emplace_back(args[0].get<std::string>(), args[1]);
    };
    u.check_show_banner = [this](const std::string& kind, const std::string& action,
                                 const std::string&) { banner.push_back(kind + " " + action); };
    u.open_url = [this](const std::string& url) { opened_urls.push_back(url); };
    engine::engine().events().add("on_crosspromo_open", [this](const json& e) {
      open_events.push_back(e);
      return false;
    });
    // The feed must be cut before first_visit(), because the server serializes it when the request
    // arrives. With 2 the list keeps bakery and farm, with 1 only bakery; with 3 it stays whole,
    // since the own app in it is filtered out anyway.
    if (apps < 3) {
      json list = json::array();
      for (int i = 0; i < apps; ++i) list.push_back(feed["assets_data"][i]);
      feed["assets_data"] = list;
    }
    // first_visit() returns once the icon is visible; the further 300 ms let its pop-in finish, so
    // taps meet an icon at full size.
    icon = first_visit();
    advance(300);
  }
  int events(const std::string& name) const {
    int n = 0;
    for (const auto& [cat, _] : analytics) n += cat == name;
    return n;
  }
  // Taps the icon shown and lets the press and the opening fade run.
  std::shared_ptr<xp::Carousel> open() {
    // The rotation may have moved on, so the picture to tap is looked up by the current icon_id,
    // which must hold a value here.
    auto c = engine::app::Headless::centre_of(*icon->item("icon_" + std::to_string(*icon->icon_id)));
    h.tap(c.x, c.y);
    // Polls in 10 ms frames for at most 400 ms. If nothing opens, the result is null, so callers
    // assert on it before using it.
    for (int i = 0; i < 40 && !xp::carousel(); ++i) advance(10);
    auto car = xp::carousel();
    if (car) advance(220);
    return car;
  }
  double page_x(const std::shared_ptr<xp::Carousel>& c, int i) { return c->page(i)->x(); }
  // Pages count from 1, so 0 can stand for having no middle page.
  int middle(const std::shared_ptr<xp::Carousel>& c) {
    auto m = c->get_middle_creative();
    return m ? m->first : 0;
  }
  // Returns 0 both when the dots do not exist, as with a single page, and when none is lit.
  int lit_dot(const std::shared_ptr<xp::Carousel>& c) {
    auto d = std::dynamic_pointer_cast<xp::Dots>(c->item("dots"));
    if (!d) return 0;
    for (int i = 1; i <= d->count; ++i)
      if (d->item("dot_on_" + std::to_string(i))->is_visible()) return i;
    return 0;
  }
  // A straight drag of dx, dy from the screen's centre taking ms.
  void drag(double dx, double dy, double ms) {
    // Seven points in six equal steps, starting at (200, 160). A dx of -300 therefore ends at x =
    // -100, beyond the left edge.
    std::vector<engine::Vec2> pts;
    for (int i = 0; i <= 6; ++i) pts.push_back({200 + dx * i / 6, 160 + dy * i / 6});
    h.drag(pts, ms);
  }
  void tap(const std::shared_ptr<xp::Carousel>& c, const std::string& item) {
    auto o = c->item(item);
    // A fatal assertion leaves only this helper, not the calling test, which goes on after the
    // recorded failure.
    ASSERT_TRUE(o) << item;
    auto p = engine::app::Headless::centre_of(*o);
    h.tap(p.x, p.y);
  }
};

// Renders the screen at w x h pixels into the tests' output folder.
void shot(const std::string& name, int w = 480, int h = 320) {
  testenv::save_screenshot(name, w, h);
}

}  // namespace

TEST(CrosspromoCarousel, IconTapOpensIt) {
  CarouselEnv env;
  {
    SCOPED_TRACE("a touch that ends outside the icon opens nothing");
    auto c = engine::app::Headless::centre_of(*env.icon->item("icon_1"));
    // The press starts on the icon but is released 100 px to the right and 100 px down, so it must
    // not count as a tap.
    env.h.drag({{c.x, c.y}, {c.x + 100, c.y + 100}}, 100);
    env.advance(400);
    EXPECT_FALSE(xp::carousel());
    EXPECT_EQ(env.clicks(), 0);
  }
  {
    SCOPED_TRACE("a tap, and a second tap during the press");
    auto c = engine::app::Headless::centre_of(*env.icon->item("icon_1"));
    env.h.tap(c.x, c.y);
    // After 100 ms the press is still running and no carousel exists yet. The second tap falls in
    // that gap, and the single event, banner call and open event below show that it was dropped.
    env.advance(100);
    env.h.tap(c.x, c.y);
    env.advance(300);
    auto car = xp::carousel();
    ASSERT_TRUE(car);
    EXPECT_EQ(env.events("crosspromo_opened"), 1);
    EXPECT_EQ(env.banner, (V{"crosspromo open"}));
    ASSERT_EQ(env.open_events.size(), 1u);
    EXPECT_EQ(env.open_events[0]["mode"], true);
    EXPECT_FALSE(env.icon->timers[xp::kAutoIconChange].active()) << "the rotation stands still";
    EXPECT_TRUE(runtime::globals().KEY_EVENT_BLOCKED);
    EXPECT_EQ(car->page_count(), 3);
    // Farm is second in the feed's list but has position 1, so it is both the first icon and page
    // 1.
    EXPECT_EQ(env.middle(car), 1) << "opened at the tapped app (farm)";
    EXPECT_EQ(env.lit_dot(car), 1);
    for (const char* n : {"arrow_left", "arrow_right", "dots", "ad", "close", "bg"})
      EXPECT_TRUE(car->item(n)) << n;
    // The download button pulses.
    auto button = car->page(1)->item("download_button");
    // The limits start outside the expected range, so the first sample replaces both. The loop
    // then samples 3 s of the pulse in 30 ms steps; the tolerance of 0.005 allows for samples that
    // just miss the peak.
    double lo = 2, hi = 0;
    for (int i = 0; i < 100; ++i) {
      env.advance(30);
      lo = std::min(lo, button->x_scale()), hi = std::max(hi, button->x_scale());
    }
    EXPECT_NEAR(hi, 1.1, 0.005);
    EXPECT_NEAR(lo, 1.0, 0.005);
  }
}

TEST(CrosspromoCarousel, DragsAndFlicks) {
  struct Row {
    const char* label;
    double dx, dy, ms;
    int page;  // the middle page afterwards
  };
  // The carousel opens at page 1 of 3 and is 480 wide, so half the width is 240: 192 px falls
  // short and 260 px passes it. The 100 px drag counts as a flick in 200 ms (0.5 px per ms) but
  // not in 300 ms (0.33). A rise of 84 over 100 is about 40 degrees. The 300 px flick must move
  // one page, not two.
  const std::vector<Row> rows = {
      {"flick 100 left in 200 ms: next page", -100, 0, 200, 2},
      {"flick 100 right: previous page (wraps)", 100, 0, 200, 3},
      {"the same in 300 ms snaps back", -100, 0, 300, 1},
      {"slow drag of 40% snaps back", -192, 0, 800, 1},
      {"past half the width: the neighbour", -260, 0, 800, 2},
      {"a flick longer than half the width lands by the snap", -300, 0, 150, 2},
      {"40 degrees is no flick", -100, 84, 200, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    // A new environment per row makes each gesture start from page 1 at rest.
    CarouselEnv env;
    auto car = env.open();
    ASSERT_TRUE(car);
    env.drag(row.dx, row.dy, row.ms);
    // Long enough for the snap to end: the 192 px drag, for example, needs 192 + 100 = 292 ms to
    // return.
    env.advance(700);
    EXPECT_EQ(env.middle(car), row.page);
    EXPECT_DOUBLE_EQ(env.page_x(car, row.page), 0);
    EXPECT_EQ(env.lit_dot(car), row.page);
    // Only the middle page and its neighbours draw.
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(car->page(i)->is_visible());
  }
  {
    SCOPED_TRACE("the snap takes |x| + 100 ms");
    CarouselEnv env;
    auto car = env.open();
    // 100 px in 400 ms is too slow for a flick and under half the width, so the page snaps back
    // from -100, which takes 100 + 100 = 200 ms.
    env.drag(-100, 0, 400);
    EXPECT_NEAR(env.page_x(car, 1), -100, 1e-6);
    // At 150 ms the snap is still moving; 70 ms more makes 220, past its end at 200.
    env.advance(150);
    EXPECT_LT(env.page_x(car, 1), -1);
    env.advance(70);
    EXPECT_DOUBLE_EQ(env.page_x(car, 1), 0);
    EXPECT_DOUBLE_EQ(env.page_x(car, 2), 480) << "the neighbours follow";
    EXPECT_DOUBLE_EQ(env.page_x(car, 3), -480);
  }
}

TEST(CrosspromoCarousel, ArrowsWrapWithTheDots) {
  CarouselEnv env;
  auto car = env.open();
  ASSERT_TRUE(car);
  std::vector<int> seen;
  // Clicks counted so far are subtracted, so the total below covers the arrows alone.
  const int clicks = env.clicks();
  // Starting at page 1 the steps give 2, 3, 1 (wrapping forward) and 3 (wrapping back). If the
  // second tap of each pair counted, the pages would differ and there would be more than 4 clicks.
  for (const char* arrow : {"arrow_right", "arrow_right", "arrow_right", "arrow_left"}) {
    env.tap(car, arrow);
    env.advance(100);
    env.tap(car, arrow);  // ignored while the step runs
    env.advance(500);
    seen.push_back(env.middle(car));
    EXPECT_EQ(env.lit_dot(car), seen.back());
  }
  EXPECT_EQ(seen, (std::vector<int>{2, 3, 1, 3}));
  EXPECT_EQ(env.clicks() - clicks, 4);
}

TEST(CrosspromoCarousel, FewPages) {
  {
    SCOPED_TRACE("two pages: the other one on the side being revealed");
    CarouselEnv env(2);
    auto car = env.open();
    ASSERT_TRUE(car);
    // Raw touch phases keep the finger down, so positions can be read in mid-drag, which h.drag()
    // does not allow.
    engine::input().touch(engine::TouchPhase::Began, 0, 200, 160);
    engine::input().touch(engine::TouchPhase::Moved, 0, 250, 160);
    EXPECT_DOUBLE_EQ(env.page_x(car, 2), 50 - 480);
    // The same touch crosses its starting point: at +50 page 2 waits on the left at -430, at -50
    // it has to jump to the right at 430. With only two pages, one page serves as both neighbours.
    engine::input().touch(engine::TouchPhase::Moved, 0, 150, 160);
    EXPECT_DOUBLE_EQ(env.page_x(car, 2), -50 + 480);
    engine::input().touch(engine::TouchPhase::Ended, 0, 150, 160);
  }
  {
    SCOPED_TRACE("one page: no arrows, no dots, no drag");
    CarouselEnv env(1);
    auto car = env.open();
    ASSERT_TRUE(car);
    for (const char* n : {"arrow_left", "arrow_right", "dots"}) EXPECT_FALSE(car->item(n)) << n;
    env.drag(-200, 0, 400);
    EXPECT_DOUBLE_EQ(env.page_x(car, 1), 0);
  }
  {
    SCOPED_TRACE("five pages: only the middle page and its neighbours draw, wrapping");
    CarouselEnv env;
    json entries = json::array();
    // The entries get positions 1 to 5 in this order and go straight into loaded_feed, so neither
    // the server nor the installed-app filter plays a part.
    for (const char* app : {"bakery", "farm", "pizza", "vet", "toys"})
      entries.push_back(env.entry(app, static_cast<double>(entries.size() + 1), 5));
    xp::state().loaded_feed = {{"assets_data", entries}};
    auto car = xp::new_crosspromo("com.mivoka.bakery");
    env.advance(300);
    std::vector<bool> shown;
    for (int i = 1; i <= 5; ++i) shown.push_back(car->page(i)->is_visible());
    // Page 1 is in the middle, so its neighbours are 2 and, by wrapping, 5. Three pages could not
    // show this, since there each page is the middle one or a neighbour.
    EXPECT_EQ(shown, (std::vector<bool>{true, true, false, false, true}));
    EXPECT_DOUBLE_EQ(env.page_x(car, 5), -480);
    xp::destroy();
  }
  {
    SCOPED_TRACE("an unknown sku opens at page 1");
    CarouselEnv env;
    auto car = xp::new_crosspromo("com.mivoka.nothere");
    env.advance(300);
    EXPECT_EQ(env.middle(car), 1);
    EXPECT_EQ(env.lit_dot(car), 1);
    xp::destroy();
  }
}

TEST(CrosspromoCarousel, DownloadButtonLinks) {
  struct Row {
    const char* label;
    json url;  // null: no app_url
    bool gate;
    bool opened;
    bool dialog;
  };
  // The gate matters only for a link that may be opened: https then brings up the dialog instead
  // of the page, while a javascript link gives neither, with the gate on or off.
  const std::vector<Row> rows = {
      {"https, gate off", "https://play.example/app", false, true, false},
      {"https, gate on", "https://play.example/app", true, false, true},
      {"javascript", "javascript:x", false, false, false},
      {"javascript, gate on", "javascript:x", true, false, false},
      {"absent", nullptr, false, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    CarouselEnv env;
    env.settings()["parental_gate"] = row.gate;
    auto car = env.open();
    ASSERT_TRUE(car);
    // The entry is changed after the carousel was built, so the test relies on the link being read
    // at the tap, not when the page is made.
    auto page = car->page(1);
    if (row.url.is_null()) page->entry.erase("app_url");
    else page->entry["app_url"] = row.url;
    auto b = page->item("download_button");
    auto p = engine::app::Headless::centre_of(*b);
    env.h.tap(p.x, p.y);
    env.advance(100);
    EXPECT_FALSE(car->is_enabled()) << "during the press";
    env.advance(200);
    EXPECT_TRUE(car->is_enabled());
    // The touch is logged in each row, even when the link is refused or absent.
    EXPECT_EQ(env.events("crosspromo_creative_touched"), 1);
    EXPECT_EQ(!env.opened_urls.empty(), row.opened);
    EXPECT_EQ(static_cast<bool>(shell::parental_gate::open_dialog()), row.dialog);
    EXPECT_TRUE(xp::carousel()) << "the carousel stays open";
  }
}

TEST(CrosspromoCarousel, Closing) {
  {
    SCOPED_TRACE("taps during the opening fade do nothing; the back key closes");
    CarouselEnv env;
    auto c = engine::app::Headless::centre_of(*env.icon->item("icon_1"));
    env.h.tap(c.x, c.y);
    // open() is not used here because it also waits out the fade; this loop stops as soon as the
    // carousel exists, so the taps land while it is fading in.
    for (int i = 0; i < 40 && !xp::carousel(); ++i) env.advance(10);
    auto car = xp::carousel();
    ASSERT_TRUE(car);
    env.tap(car, "arrow_right");
    env.tap(car, "close");
    env.advance(50);
    EXPECT_EQ(env.middle(car), 1);
    env.h.press("back");
    env.advance(250);
    EXPECT_FALSE(xp::carousel());
  }
  {
    SCOPED_TRACE("the close button: banner, flag, event, next icon 250 ms later");
    CarouselEnv env;
    auto car = env.open();
    ASSERT_TRUE(car);
    ASSERT_EQ(env.icon->icon_id, 1);
    env.tap(car, "close");
    // The press and the fade-out together last longer than 210 ms, so the carousel must still
    // exist. The loop below then finds its end to within one 10 ms frame.
    env.advance(210);
    EXPECT_TRUE(xp::carousel()) << "fading out";
    for (int i = 0; i < 30 && xp::carousel(); ++i) env.advance(10);
    EXPECT_FALSE(xp::carousel());
    EXPECT_FALSE(runtime::globals().KEY_EVENT_BLOCKED);
    EXPECT_EQ(env.banner, (V{"crosspromo open", "crosspromo close"}));
    ASSERT_EQ(env.open_events.size(), 2u);
    EXPECT_EQ(env.open_events[1]["mode"], false);
    // The 250 ms run from the carousel's end, which the loop may notice up to 10 ms late. Checking
    // at 225 and 265 ms leaves room for that on both sides.
    env.advance(225);
    EXPECT_EQ(env.icon->icon_id, 1);
    env.advance(40);
    EXPECT_EQ(env.icon->icon_id, 2);
  }
}

TEST(CrosspromoCarousel, Screens) {
  for (double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    const int w = static_cast<int>(480 * scale), h = static_cast<int>(320 * scale);
    CarouselEnv env(3, w, h, scale);
    // The suffix keeps the double-scale pictures from overwriting those of the first pass.
    const std::string tag = scale == 2 ? "_hd" : "";
    auto car = env.open();
    ASSERT_TRUE(car);
    shot("carousel_page1" + tag + ".png", w, h);
    engine::input().touch(engine::TouchPhase::Began, 0, 300, 160);
    // The finger stays down at -150 px, so the picture shows two pages side by side; the touch is
    // ended only afterwards.
    engine::input().touch(engine::TouchPhase::Moved, 0, 150, 160);
    shot("carousel_drag" + tag + ".png", w, h);
    engine::input().touch(engine::TouchPhase::Ended, 0, 150, 160);
  }
  {
    CarouselEnv env(3, 320, 480);
    ASSERT_EQ(xp::orientation(), "portrait");
    auto car = env.open();
    ASSERT_TRUE(car);
    auto pic = car->page(1)->item("creative");
    ASSERT_TRUE(pic);
    // In portrait the page uses the 320 x 480 picture, which fills the screen's width.
    EXPECT_NEAR(pic->content_bounds().width(), 320, 1e-6);
    shot("carousel_portrait.png", 320, 480);
  }
}
