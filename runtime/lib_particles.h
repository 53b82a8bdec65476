#pragma once
// Five named, ready-tuned particle effects over the particle package: the cloud puff `dust` and
// the star effects `stars`, `stars_copy`, `progress_stars` and `winning_stars`. Each is one
// emitter and one particle type under fixed names, so each exists once in the whole app.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/display/display.h"

namespace runtime::lib_particles {

using json = nlohmann::json;
using Emitter = std::shared_ptr<engine::DisplayObject>;

// What the effects ask of the particle package (the global `Particles`).
class ParticlePackage {
 public:
  virtual ~ParticlePackage() = default;
  virtual void create_type(const std::string& name, const json& properties) = 0;
  virtual void set_type_property(const std::string& name, const std::string& property,
                                 const json& value) = 0;
  virtual void delete_type(const std::string& name) = 0;
  // An emitter (a display object) at x, y with a direction in degrees.
  virtual Emitter create_emitter(const std::string& name, double x, double y, double direction,
                                 bool flag, bool loop) = 0;
  // The emitter of a name, or nullptr when it does not exist (or was removed with its scene).
  virtual Emitter get_emitter(const std::string& name) = 0;
  virtual void attach(const std::string& emitter, const std::string& type, double rate,
                      double duration, double delay) = 0;
  virtual void set_emission_rate(const std::string& emitter, const std::string& type,
                                 double rate) = 0;
  virtual void start(const std::string& emitter, bool one_shot) = 0;
  virtual bool is_active(const std::string& emitter) = 0;
  virtual void stop(const std::string& emitter) = 0;
  virtual void clear(const std::string& emitter) = 0;
  virtual void delete_emitter(const std::string& emitter) = 0;
  // Follows target at an offset; a null target follows nothing.
  virtual void follow(const std::string& emitter, const Emitter& target, double dx,
                      double dy) = 0;
  // Starts the per-frame update of every emitter (once).
  virtual void start_auto_update() = 0;
};

// The engine's particle package behind the interface.
class EnginePackage : public ParticlePackage {
 public:
  void create_type(const std::string& name, const json& properties) override;
  void set_type_property(const std::string& name, const std::string& property,
                         const json& value) override;
  void delete_type(const std::string& name) override;
  Emitter create_emitter(const std::string& name, double x, double y, double direction, bool flag,
                         bool loop) override;
  Emitter get_emitter(const std::string& name) override;
  void attach(const std::string& emitter, const std::string& type, double rate, double duration,
              double delay) override;
  void set_emission_rate(const std::string& emitter, const std::string& type,
                         double rate) override;
  void start(const std::string& emitter, bool one_shot) override;
  bool is_active(const std::string& emitter) override;
  void stop(const std::string& emitter) override;
  void clear(const std::string& emitter) override;
  void delete_emitter(const std::string& emitter) override;
  void follow(const std::string& emitter, const Emitter& target, double dx, double dy) override;
  void start_auto_update() override;
};

// The package of the running engine (the engine's own unless another is installed).
ParticlePackage& package();
void set_package(std::shared_ptr<ParticlePackage> p);

struct Options {
  bool destroy = false, stop = false, play = false;
  std::optional<double> x, y, r;
  std::shared_ptr<engine::Group> group;  // the group the emitter moves into
  json properties = json::object();     // particle-type properties to change
  Emitter target;                        // what the emitter follows
  double target_offset_x = 0, target_offset_y = 0;
  std::optional<double> emission_rate;  // per second, default 30
  bool one_shot = false;
  bool loop = false;  // read only when the emitter is made
};

Emitter dust(const std::optional<Options>& options = {});
Emitter stars(const std::optional<Options>& options = {});
Emitter stars_copy(const std::optional<Options>& options = {});
Emitter progress_stars(const std::optional<Options>& options = {});
Emitter winning_stars(const std::optional<Options>& options = {});

// The property set a particle type of an effect is made with ("dust", "stars", ...), images,
// sizes and draw area included.
json property_set(const std::string& effect);

}  // namespace runtime::lib_particles
