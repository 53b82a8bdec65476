/*
 * Sends touches, keys and system events through input() and checks who hears them and in what
 * order. A touch goes to the topmost hit object first, then to those beneath and to their group,
 * until a listener returns true; the stage listener hears what nobody consumed. Focus replaces the
 * hit test for one touch id until that touch ends or the holder is removed. Most tests record
 * calls as strings such as "low:began", so a single comparison covers both receivers and order.
 */
#include <gtest/gtest.h>

#include "engine/display/display.h"
#include "engine/input/input.h"
#include "support/test_env.h"

using namespace engine;
namespace d = engine::display;

namespace {
// Records which named objects heard touches, in order; consume decides the listener's answer.
struct Log {
  std::vector<std::string> heard;
  // The listener keeps references to the log and to the object, so both must still exist whenever
  // a touch is sent.
  void listen(DisplayObject& o, bool consume) {
    o.add_touch_listener([this, &o, consume](const TouchEvent& e) {
      heard.push_back(o.name + ":" + touch_phase_name(e.phase));
      return consume;
    });
  }
};
// Makes a named square centred on x,y: the default width of 20 reaches 10 units to each side.
std::shared_ptr<Rectangle> rect(Group* g, const char* name, double x, double y, double w = 20) {
  auto r = d::new_rect(g, x, y, w, w);
  r->name = name;
  return r;
}
}  // namespace

TEST(Input, ConsumedTouchStopsPassedOnTouchGoesBeneath) {
  testenv::Fresh env;
  Log log;
  auto g = d::new_group(nullptr);
  g->name = "group";
  auto low = rect(g.get(), "low", 100, 100);
  auto high = rect(g.get(), "high", 105, 100);
  auto other = rect(nullptr, "other", 300, 100);
  log.listen(*low, true);
  log.listen(*high, false);
  log.listen(*g, true);
  log.listen(*other, true);
  bool stage_heard = false;
  input().add_stage_listener([&](const TouchEvent&) { return stage_heard = true; });

  // At x 104 both squares are hit, low covering 90..110 and high 95..115. High passes the touch on
  // and low consumes it, so the group hears nothing.
  input().touch(TouchPhase::Began, 1, 104, 100);
  EXPECT_EQ(log.heard, (std::vector<std::string>{"high:began", "low:began"}));
  // Where only the top passes, its group hears next (a group after its hit children).
  log.heard.clear();
  // 113 is beyond low's edge at 110. Nobody holds the focus, so the end of the touch is hit-tested
  // afresh at its own place.
  input().touch(TouchPhase::Ended, 1, 113, 100);
  EXPECT_EQ(log.heard, (std::vector<std::string>{"high:ended", "group:ended"}));
  // The group consumed the last event and low the one before, so neither reached the stage.
  EXPECT_FALSE(stage_heard);
  input().touch(TouchPhase::Began, 2, 10, 10);  // on nothing
  input().touch(TouchPhase::Ended, 2, 10, 10);
  EXPECT_TRUE(stage_heard);
}

TEST(Input, HiddenObjectsTakeNoTouchesUnlessHitTestable) {
  testenv::Fresh env;
  Log log;
  auto below = rect(nullptr, "below", 100, 100);
  auto top = rect(nullptr, "top", 100, 100);
  log.listen(*below, true);
  log.listen(*top, true);
  struct Case {
    bool visible;
    double alpha;
    bool hit_testable;
    const char* hears;
  };
  // An alpha of 0 hides an object from touches just as invisibility does, and the hit-testable
  // flag overrides both.
  for (const Case& c : {Case{true, 1, false, "top:began"}, Case{false, 1, false, "below:began"},
                        Case{true, 0, false, "below:began"}, Case{false, 0, true, "top:began"}}) {
    top->set_visible(c.visible);
    top->set_alpha(c.alpha);
    top->set_hit_testable(c.hit_testable);
    log.heard.clear();
    input().touch(TouchPhase::Began, 1, 100, 100);
    // Ends the touch so that the next case can begin with the same id. Only the first entry in the
    // log is compared.
    input().touch(TouchPhase::Cancelled, 1, 100, 100);
    ASSERT_FALSE(log.heard.empty());
    EXPECT_EQ(log.heard.front(), c.hears) << c.visible << c.alpha << c.hit_testable;
  }
  // An invisible group hides its children's hits too.
  auto g = d::new_group(nullptr);
  auto inner = rect(g.get(), "inner", 100, 100);
  log.listen(*inner, true);
  g->set_visible(false);
  log.heard.clear();
  input().touch(TouchPhase::Began, 1, 100, 100);
  // The last case above left top invisible but hit-testable, so it takes the touch that the hidden
  // group keeps from inner.
  EXPECT_EQ(log.heard.front(), "top:began");
}

