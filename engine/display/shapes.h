#pragma once
// Vector shapes: rectangle, rounded rectangle, circle, polygon, line.
#include <vector>

#include "engine/display/display_object.h"

namespace engine {

class Rectangle : public DisplayObject {
 public:
  Rectangle(double w, double h) : DisplayObject(DisplayKind::Rectangle) {
    width_ = w;
    height_ = h;
  }

 protected:
  explicit Rectangle(DisplayKind k, double w, double h) : DisplayObject(k) {
    width_ = w;
    height_ = h;
  }
};

class RoundedRectangle : public Rectangle {
 public:
  RoundedRectangle(double w, double h, double radius)
      : Rectangle(DisplayKind::RoundedRectangle, w, h), radius_(radius) {}
  double corner_radius() const { return radius_; }
  void set_corner_radius(double r);

 protected:
  std::optional<double> get_extra(std::string_view n) const override;
  bool set_extra(std::string_view n, double v) override;

 private:
  double radius_;
};

// A circle of a radius; its width and height are the diameter.
class Circle : public DisplayObject {
 public:
  explicit Circle(double radius);
  double radius() const { return width_ / 2; }
  void set_radius(double r);
  bool contains_local(Vec2 p) const override;

 protected:
  std::optional<double> get_extra(std::string_view n) const override;
  bool set_extra(std::string_view n, double v) override;
};

// Any simple polygon. The vertices are kept as given; the object's box is their bounding box and
// the anchor places that box on the position.
class Polygon : public DisplayObject {
 public:
  explicit Polygon(std::vector<Vec2> vertices);
  const std::vector<Vec2>& vertices() const { return vertices_; }
  // The vertices in the object's own space (after the anchor shift), for drawing.
  std::vector<Vec2> local_vertices() const;
  bool contains_local(Vec2 p) const override;
  void set_width(double w) override;
  void set_height(double h) override;

 private:
  std::vector<Vec2> vertices_;
  Bounds box_;
};

// A polyline. The position is its first point; the points are relative to it. The stroke
// (colour and width) draws it.
class Line : public DisplayObject {
 public:
  explicit Line(std::vector<Vec2> points);
  // Points relative to the first (the first is 0,0).
  const std::vector<Vec2>& points() const { return points_; }
  // Adds points given in the parent's space, as the first ones were.
  void append(const std::vector<Vec2>& parent_points);
  Bounds local_bounds() const override;
  bool contains_local(Vec2 p) const override;

 private:
  std::vector<Vec2> points_;
  Vec2 origin_;  // the first point in the parent's space when made
};

}  // namespace engine
