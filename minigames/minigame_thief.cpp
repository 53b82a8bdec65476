/*
 * Runs a side-scrolling drive over generated hills to a police station. Setup builds the backdrop,
 * pedals, car and first hills, then registers a frame listener that does the rest. On each frame
 * the pedal state becomes a motor speed, the approach to the station overrides it, and the hill
 * layers are shifted to keep the car at a fixed place on screen. Only after that shift are hills
 * and backdrop pieces dropped on the left and added on the right, because those tests use screen
 * positions. The car's bodies keep their coordinates in the hill layer, so scrolling does not
 * disturb the distance driven.
 */
#include "minigames/minigame_thief.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/engine.h"
#include "engine/display/display.h"
#include "engine/physics/physics.h"
#include "minigames/minigame_helpers.h"
#include "runtime/globals.h"
#include "runtime/utils.h"

namespace minigames::minigame_thief {

namespace ph = engine::physics;

namespace {

constexpr double kStationX = 270 + kFinishDistance;
// Half the width of the station's picture, which is 302.
constexpr double kStationHalf = 151;
constexpr double kStationEdgeInset = 13;
constexpr double kMaxFrameFactor = 3;

}  // namespace

// ---- the game object ---------------------------------------------------------------------------

ThiefGame::ThiefGame(bool clip, double w, double h) : shell::MinigameGame(clip, w, h) {
  finished_text = "THIEF MINIGAME FINISHED";
}

// Yields null when the item is missing or of another type, as do the two lookups below; callers
// have to test the result.
std::shared_ptr<ShieldBar> ThiefGame::shield_bar() const {
  return std::dynamic_pointer_cast<ShieldBar>(item("progress_bar"));
}

std::shared_ptr<Car> ThiefGame::car() const { return std::dynamic_pointer_cast<Car>(item("car")); }

std::shared_ptr<PedalUI> ThiefGame::pedals() const {
  return std::dynamic_pointer_cast<PedalUI>(item("pedals_ui"));
}

void ThiefGame::create() {
  const auto& g = runtime::globals();
  // The origin is negative where the screen shows more than the 480 by 320 design area: with -44
  // the edges are -44 and 524, and the width is 568.
  left = g.screenOriginX;
  right = 480 - g.screenOriginX;
  top = g.screenOriginY;
  bottom = 320 - g.screenOriginY;
  width = right - left;
  height = bottom - top;

  create_frame({"back", "city", "bush", "paralax", "hills", "hills_front"});
  add_progress(top + 110);
  start_physics(0, 15);

  auto sky = engine::display::new_image(layer("back").get(), thief_image("sky_gradient.png"), width, 221);
  sky->set_anchor(0.5, 0);
  sky->set_position(240, -20);
  sky->set_scale(1, 1.5);
  items["background"] = sky;
  // The horizon lies at 201. The sky is stretched to one and a half times its height, so it
  // reaches down to 311.5, behind the bands that stand on this line.
  land_position_y = -20 + 221;

  const std::pair<const char*, const char*> bands[] = {{"city", "city"}, {"bush", "bush"}, {"hill", "paralax"}};
  for (const auto& [kind, band] : bands) {
    const std::string name = std::string("bg_") + kind + "_1";
    auto piece = create_bg_item(layer(band).get(), name, kind);
    piece->set_position(240 - 35, land_position_y);
    items[name] = piece;
  }
  // The counts match the "_1" in the names above; parallax builds the name of a band's newest
  // piece from them.
  bg_city_count = bg_bush_count = bg_hill_count = 1;

  auto iface = layer("interface");
  items["pedals_ui"] = new_pedal_ui(*this, iface.get());
  items["progress_bar"] = new_progress_bar(iface.get(), left, bottom, width);
  if (auto ui = item("interface")) iface->insert(ui);

  auto hills = layer("hills");
  auto the_car = create_car(*this, hills.get(), 1);
  items["car"] = the_car;

  auto station = engine::display::new_image(layer("hills_front").get(), thief_image("police_stat.png"), 302, 302);
  station->set_anchor(0.5, 1);
  station->set_position(kStationX, bottom + 1);
  items["police_station"] = station;

  // new_hill does not itself move hill_cursor_x, so the loop that follows relies on create_hill to
  // advance it.
  hills_count = 0;
  while (hill_cursor_x < 960) new_hill(true);

  // Set before the loop starts, so that the first frame is measured from here.
  previous_frame_ms_ = engine::engine().now_ms();
  start_loop();
  hint_timer(true);
}

void ThiefGame::new_hill(bool first) {
  ++hills_count;
  auto hills = layer("hills");
  auto hill = create_hill(*this, hills.get(), hills_count,
                          first ? std::optional<double>(hills_count - 1) : std::nullopt);
  items["hill_" + std::to_string(hills_count)] = hill;
  // New hills go to the bottom of the layer, beneath the older ones and the car.
  hills->insert(0, hill);
  if (auto c = car()) hills->insert(c);
}

void ThiefGame::start_loop() {
  // Removing the former listener first lets this be called again, as on_show_did does, without two
  // listeners stepping the game on the same frame.
  engine::engine().frames().remove(frame_listener_);
  std::weak_ptr<ThiefGame> weak = std::static_pointer_cast<ThiefGame>(shared());
  frame_listener_ = engine::engine().frames().add([weak](const engine::FrameEvent& e) {
    if (auto self = weak.lock()) self->on_enter_frame(e.time_ms);
  });
}

// Returns the new motor speed and tilts the hull on the way. With f = 1, forward takes 300 to 330
// on the ground; in the air it adds 30 and loses 15, giving 315, and from 400 up it only loses.
// Backward is a brake that ends at 0, never a reverse gear.
double ThiefGame::pedal_step(double m, double f) {
  auto c = car();
  const auto hull = c ? c->hull() : ph::BodyId{};
  const double k = kAngularImpulseScale / impulse_divisor;
  auto tilt = [&](double impulse) {
    if (ph::is_alive(hull)) ph::apply_angular_impulse(hull, impulse * k);
  };
  if (pedal_state == "forward") {
    if (m < kTopMotorSpeed && (on_ground || m < 400)) m += 30 * f;
    if (!on_ground) {
      tilt(-15);
      m = std::max(0.0, m - 15 * f);
    }
  } else if (m > 0) {
    if (pedal_state == "backward") {
      if (on_ground) {
        m -= 65 * f;
      } else {
        tilt(15);
        m -= 15 * f;
      }
    } else {
      m -= (on_ground ? 25 : 15) * f;
    }
    m = std::max(0.0, m);
  }
  // Pulls the hull level, on the ground and in the air: an angle of 25 degrees gives an impulse of
  // -5 before scaling.
  if (ph::is_alive(hull)) tilt(-ph::angle(hull) / 5);
  return m;
}

// Returns how far the layers must move left to bring the hull to kCameraX; negative when the car
// has rolled back.
double ThiefGame::camera_shift() const {
  auto c = car();
  auto hills = layer("hills");
  auto front = layer("hills_front");
  if (!c || !hills || !ph::is_alive(c->hull())) return 0;
  const auto pos = ph::position(c->hull());
  double s = hills->local_to_content(pos.x, pos.y).x - kCameraX;
  if (auto station = item("police_station"); station && front) {
    const double p =
        front->local_to_content(station->x() + kStationHalf - kStationEdgeInset, station->y()).x;
    // Scrolling ends when the station's inset edge meets the screen's right edge. With right =
    // 480, p = 500 and s = 50, the edge would land at 450, so the shift is cut to 20.
    if (p - s < right) s = std::max(0.0, p - right);
  }
  return s;
}

void ThiefGame::on_enter_frame(double now_ms) {
  const double raw = (now_ms - previous_frame_ms_) / kFrameUnitMs;
  previous_frame_ms_ = now_ms;
  // A long frame (a resume, a hitch) would multiply every step: the motion takes at most three.
  const double f = std::clamp(raw, 0.0, kMaxFrameFactor);
  if (measuring_) {
    (raw < kShortFrame ? short_frames_ : long_frames_)++;
    impulse_divisor = long_frames_ > short_frames_ ? 1 : 0.5;
    if (short_frames_ + long_frames_ > kMeasuredFrames) measuring_ = false;
  }
  auto c = car();
  if (!c) return;
  const auto hull = c->hull();
  if (!ph::is_alive(hull)) return;
  const auto rear = c->rear_joint();
  double m = ph::is_alive(rear) ? ph::motor_speed(rear) : 0;
  auto pedal = pedals();
  if (pedal) pedal->set_monitor(m);

  if (!game_done) m = pedal_step(m, f);

  // Arrival.
  const auto pos = ph::position(hull);
  const double d = kFinishDistance - (pos.x - kCarStartX) - 100;
  // Completion comes before the braking branch and runs once, guarded by game_done. The body parts
  // are stopped one by one, because a part still moving would drag on the others through the
  // joints.
  if (d < 100) {
    if (!game_done) {
      game_done = true;
      for (const char* part : {"body_group", "wheel_1", "wheel_2", "shock_base_1", "shock_base_2"}) {
        const auto b = c->part_body(part);
        ph::set_linear_velocity(b, 0, 0);
        ph::set_angular_velocity(b, 0);
      }
      m = 0;
      game_completed(true);
    }
  } else if (d < width && !game_done) {
    // From one screen width before the end the player loses control. The motor speed falls with
    // the distance: at half a width it is 1200, whatever pedal_step returned.
    if (pedal) pedal->disable();
    if (!progress_done) {
      // Keeps the distance-based update further down from pulling the full bar back.
      progress_done = true;
      if (auto bar = progress()) bar->set_value(100);
    }
    m = 2400 * d / width;
    const double vx = ph::linear_velocity(hull).x;
    const double a = ph::angle(hull) * M_PI / 180;
    const double dx = 50 * kCarScale, dy = 10 * kCarScale;
    // The braking grows towards the goal, from nothing at d = width to 0.0375 of the speed at half
    // of it. It acts at a point fixed to the hull, hence the rotation of the offset by the hull's
    // angle.
    ph::apply_linear_impulse(hull, -0.075 * vx * (1 - d / width), 5 * kCarScale,
                             pos.x + dx * std::cos(a) - dy * std::sin(a),
                             pos.y + dx * std::sin(a) + dy * std::cos(a));
  }
  if (game_done) m = 0;
  ph::set_motor_speed(rear, m);
  ph::set_motor_speed(c->front_joint(), 0.9 * m);

  const double s = camera_shift();
  if (!progress_done)
    if (auto bar = progress()) bar->set_value(100 * (pos.x - kCarStartX) / kFinishDistance, true);
  for (const char* name : {"hills", "hills_front"})
    if (auto l = layer(name)) l->set_x(l->x() - s);
  recycle_hills();
  if (s > 0) parallax(s);
}

void ThiefGame::recycle_hills() {
  auto hills = layer("hills");
  if (!hills) return;
  // A copy of the child list, because destroying and adding hills inside the loop changes the
  // layer.
  const auto list = hills->children();
  bool made = false;
  for (const auto& child : list) {
    auto hill = std::dynamic_pointer_cast<Hill>(child);
    if (!hill || hill->is_destroyed()) continue;
    auto last = hill->floor(360);
    if (!last) continue;
    const double x = hills->local_to_content(last->x(), last->y()).x;
    if (x < left - 50) {
      const std::string key = "hill_" + std::to_string(hill->index);
      destroy_item(key);
    } else if (!made && hill->index == hills_count && x < right + 100) {
      // At most one hill is added per frame.
      made = true;
      new_hill();
    }
  }
}

void ThiefGame::parallax(double s) {
  for (const char* band : {"city", "bush", "paralax"}) {
    auto l = layer(band);
    if (!l) continue;
    const auto list = l->children();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      auto piece = std::dynamic_pointer_cast<BgPiece>(*it);
      if (!piece || piece->is_destroyed()) continue;
      piece->set_x(piece->x() - s * piece->speed);
      // With x as the piece's middle, this waits until its right edge is a quarter of its width
      // past the screen's left edge.
      if (piece->x() + 0.75 * piece->piece_width < left) destroy_item(piece->name);
    }
  }
  struct Kind {
    const char* kind;
    const char* band;
    int* count;
  };
  const Kind kinds[] = {{"city", "city", &bg_city_count},
                        {"bush", "bush", &bg_bush_count},
                        {"hill", "paralax", &bg_hill_count}};
  for (const auto& k : kinds) {
    auto newest = std::dynamic_pointer_cast<BgPiece>(
        item(std::string("bg_") + k.kind + "_" + std::to_string(*k.count)));
    // A band grows when its newest piece no longer reaches the right edge. With a width of 600 and
    // right = 480, a piece at 170 ends at 470, so the next is placed at 770 and starts exactly
    // there.
    if (!newest || newest->x() + 0.5 * newest->piece_width >= right) continue;
    ++*k.count;
    const std::string name = std::string("bg_") + k.kind + "_" + std::to_string(*k.count);
    auto l = layer(k.band);
    auto piece = create_bg_item(l.get(), name, k.kind);
    piece->set_position(newest->x() + newest->piece_width, land_position_y);
    if (std::string(k.kind) == "hill") l->insert(0, piece);
    items[name] = piece;
  }
}

