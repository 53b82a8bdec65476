/*
 * Runs five named particle effects through a replaceable ParticlePackage. The public effect
 * functions go to run, which creates an effect's type and emitter on first use, finds them by name
 * afterwards and deletes them on request. Types start from property_set, which takes the draw area
 * and screen width from a service slot. That slot fills itself on first use and brings in the
 * engine's own package if none was set, so another package should be set before anything else here
 * is called.
 */
#include "runtime/lib_particles.h"

#include "engine/core/engine.h"
#include "engine/particles/particles.h"

namespace runtime::lib_particles {

namespace {

struct Slot {
  std::shared_ptr<ParticlePackage> pkg;
  bool loaded = false;
  json draw_area;  // taken when the module loads
  double screen_width = 480;
};

// The screen is measured once, so later size changes don't reach the effects. The area is left,
// top, right, bottom with a margin of 20: a 480 by 320 screen at origin 0, 0 gives -20, -20, 500,
// 340.
Slot& slot() {
  auto& s = engine::engine().service<Slot>();
  if (!s.loaded) {
    s.loaded = true;
    const auto& scr = engine::screen();
    s.draw_area = {scr.origin_x - 20, scr.origin_y - 20,
                   scr.origin_x + scr.actual_content_width + 20,
                   scr.origin_y + scr.actual_content_height + 20};
    s.screen_width = scr.actual_content_width;
    if (!s.pkg) {
      // No package loaded by the start-up yet: load it and start its update here.
      s.pkg = std::make_shared<EnginePackage>();
      s.pkg->start_auto_update();
    }
  }
  return s;
}

// The values index the tables in def_of and name_of, so all three must keep the same order.
enum class Kind { Dust, Stars, StarsCopy, Progress, Winning };

struct EffectDef {
  const char* emitter;
  const char* type;
  double rate, duration, delay;
  bool loops;  // fixed loop flag (stars and stars_copy take the option instead)
};

const EffectDef& def_of(Kind k) {
  static const EffectDef defs[] = {{"E_DUST", "P_DUST", 10, 1000, 0, false},
                                   {"E_STARS", "P_STARS", 30, 500, 100, false},
                                   {"E_STARS_COPY", "P_STARS_COPY", 30, 500, 100, false},
                                   {"E_STARS_PROGRESS", "P_STARS_PROGRESS", 50, 1000, 0, true},
                                   {"E_STARS_WINNING", "P_STARS_WINNING", 15, 1000, 0, true}};
  return defs[static_cast<int>(k)];
}

const char* name_of(Kind k) {
  static const char* names[] = {"dust", "stars", "stars_copy", "progress_stars", "winning_stars"};
  return names[static_cast<int>(k)];
}

// Absent options mean a default Options. destroy is handled before all else and gives nullptr
// whether or not the emitter existed.
Emitter run(Kind kind, const std::optional<Options>& given) {
  Options o = given.value_or(Options{});
  const EffectDef& d = def_of(kind);
  ParticlePackage& pkg = package();
  if (o.destroy) {
    if (pkg.get_emitter(d.emitter)) {
      // The emitter is stopped and emptied, then deleted before the type it uses.
      pkg.stop(d.emitter);
      pkg.clear(d.emitter);
      pkg.delete_emitter(d.emitter);
      pkg.delete_type(d.type);
    }
    return nullptr;
  }
  bool stars_like = kind == Kind::Stars || kind == Kind::StarsCopy;
  // The loop flag counts only at creation: a later call with another value changes nothing until
  // the emitter has been destroyed and made anew. Effects other than the two star kinds take it
  // from the table.
  if (!pkg.get_emitter(d.emitter)) {
    pkg.create_type(d.type, property_set(name_of(kind)));
    pkg.create_emitter(d.emitter, 0, 0, 0, false, stars_like ? o.loop : d.loops);
    pkg.attach(d.emitter, d.type, d.rate, d.duration, d.delay);
  }
  Emitter e = pkg.get_emitter(d.emitter);
  if (!e) return nullptr;
  if (o.stop && pkg.is_active(d.emitter)) pkg.stop(d.emitter);
  if (o.x) e->set_x(*o.x);
  if (o.y) e->set_y(*o.y);
  if (stars_like && o.r) e->set_rotation(*o.r);
  if (o.group && !o.group->is_removed()) o.group->insert(e);
  // These changes go to the type, not just to this call, so they stay in force for later calls
  // until destroy removes the type. Winning stars ignore them.
  if (kind != Kind::Winning && o.properties.is_object())
    for (const auto& [k, v] : o.properties.items()) pkg.set_type_property(d.type, k, v);
  switch (kind) {
    case Kind::Stars:
    case Kind::StarsCopy:
      // The target is passed on even when it is null, unlike for progress stars, which leave
      // following alone without one.
      pkg.follow(d.emitter, o.target, o.target_offset_x, o.target_offset_y);
      if (o.play && !pkg.is_active(d.emitter)) {
        // The rate is set at each start, so without a given rate it goes back to 30 and one from
        // an earlier call doesn't carry over.
        pkg.set_emission_rate(d.emitter, d.type, o.emission_rate.value_or(30));
        pkg.start(d.emitter, o.one_shot);
      }
      break;
    case Kind::Progress:
      if (o.play && !pkg.is_active(d.emitter)) pkg.start(d.emitter, o.one_shot);
      if (o.target) pkg.follow(d.emitter, o.target, o.target_offset_x, o.target_offset_y);
      break;
    case Kind::Winning:
      if (o.play && !pkg.is_active(d.emitter)) pkg.start(d.emitter, o.one_shot);
      break;
    case Kind::Dust:
      // Dust starts with one_shot true whatever the option says.
      if (o.play && !pkg.is_active(d.emitter)) pkg.start(d.emitter, true);
      break;
  }
  return e;
}

}  // namespace

ParticlePackage& package() { return *slot().pkg; }

// The package is stored before slot() runs, so on first use slot() finds it and doesn't create the
// engine's own. start_auto_update isn't called here, so a package given this way needs its updates
// started elsewhere.
void set_package(std::shared_ptr<ParticlePackage> p) {
  auto& s = engine::engine().service<Slot>();
  s.pkg = std::move(p);
  slot();
}

// Calling this fills the slot if that hasn't happened yet. An unknown name gives an empty object
// without a draw area; name_of yields only names known here.
json property_set(const std::string& effect) {
  const Slot& s = slot();
  json p;
  if (effect == "dust") {
    p = {{"weight", 0},          {"velocityStart", 50},    {"velocityVariation", 25},
         {"velocityChange", -3}, {"directionVariation", 360}, {"autoOrientation", false},
         {"rotationVariation", 360}, {"alphaStart", 0.2}, {"fadeOutSpeed", -0.2},
         {"fadeOutDelay", 100},  {"scaleStart", 0.5},      {"scaleVariation", 0.5},
         {"scaleInSpeed", 0.5},  {"emissionShape", 0},     {"killOutsideScreen", true},
         {"lifeTime", 1000}};
    // Two plain strings in braces make a JSON array here, not a key with its value.
    p["imagePath"] = {"images/particles/cloud1.png", "images/particles/cloud2.png"};
    p["imageWidth"] = 37;
    p["imageHeight"] = 28;
  } else if (effect == "stars" || effect == "stars_copy") {
    p = {{"weight", 0.01},       {"velocityStart", 10},    {"velocityVariation", 10},
         {"velocityChange", 0},  {"directionVariation", 360}, {"autoOrientation", false},
         {"rotationVariation", 360}, {"rotationChange", 90}, {"alphaStart", 0.75},
         {"fadeOutSpeed", -0.4}, {"fadeOutDelay", 200},    {"scaleStart", 0.2},
         {"scaleVariation", 0.2}, {"scaleInSpeed", 0.1},   {"scaleMax", 1},
         {"emissionShape", 2},   {"emissionRadius", 15},   {"killOutsideScreen", true},
         {"lifeTime", 3000},     {"blendMode", "add"}};
    // The image size is the only difference between the two star sets.
    double size = effect == "stars" ? 62 : 31;
    p["imageWidth"] = size;
    p["imageHeight"] = size;
  } else if (effect == "progress_stars") {
    p = {{"weight", 0},          {"velocityStart", 10},    {"velocityVariation", 5},
         {"velocityChange", 0},  {"directionVariation", 90}, {"autoOrientation", false},
         {"rotationVariation", 360}, {"rotationChange", 90}, {"alphaStart", 1},
         {"fadeOutSpeed", -0.6}, {"fadeOutDelay", 300},    {"scaleStart", 0.2},
         {"scaleVariation", 0.2}, {"scaleInSpeed", 0.1},   {"scaleMax", 1},
         {"emissionShape", 3},   {"emissionRadius", 10},   {"killOutsideScreen", true},
         {"lifeTime", 3000},     {"blendMode", "add"}};
    p["imageWidth"] = 31;
    p["imageHeight"] = 31;
  } else if (effect == "winning_stars") {
    // The emission radius follows the screen: half its width, so 240 at a width of 480.
    p = {{"weight", 0},          {"velocityStart", 0},     {"velocityVariation", 2},
         {"velocityChange", 0},  {"directionVariation", 360}, {"autoOrientation", false},
         {"rotationVariation", 360}, {"rotationChange", 10}, {"alphaStart", 0.2},
         {"fadeInSpeed", 0.5},   {"fadeOutSpeed", -0.2},   {"fadeOutDelay", 1000},
         {"scaleStart", 0.1},    {"scaleVariation", 0.2},  {"scaleInSpeed", 0.1},
         {"scaleMax", 2},        {"emissionShape", 3},     {"emissionRadius", s.screen_width / 2},
         {"killOutsideScreen", true}, {"lifeTime", 10000}, {"blendMode", "add"}};
    p["imageWidth"] = 93;
    p["imageHeight"] = 93;
  } else {
    return json::object();
  }
  if (effect != "dust")
    p["imagePath"] = {"images/medals/medals_particles_1.png", "images/medals/medals_particles_2.png"};
  p["drawArea"] = s.draw_area;
  return p;
}

Emitter dust(const std::optional<Options>& o) { return run(Kind::Dust, o); }
Emitter stars(const std::optional<Options>& o) { return run(Kind::Stars, o); }
Emitter stars_copy(const std::optional<Options>& o) { return run(Kind::StarsCopy, o); }
Emitter progress_stars(const std::optional<Options>& o) { return run(Kind::Progress, o); }
Emitter winning_stars(const std::optional<Options>& o) { return run(Kind::Winning, o); }

// ---- the engine's package -----------------------------------------------------------------

namespace ep = engine::particles;

// The methods from here on pass straight to the engine, which finds types and emitters by name;
// they keep no state of their own.
void EnginePackage::create_type(const std::string& name, const json& properties) {
  ep::create_type(name, properties);
}
void EnginePackage::set_type_property(const std::string& name, const std::string& property,
                                      const json& value) {
  ep::set_type_property(name, property, value);
}
void EnginePackage::delete_type(const std::string& name) { ep::delete_type(name); }
Emitter EnginePackage::create_emitter(const std::string& name, double x, double y,
                                      double direction, bool flag, bool loop) {
  return ep::create_emitter(name, x, y, direction, flag, loop);
}
Emitter EnginePackage::get_emitter(const std::string& name) { return ep::find_emitter(name); }
void EnginePackage::attach(const std::string& emitter, const std::string& type, double rate,
                           double duration, double delay) {
  ep::attach(emitter, type, rate, duration, delay);
}
void EnginePackage::set_emission_rate(const std::string& emitter, const std::string& type,
                                      double rate) {
  ep::set_emission_rate(emitter, type, rate);
}
void EnginePackage::start(const std::string& emitter, bool one_shot) {
  ep::start(emitter, one_shot);
}
bool EnginePackage::is_active(const std::string& emitter) { return ep::is_active(emitter); }
void EnginePackage::stop(const std::string& emitter) { ep::stop(emitter); }
void EnginePackage::clear(const std::string& emitter) { ep::clear(emitter); }
void EnginePackage::delete_emitter(const std::string& emitter) { ep::delete_emitter(emitter); }
void EnginePackage::follow(const std::string& emitter, const Emitter& target, double dx,
                           double dy) {
  // A null target becomes an empty handle, spelled out so that both arms have the same type.
  ep::follow(emitter, target ? engine::Handle<engine::DisplayObject>(target)
                             : engine::Handle<engine::DisplayObject>(),
             dx, dy);
}
void EnginePackage::start_auto_update() { ep::start_auto_update(); }

}  // namespace runtime::lib_particles
