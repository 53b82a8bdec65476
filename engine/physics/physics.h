#pragma once
// The physics world: one Box2D world of the running engine, bodies on display objects, pivot and
// piston joints, and contact events gathered during the step and dispatched after it.
//
// Units. Lengths and positions are content units (30 per metre); velocities are content units
// per second; angles are degrees, clockwise on screen (y grows down), angular velocities and
// motor speeds of pivots degrees per second. Gravity, densities, impulses, forces and torques are
// Box2D's own units (metres per second squared, kg/m^2, N s, N, N m).
//
// Space. A body lives in the space of its display object's parent: the body's position is the
// object's x, y (its anchor point) and its angle the object's rotation. Bodies meant to meet
// share one parent (or parents that sit at the same place); moving that parent, as a camera
// does, moves what is drawn without disturbing the simulation.
//
// Sync. Before each step, a body whose object was moved by code (x, y or rotation set) is placed
// where the object now is and woken; after each step, the object of every moving body follows it.
//
// Handles. BodyId and JointId carry a generation: acting on a removed one is a no-op.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/events.h"
#include "engine/core/math2d.h"

namespace engine {
class DisplayObject;
}

namespace engine::physics {

// Content units per metre.
inline constexpr double kScale = 30.0;
// The fixed step of the simulation, in seconds.
inline constexpr double kStepSeconds = 1.0 / 60.0;

struct BodyId {
  uint32_t slot = 0;
  uint32_t generation = 0;  // 0: no body
  explicit operator bool() const { return generation != 0; }
  bool operator==(const BodyId&) const = default;
};

struct JointId {
  uint32_t slot = 0;
  uint32_t generation = 0;  // 0: no joint
  explicit operator bool() const { return generation != 0; }
  bool operator==(const JointId&) const = default;
};

enum class BodyType { Static, Dynamic, Kinematic };

// Which fixtures meet: two fixtures collide when each one's category is in the other's mask,
// unless they share a group index: a positive shared group always collides, a negative never.
struct Filter {
  uint16_t category_bits = 0x0001;
  uint16_t mask_bits = 0xFFFF;
  int16_t group_index = 0;
};

enum class Shape {
  ObjectRect,  // the rectangle of the display object's size (its bounds, times its scale)
  Box,         // a box of half_width x half_height at (x, y), turned by angle degrees
  Circle,      // a circle of radius at (x, y)
  Polygon      // a convex polygon of 3 to 8 vertices
};

// One fixture of a body. Coordinates are content units about the object's position, turned
// with the object but not scaled with it (the object's rectangle alone takes its scale).
struct FixtureDef {
  Shape shape = Shape::ObjectRect;
  double half_width = 0, half_height = 0;
  double x = 0, y = 0;  // centre of a box or a circle
  double angle = 0;     // degrees, of a box
  double radius = 0;
  std::vector<Vec2> vertices;
  double density = 1;
  double friction = 0.3;
  double bounce = 0;
  bool sensor = false;
  Filter filter;
};

// A fixture over the display object's rectangle.
FixtureDef object_rect_fixture();
// A box of w x h centred at (x, y), turned by angle degrees.
FixtureDef box_fixture(double w, double h, double x = 0, double y = 0, double angle = 0);
FixtureDef circle_fixture(double radius, double x = 0, double y = 0);
FixtureDef polygon_fixture(std::vector<Vec2> vertices);

struct BodyDef {
  BodyType type = BodyType::Dynamic;
  // Fixtures in order (contact events number them from 1); none: one fixture over the object's
  // rectangle.
  std::vector<FixtureDef> fixtures;
  double linear_damping = 0;
  double angular_damping = 0;
  bool fixed_rotation = false;
  bool bullet = false;
  bool sleeping_allowed = true;
};
BodyDef default_body_def();

// ---- the world ----

// Makes the world when there is none (with the gravity given last, default (0, 9.8)); resumes
// it when paused. True when a world runs afterwards.
bool start();
// Keeps the world and its bodies but stops stepping them.
void pause();
// Removes the world with every body and joint (display objects stay where they are).
void stop();
bool is_started();
bool is_running();
// Gravity in metres per second squared (y down); kept for the next start when no world exists.
void set_gravity(double gx, double gy);
Vec2 gravity();
// Number of bodies and joints in the world.
size_t body_count();
size_t joint_count();

// ---- bodies ----

// Puts a body on obj (replacing the one it had). Nothing, with a log line, when no world exists
// or a fixture is not valid (a polygon of fewer than 3 or more than 8 vertices, not convex, or
// of no area; a size of 0).
BodyId add_body(DisplayObject& obj, const BodyDef& def);
// Removes a body and its joints; inside a contact handler the removal waits until the dispatch
// ends. False when the body is already gone.
bool remove_body(BodyId body);
bool remove_body(DisplayObject& obj);
// The body of obj (nothing when it has none).
BodyId body_of(const DisplayObject& obj);
bool is_alive(BodyId body);
// The object a body is on (nullptr when gone).
std::shared_ptr<DisplayObject> object_of(BodyId body);
BodyType body_type(BodyId body);
// Fixtures of the body.
int fixture_count(BodyId body);

// Linear impulse (N s) at a point in the body's space (the object's parent space).
void apply_linear_impulse(BodyId body, double ix, double iy, double px, double py);
// Angular impulse (kg m^2/s); positive turns clockwise on screen.
void apply_angular_impulse(BodyId body, double impulse);
// Force (N) at a point, and torque (N m), for the next step.
void apply_force(BodyId body, double fx, double fy, double px, double py);
void apply_torque(BodyId body, double torque);
void set_linear_velocity(BodyId body, double vx, double vy);
Vec2 linear_velocity(BodyId body);
void set_angular_velocity(BodyId body, double deg_per_s);
double angular_velocity(BodyId body);
void set_awake(BodyId body, bool awake);
bool is_awake(BodyId body);
void set_linear_damping(BodyId body, double d);
void set_angular_damping(BodyId body, double d);
void set_fixed_rotation(BodyId body, bool fixed);
void set_bullet(BodyId body, bool bullet);
// Sensors report contacts and do not push; -1 changes every fixture, else fixture n (from 1).
void set_sensor(BodyId body, bool sensor, int fixture = -1);
// Mass in kilograms.
double mass(BodyId body);
// The body's position (content units) and angle (degrees) as the simulation has them.
Vec2 position(BodyId body);
double angle(BodyId body);

// ---- joints ----

// A pivot between two bodies at an anchor point in their space.
JointId add_pivot_joint(BodyId a, BodyId b, double anchor_x, double anchor_y);
// A piston: b slides along axis (a direction in a's space) through the anchor point.
JointId add_piston_joint(BodyId a, BodyId b, double anchor_x, double anchor_y, double axis_x,
                         double axis_y);
// Removes a joint; inside a contact handler the removal waits until the dispatch ends.
bool remove_joint(JointId joint);
bool is_alive(JointId joint);
// Motor: pivot speed in degrees per second, piston speed in content units per second.
void set_motor_enabled(JointId joint, bool on);
bool is_motor_enabled(JointId joint);
void set_motor_speed(JointId joint, double speed);
double motor_speed(JointId joint);
// Maximum torque of a pivot's motor (N m) or force of a piston's (N).
void set_max_motor_torque(JointId joint, double torque);
void set_max_motor_force(JointId joint, double force);
// Limits: a pivot's rotation in degrees, a piston's translation in content units.
void set_limits(JointId joint, double lower, double upper);
void set_limits_enabled(JointId joint, bool on);
bool limits_enabled(JointId joint);
// A pivot's angle (degrees) or a piston's translation (content units) from where it was made.
double joint_value(JointId joint);

// ---- contacts ----

enum class ContactPhase { Began, Ended };
const char* phase_name(ContactPhase p);  // "began", "ended"

// One contact as a listener hears it. Per object: self is the listener's object and
// self_element its fixture (from 1). The global listener hears self as the first object of the
// pair and other as the second.
struct CollisionEvent {
  ContactPhase phase = ContactPhase::Began;
  std::shared_ptr<DisplayObject> self, other;
  BodyId self_body, other_body;
  int self_element = 0, other_element = 0;
};
// Returns true to consume the event: later listeners of the same object do not hear it.
using CollisionFn = std::function<bool(const CollisionEvent&)>;

// Hears the contacts of obj's body (lives as long as the body). Nothing when obj has no body.
ListenerId add_collision_listener(const DisplayObject& obj, CollisionFn fn);
// Hears every contact of the world (kept across stop and start).
ListenerId add_global_collision_listener(CollisionFn fn);
bool remove_collision_listener(ListenerId id);

}  // namespace engine::physics
