/*
 * Animates display objects by scale, position, alpha and rotation. Most effects keep their running
 * tween in a named slot on the target, so a new start or a "stop" finds the old tween there and
 * cancels it. The bounce functions check their tables, then hand a shared Run to run_step, which
 * chains one tween per keyframe. The two shakes are state machines of their own, one driven by
 * timers and one by tween ends. Targets are held weakly between steps, so an effect does not keep
 * its object alive.
 */
#include "runtime/ui_effects.h"

#include <cstdint>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "runtime/globals.h"

namespace runtime::ui_effects {

namespace {

void debug(const std::string& msg) {
  if (setting_true("debug")) engine::log_line("UI EFFECTS: " + msg);
}

engine::Tweens& tweens() { return engine::engine().tweens(); }
engine::Timers& timers() { return engine::engine().timers(); }

// Cancels before clearing, because the slot holds the handle needed for the cancel.
void empty_slot(engine::DisplayObject& t, const std::string& name) {
  engine::Tween& s = slot(t, name);
  if (s) tweens().cancel(s);
  s = {};
}

// A caller's end callback runs on a later tick, once, and only while its target still stands.
void call_later(const std::weak_ptr<engine::DisplayObject>& target, const Callback& cb) {
  if (!cb) return;
  timers().after(0, [target, cb] {
    auto t = target.lock();
    if (t && !t->is_removed()) engine::guarded("effect callback", cb);
  });
}

// One keyframe run: n steps, each a tween to values worked out when the step starts.
struct Run {
  // Weak, while the tween's end callback holds the Run itself: the run lives as long as a step is
  // pending, the target does not depend on it.
  std::weak_ptr<engine::DisplayObject> target;
  std::string name;
  std::vector<double> times;
  // Easings and step callbacks are keyed by step number from 1, while times is indexed from 0.
  std::map<int, std::string> easings;
  std::map<int, Callback> step_callbacks;
  Callback callback;
  bool loop = false;
  // Called when a step starts, not when the run is made, so relative values can build on where the
  // target is by then.
  std::function<std::vector<std::pair<std::string, double>>(engine::DisplayObject&, int)> values;
};

// Starts step i, counted from 1, and chains the next from the tween's end. Whatever tween sits in
// the slot is cancelled first, so a second effect under the same name replaces the first. A target
// that is gone or removed ends the run without its end callback.
void run_step(const std::shared_ptr<Run>& run, int i) {
  auto t = run->target.lock();
  if (!t || t->is_removed()) return;
  engine::Tween& s = slot(*t, run->name);
  if (s) tweens().cancel(s);
  engine::TweenParams p;
  p.props = run->values(*t, i);
  p.time = run->times[static_cast<size_t>(i - 1)];
  if (auto e = run->easings.find(i); e != run->easings.end() && !e->second.empty())
    p.easing = e->second;
  p.label = "effect " + run->name;
  p.on_complete = [run, i] {
    auto t = run->target.lock();
    if (!t || t->is_removed()) return;
    int n = static_cast<int>(run->times.size());
    // With three times, the ends of steps 1 and 2 run their step callbacks and start the next
    // step. The end of step 3 runs no step callback: it goes back to step 1 in a loop, or else
    // finishes the run.
    if (i < n) {
      if (auto c = run->step_callbacks.find(i); c != run->step_callbacks.end() && c->second)
        c->second();
      run_step(run, i + 1);
    } else if (run->loop) {
      run_step(run, 1);
    } else {
      // The slot is emptied before the end callback is queued, so a callback that starts the same
      // effect again finds no old handle.
      slot(*t, run->name) = {};
      call_later(run->target, run->callback);
    }
  };
  s = tweens().to(t, p);
}

// The common course: checks for "start", the run, "stop" with its rule, other actions.
template <class P>
bool common(const Target& target, const std::optional<P>& params, std::string check_error,
            const std::function<void(engine::DisplayObject&)>& stop_rule) {
  // True tells the caller to start a run. A "stop" is carried out right here and returns false, so
  // false does not mean failure. The table check comes after the stop branch, which lets a caller
  // stop an effect without passing times or values.
  if (!target) {
    debug("No object!");
    return false;
  }
  if (!params) {
    debug("No parameters provided!");
    return false;
  }
  if (params->action == "stop") {
    empty_slot(*target, params->name);
    if (stop_rule) stop_rule(*target);
    call_later(target, params->callback);
    return false;
  }
  if (params->action != "start") {
    debug("Undefined action specified");
    return false;
  }
  if (!check_error.empty()) {
    debug(check_error);
    return false;
  }
  return true;
}

std::shared_ptr<Run> make_run(const Target& t, const std::string& name,
                              const std::vector<double>& times,
                              const std::map<int, std::string>& easings,
                              const std::map<int, Callback>& step_callbacks, const Callback& cb,
                              bool loop) {
  auto run = std::make_shared<Run>();
  run->target = t;
  run->name = name;
  run->times = times;
  run->easings = easings;
  run->step_callbacks = step_callbacks;
  run->callback = cb;
  run->loop = loop;
  return run;
}

// Timer tags are cancelled by text, so the object's address is added to keep two objects with the
// same effect name apart.
std::string tag_of(const engine::DisplayObject& t, const std::string& name) {
  return name + "#" + std::to_string(reinterpret_cast<std::uintptr_t>(&t));
}

// Both bounds lose their fraction before the draw: 200.7 and 300.9 draw from 200 to 300. When hi
// is not above lo, lo comes back unchanged and no random number is used.
double draw_time(double lo, double hi) {
  if (hi <= lo) return lo;
  return static_cast<double>(engine::engine().random().range(static_cast<int64_t>(lo),
                                                             static_cast<int64_t>(hi)));
}

// The caller must store the returned handle in a slot, or a stop cannot find the tween.
engine::Tween rotate_to(const Target& t, double deg, double ms, Callback done = nullptr) {
  engine::TweenParams p;
  p.props = {{"rotation", deg}};
  p.time = ms;
  p.label = "shake";
  if (done) p.on_complete = std::move(done);
  return tweens().to(t, p);
}

}  // namespace

// Effects with different names have slots of their own and can run side by side. "transition" maps
// to the object's own transition field, so it is shared with other code that uses that field.
engine::Tween& slot(engine::DisplayObject& target, const std::string& name) {
  return name == "transition" ? target.transition : target.effects[name];
}

// ---- keyframe runs -------------------------------------------------------------------------

void bounce(const Target& target, const std::optional<BounceParams>& params) {
  std::string err;
  // Defaults stand in when params is empty, so the checks below can run; common reports the lack
  // of parameters before it looks at err.
  BounceParams p = params.value_or(BounceParams{});
  // A table for one axis overrides the shared scales for that axis alone.
  if (p.scales_x.empty()) p.scales_x = p.scales;
  if (p.scales_y.empty()) p.scales_y = p.scales;
  if (p.times.empty()) err = "Times table not provided!";
  else if (p.scales_x.empty()) err = "Scales table (x) not provided!";
  else if (p.scales_y.empty()) err = "Scales table (y) not provided!";
  else if (p.scales_x.size() != p.times.size() || p.scales_y.size() != p.times.size())
    err = "Lenghts of times and scales tables must match!";
  // Holds p by reference, which works because common calls it before returning. The run's values
  // function outlives this call and copies p instead.
  auto stop_rule = [&p](engine::DisplayObject& t) { t.set_scale(p.end_scale_x, p.end_scale_y); };
  if (!common(target, params, err, stop_rule)) return;
  target->set_scale(p.start_scale_x.value_or(target->x_scale()),
                    p.start_scale_y.value_or(target->y_scale()));
  target->set_visible(true);
  auto run = make_run(target, p.name, p.times, p.easings, p.step_callbacks, p.callback, p.loop);
  run->values = [p](engine::DisplayObject&, int i) {
    std::vector<std::pair<std::string, double>> v;
    auto k = static_cast<size_t>(i - 1);
    // Only x takes the flip: a scale of 1.2 with flipped at -1 gives -1.2, so a mirrored object
    // stays mirrored. A fixed axis is left out of the tween and keeps its scale.
    if (!p.x_fixed) v.emplace_back("xScale", p.scales_x[k] * p.flipped);
    if (!p.y_fixed) v.emplace_back("yScale", p.scales_y[k]);
    return v;
  };
  run_step(run, 1);
}

void bouncexy(const Target& target, const std::optional<BounceXYParams>& params) {
  std::string err;
  BounceXYParams p = params.value_or(BounceXYParams{});
  if (p.times.empty()) err = "Times table not provided!";
  else if (p.offsets_x.empty()) err = "Offsets x table not provided!";
  else if (p.offsets_y.empty()) err = "Offsets y table not provided!";
  else if (p.offsets_x.size() != p.times.size())
    err = "Lenghts of times and x offsets tables must match!";
  else if (p.offsets_y.size() != p.times.size())
    err = "Lenghts of times and y offsets tables must match!";
  if (!common(target, params, err, nullptr)) return;
  auto run = make_run(target, p.name, p.times, p.easings, p.step_callbacks, p.callback, p.loop);
  run->values = [p](engine::DisplayObject& t, int i) {
    auto k = static_cast<size_t>(i - 1);
    double x = p.offsets_x[k], y = p.offsets_y[k];
    // Offsets add to the position at the start of the step: from x 100 the offsets 10, -20 and 10
    // lead to 110, 90 and 100. In a loop, offsets that do not sum to zero move the target further
    // with each round.
    if (!p.fixed) {
      x += t.x();
      y += t.y();
    }
    return std::vector<std::pair<std::string, double>>{{"x", x}, {"y", y}};
  };
  run_step(run, 1);
}

void bounce_alpha(const Target& target, const std::optional<BounceAlphaParams>& params) {
  std::string err;
  BounceAlphaParams p = params.value_or(BounceAlphaParams{});
  if (p.times.empty()) err = "Times table not provided!";
  else if (p.values.empty()) err = "Scales table not provided!";
  else if (p.values.size() != p.times.size()) err = "Lenghts of times and scales tables must match!";
  if (!common(target, params, err, nullptr)) return;
  auto run = make_run(target, p.name, p.times, p.easings, p.step_callbacks, p.callback, p.loop);
  // The values are absolute alphas, so the alpha before the run has no effect on where each step
  // ends.
  run->values = [p](engine::DisplayObject&, int i) {
    return std::vector<std::pair<std::string, double>>{{"alpha", p.values[size_t(i - 1)]}};
  };
  run_step(run, 1);
}

// ---- shake ---------------------------------------------------------------------------------

namespace {

struct ShakeRun {
  std::weak_ptr<engine::DisplayObject> target;
  ShakeParams p;
  std::string timer_tag;
  // The pose before the run, put back when the loops are used up.
  double orig_rotation = 0, orig_ax = 0.5, orig_ay = 0.5;
  double angle = 10;
  int phase = 0;  // 0 before the first step
  int count = 0;
  double wobble = 0;  // the duration of the current wobble
};

// Moves to the next phase, starts its tween and arms a timer of the same length for the next call.
// Phase 1 swings to the angle, 2 to the opposite side and 3 back to the original rotation; a half
// shake goes from 1 straight to 3.
void shake_step(const std::shared_ptr<ShakeRun>& run) {
  auto t = run->target.lock();
  if (!t) return;
  const ShakeParams& p = run->p;
  if (run->phase == 0) {
    // The anchor is a fraction of the size, so the offset is divided by it, and the equal move
    // keeps the picture in place while its pivot shifts. At width 200 an offset of 20 turns anchor
    // 0.5 into 0.6 and moves x by 20. A zero size skips the division.
    double w = t->width(), h = t->height();
    t->set_anchor(t->anchor_x() + (w != 0 ? p.xReference_offset / w : 0),
                  t->anchor_y() + (h != 0 ? p.yReference_offset / h : 0));
    t->translate(p.xReference_offset, p.yReference_offset);
    run->count = 0;
    run->phase = 1;
  } else if (run->phase == 1) {
    run->phase = p.half_shake ? 3 : 2;
  } else if (run->phase == 2) {
    run->phase = 3;
  } else {
    run->phase = 1;
    // A wobble counts once its way back is over. With loops at 2, the check below ends the run on
    // the third entry into phase 1; without loops the run goes on until it is stopped.
    ++run->count;
  }
  engine::Tween& s = slot(*t, p.name);
  if (p.loops && run->count >= *p.loops) {
    timers().cancel_tag(run->timer_tag);
    if (s) tweens().cancel(s);
    s = {};
    if (!t->is_removed()) {
      t->set_rotation(run->orig_rotation);
      t->set_anchor(run->orig_ax, run->orig_ay);
      t->translate(-p.xReference_offset, -p.yReference_offset);
    }
    if (p.callback) p.callback();
    return;
  }
  // A restart under the same names shares the slot and the tag, so its first step also ends the
  // older run's tween and timer.
  if (s) tweens().cancel(s);
  timers().cancel_tag(run->timer_tag);
  double ms = 0;
  if (run->phase == 1) {
    run->wobble = draw_time(p.time_min, p.time_max.value_or(p.time_min));
    // The parts add up to one wobble: 400 ms split into 100, 200 and 100, or into 200 and 200 for
    // a half shake.
    ms = p.half_shake ? run->wobble / 2 : run->wobble / 4;
    s = rotate_to(t, run->angle, ms);
    // Shrinks after each swing, not after each wobble: an angle of 10 with a factor of 0.1 gives
    // 10, then -9, then 8.1.
    run->angle *= 1 - p.angle_decrease_factor;
  } else if (run->phase == 2) {
    ms = run->wobble / 2;
    s = rotate_to(t, -run->angle, ms);
    run->angle *= 1 - p.angle_decrease_factor;
  } else {
    ms = p.half_shake ? run->wobble / 2 : run->wobble / 4;
    s = rotate_to(t, run->orig_rotation, ms);
  }
  timers().schedule(ms, [run](engine::TimerEvent&) { shake_step(run); }, 1, run->timer_tag,
                    "shake");
}

}  // namespace

void shake(const Target& target, const ShakeParams& params) {
  if (!target) {
    debug("No object!");
    return;
  }
  std::string timer_name = params.loop_timer_name.value_or(params.name + "_timer");
  std::string tag = tag_of(*target, timer_name);
  if (params.action == "stop") {
    // A stop holds nothing of the run it ends: it only cancels by name and undoes its offsets.
    timers().cancel_tag(tag);
    empty_slot(*target, params.name);
    // The offsets must be the ones given at the start, as they are simply subtracted. Rotation and
    // anchor stay as the run left them.
    if (!target->is_removed())
      target->translate(-params.xReference_offset, -params.yReference_offset);
    call_later(target, params.callback);
    return;
  }
  if (params.action != "start") {
    debug("Undefined action specified");
    return;
  }
  auto run = std::make_shared<ShakeRun>();
  run->target = target;
  run->p = params;
  run->timer_tag = tag;
  run->orig_rotation = target->rotation();
  run->orig_ax = target->anchor_x();
  run->orig_ay = target->anchor_y();
  run->angle = params.angle;
  shake_step(run);
}

// Only prepares the effect: the target's present rotation and anchor are stored as the pose to
// return to, and nothing moves until start_shake.
std::shared_ptr<ShakeEffect> add_shake_effect(const Target& target,
                                              const ShakeEffectParams& params) {
  if (!target) {
    debug("No object!");
    return nullptr;
  }
  auto fx = std::make_shared<ShakeEffect>();
  fx->target = target;
  fx->shake_effect_name = params.name;
  auto& s = fx->shake_params;
  s.angle = params.angle;
  s.time_min = params.time_min;
  s.time_max = params.time_max.value_or(params.time_min);
  s.loops = params.loops;
  s.orig_angle = target->rotation();
  s.orig_xReference = target->anchor_x();
  s.orig_yReference = target->anchor_y();
  s.xReference_offset = params.xReference_offset;
  s.yReference_offset = params.yReference_offset;
  s.callback = params.callback;
  s.step_callbacks = params.step_callbacks;
  return fx;
}

// With keep set, only the tween is cancelled, which is how start_shake clears the slot between
// swings. Without it the stored pose comes back and the next start begins at step 1.
void ShakeEffect::stop_shake(bool keep) {
  auto t = target.lock();
  if (!t) return;
  empty_slot(*t, shake_effect_name);
  if (keep || t->is_removed()) return;
  auto& s = shake_params;
  t->set_rotation(s.orig_angle);
  s.step = 1;
  t->set_anchor(s.orig_xReference, s.orig_yReference);
  t->translate(-s.xReference_offset, -s.yReference_offset);
  // The offsets are undone: the next start shifts them in again from the first wobble.
  s.loop_cnt.reset();
}

// Plays a single swing; the tween's end advances step and calls this again.
void ShakeEffect::start_shake() {
  auto t = target.lock();
  if (!t || t->is_removed()) return;
  auto& s = shake_params;
  // An empty loop_cnt marks that the offsets are not applied yet. Later swings find it set, so the
  // pivot is shifted once per run and not once per swing.
  if (!s.loop_cnt) {
    s.loop_cnt = 0;
    double w = t->width(), h = t->height();
    t->set_anchor(t->anchor_x() + (w != 0 ? s.xReference_offset / w : 0),
                  t->anchor_y() + (h != 0 ? s.yReference_offset / h : 0));
    t->translate(s.xReference_offset, s.yReference_offset);
  }
  stop_shake(true);
  double to = s.orig_angle, ms = 0;
  if (s.step == 1) {
    // Drawn at step 1 and reused by steps 2 and 3, so the three parts of 25, 50 and 25 percent
    // belong to one wobble.
    s.time = draw_time(s.time_min, s.time_max);
    to = s.angle;
    ms = s.time * 0.25;
  } else if (s.step == 2) {
    to = -s.angle;
    ms = s.time * 0.5;
  } else {
    ms = s.time * 0.25;
  }
  // The tween holds the effect weakly: once the caller drops its last pointer, the current swing
  // finishes and no other follows.
  std::weak_ptr<ShakeEffect> self = shared_from_this();
  engine::Tween& sl = slot(*t, shake_effect_name);
  sl = rotate_to(t, to, ms, [self] {
    auto fx = self.lock();
    if (!fx) return;
    auto& s = fx->shake_params;
    // Runs before step advances, so the key is the number of the swing that has just ended.
    if (auto c = s.step_callbacks.find(s.step); c != s.step_callbacks.end() && c->second)
      c->second();
    if (s.step >= 3) {
      s.step = 1;
      s.loop_cnt = s.loop_cnt.value_or(0) + 1;
    } else {
      ++s.step;
    }
    if (s.loops && s.loop_cnt.value_or(0) >= *s.loops) {
      fx->stop_shake();
      s.loop_cnt.reset();
      if (s.callback) s.callback();
      return;
    }
    fx->start_shake();
  });
}

// ---- arc and pulse -------------------------------------------------------------------------

std::string arc_transition(const Target& target, const ArcParams& params) {
  // Moves the target along half an ellipse: x travels twice the radius while y goes up and comes
  // down again. From (100, 200) with radius 50, flatten_by 1 and 600 ms it peaks at (150, 150)
  // after 300 ms and ends at (200, 200). start_x and start_y only shift the goals; the target is
  // not placed there.
  if (!target) return {};
  double sx = params.start_x.value_or(target->x());
  double sy = params.start_y.value_or(target->y());
  std::string tag = params.tag;
  engine::TweenParams x;
  x.props = {{"x", sx + 2 * params.radius}};
  x.time = params.time;
  // This easing on x, with outSine going up and inSine coming down, gives the curve its elliptic
  // shape; changing one of them alone bends it.
  x.easing = "inOutSine";
  x.tag = tag;
  x.on_complete = params.callback;
  tweens().to(target, x);
  engine::TweenParams up;
  up.props = {{"y", sy - params.radius * params.flatten_by}};
  up.time = params.time / 2;
  up.easing = "outSine";
  up.tag = tag;
  std::weak_ptr<engine::DisplayObject> w = target;
  double half = params.time / 2;
  up.on_complete = [w, sy, half, tag] {
    auto t = w.lock();
    if (!t || t->is_removed()) return;
    engine::TweenParams down;
    down.props = {{"y", sy}};
    down.time = half;
    down.easing = "inSine";
    // The way down is made later but carries the same tag, so the returned tag covers it too.
    down.tag = tag;
    tweens().to(t, down);
  };
  tweens().to(target, up);
  return tag;
}

namespace {

struct PulseStep {
  // A negative delay stands for the caller's delay, which therefore applies to the first step
  // alone.
  double delay, time, factor;
  const char* easing;
};

void pulse_step(const std::weak_ptr<engine::DisplayObject>& w, int i, double base,
                double strength, double delay, const Callback& cb) {
  static const PulseStep steps[4] = {{-1, 80, 0.1, "outSine"},
                                     {0, 200, 0, "inOutSine"},
                                     {0, 200, 0.15, "inOutSine"},
                                     {0, 200, 0, "inOutSine"}};
  auto t = w.lock();
  if (!t || t->is_removed()) return;
  const PulseStep& st = steps[i];
  // With base 0.5 and strength 1 the four steps go to 0.55, 0.5, 0.575 and 0.5. Strength scales
  // the swell and not the base, so the last step ends at base whatever its value.
  double to = (1 + st.factor * strength) * base;
  engine::TweenParams p;
  p.props = {{"xScale", to}, {"yScale", to}};
  p.time = st.time;
  p.delay = st.delay < 0 ? delay : st.delay;
  p.easing = st.easing;
  p.label = "hint_bounce";
  p.on_complete = [w, i, base, strength, delay, cb] {
    if (i < 3) {
      pulse_step(w, i + 1, base, strength, delay, cb);
      return;
    }
    if (auto t = w.lock()) t->transition = {};
    if (cb) cb();
  };
  t->transition = tweens().to(t, p);
}

}  // namespace

void hint_bounce(const Target& target, double base, Callback callback, double strength,
                 double delay) {
  if (!target) return;
  // Clears an unfinished pulse before the scale is reset, or the old tween would go on changing
  // the scale.
  empty_slot(*target, "transition");
  target->set_scale(base, base);
  pulse_step(target, 0, base, strength, delay, callback);
}

void press_bounce(const Target& target, Callback done) {
  BounceParams p;
  // The times add up to 300 ms, the same wait that the branch without a target uses, so done comes
  // after about as long either way.
  p.times = {100, 50, 50, 50, 50};
  p.scales = {1.2, 0.9, 1.1, 0.95, 1};
  if (target) {
    p.callback = std::move(done);
    bounce(target, p);
  } else {
    engine::engine().timers().after(300, std::move(done));
  }
}

}  // namespace runtime::ui_effects
