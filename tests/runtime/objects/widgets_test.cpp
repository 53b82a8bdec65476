/*
 * Exercises the toggle button, the touch ripple and the floating notices. Toggle tests hand touch
 * events straight to an object's dispatch_touch and then read its state and the visibility of its
 * two views. Ripples and notices live on timers and tweens, so their tests advance the clock in
 * steps and look at the shapes that exist at each moment. The lists of live shapes are copied
 * before the clock moves on, so that a shape can still be asked whether it was removed.
 */
#include <gtest/gtest.h>

#include "objects_env.h"
#include "runtime/osd.h"
#include "runtime/toggle.h"
#include "runtime/touch_module.h"

namespace tg = runtime::toggle;
using runtime::json;

namespace {

// Just the phase is set and the position keeps its default, so the event suits direct dispatch,
// not a search for the object under a point.
engine::TouchEvent touch(engine::TouchPhase phase) {
  engine::TouchEvent e;
  e.phase = phase;
  return e;
}

tg::Params images() {
  tg::Params p;
  p.on = "images/interface/music_on.png";
  p.off = "images/interface/music_off.png";
  p.onWidth = p.onHeight = p.offWidth = p.offHeight = 40.0;
  return p;
}

}  // namespace

TEST(Toggle, InitialStateIsOnUnlessFalse) {
  ObjectsEnv env;
  struct Case {
    json state;
    // Off needs the boolean false or the string "false". Null and other strings count as on, even
    // "off".
    bool on;
  } cases[] = {{json("false"), false}, {json(false), false}, {json(), true},
               {json(true), true},     {json("true"), true}, {json("off"), true}};
  for (const auto& c : cases) {
    auto p = images();
    p.state = c.state;
    auto t = tg::new_toggle(p);
    EXPECT_EQ(t->state, c.on) << c.state.dump();
    EXPECT_EQ(t->on_view.lock()->is_visible(), c.on);
    EXPECT_EQ(t->off_view.lock()->is_visible(), !c.on);
  }
  EXPECT_EQ(tg::new_toggle(std::nullopt), nullptr);
}

TEST(Toggle, FlipsOncePerTouchAndConsumesEveryPhase) {
  ObjectsEnv env;
  std::vector<bool> seen;
  auto p = images();
  p.callback = [&](tg::Toggle& t) { seen.push_back(t.state); };
  auto t = tg::new_toggle(p);
  // The flip comes once for the whole touch, yet each phase reports true, so the moves and the end
  // do not pass on to whatever lies behind.
  for (auto ph : {engine::TouchPhase::Began, engine::TouchPhase::Moved, engine::TouchPhase::Moved,
                  engine::TouchPhase::Ended})
    EXPECT_TRUE(t->dispatch_touch(touch(ph)));
  // The callback sees the toggle after the flip: it started on, so the recorded value is false.
  EXPECT_EQ(seen, std::vector<bool>{false});
  EXPECT_FALSE(t->state);

  t->setState(false);  // no change, no callback
  EXPECT_EQ(seen.size(), 1u);
  t->setState(false, true);  // a callback even without a change
  EXPECT_EQ(seen, (std::vector<bool>{false, false}));
  // The string form is accepted here just as it is for the initial state.
  t->setState("true");
  EXPECT_TRUE(t->on_view.lock()->is_visible());
}

TEST(Toggle, TextViewsAreTouchedThroughALowerHitArea) {
  ObjectsEnv env;
  tg::Params p;
  p.onText = "ON";
  p.offText = "OFF";
  p.textSize = 20;
  auto t = tg::new_toggle(p);
  auto area = t->hit_area.lock();
  ASSERT_NE(area, nullptr);
  EXPECT_FALSE(t->has_touch_listeners());
  // The area is shifted down by a fifth of its height: one 30 high would sit at y = 6.
  EXPECT_NEAR(area->y(), area->height() * 0.2, 1e-6);
  EXPECT_TRUE(area->dispatch_touch(touch(engine::TouchPhase::Began)));
  EXPECT_FALSE(t->state);
}

TEST(TouchRipple, TwoRipplesBothFinish) {
  ObjectsEnv env;
  runtime::touch_module::start(100, 100);
  // A copy of the list, taken because the second start() empties the module's own; without it the
  // first dot could not be checked later.
  auto first = runtime::touch_module::ripple_shapes();
  env.advance(100);
  runtime::touch_module::start();
  EXPECT_EQ(runtime::touch_module::ripple_shapes().size(), 1u) << "the list starts anew";
  env.advance(500);
  EXPECT_TRUE(first[0]->is_removed()) << "the first ripple's dot still fades and goes";
  env.advance(200);
  EXPECT_TRUE(runtime::touch_module::ripple_shapes().empty());
}

