/*
 * Builds and inverts 2D transforms, and grows, overlaps and maps axis-aligned boxes. A box starts
 * out empty and its first point sets both corners, so the zeros it holds before that do not count
 * as a point. Joining, mapping and building boxes go through that same step.
 */
#include "engine/display/transform.h"

#include <algorithm>
#include <cmath>

namespace engine {

Affine Affine::translate(double x, double y) { return {1, 0, 0, 1, x, y}; }

Affine Affine::rotate(double deg) {
  double r = deg * M_PI / 180.0;
  double c = std::cos(r), s = std::sin(r);
  // With y down, a positive angle turns clockwise on screen.
  return {c, s, -s, c, 0, 0};
}

Affine Affine::scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }

std::optional<Affine> Affine::inverse() const {
  double det = a * d - b * c;
  // A determinant near 0 means the plane collapses to a line or point. For {2, 0, 0, 4, 10, 20} it
  // is 8, and the inverse is {0.5, 0, 0, 0.25, -5, -5}.
  if (std::abs(det) < 1e-12 || !std::isfinite(det)) return std::nullopt;
  double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  return Affine{ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

void Bounds::add(Vec2 p) {
  if (empty) {
    x_min = x_max = p.x;
    y_min = y_max = p.y;
    empty = false;
    return;
  }
  x_min = std::min(x_min, p.x);
  x_max = std::max(x_max, p.x);
  y_min = std::min(y_min, p.y);
  y_max = std::max(y_max, p.y);
}

void Bounds::add(const Bounds& o) {
  if (o.empty) return;
  add(Vec2{o.x_min, o.y_min});
  add(Vec2{o.x_max, o.y_max});
}

bool Bounds::contains(Vec2 p) const {
  return !empty && p.x >= x_min && p.x <= x_max && p.y >= y_min && p.y <= y_max;
}

Bounds Bounds::intersect(const Bounds& o) const {
  Bounds r;
  if (empty || o.empty) return r;
  double x0 = std::max(x_min, o.x_min), x1 = std::min(x_max, o.x_max);
  double y0 = std::max(y_min, o.y_min), y1 = std::min(y_max, o.y_max);
  if (x0 > x1 || y0 > y1) return r;
  return Bounds{x0, y0, x1, y1, false};
}

Bounds Bounds::transformed(const Affine& t) const {
  Bounds r;
  if (empty) return r;
  // All four corners are needed, since a rotation can make any of them an extreme.
  r.add(t.apply({x_min, y_min}));
  r.add(t.apply({x_max, y_min}));
  r.add(t.apply({x_min, y_max}));
  r.add(t.apply({x_max, y_max}));
  return r;
}

Bounds Bounds::of(double x, double y, double w, double h) {
  Bounds b;
  b.add(Vec2{x, y});
  b.add(Vec2{x + w, y + h});
  return b;
}

}  // namespace engine
