/*
 * Keeps named particle types and emitters in one Package, held as an engine service, and turns
 * them into moving images. A caller attaches types to an emitter and calls start(); each update()
 * then follows targets, moves live particles and lets advance() work out how many new ones are
 * due, which emit() creates. Attachments name their type by string and look it up at emission, so
 * a type may be created, replaced or deleted independently of them. Images belong to the display
 * tree and are only watched from here, so records whose image, group or emitter has gone are
 * dropped along the way.
 */
#include "engine/particles/particles.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/display/display.h"

namespace engine::particles {

namespace {

using json = nlohmann::json;
constexpr double kDeg = std::numbers::pi / 180.0;

// Gives nothing for non-numbers and for non-finite values, so a NaN can't enter the property sets
// through JSON and spread into positions.
std::optional<double> number(const json& v) {
  if (!v.is_number()) return std::nullopt;
  double d = v.get<double>();
  return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

// Shared between the types map and the particles made from it. An edit through set_type_property()
// therefore reaches live particles, while create_type() under the same name installs a new record
// and leaves them on the old one.
struct TypeRec {
  ParticleProps props;
  Handle<Group> group;
};

// Position and velocity are in the space of the group, rotation in degrees, age in milliseconds.
// The weak pointers let the display tree drop the image or group at any time; update() then
// discards the particle.
struct Particle {
  std::weak_ptr<Image> image;
  std::shared_ptr<TypeRec> type;
  std::weak_ptr<Group> group;
  double x = 0, y = 0, vx = 0, vy = 0;
  double alpha = 1, scale = 1, rotation = 0, age = 0;
};

// Times are in milliseconds on the clock that update() receives. A new attachment begins as done,
// so one added to a running emitter emits nothing until the next start().
struct Attachment {
  std::string type;
  double rate = 0, duration = 0, delay = 0;
  double cycle_start = 0;  // when the current emission begins (after the delay)
  long emitted = 0;        // in the current cycle
  bool done = true;
};

// The handle doesn't keep the emitter in the tree; when it comes up empty, rec() or update()
// removes the particles' images and erases the record.
struct EmitterRec {
  Handle<Emitter> emitter;
  bool loop = false;
  bool active = false;
  bool one_shot = false;
  std::vector<Attachment> attachments;
  std::vector<Particle> particles;
  Handle<DisplayObject> target;
  bool following = false;
  double dx = 0, dy = 0;
};

// Children's space of a group <- content space, and back.
struct GroupSpace {
  Affine to_content;
  Affine from_content;
};

// Gives nothing when the combined transform can't be inverted, as with a group scaled to 0;
// callers then skip the work that needs it.
std::optional<GroupSpace> space_of(const Group& g) {
  Affine m = g.world_transform() * g.child_transform();
  auto inv = m.inverse();
  if (!inv) return std::nullopt;
  return GroupSpace{m, *inv};
}

void remove_image(const Particle& p) {
  if (auto img = p.image.lock()) img->remove_self();
}

// The hook's callback holds a reference to this object, so the destructor has to remove it before
// the object goes away.
struct Package {
  Package() : engine_(&Engine::get()) {}
  ~Package() {
    if (hook_) engine_->remove_phase_hook(hook_);
  }
  Engine* engine_;
  std::unordered_map<std::string, std::shared_ptr<TypeRec>> types;
  std::map<std::string, EmitterRec> emitters;
  uint64_t hook_ = 0;

  // Most public calls look emitters up here, so a name whose emitter has left the tree acts as
  // unknown even before the next update(). The pointer holds only until that entry is erased.
  EmitterRec* rec(const std::string& name) {
    auto it = emitters.find(name);
    if (it == emitters.end()) return nullptr;
    if (!it->second.emitter) {  // the emitter left the tree: so do its particles
      for (auto& p : it->second.particles) remove_image(p);
      emitters.erase(it);
      return nullptr;
    }
    return &it->second;
  }
  void update(double now, double dt);
  void emit(EmitterRec& r, Attachment& a, long count);
  void advance(EmitterRec& r, double now);
};

Package& package() { return Engine::get().service<Package>(); }

double unit() { return Engine::get().random().unit(); }

// Creates count particles at the emitter's present place. When the type, a usable group or an
// invertible transform is lacking it creates none, and advance() still counts them as emitted, so
// they aren't made up later.
void Package::emit(EmitterRec& r, Attachment& a, long count) {
  auto tit = types.find(a.type);
  if (tit == types.end() || count <= 0) return;
  auto em = r.emitter.get();
  if (!em) return;
  std::shared_ptr<TypeRec> type = tit->second;
  const ParticleProps& pp = type->props;
  // A type group that is unset or gone falls back to the emitter's parent.
  std::shared_ptr<Group> group = type->group.get();
  if (!group) group = em->parent_ptr();
  if (!group || group->is_removed()) return;
  auto space = space_of(*group);
  if (!space) return;
  // The emitter and the drawing group may sit under different parents, so its origin and a point
  // one unit above it go through content space into the group's space. Their difference gives the
  // direction there, including any rotation of the parents.
  Vec2 c0 = em->local_to_content(0, 0);
  Vec2 c1 = em->local_to_content(0, -1);
  Vec2 p0 = space->from_content.apply(c0);
  Vec2 p1 = space->from_content.apply(c1);
  // With y growing downwards, a difference of (1, 0) gives atan2(1, 0), or 90 degrees, and (0, -1)
  // gives 0, straight up.
  double base = std::atan2(p1.x - p0.x, -(p1.y - p0.y));  // radians clockwise from up
  for (long i = 0; i < count; ++i) {
    Particle p;
    p.type = type;
    p.group = group;
    // The spread is centred: a variation of 60 turns the direction by -30 to +30 degrees.
    // Velocity, alpha and scale variations only add to their start value.
    double dir = base + (unit() - 0.5) * pp.direction_variation * kDeg;
    double speed = pp.velocity_start + unit() * pp.velocity_variation;
    p.vx = std::sin(dir) * speed;
    p.vy = -std::cos(dir) * speed;
    double ox = 0, oy = 0;
    double radius = pp.emission_radius;
    switch (pp.emission_shape) {
      case EmissionShape::Point:
        break;
      case EmissionShape::Line: {
        double t = (unit() * 2 - 1) * radius;  // across the direction
        // (cos, sin) of base is at right angles to the motion (sin, -cos). It uses base rather
        // than dir, so the spread doesn't tilt the line.
        ox = std::cos(base) * t;
        oy = std::sin(base) * t;
        break;
      }
      case EmissionShape::Ring:
      case EmissionShape::Disc: {
        double ang = unit() * 2 * std::numbers::pi;
        // The square root spreads particles evenly over the disc's area: a draw of 0.25 gives half
        // the radius, and the circle of half the radius holds a quarter of the area. Without it
        // they would crowd the centre.
        double d = pp.emission_shape == EmissionShape::Ring ? radius : radius * std::sqrt(unit());
        ox = std::cos(ang) * d;
        oy = std::sin(ang) * d;
        break;
      }
    }
    p.x = p0.x + ox;
    p.y = p0.y + oy;
    p.alpha = std::clamp(pp.alpha_start + unit() * pp.alpha_variation, 0.0, 1.0);
    p.scale = pp.scale_start + unit() * pp.scale_variation;
    p.rotation = pp.rotation_start + (unit() - 0.5) * pp.rotation_variation;
    // Replaces the start rotation and its variation; a particle without speed has no direction to
    // follow and keeps them.
    if (pp.auto_orientation && speed != 0) p.rotation = std::atan2(p.vx, -p.vy) / kDeg;
    std::string file;
    if (!pp.image_paths.empty())
      file = pp.image_paths[static_cast<size_t>(unit() * pp.image_paths.size()) %
                            pp.image_paths.size()];
    auto img = display::new_image(group.get(), file, pp.image_width, pp.image_height);
    img->name = "particle";
    img->set_blend_mode(pp.blend_mode);
    if (pp.color[0] != 1 || pp.color[1] != 1 || pp.color[2] != 1)
      img->set_fill_color(pp.color[0], pp.color[1], pp.color[2]);
    img->set_position(p.x, p.y);
    img->set_rotation(p.rotation);
    img->set_scale(p.scale, p.scale);
    img->set_alpha(p.alpha);
    p.image = img;
    r.particles.push_back(std::move(p));
  }
}

// Emits what is due by now and moves the emission program on.
void Package::advance(EmitterRec& r, double now) {
  // Each attachment runs its own cycle, and the emitter stays active until the last one is done.
  if (!r.active) return;
  bool any = false;
  for (Attachment& a : r.attachments) {
    // A loop whose cycle takes no time emits once per update rather than for ever.
    for (int guard = 0; !a.done && now >= a.cycle_start && guard < 4; ++guard) {
      // Here the rate is a plain count: 12.4 emits 12 at once and the duration is ignored. It also
      // ends the attachment on an emitter set to loop.
      if (r.one_shot) {
        emit(r, a, std::lround(std::max(0.0, a.rate)));
        a.done = true;
        break;
      }
      double elapsed = now - a.cycle_start;
      // The particles of a full cycle, rounded up: rate 5 for 500 ms gives 2.5, so 3. The small
      // subtraction keeps a product that lands a hair above a whole number from gaining an extra
      // particle.
      long total = a.rate > 0 ? static_cast<long>(std::ceil(a.rate * a.duration / 1000 - 1e-9)) : 0;
      // The first particle is due as the cycle begins. At rate 10 for 1000 ms, 1 is due at 0 ms, 3
      // at 250 ms, and no more than 10 in all; past the end the full total is due, so a late
      // update still completes the cycle.
      long due = elapsed >= a.duration
                     ? total
                     : std::min(total, static_cast<long>(std::floor(a.rate * elapsed / 1000)) + 1);
      // Without a duration the formula gives 0, so a positive rate emits a single particle per
      // cycle.
      if (a.rate > 0 && a.duration <= 0) due = total = 1;
      // The count can be negative after the rate was lowered in mid-cycle; emit() ignores it, and
      // the max below keeps emitted from falling, so nothing is emitted twice.
      emit(r, a, due - a.emitted);
      a.emitted = std::max(a.emitted, due);
      if (elapsed < a.duration) break;
      if (!r.loop) {
        a.done = true;
        break;
      }
      // The next cycle is set from the previous start, not from now, so late frames cause no
      // drift: start 1000, duration 500 and delay 100 give 1600. The minimum of 1 ms makes the
      // start move on even when both are 0.
      a.cycle_start += std::max(a.duration + a.delay, 1.0);
      a.emitted = 0;
    }
    if (!a.done) any = true;
  }
  if (!any) r.active = false;
}

// For each emitter the order is follow, move, emit, so a new particle is shown at its starting
// point and first moves in the next update.
void Package::update(double now, double dt_ms) {
  // A step counts for at most 100 ms of motion and ageing, so a 2 s pause doesn't fling particles
  // away. Emission goes by now instead and does catch up.
  double dt = std::clamp(dt_ms, 0.0, 100.0) / 1000.0;
  const Screen& scr = screen();
  Bounds screen_box =
      Bounds::of(scr.origin_x, scr.origin_y, scr.actual_content_width, scr.actual_content_height);
  // Group transforms are worked out once per update, when first needed, and shared by all
  // emitters; an empty result is kept too.
  std::unordered_map<const Group*, std::optional<GroupSpace>> spaces;
  for (auto it = emitters.begin(); it != emitters.end();) {
    EmitterRec& r = it->second;
    auto em = r.emitter.get();
    if (!em) {
      for (auto& p : r.particles) remove_image(p);
      it = emitters.erase(it);
      continue;
    }
    // Follow the target before emitting, so particles leave from where it is now.
    if (r.following) {
      if (auto t = r.target.get()) {
        // The offset is added in content space, so dx and dy keep their meaning whatever the
        // rotation or scale of the emitter's parent.
        Vec2 c = t->local_to_content(0, 0);
        c.x += r.dx;
        c.y += r.dy;
        if (auto parent = em->parent_ptr()) {
          if (auto s = space_of(*parent)) {
            Vec2 l = s->from_content.apply(c);
            em->set_position(l.x, l.y);
          }
        }
      } else {
        // When the target is gone, following ends for good and the emitter stays at its last
        // position.
        r.following = false;
        r.target.reset();
      }
    }
    // Move the live particles.
    std::erase_if(r.particles, [&](Particle& p) {
      auto img = p.image.lock();
      auto group = p.group.lock();
      if (!img || img->is_removed() || !group || group->is_removed()) return true;
      // Read anew each update, so changes to weight, life time or fade speeds act on live
      // particles; start values and variations matter only in emit().
      const ParticleProps& pp = p.type->props;
      p.age += dt * 1000;
      bool dead = p.age >= pp.life_time;
      // Scales the velocity so that its direction stays: speed 100 with a change of -50 over 0.02
      // s becomes 99, a factor of 0.99. Speed stops at 0 instead of reversing, and the sp test
      // avoids dividing by zero.
      if (pp.velocity_change != 0) {
        double sp = std::hypot(p.vx, p.vy);
        if (sp > 0) {
          double ns = std::max(0.0, sp + pp.velocity_change * dt);
          p.vx *= ns / sp;
          p.vy *= ns / sp;
        }
      }
      // The pull is added before the position moves. A weight of 1 adds 5.88 units per second over
      // a 0.02 s step.
      p.vy += pp.weight * kGravity * dt;
      p.x += p.vx * dt;
      p.y += p.vy * dt;
      // Once its delay has passed, fading out replaces fading in. Only a negative speed can kill,
      // so a particle at alpha 0 that is set to rise survives.
      bool fading_out = pp.fade_out_speed != 0 && p.age >= pp.fade_out_delay;
      if (fading_out) {
        p.alpha += pp.fade_out_speed * dt;
        if (p.alpha <= 0 && pp.fade_out_speed < 0) dead = true;
      } else if (pp.fade_in_speed != 0) {
        p.alpha = std::min(pp.alpha_max, p.alpha + pp.fade_in_speed * dt);
      }
      if (pp.scale_out_speed != 0 && p.age >= pp.scale_out_delay) {
        p.scale += pp.scale_out_speed * dt;
        if (p.scale <= 0 && pp.scale_out_speed < 0) dead = true;
      } else if (pp.scale_in_speed != 0) {
        p.scale += pp.scale_in_speed * dt;
        if (pp.scale_max > 0) p.scale = std::min(p.scale, pp.scale_max);
      }
      if (pp.auto_orientation && (p.vx != 0 || p.vy != 0))
        p.rotation = std::atan2(p.vx, -p.vy) / kDeg;
      else
        p.rotation += pp.rotation_change * dt;
      // Particles live in their group's space, so the position is taken to content coordinates
      // before the test. A draw area takes precedence over the screen, and when the group's
      // transform has no inverse the test is skipped.
      if (!dead && (pp.draw_area || pp.kill_outside_screen)) {
        auto sit = spaces.find(group.get());
        if (sit == spaces.end()) sit = spaces.emplace(group.get(), space_of(*group)).first;
        if (sit->second) {
          Vec2 c = sit->second->to_content.apply({p.x, p.y});
          Bounds area = pp.draw_area ? *pp.draw_area : screen_box;
          // Half the longer side at the particle's scale: an image of 40 by 20 at scale 2 may go
          // 40 units past the edge.
          double margin = std::max(img->width(), img->height()) * std::abs(p.scale) / 2;
          if (c.x < area.x_min - margin || c.x > area.x_max + margin || c.y < area.y_min - margin ||
              c.y > area.y_max + margin)
            dead = true;
        }
      }
      if (dead) {
        img->remove_self();
        return true;
      }
      img->set_position(p.x, p.y);
      img->set_rotation(p.rotation);
      img->set_scale(p.scale, p.scale);
      // Only the value shown is limited to 0 to 1; p.alpha itself may rise above 1 when alpha_max
      // allows it, and then takes longer to fade.
      img->set_alpha(std::clamp(p.alpha, 0.0, 1.0));
      return false;
    });
    advance(r, now);
    ++it;
  }
}

bool set_number(double& field, const json& v) {
  auto n = number(v);
  if (!n) return false;
  field = *n;
  return true;
}

bool set_bool(bool& field, const json& v) {
  if (!v.is_boolean()) return false;
  field = v.get<bool>();
  return true;
}

}  // namespace

// Each branch checks the whole value before it writes to p, so a list that is bad halfway leaves
// the old value untouched.
bool set_property(ParticleProps& p, std::string_view name, const json& v) {
  struct NumberField {
    const char* name;
    double ParticleProps::*field;
  };
  static const NumberField numbers[] = {
      {"imageWidth", &ParticleProps::image_width},
      {"imageHeight", &ParticleProps::image_height},
      {"velocityStart", &ParticleProps::velocity_start},
      {"velocityVariation", &ParticleProps::velocity_variation},
      {"velocityChange", &ParticleProps::velocity_change},
      {"directionVariation", &ParticleProps::direction_variation},
      {"weight", &ParticleProps::weight},
      {"alphaStart", &ParticleProps::alpha_start},
      {"alphaVariation", &ParticleProps::alpha_variation},
      {"alphaMax", &ParticleProps::alpha_max},
      {"fadeInSpeed", &ParticleProps::fade_in_speed},
      {"fadeOutDelay", &ParticleProps::fade_out_delay},
      {"fadeOutSpeed", &ParticleProps::fade_out_speed},
      {"scaleStart", &ParticleProps::scale_start},
      {"scaleVariation", &ParticleProps::scale_variation},
      {"scaleInSpeed", &ParticleProps::scale_in_speed},
      {"scaleMax", &ParticleProps::scale_max},
      {"scaleOutDelay", &ParticleProps::scale_out_delay},
      {"scaleOutSpeed", &ParticleProps::scale_out_speed},
      {"rotationStart", &ParticleProps::rotation_start},
      {"rotationVariation", &ParticleProps::rotation_variation},
      {"rotationChange", &ParticleProps::rotation_change},
      {"emissionRadius", &ParticleProps::emission_radius},
      {"lifeTime", &ParticleProps::life_time},
  };
  for (const auto& f : numbers)
    if (name == f.name) return set_number(p.*(f.field), v);
  if (name == "autoOrientation") return set_bool(p.auto_orientation, v);
  if (name == "killOutsideScreen") return set_bool(p.kill_outside_screen, v);
  if (name == "emissionShape") {
    auto n = number(v);
    // Only the whole numbers 0 to 3 match an enumerator, so 1.5 or 4 is refused before the cast.
    if (!n || *n < 0 || *n > 3 || *n != std::floor(*n)) return false;
    p.emission_shape = static_cast<EmissionShape>(static_cast<int>(*n));
    return true;
  }
  if (name == "imagePath") {
    std::vector<std::string> files;
    if (v.is_string()) {
      files.push_back(v.get<std::string>());
    } else if (v.is_array() && !v.empty()) {
      for (const auto& f : v) {
        if (!f.is_string()) return false;
        files.push_back(f.get<std::string>());
      }
    } else {
      return false;
    }
    p.image_paths = std::move(files);
    return true;
  }
  if (name == "drawArea") {
    if (!v.is_array() || v.size() != 4) return false;
    double e[4];
    for (int i = 0; i < 4; ++i) {
      auto n = number(v[i]);
      if (!n) return false;
      e[i] = *n;
    }
    // Edges must be in order, but equal ones pass.
    if (e[2] < e[0] || e[3] < e[1]) return false;
    Bounds b;
    b.add(Vec2{e[0], e[1]});
    b.add(Vec2{e[2], e[3]});
    p.draw_area = b;
    return true;
  }
  if (name == "blendMode") {
    if (!v.is_string()) return false;
    auto m = blend_mode_from_name(v.get<std::string>());
    if (!m) return false;
    p.blend_mode = *m;
    return true;
  }
  if (name == "colorStart") {
    if (!v.is_array() || v.size() < 3) return false;
    double c[3];
    for (int i = 0; i < 3; ++i) {
      auto n = number(v[i]);
      if (!n) return false;
      // 51 becomes 0.2, and values outside 0 to 255 are limited rather than refused. Entries after
      // the third are ignored.
      c[i] = std::clamp(*n / 255.0, 0.0, 1.0);
    }
    std::copy(c, c + 3, p.color);
    return true;
  }
  return false;
}

// A bad entry doesn't stop the rest: it is logged and its property keeps the default. Anything but
// an object gives all defaults.
ParticleProps props_from_json(const json& set) {
  ParticleProps p;
  if (!set.is_object()) return p;
  for (auto it = set.begin(); it != set.end(); ++it)
    if (!set_property(p, it.key(), it.value()))
      log_line("particles: property \"" + it.key() + "\" is unknown or has a wrong value");
  return p;
}

Emitter::Emitter(std::string name, bool visible_flag) : DisplayObject(DisplayKind::Custom) {
  this->name = std::move(name);
  set_visible(visible_flag);
}

// ---- particle types ----

bool create_type(const std::string& name, const ParticleProps& props) {
  auto t = std::make_shared<TypeRec>();
  t->props = props;
  package().types[name] = std::move(t);
  return true;
}

bool create_type(const std::string& name, const json& props) {
  if (!props.is_object()) return false;
  return create_type(name, props_from_json(props));
}

bool type_exists(const std::string& name) { return package().types.count(name) > 0; }

bool set_type_property(const std::string& name, std::string_view property, const json& value) {
  auto& types = package().types;
  auto it = types.find(name);
  return it != types.end() && set_property(it->second->props, property, value);
}

// Applies to particles emitted from now on; live ones keep the group they were created in.
bool set_type_group(const std::string& name, Handle<Group> group) {
  auto& types = package().types;
  auto it = types.find(name);
  if (it == types.end()) return false;
  it->second->group = std::move(group);
  return true;
}

std::optional<ParticleProps> type_props(const std::string& name) {
  auto& types = package().types;
  auto it = types.find(name);
  if (it == types.end()) return std::nullopt;
  return it->second->props;
}

// Attachments stay and refer to the name, so creating the type again lets a running emitter resume
// with it.
bool delete_type(const std::string& name) { return package().types.erase(name) > 0; }

// ---- emitters ----

std::shared_ptr<Emitter> create_emitter(const std::string& name, double x, double y,
                                        double direction, bool visible, bool loop, Group* parent) {
  Package& pk = package();
  // Must come before the new record is stored: overwriting the old one would leave its images and
  // emitter in the tree with nothing to update them.
  delete_emitter(name);
  auto em = display::adopt(parent, std::make_shared<Emitter>(name, visible));
  em->set_position(x, y);
  em->set_rotation(direction);
  EmitterRec r;
  r.emitter = em;
  r.loop = loop;
  pk.emitters[name] = std::move(r);
  return em;
}

std::shared_ptr<Emitter> find_emitter(const std::string& name) {
  EmitterRec* r = package().rec(name);
  return r ? r->emitter.get() : nullptr;
}

bool attach(const std::string& emitter, const std::string& type, double rate, double duration_ms,
            double delay_ms) {
  EmitterRec* r = package().rec(emitter);
  if (!r || !std::isfinite(rate) || !std::isfinite(duration_ms) || !std::isfinite(delay_ms))
    return false;
  auto it = std::find_if(r->attachments.begin(), r->attachments.end(),
                         [&](const Attachment& a) { return a.type == type; });
  // An attachment that already exists keeps its cycle start, emitted count and done flag, so new
  // values take effect within the running cycle.
  if (it == r->attachments.end()) it = r->attachments.insert(r->attachments.end(), Attachment{});
  it->type = type;
  it->rate = std::max(0.0, rate);
  it->duration = std::max(0.0, duration_ms);
  it->delay = std::max(0.0, delay_ms);
  return true;
}

// The new rate counts as if it had held since the cycle began. Going from 10 to 20 at 500 ms of a
// 1000 ms cycle raises the number due from 6 to 11, so the next emission brings 5 at once.
bool set_emission_rate(const std::string& emitter, const std::string& type, double rate) {
  EmitterRec* r = package().rec(emitter);
  if (!r || !std::isfinite(rate)) return false;
  for (auto& a : r->attachments)
    if (a.type == type) {
      a.rate = std::max(0.0, rate);
      return true;
    }
  return false;
}

// Restarts every attachment from its delay, even when already running, and leaves live particles
// alone. With nothing attached it returns true but the emitter stays inactive.
bool start(const std::string& emitter, bool one_shot) {
  EmitterRec* r = package().rec(emitter);
  if (!r) return false;
  Engine& eng = Engine::get();
  // Within a frame the frame's own time is used, the same clock the hook passes to update(), so
  // delays are measured from that frame.
  double now = eng.in_frame() ? eng.frame_time_ms() : eng.now_ms();
  r->active = !r->attachments.empty();
  r->one_shot = one_shot;
  for (auto& a : r->attachments) {
    a.cycle_start = now + a.delay;
    a.emitted = 0;
    a.done = false;
  }
  return true;
}

bool stop(const std::string& emitter) {
  EmitterRec* r = package().rec(emitter);
  if (!r) return false;
  r->active = false;
  for (auto& a : r->attachments) a.done = true;
  return true;
}

bool is_active(const std::string& emitter) {
  EmitterRec* r = package().rec(emitter);
  return r && r->active;
}

bool clear(const std::string& emitter) {
  EmitterRec* r = package().rec(emitter);
  if (!r) return false;
  auto parts = std::move(r->particles);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly.
  r->particles.clear();
  for (auto& p : parts) remove_image(p);
  return true;
}

bool delete_emitter(const std::string& emitter) {
  Package& pk = package();
  auto it = pk.emitters.find(emitter);
  if (it == pk.emitters.end()) return false;
  // The record leaves the map before anything is removed from the tree, so code reached by those
  // removals no longer finds this emitter.
  EmitterRec r = std::move(it->second);
  pk.emitters.erase(it);
  for (auto& p : r.particles) remove_image(p);
  if (auto em = r.emitter.get()) em->remove_self();
  return true;
}

bool follow(const std::string& emitter, Handle<DisplayObject> target, double dx, double dy) {
  EmitterRec* r = package().rec(emitter);
  if (!r || !std::isfinite(dx) || !std::isfinite(dy)) return false;
  // The position isn't set here but in the next update(). An empty target ends any following.
  r->following = !target.is_removed();
  r->target = std::move(target);
  r->dx = dx;
  r->dy = dy;
  return true;
}

size_t live_count(const std::string& emitter) {
  EmitterRec* r = package().rec(emitter);
  return r ? r->particles.size() : 0;
}

// Counts the records as they stand; particles whose image or emitter has gone still count until
// the next update() drops them.
size_t live_count() {
  size_t n = 0;
  for (auto& [name, r] : package().emitters) n += r.particles.size();
  return n;
}

// ---- the update ----

void update(double now_ms, double dt_ms) { package().update(now_ms, dt_ms); }

void start_auto_update() {
  Package& pk = package();
  // A second hook would run update() twice per frame and move particles at double speed; 0 stands
  // for no hook.
  if (pk.hook_) return;
  pk.hook_ = pk.engine_->add_phase_hook(
      Phase::Particles, [&pk](const FrameInfo& f) { pk.update(f.time_ms, f.delta_ms); });
}

void stop_auto_update() {
  Package& pk = package();
  if (pk.hook_) pk.engine_->remove_phase_hook(pk.hook_);
  pk.hook_ = 0;
}

bool auto_update_running() { return package().hook_ != 0; }

// Leaves the automatic update as it is: a running hook goes on and serves emitters created later.
void clean_up() {
  Package& pk = package();
  auto emitters = std::move(pk.emitters);
  pk.emitters.clear();
  for (auto& [name, r] : emitters) {
    for (auto& p : r.particles) remove_image(p);
    if (auto em = r.emitter.get()) em->remove_self();
  }
  pk.types.clear();
}

}  // namespace engine::particles