void ThiefGame::game_completed(bool done) {
  if (!completed()) {
    // The car's sound is faded on the first completion only, and its handle is cleared so that
    // nothing acts on the fading sound again.
    if (auto c = car()) {
      if (runtime::sounds::play_is_current(c->sound_play))
        runtime::sounds::fade_play(c->sound_play, 1000);
      c->sound_play = {};
    }
    if (auto bar = progress()) bar->hide();
  }
  shell::MinigameGame::game_completed(done);
}

void ThiefGame::on_destroy() {
  // The listener goes first, so no further frame can run on a game being taken apart.
  engine::engine().frames().remove(frame_listener_);
  frame_listener_ = {};
  init_car_smoke_particles(false);
  for (auto* p : {&gas_loop, &acc_loop, &slow_channel}) {
    runtime::sounds::stop_play(*p);
    *p = {};
  }
  shell::MinigameGame::on_destroy();
}

void ThiefGame::after_destroy() {
  shell::MinigameGame::after_destroy();
  // Nothing else has bodies now; the next user starts a fresh world.
  ph::stop();
}

void complete_def(shell::MinigameSceneDef& def) {
  def.new_game = [](engine::Group* view, const shell::json& params) {
    return shell::new_minigame<ThiefGame>(view, "minigame_thief", params);
  };
  def.on_show_did = [](shell::MinigameGame& game) {
    if (auto* thief = dynamic_cast<ThiefGame*>(&game)) thief->start_loop();
  };
}

}  // namespace minigames::minigame_thief
