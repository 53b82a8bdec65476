/*
 * Covers the debugging helpers: the placeholder ad banner, text trimming, the memory line,
 * dragging an object to read its coordinates, and the list of running timers. The banner and the
 * dragging depend on switches in the environment's settings, which the tests flip between calls to
 * see both sides. Results are read from the display objects themselves or from the captured log,
 * and time moves only when a test advances the engine.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/display/display.h"
#include "runtime/utils.h"
#include "runtime_env.h"

using runtime::json;
namespace utils = runtime::utils;

TEST(DebugTools, PlaceholderBannerOnlyWhenSwitchedOn) {
  RuntimeEnv env;
  utils::simulateAds();
  EXPECT_FALSE(utils::simulated_ad());
  env.settings()["simulateAds"] = true;
  utils::simulateAds({}, true);
  // Holding the object itself, and not just the tool's handle, lets the test ask at the end
  // whether it was removed.
  auto ad = utils::simulated_ad().get();
  ASSERT_TRUE(ad);
  EXPECT_DOUBLE_EQ(ad->content_bounds().y_min, runtime::globals().screenOriginY);
  EXPECT_DOUBLE_EQ(ad->height(), 50);
  // Switched off again, a call only removes the shown one.
  env.settings()["simulateAds"] = false;
  utils::simulateAds();
  EXPECT_FALSE(utils::simulated_ad());
  EXPECT_TRUE(ad->is_removed());
}

TEST(DebugTools, TrimTextKeepsItsEdge) {
  RuntimeEnv env;
  struct Case {
    std::string text, align;
    double width;
    bool trimmed;
  } cases[] = {{"short", "left", 200, false},
               {"a rather long caption \xC3\xA9\xC3\xA9\xC3\xA9", "left", 60, true},
               {"a rather long caption", "right", 60, true},
               {"a rather long caption", "center", 60, true}};
  // The first caption fits into 200 and must come back unchanged. The others are cut to 60, and
  // the bounds taken beforehand show that the aligned edge stayed where it was.
  for (auto& c : cases) {
    engine::TextStyle st;
    st.size = 10;
    auto t = engine::display::new_text(nullptr, c.text, 100, 50, st);
    auto before = t->content_bounds();
    utils::trim_new_text(*t, c.width, "...", c.align);
    auto after = t->content_bounds();
    if (!c.trimmed) {
      EXPECT_EQ(t->text(), c.text);
      continue;
    }
    // Guards the substr below: with fewer than three bytes, size() - 3 would wrap round to a huge
    // position.
    ASSERT_GT(t->text().size(), 3u);
    EXPECT_EQ(t->text().substr(t->text().size() - 3), "...") << c.align;
    // Whole characters only: what is left is valid text of the original's start.
    std::string kept = t->text().substr(0, t->text().size() - 3);
    EXPECT_EQ(c.text.rfind(kept, 0), 0u);
    if (c.align == "left") {
      EXPECT_NEAR(after.x_min, before.x_min, 1e-9);
    } else if (c.align == "right") {
      EXPECT_NEAR(after.x_max, before.x_max, 1e-9);
    }
    t->remove_self();
  }
}

TEST(DebugTools, MemoryLineAndCoordsOnlyInDebug) {
  RuntimeEnv env;
  std::string line = utils::memUsage("pre ");
  // "pre | MEM: m.mmmmmmmm - high: h.hhhhhhhh | TEX: t.tttttt - high: h.hhhhhh |"
  auto decimals = [&](const std::string& after) {
    size_t at = line.find(after);
    if (at == std::string::npos) return -1;
    // Counts the digits between the point and the next space. In "MEM: 1.23456789 - " the point is
    // at offset 1 of the number and the space at 10, which gives 10 - 1 - 1 = 8. A missing label
    // gives -1 and so fails the comparison.
    size_t dot = line.find('.', at + after.size());
    size_t end = line.find(' ', dot);
    return static_cast<int>(end - dot - 1);
  };
  EXPECT_EQ(line.rfind("pre | MEM: ", 0), 0u) << line;
  EXPECT_EQ(decimals("MEM: "), 8) << line;
  EXPECT_EQ(decimals("| TEX: "), 6) << line;
  EXPECT_EQ(line.substr(line.size() - 2), " |");
  utils::displayMemUsage();
  EXPECT_TRUE(utils::mem_running());
  engine::engine().advance(50);
  // Passing true ends the display that the call without arguments started.
  utils::displayMemUsage(true);
  EXPECT_FALSE(utils::mem_running());
  auto box = engine::display::new_rect(nullptr, 10, 10, 5, 5);
  // Without the debug setting the call declines and returns false. Switched on below, it accepts
  // the same box and stores the offsets in the box's data.
  EXPECT_FALSE(utils::show_coords(box));
  env.settings()["debug"] = true;
  EXPECT_TRUE(utils::show_coords(box, 3, 4));
  EXPECT_EQ(box->data["debug_move_x_offset"], 3);
  // Touch and box both begin at x 10, so a move to 30 brings the box to 30, and y stays at 10. The
  // end of the touch writes the final place to the log.
  engine::TouchEvent began;
  began.x = 10;
  began.y = 10;
  EXPECT_TRUE(box->dispatch_touch(began));
  engine::TouchEvent moved = began;
  moved.phase = engine::TouchPhase::Moved;
  moved.x = 30;
  box->dispatch_touch(moved);
  EXPECT_DOUBLE_EQ(box->x(), 30);
  engine::TouchEvent ended = moved;
  ended.phase = engine::TouchPhase::Ended;
  EXPECT_TRUE(box->dispatch_touch(ended));
  EXPECT_TRUE(env.logged("coords: x = 30, y = 10"));
}

TEST(DebugTools, TimerListShowsEachRunningTimersFields) {
  RuntimeEnv env;
  engine::engine().timers().schedule(500, [](engine::TimerEvent&) {}, 3, "shop_tag", "shop_timer");
  // With a delay of 500, the timer has fired once at 600 and fires next at 1000. That explains the
  // count of 1 and the 400 remaining, give or take a frame.
  engine::engine().advance(600);
  env.log.clear();
  utils::list_timers();
  auto at = std::find_if(env.log.begin(), env.log.end(),
                         [](const std::string& l) { return l == "label: shop_timer"; });
  ASSERT_NE(at, env.log.end());
  // Makes sure that a line exists before the label, since at[-1] reads it.
  ASSERT_GE(at - env.log.begin(), 1);
  EXPECT_EQ(at[-1].rfind("[", 0), 0u) << "its position and identity first: " << at[-1];
  EXPECT_NE(at[-1].find("] timer #"), std::string::npos) << at[-1];
  std::vector<std::string> fields(at, at + 7);
  ASSERT_EQ(fields[3].rfind("remaining: ", 0), 0u) << fields[3];
  EXPECT_NEAR(std::stod(fields[3].substr(11)), 400, 20);  // to the next firing
  // The remaining time varies with the frame and was checked with a tolerance, so it is taken out
  // before the exact comparison of the other six fields.
  fields.erase(fields.begin() + 3);
  EXPECT_EQ(fields, (std::vector<std::string>{"label: shop_timer", "tag: shop_tag", "delay: 500",
                                              "iterations: 3", "count: 1", "paused: false"}));
  EXPECT_EQ(at[7], std::string(41, '-'));
}