// ---- floating notices ----------------------------------------------------------------------

TEST(Notices, DefaultNoticeGrowsRisesFadesAndGoesIn600ms) {
  ObjectsEnv env;
  // Empty parameters give the defaults: the text "x" at size 16, one copy and no added delay.
  runtime::osd::show({});
  EXPECT_EQ(runtime::osd::live_count(), 0u) << "every copy is made from a timer";
  env.advance(17);
  auto n = runtime::osd::live_notices();
  ASSERT_EQ(n.size(), 1u);
  auto* text = dynamic_cast<engine::Text*>(n[0].get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), "x");
  EXPECT_EQ(text->style().size, 16);
  // -1 marks a moment not yet seen, so each time is recorded once, at the first step that shows
  // the change.
  double grown_at = -1, fading_at = -1;
  // At most 70 steps of 10 ms, so a notice that never goes ends the loop after 700 ms and fails
  // the checks below instead of hanging.
  for (int t = 0; t < 70 && !n[0]->is_removed(); ++t) {
    env.advance(10);
    if (grown_at < 0 && n[0]->x_scale() == 1) grown_at = env.engine_ms();
    if (fading_at < 0 && n[0]->alpha() < 1) fading_at = env.engine_ms();
    // Until the fade begins the notice must stay fully opaque, also while it is growing.
    if (fading_at < 0) {
      EXPECT_NEAR(n[0]->alpha(), 1, 1e-9);
    }
  }
  // Full size after 250 ms, the fade from 350 ms, gone by 600 ms (a frame or two per step).
  EXPECT_NEAR(grown_at, 250, 60);
  EXPECT_NEAR(fading_at, 350, 60);
  EXPECT_TRUE(n[0]->is_removed());
  EXPECT_LE(env.engine_ms(), 700);
  EXPECT_EQ(runtime::osd::live_count(), 0u);
}

TEST(Notices, CopiesDelaysAndFixed) {
  ObjectsEnv env;
  runtime::osd::Params p;
  p.cnt = 3;
  p.cnt_delay = 200;
  p.delay = 100;
  p.fixed = true;
  p.y = 40;
  runtime::osd::show(p);
  struct Step {
    double to;
    // With a delay of 100 and 200 between copies, the notices appear at 100, 300 and 500 ms; each
    // step looks 50 ms to one side of such a moment.
    size_t made, shown;
  } steps[] = {{50, 1, 0}, {150, 1, 1}, {250, 2, 1}, {350, 2, 2}, {550, 3, 3}};
  double now = 0;
  for (const auto& s : steps) {
    // The steps hold times from the start, so the clock moves by the difference: from 50 to 150 it
    // advances 100.
    env.advance(s.to - now);
    now = s.to;
    auto live = runtime::osd::live_notices();
    size_t shown = 0;
    for (auto& o : live) shown += o->is_visible();
    EXPECT_EQ(runtime::osd::live_count() + 0, live.size());
    EXPECT_GE(live.size(), s.shown) << "at " << s.to;
    EXPECT_EQ(shown, s.shown) << "at " << s.to;
    for (auto& o : live) EXPECT_EQ(o->y(), 40) << "a fixed notice does not rise";
  }
}

TEST(Notices, DestroyClearsPendingAndLiveNotices) {
  ObjectsEnv env;
  runtime::osd::Params p;
  p.cnt = 2;
  p.cnt_delay = 300;
  runtime::osd::show(p);
  // At 100 ms the first copy is up and the second, due about 300 ms after it, is still just a
  // timer. destroy has to deal with both kinds.
  env.advance(100);
  auto live = runtime::osd::live_notices();
  ASSERT_EQ(live.size(), 1u);
  runtime::osd::destroy();
  EXPECT_TRUE(live[0]->is_removed());
  env.advance(1000);
  EXPECT_EQ(runtime::osd::live_count(), 0u) << "the pending copy never shows";

  runtime::osd::Params img;
  img.image = "images/medals/medal.png";
  img.width = 30;
  img.height = 20;
  // When an image is given it wins over the text: the notice that appears is an Image with the
  // size asked for.
  img.text = "ignored";
  runtime::osd::show(img);
  env.advance(17);
  auto n = runtime::osd::live_notices();
  ASSERT_EQ(n.size(), 1u);
  EXPECT_NE(dynamic_cast<engine::Image*>(n[0].get()), nullptr);
  EXPECT_EQ(n[0]->width(), 30);
  EXPECT_EQ(n[0]->height(), 20);
}