TEST(Input, ContainersClipHitsAndRotatedObjectsHitTheirShape) {
  testenv::Fresh env;
  Log log;
  auto c = d::new_container(nullptr, 40, 40);
  c->set_position(100, 100);
  auto wide = rect(c.get(), "wide", 0, 0, 200);
  log.listen(*wide, true);
  // The container covers 80..120, so 115 is inside and 150 outside, though the child itself
  // reaches from 0 to 200.
  input().touch(TouchPhase::Began, 1, 115, 100);
  input().touch(TouchPhase::Ended, 1, 115, 100);
  input().touch(TouchPhase::Began, 2, 150, 100);  // on the child, outside the container
  input().touch(TouchPhase::Ended, 2, 150, 100);
  // Only the first touch was heard, once for its start and once for its end.
  EXPECT_EQ(log.heard.size(), 2u);
  auto bar = d::new_rect(nullptr, 300, 100, 100, 10);
  bar->name = "bar";
  bar->set_rotation(90);
  log.listen(*bar, true);
  // Turned by 90 degrees the bar covers x 295..305 and y 50..150. The point 340,100 would hit it
  // only without the turn.
  EXPECT_TRUE(input().hit_test(300, 140).size() == 1);
  EXPECT_TRUE(input().hit_test(340, 100).empty());
}

TEST(Input, FocusSendsTheRestOfATouchToItsHolder) {
  testenv::Fresh env;
  Log log;
  auto a = rect(nullptr, "a", 100, 100);
  auto b = rect(nullptr, "b", 200, 100);
  log.listen(*b, true);
  a->add_touch_listener([&](const TouchEvent& e) {
    log.heard.push_back(std::string("a:") + touch_phase_name(e.phase) + (e.focused ? "*" : ""));
    // Focus is set per touch id, from within the listener that hears the start. That first event
    // is therefore not yet marked as focused.
    if (e.phase == TouchPhase::Began) input().set_focus(a.get(), e.id);
    return true;
  });
  input().touch(TouchPhase::Began, 7, 100, 100);
  input().touch(TouchPhase::Moved, 7, 200, 100);  // over b, still a's
  input().touch(TouchPhase::Ended, 7, 200, 100);
  // The star marks focused events. Without the focus, b would have consumed the last two.
  EXPECT_EQ(log.heard, (std::vector<std::string>{"a:began", "a:moved*", "a:ended*"}));
  EXPECT_FALSE(input().focus(7));  // released at the end
  // A holder that is removed mid-touch loses the focus; the touch goes by hit test again.
  log.heard.clear();
  input().touch(TouchPhase::Began, 8, 100, 100);
  a->remove_self();
  input().touch(TouchPhase::Ended, 8, 200, 100);
  EXPECT_EQ(log.heard, (std::vector<std::string>{"a:began", "b:ended"}));
}

TEST(Input, MultitouchOffIgnoresASecondFinger) {
  testenv::Fresh env;
  int began = 0;
  auto r = rect(nullptr, "r", 100, 100, 100);
  r->add_touch_listener([&](const TouchEvent& e) {
    // Adds 1 for a start and 0 for other phases.
    began += e.phase == TouchPhase::Began;
    return true;
  });
  input().touch(TouchPhase::Began, 1, 100, 100);
  input().touch(TouchPhase::Began, 2, 110, 100);
  EXPECT_EQ(began, 1);
  // Both fingers are lifted before the setting changes, so the second half starts with no touch in
  // progress.
  input().touch(TouchPhase::Ended, 2, 110, 100);
  input().touch(TouchPhase::Ended, 1, 100, 100);
  input().set_multitouch(true);
  input().touch(TouchPhase::Began, 1, 100, 100);
  input().touch(TouchPhase::Began, 2, 110, 100);
  // One start from the first half and two from the second make 3.
  EXPECT_EQ(began, 3);
  // Neither of the last two touches has ended, so both still count as active.
  EXPECT_EQ(input().active_touches(), 2u);
}

