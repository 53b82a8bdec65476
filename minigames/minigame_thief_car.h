#pragma once
// The police car of the thief chase: a dynamic hull with a ground sensor, two motor-driven wheels
// each hung on a short vertical piston, two swinging weights, a pulsing roof light, the shield
// overlay and the idle engine loop; its reactions (ground check, jump, shield, blinking, rock
// hit with its burst, exhaust smoke); and the thin shield timer bar along the bottom edge.
//
// Space. The car object stays at (0, 0) in the world layer, so that its bodies live in the same
// space as the road's floors; only the layer moves with the camera.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/events.h"
#include "engine/display/display.h"
#include "engine/physics/physics.h"
#include "runtime/lib_object.h"
#include "runtime/sounds.h"

namespace minigames::minigame_thief {

inline constexpr const char* kFolder = "images/mng_thief/";
inline constexpr double kCarScale = 0.75;
inline constexpr double kCarStartX = 240, kCarStartY = 160;

// The police car's pictures in the art's units (before the car scale).
struct CarDef {
  const char* tire_file;
  double tire_w, tire_h;
  double rear_x, rear_y, front_x, front_y;  // tyre centres from the body's origin
  const char* body_file;
  double body_w, body_h;
};
extern const CarDef cars_def;

std::string thief_image(const std::string& file);

// ---- the shield timer bar ----------------------------------------------------------------------

class ShieldBar : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  bool shown = false;
  double bottom = 320;  // the visible bottom edge

  void show();
  void hide();
  // Runs the fill down to nothing in ms, then hides and calls back; a restart drops the running
  // one's callback.
  void start(double ms, std::function<void()> callback);
  void tint(double r, double g, double b);
  std::shared_ptr<engine::DisplayObject> fill() const { return item("fill"); }
};

// Builds the bar in interface: W wide from the screen's left edge, just below the bottom edge.
std::shared_ptr<ShieldBar> new_progress_bar(engine::Group* interface, double left, double bottom,
                                            double w);

// ---- what the car needs of the game ------------------------------------------------------------

class CarHost {
 public:
  virtual ~CarHost() = default;
  bool on_ground = true;
  // The object that owns the ground check timer and the bursts' tweens.
  virtual runtime::GameObject& host_object() = 0;
  virtual std::shared_ptr<engine::Group> hills_front() const = 0;
  virtual std::shared_ptr<ShieldBar> shield_bar() const = 0;
};

// A road obstacle (rock or cone): reacts once.
class Obstacle : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  bool hit = false;
  std::weak_ptr<runtime::GameObject> hill;  // owner of the fade tween "fade_obstacle"
};

// ---- the car -----------------------------------------------------------------------------------

class Car : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;

  std::string type = "car";
  bool shielded = false;
  bool shield_fading = false;  // the overlay fades out; still shielded until it ends
  runtime::sounds::Play sound_play;         // the idle loop
  runtime::sounds::Play shield_sound_play;  // the shield loop
  std::weak_ptr<runtime::GameObject> game;  // a CarHost

  // The parts holding bodies, by item name, and their joints.
  struct Joints {
    engine::physics::JointId pivot, piston;
  };
  std::map<std::string, Joints> joints;

  std::shared_ptr<engine::Group> body_group() const { return group("body_group"); }
  engine::physics::BodyId hull() const;
  engine::physics::BodyId part_body(const std::string& name) const;
  engine::physics::JointId rear_joint() const { return joint("wheel_1"); }
  engine::physics::JointId front_joint() const { return joint("wheel_2"); }
  engine::physics::JointId joint(const std::string& wheel) const;

  void jump();
  void shield(bool on);
  void blink();
  void on_ground_collision(const engine::physics::CollisionEvent& e);
  void on_destroy() override;

  CarHost* host() const;
};

// Builds the car in layer (the game must be a CarHost), with its body origin at (240, 160).
std::shared_ptr<Car> create_car(runtime::GameObject& game, engine::Group* layer, int id = 1);

// An obstacle's first contact with anything: fades it, shows the burst and, unless shielded,
// slows the car and pushes it back.
void rock_hit(Car& car, Obstacle& obstacle);

// A hit burst in group, playing, fading out after 550 ms and removed when faded.
std::shared_ptr<engine::Sprite> new_bam(runtime::GameObject& game, engine::Group* group);

// The exhaust: on makes the emitter and its particle type when missing and puts the emitter at
// (x, y) in group (particles drawn in particles_group); off stops, clears and deletes both.
void init_car_smoke_particles(bool on, double x = 0, double y = 0, engine::Group* group = nullptr,
                              engine::Group* particles_group = nullptr);
inline constexpr const char* kSmokeEmitter = "CarSmokeEmmiter";
inline constexpr const char* kSmokeType = "CarSmoke";

}  // namespace minigames::minigame_thief
