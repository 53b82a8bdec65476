#pragma once
// Reusable tween effects on display objects: keyframe runs of scale, position and opacity, the
// rotation wobbles, the hop along an arc and the attention pulse. A run keeps its tween in a
// slot of the target named after the effect ("bounce" by default); "transition" is the target's
// main tween slot, the one the object model cancels.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/tweens.h"
#include "engine/display/display_object.h"

namespace runtime::ui_effects {

using Callback = std::function<void()>;
using Target = std::shared_ptr<engine::DisplayObject>;

// The slot of an effect name on a target ("transition" is the main tween).
engine::Tween& slot(engine::DisplayObject& target, const std::string& name);

struct BounceParams {
  std::string name = "bounce";
  std::string action = "start";
  std::vector<double> times, scales, scales_x, scales_y;
  std::optional<double> start_scale_x, start_scale_y;
  double end_scale_x = 1, end_scale_y = 1;
  double flipped = 1;
  bool x_fixed = false, y_fixed = false, loop = false;
  std::map<int, std::string> easings;     // by step, from 1
  std::map<int, Callback> step_callbacks;  // by step, from 1: runs after that step
  Callback callback;
};

struct BounceXYParams {
  std::string name = "bounce";
  std::string action = "start";
  std::vector<double> times, offsets_x, offsets_y;
  bool fixed = false, loop = false;
  std::map<int, std::string> easings;
  std::map<int, Callback> step_callbacks;
  Callback callback;
};

struct BounceAlphaParams {
  std::string name = "bounce";
  std::string action = "start";
  std::vector<double> times, values;
  bool loop = false;
  std::map<int, std::string> easings;
  std::map<int, Callback> step_callbacks;
  Callback callback;
};

struct ShakeParams {
  std::string name = "shake";
  std::optional<std::string> loop_timer_name;  // default: name + "_timer"
  std::string action = "start";
  double angle = 10;
  double time_min = 500;
  std::optional<double> time_max;  // default: time_min
  std::optional<int> loops;        // empty: endless
  double xReference_offset = 0, yReference_offset = 0;
  bool half_shake = false;
  double angle_decrease_factor = 0;
  Callback callback;
};

struct ShakeEffectParams {
  std::string name = "shake";
  double angle = 10;
  double time_min = 500;
  std::optional<double> time_max;
  std::optional<int> loops;
  double xReference_offset = 0, yReference_offset = 0;
  Callback callback;
  std::map<int, Callback> step_callbacks;  // phases 1 to 3
};

struct ArcParams {
  double time = 1000;
  double radius = 100;
  std::optional<double> start_x, start_y;
  std::string tag = "arc_transition";
  double flatten_by = 1;
  Callback callback;
};

// Keyframe runs: scale, position, opacity. Nothing happens without a target or parameters.
void bounce(const Target& target, const std::optional<BounceParams>& params);
void bouncexy(const Target& target, const std::optional<BounceXYParams>& params);
void bounce_alpha(const Target& target, const std::optional<BounceAlphaParams>& params);
// The standard press of scene buttons (1.2, 0.9, 1.1, 0.95, 1 over 300 ms), then `done`; without
// a target only the time passes.
void press_bounce(const Target& target, Callback done);
// The rotation wobble that keeps its state in its own run.
void shake(const Target& target, const ShakeParams& params = {});

// The wobble installed on a target, started and stopped by its methods.
class ShakeEffect : public std::enable_shared_from_this<ShakeEffect> {
 public:
  struct State {
    double angle = 10, time_min = 500, time_max = 500;
    std::optional<int> loops;
    double orig_angle = 0, orig_xReference = 0.5, orig_yReference = 0.5;
    double xReference_offset = 0, yReference_offset = 0;
    Callback callback;
    std::map<int, Callback> step_callbacks;
    int step = 1;
    double time = 0;
    std::optional<int> loop_cnt;
  };
  State shake_params;
  std::string shake_effect_name = "shake";
  void start_shake();
  void stop_shake(bool keep = false);
  std::weak_ptr<engine::DisplayObject> target;
};
// Installs the wobble's state and methods for a target; keep the result while it runs.
std::shared_ptr<ShakeEffect> add_shake_effect(const Target& target,
                                              const ShakeEffectParams& params = {});

// A hop along an arc; returns the tag of its tweens (empty without a target).
std::string arc_transition(const Target& target, const ArcParams& params = {});
// The fixed attention pulse in the target's "transition" slot: delay + 680 ms in all.
void hint_bounce(const Target& target, double base = 1, Callback callback = nullptr,
                 double strength = 1, double delay = 0);

}  // namespace runtime::ui_effects
