#include "runtime/lib_particles.h"

#include "engine/core/engine.h"

namespace runtime::lib_particles {

namespace {

struct Slot {
  std::shared_ptr<ParticlePackage> pkg;
  bool loaded = false;
  json draw_area;  // taken when the module loads
  double screen_width = 480;
};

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
      s.pkg = std::make_shared<StandInPackage>();
      s.pkg->start_auto_update();
    }
  }
  return s;
}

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

Emitter run(Kind kind, const std::optional<Options>& given) {
  Options o = given.value_or(Options{});
  const EffectDef& d = def_of(kind);
  ParticlePackage& pkg = package();
  if (o.destroy) {
    if (pkg.get_emitter(d.emitter)) {
      pkg.stop(d.emitter);
      pkg.clear(d.emitter);
      pkg.delete_emitter(d.emitter);
      pkg.delete_type(d.type);
    }
    return nullptr;
  }
  bool stars_like = kind == Kind::Stars || kind == Kind::StarsCopy;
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
  if (kind != Kind::Winning && o.properties.is_object())
    for (const auto& [k, v] : o.properties.items()) pkg.set_type_property(d.type, k, v);
  switch (kind) {
    case Kind::Stars:
    case Kind::StarsCopy:
      pkg.follow(d.emitter, o.target, o.target_offset_x, o.target_offset_y);
      if (o.play && !pkg.is_active(d.emitter)) {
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
      if (o.play && !pkg.is_active(d.emitter)) pkg.start(d.emitter, true);
      break;
  }
  return e;
}

}  // namespace

ParticlePackage& package() { return *slot().pkg; }

void set_package(std::shared_ptr<ParticlePackage> p) {
  auto& s = engine::engine().service<Slot>();
  s.pkg = std::move(p);
  slot();
}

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

// ---- the stand-in package ------------------------------------------------------------------

void StandInPackage::create_type(const std::string& name, const json& properties) {
  types[name] = properties;
}
void StandInPackage::set_type_property(const std::string& name, const std::string& property,
                                       const json& value) {
  if (auto it = types.find(name); it != types.end()) it->second[property] = value;
}
void StandInPackage::delete_type(const std::string& name) { types.erase(name); }

Emitter StandInPackage::create_emitter(const std::string& name, double x, double y,
                                       double direction, bool, bool loop) {
  auto g = engine::display::new_group(nullptr);
  g->name = name;
  g->set_position(x, y);
  g->set_rotation(direction);
  EmitterState st;
  st.obj = g;
  st.loop = loop;
  emitters[name] = std::move(st);
  return g;
}

Emitter StandInPackage::get_emitter(const std::string& name) {
  auto it = emitters.find(name);
  if (it == emitters.end()) return nullptr;
  if (!it->second.obj || it->second.obj->is_removed()) {
    // Its scene took it off the display: the emitter is gone.
    emitters.erase(it);
    return nullptr;
  }
  return it->second.obj;
}

void StandInPackage::attach(const std::string& emitter, const std::string& type, double rate,
                            double duration, double delay) {
  if (auto it = emitters.find(emitter); it != emitters.end())
    it->second.attached.push_back({type, rate, duration, delay});
}

void StandInPackage::set_emission_rate(const std::string& emitter, const std::string& type,
                                       double rate) {
  if (auto it = emitters.find(emitter); it != emitters.end())
    for (auto& a : it->second.attached)
      if (a.type == type) a.rate = rate;
}

void StandInPackage::start(const std::string& emitter, bool one_shot) {
  if (auto it = emitters.find(emitter); it != emitters.end()) {
    it->second.started = true;
    it->second.one_shot = one_shot;
    it->second.started_ms = engine::engine().now_ms();
    ++it->second.starts;
  }
}

bool StandInPackage::is_active(const std::string& emitter) {
  auto it = emitters.find(emitter);
  if (it == emitters.end() || !it->second.started) return false;
  const EmitterState& e = it->second;
  if (e.loop && !e.one_shot) return true;
  double end = 0;
  for (const auto& a : e.attached) end = std::max(end, a.delay + a.duration);
  return engine::engine().now_ms() < e.started_ms + end;
}

void StandInPackage::stop(const std::string& emitter) {
  if (auto it = emitters.find(emitter); it != emitters.end()) it->second.started = false;
}
void StandInPackage::clear(const std::string&) {}
void StandInPackage::delete_emitter(const std::string& emitter) {
  auto it = emitters.find(emitter);
  if (it == emitters.end()) return;
  if (it->second.obj) it->second.obj->remove_self();
  emitters.erase(it);
}

void StandInPackage::follow(const std::string& emitter, const Emitter& target, double dx,
                            double dy) {
  auto it = emitters.find(emitter);
  if (it == emitters.end()) return;
  it->second.target = target;
  it->second.following = target != nullptr;
  it->second.dx = dx;
  it->second.dy = dy;
}

void StandInPackage::start_auto_update() {
  if (auto_update) return;
  auto_update = true;
  std::weak_ptr<bool> alive = alive_;
  engine::engine().add_phase_hook(engine::Phase::Particles, [this, alive](const engine::FrameInfo&) {
    if (alive.lock()) update();
  });
}

void StandInPackage::update() {
  for (auto& [name, e] : emitters) {
    if (!e.following || !e.obj) continue;
    auto t = e.target.lock();
    if (!t || t->is_removed()) continue;
    engine::Vec2 c = t->local_to_content(0, 0);
    c.x += e.dx;
    c.y += e.dy;
    if (auto p = e.obj->parent_ptr()) {
      if (auto l = p->content_to_local(c.x, c.y)) {
        // content_to_local gives the parent's own space; children sit in its child space.
        e.obj->set_position(l->x, l->y);
      }
    }
  }
}

}  // namespace runtime::lib_particles
