// The thief run: the clock that sends the thief, his sprint along the front lane, the alarm
// light that follows him along the top of the screen, and his quick icon.
#include "hub/market_bad_boy.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "runtime/globals.h"
#include "runtime/sounds.h"
#include "runtime/utils.h"

namespace hub {

namespace {

constexpr const char* kTag = "GAME";
const std::string kIconImage = "images/interface/icon_thief.png";
// The icon is made at 0.2 of its size and grows to 0.8, so a 67-unit image ends up about 54 units
// wide.
constexpr double kIconSize = 67, kIconScale = 0.8, kIconPopScale = 0.2;
constexpr double kLightRadius = 0.6;  // of the visible height
constexpr double kLightLead = 75;     // how far ahead of the thief the light shines
constexpr double kBlinkMs = 1000;

void debug(const std::string& msg) { runtime::utils::debug_line(kTag, msg); }

int draw(int lo, int hi) { return static_cast<int>(engine::engine().random().range(lo, hi)); }

// Whole seconds, matching the integer stamp, so the difference between the two has no fraction.
double now_seconds() { return std::floor(engine::engine().epoch_seconds()); }

// The clock's stamp, or nothing when the session holds none (or something that is no number).
std::optional<double> stamp() {
  const auto& s = runtime::globals().session;
  if (!s.is_object()) return std::nullopt;
  auto it = s.find(kThiefClock);
  if (it == s.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

// A session that is not an object is replaced by an empty one first, which drops whatever it held.
void set_stamp(double seconds) {
  auto& s = runtime::globals().session;
  if (!s.is_object()) s = runtime::json::object();
  s[kThiefClock] = static_cast<long long>(seconds);
}

// A point in content coordinates as a group's own coordinates.
engine::Vec2 in_group(const engine::Group& g, double x, double y) {
  // When the group can give no local point, the content coordinates are used unconverted.
  return g.content_to_local(x, y).value_or(engine::Vec2{x, y});
}

}  // namespace

// Looked up in the world's registry on each call, so it is null between runs and also when the
// item is not a character.
std::shared_ptr<lib_shoppers::Character> ThiefRun::thief() const {
  return std::dynamic_pointer_cast<lib_shoppers::Character>(world_.item(kBadBoy));
}

// ---- the clock -------------------------------------------------------------------------------

void ThiefRun::start_bad_boy() {
  // At most one clock timer exists per world: a repeated call replaces the pending one instead of
  // adding a second thief.
  world_.cancel_timer(kBadBoy);
  if (world_.is_destroyed()) return;
  const double now = now_seconds();
  // The first call of a session stamps now, so d is 0 and the full 180 seconds have to pass.
  if (!stamp()) set_stamp(now);
  double d = now - *stamp();
  debug("last_bad_boy_time diff " + runtime::utils::text_form(d));
  if (d < 0) {
    // The clock went back: count the wait from now rather than until it catches up.
    set_stamp(now);
    d = 0;
  }
  // The callbacks use this, which is part of the world. They therefore lock the weak world first
  // and touch no member if it is gone or being destroyed.
  std::weak_ptr<runtime::GameObject> w = world_.weak();
  // Once due, the thief still comes only after a random delay drawn between 5000 and 10000 ms.
  if (d >= kThiefInterval) {
    world_.timers[kBadBoy] = engine::engine().timers().after(draw(5000, 10000), [this, w] {
      auto world = w.lock();
      if (!world || world->is_destroyed()) return;
      world->timers.erase(kBadBoy);
      spawn_bad_boy();
    });
    return;
  }
  // With a stamp 50 seconds old the timer runs for 130 seconds. It then checks the clock again
  // instead of spawning, so a stamp renewed meanwhile counts: if stamp_clock ran 100 seconds into
  // a 180-second wait, the check finds 80 and waits 100 more.
  const double wait = std::clamp(kThiefInterval - d, 1.0, kThiefInterval);
  world_.timers[kBadBoy] = engine::engine().timers().after(wait * 1000, [this, w] {
    auto world = w.lock();
    if (!world || world->is_destroyed()) return;
    start_bad_boy();
  });
}

void ThiefRun::stamp_clock() { set_stamp(now_seconds()); }

// ---- the run ---------------------------------------------------------------------------------

void ThiefRun::spawn_bad_boy() {
  if (world_.is_destroyed()) return;
  // One thief at a time: the items and tweens of a run are kept under fixed names, so a second run
  // would collide with the first.
  if (world_.item(kBadBoy)) {
    debug(std::string(kBadBoy) + " already in store");
    start_bad_boy();
    return;
  }
  auto lane = world_.layer("shopping_lane_3");
  if (!lane) return;
  const bool from_right = draw(1, 2) == 1;
  // Both ends lie outside the world, so he runs in from one side and out at the other: 2430 to
  // -150, or the reverse.
  const double from = from_right ? kThiefStart : kThiefEnd;
  const double to = from_right ? kThiefEnd : kThiefStart;

  lib_shoppers::CharacterParams p;
  p.id = kThiefCharacter;
  p.kind = kBadBoy;
  p.mode = "market";
  p.start_view = "side";
  p.animation = "none";
  p.speed = kThiefSpeed;
  p.x = from;
  p.y = 0;
  p.group = lane.get();
  auto boy = lib_shoppers::new_character(p);
  boy->name = kBadBoy;
  boy->crowd.minigame = kThiefStation;
  boy->crowd.touch_enabled = true;
  world_.items[kBadBoy] = boy;
  debug(std::string("create ") + kBadBoy);

  // The interval counts from the start of the run, not from its end.
  set_stamp(now_seconds());
  // The light starts at the edge he comes from: side 1, the right, when he starts at 2430.
  bad_boy_alarm(true, from_right ? 1 : -1);
  show_minigame_icon("thief", true);
  if (screen_.listen) screen_.listen(boy);

  std::weak_ptr<runtime::GameObject> w = world_.weak();
  // At the far end the run clears its icon, thief and light. The stamp is still that of the start,
  // so the re-armed wait is the interval less the time the run took.
  boy->walk_to(to, std::nullopt, std::nullopt, [this, w] {
    auto world = w.lock();
    if (!world || world->is_destroyed()) return;
    show_minigame_icon("thief", false);
    world->destroy_item(kBadBoy);
    start_bad_boy();
    bad_boy_alarm(false);
  });
}

// ---- the alarm light -------------------------------------------------------------------------

void ThiefRun::bad_boy_alarm(bool on, int side) {
  // Repeating the current state changes nothing, so a second "on" neither restarts the blink nor
  // moves the light.
  if (on == alarm_mode) return;
  world_.cancel_transition("alarm_light");
  world_.destroy_item("alarm_light");
  // Set before the layer is looked up, so the flag is true during a run even when there is no
  // front layer to draw on.
  alarm_mode = on;
  if (!on) return;
  auto front = screen_.layer ? screen_.layer("front") : nullptr;
  if (!front) return;
  const double r = kLightRadius * screen_.visible_height;
  // The centre sits in a top corner of the screen, so only the part of the circle below the edge
  // shows. A visible height of 320 gives a radius of 192.
  const auto at = in_group(*front, side == 1 ? screen_.right : screen_.left, screen_.top);
  auto light = engine::display::new_circle(front.get(), at.x, at.y, r);
  light->set_fill(engine::Paint::radial(
      {{0.1 / 0.5, engine::Color(1, 0, 0, 0.7)}, {1, engine::Color(0, 0, 0, 0)}}, 0.5, 0.5, 0.5));
  light->name = "alarm_light";
  world_.items["alarm_light"] = light;

  engine::TweenParams blink;
  blink.props = {{"alpha", 0}};
  blink.time = kBlinkMs;
  blink.easing = "continuousLoop";
  blink.iterations = 0;
  std::weak_ptr<runtime::GameObject> w = world_.weak();
  // The light moves only when the blink repeats, so it follows the thief in steps, with the alarm
  // sound played at each.
  blink.on_repeat = [this, w] {
    auto world = w.lock();
    if (!world || world->is_destroyed()) return;
    move_light();
    if (auto* m = runtime::sounds::module()) m->play_sound("thief_alarm");
  };
  world_.transitions["alarm_light"] = engine::engine().tweens().to(light, blink);
}

void ThiefRun::move_light() {
  auto boy = thief();
  auto light = world_.item("alarm_light");
  auto front = screen_.layer ? screen_.layer("front") : nullptr;
  if (!boy || !light || !front) return;
  // The thief's place is taken in content coordinates because he is in the scrolling world and the
  // light is in a screen layer. At x 450 with direction 1 the sum is 525, held to a right edge of
  // 480.
  const double x = boy->local_to_content(0, 0).x + kLightLead * boy->direction;
  const double clamped = std::clamp(x, screen_.left, screen_.right);
  light->set_x(in_group(*front, clamped, screen_.top).x);
}

// ---- the quick icon --------------------------------------------------------------------------

void ThiefRun::show_minigame_icon(const std::string& kind, bool show) {
  debug("show_minigame_icon " + kind + " " + (show ? "true" : "false"));
  if (kind != "thief") {
    debug("show_minigame_icon no data");
    return;
  }
  // Growing, swelling and shrinking share this one key, so cancelling it stops whichever is under
  // way.
  const std::string pop = std::string("pop_") + kThiefIcon;
  auto icon = world_.item(kThiefIcon);
  std::weak_ptr<runtime::GameObject> w = world_.weak();
  if (show) {
    if (icon) {
      debug("show_minigame_icon exists");
      return;
    }
    auto layer = screen_.layer ? screen_.layer("quick_icons") : nullptr;
    if (!layer) return;
    auto img = engine::display::new_image(layer.get(), kIconImage, kIconSize, kIconSize);
    const auto at = in_group(*layer, screen_.right - screen_.inset - 32, runtime::utils::calcY(32));
    img->set_position(at.x, at.y);
    img->set_scale(kIconPopScale, kIconPopScale);
    img->name = kThiefIcon;
    // The scale stored here is read back when the icon is hidden.
    img->data = {{"kind", "quick_icon"},     {"idx", kThiefIcon},
                 {"minigame", kThiefStation}, {"target_item", kBadBoy},
                 {"orig_scale", kIconScale},  {"touch_enabled", true}};
    world_.items[kThiefIcon] = img;
    if (screen_.listen) screen_.listen(img);
    engine::TweenParams grow;
    grow.props = {{"xScale", kIconScale}, {"yScale", kIconScale}};
    grow.time = 1000;
    grow.easing = "outElastic";
    world_.transitions[pop] = engine::engine().tweens().to(img, grow);
    return;
  }
  if (!icon) return;
  // Cleared before the closing animation starts, as the icon stays in the world until that ends.
  icon->data["touch_enabled"] = false;
  const double orig = icon->data.value("orig_scale", kIconScale);
  // A grow still running would set the same scales as the swell.
  world_.cancel_transition(pop);
  engine::TweenParams swell;
  // From 0.8 the icon swells to 0.84 in 100 ms, then shrinks to 0.01 in 150 ms and is destroyed.
  swell.props = {{"xScale", 1.05 * orig}, {"yScale", 1.05 * orig}};
  swell.time = 100;
  swell.easing = "outSine";
  std::weak_ptr<engine::DisplayObject> wi = icon;
  swell.on_complete = [w, wi, pop] {
    auto world = w.lock();
    auto i = wi.lock();
    if (!world || world->is_destroyed() || !i) return;
    engine::TweenParams shrink;
    shrink.props = {{"xScale", 0.01}, {"yScale", 0.01}};
    shrink.time = 150;
    shrink.easing = "inSine";
    shrink.on_complete = [w, pop] {
      auto world = w.lock();
      if (!world || world->is_destroyed()) return;
      world->transitions.erase(pop);
      world->destroy_item(kThiefIcon);
    };
    // Takes the finished swell's place in the registry, so a teardown of the world reaches the
    // shrink too.
    world->transitions[pop] = engine::engine().tweens().to(i, shrink);
  };
  world_.transitions[pop] = engine::engine().tweens().to(icon, swell);
}

}  // namespace hub
