/*
 * Builds a button from two views that both exist all the time, with visibility choosing the one
 * shown. new_toggle makes the views and hangs the touch listener either on the toggle or on a
 * group of boxes over its text. touch and setState both change state first, then call show_state,
 * then run the callback, which therefore sees the new state.
 */
#include "runtime/toggle.h"

#include "engine/core/log.h"

namespace runtime::toggle {

namespace {

std::shared_ptr<engine::DisplayObject> make_view(engine::Group& parent, const std::string& image,
                                                 const std::optional<double>& w,
                                                 const std::optional<double>& h,
                                                 const std::optional<std::string>& text,
                                                 const Params& p, std::array<double, 3> color) {
  namespace d = engine::display;
  std::shared_ptr<engine::DisplayObject> v;
  // A full size wins over a text: with both width and height the image is used even if a text is
  // given. With neither a full size nor a text the image is made without a given size.
  if (w && h) {
    v = d::new_image(&parent, image, *w, *h);
  } else if (text) {
    engine::TextStyle st;
    st.font = p.font;
    st.size = p.textSize;
    auto t = d::new_text(&parent, *text, 0, 0, st);
    t->set_text_color(color[0], color[1], color[2]);
    v = t;
  } else {
    v = d::new_image(&parent, image);
  }
  v->set_anchor(p.referencePoint[0], p.referencePoint[1]);
  v->set_position(0, 0);
  return v;
}

}  // namespace

// Anything else counts as on, including null, 0 and an empty text, since JSON 0 does not compare
// equal to false.
bool state_of(const nlohmann::json& v) {
  return !(v == nlohmann::json(false) || v == nlohmann::json("false"));
}

std::shared_ptr<Toggle> new_toggle(const std::optional<Params>& params, engine::Group* parent) {
  if (!params) {
    engine::report_error("toggle", "You must supply parameters to make a new Toggle");
    return nullptr;
  }
  auto t = engine::display::adopt(parent, std::make_shared<Toggle>());
  // The toggle keeps its own copy, so later changes to the caller's Params do not reach it.
  t->params = std::make_shared<Params>(*params);
  const Params& p = *t->params;
  t->state = state_of(p.state);
  std::array<double, 3> white = {255, 255, 255};
  auto on_color = p.textColorOn.value_or(white);
  // An off colour left out follows the on colour, and white is used when both are left out.
  auto off_color = p.textColorOff.value_or(on_color);
  auto on = make_view(*t, p.on, p.onWidth, p.onHeight, p.onText, p, on_color);
  auto off = make_view(*t, p.off, p.offWidth, p.offHeight, p.offText, p, off_color);
  t->on_view = on;
  t->off_view = off;
  on->set_visible(t->state);
  off->set_visible(!t->state);
  // The toggle's own tree holds the handler, so a shared pointer in it would keep the toggle alive
  // for good.
  std::weak_ptr<Toggle> w = t;
  auto handler = [w](const engine::TouchEvent& e) {
    auto s = w.lock();
    return s ? s->touch(e) : false;
  };
  bool text_view = !(p.onWidth && p.onHeight) && p.onText;
  if (text_view) {
    // Text is thin to hit: a wider, lower box over each view takes the touches.
    auto area = engine::display::new_group(t.get());
    for (const auto& view : {on, off}) {
      // A text of 80 by 20 gets a box of 100 by 12.
      auto r = engine::display::new_rect(area.get(), 0, 0, view->width() * 1.25,
                                         view->height() * 0.6);
      r->set_anchor(p.referencePoint[0], p.referencePoint[1]);
      r->set_position(view->x(), view->y());
      // The fill is fully transparent, so the box must be made hit-testable explicitly to take
      // touches.
      r->set_fill_color(1, 1, 1, 0);
      r->set_hit_testable(true);
    }
    area->set_anchor_children(true);
    area->set_anchor(p.referencePoint[0], p.referencePoint[1]);
    area->translate(0, area->height() * 0.2);
    area->add_touch_listener(handler);
    t->hit_area = area;
  } else {
    t->add_touch_listener(handler);
  }
  return t;
}

void Toggle::show_state() {
  if (auto v = on_view.lock()) v->set_visible(state);
  if (auto v = off_view.lock()) v->set_visible(!state);
}

bool Toggle::touch(const engine::TouchEvent& e) {
  // Later phases of the same touch change nothing, so one press flips once.
  if (e.phase == engine::TouchPhase::Began) {
    state = !state;
    show_state();
    if (params && params->callback) params->callback(*this);
  }
  return true;
}

void Toggle::setState(const nlohmann::json& s, bool fire_callback) {
  state = state_of(s);
  show_state();
  if (fire_callback && params && params->callback) params->callback(*this);
}

}  // namespace runtime::toggle
