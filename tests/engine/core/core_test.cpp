/*
 * Checks the engine's core: clock and frame phases, timers, tweens, event dispatch, frame
 * listeners, easing curves, random numbers and 2D helpers. Nothing waits for real time: the tests
 * that need an engine take a fresh one with a manual clock, and advance() runs the frames that
 * fall into the given span, 60 to the second. Callbacks write to local lists and counters, which
 * are then compared with the expected order and counts. Tweens reach their target through
 * get_property and set_property of a small map-backed object.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/core/easing.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/math2d.h"
#include "support/test_env.h"

using namespace engine;

namespace {
// A plain tween target with free-form numeric properties.
struct Props : PropertyTarget {
  // The transparent comparator lets find() take a string_view without building a string.
  std::map<std::string, double, std::less<>> v;
  std::optional<double> get_property(std::string_view n) const override {
    auto it = v.find(n);
    if (it == v.end()) return std::nullopt;
    return it->second;
  }
  // Refuses a name that is not in the map instead of adding it, so a target has just the
  // properties a test gave it.
  bool set_property(std::string_view n, double x) override {
    auto it = v.find(n);
    if (it == v.end()) return false;
    it->second = x;
    return true;
  }
};
}  // namespace

TEST(Easing, ValuesAtKnownPoints) {
  struct Case {
    const char* name;
    // p is the progress from 0 to 1 and want the eased value. For example inOutQuad at 0.25 gives
    // 2 * 0.25 * 0.25 = 0.125, and continuousLoop is back at 0 when p reaches 1.
    double p, want;
  } cases[] = {
      {"linear", 0.25, 0.25},        {"inQuad", 0.5, 0.25},       {"outQuad", 0.5, 0.75},
      {"inOutQuad", 0.25, 0.125},    {"inCubic", 0.5, 0.125},     {"outCubic", 0.5, 0.875},
      {"inQuart", 0.5, 0.0625},      {"inQuint", 0.5, 0.03125},   {"inSine", 1.0, 1.0},
      {"outSine", 0.5, std::sin(M_PI / 4)}, {"inExpo", 0.0, 0.0}, {"inExpo", 1.0, 1.0},
      {"inCirc", 1.0, 1.0},          {"outBounce", 1.0, 1.0},     {"inBounce", 0.0, 0.0},
      {"outBack", 1.0, 1.0},         {"inElastic", 1.0, 1.0},     {"continuousLoop", 0.5, 1.0},
      {"continuousLoop", 1.0, 0.0},  {"easing.outQuad", 0.5, 0.75}, {"noSuchCurve", 0.3, 0.3},
      {"inOutBounce", 0.5, 0.5},
  };
  // A name may carry the "easing." prefix, and an unknown one falls back to linear, so 0.3 stays
  // 0.3.
  for (auto& c : cases) EXPECT_NEAR(easing_by_name(c.name)(c.p), c.want, 1e-9) << c.name;
  // Back overshoots below zero on the way in.
  EXPECT_LT(easing_by_name("inBack")(0.2), 0.0);
  // The fallback hides a wrong name; easing_known is how a caller can tell.
  EXPECT_FALSE(easing_known("noSuchCurve"));
}

TEST(ManualClock, AdvanceRunsFramesAt60InPhaseOrder) {
  testenv::Fresh env;
  auto& e = engine::engine();
  std::vector<std::string> order;
  // Registered in a different order from the one expected below, so the result shows the engine's
  // order within a frame and not that of registration.
  e.add_phase_hook(Phase::Input, [&](const FrameInfo&) { order.push_back("input"); });
  e.add_phase_hook(Phase::Physics, [&](const FrameInfo&) { order.push_back("physics"); });
  e.add_phase_hook(Phase::Render, [&](const FrameInfo&) { order.push_back("render"); });
  e.frames().add([&](const FrameEvent&) { order.push_back("frame"); });
  // Due at 10 ms, inside the single frame of 16.7 ms that is run below.
  e.timers().after(10, [&] { order.push_back("timer"); });
  e.post([&] { order.push_back("posted"); });
  e.advance(1000.0 / 60);
  EXPECT_EQ(order, (std::vector<std::string>{"input", "posted", "timer", "physics", "frame",
                                             "render"}));
  uint64_t before = e.frame_index();
  e.advance(1000);
  EXPECT_EQ(e.frame_index() - before, 60u);
  // The first single frame plus one second: 1016.67 ms.
  EXPECT_NEAR(e.now_ms(), 1000 + 1000.0 / 60, 1e-6);
  double epoch = e.epoch_seconds();
  // Moves the wall time by a day, in seconds, without running a frame.
  e.manual_clock()->shift_epoch(86400);
  EXPECT_NEAR(e.epoch_seconds() - epoch, 86400, 1e-6);
}

TEST(ManualClock, StepsOfOneFrameRunOneFrameEachWithoutDrift) {
  testenv::Fresh env;
  auto& e = engine::engine();
  std::vector<double> deltas;
  e.frames().add([&](const FrameEvent& f) { deltas.push_back(f.delta_ms); });
  for (int i = 0; i < 20000; ++i) {
    uint64_t before = e.frame_index();
    // 1000/60 has no exact binary form, so its rounding errors add up over 20000 steps. A plain
    // comparison with the next frame time would sooner or later run no frame in one step and two
    // in another.
    e.advance(1000.0 / 60);
    ASSERT_EQ(e.frame_index() - before, 1u) << "step " << i;
  }
  for (double d : deltas) ASSERT_NEAR(d, 1000.0 / 60, 1e-6);
  EXPECT_NEAR(e.now_ms(), 20000 * 1000.0 / 60, 1e-6);
  // Steps that do not fall on the frame grid still give 60 frames a second.
  struct Case {
    double step;
    int calls;
  } cases[] = {{10, 100}, {1, 1000}, {0.1, 10000}, {250, 4}};
  // Each row adds up to 1000 ms, hence 60 frames: a 250 ms step runs 15 at once, while most 0.1 ms
  // steps run none. The rows share one engine, so each has to leave the clock on the frame grid
  // for the next.
  for (const auto& c : cases) {
    uint64_t before = e.frame_index();
    for (int i = 0; i < c.calls; ++i) e.advance(c.step);
    EXPECT_EQ(e.frame_index() - before, 60u) << c.step;
  }
}

TEST(Timers, FireInDueOrderAndCancelFromInsideCallbacks) {
  testenv::Fresh env;
  auto& t = engine::engine().timers();
  std::vector<int> got;
  // Declared before the callback that cancels it and captured by reference, as the timer itself is
  // armed further down.
  Timer b;
  t.after(50, [&] { got.push_back(50); });
  t.after(20, [&] {
    got.push_back(20);
    t.cancel(b);                                // cancels a later one
    t.after(0, [&] { got.push_back(0); });      // armed inside: fires in the same advance
  });
  b = t.after(30, [&] { got.push_back(30); });
  t.after(20, [&] { got.push_back(21); });      // same due time: order of arming
  engine::engine().advance(100);
  // Both timers due at 20 run in arming order, and the first cancels the one due at 30 and arms
  // one with no delay. That one runs after 21, which was armed earlier, and 50 comes last.
  EXPECT_EQ(got, (std::vector<int>{20, 21, 0, 50}));
  EXPECT_FALSE(b.has_fired());
  EXPECT_FALSE(t.cancel(b));  // stale: no-op
}

TEST(Timers, RepeatCountPauseTagsAndDelayChange) {
  testenv::Fresh env;
  auto& e = engine::engine();
  auto& t = e.timers();
  int n = 0;
  // The 3 is the number of firings and "grp" the tag used for pausing.
  Timer rep = t.schedule(100, [&](TimerEvent& ev) {
    ++n;
    // delay_ms points at the wait before the next firing. The timer fires at 100 and 200 ms, and
    // its third turn moves to 500.
    if (ev.count == 2) *ev.delay_ms = 300;  // the third firing comes 300 ms after the second
  }, 3, "grp");
  e.advance(200);
  EXPECT_EQ(n, 2);
  e.advance(200);
  EXPECT_EQ(n, 2);
  // Paused at 400 ms with 100 ms left. The 1000 ms under pause do not count, so 100 ms after
  // resuming are just enough.
  t.pause_tag("grp");
  e.advance(1000);
  EXPECT_EQ(n, 2);
  t.resume_tag("grp");
  e.advance(100);
  EXPECT_EQ(n, 3);
  EXPECT_FALSE(rep.active());
  EXPECT_TRUE(rep.has_fired());

  int forever = 0;
  // A count of 0 repeats until cancelled.
  Timer f = t.schedule(0, [&](TimerEvent&) { ++forever; }, 0);
  e.advance(1000.0 / 60 * 3);
  EXPECT_EQ(forever, 3);  // a 0 ms repeat fires once a frame, never spins
  t.cancel(f);
  double frac = 0;
  t.after(0.5, [&] { frac = e.now_ms(); });
  e.advance(20);
  EXPECT_GT(frac, 0);
}

TEST(Timers, ThrowingCallbackReachesTheErrorHookAndTheFrameGoesOn) {
  testenv::Fresh env;
  std::string label, msg;
  // Receives the label given to the timer and the exception's text.
  set_error_handler([&](std::string_view l, std::string_view m) {
    label = l;
    msg = m;
  });
  bool later = false;
  engine::engine().timers().schedule(10, [](TimerEvent&) { throw std::runtime_error("boom"); },
                                     1, {}, "my_timer");
  // Due at the same time as the throwing timer but armed after it, so it runs only if the
  // exception does not break off the rest.
  engine::engine().timers().after(10, [&] { later = true; });
  engine::engine().advance(20);
  EXPECT_EQ(label, "my_timer");
  EXPECT_EQ(msg, "boom");
  EXPECT_TRUE(later);
}

TEST(Tweens, ZeroTimeCompletesNextFrameAndCancelledNeverCompletes) {
  testenv::Fresh env;
  auto& e = engine::engine();
  auto p = std::make_shared<Props>();
  p->v = {{"x", 0}, {"alpha", 1}};
  int done0 = 0, done1 = 0, cancelled = 0;
  TweenParams a;
  a.props = {{"x", 10}};
  a.time = 0;
  a.on_complete = [&] { ++done0; };
  e.tweens().to(p, a);
  // Even with a time of 0 the tween does not complete inside to(), so the caller can finish its
  // own work before on_complete runs.
  EXPECT_EQ(done0, 0);
  e.advance(1000.0 / 60);
  EXPECT_EQ(done0, 1);
  EXPECT_EQ(p->v["x"], 10);

  TweenParams b;
  b.props = {{"alpha", 0}};
  b.time = 100;
  b.on_complete = [&] { ++done1; };
  b.on_cancel = [&] { ++cancelled; };
  Tween tw = e.tweens().to(p, b);
  e.advance(50);
  EXPECT_TRUE(e.tweens().cancel(tw));
  // The handle is spent after the first cancel, so on_cancel is not called again.
  EXPECT_FALSE(e.tweens().cancel(tw));
  e.advance(200);
  EXPECT_EQ(done1, 0);
  EXPECT_EQ(cancelled, 1);
  // Cancelling leaves the value where it was, without jumping to the end value 0.
  EXPECT_GT(p->v["alpha"], 0);
}

TEST(Tweens, EasingDelayIterationsYoyoAndFrom) {
  testenv::Fresh env;
  auto& e = engine::engine();
  auto p = std::make_shared<Props>();
  p->v = {{"x", 0}, {"y", 0}, {"xScale", 1}};
  TweenParams a;
  a.props = {{"x", 100}};
  a.time = 100;
  a.delay = 100;
  // With the delay, the forward run takes 100 to 200 ms and the way back 200 to 300. The checks
  // fall at 150 and 250 ms, both near x = 50, and at 350, when it is over.
  a.iterations = 2;
  a.yoyo = true;
  int repeats = 0, starts = 0;
  bool complete = false;
  a.on_repeat = [&] { ++repeats; };
  a.on_start = [&] { ++starts; };
  a.on_complete = [&] { complete = true; };
  e.tweens().to(p, a);
  e.advance(100);
  EXPECT_EQ(p->v["x"], 0);
  e.advance(50);
  // One frame of 16.7 ms moves x by about 16.7 of its 100, which the tolerance of 17 allows for.
  EXPECT_NEAR(p->v["x"], 50, 17);
  e.advance(100);  // into the second, backwards iteration
  EXPECT_EQ(repeats, 1);
  EXPECT_NEAR(p->v["x"], 50, 17);
  e.advance(100);
  EXPECT_TRUE(complete);
  EXPECT_EQ(starts, 1);
  // An even number of iterations with yoyo ends at the start value, not at the target.
  EXPECT_DOUBLE_EQ(p->v["x"], 0);

  TweenParams f;
  f.props = {{"xScale", 3}, {"nosuch", 5}};
  f.time = 100;
  // from() starts at the given value and runs to the one the property had, here from 3 back to 1.
  // The unknown property is passed over and does not stop xScale.
  e.tweens().from(p, f);
  e.advance(1000.0 / 60 * 2);
  EXPECT_GT(p->v["xScale"], 2);
  e.advance(200);
  EXPECT_DOUBLE_EQ(p->v["xScale"], 1);
}

TEST(Tweens, TagsTargetsAndADeadTarget) {
  testenv::Fresh env;
  auto& e = engine::engine();
  auto p = std::make_shared<Props>();
  p->v = {{"x", 0}};
  int completes = 0;
  TweenParams a;
  a.props = {{"x", 10}};
  a.time = 100;
  a.tag = "t";
  a.on_complete = [&] { ++completes; };
  e.tweens().to(p, a);
  // Paused before its first frame, so x has not moved at all after 500 ms.
  e.tweens().pause_tag("t");
  e.advance(500);
  EXPECT_EQ(p->v["x"], 0);
  e.tweens().resume_tag("t");
  e.advance(200);
  EXPECT_EQ(completes, 1);

  e.tweens().to(p, a);
  e.tweens().cancel_target(p.get(), false);
  e.advance(200);
  EXPECT_EQ(completes, 1);

  // A tween whose target is gone stops and never touches it.
  e.tweens().to(p, a);
  e.advance(20);
  // This drops the last owner outside the tween. If the tween owned its target too, the object
  // would live on and completes would reach 2.
  p.reset();
  e.advance(200);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(e.tweens().count(), 0u);
}

TEST(Dispatcher, ReentrantDispatchWithRemovalAndDuplicates) {
  testenv::Fresh env;
  auto& d = engine::engine().events();
  std::vector<std::string> got;
  ListenerId self, other;
  int key = 0;
  // The listener is removed while it runs and goes on using its captures, so the dispatcher has to
  // keep the callable alive until it returns.
  self = d.add("ev", [&](const Event&) {
    got.push_back("self");
    d.remove(self);  // removes itself mid-dispatch
    d.remove(other);  // and one that has not run yet
    d.add("ev", [&](const Event&) { got.push_back("late"); return false; });
    d.dispatch({{"name", "inner"}});
    return false;
  });
  other = d.add("ev", [&](const Event&) { got.push_back("other"); return false; });
  d.add("inner", [&](const Event&) { got.push_back("inner"); return true; });
  d.add("ev", [&](const Event&) { got.push_back("keyed"); return false; }, &key);
  d.add("ev", [&](const Event&) { got.push_back("keyed-twice"); return false; }, &key);
  d.dispatch({{"name", "ev"}});
  // "late" is missing because it was added during this dispatch and joins from the next one.
  // "other" was removed before its turn, and the second listener with the same key was refused.
  EXPECT_EQ(got, (std::vector<std::string>{"self", "inner", "keyed"}));
  got.clear();
  d.dispatch({{"name", "ev"}});
  EXPECT_EQ(got, (std::vector<std::string>{"keyed", "late"}));
  EXPECT_TRUE(d.dispatch({{"name", "inner"}}));
  // An event that is not an object has no name, so it reaches no listener.
  EXPECT_FALSE(d.dispatch(Event::array()));

  struct Obj : EventListener {
    int n = 0;
    bool on_event(const Event&) override { return ++n > 0; }
  };
  auto o = std::make_shared<Obj>();
  d.add("obj", o);
  d.add("obj", o);
  d.dispatch({{"name", "obj"}});
  EXPECT_EQ(o->n, 1);
  // The dispatcher does not keep a listener object alive. on_event returns true whenever it runs,
  // so false here means that nobody was called.
  o.reset();
  EXPECT_FALSE(d.dispatch({{"name", "obj"}}));
}

TEST(FrameListeners, RemovableFromInsideAndGetFrameTimes) {
  testenv::Fresh env;
  auto& e = engine::engine();
  int calls = 0;
  double dt = 0;
  ListenerId id;
  id = e.frames().add([&](const FrameEvent& f) {
    dt = f.delta_ms;
    // Removed in the third of the 60 frames run by one advance(), so the removal must take effect
    // within that call.
    if (++calls == 3) e.frames().remove(id);
  });
  e.advance(1000);
  EXPECT_EQ(calls, 3);
  EXPECT_NEAR(dt, 1000.0 / 60, 1e-6);
}

TEST(Random, SeedableAndInRange) {
  Random a(42), b(42);
  for (int i = 0; i < 200; ++i) {
    int64_t x = a.range(3, 7);
    EXPECT_EQ(x, b.range(3, 7));
    EXPECT_GE(x, 3);
    EXPECT_LE(x, 7);
    double u = a.unit();
    // The result is dropped; the draw keeps b in step with a for the next comparison.
    b.unit();
    EXPECT_GE(u, 0.0);
    EXPECT_LT(u, 1.0);
  }
  // Both bounds belong to the range, so equal bounds are valid and give that value.
  EXPECT_EQ(a.range(5, 5), 5);
}

TEST(Math2d, Helpers) {
  EXPECT_DOUBLE_EQ(distance({0, 0}, {3, 4}), 5);
  EXPECT_DOUBLE_EQ(angle_between({0, 0}, {0, 10}), 90);
  // The offset (1, 0) from the centre turns into (0, 1), which gives (1, 1). The cosine of 90
  // degrees is not exactly 0 in floating point, hence the tolerance.
  auto r = rotate_about({2, 0}, {1, 0}, 90);
  EXPECT_NEAR(r.x, 1, 1e-9);
  EXPECT_NEAR(r.y, 1, 1e-9);
  auto c = closest_on_segment({5, 5}, {0, 0}, {10, 0});
  EXPECT_DOUBLE_EQ(c.x, 5);
  EXPECT_DOUBLE_EQ(c.y, 0);
  // The point projects to x = -5, before the start of the segment, so the result is held at the
  // end point.
  EXPECT_DOUBLE_EQ(closest_on_segment({-5, 1}, {0, 0}, {10, 0}).x, 0);
  EXPECT_DOUBLE_EQ(clamp(11, 0, 10), 10);
}
