// The vehicles of the street: a body with two wheels that turn by the distance driven, and for
// the police car a light bar that blinks behind the body.
#include <cmath>

#include "engine/core/engine.h"
#include "hub/market_items.h"
#include "runtime/sounds.h"
#include "runtime/ui_effects.h"
#include "runtime/utils.h"

namespace hub {

namespace {

constexpr const char* kTag = "VEHICLE";
// Random picks start at row 3, which leaves out the delivery van and the police car. Those two
// appear only when asked for by id.
constexpr int kFirstRandomRow = 3;
constexpr double kBlinkMs = 300;
// Twice pi, rounded: multiplied by a wheel's radius it gives the distance of one turn.
constexpr double kCircumferenceFactor = 6.28;

void debug(const std::string& msg) { runtime::utils::debug_line(kTag, msg); }

int draw(int lo, int hi) { return static_cast<int>(engine::engine().random().range(lo, hi)); }

// A scale_x of -1 mirrors the picture. scale_y stays unset and becomes 1 in image_from_def.
ImageDef body(const char* image, double w, double h, double anchor_y, double scale_x,
              double y = 0) {
  ImageDef d;
  d.image = image;
  d.width = w;
  d.height = h;
  d.anchor_y = anchor_y;
  d.scale_x = scale_x;
  d.y = y;
  return d;
}

ImageDef at(const char* image, double size_w, double size_h, double x, double y) {
  ImageDef d;
  d.image = image;
  d.width = size_w;
  d.height = size_h;
  d.x = x;
  d.y = y;
  return d;
}

// The five cars share one body size and one set of wheel places, and differ only in the image.
VehicleDef car(const char* image) {
  return {body(image, 154, 56, 1, -1), at("cars_tires.png", 27, 27, -43.5, -14),
          at("cars_tires.png", 27, 27, 48.5, -14), {}};
}

}  // namespace

std::shared_ptr<engine::Image> image_from_def(const ImageDef& def, const std::string& prefix) {
  auto img = std::make_shared<engine::Image>(prefix + def.image, def.width, def.height);
  img->set_anchor(def.anchor_x, def.anchor_y);
  img->set_position(def.x, def.y);
  img->set_rotation(def.rotation);
  img->set_alpha(def.alpha);
  // An axis takes its own scale first, then the common scale, then 1. A def with only scale_x -1
  // ends up at (-1, 1).
  img->set_scale(def.scale_x.value_or(def.scale.value_or(1)),
                 def.scale_y.value_or(def.scale.value_or(1)));
  return img;
}

// A vehicle's id is its place here counted from 1, so the order is part of the meaning: 1 and 2
// must stay the two vehicles kept out of the random draw.
const std::array<VehicleDef, 8> vehicles_def = {{
    {body("delivery.png", 382, 209, 0.96, 1), at("delivery_tires.png", 53, 53, -103, -26),
     at("delivery_tires.png", 53, 53, 65, -26), {}},
    {body("police_car.png", 228, 81, 1, -1, 1), at("police_tires.png", 38, 38, -60, -20),
     at("police_tires.png", 38, 38, 73, -20),
     {at("police_lights_11.png", 29, 20, 0, -84), at("police_lights_12.png", 29, 20, 0, -84)}},
    car("cars_01.png"),
    car("cars_02.png"),
    car("cars_03.png"),
    car("cars_04.png"),
    car("cars_05.png"),
    {body("truck.png", 255, 143, 0.96, -1), at("truck_tires.png", 32, 32, -76.5, -16),
     at("truck_tires.png", 32, 32, 49, -16), {}},
}};

const VehicleDef* vehicle_def(int id) {
  if (id < 1 || id > static_cast<int>(vehicles_def.size())) return nullptr;
  return &vehicles_def[static_cast<size_t>(id - 1)];
}

std::shared_ptr<Vehicle> new_vehicle(const VehicleParams& params) {
  auto v = runtime::new_object_of<Vehicle>({}, params.group);
  v->opts = params;
  v->opts.group = nullptr;
  v->create();
  return v;
}

void Vehicle::create() {
  if (opts.id && !vehicle_def(*opts.id)) debug("no vehicle " + std::to_string(*opts.id));
  // A missing or unknown id becomes a random one from 3 to 8. Either way the id has a row, so data
  // is not null below.
  id = opts.id && vehicle_def(*opts.id) ? *opts.id
                                        : draw(kFirstRandomRow, static_cast<int>(vehicles_def.size()));
  data = vehicle_def(id);
  auto lights = add_layer("lights");
  auto back = add_layer("back");
  for (auto [name, def] : {std::pair{"body", &data->body}, std::pair{"wheel_front", &data->wheel_front},
                           std::pair{"wheel_back", &data->wheel_back}}) {
    auto img = image_from_def(*def, kVehicleFolder);
    back->insert(img);
    items[name] = img;
  }
  for (size_t i = 0; i < data->lights.size(); ++i) {
    auto img = image_from_def(data->lights[i], kVehicleFolder);
    // Exactly one lamp starts lit. blink() relies on this, as it swaps the two from the state of
    // the first.
    img->set_visible(i == 0);
    lights->insert(img);
    items["lights_" + std::to_string(i + 1)] = img;
  }
  if (opts.x) set_x(*opts.x);
  if (opts.y) set_y(*opts.y);
  if (data->lights.size() >= 2) blink();
}

// Mirrors the two layers and not the vehicle, whose own scale stays positive for honk() to work
// on. Values other than 1 and -1 are ignored.
void Vehicle::set_direction(int d) {
  if (d != 1 && d != -1) return;
  direction = d;
  for (const char* name : {"back", "lights"})
    if (auto l = layer(name)) l->set_x_scale(d);
}

void Vehicle::blink() {
  // Stops an earlier timer first, since two at once would swap the lamps twice per beat.
  cancel_timer("blink");
  std::weak_ptr<GameObject> w = weak();
  timers["blink"] = engine::engine().timers().schedule(
      kBlinkMs,
      [w](engine::TimerEvent&) {
        auto self = w.lock();
        if (!self || self->is_destroyed()) return;
        auto a = self->item("lights_1"), b = self->item("lights_2");
        if (!a || !b) return;
        const bool first = a->is_visible();
        a->set_visible(!first);
        b->set_visible(first);
      },
      0);
}

// Stops the drive under way before anything else, so a call without x is the way to halt the
// vehicle. The new callback is not called in that case.
void Vehicle::drive_to(std::optional<double> x, Callback on_complete, std::optional<double> speed) {
  for (const char* name : {"wheel_front", "wheel_back", "drive_to"}) cancel_transition(name);
  if (!x) return;
  const double d = *x - this->x();
  // Driving right sets -1 and driving left sets 1. A target equal to the present x also gives 1.
  set_direction(d > 0 ? -1 : 1);
  // A speed that is not a positive number would give an endless or negative drive.
  const double units = speed && *speed > 0 ? *speed : draw(90, 110);
  // Speed is in units per second and time in milliseconds: 300 units at 100 take 3000 ms.
  const double time = 1000 * std::abs(d) / units;
  const std::string easing = opts.no_easing ? "linear" : "inOutSine";

  if (opts.spinning_wheels) {
    auto front = item("wheel_front");
    const double radius = front ? front->width() / 2 : 0;
    // A car wheel 27 wide has a radius of 13.5 and rolls about 84.8 units per turn, so a drive of
    // 848 units makes 10 turns. A missing or zero-width wheel gives 0 turns and avoids a division
    // by zero.
    const double turns = radius > 0 ? std::abs(d) / (kCircumferenceFactor * radius) : 0;
    for (const char* name : {"wheel_front", "wheel_back"}) {
      auto wheel = item(name);
      if (!wheel) continue;
      engine::TweenParams tp;
      // The angle decreases whichever way the vehicle drives. The mirroring of the back layer in
      // set_direction reverses how the turn looks.
      tp.props = {{"rotation", wheel->rotation() - turns * 360}};
      tp.time = time;
      // Wheels and body share time and easing. With different ones the wheels would seem to slip
      // while speeding up or braking.
      tp.easing = easing;
      transitions[name] = engine::engine().tweens().to(wheel, tp);
    }
  }

  engine::TweenParams tp;
  tp.props = {{"x", *x}};
  tp.time = time;
  tp.easing = easing;
  std::weak_ptr<GameObject> w = weak();
  tp.on_complete = [w, cb = std::move(on_complete)] {
    auto self = w.lock();
    if (!self || self->is_destroyed()) return;
    // Erased before the callback, which may call drive_to again and store a new entry under this
    // name.
    self->transitions.erase("drive_to");
    if (cb) cb();
  };
  transitions["drive_to"] = engine::engine().tweens().to(weak().lock(), tp);
}

void Vehicle::honk(Callback callback) {
  // A honk during a honk is dropped together with its callback.
  if (honking) return;
  honking = true;
  // The steps are multiples of the present scale, so a vehicle shown at 0.8 swells to 0.82 in
  // height and returns to 0.8. The y scale serves for both axes, which needs the vehicle to be
  // scaled evenly.
  const double s = y_scale();
  runtime::ui_effects::BounceParams p;
  p.name = "honk";
  p.times = {100, 50, 100, 100, 50};
  p.scales_y = {1.025 * s, s, s, 1.025 * s, s};
  p.scales_x = {1.01 * s, s, s, 1.01 * s, s};
  p.easings = {{1, "outSine"}, {2, "inSine"}, {3, "linear"}, {4, "outSine"}, {5, "inSine"}};
  auto hoot = [] {
    if (auto* m = runtime::sounds::module()) m->play_sound("delivery_horn");
  };
  // Steps 1 and 4 are the two swells, so each has its own hoot. The five steps last 400 ms
  // together.
  p.step_callbacks = {{1, hoot}, {4, hoot}};
  std::weak_ptr<GameObject> w = weak();
  p.callback = [w, cb = std::move(callback)] {
    auto self = std::static_pointer_cast<Vehicle>(w.lock());
    if (!self || self->is_destroyed()) return;
    // Cleared before the callback, so that the callback can honk again.
    self->honking = false;
    if (cb) cb();
  };
  runtime::ui_effects::bounce(shared(), p);
}

}  // namespace hub
