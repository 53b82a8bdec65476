/*
 * Draws one filled dot at once and two rings through timers, all growing from 0.3 of their size
 * while they fade out. Each shape goes through fade, which removes it at the end of its tween. The
 * state on the engine lists the shapes for ripple_shapes but does not own them.
 */
#include "runtime/touch_module.h"

#include "engine/core/engine.h"

namespace runtime::touch_module {

namespace {

struct State {
  // Weak, so the list never keeps a removed shape alive; ripple_shapes skips expired entries.
  std::vector<std::weak_ptr<engine::DisplayObject>> ripple;
};
State& state() { return engine::engine().service<State>(); }

// Tweens a shape to its end look; at the end it cancels its tween and removes itself.
void fade(const std::shared_ptr<engine::DisplayObject>& s, double ms, double scale) {
  engine::TweenParams p;
  p.props = {{"xScale", scale}, {"yScale", scale}, {"alpha", 0}};
  p.time = ms;
  std::weak_ptr<engine::DisplayObject> w = s;
  p.on_complete = [w] {
    auto o = w.lock();
    if (!o) return;
    engine::engine().tweens().cancel(o->transition);
    o->transition = {};
    if (!o->is_removed()) o->remove_self();
  };
  s->transition = engine::engine().tweens().to(s, p);
}

}  // namespace

void start(std::optional<double> x, std::optional<double> y, std::optional<double> size,
           std::optional<std::array<double, 3>> color) {
  const auto& scr = engine::screen();
  double cx = x.value_or(scr.content_width / 2), cy = y.value_or(scr.content_height / 2);
  double sz = size.value_or(30);
  auto c = color.value_or(std::array<double, 3>{1, 130.0 / 255, 1});
  // Only the list is emptied: shapes of an earlier ripple keep their tweens and still remove
  // themselves.
  state().ripple.clear();
  auto dot = engine::display::new_circle(nullptr, cx, cy, sz / 2);
  dot->set_fill_color(c[0], c[1], c[2]);
  dot->set_scale(0.3, 0.3);
  state().ripple.push_back(dot);
  fade(dot, 550, 1);
  // Pairs of delay in ms and end scale. With size 30 the second ring starts 50 ms later and grows
  // to 0.65 of 30, which is 19.5.
  for (auto [delay, end_scale] : {std::pair{0.0, 1.0}, {50.0, 0.65}}) {
    engine::engine().timers().after(delay, [cx, cy, sz, c, end_scale = end_scale] {
      auto ring = engine::display::new_circle(nullptr, cx, cy, sz);
      ring->set_fill(engine::Paint::none());
      ring->set_stroke_color(c[0], c[1], c[2]);
      ring->set_stroke_width(5);
      ring->set_scale(0.3, 0.3);
      state().ripple.push_back(ring);
      fade(ring, 300, end_scale);
    });
  }
}

std::vector<std::shared_ptr<engine::DisplayObject>> ripple_shapes() {
  std::vector<std::shared_ptr<engine::DisplayObject>> out;
  for (auto& w : state().ripple)
    if (auto o = w.lock(); o && !o->is_removed()) out.push_back(o);
  return out;
}

}  // namespace runtime::touch_module
