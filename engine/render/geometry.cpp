/*
 * Computes outlines, fill triangles and stroke triangles with plain arithmetic, making no GL calls
 * and keeping no state between calls. The outline functions take their point count from the radius
 * in pixels through arc_segments. Their result can go to triangulate, whose indices refer to the
 * polygon passed in, or to stroke_polyline, which makes vertices of its own. Input that covers
 * nothing gives an empty index list, not an error.
 */
#include "engine/render/geometry.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

namespace {

constexpr float kPi = 3.14159265358979f;

// Steps grow with the square root of the pixel radius; turn counts quarter circles. A corner of 25
// px gives sqrt(25) * 4 * 1 = 20 steps, a full circle of that size 80. The cap of 128 is for the
// whole arc asked for.
int arc_segments(float r, float px_per_unit, float turn) {
  float px = std::max(0.0f, r * px_per_unit);
  int n = static_cast<int>(std::ceil(std::sqrt(px) * 4 * turn));
  return std::clamp(n, 2, 128);
}

float cross(Pt o, Pt a, Pt b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// A point is inside unless the three signs disagree, so either winding works. A point on an edge
// counts as inside, which keeps triangulate from cutting an ear through it.
bool inside_triangle(Pt p, Pt a, Pt b, Pt c) {
  float d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
  bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

}  // namespace

std::vector<Pt> circle_outline(float cx, float cy, float r, float px_per_unit) {
  int n = std::max(12, arc_segments(r, px_per_unit, 4));
  std::vector<Pt> out;
  out.reserve(n);
  for (int i = 0; i < n; ++i) {
    float a = 2 * kPi * i / n;
    out.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return out;
}

std::vector<Pt> rounded_rect_outline(float cx, float cy, float w, float h, float r,
                                     float px_per_unit) {
  r = std::clamp(r, 0.0f, std::min(w, h) / 2);
  float hw = w / 2, hh = h / 2;
  if (r <= 0) return {{cx - hw, cy - hh}, {cx + hw, cy - hh}, {cx + hw, cy + hh}, {cx - hw, cy + hh}};
  int n = arc_segments(r, px_per_unit, 1);
  std::vector<Pt> out;
  // Corners clockwise on screen (y down) from the top-right.
  const Pt centres[4] = {{cx + hw - r, cy - hh + r}, {cx + hw - r, cy + hh - r},
                         {cx - hw + r, cy + hh - r}, {cx - hw + r, cy - hh + r}};
  for (int c = 0; c < 4; ++c) {
    float start = -kPi / 2 + c * kPi / 2;
    for (int i = 0; i <= n; ++i) {
      // i runs to n inclusive, so each corner has both its end points; the straight sides are the
      // gaps between one corner's last point and the next one's first.
      float a = start + (kPi / 2) * i / n;
      out.push_back({centres[c].x + r * std::cos(a), centres[c].y + r * std::sin(a)});
    }
  }
  return out;
}

std::vector<uint32_t> triangulate(const std::vector<Pt>& poly) {
  std::vector<uint32_t> out;
  size_t n = poly.size();
  if (n < 3) return out;
  double area = 0;
  for (size_t i = 0; i < n; ++i) {
    const Pt& a = poly[i];
    const Pt& b = poly[(i + 1) % n];
    area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  // The sum is twice the signed area. Its sign is the winding, and multiplying by it below makes a
  // convex corner positive for both windings.
  if (std::fabs(area) < 1e-9) return out;
  float sign = area > 0 ? 1.0f : -1.0f;
  std::vector<uint32_t> idx(n);
  for (size_t i = 0; i < n; ++i) idx[i] = static_cast<uint32_t>(i);
  // Ear clipping: cut off a convex corner that holds no other point, until a triangle is left.
  size_t guard = 0;
  while (idx.size() > 3 && guard < n * n) {
    ++guard;
    bool cut = false;
    size_t m = idx.size();
    for (size_t i = 0; i < m; ++i) {
      uint32_t ia = idx[(i + m - 1) % m], ib = idx[i], ic = idx[(i + 1) % m];
      Pt a = poly[ia], b = poly[ib], c = poly[ic];
      if (cross(a, b, c) * sign <= 0) continue;  // reflex or flat corner
      bool empty = true;
      for (uint32_t j : idx) {
        if (j == ia || j == ib || j == ic) continue;
        if (inside_triangle(poly[j], a, b, c)) {
          empty = false;
          break;
        }
      }
      if (!empty) continue;
      out.insert(out.end(), {ia, ib, ic});
      idx.erase(idx.begin() + static_cast<long>(i));
      cut = true;
      break;
    }
    // A self-touching outline can leave no clean ear: drop a flat corner and go on.
    if (!cut) idx.erase(idx.begin());
  }
  if (idx.size() == 3) out.insert(out.end(), {idx[0], idx[1], idx[2]});
  return out;
}

std::vector<uint32_t> stroke_polyline(const std::vector<Pt>& pts, float width, bool closed,
                                      std::vector<Pt>& out) {
  std::vector<uint32_t> tri;
  size_t n = pts.size();
  if (n < 2 || width <= 0) return tri;
  float hw = width / 2;
  size_t segs = closed ? n : n - 1;
  std::vector<Pt> normals(segs);
  for (size_t s = 0; s < segs; ++s) {
    Pt a = pts[s], b = pts[(s + 1) % n];
    float dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
    // A repeated point has no direction: its zero normal gives a quad of no area instead of a
    // division by zero.
    normals[s] = len > 0 ? Pt{-dy / len * hw, dx / len * hw} : Pt{0, 0};
  }
  auto add = [&](Pt p) {
    out.push_back(p);
    // Indices count from the start of out, so several strokes can share one vertex list.
    return static_cast<uint32_t>(out.size() - 1);
  };
  for (size_t s = 0; s < segs; ++s) {
    Pt a = pts[s], b = pts[(s + 1) % n], nn = normals[s];
    uint32_t i0 = add({a.x + nn.x, a.y + nn.y}), i1 = add({b.x + nn.x, b.y + nn.y});
    uint32_t i2 = add({b.x - nn.x, b.y - nn.y}), i3 = add({a.x - nn.x, a.y - nn.y});
    tri.insert(tri.end(), {i0, i1, i2, i0, i2, i3});
  }
  // Bevels fill the wedge between two segments at each join.
  size_t first_join = closed ? 0 : 1;
  for (size_t j = first_join; j < n && (closed || j < n - 1); ++j) {
    // With 4 closed points, join 0 lies between segments 3 and 0; an open line skips its two ends.
    size_t prev = (j + segs - 1) % segs, next = j % segs;
    Pt p = pts[j], n0 = normals[prev], n1 = normals[next];
    uint32_t c = add(p);
    uint32_t a0 = add({p.x + n0.x, p.y + n0.y}), a1 = add({p.x + n1.x, p.y + n1.y});
    uint32_t b0 = add({p.x - n0.x, p.y - n0.y}), b1 = add({p.x - n1.x, p.y - n1.y});
    tri.insert(tri.end(), {c, a0, a1, c, b0, b1});
  }
  return tri;
}

}  // namespace engine::render
