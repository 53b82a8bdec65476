#pragma once
// The thief chase ("minigame_thief"): the child drives a police car from left to right over an
// endless road of generated hills to the police station 10000 units ahead. Gas on the right
// half of the screen, brake on the left, a button to jump; rocks and cones slow the car unless
// a shield power-up protects it. Near the station the car is taken over, driven in and stopped.
//
// The per-frame handler turns the pedal state into wheel motor speeds and tilting impulses,
// moves the camera (the world layers), recycles hills and scrolls the background bands.
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/core/events.h"
#include "engine/display/touch_event.h"
#include "minigames/minigame_thief_car.h"
#include "minigames/minigame_thief_road.h"
#include "runtime/sounds.h"
#include "shell/minigame_scene.h"

namespace minigames::minigame_thief {

inline constexpr double kCameraX = 96;
inline constexpr double kTopMotorSpeed = 3000;
inline constexpr double kFrameUnitMs = 1000.0 / 30;
inline constexpr double kShortFrame = 0.8;
inline constexpr int kMeasuredFrames = 500;
// The tilting impulses of the pedal rules and the righting are scaled by this: at the engine's
// units the car, as tuned, would stand on its tail after each crest.
inline constexpr double kAngularImpulseScale = 1.0 / 30;

class ThiefGame;

// The controls at the bottom: the speedometer, the brake and gas levers that show which pedal
// is held, the jump button, and two invisible touch areas (the left and right halves of the
// screen less a strip in the middle) that are the pedals. Each area holds any number of
// touches and counts as pressed while it holds one.
class PedalUI : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  std::weak_ptr<ThiefGame> game;
  bool disabled = false;
  std::set<int64_t> gas_touches, brake_touches;

  void set_state(const std::string& kind, const std::string& pedal);
  // The motor speed shown by the needle.
  void set_monitor(double m);
  // A touch of the gas ("forward") or brake ("backward") area; every phase is consumed.
  bool pedal_touch(const std::string& pedal, const engine::TouchEvent& e);
  // A touch of the jump button.
  bool touch(const engine::TouchEvent& e);
  // Releases both pedals and fades the controls out (once).
  void disable();
  // A debug key: "right", "left" and "space" act as touches of the gas, brake and jump.
  void keyboard_controll(const std::string& phase, const std::string& button);
  void on_destroy() override;

  engine::ListenerId key_listener{};

 private:
  std::string last_key_;
  void release_all(const std::string& pedal);
  void after_release(const std::string& pedal);
};

std::shared_ptr<PedalUI> new_pedal_ui(ThiefGame& game, engine::Group* interface);

class ThiefGame : public shell::MinigameGame, public RoadHost {
 public:
  ThiefGame(bool clip, double w, double h);

  // The visit's state.
  std::string pedal_state = "none";  // "none", "forward", "backward"
  double impulse_divisor = 1;
  bool game_done = false;
  int hills_count = 0;
  double land_position_y = 201;
  int bg_city_count = 0, bg_bush_count = 0, bg_hill_count = 0;
  bool progress_done = false;
  runtime::sounds::Play acc_loop, gas_loop, slow_channel;  // the pedals' sounds
  // The visible edges in content units.
  double left = 0, right = 480, top = 0, width = 480, height = 320;

  void create() override;
  void game_completed(bool success) override;
  void on_destroy() override;
  void after_destroy() override;
  void start_loop();
  void on_enter_frame(double now_ms);

  // What the car and the road need.
  runtime::GameObject& host_object() override { return *this; }
  std::shared_ptr<engine::Group> hills_front() const override { return layer("hills_front"); }
  std::shared_ptr<ShieldBar> shield_bar() const override;
  std::shared_ptr<Car> car() const override;
  std::shared_ptr<PedalUI> pedals() const;

  // One step of the pedal rules: the new motor speed from m (f: the frame factor), applying
  // the tilting impulses and the righting to the hull.
  double pedal_step(double m, double f);
  // The camera's shift this frame.
  double camera_shift() const;

 private:
  double previous_frame_ms_ = 0;
  int short_frames_ = 0, long_frames_ = 0;
  bool measuring_ = true;
  engine::ListenerId frame_listener_{};
  void new_hill(bool first = false);
  void parallax(double s);
  void recycle_hills();
};

void complete_def(shell::MinigameSceneDef& def);

}  // namespace minigames::minigame_thief
