// The market view: scrolling, dragging and throwing the hub's world.
#include "hub/market_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "hub/market.h"

namespace hub {

namespace {
// How long the glide after a throw lasts, in ms. How quick a swipe must be to count as one is
// kThrowMs.
constexpr double kThrowTime = 500;
}  // namespace

std::shared_ptr<MarketView> new_market_view(const MarketViewParams& params) {
  auto view = runtime::new_object_of<MarketView>({}, params.group);
  view->name = "market_view";
  view->opts = params;
  // The parent is needed only for the insertion above, so no raw pointer to it is kept.
  view->opts.group = nullptr;
  view->create();
  return view;
}

void MarketView::create() {
  auto back = add_layer("back");
  add_layer("middle");
  add_layer("front");
  MarketParams mp;
  mp.visit = opts.visit;
  mp.began_callback = opts.began_callback;
  mp.ended_callback = opts.ended_callback;
  mp.group = back.get();
  items["market"] = new_market(mp);
  std::weak_ptr<GameObject> w = weak();
  back->add_touch_listener([w](const engine::TouchEvent& e) {
    auto self = std::static_pointer_cast<MarketView>(w.lock());
    return self && !self->is_destroyed() && self->touch(e);
  });
  // Needs the back layer made above. With a visible width of 480, x becomes 240 - 330 = -90.
  set_position(330);
}

std::shared_ptr<Market> MarketView::market() const {
  return std::dynamic_pointer_cast<Market>(item("market"));
}

void MarketView::enable(bool flag) {
  enabled = flag;
  shell::enable_items(items, flag);
}

// With a visible width of 480 and a world of 2280 this is -1800. It must not exceed max_x(),
// because std::clamp needs its bounds in order.
double MarketView::min_x() const {
  return opts.visit->metrics.visible_width - scene_game::world_width;
}

double MarketView::scroll_x() const {
  auto back = layer("back");
  return back ? back->x() : 0;
}

void MarketView::set_position(std::optional<double> world_x, bool animate,
                              std::function<void()> on_complete, double time, double delay) {
  auto back = layer("back");
  if (!world_x || !back) return;
  // At a width of 480, world_x 2200 asks for 240 - 2200 = -1960 and gets -1800; world_x 100 asks
  // for 140 and gets 0.
  const double target =
      std::clamp(opts.visit->metrics.visible_width / 2 - *world_x, min_x(), max_x());
  if (!animate) {
    back->set_x(target);
    return;
  }
  // Slides and throws share this one name, so that two tweens never pull at the layer's x
  // together.
  cancel_transition("slide_out");
  engine::TweenParams p;
  p.props = {{"x", target}};
  p.time = time;
  p.delay = delay;
  p.easing = "outSine";
  p.on_complete = std::move(on_complete);
  transitions["slide_out"] = engine::engine().tweens().to(back, p);
}

double MarketView::to_view_x(double content_x, double content_y) const {
  auto local = content_to_local(content_x, content_y);
  return local ? local->x : content_x;
}

bool MarketView::touch(const engine::TouchEvent& e) {
  auto back = layer("back");
  if (!back) return false;
  const bool ends = e.phase == engine::TouchPhase::Ended || e.phase == engine::TouchPhase::Cancelled;
  if (!enabled) {
    // A drag cut short by a disable still gives its focus back.
    if (ends && focused_) {
      engine::input().release_focus(e.id);
      focused_ = false;
    }
    return false;
  }
  // Measured in the view and not in the back layer, whose own x changes during the drag.
  const double finger = to_view_x(e.x, e.y);
  // Market::touch also dispatches this phase when a press on something tappable travels too far,
  // so the start values describe the handover and not the first contact.
  if (e.phase == engine::TouchPhase::Began) {
    engine::input().set_focus(back.get(), e.id);
    focused_ = true;
    // A touch stops a slide or a throw where it is.
    cancel_transition("slide_out");
    // The grip on the layer: finger 300 on a layer at -100 gives 400, and a move to 250 then puts
    // the layer at -150.
    start_x_ = finger - back->x();
    start_finger_ = finger;
    start_time_ = engine::engine().now_ms();
    return true;
  }
  if (!focused_) return true;
  if (e.phase == engine::TouchPhase::Moved) {
    back->set_x(std::clamp(finger - start_x_, min_x(), max_x()));
    return true;
  }
  if (ends) {
    engine::input().release_focus(e.id);
    focused_ = false;
    if (engine::engine().now_ms() - start_time_ < kThrowMs) {
      // A throw adds twice the finger's way to the drag: 60 to the left takes the layer from -100
      // to -160, then on to -280. The bounds still hold.
      const double distance = 2 * (finger - start_finger_);
      cancel_transition("slide_out");
      engine::TweenParams p;
      p.props = {{"x", std::clamp(back->x() + distance, min_x(), max_x())}};
      p.time = kThrowTime;
      p.easing = "outQuad";
      transitions["slide_out"] = engine::engine().tweens().to(back, p);
    }
  }
  return true;
}

}  // namespace hub
