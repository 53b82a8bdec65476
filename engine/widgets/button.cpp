/*
 * Turns touch phases into a pressed look and into the callbacks of a definition. new_button
 * attaches the button to its parent, then build moves the definition in, creates both looks as
 * children and adds the touch listener. From then on on_touch drives show_pressed, which sets
 * pressed_ and swaps the looks. The label takes its colour from the same flag, so build creates it
 * before the first show_pressed.
 */
#include "engine/widgets/button.h"

#include "engine/input/input.h"

namespace engine {

bool touch_inside(const DisplayObject& obj, double x, double y) {
  return obj.content_bounds().contains({x, y});
}

void PushButton::build(ButtonDef def) {
  def_ = std::move(def);
  if (!def_.id.empty()) id = def_.id;
  if (!def_.default_file.empty()) {
    normal_ = display::new_image(this, def_.default_file, def_.width, def_.height);
    over_ = display::new_image(this, def_.over_file.empty() ? def_.default_file : def_.over_file,
                               def_.width, def_.height);
  } else {
    auto shape = [&](Color fill, Color stroke) -> std::shared_ptr<DisplayObject> {
      std::shared_ptr<DisplayObject> r;
      if (def_.corner_radius > 0)
        r = display::new_rounded_rect(this, 0, 0, def_.width, def_.height, def_.corner_radius);
      else
        r = display::new_rect(this, 0, 0, def_.width, def_.height);
      r->set_fill(Paint::solid(fill));
      r->set_stroke(Paint::solid(stroke));
      r->set_stroke_width(def_.stroke_width);
      return r;
    };
    normal_ = shape(def_.fill_default, def_.stroke_default);
    over_ = shape(def_.fill_over, def_.stroke_over);
  }
  if (!def_.label.empty()) {
    TextStyle st;
    st.font = def_.font;
    st.size = def_.font_size;
    st.align = TextAlign::Center;
    label_ = display::new_text(this, def_.label, 0, 0, st);
  }
  set_position(def_.x, def_.y);
  show_pressed(false);
  add_touch_listener([this](const TouchEvent& e) { return on_touch(e); });
}

void PushButton::show_pressed(bool on) {
  pressed_ = on;
  if (auto n = normal_.get()) n->set_visible(!on);
  if (auto o = over_.get()) o->set_visible(on);
  if (auto l = label_.get()) l->set_fill(Paint::solid(on ? def_.label_over : def_.label_default));
}

void PushButton::set_touch_handler(std::function<bool(const TouchEvent&)> handler) {
  touch_handler_ = std::move(handler);
}

bool PushButton::on_touch(const TouchEvent& e) {
  // An installed handler is asked before enabled_ is tested, so it hears touches on a disabled
  // button too.
  if (touch_handler_) {
    auto handler = touch_handler_;  // the handler may replace itself
    return handler(e);
  }
  if (!enabled_) return false;
  // Keeps the button alive until the end of the call, since a callback below may drop the last
  // other reference.
  auto keep = self();
  switch (e.phase) {
    case TouchPhase::Began:
      input().set_focus(this, e.id);
      show_pressed(true);
      if (def_.on_press) def_.on_press(e);
      break;
    case TouchPhase::Moved:
      show_pressed(touch_inside(*this, e.x, e.y));
      break;
    case TouchPhase::Ended:
    case TouchPhase::Cancelled:
      input().release_focus(e.id);
      show_pressed(false);
      break;
  }
  if (def_.on_event) def_.on_event(e);
  // An Ended event without a position counts as inside, as there is no point to test.
  bool release_inside = e.phase == TouchPhase::Ended &&
                        (!e.has_position || touch_inside(*this, e.x, e.y));
  // enabled_ and is_removed() are read after on_event has run, because that callback may disable
  // or remove the button.
  if (release_inside && def_.on_release && enabled_ && !is_removed()) def_.on_release(e);
  return true;
}

void PushButton::set_enabled(bool on) {
  enabled_ = on;
  if (!on) show_pressed(false);
}

void PushButton::set_label(const std::string& text) {
  if (auto l = label_.get()) {
    l->set_text(text);
    return;
  }
  TextStyle st;
  st.font = def_.font;
  st.size = def_.font_size;
  st.align = TextAlign::Center;
  label_ = display::new_text(this, text, 0, 0, st);
  // Gives the new label the colour of the current state; without this it would keep its initial
  // fill until the next press.
  show_pressed(pressed_);
}

std::string PushButton::label() const {
  auto l = label_.get();
  return l ? l->text() : std::string();
}

std::shared_ptr<PushButton> new_button(Group* parent, ButtonDef def) {
  auto b = display::adopt(parent, std::make_shared<PushButton>());
  b->build(std::move(def));
  return b;
}

}  // namespace engine
