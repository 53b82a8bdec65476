/*
 * Runs the visual effects on a small rectangle and samples its scale, position, rotation or alpha
 * while the test advances the clock by hand. A running effect sits in a named slot on its target:
 * a new run in the same slot replaces the old one and silences its callback, while other names run
 * beside it. Completion callbacks mostly arrive on a tick after the last step, which is why the
 * tests advance somewhat further than the sum of the step times.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "objects_env.h"
#include "runtime/lib_object.h"
#include "runtime/ui_effects.h"

namespace fx = runtime::ui_effects;

namespace {

// The expected positions further down start from this centre at (100, 100).
std::shared_ptr<engine::Rectangle> box() {
  return engine::display::new_rect(nullptr, 100, 100, 40, 20);
}

// Five steps of 100 + 4 x 50 = 300 ms that end at the normal scale of 1.
fx::BounceParams press(std::function<void()> cb = nullptr) {
  fx::BounceParams p;
  p.times = {100, 50, 50, 50, 50};
  p.scales = {1.2, 0.9, 1.1, 0.95, 1};
  p.callback = std::move(cb);
  return p;
}

}  // namespace

TEST(Effects, BounceChecksLeaveTheTargetUntouched) {
  ObjectsEnv env(100, /*debug=*/true);
  struct Case {
    std::vector<double> times, scales;
    const char* message;
  } cases[] = {{{}, {1.2}, "Times table not provided!"},
               {{100}, {}, "Scales table (x) not provided!"},
               {{100, 50}, {1.2}, "Lenghts of times and scales tables must match!"}};
  for (const auto& c : cases) {
    auto b = box();
    // A bounce that starts shows its target and changes its scale. Hidden and at half size, the
    // box would reveal any step taken before the parameters were checked.
    b->set_visible(false);
    b->set_scale(0.5, 0.5);
    fx::BounceParams p;
    p.times = c.times;
    p.scales = c.scales;
    fx::bounce(b, p);
    EXPECT_TRUE(env.logged(std::string("UI EFFECTS: ") + c.message)) << c.message;
    EXPECT_FALSE(b->is_visible());
    EXPECT_EQ(b->x_scale(), 0.5);
  }
  fx::bounce(nullptr, press());
  EXPECT_TRUE(env.logged("UI EFFECTS: No object!"));
  fx::bounce(box(), std::nullopt);
  EXPECT_TRUE(env.logged("UI EFFECTS: No parameters provided!"));
}

TEST(Effects, BounceRunsItsKeyframesAndCallsBackOnALaterTick) {
  ObjectsEnv env;
  auto b = box();
  b->set_visible(false);
  int done = 0;
  std::vector<int> steps;
  auto p = press([&] { ++done; });
  // i is captured by value, because the callbacks run after the loop has ended.
  for (int i = 1; i <= 5; ++i) p.step_callbacks[i] = [&steps, i] { steps.push_back(i); };
  fx::bounce(b, p);
  EXPECT_TRUE(b->is_visible()) << "a hidden target shows when the bounce starts";
  // The first step ends at 100 ms with scale 1.2 and the last at 300 ms with scale 1. The callback
  // is looked for only after 50 ms more.
  env.advance(100);
  EXPECT_NEAR(b->x_scale(), 1.2, 1e-6);
  env.advance(200);
  EXPECT_NEAR(b->x_scale(), 1.0, 1e-6);
  env.advance(50);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4})) << "no step callback after the last step";
  EXPECT_FALSE(b->effects["bounce"]) << "the slot is emptied at the end";
}

TEST(Effects, ARerunCancelsTheFirstRunsCallbackAndNamesRunSideBySide) {
  ObjectsEnv env;
  auto b = box();
  int first = 0, second = 0;
  fx::bounce(b, press([&] { ++first; }));
  env.advance(60);
  // Starts 60 ms into the first run and takes over its slot, so the first callback must not come
  // even after 400 ms more.
  fx::bounce(b, press([&] { ++second; }));
  fx::BounceAlphaParams a;
  a.name = "transition";
  a.times = {100};
  a.values = {0.2};
  fx::bounce_alpha(b, a);
  env.advance(400);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_NEAR(b->alpha(), 0.2, 1e-6) << "the run under \"transition\" ran beside the bounce";
}

TEST(Effects, BounceStopAndFlip) {
  ObjectsEnv env;
  auto b = box();
  b->set_scale(0.3, 0.4);
  fx::BounceParams stop;
  stop.action = "stop";
  int called = 0;
  stop.callback = [&] { ++called; };
  fx::bounce(b, stop);  // no run: the end scales all the same
  EXPECT_EQ(b->x_scale(), 1);
  EXPECT_EQ(b->y_scale(), 1);
  EXPECT_EQ(called, 0) << "the stop's callback comes on a later tick";
  env.advance(20);
  EXPECT_EQ(called, 1);

  fx::BounceParams flip;
  flip.times = {100, 100};
  flip.scales = {1.2, 1};
  // The flip mirrors x only: a step to 1.2 gives -1.2 across and 1.2 down, and the end is -1 and
  // 1.
  flip.flipped = -1;
  double x1 = 0, y1 = 0;
  // Read in the callback of the first step, since the second step soon overwrites the peak.
  flip.step_callbacks[1] = [&] { x1 = b->x_scale(), y1 = b->y_scale(); };
  fx::bounce(b, flip);
  env.advance(250);
  EXPECT_NEAR(x1, -1.2, 1e-6);
  EXPECT_NEAR(y1, 1.2, 1e-6);
  EXPECT_NEAR(b->x_scale(), -1, 1e-6);
  EXPECT_NEAR(b->y_scale(), 1, 1e-6);
}

