/*
 * Assembles the police car from separate physics bodies tied by joints, and holds what happens to
 * it on the road. Control comes in through contacts, taps and timers. A floor contact sets the
 * on_ground flag kept in the CarHost, a jump clears it, and rock_hit cuts the wheel motors unless
 * the car is shielded. A shield pick starts the ShieldBar countdown, whose end calls back to
 * switch the shield off. Timers and tweens are filed by name, so that a new one can cancel its
 * predecessor, and their callbacks hold weak pointers because the car or game may be gone when
 * they run.
 */
#include "minigames/minigame_thief_car.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/particles/particles.h"
#include "minigames/minigame_helpers.h"
#include "runtime/lib_particles.h"
#include "runtime/utils.h"

namespace minigames::minigame_thief {

namespace ph = engine::physics;

namespace {

constexpr const char* kTag = "MINIGAME_THIEF";
// Works out at 0.375, so the hull's nose at x = 154 lies 57.75 units from the body origin.
constexpr double kHullScale = 0.5 * kCarScale;  // the hull polygons are stored at twice the art
constexpr double kGroundCheckMs = 75;
constexpr double kGroundGap = 35;
constexpr double kShieldMs = 3000;
constexpr double kShieldFadeMs = 250;

void debug(const std::string& message) { runtime::utils::debug_line(kTag, message); }

// At the catalogue's volume unless one is given.
runtime::sounds::Play play(const char* name, int loops = 0, std::optional<double> volume = {}) {
  auto* s = runtime::sounds::module();
  // Without a sound module the result is an empty Play and nothing sounds.
  if (!s) return {};
  return keep_play(s->play_sound(name, volume, loops));
}

// A point given about the hull's origin, in the hull's parent space.
engine::Vec2 hull_point(ph::BodyId hull, double dx, double dy) {
  // The offset is turned with the hull before it is added: at 90 degrees an offset of (3, 0)
  // becomes (0, 3). The hull's angle is in degrees, hence the conversion.
  const auto p = ph::position(hull);
  const double a = ph::angle(hull) * M_PI / 180;
  return {p.x + dx * std::cos(a) - dy * std::sin(a), p.y + dx * std::sin(a) + dy * std::cos(a)};
}

ph::FixtureDef polygon(std::vector<engine::Vec2> v, double scale) {
  for (auto& p : v) p = {p.x * scale, p.y * scale};
  return ph::polygon_fixture(std::move(v));
}

std::shared_ptr<engine::Group> as_group(engine::Group* g) {
  // A null group gives a null pointer; any other group must already be owned by a shared_ptr for
  // shared_from_this to work.
  if (!g) return nullptr;
  return std::static_pointer_cast<engine::Group>(g->shared_from_this());
}

}  // namespace

const CarDef cars_def = {"car_police_tire.png", 31, 31, -52, 23, 42, 23, "car_police.png", 167, 62};

std::string thief_image(const std::string& file) { return kFolder + file; }

// ---- the shield timer bar ----------------------------------------------------------------------

std::shared_ptr<ShieldBar> new_progress_bar(engine::Group* interface, double left, double bottom,
                                            double w) {
  auto bar = runtime::new_object_of<ShieldBar>({}, interface);
  bar->bottom = bottom;
  auto back = engine::display::new_rect(bar.get(), 240, -3, w, 6);
  back->set_fill_color(0, 0, 0);
  bar->items["background"] = back;
  auto fill = engine::display::new_rect(bar.get(), left, -2.5, w, 5);
  // Anchored at the left end, so that shrinking xScale in start() draws the right end in and
  // leaves the left one in place.
  fill->set_anchor(0, 0.5);
  fill->set_fill_color(1, 1, 1);
  bar->items["fill"] = fill;
  // Parked one bar height too low: with bottom = 320 the strip covers 320 to 326, out of view, and
  // show() lifts it to 314 to 320.
  bar->set_position(0, bottom + 6);
  bar->set_alpha(0);
  return bar;
}

void ShieldBar::show() {
  if (shown) return;
  cancel_transition();
  transition = tween_to(shared(), {{"alpha", 1}, {"y", bottom}}, 300, "inSine");
  // The flag changes as the tween starts, not when it ends, so a hide() during the rise takes
  // effect at once and turns the bar back.
  shown = true;
}

void ShieldBar::hide() {
  if (!shown) return;
  cancel_transition();
  transition = tween_to(shared(), {{"alpha", 0}, {"y", bottom + 6}}, 400, "outSine");
  shown = false;
}

void ShieldBar::start(double ms, std::function<void()> callback) {
  // The old countdown has to go first, or it would hide the bar and run its callback in the middle
  // of the new one.
  cancel_transition("drop");
  show();
  auto f = fill();
  if (!f) return;
  // A restart may find the fill half run down, so it goes back to full width before the new tween
  // begins.
  f->set_scale(1, f->y_scale());
  std::weak_ptr<ShieldBar> weak = std::static_pointer_cast<ShieldBar>(shared());
  transitions["drop"] = tween_to(f, {{"xScale", 0.0001}}, ms, "linear",
                                 [weak, callback = std::move(callback)] {
                                   auto self = weak.lock();
                                   if (!self) return;
                                   self->hide();
                                   if (callback) callback();
                                 });
}

void ShieldBar::tint(double r, double g, double b) {
  // Takes components from 0 to 255 and passes on fractions, so 189 becomes about 0.74.
  if (auto f = fill()) f->set_fill_color(r / 255, g / 255, b / 255);
}

// ---- the car -----------------------------------------------------------------------------------

CarHost* Car::host() const {
  // Null once the game is gone or when it is not a CarHost, so each use has to check the result.
  auto g = game.lock();
  return g ? dynamic_cast<CarHost*>(g.get()) : nullptr;
}

ph::BodyId Car::hull() const {
  auto g = body_group();
  return g ? ph::body_of(*g) : ph::BodyId{};
}

ph::BodyId Car::part_body(const std::string& name) const {
  // The hull is kept among the groups, not the items, so it needs its own branch.
  if (name == "body_group") return hull();
  auto o = item(name);
  return o ? ph::body_of(*o) : ph::BodyId{};
}

ph::JointId Car::joint(const std::string& wheel) const {
  // A find rather than an index, so that asking for an unknown wheel does not add an empty entry
  // to the map. Only the pivot is returned, since that is the joint with the motor.
  auto it = joints.find(wheel);
  return it == joints.end() ? ph::JointId{} : it->second.pivot;
}

std::shared_ptr<Car> create_car(runtime::GameObject& game, engine::Group* layer, int id) {
  auto car = runtime::new_object_of<Car>({}, layer);
  car->game = game.weak();
  car->params = {{"id", id}};
  car->sound_play = play("car_idle", -1, 1.0);
  const double s = kCarScale;
  const CarDef& def = cars_def;

  // The hull.
  auto hull_group = car->add_group("body_group");
  auto body = engine::display::new_image(hull_group.get(), thief_image(def.body_file), def.body_w,
                                         def.body_h);
  body->data["type"] = "car";
  car->items["body"] = body;
  hull_group->data["type"] = "car";
  ph::BodyDef hull_def;
  // Damps the hull's turning, so that a tilting impulse dies away instead of spinning the car on.
  hull_def.angular_damping = 10;
  auto sensor = [s](std::vector<engine::Vec2> v) {
    auto f = polygon(std::move(v), s);
    f.sensor = true;
    return f;
  };
  auto shell = [](std::vector<engine::Vec2> v) {
    auto f = polygon(std::move(v), kHullScale);
    f.density = 5 / 7.21;
    f.friction = 0.5;
    f.bounce = 0.5;
    // Shapes that share a negative group index never collide with each other, so the hull, the
    // wheels and the shock bases, which carry the same -1, can overlap freely.
    f.filter.group_index = -1;
    return f;
  };
  // The order counts, because on_ground_collision picks its fixture by number. The sensors use the
  // full car scale and the shell half of it: the lower sensor reaches 29.25 below the origin, the
  // shell only about 20.6 and the wheels 28.875, so the sensor just passes the tyres' lowest
  // point.
  hull_def.fixtures = {
      sensor({{-5, 39}, {5, 39}, {5, 29}, {-5, 29}}),
      sensor({{-8, -20}, {2, -20}, {2, -30}, {-8, -30}}),
      shell({{-164, 24}, {-157, -21}, {-39, -56}, {-103, 20}, {-140, 51}, {-159, 50}}),
      shell({{85, 20}, {25, -58}, {54, -51}, {137, -3}, {153, 21}, {154, 43}, {118, 55}}),
      shell({{-39, -56}, {25, -58}, {85, 20}, {49.4718, 52.0533}, {-68, 52}, {-103, 20}}),
  };
  // Placed before the body is added, because the joint anchors further down are worked out from
  // these same start coordinates.
  hull_group->set_position(kCarStartX, kCarStartY);
  ph::add_body(*hull_group, hull_def);
  std::weak_ptr<Car> weak = std::static_pointer_cast<Car>(car->shared());
  ph::add_collision_listener(*hull_group, [weak](const ph::CollisionEvent& e) {
    if (auto self = weak.lock()) self->on_ground_collision(e);
    return false;
  });
  // The fixtures' points were already multiplied by the scale, so this is for the pictures and
  // whatever else is put into the group.
  hull_group->set_scale(s, s);

  // Wheels, shock bases and their joints.
  const double wr = def.tire_w * s / 2;
  // These are the tyre centres of cars_def times the car scale: -52 gives -39, 42 gives 31.5 and
  // 23 gives 17.25. They are written out as numbers, so a new scale or new tyre centres must be
  // carried over here too.
  const engine::Vec2 wheel_at[2] = {{kCarStartX - 39, kCarStartY + 17.25},
                                    {kCarStartX + 31.5, kCarStartY + 17.25}};
  for (int i = 0; i < 2; ++i) {
    const std::string n = std::to_string(i + 1);
    // The wheels, shock bases and weights are children of the car and not of the hull group, since
    // each has its own body and must not be carried along by the hull's movement.
    auto wheel = engine::display::new_image(car.get(), thief_image(def.tire_file), 2 * wr, 2 * wr);
    wheel->set_position(wheel_at[i].x, wheel_at[i].y);
    ph::BodyDef wd;
    auto c = ph::circle_fixture(wr);
    c.density = 1;
    c.friction = 10;
    c.bounce = 0;
    c.filter.group_index = -1;
    wd.fixtures = {c};
    ph::add_body(*wheel, wd);
    car->items["wheel_" + n] = wheel;
  }
  for (int i = 0; i < 2; ++i) {
    const std::string n = std::to_string(i + 1);
    auto base = engine::display::new_rect(car.get(), wheel_at[i].x, wheel_at[i].y - 3.75, 10 * s,
                                          17 * s);
    base->set_visible(false);
    ph::BodyDef bd;
    auto f = ph::box_fixture(10 * s, 17 * s);
    f.density = 5;
    f.friction = 0;
    f.bounce = 0;
    f.filter.group_index = -1;
    bd.fixtures = {f};
    ph::add_body(*base, bd);
    car->items["shock_base_" + n] = base;
    const auto base_body = ph::body_of(*base);
    // The chain runs from hull to shock base by a piston along the vertical axis, and from shock
    // base to wheel by a pivot. The limits leave the piston 0.75 units of travel, which is all the
    // springing there is.
    auto piston = ph::add_piston_joint(car->hull(), base_body, wheel_at[i].x, wheel_at[i].y, 0, 1);
    ph::set_limits(piston, 0, 0.75);
    ph::set_limits_enabled(piston, true);
    auto wheel_body = car->part_body("wheel_" + n);
    auto pivot = ph::add_pivot_joint(base_body, wheel_body, wheel_at[i].x, wheel_at[i].y);
    ph::set_motor_enabled(pivot, true);
    // An enabled motor at speed 0 holds its wheel still with up to the set torque, so the car
    // stands until a pedal gives it a speed.
    ph::set_motor_speed(pivot, 0);
    ph::set_max_motor_torque(pivot, 50);
    car->joints["shock_base_" + n].piston = piston;
    // Filed by part name: rear_joint() and front_joint() look up "wheel_1" and "wheel_2", and
    // on_destroy goes through the same names.
    car->joints["wheel_" + n].pivot = pivot;
  }
  // The weights: each hangs from the other wheel's place.
  for (int i = 0; i < 2; ++i) {
    const std::string n = std::to_string(i + 1);
    auto weight = engine::display::new_rect(car.get(), wheel_at[i].x, wheel_at[i].y, 20 * s, 20 * s);
    weight->set_visible(false);
    ph::BodyDef bd;
    auto f = ph::box_fixture(20 * s, 20 * s);
    f.density = 2;
    f.friction = 0;
    f.bounce = 0;
    f.filter.category_bits = 1;
    // An empty mask means the weights touch nothing; they act on the car only through their mass
    // and their joints.
    f.filter.mask_bits = 0;
    bd.fixtures = {f};
    ph::add_body(*weight, bd);
    car->items["rotate_base_" + n] = weight;
    // The index is swapped, so the weight at the rear wheel turns about the front wheel's place
    // and the other way round, each on an arm of 39 + 31.5 = 70.5 units.
    const auto& at = wheel_at[1 - i];
    car->joints["rotate_base_" + n].pivot =
        ph::add_pivot_joint(car->hull(), ph::body_of(*weight), at.x, at.y);
  }
  for (int i = 1; i <= 2; ++i) {
    auto j = car->joints["rotate_base_" + std::to_string(i)].pivot;
    ph::set_limits(j, -30, 30);
    ph::set_limits_enabled(j, true);
  }

  // The roof light and its pulsing shine.
  auto lights = car->add_group("lights");
  // Moved from the car into the hull group so that the light tilts with the body. Positions in
  // there shrink with the group's scale: (7, -34) ends up at (5.25, -25.5) from the hull's origin.
  hull_group->insert(lights);
  lights->set_position(7, -34);
  car->items["light"] = engine::display::new_image(lights.get(), thief_image("police_light.png"), 18, 16);
  auto shine = engine::display::new_image(lights.get(), thief_image("police_shine.png"), 40, 40);
  shine->set_position(0, -3);
  shine->set_alpha(0);
  shine->set_blend_mode(engine::BlendMode::Add);
  car->items["shine"] = shine;
  {
    engine::TweenParams p;
    p.props = {{"xScale", 1.1}, {"yScale", 1.1}, {"alpha", 0.5}};
    p.time = 750;
    // This easing runs to the target values and back within one period, so the endless repeats
    // join without a jump.
    p.easing = "continuousLoop";
    p.iterations = -1;
    car->transitions["shine2"] = engine::engine().tweens().to(shine, std::move(p));
  }

  // The shield overlay, anchored at its right edge so that its pulse widens it over the hull.
  auto overlay = engine::display::new_image(hull_group.get(), thief_image("shield_effect_add.png"), 34, 70);
  overlay->set_anchor(1, 0.5);
  // 100 * 0.75 + 17 puts the right edge at x = 92 within the group, or 69 units ahead of the
  // origin once the group's scale is applied.
  overlay->set_position(100 * s + 17, 5 * s);
  overlay->set_alpha(0);
  overlay->set_blend_mode(engine::BlendMode::Add);
  overlay->set_fill_color(0, 1, 189.0 / 255);
  car->items["shield"] = overlay;

  // The emitter rides on the hull's tail while its particles are drawn in the world layer, so that
  // the puffs stay behind as the car drives on. Nothing is emitted until the gas pedal starts it.
  init_car_smoke_particles(true, -82, 25, hull_group.get(), layer);
  return car;
}

void Car::on_ground_collision(const ph::CollisionEvent& e) {
  if (e.phase != ph::ContactPhase::Began || e.self_element != 1 || !e.other) return;
  if (e.other->data.value("type", std::string()) != "floor") return;
  auto* h = host();
  if (!h) return;
  h->on_ground = true;
  const double floor_y = e.other->data.value("mid_y", e.other->y());
  auto& g = h->host_object();
  // Each new floor contact restarts the check, so it is made against the floor touched last.
  g.cancel_timer("check_ground");
  std::weak_ptr<Car> weak = std::static_pointer_cast<Car>(shared());
  std::weak_ptr<runtime::GameObject> weak_game = g.weak();
  g.timers["check_ground"] = engine::engine().timers().after(kGroundCheckMs, [weak, weak_game, floor_y] {
    auto self = weak.lock();
    auto game = weak_game.lock();
    if (!self || !game) return;
    game->timers.erase("check_ground");
    auto* host = self->host();
    const auto hull = self->hull();
    if (!host || !ph::is_alive(hull)) return;
    // A contact sets on_ground at once; this later look takes it back if the car merely brushed
    // the floor. With the hull at y = 160 and the floor at 200 the gap is 40, more than 35, and
    // the car counts as airborne.
    if (std::abs(ph::position(hull).y - floor_y) > kGroundGap) host->on_ground = false;
  });
}

// Does not look at on_ground itself; the pace of jumps is set by the delay in PedalUI::touch.
void Car::jump() {
  play("car_jump");
  const auto h = hull();
  if (ph::is_alive(h)) {
    // The upward push acts 4 * 0.75 = 3 units ahead of the hull's origin, measured along the
    // tilted hull.
    const auto p = hull_point(h, 4 * kCarScale, 0);
    ph::apply_linear_impulse(h, 0, -50, p.x, p.y);
  }
  if (auto* host_ = host()) host_->on_ground = false;
}

void Car::shield(bool on) {
  auto overlay = item("shield");
  std::weak_ptr<Car> weak = std::static_pointer_cast<Car>(shared());
  if (on) {
    play("power_pick");
    // A pick while the overlay fades out turns the shield on again.
    if (!shielded || shield_fading) {
      shielded = true;
      shield_fading = false;
      // Stops a running fade-out, whose completion would otherwise clear shielded under the fresh
      // shield.
      cancel_transition("shield");
      if (overlay)
        transitions["shield"] = tween_to(overlay, {{"alpha", 1}, {"xScale", 1}}, kShieldFadeMs,
                                         "linear", [weak] {
                                           auto self = weak.lock();
                                           if (!self) return;
                                           if (!runtime::sounds::play_is_current(self->shield_sound_play))
                                             self->shield_sound_play = play("car_superpower", -1);
                                           auto o = self->item("shield");
                                           if (!o) return;
                                           engine::TweenParams p;
                                           p.props = {{"alpha", 0.85}, {"xScale", 1.2}, {"yScale", 1}};
                                           p.time = 500;
                                           p.easing = "continuousLoop";
                                           p.iterations = -1;
                                           // The pulse takes over the name of the finished
                                           // fade-in, so that a single cancel of "shield" stops
                                           // whichever of the two is running.
                                           self->transitions["shield"] =
                                               engine::engine().tweens().to(o, std::move(p));
                                         });
    }
    if (auto* h = host())
      if (auto bar = h->shield_bar()) {
        bar->tint(0, 255, 189);
        // A pick during a running shield only restarts this countdown: picked at 0 and again at
        // 2000 ms, the shield begins to fade at 5000 ms.
        bar->start(kShieldMs, [weak] {
          if (auto self = weak.lock()) self->shield(false);
        });
      }
    return;
  }
  cancel_transition("shield");
  // Protection lasts through the fade: shielded is cleared only when the overlay is gone, and this
  // flag lets a pick in between revive it.
  shield_fading = true;
  if (overlay)
    transitions["shield"] = tween_to(overlay, {{"alpha", 0}}, kShieldFadeMs, "linear", [weak] {
      auto self = weak.lock();
      if (!self) return;
      self->shielded = false;
      self->shield_fading = false;
    });
  else
    shielded = false;
  if (runtime::sounds::play_is_current(shield_sound_play))
    runtime::sounds::fade_play(shield_sound_play, kShieldFadeMs);
  // The handle is dropped while the sound still fades, so that a new shield starts its own loop
  // instead of taking the dying one for current.
  shield_sound_play = {};
}

void Car::blink() {
  set_alpha(alpha() == 1 ? 0.7 : 1);
  cancel_timer("blink");
  // The count is chosen so that the last toggle lands on full alpha. From 1 the car goes to 0.7
  // and five toggles end at 1; from 0.7 it goes to 1 and four toggles end at 1 again.
  const int times = alpha() == 1 ? 4 : 5;
  std::weak_ptr<Car> weak = std::static_pointer_cast<Car>(shared());
  timers["blink"] = engine::engine().timers().schedule(
      333,
      [weak](engine::TimerEvent&) {
        if (auto self = weak.lock()) self->set_alpha(self->alpha() == 1 ? 0.7 : 1);
      },
      times);
}

void rock_hit(Car& car, Obstacle& obstacle) {
  // One obstacle can report several contacts, from different parts of the car or while it fades;
  // only the first one counts.
  if (obstacle.hit) return;
  obstacle.hit = true;
  auto target = obstacle.shared();
  if (auto hill = obstacle.hill.lock()) {
    hill->cancel_transition("fade_obstacle");
    hill->transitions["fade_obstacle"] = tween_to(target, {{"alpha", 0}}, 250);
  } else {
    obstacle.transition = tween_to(target, {{"alpha", 0}}, 250);
  }
  auto* host = car.host();
  if (host) {
    if (auto front = host->hills_front()) {
      auto bam = new_bam(host->host_object(), front.get());
      // The obstacle stands in the world layer, which sits where the front layer does.
      bam->set_position(obstacle.x(), obstacle.y() - 10);
    }
  }
  if (!car.shielded) {
    const auto rear = car.rear_joint();
    // Halves the speed and takes off another 500, never going below zero: 3000 becomes 1000, while
    // 1000 or less stops the motor. The front wheel then gets nine tenths of the result.
    const double m = std::max(0.0, (ph::is_alive(rear) ? ph::motor_speed(rear) : 0) * 0.5 - 500);
    ph::set_motor_speed(rear, m);
    ph::set_motor_speed(car.front_joint(), 0.9 * m);
    const auto h = car.hull();
    if (ph::is_alive(h)) {
      // About 0.316. At a forward speed of 100 the push is (-30 - 25) * 0.316, about -17.4, so it
      // grows with speed but is there even at a standstill. It acts near the nose, with a slight
      // downward part.
      const double k = std::pow(kCarScale, 4);
      const double vx = ph::linear_velocity(h).x;
      const auto p = hull_point(h, 50 * kCarScale, 10 * kCarScale);
      ph::apply_linear_impulse(h, (-vx * 0.3 - 25) * k, 5 * k, p.x, p.y);
    }
    car.blink();
  }
  const int n = static_cast<int>(engine::engine().random().range(1, 5));
  play(("car_hit_0" + std::to_string(n)).c_str());
}

std::shared_ptr<engine::Sprite> new_bam(runtime::GameObject& game, engine::Group* group) {
  std::vector<engine::SheetFrame> frames;
  // The frames stand in one column, 95 units square and 99 apart: the last starts at y = 596 and
  // ends at 691, the height of the sheet.
  for (int k = 0; k < 7; ++k) frames.push_back({2, 2 + 99.0 * k, 95, 95});
  auto sheet = engine::ImageSheet::frames(thief_image("bam_bam.png"), frames, 97, 691);
  engine::SpriteSequence seq;
  seq.name = "bam";
  seq.start = 1;
  seq.count = 7;
  seq.time = 560;
  seq.loop_count = 0;
  auto bam = engine::display::new_sprite(group, sheet, {seq});
  bam->set_blend_mode(engine::BlendMode::Add);
  bam->set_frame(1);
  bam->set_alpha(1);
  bam->set_scale(1, 1);
  bam->play();
  // The sprite's address makes the key differ between bursts alive together, so their tweens can
  // share the game's map without replacing each other.
  const std::string key = "bam_" + std::to_string(reinterpret_cast<uintptr_t>(bam.get()));
  game.cancel_transition(key);
  std::weak_ptr<engine::Sprite> weak_bam = bam;
  std::weak_ptr<runtime::GameObject> weak_game = game.weak();
  engine::TweenParams p;
  p.props = {{"alpha", 0}, {"xScale", 1.2}, {"yScale", 1.2}};
  p.time = 100;
  // The fade sets in just before the seven frames of 80 ms each have run through once.
  p.delay = 550;
  p.on_complete = [weak_bam, weak_game, key] {
    if (auto g = weak_game.lock()) g->transitions.erase(key);
    if (auto b = weak_bam.lock()) b->remove_self();
  };
  game.transitions[key] = engine::engine().tweens().to(bam, std::move(p));
  return bam;
}

void init_car_smoke_particles(bool on, double x, double y, engine::Group* group,
                              engine::Group* particles_group) {
  auto& pkg = runtime::lib_particles::package();
  if (!on) {
    if (pkg.get_emitter(kSmokeEmitter)) {
      // Taken down in order: emission stops, live particles are cleared, and the type goes only
      // after the emitter that uses it.
      pkg.stop(kSmokeEmitter);
      pkg.clear(kSmokeEmitter);
      pkg.delete_emitter(kSmokeEmitter);
      pkg.delete_type(kSmokeType);
    }
    return;
  }
  // The emitter is looked up by name in a shared package, so one that already exists is reused and
  // its type is not created twice.
  if (!pkg.get_emitter(kSmokeEmitter)) {
    static const runtime::lib_particles::json kSmoke = {
        {"imagePath", thief_image("train_smoke.png")},
        {"imageWidth", 20.5},
        {"imageHeight", 20.5},
        {"weight", -0.025},
        {"velocityStart", 30},
        {"velocityVariation", 50},
        {"directionVariation", 20},
        {"fadeOutSpeed", -1.25},
        {"fadeOutDelay", 600},
        {"alphaStart", 0.75},
        {"alphaMax", 0.8},
        {"scaleStart", 0.3},
        {"scaleVariation", 0.3},
        {"scaleInSpeed", 0.2},
        {"scaleMax", 1},
        {"emissionShape", 0},
        {"emissionRadius", 200},
        {"killOutsideScreen", false},
        {"lifeTime", 2500},
        {"rotationStart", 90},
        {"blendMode", "multiply"},
        {"colorStart", {200, 200, 200}}};
    pkg.create_type(kSmokeType, kSmoke);
    if (particles_group) engine::particles::set_type_group(kSmokeType, as_group(particles_group));
    pkg.create_emitter(kSmokeEmitter, 0, 0, -90, false, false);
    pkg.attach(kSmokeEmitter, kSmokeType, 12, 1000, 0);
  }
  auto emitter = pkg.get_emitter(kSmokeEmitter);
  if (!emitter) return;
  // Done on each call, not only after creation, so that an existing emitter moves over to the
  // group of the new car.
  if (group) group->insert(emitter);
  emitter->set_position(x, y);
}

void Car::on_destroy() {
  for (const char* name :
       {"wheel_1", "wheel_2", "rotate_base_1", "rotate_base_2", "shock_base_1", "shock_base_2"}) {
    auto it = joints.find(name);
    if (it == joints.end()) continue;
    // The wheels and weights carry only a pivot and the shock bases only a piston, so the two
    // handles are tested separately.
    if (it->second.pivot) {
      debug(std::string("Remove ") + name + " pivot joint");
      ph::remove_joint(it->second.pivot);
    }
    if (it->second.piston) {
      debug(std::string("Remove ") + name + " piston joint");
      ph::remove_joint(it->second.piston);
    }
  }
  joints.clear();
  runtime::sounds::stop_play(sound_play);
  runtime::sounds::stop_play(shield_sound_play);
  sound_play = {};
  shield_sound_play = {};
  // Comes last, after the joints are removed and both sounds stopped.
  runtime::GameObject::on_destroy();
}

}  // namespace minigames::minigame_thief
