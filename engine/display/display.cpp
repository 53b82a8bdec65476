/*
 * Builds the ready-made display objects: each builder makes its object with make_shared and hands
 * it to one shared helper, which inserts it on top of the parent or of the stage's root. Shapes
 * and text get their position only after that, through the ordinary setter. A separate recursive
 * walk visits a finished subtree.
 */
#include "engine/display/display.h"

namespace engine::display {

namespace {
Group& parent_or_stage(Group* parent) { return parent ? *parent : stage().root(); }

template <class T>
std::shared_ptr<T> place(Group* parent, std::shared_ptr<T> obj) {
  // insert refuses a parent that has already been removed; obj then comes back without a parent
  // and lives only as long as the caller's pointer.
  parent_or_stage(parent).insert(obj);
  return obj;
}
}  // namespace

std::shared_ptr<Group> new_group(Group* parent) { return place(parent, std::make_shared<Group>()); }

std::shared_ptr<Container> new_container(Group* parent, double w, double h) {
  return place(parent, std::make_shared<Container>(w, h));
}

std::shared_ptr<Snapshot> new_snapshot(Group* parent, double w, double h) {
  return place(parent, std::make_shared<Snapshot>(w, h));
}

std::shared_ptr<Image> new_image(Group* parent, const std::string& file, double w, double h) {
  return place(parent, std::make_shared<Image>(file, w, h));
}

std::shared_ptr<Sprite> new_sprite(Group* parent, std::shared_ptr<ImageSheet> sheet,
                                   std::vector<SpriteSequence> sequences) {
  return place(parent, std::make_shared<Sprite>(std::move(sheet), std::move(sequences)));
}

std::shared_ptr<Rectangle> new_rect(Group* parent, double x, double y, double w, double h) {
  auto r = place(parent, std::make_shared<Rectangle>(w, h));
  // set_position ignores the pair if either number is NaN or infinite, so the rectangle would stay
  // in the tree at its initial position.
  r->set_position(x, y);
  return r;
}

std::shared_ptr<RoundedRectangle> new_rounded_rect(Group* parent, double x, double y, double w,
                                                   double h, double radius) {
  auto r = place(parent, std::make_shared<RoundedRectangle>(w, h, radius));
  r->set_position(x, y);
  return r;
}

std::shared_ptr<Circle> new_circle(Group* parent, double x, double y, double radius) {
  auto c = place(parent, std::make_shared<Circle>(radius));
  c->set_position(x, y);
  return c;
}

std::shared_ptr<Polygon> new_polygon(Group* parent, double x, double y, std::vector<Vec2> vertices) {
  auto p = place(parent, std::make_shared<Polygon>(std::move(vertices)));
  p->set_position(x, y);
  return p;
}

std::shared_ptr<Line> new_line(Group* parent, std::vector<Vec2> points) {
  return place(parent, std::make_shared<Line>(std::move(points)));
}

std::shared_ptr<Text> new_text(Group* parent, const std::string& text, double x, double y,
                               TextStyle style) {
  auto t = place(parent, std::make_shared<Text>(text, std::move(style)));
  t->set_position(x, y);
  return t;
}

void walk(const DisplayObject& root, const std::function<void(const DisplayObject&)>& fn) {
  fn(root);
  // The cast below is valid only for groups; a leaf ends the recursion here. Children are read
  // after fn(root) has returned, so the walk sees them as fn left them.
  if (!root.is_group()) return;
  auto kids = static_cast<const Group&>(root).children();
  for (const auto& c : kids) walk(*c, fn);
}

}  // namespace engine::display
