/*
 * Implements size changes, hit tests and named numeric properties for the vector shapes. Hit tests
 * take points in the object's own space. Circle and Polygon work from the current width and
 * height, so a resized shape is tested at its new size, while Line tests the distance to its
 * segments.
 */
#include "engine/display/shapes.h"

#include <algorithm>
#include <cmath>

namespace engine {

void RoundedRectangle::set_corner_radius(double r) {
  if (!std::isfinite(r)) return;
  radius_ = std::max(0.0, r);
  touch_revision();
}

// Both names reach the same field; nullopt tells the caller that the name is not handled here.
std::optional<double> RoundedRectangle::get_extra(std::string_view n) const {
  if (n == "radius" || n == "cornerRadius") return radius_;
  return std::nullopt;
}

bool RoundedRectangle::set_extra(std::string_view n, double v) {
  if (n != "radius" && n != "cornerRadius") return false;
  set_corner_radius(v);
  // True means the name was recognised; a non-finite value is ignored by the setter and still
  // gives true.
  return true;
}

Circle::Circle(double radius) : DisplayObject(DisplayKind::Circle) {
  width_ = height_ = std::max(0.0, radius) * 2;
}

void Circle::set_radius(double r) {
  if (!std::isfinite(r)) return;
  // Sets both sides, so a stretched ellipse becomes a circle again.
  width_ = height_ = std::max(0.0, r) * 2;
  touch_revision();
}

bool Circle::contains_local(Vec2 p) const {
  Bounds b = local_bounds();
  if (b.empty) return false;
  // An ellipse when width and height were set apart.
  double rx = b.width() / 2, ry = b.height() / 2;
  if (rx <= 0 || ry <= 0) return false;
  // Offsets from the centre in units of the half-axes. For a 100 x 50 box, a point 30 right and 15
  // down gives 0.6 and 0.6, and 0.72 is inside.
  double dx = (p.x - (b.x_min + rx)) / rx, dy = (p.y - (b.y_min + ry)) / ry;
  return dx * dx + dy * dy <= 1.0;
}

std::optional<double> Circle::get_extra(std::string_view n) const {
  if (n == "radius" || n == "path.radius") return radius();
  return std::nullopt;
}

bool Circle::set_extra(std::string_view n, double v) {
  if (n != "radius" && n != "path.radius") return false;
  set_radius(v);
  return true;
}

Polygon::Polygon(std::vector<Vec2> vertices)
    : DisplayObject(DisplayKind::Polygon), vertices_(std::move(vertices)) {
  // box_ keeps the extent of the vertices as given; local_vertices() later scales from it to the
  // current size.
  for (auto& v : vertices_) box_.add(v);
  width_ = box_.width();
  height_ = box_.height();
}

std::vector<Vec2> Polygon::local_vertices() const {
  std::vector<Vec2> out;
  if (box_.empty) return out;
  Bounds b = local_bounds();
  // With a box 20 wide and width_ at 40, sx is 2, so a vertex 15 from the left edge lands at 30.
  // An axis without extent keeps scale 1, which avoids dividing by zero.
  double sx = box_.width() > 0 ? width_ / box_.width() : 1;
  double sy = box_.height() > 0 ? height_ / box_.height() : 1;
  out.reserve(vertices_.size());
  for (auto& v : vertices_)
    out.push_back({b.x_min + (v.x - box_.x_min) * sx, b.y_min + (v.y - box_.y_min) * sy});
  return out;
}

bool Polygon::contains_local(Vec2 p) const {
  auto vs = local_vertices();
  if (vs.size() < 3) return false;
  // Even-odd crossing test: right for any simple polygon, convex or not.
  bool in = false;
  // j trails i by one and starts at the last vertex, so the closing edge is tested too.
  for (size_t i = 0, j = vs.size() - 1; i < vs.size(); j = i++) {
    const Vec2 &a = vs[i], &b = vs[j];
    // The first test passes only when the ends lie on different sides of p.y, so b.y - a.y is
    // never zero in the division.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
      in = !in;
  }
  return in;
}

void Polygon::set_width(double w) { DisplayObject::set_width(w); }
void Polygon::set_height(double h) { DisplayObject::set_height(h); }

Line::Line(std::vector<Vec2> points) : DisplayObject(DisplayKind::Line) {
  if (!points.empty()) origin_ = points.front();
  // Points (100, 50) and (130, 90) are stored as (0, 0) and (30, 40), with the position at (100,
  // 50).
  for (auto& p : points) points_.push_back({p.x - origin_.x, p.y - origin_.y});
  set_position(origin_.x, origin_.y);
  set_stroke(Paint::solid({1, 1, 1, 1}));
  set_stroke_width(1);
  set_fill(Paint::none());
}

void Line::append(const std::vector<Vec2>& pts) {
  // Subtracts the origin from construction, not the current position, so appended points shift
  // along with a line that has since moved.
  for (auto& p : pts) points_.push_back({p.x - origin_.x, p.y - origin_.y});
  touch_revision();
}

Bounds Line::local_bounds() const {
  Bounds b;
  for (auto& p : points_) b.add(p);
  return b;
}

bool Line::contains_local(Vec2 p) const {
  // Half the stroke, but at least 1 unit, so a thin line can still be hit.
  double reach = std::max(stroke_width() / 2, 1.0);
  for (size_t i = 1; i < points_.size(); ++i)
    if (distance(p, closest_on_segment(p, points_[i - 1], points_[i])) <= reach) return true;
  return false;
}

}  // namespace engine
