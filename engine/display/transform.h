#pragma once
// A 2D affine transform and axis-aligned bounds, in the display tree's units (y grows down).
#include <optional>

#include "engine/core/math2d.h"

namespace engine {

// x' = a*x + c*y + tx ; y' = b*x + d*y + ty
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  static Affine translate(double x, double y);
  // Rotation by deg degrees, clockwise on screen (y grows down).
  static Affine rotate(double deg);
  static Affine scale(double sx, double sy);
  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // this after o: (this * o).apply(p) == this.apply(o.apply(p)).
  Affine operator*(const Affine& o) const {
    return {a * o.a + c * o.b,         b * o.a + d * o.b,         a * o.c + c * o.d,
            b * o.c + d * o.d,         a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  // Nothing when the transform cannot be inverted (a scale of 0).
  std::optional<Affine> inverse() const;
};

struct Bounds {
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  bool empty = true;
  double width() const { return empty ? 0 : x_max - x_min; }
  double height() const { return empty ? 0 : y_max - y_min; }
  // Grows to include p.
  void add(Vec2 p);
  void add(const Bounds& o);
  bool contains(Vec2 p) const;
  // The overlap of two bounds (empty when they do not meet).
  Bounds intersect(const Bounds& o) const;
  // The bounds of this box's four corners under t.
  Bounds transformed(const Affine& t) const;
  static Bounds of(double x, double y, double w, double h);
};

}  // namespace engine
