/*
 * Computes how the content area maps onto a window and keeps the root group with its layers. Stage
 * holds one Screen, and each call that sets the window size or safe area raises the revision, so
 * readers can compare revisions to notice it.
 */
#include "engine/display/stage.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"

namespace engine {

Screen Screen::for_window(double w, double h) {
  Screen s;
  // Written as !(w > 0) so that NaN fails as well; one bad side replaces both with the content
  // size.
  if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) w = kContentWidth, h = kContentHeight;
  s.window_width = w;
  s.window_height = h;
  // Letterbox: the whole content area shows, scaled as large as fits, centred.
  s.scale = std::min(w / kContentWidth, h / kContentHeight);
  // A 960 x 800 window has scale min(2, 2.5) = 2, so it measures 480 x 400 units and origin_y is
  // -40.
  s.actual_content_width = w / s.scale;
  s.actual_content_height = h / s.scale;
  s.origin_x = (kContentWidth - s.actual_content_width) / 2;
  s.origin_y = (kContentHeight - s.actual_content_height) / 2;
  return s;
}

Vec2 Screen::window_to_content(double px, double py) const {
  return {px / scale + origin_x, py / scale + origin_y};
}

Vec2 Screen::content_to_window(double cx, double cy) const {
  return {(cx - origin_x) * scale, (cy - origin_y) * scale};
}

Stage::Stage() : root_(std::make_shared<Group>()), scenes_(std::make_shared<Group>()) {
  root_->name = "stage";
  scenes_->name = "scenes";
  // Goes in before any layer() call can add a group, which keeps scenes at the bottom.
  root_->insert(scenes_);
}

Stage::~Stage() = default;

std::shared_ptr<Group> Stage::layer(const std::string& name) {
  // The scenes group is skipped, so asking for "scenes" makes a separate layer.
  for (const auto& c : root_->children())
    if (c->name == name && c->is_group() && c != scenes_) return std::static_pointer_cast<Group>(c);
  auto g = std::make_shared<Group>();
  g->name = name;
  root_->insert(g);
  return g;
}

void Stage::set_window_size(double w, double h) {
  Screen s = Screen::for_window(w, h);
  // for_window() starts with zero insets, so the current ones are carried over before the
  // assignment.
  s.safe_left = screen_.safe_left;
  s.safe_top = screen_.safe_top;
  s.safe_right = screen_.safe_right;
  s.safe_bottom = screen_.safe_bottom;
  screen_ = s;
  ++screen_revision_;
}

void Stage::set_safe_area(double l, double t, double r, double b) {
  screen_.safe_left = std::max(0.0, l);
  screen_.safe_top = std::max(0.0, t);
  screen_.safe_right = std::max(0.0, r);
  screen_.safe_bottom = std::max(0.0, b);
  ++screen_revision_;
}

Stage& stage() { return engine().service<Stage>(); }

}  // namespace engine
