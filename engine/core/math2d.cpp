/*
 * Plane geometry on plain values, with no state between calls: each function works from coordinate
 * differences, and the public angles are degrees, turned to or from radians inside.
 */
#include "engine/core/math2d.h"

#include <cmath>
#include <numbers>

namespace engine {

double distance(Vec2 a, Vec2 b) { return std::hypot(b.x - a.x, b.y - a.y); }

double angle_between(Vec2 a, Vec2 b) {
  return std::atan2(b.y - a.y, b.x - a.x) * 180.0 / std::numbers::pi;
}

Vec2 rotate_about(Vec2 p, Vec2 c, double deg) {
  double r = deg * std::numbers::pi / 180.0;
  double s = std::sin(r), co = std::cos(r);
  double dx = p.x - c.x, dy = p.y - c.y;
  return {c.x + dx * co - dy * s, c.y + dx * s + dy * co};
}

Vec2 closest_on_segment(Vec2 p, Vec2 a, Vec2 b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double len2 = dx * dx + dy * dy;
  // With a equal to b, the division below would be 0/0.
  if (len2 == 0) return a;
  // t is 0 at a and 1 at b: a=(0,0), b=(10,0), p=(15,3) gives 1.5, cut to 1, so the answer is b.
  double t = clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
  return {a.x + t * dx, a.y + t * dy};
}

double clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace engine
