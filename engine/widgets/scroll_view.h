#pragma once
// A vertical scroll view: a clipping window over content taller than itself, scrolled by
// dragging (no bounce, no scroll bar, no background). A child's touch that moves more than
// 10 units vertically is handed to the view.
#include <memory>

#include "engine/display/display.h"

namespace engine {

struct ScrollViewDef {
  double x = 0, y = 0;  // the view's centre
  double width = 480, height = 320;
  double scroll_height = 0;  // 0: the content's own height
  bool locked = false;
};

class ScrollView : public Container {
 public:
  static constexpr double kHandOverDistance = 10;
  ScrollView(double w, double h) : Container(w, h) {}
  void build(const ScrollViewDef& def);
  // Where children go; its 0,0 is the view's top-left corner when scrolled to the top.
  Group& content() { return *content_.get(); }
  std::shared_ptr<Group> content_ptr() const { return content_.get(); }
  void set_scroll_height(double h);
  double scroll_height() const;
  void set_locked(bool on) { locked_ = on; }
  bool locked() const { return locked_; }
  // The content's offset: 0 at the top, down to height() - scroll_height() at the bottom.
  double scroll_y() const { return scroll_y_; }
  void scroll_to_y(double y);

 private:
  Handle<Group> content_;
  Handle<Rectangle> hit_area_;
  double scroll_height_ = 0, scroll_y_ = 0;
  bool locked_ = false;
  int64_t watching_ = -1;  // the touch id watched for a hand-over
  double watch_y_ = 0;
  bool dragging_ = false;
  int64_t drag_id_ = -1;
  double drag_start_y_ = 0, drag_start_scroll_ = 0;
  void observe(const TouchEvent& e);
  bool on_touch(const TouchEvent& e);
  void start_drag(const TouchEvent& e);
  bool tops_here(const TouchEvent& e) const;
};

std::shared_ptr<ScrollView> new_scroll_view(Group* parent, const ScrollViewDef& def);

}  // namespace engine
