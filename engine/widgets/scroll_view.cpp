/*
 * Moves a content group up and down inside a fixed window; scroll_to_y clamps the offset and
 * places the content. A drag starts in one of two ways: on_touch takes a touch that begins on the
 * view or its invisible area, while observe follows one that begins on a child and takes it over
 * later. Both go through start_drag, which records the finger position and offset that later moves
 * are measured from.
 */
#include "engine/widgets/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/widgets/button.h"

namespace engine {

void ScrollView::build(const ScrollViewDef& def) {
  set_position(def.x, def.y);
  // An invisible area under the content lets a drag start between children.
  auto area = display::new_rect(this, 0, 0, width(), height());
  area->set_alpha(0);
  // The area has alpha 0, so it is made hit-testable explicitly.
  area->set_hit_testable(true);
  hit_area_ = area;
  auto c = display::new_group(this);
  c->set_position(-width() / 2, -height() / 2);
  content_ = c;
  scroll_height_ = def.scroll_height;
  locked_ = def.locked;
  area->add_touch_listener([this](const TouchEvent& e) { return on_touch(e); });
  add_touch_listener([this](const TouchEvent& e) { return on_touch(e); });
  // The observer holds a weak reference, so registering it does not keep the view alive.
  std::weak_ptr<DisplayObject> me = weak_from_this();
  input().add_touch_observer(me, [this, me](const TouchEvent& e) {
    if (auto s = me.lock(); s && !s->is_removed()) observe(e);
  });
}

double ScrollView::scroll_height() const {
  if (scroll_height_ > 0) return scroll_height_;
  auto c = content_.get();
  if (!c) return height();
  Bounds b = c->children_bounds();
  return b.empty ? 0 : std::max(0.0, b.y_max);
}

void ScrollView::set_scroll_height(double h) {
  if (!std::isfinite(h)) return;
  scroll_height_ = std::max(0.0, h);
  // Clamps the present offset again, as a smaller height can leave it beyond the new bottom.
  scroll_to_y(scroll_y_);
}

void ScrollView::scroll_to_y(double y) {
  // Height 320 with scroll height 500 allows -180..0. Content of 200 gives min(0, 120) = 0, which
  // pins short content to the top and keeps clamp's bounds in order.
  double lowest = std::min(0.0, height() - scroll_height());
  scroll_y_ = std::clamp(y, lowest, 0.0);
  if (auto c = content_.get()) c->set_y(-height() / 2 + scroll_y_);
}

void ScrollView::start_drag(const TouchEvent& e) {
  dragging_ = true;
  drag_id_ = e.id;
  drag_start_y_ = e.y;
  drag_start_scroll_ = scroll_y_;
}

bool ScrollView::tops_here(const TouchEvent& e) const {
  auto hits = input().hit_test(e.x, e.y);
  if (hits.empty()) return false;
  for (const DisplayObject* a = hits.front().get(); a; a = a->parent())
    if (a == this) return true;
  return false;
}

// Watches touches that begin inside the view: one that moves far enough up or down is a
// scroll, whoever had it first.
void ScrollView::observe(const TouchEvent& e) {
  if (locked_ || !is_visible()) return;
  switch (e.phase) {
    case TouchPhase::Began:
      // Only touches that land on the view's own children: not on a popup above it.
      if (touch_inside(*this, e.x, e.y) && tops_here(e)) {
        watching_ = e.id;
        watch_y_ = e.y;
      }
      break;
    case TouchPhase::Moved:
      if (e.id == watching_ && !dragging_ && std::abs(e.y - watch_y_) > kHandOverDistance) {
        watching_ = -1;
        auto holder = input().focus(e.id);
        if (holder.get() != this) {
          input().take_focus(*this, e);
          start_drag(e);
          // Replaces the position start_drag took: a touch begun at 100 and taken over at 111
          // scrolls by 15 on a move to 115, not by 4.
          drag_start_y_ = watch_y_;
        }
      }
      break;
    default:
      if (e.id == watching_) watching_ = -1;
      break;
  }
}

bool ScrollView::on_touch(const TouchEvent& e) {
  if (locked_) return false;
  switch (e.phase) {
    case TouchPhase::Began:
      input().set_focus(this, e.id);
      start_drag(e);
      watching_ = -1;
      return true;
    case TouchPhase::Moved:
      // Start offset plus total travel, so clamping at an edge adds up no error over many moves.
      if (dragging_ && e.id == drag_id_) scroll_to_y(drag_start_scroll_ + (e.y - drag_start_y_));
      return true;
    case TouchPhase::Ended:
    case TouchPhase::Cancelled:
      if (e.id == drag_id_) {
        if (dragging_ && e.has_position)
          scroll_to_y(drag_start_scroll_ + (e.y - drag_start_y_));
        dragging_ = false;
        drag_id_ = -1;
        input().release_focus(e.id);
      }
      return true;
  }
  return true;
}

std::shared_ptr<ScrollView> new_scroll_view(Group* parent, const ScrollViewDef& def) {
  // The shared_ptr must exist before build, which calls weak_from_this.
  auto v = display::adopt(parent, std::make_shared<ScrollView>(def.width, def.height));
  v->build(def);
  return v;
}

}  // namespace engine