TEST(Input, BlockingCancelsTouchesInProgressAndDropsNewOnes) {
  testenv::Fresh env;
  Log log;
  auto r = rect(nullptr, "r", 100, 100);
  r->add_touch_listener([&](const TouchEvent& e) {
    log.heard.push_back(touch_phase_name(e.phase));
    if (e.phase == TouchPhase::Began) input().set_focus(r.get(), e.id);
    return true;
  });
  input().touch(TouchPhase::Began, 1, 100, 100);
  // Blocking sends the cancel at once, so an object holding a touch can let go of it. The real
  // end, arriving while blocked, is then dropped.
  input().block("test");
  input().touch(TouchPhase::Ended, 1, 100, 100);
  input().touch(TouchPhase::Began, 2, 100, 100);
  // Uses the same name as the block it lifts.
  input().unblock("test");
  input().touch(TouchPhase::Ended, 2, 100, 100);  // began while blocked: still ignored
  EXPECT_EQ(log.heard, (std::vector<std::string>{"began", "cancelled"}));
}

TEST(Input, KeysStackAndSyntheticTouchesNeedNoPosition) {
  testenv::Fresh env;
  std::vector<std::string> heard;
  // The latest key listener is asked first. Returning true stops the key there, which is why
  // bottom hears "a" but not the first "back".
  input().add_key_listener([&](const KeyEvent& e) {
    heard.push_back("bottom:" + e.name + ":" + e.phase());
    return true;
  });
  auto top = input().add_key_listener([&](const KeyEvent& e) {
    heard.push_back("top:" + e.name);
    return e.name == "back";
  });
  input().key("back", true);
  input().key("a", true);
  input().remove_key_listener(top);
  // With the top listener removed, the same key now reaches the one below.
  input().key("back", false);
  EXPECT_EQ(heard, (std::vector<std::string>{"top:back", "top:a", "bottom:a:down", "bottom:back:up"}));

  std::vector<std::string> sys;
  input().add_system_listener([&](const std::string& t) { sys.push_back(t); });
  for (const char* t : {"start", "suspend", "resume", "exit"}) input().system(t);
  EXPECT_EQ(sys.size(), 4u);

  auto r = rect(nullptr, "r", 100, 100);
  bool had_position = true;
  r->add_touch_listener([&](const TouchEvent& e) {
    had_position = e.has_position;
    return true;
  });
  // Goes straight to the given object without a hit test, so its listener must look at
  // has_position before it uses x or y.
  EXPECT_TRUE(input().dispatch_touch(*r, TouchPhase::Ended));
  EXPECT_FALSE(had_position);
}

TEST(Input, WindowPixelsMapThroughTheLetterbox) {
  testenv::Fresh env;
  stage().set_window_size(1920, 1080);
  auto r = rect(nullptr, "r", 0, 160, 10);  // on the left edge of the content area
  int n = 0;
  r->add_touch_listener([&](const TouchEvent& e) {
    EXPECT_NEAR(e.x, 0, 1e-9);
    // The count is at least 1 here, so as a bool it means the touch is consumed.
    return ++n;
  });
  Vec2 px = screen().content_to_window(0, 160);
  // The content area is 480 * 3.375 = 1620 pixels wide, which leaves (1920 - 1620) / 2 = 150
  // pixels on each side.
  EXPECT_NEAR(px.x, (1920 - 480 * 3.375) / 2, 1e-9);
  // Takes window pixels and converts them before the hit test: pixel 150 comes back as content x
  // 0, inside the square's -5..5.
  input().touch_window(TouchPhase::Began, 1, px.x, px.y);
  EXPECT_EQ(n, 1);
}
