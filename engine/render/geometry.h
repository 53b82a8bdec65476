#pragma once
// Geometry of shapes in local units, made on the CPU: outlines of rounded boxes and circles,
// triangles of any simple polygon (concave too), and strips of lines with a width.
#include <cstdint>
#include <vector>

namespace engine::render {

struct Pt {
  float x = 0, y = 0;
};

// Outline of a circle of radius r about (cx, cy), with enough points to look round at px_per_unit.
std::vector<Pt> circle_outline(float cx, float cy, float r, float px_per_unit);
// Outline of a w x h box centred on (cx, cy) with corners of radius r (clamped to fit).
std::vector<Pt> rounded_rect_outline(float cx, float cy, float w, float h, float r,
                                     float px_per_unit);
// Triangles (index triples into poly) covering a simple polygon of either winding; empty when
// the polygon has fewer than 3 points or no area.
std::vector<uint32_t> triangulate(const std::vector<Pt>& poly);
// Triangles of a line through points with a width, bevelled at joins; closed joins the last point
// to the first. Vertices are appended to out_pts; indices refer to out_pts.
std::vector<uint32_t> stroke_polyline(const std::vector<Pt>& pts, float width, bool closed,
                                      std::vector<Pt>& out_pts);

}  // namespace engine::render