TEST(Effects, BounceXYRelativeStepsAddUp) {
  ObjectsEnv env;
  auto b = box();
  fx::BounceXYParams p;
  p.times = {50, 50, 50, 50};
  p.offsets_x = {0, 0, 0, 0};
  // Each offset counts from where the previous step ended: 100 - 12 = 88, then 94, 91 and 93.
  p.offsets_y = {-12, 6, -3, 2};
  fx::bouncexy(b, p);
  env.advance(250);
  EXPECT_NEAR(b->y(), 93, 1e-6);
  EXPECT_NEAR(b->x(), 100, 1e-6);
}

TEST(Effects, ShakeLoopsAndRestores) {
  ObjectsEnv env;
  auto b = box();
  int done = 0;
  fx::ShakeParams none;
  none.loops = 0;
  none.callback = [&] { ++done; };
  fx::shake(b, none);
  EXPECT_EQ(done, 1) << "loops 0 restores at once and calls back";

  fx::ShakeParams two;
  two.loops = 2;
  two.time_min = 400;
  two.callback = [&] { ++done; };
  fx::shake(b, two);
  double most = 0, least = 0;
  // Two loops of 400 ms last 800 ms, so at 750 the shake is still running and `done` holds just
  // the 1 from the call above. The 120 ms that follow carry it past the end.
  for (int t = 0; t < 75; ++t) {  // 750 ms
    env.advance(10);
    most = std::max(most, b->rotation());
    least = std::min(least, b->rotation());
  }
  // Each phase's timer ends it in the frame its tween would: a frame short of the full swing.
  EXPECT_NEAR(most, 10, 2);
  EXPECT_NEAR(least, -10, 2);
  EXPECT_EQ(done, 1);
  env.advance(120);
  EXPECT_EQ(done, 2) << "two wobbles of 400 ms";
  EXPECT_EQ(b->rotation(), 0);
}

TEST(Effects, StopShakeForgetsItsLoopCount) {
  ObjectsEnv env;
  auto b = box();
  fx::ShakeEffectParams p;
  p.xReference_offset = 10;
  p.yReference_offset = 4;
  auto s = fx::add_shake_effect(b, p);
  s->start_shake();
  env.advance(60);
  s->stop_shake();
  // A second round would start from a displaced box if the first stop had left some of the offset
  // behind, and the checks below would then miss 100 and 0.5.
  s->start_shake();
  env.advance(60);
  s->stop_shake();
  EXPECT_NEAR(b->x(), 100, 1e-6);
  EXPECT_NEAR(b->y(), 100, 1e-6);
  EXPECT_NEAR(b->anchor_x(), 0.5, 1e-6);
  EXPECT_EQ(b->rotation(), 0);
}

TEST(Effects, HintBouncePeaksAndArcHops) {
  ObjectsEnv env;
  auto b = box();
  int done = 0;
  fx::hint_bounce(b, 1, [&] { ++done; }, 0.5);
  double first = 0, second = 0;
  for (int t = 0; t < 75; ++t) {  // 750 ms: the pulse takes 680 ms and a frame per step
    env.advance(10);
    // The first peak falls before 250 ms and the second after, so the clock decides which maximum
    // a sample belongs to.
    double& peak = env.engine_ms() < 250 ? first : second;
    peak = std::max(peak, b->x_scale());
  }
  EXPECT_NEAR(first, 1.05, 1e-6);
  EXPECT_NEAR(second, 1.075, 1e-6);
  EXPECT_EQ(done, 1);
  EXPECT_NEAR(b->x_scale(), 1, 1e-6);

  fx::ArcParams arc;
  // The hop spans two radii, from x 100 to 200. Flattened by half it rises 25 and not 50, and as y
  // grows downwards the top is at 75.
  arc.radius = 50;
  arc.flatten_by = 0.5;
  EXPECT_EQ(fx::arc_transition(b, arc), "arc_transition");
  double top = 100;
  for (int t = 0; t < 110; ++t) {
    env.advance(10);
    top = std::min(top, b->y());
  }
  EXPECT_NEAR(top, 75, 1e-6);
  EXPECT_NEAR(b->x(), 200, 1e-6);
  EXPECT_NEAR(b->y(), 100, 1e-6);
}

TEST(Effects, AnObjectsCancelStopsAnEffectUnderTransition) {
  ObjectsEnv env;
  auto o = runtime::new_object();
  auto b = engine::display::new_rect(o.get(), 0, 0, 10, 10);
  // Registered by name, so that destroy_item can find the box and cancel what runs on it.
  o->items["b"] = b;
  int done = 0;
  fx::hint_bounce(b, 1, [&] { ++done; });
  o->destroy_item("b");
  // Longer than the pulse, so a callback that was not cancelled would have fired by now.
  env.advance(800);
  EXPECT_EQ(done, 0);
}
