// The milking minigame: the cow and the pot, the pulls of the four teats, the squirts' falls,
// the rising milk with its splash, the tail's swing and the moos.
#include "minigames/minigame_milking.h"

#include <string>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/display/display.h"
#include "engine/input/input.h"
#include "minigames/minigame_helpers.h"
#include "runtime/lib_particles.h"
#include "runtime/utils.h"

namespace minigames::milking {

namespace {

constexpr const char* kFolder = "images/mng_milking/";
constexpr const char* kEmitter = "FillEmmiter";
constexpr const char* kParticles = "FillParticles";
constexpr double kStretchStep = 0.04;
constexpr double kStretchMax = 1.3;
constexpr double kEps = 1e-9;  // scales grow in steps of 0.04: 1 + 7 steps must stay below 1.3
// Half of the milk image's height of 60. The image is anchored at its bottom edge, so milk y less
// 30 is the middle of the picture, the line the fall is measured to.
constexpr double kMilkHalfHeight = 30;
constexpr double kSquirtLanding = 33;  // three quarters of the squirt's height
constexpr double kSquirtMiddle = 22;

std::string image(const std::string& name) { return kFolder + name; }

int64_t random(int64_t lo, int64_t hi) { return engine::engine().random().range(lo, hi); }

void play(const std::string& name) {
  if (auto* s = runtime::sounds::module()) s->play_sound(name);
}

void moo() { play("cow_0" + std::to_string(random(1, 4))); }

// The image height of each teat, in the order of kTeats.
constexpr double kTeatHeights[] = {77, 77, 93, 93};

}  // namespace

// Half a millisecond per unit, measured from the teat's top edge, not its tip. From a teat at 52
// into empty milk at 347 this gives 0.5 * (317 - 52) = 132.5 ms; with the milk at 294 it gives 106
// ms, so squirts land sooner as the pot fills.
double fall_time(double teat_y, double milk_y) { return 0.5 * ((milk_y - kMilkHalfHeight) - teat_y); }

// ---- building -----------------------------------------------------------------------------------

void MilkingGame::create() {
  finished_text = "MILKING MINIGAME FINISHED";
  if (auto* s = runtime::sounds::module()) {
    runtime::sounds::PlayOptions o;
    o.fade_in_ms = 1000;
    // The handle is kept because on_destroy needs it to stop the ambience.
    ambient = keep_play(s->play_sound("milking_amb", std::nullopt, -1, std::nullopt, std::move(o)));
  }
  create_frame({"back", "middle", "front"});

  struct Item {
    const char* key;
    const char* file;
    double w, h;
    const char* layer;
    double ax, ay, x, y;
  };
  static constexpr double kTop = 0, kBottom = 1, kMid = 0.5;
  const Item before_bar[] = {{"bg", "bg_milking.png", 704, 360, "back", kMid, kMid, 240, 160}};
  // The order of the rows is the order of insertion into each layer. The milk shares "middle" with
  // the cow and comes after her parts, and the squirts join that layer later still, while the
  // pot's two halves lie in layers of their own.
  const Item after_bar[] = {
      {"leg_rear", "cow_leg_rear.png", 248, 353, "middle", kMid, kTop, 291, -20},
      {"tail", "cow_tail.png", 122, 304, "middle", kMid, kTop, 435, -76},
      {"under_back_1", "udder_back.png", 28, 77, "middle", kMid, kTop, 144, 54},
      {"under_back_2", "udder_back.png", 28, 77, "middle", kMid, kTop, 225, 57},
      {"under_middle", "udder.png", 248, 114, "middle", kMid, kTop, 202, -20},
      {"under_front_1", "udder_front.png", 33, 93, "middle", kMid, kTop, 173, 52},
      {"under_front_2", "udder_front.png", 33, 93, "middle", kMid, kTop, 257, 51},
      {"leg_front", "cow_leg_front.png", 255, 360, "middle", kMid, kTop, 326, -20},
      {"belly", "cow_belly.png", 250, 72, "middle", 0, kTop, -111, -20},
      {"pot_back", "pot_back.png", 242, 129, "back", kMid, kBottom, 205.5, kPotBottom},
      {"pot_milk", "milk.png", 191, 60, "middle", kMid, kBottom, 205.5, level},
      {"pot_front", "pot_front.png", 242, 129, "front", kMid, kBottom, 205.5, kPotBottom},
  };
  const auto make = [this](const Item& it) {
    auto img = engine::display::new_image(layer(it.layer).get(), image(it.file), it.w, it.h);
    img->set_anchor(it.ax, it.ay);
    img->set_position(it.x, it.y);
    img->name = it.key;
    items[it.key] = img;
    return img;
  };
  for (const auto& it : before_bar) make(it);
  add_progress(160);
  if (auto bar = progress()) bar->set_value(0, true);
  for (const auto& it : after_bar) make(it);
  // The same 0.9 that squirt_landed's formula yields at zero fill, so the first squirt widens the
  // milk without a jump; at full fill the scale reaches 1.
  if (auto milk = item("pot_milk")) milk->set_x_scale(0.9);

  // The game holds the teats in items and the teats hold their listeners. A shared pointer
  // captured here would close that circle and keep the game alive.
  std::weak_ptr<MilkingGame> weak = std::static_pointer_cast<MilkingGame>(shared());
  for (int i = 0; i < 4; ++i) {
    auto teat = item(kTeats[i]);
    if (!teat) continue;
    teat->add_touch_listener([weak, i](const engine::TouchEvent& e) {
      if (auto self = weak.lock()) self->drag_udder(i, e);
      return true;
    });
  }
  move_tail();
}

// ---- pulling ------------------------------------------------------------------------------------

bool MilkingGame::drag_udder(int i, const engine::TouchEvent& e) {
  auto teat = item(kTeats[i]);
  if (!teat) return true;
  auto& t = teats[i];
  // Each teat answers only the finger that pressed it.
  const bool holder = t.isFocus && t.touch == e.id;
  switch (e.phase) {
    case engine::TouchPhase::Began:
      // A second finger on a held teat is ignored; otherwise it would overwrite the stored touch
      // id, and the first finger's release would no longer be recognised.
      if (t.isFocus) return true;
      engine::input().set_focus(teat.get(), e.id);
      t.isFocus = true;
      t.start_y = e.y;
      t.is_thrown = false;
      t.touch = e.id;
      break;
    case engine::TouchPhase::Moved:
      if (!holder) return true;
      // Growth counts events, not distance: a move below the lowest point so far adds one step of
      // 0.04, and an upward move changes nothing. Eight such moves stretch the teat from 1 to
      // 1.32; the next move, in whichever direction, shoots the squirt.
      if (teat->y_scale() < kStretchMax - kEps && e.y > t.start_y) {
        t.start_y = e.y;
        teat->set_y_scale(teat->y_scale() + kStretchStep);
      } else if (teat->y_scale() >= kStretchMax - kEps && !t.is_thrown) {
        throw_milk(i);
        // Stays set until the next press, so one pull gives one squirt however long the finger
        // goes on moving.
        t.is_thrown = true;
      }
      break;
    case engine::TouchPhase::Ended:
    case engine::TouchPhase::Cancelled:
      if (!holder) return true;
      teat->set_y_scale(1);
      engine::input().release_focus(e.id);
      t.isFocus = false;
      t.touch.reset();
      break;
  }
  return true;
}

// Ends a pull from the game's side, without waiting for the finger. The focus has to be released
// before the state is overwritten, since the touch id is lost with it. Later moves of that finger
// then fail the holder test in drag_udder.
void MilkingGame::reset_teat(int i) {
  auto& t = teats[i];
  if (t.isFocus && t.touch) engine::input().release_focus(*t.touch);
  t = Teat{};
  if (auto teat = item(kTeats[i])) teat->set_y_scale(1);
}

// Finds the lowest number not in use as an item key: with squirts "1" and "3" in the air it
// returns "2". Numbers cannot collide with the worded keys of the cow and the pot.
std::string MilkingGame::next_free_key() const {
  for (int n = 1;; ++n) {
    const std::string key = std::to_string(n);
    if (!item(key)) return key;
  }
}

// ---- squirts ------------------------------------------------------------------------------------

void MilkingGame::throw_milk(int i) {
  auto teat = item(kTeats[i]);
  auto milk = item("pot_milk");
  auto middle = layer("middle");
  if (!teat || !milk || !middle) return;

  const double now = engine::engine().now_ms();
  // Starting the reference one second back keeps the first squirt silent. A moo needs more than
  // 3000 ms since the reference, so the first can come a little over two seconds after the first
  // squirt.
  if (!last_cow_sound) last_cow_sound = now - 1000;
  if (now - *last_cow_sound > 3000) {
    moo();
    // The reference is put into the future to vary the pauses: with 1500 drawn, the next moo needs
    // more than 4500 ms from now.
    last_cow_sound = now + static_cast<double>(random(1, 2000));
  }

  const std::string key = next_free_key();
  auto squirt = engine::display::new_image(middle.get(), image("particle_milk.png"), 6, 44);
  squirt->set_anchor(0.5, 0);
  // The squirt hangs from its top edge, so it starts one unit above the stretched tip. For the
  // first front teat at scale 1.32 that is 52 + 93 * 1.32 - 1 = 173.76.
  squirt->set_position(teat->x(), teat->y() + kTeatHeights[i] * teat->y_scale() - 1);
  squirt->id = key;
  squirt->name = "squirt";
  items[key] = squirt;

  const double time = fall_time(teat->y(), milk->y());
  // The y of the squirt's top edge at the end of its fall. With the milk at 347 it is 284, which
  // puts the lower end at 328, inside the milk picture that spans 287 to 347.
  const double landing = milk->y() - kMilkHalfHeight - kSquirtLanding;
  std::weak_ptr<MilkingGame> weak = std::static_pointer_cast<MilkingGame>(shared());
  // Held by the squirt: destroying it (with the game) cancels the fall.
  squirt->transition = tween_to(squirt, {{"y", landing}}, time, "linear", [weak, key] {
    if (auto self = weak.lock()) self->squirt_landed(key);
  });
  play("milking_0" + std::to_string(random(1, 6)));
}

void MilkingGame::squirt_landed(const std::string& key) {
  auto squirt = item(key);
  if (!squirt) return;
  fill_effect(true, squirt->x(), squirt->y() + kSquirtMiddle, 0);
  destroy_item(key);

  // The level is the count of landed squirts and jumps at once, while the picture follows in a
  // tween. When two squirts land within 175 ms, the running tween is dropped and a new one heads
  // for the lower y, so neither unit is lost.
  level -= 1;
  const double f = fill();
  cancel_transition("milk_increase");
  if (auto milk = item("pot_milk"))
    transitions["milk_increase"] =
        tween_to(milk, {{"y", level}, {"xScale", 0.9 + 0.1 * f}}, 175, "outSine");
  if (level <= kFullLevel + kEps) {
    // Full: the milk stays where it is now.
    cancel_transition("milk_increase");
    moo();
    // A squirt still falling when the pot fills can land afterwards and come here again;
    // game_completed then only logs a warning.
    game_completed(true);
  }
  if (auto bar = progress()) bar->set_value(100 * f);
}

// ---- the splash ---------------------------------------------------------------------------------

void MilkingGame::fill_effect(bool on, double x, double y, double rotation) {
  auto& pkg = runtime::lib_particles::package();
  if (!on) {
    if (pkg.get_emitter(kEmitter)) {
      pkg.stop(kEmitter);
      pkg.clear(kEmitter);
      pkg.delete_emitter(kEmitter);
    }
    if (fill_type_made_) pkg.delete_type(kParticles);
    fill_type_made_ = false;
    return;
  }
  if (!pkg.get_emitter(kEmitter)) {
    auto emitter = pkg.create_emitter(kEmitter, 0, 0, 0, false, false);
    // The emitter goes into the squirts' own layer, so their x and y can be used for it unchanged.
    if (auto middle = layer("middle"); emitter && middle) middle->insert(emitter);
  }
  if (!fill_type_made_) {
    static const runtime::lib_particles::json kDrops = {
        {"imagePath", image("drop_milk.png")},
        {"imageWidth", 13},
        {"imageHeight", 24},
        {"velocityStart", 150},
        {"velocityVariation", 50},
        {"directionVariation", 90},
        {"alphaStart", 1},
        {"alphaVariation", 0},
        {"fadeInSpeed", 1},
        {"fadeOutSpeed", -3},
        {"fadeOutDelay", 150},
        {"scaleStart", 0.1},
        {"scaleVariation", 0.9},
        {"weight", 0.4},
        {"emissionShape", 0},
        {"killOutsideScreen", false},
        {"lifeTime", 800},
        {"autoOrientation", true}};
    pkg.create_type(kParticles, kDrops);
    pkg.attach(kEmitter, kParticles, 40, 100, 0);
    // The package knows the type by name, outside this object. The flag records that this game
    // made it, so that it is created once and deleted once.
    fill_type_made_ = true;
  }
  auto emitter = pkg.get_emitter(kEmitter);
  if (!emitter) return;
  emitter->set_rotation(rotation);
  emitter->set_position(x, y);
  pkg.start(kEmitter, false);
}

// ---- the tail -----------------------------------------------------------------------------------

void MilkingGame::move_tail() {
  auto tail = item("tail");
  if (!tail) return;
  // One draw serves both halves of a swing: 12 turns the tail to -12 and then to 12, three seconds
  // each. The next draw, say 7, continues from 12 to -7, so the motion has no break.
  const double r = static_cast<double>(random(5, 20));
  std::weak_ptr<MilkingGame> weak = std::static_pointer_cast<MilkingGame>(shared());
  cancel_transition("move_tail");
  transitions["move_tail"] = tween_to(tail, {{"rotation", -r}}, 3000, "inOutSine", [weak, r] {
    auto self = weak.lock();
    auto t = self ? self->item("tail") : nullptr;
    if (!t) return;
    // The second half takes over the same slot, so cancelling "move_tail" reaches whichever half
    // is running.
    self->transitions["move_tail"] = tween_to(t, {{"rotation", r}}, 3000, "inOutSine", [weak] {
      if (auto me = weak.lock()) me->move_tail();
    });
  });
}

// ---- completion and teardown ----------------------------------------------------------------------

void MilkingGame::game_completed(bool done) {
  // The guard stands before the side effects, so a repeated call touches neither the input
  // settings nor the teats.
  if (completed()) {
    runtime::utils::debug_line(tag, "WARNING: already completed");
    return;
  }
  engine::input().set_multitouch(false);
  if (auto bar = progress()) bar->hide();
  // The completion takes every touch focus away, so a teat held now would never hear its
  // release: let go of all of them here.
  for (int i = 0; i < 4; ++i) reset_teat(i);
  shell::MinigameGame::game_completed(done);
}

void MilkingGame::on_destroy() {
  runtime::sounds::stop_play(ambient);
  ambient = {};
  // The emitter and its type are registered with the particle package, so they are removed by name
  // here, ahead of the base class's teardown.
  fill_effect(false);
  shell::MinigameGame::on_destroy();
}

void complete_def(shell::MinigameSceneDef& def) {
  def.new_game = [](engine::Group* view, const shell::json& params) {
    return shell::new_minigame<MilkingGame>(view, "minigame_milking", params);
  };
}

}  // namespace minigames::milking
