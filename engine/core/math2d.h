#pragma once
// Small 2D helpers: distance, angles in degrees, rotation about a point, closest point, clamp.
namespace engine {

struct Vec2 {
  double x = 0, y = 0;
};

// Distance between two points.
double distance(Vec2 a, Vec2 b);
// Angle of the line from a to b in degrees (0 to the right, 90 downward, as screen y grows down).
double angle_between(Vec2 a, Vec2 b);
// Point p rotated by deg degrees about centre c.
Vec2 rotate_about(Vec2 p, Vec2 c, double deg);
// The point of segment a-b closest to p.
Vec2 closest_on_segment(Vec2 p, Vec2 a, Vec2 b);
// v limited to [lo, hi].
double clamp(double v, double lo, double hi);

}  // namespace engine
