#pragma once
// Builders of display objects. Each makes the object, inserts it on top of parent (nullptr: the
// stage's root, above every layer) and returns it; keep a Handle, not the shared_ptr, beyond the
// current function so the parent alone owns it.
#include <memory>
#include <string>
#include <vector>

#include "engine/display/display_object.h"
#include "engine/display/image.h"
#include "engine/display/paint.h"
#include "engine/display/shapes.h"
#include "engine/display/stage.h"
#include "engine/display/text.h"

namespace engine::display {

std::shared_ptr<Group> new_group(Group* parent);
std::shared_ptr<Container> new_container(Group* parent, double w, double h);
std::shared_ptr<Snapshot> new_snapshot(Group* parent, double w, double h);
// An image at its natural size (w, h 0) or at w x h.
std::shared_ptr<Image> new_image(Group* parent, const std::string& file, double w = 0,
                                 double h = 0);
std::shared_ptr<Sprite> new_sprite(Group* parent, std::shared_ptr<ImageSheet> sheet,
                                   std::vector<SpriteSequence> sequences);
// Shapes are centred on x, y (anchor 0.5).
std::shared_ptr<Rectangle> new_rect(Group* parent, double x, double y, double w, double h);
std::shared_ptr<RoundedRectangle> new_rounded_rect(Group* parent, double x, double y, double w,
                                                   double h, double radius);
std::shared_ptr<Circle> new_circle(Group* parent, double x, double y, double radius);
// Vertices relative to the polygon's own centre; the box of the vertices is centred on x, y.
std::shared_ptr<Polygon> new_polygon(Group* parent, double x, double y,
                                     std::vector<Vec2> vertices);
// Points in the parent's space; the line's position is the first point.
std::shared_ptr<Line> new_line(Group* parent, std::vector<Vec2> points);
std::shared_ptr<Text> new_text(Group* parent, const std::string& text, double x, double y,
                               TextStyle style = {});

// Inserts an object made elsewhere (a subclass of another subsystem) on top of parent.
template <class T>
std::shared_ptr<T> adopt(Group* parent, std::shared_ptr<T> obj) {
  (parent ? *parent : stage().root()).insert(obj);
  return obj;
}

// Every object of the subtree, parents before children (for finding and counting).
void walk(const DisplayObject& root, const std::function<void(const DisplayObject&)>& fn);

}  // namespace engine::display
