#pragma once
// The particle package: named particle types (property sets), named emitters (display objects
// that mark where and which way particles leave), and the per-frame update that moves them.
//
// A type is attached to an emitter with an emission rate, a duration and a delay. Started, the
// emitter waits the delay, then emits at the rate for the duration (and again, delay first, when
// it loops). Started one-shot, it emits rate particles at once after the delay, and is done.
// Active means emitting or about to; stopping ends the emission and leaves live particles be.
//
// Particles are images drawn in the type's group when one is set, else in the emitter's
// parent; each lives in the space of the group it is drawn in, so particles stay behind when
// their emitter moves on.
//
// Units and codes of the properties (names as the property sets write them):
//   imagePath           a file or a list of files (each particle takes one at random)
//   imageWidth/Height   the image's size in content units (0: its natural size)
//   velocityStart       units per second, plus a random part of 0 to velocityVariation
//   velocityChange      change of speed along the motion, units per second per second
//   directionVariation  degrees of the spread about the emitter's direction (360: all around)
//   weight              downward pull as a share of one g (9.8 m/s^2 at 30 units per metre);
//                       negative rises
//   alphaStart          plus 0 to alphaVariation; fadeInSpeed (per second) raises it, up to
//                       alphaMax, until fadeOutDelay (ms); then fadeOutSpeed (per second,
//                       negative) lowers it, and a particle that fades to 0 dies
//   scaleStart          plus 0 to scaleVariation; scaleInSpeed (per second) grows it up to
//                       scaleMax (0: no maximum); after scaleOutDelay (ms) scaleOutSpeed (per
//                       second, negative) takes over, and a particle that shrinks to 0 dies
//   rotationStart       degrees, plus -rotationVariation/2 to +rotationVariation/2;
//                       rotationChange degrees per second
//   autoOrientation     the image's top points along the motion
//   emissionShape       0 point, 1 line (across the direction), 2 ring, 3 disc
//   emissionRadius      the half length of the line, the radius of the ring and of the disc
//   lifeTime            ms
//   killOutsideScreen   particles leaving the visible screen die
//   drawArea            [left, top, right, bottom] in content coordinates: particles leaving it
//                       die (in place of the screen)
//   blendMode           "normal", "add", "multiply", "screen"
//   colorStart          [r, g, b] from 0 to 255: the images' tint
#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display/display_object.h"

namespace engine::particles {

enum class EmissionShape { Point = 0, Line = 1, Ring = 2, Disc = 3 };

// Downward pull of a weight of 1, in content units per second squared.
inline constexpr double kGravity = 9.8 * 30.0;

struct ParticleProps {
  std::vector<std::string> image_paths;
  double image_width = 0, image_height = 0;
  double velocity_start = 0, velocity_variation = 0, velocity_change = 0;
  double direction_variation = 0;
  double weight = 0;
  double alpha_start = 1, alpha_variation = 0, alpha_max = 1;
  double fade_in_speed = 0, fade_out_delay = 0, fade_out_speed = 0;
  double scale_start = 1, scale_variation = 0, scale_in_speed = 0, scale_max = 0;
  double scale_out_delay = 0, scale_out_speed = 0;
  double rotation_start = 0, rotation_variation = 0, rotation_change = 0;
  bool auto_orientation = false;
  EmissionShape emission_shape = EmissionShape::Point;
  double emission_radius = 0;
  double life_time = 1000;
  bool kill_outside_screen = false;
  std::optional<Bounds> draw_area;
  BlendMode blend_mode = BlendMode::Normal;
  double color[3] = {1, 1, 1};  // 0..1
};

// Sets one property by its name (above). False, and nothing changes, for an unknown name or a
// value of the wrong kind.
bool set_property(ParticleProps& props, std::string_view name, const nlohmann::json& value);
// A property set from a JSON object of names to values; unknown names are logged and skipped.
ParticleProps props_from_json(const nlohmann::json& set);

// An emitter: a display object that is never drawn; its position and rotation (the main
// direction, degrees clockwise from straight up) say where and which way particles leave.
class Emitter : public DisplayObject {
 public:
  Emitter(std::string name, bool visible_flag);
  std::string kind_name() const override { return "emitter"; }
  const std::string& emitter_name() const { return name_; }

 private:
  std::string name_;
};

// ---- particle types ----

// Makes (or makes anew) a named type.
bool create_type(const std::string& name, const ParticleProps& props);
bool create_type(const std::string& name, const nlohmann::json& props);
bool type_exists(const std::string& name);
// Changes one property of a type; live particles of the type follow the change.
bool set_type_property(const std::string& name, std::string_view property,
                       const nlohmann::json& value);
// The group a type's particles are drawn in (an empty handle: the emitter's parent).
bool set_type_group(const std::string& name, Handle<Group> group);
// The type's current properties (nothing when unknown).
std::optional<ParticleProps> type_props(const std::string& name);
// Deletes a type: emitters stop emitting it; its live particles live out their lives.
bool delete_type(const std::string& name);

// ---- emitters ----

// Makes a named emitter at (x, y) in parent (nullptr: the stage's root) with a direction in
// degrees, a visibility flag and a loop flag. A live emitter of the same name is deleted first.
std::shared_ptr<Emitter> create_emitter(const std::string& name, double x, double y,
                                        double direction, bool visible, bool loop,
                                        Group* parent = nullptr);
// The named emitter, or nullptr when there is none or it left the display tree.
std::shared_ptr<Emitter> find_emitter(const std::string& name);
// Attaches a type with a rate (particles per second), a duration and a delay (ms); attaching
// the same type again sets its values anew.
bool attach(const std::string& emitter, const std::string& type, double rate, double duration_ms,
            double delay_ms);
bool set_emission_rate(const std::string& emitter, const std::string& type, double rate);
// Starts emitting from the beginning (one-shot: one burst of rate particles per type).
bool start(const std::string& emitter, bool one_shot = false);
bool stop(const std::string& emitter);
bool is_active(const std::string& emitter);
// Removes the emitter's live particles.
bool clear(const std::string& emitter);
// Removes the emitter and its particles; false when there is none.
bool delete_emitter(const std::string& emitter);
// Keeps the emitter at target's position plus (dx, dy) content units each update; an empty
// handle follows nothing.
bool follow(const std::string& emitter, Handle<DisplayObject> target, double dx = 0, double dy = 0);
// Live particles of an emitter, or of every emitter.
size_t live_count(const std::string& emitter);
size_t live_count();

// ---- the update ----

// Moves every emitter's particles by dt_ms and emits what is due at now_ms.
void update(double now_ms, double dt_ms);
// Runs update in every frame's particle step (idempotent); stop_auto_update ends it.
void start_auto_update();
void stop_auto_update();
bool auto_update_running();
// Removes every emitter with its particles and every type.
void clean_up();

}  // namespace engine::particles
