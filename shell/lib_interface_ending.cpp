// The frame kit's progress bar (the vertical gauge of four minigames) and its ending screen (the
// completion overlay of every minigame).
#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "runtime/globals.h"
#include "runtime/lib_particles.h"
#include "runtime/sounds.h"
#include "shell/lib_interface.h"

namespace shell::lib_interface {

namespace {

// Builds and animates two overlays through named entries: layers hold the images, items lets later
// calls find them, and transitions keeps a running tween under a key so that a new call can cancel
// it. Both factories store the parameters before create, which reads them. The gauge slides its
// fill image behind a fixed mask while a star effect follows it. The ending screen swallows
// touches from creation on; once shown it holds the keys, fades in, and gives the keys back after
// its callback or when it is destroyed.
const std::string kImages = "images/interface/";

// The "-hd" file is applied at scale 0.5 and the plain one at 1, so callers pass the same x and y
// for both.
void put_mask(engine::Group& layer, const std::string& base, double x, double y) {
  const bool hd = runtime::globals().suffix == "-hd";
  layer.set_mask(base + (hd ? "-hd.png" : ".png"));
  const double s = hd ? 0.5 : 1;
  layer.set_mask_transform(x, y, s, s);
}

}  // namespace

// ---- progress bar ------------------------------------------------------------------------------

std::shared_ptr<ProgressBar> new_progressbar(const ProgressBarParams& params) {
  auto bar = runtime::new_object_of<ProgressBar>({}, params.group);
  bar->opts = params;
  bar->create();
  return bar;
}

// The fill has to be in items before set_value runs, which looks it up by name and moves nothing
// without it. Only the fill layer is masked; back and front are drawn whole.
void ProgressBar::create() {
  auto back = add_layer("back");
  auto fill_layer = add_layer("fill");
  auto front = add_layer("front");
  items["back"] = engine::display::new_image(back.get(), kImages + "progress_bar_b.png", 23, 203);
  items["fill"] =
      engine::display::new_image(fill_layer.get(), kImages + "progress_bar_fill.png", 18, 201);
  items["front"] =
      engine::display::new_image(front.get(), kImages + "progress_bar_f.png", 23, 203);
  put_mask(*fill_layer, kImages + "mask-progress_bar", -0.75, -0.5);
  set_position(opts.x, opts.y);
  // Instant, so the starting value is in place without a tween, stars or a bounce.
  set_value(opts.value, true);
}

void ProgressBar::set_value(std::optional<double> v, bool instant) {
  value = std::clamp(v.value_or(0), 0.0, 100.0);
  cancel_transition("set_value");
  auto f = fill();
  if (!f) return;
  const double H = kFillHeight;
  // The fill is moved, not scaled: y runs from 201 (empty) to 0 (full). For 25 the target is 201 -
  // 50.25 = 150.75.
  const double target = H - H * 0.01 * value;
  if (instant) {
    f->set_y(target);
    return;
  }
  namespace lp = runtime::lib_particles;
  auto stop_stars = [] {
    lp::Options o;
    o.stop = true;
    lp::progress_stars(o);
  };
  engine::TweenParams p;
  p.props = {{"y", target}};
  // The time grows with the distance: from empty to 25 is 50.25 units, or 502.5 ms at speed 0.1. A
  // speed of 0 or below falls back to 0.1, which keeps the divisor positive.
  p.time = std::abs(f->y() - target) / (opts.speed > 0 ? opts.speed : 0.1);
  p.easing = "outSine";
  std::weak_ptr<ProgressBar> weak = std::static_pointer_cast<ProgressBar>(shared());
  // The bar is held weakly, so a pending tween does not keep it alive; the stars are stopped
  // whether or not it still exists.
  p.on_complete = [weak, stop_stars] {
    if (auto self = weak.lock()) {
      if (self->value >= 100 && !self->opts.no_bounce) self->bounce();
    }
    stop_stars();
  };
  transitions["set_value"] = engine::engine().tweens().to(f, p);
  lp::Options o;
  o.play = true;
  o.group = parent() ? std::static_pointer_cast<engine::Group>(parent()->shared_from_this())
                     : nullptr;
  o.target = f;
  // Half the fill's height above its position (100.5 units), so the stars ride on the top edge of
  // the column.
  o.target_offset_y = -H / 2;
  lp::progress_stars(o);
}

// Two tweens in a row, up to 1.1 and back to 1, share the key "bounce", so a new call cancels
// whichever is running. The callback belongs to the second one and is not called if the bar is
// gone after the first.
void ProgressBar::bounce(std::function<void()> callback) {
  cancel_transition("bounce");
  std::weak_ptr<ProgressBar> weak = std::static_pointer_cast<ProgressBar>(shared());
  engine::TweenParams grow;
  grow.props = {{"xScale", 1.1}, {"yScale", 1.1}};
  grow.delay = 50;
  grow.time = 150;
  grow.easing = "outSine";
  grow.on_complete = [weak, callback] {
    auto self = weak.lock();
    if (!self) return;
    engine::TweenParams back;
    back.props = {{"xScale", 1}, {"yScale", 1}};
    back.time = 1250;
    back.easing = "outElastic";
    back.on_complete = callback;
    self->transitions["bounce"] = engine::engine().tweens().to(self, back);
  };
  transitions["bounce"] = engine::engine().tweens().to(shared(), grow);
}

// Fades and grows the bar but leaves it in place; destroying it is up to the owner.
void ProgressBar::hide() {
  cancel_transition("hide");
  engine::TweenParams p;
  p.props = {{"alpha", 0}, {"xScale", 1.1}, {"yScale", 1.1}};
  p.time = 250;
  p.easing = "outSine";
  transitions["hide"] = engine::engine().tweens().to(shared(), p);
}

void ProgressBar::on_destroy() {
  runtime::lib_particles::Options o;
  o.destroy = true;
  runtime::lib_particles::progress_stars(o);
  runtime::GameObject::on_destroy();
}

// ---- ending screen -----------------------------------------------------------------------------

std::shared_ptr<EndingScreen> new_ending_screen(const EndingScreenParams& params) {
  auto screen = runtime::new_object_of<EndingScreen>({}, params.group);
  screen->name = "ending_screen";
  screen->opts = params;
  screen->create();
  return screen;
}

void EndingScreen::create() {
  const auto& g = runtime::globals();
  auto back = add_layer("back");
  add_layer("effects");
  // Subtracting the origin twice widens the image on both sides: with screenOriginX at -44 the
  // width is 480 + 88 = 568.
  auto bg = engine::display::new_image(back.get(), kImages + "bg_vignette.png",
                                       480 - 2 * g.screenOriginX, 320 - 2 * g.screenOriginY);
  items["bg"] = bg;
  set_position(opts.x, opts.y);
  // Every touch on the screen ends here, also where the vignette is transparent.
  back->set_hit_testable(true);
  bg->set_hit_testable(true);
  std::weak_ptr<EndingScreen> weak = std::static_pointer_cast<EndingScreen>(shared());
  // Answers true even when the screen object is gone, so a late touch still does not fall through.
  auto swallow = [weak](const engine::TouchEvent& e) {
    auto self = weak.lock();
    return self ? self->touch(e) : true;
  };
  bg->add_touch_listener(swallow);
  back->add_touch_listener(swallow);
  enable(true);
  if (opts.animate) show();
}

void EndingScreen::show() {
  auto& g = runtime::globals();
  g.KEY_EVENT_BLOCKED = true;
  // A repeated show must not add a second listener: its id would overwrite the first, which could
  // then no longer be removed.
  if (!holds_keys_) {
    holds_keys_ = true;
    // While the flag is up the app's key listener leaves keys to us; the back key is swallowed
    // so that the platform does not leave the app before the completion is counted.
    key_listener_ = engine::input().add_key_listener([](const engine::KeyEvent& k) {
      return k.name == "back" || k.name == "q";
    });
  }
  cancel_transition("show");
  auto back = layer("back");
  if (back) {
    back->set_alpha(0);
    engine::TweenParams p;
    p.props = {{"alpha", 0.7}};
    // With the 700 ms fade, the callback comes 1200 ms after show.
    p.delay = 500;
    p.time = 700;
    p.easing = "outSine";
    std::weak_ptr<EndingScreen> weak = std::static_pointer_cast<EndingScreen>(shared());
    p.on_complete = [weak] {
      auto self = weak.lock();
      if (!self) return;
      // The callback runs while the keys are still held. If it destroys the screen, on_destroy
      // releases them and the call below finds nothing left to do.
      if (self->opts.callback) self->opts.callback();
      self->release_keys();
    };
    transitions["show"] = engine::engine().tweens().to(back, p);
  }
  play_sound(true);
  runtime::lib_particles::Options o;
  o.play = true;
  o.group = layer("effects");
  o.x = 0;
  o.y = 0;
  runtime::lib_particles::winning_stars(o);
}

// May be called more than once: the flag lets only the first call after a show clear the global
// block and remove the listener.
void EndingScreen::release_keys() {
  if (!holds_keys_) return;
  holds_keys_ = false;
  runtime::globals().KEY_EVENT_BLOCKED = false;
  engine::input().remove_key_listener(key_listener_);
}

void EndingScreen::play_sound(bool on) {
  namespace snd = runtime::sounds;
  // The old loop is stopped first in both cases, so turning the sound on twice does not leave two
  // loops playing.
  if (stars_play_) {
    snd::stop_play(stars_play_);
    stars_play_ = {};
  }
  if (!on) return;
  auto* s = snd::module();
  if (!s) return;
  s->play_sound("stars_start");
  auto ch = s->play_sound("stars_loop", std::nullopt, 2);
  if (ch && *ch > 0) stars_play_ = snd::audio().current(*ch);
}

// The star effect and the looping sound are started outside this object's own layers and timers,
// so they are ended here explicitly before the base class cleans up.
void EndingScreen::on_destroy() {
  runtime::lib_particles::Options o;
  o.destroy = true;
  runtime::lib_particles::winning_stars(o);
  play_sound(false);
  // Destroyed before its fade-in ended: the keys are not left blocked.
  release_keys();
  runtime::GameObject::on_destroy();
}

}  // namespace shell::lib_interface
