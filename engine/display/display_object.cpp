/*
 * Implements the scene tree: objects with a transform, paint, touch listeners and properties
 * reachable by name, and the groups that hold them. A group owns its children through shared
 * pointers, while a child points back weakly, so dropping a group frees its subtree. Setters that
 * change the picture store the value and then call touch_revision, which reports the change up the
 * parent chain. Positions are local to the parent; world_transform climbs the same chain to reach
 * content coordinates. Removal is final: it runs the hooks, drops listeners, cancels tweens and
 * the timer, and the object can't be inserted again.
 */
#include "engine/display/display_object.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"

namespace engine {

const char* display_kind_name(DisplayKind k) {
  switch (k) {
    case DisplayKind::Group: return "group";
    case DisplayKind::Container: return "container";
    case DisplayKind::Snapshot: return "snapshot";
    case DisplayKind::Image: return "image";
    case DisplayKind::Sprite: return "sprite";
    case DisplayKind::Rectangle: return "rect";
    case DisplayKind::RoundedRectangle: return "roundedRect";
    case DisplayKind::Circle: return "circle";
    case DisplayKind::Polygon: return "polygon";
    case DisplayKind::Line: return "line";
    case DisplayKind::Text: return "text";
    case DisplayKind::Custom: return "custom";
  }
  // Reached only by a value outside the enumerators; leaving default out of the switch lets the
  // compiler warn when a new kind has no name.
  return "custom";
}

const char* touch_phase_name(TouchPhase p) {
  switch (p) {
    case TouchPhase::Began: return "began";
    case TouchPhase::Moved: return "moved";
    case TouchPhase::Ended: return "ended";
    case TouchPhase::Cancelled: return "cancelled";
  }
  return "cancelled";
}

namespace {
// Guards the numeric setters: a single NaN in a transform would spread through the matrix products
// to the whole subtree.
bool finite(double v) { return std::isfinite(v); }
}  // namespace

DisplayObject::~DisplayObject() = default;

// Raises this object's own counter every time, but an ancestor's tree_revision_ at most once
// between two reads. If all ancestors have been read, ten moves in a row add 10 to revision_ and 1
// to each ancestor's counter, because the first move clears tree_seen_ and the other nine stop at
// the parent.
void DisplayObject::touch_revision() {
  ++revision_;
  // A group that nobody read since it last grew stops the walk: the groups above it grew then.
  for (auto p = parent_.lock(); p && p->tree_seen_; p = p->parent_.lock()) {
    p->tree_seen_ = false;
    ++p->tree_revision_;
  }
}

// ---- transform ----

void DisplayObject::set_x(double v) { set_position(v, y_); }
void DisplayObject::set_y(double v) { set_position(x_, v); }

// The pair is taken or refused as a whole, so a bad y never leaves a half-applied move. set_x and
// set_y come through here too.
void DisplayObject::set_position(double x, double y) {
  if (!finite(x) || !finite(y)) return;
  x_ = x;
  y_ = y;
  ++moved_revision_;
  touch_revision();
}

void DisplayObject::set_rotation(double deg) {
  if (!finite(deg)) return;
  rotation_ = deg;
  ++moved_revision_;
  touch_revision();
}

// Unlike set_position and set_rotation, this leaves moved_revision_ alone, so a reader of that
// counter can tell a placement made by the app from one written by the simulation.
void DisplayObject::set_pose_from_physics(double x, double y, double rotation) {
  if (!finite(x) || !finite(y) || !finite(rotation)) return;
  x_ = x;
  y_ = y;
  rotation_ = rotation;
  touch_revision();
}

void DisplayObject::set_x_scale(double v) { set_scale(v, y_scale_); }
void DisplayObject::set_y_scale(double v) { set_scale(x_scale_, v); }

void DisplayObject::set_scale(double sx, double sy) {
  if (!finite(sx) || !finite(sy)) return;
  x_scale_ = sx;
  y_scale_ = sy;
  touch_revision();
}

void DisplayObject::set_anchor(double ax, double ay) {
  if (!finite(ax) || !finite(ay)) return;
  anchor_x_ = ax;
  anchor_y_ = ay;
  touch_revision();
}
void DisplayObject::set_anchor_x(double v) { set_anchor(v, anchor_y_); }
void DisplayObject::set_anchor_y(double v) { set_anchor(anchor_x_, v); }

void DisplayObject::set_alpha(double a) {
  if (!finite(a)) return;
  alpha_ = std::clamp(a, 0.0, 1.0);
  touch_revision();
}

void DisplayObject::set_visible(bool v) {
  visible_ = v;
  touch_revision();
}

// Changes no revision counter, so code that watches revisions does not notice the switch.
void DisplayObject::set_hit_testable(bool v) { hit_testable_ = v; }

void DisplayObject::set_width(double w) {
  if (!finite(w)) return;
  width_ = std::max(0.0, w);
  touch_revision();
}

void DisplayObject::set_height(double h) {
  if (!finite(h)) return;
  height_ = std::max(0.0, h);
  touch_revision();
}

// ---- geometry ----

Bounds DisplayObject::local_bounds() const {
  // Calls the accessors rather than reading the fields, because a group measures its children
  // instead. With size 100 x 40 and anchor 0.5, 0.5 the box starts at -50, -20; with anchor 0, 0
  // it starts at the origin.
  double w = width(), h = height();
  return Bounds::of(-anchor_x_ * w, -anchor_y_ * h, w, h);
}

Affine DisplayObject::local_transform() const {
  // Most objects are not turned: their transform needs no sine, cosine or product.
  if (rotation_ == 0) return {x_scale_, 0, 0, y_scale_, x_, y_};
  // Applied right to left: scale, then turn, then move. In another order the scale would act along
  // the parent's axes or the position would be turned as well.
  return Affine::translate(x_, y_) * Affine::rotate(rotation_) * Affine::scale(x_scale_, y_scale_);
}

// Climbs to the root, putting each ancestor's transform in front. child_transform is the extra
// shift a group gives its children, so it is taken from the ancestors and never from this object.
// Nothing is cached: the cost grows with depth.
Affine DisplayObject::world_transform() const {
  Affine t = local_transform();
  for (auto p = parent_.lock(); p; p = p->parent_.lock())
    t = p->local_transform() * p->child_transform() * t;
  return t;
}

Bounds DisplayObject::content_bounds() const {
  if (is_group() && kind_ == DisplayKind::Group) {
    // A plain group's bounds are its children's, each through its own transform, which is
    // tighter than the group's box when something inside is rotated.
    const auto& g = static_cast<const Group&>(*this);
    // Example: a 100 x 100 square turned by 45 degrees in a group turned by -45 stands upright and
    // gives 100 x 100. Going through the group's own box, about 141 wide, would give 200 x 200.
    Bounds b;
    for (const auto& c : g.children()) b.add(c->content_bounds());
    return b;
  }
  return local_bounds().transformed(world_transform());
}

Vec2 DisplayObject::local_to_content(double lx, double ly) const {
  return world_transform().apply({lx, ly});
}

// Gives nothing when the combined transform has no inverse, for instance when this object or an
// ancestor has a scale of 0.
std::optional<Vec2> DisplayObject::content_to_local(double cx, double cy) const {
  auto inv = world_transform().inverse();
  if (!inv) return std::nullopt;
  return inv->apply({cx, cy});
}

bool DisplayObject::contains_local(Vec2 p) const { return local_bounds().contains(p); }

// ---- tree ----

Group* DisplayObject::parent() const { return parent_.lock().get(); }

// Index 0 is the back of the parent's list and the highest index the front; -1 means there is no
// parent.
int DisplayObject::index() const {
  auto p = parent_.lock();
  return p ? p->index_of(this) : -1;
}

void DisplayObject::to_front() {
  auto p = parent_.lock();
  // detach drops the parent's pointer, which may be the last one, so me must hold the object until
  // it is back in the list.
  auto me = weak_from_this().lock();
  if (!p || !me) return;
  p->detach(this);
  p->children_.push_back(me);
  p->touch_revision();
}

void DisplayObject::to_back() {
  auto p = parent_.lock();
  auto me = weak_from_this().lock();
  if (!p || !me) return;
  p->detach(this);
  p->children_.insert(p->children_.begin(), me);
  p->touch_revision();
}

// Takes the object out of its parent before on_remove runs, so the removed hooks already see it
// without one. A second call, even from inside a hook, returns at once because removed_ is set
// before the hooks start.
void DisplayObject::remove_self() {
  if (removed_) return;
  auto keep = weak_from_this().lock();  // live until the end of this call
  if (auto p = parent_.lock()) {
    p->detach(this);
    p->touch_revision();
  }
  parent_.reset();
  on_remove();
}

void DisplayObject::on_remove() {
  if (removed_) return;
  removed_ = true;
  // The hooks are moved out first, so each runs once and the list isn't changed while it is being
  // walked.
  auto hooks = std::move(removed_hooks_);
  removed_hooks_.clear();
  for (auto& h : hooks) guarded("removed", h);
  touch_.clear();
  Engine& e = engine();
  // Done after the hooks, so that a tween a hook has just started on this object is cancelled as
  // well.
  e.tweens().cancel_target(this, false);
  e.timers().cancel(timer);
}

// Changes the parent while aiming to keep the object's place in content coordinates; plain insert
// keeps the local x and y instead. For example, x 10 in a group at 100, moved to a group at 30,
// becomes x 80. The tests that return false all come before the first change.
bool DisplayObject::move_to(Group& new_parent) {
  auto me = weak_from_this().lock();
  if (!me || removed_ || new_parent.is_removed()) return false;
  // The new parent must not lie inside this object.
  for (const DisplayObject* a = &new_parent; a; a = a->parent())
    if (a == this) return false;
  // Must be read before insert, which replaces the parent chain this result depends on.
  Affine world = world_transform();
  Affine parent_world = new_parent.world_transform() * new_parent.child_transform();
  auto inv = parent_world.inverse();
  if (!inv) return false;
  Affine l = *inv * world;
  // The first column of the matrix is the image of the x axis: its length is the x scale and its
  // angle the rotation.
  double sx = std::hypot(l.a, l.b);
  double rot = std::atan2(l.b, l.a) * 180.0 / M_PI;
  // The determinant carries the sign of a mirroring, which sx, being a length, cannot. An object
  // with x scale -1 thus comes out as rotation 180 with scales 1 and -1, which looks the same.
  // With sx at 0 the division is impossible, so the y axis' length is used.
  double sy = sx > 0 ? (l.a * l.d - l.b * l.c) / sx : std::hypot(l.c, l.d);
  // insert also detaches the object from its old parent, without running the removed hooks.
  new_parent.insert(me);
  x_ = l.tx;
  y_ = l.ty;
  rotation_ = rot;
  x_scale_ = sx;
  y_scale_ = sy;
  ++moved_revision_;
  touch_revision();
  return true;
}

// ---- paint ----

void DisplayObject::set_fill(Paint p) {
  fill_ = std::move(p);
  touch_revision();
}
void DisplayObject::set_stroke(Paint p) {
  stroke_ = std::move(p);
  touch_revision();
}
void DisplayObject::set_stroke_width(double w) {
  if (!finite(w)) return;
  stroke_width_ = std::max(0.0, w);
  touch_revision();
}
void DisplayObject::set_blend_mode(BlendMode m) {
  blend_ = m;
  touch_revision();
}
void DisplayObject::set_mask(std::string image) {
  mask_.image = std::move(image);
  touch_revision();
}
void DisplayObject::set_mask_transform(double x, double y, double sx, double sy, double rotation) {
  mask_.x = x;
  mask_.y = y;
  mask_.scale_x = sx;
  mask_.scale_y = sy;
  mask_.rotation = rotation;
  touch_revision();
}
void DisplayObject::set_fill_effect(std::string name) {
  // Parameters belong to the effect they were set for, so a different name drops them and the same
  // name keeps them. Callers therefore set the name first and its parameters afterwards.
  if (name != effect_.name) {
    effect_.params.clear();
    effect_.vectors.clear();
  }
  effect_.name = std::move(name);
  touch_revision();
}
void DisplayObject::set_effect_param(const std::string& name, double v) {
  if (!finite(v)) return;
  effect_.params[name] = v;
  touch_revision();
}
void DisplayObject::set_effect_vector(const std::string& name, std::vector<double> v) {
  effect_.vectors[name] = std::move(v);
  touch_revision();
}
void DisplayObject::set_corners(const CornerOffsets& c) {
  corners_ = c;
  touch_revision();
}

// ---- properties by name ----

namespace {
// Strips the prefix: "fill.effect.intensity" and "effect.intensity" both give "intensity". The
// result is a view into n and may be empty, which the setters refuse.
std::optional<std::string_view> effect_param_name(std::string_view n) {
  if (n.starts_with("fill.effect.")) return n.substr(12);
  if (n.starts_with("effect.")) return n.substr(7);
  return std::nullopt;
}
}  // namespace

// Looks in a fixed order: own fields, corner offsets, effect parameters, channels of a solid fill,
// and last get_extra for names a subclass adds.
std::optional<double> DisplayObject::get_property(std::string_view n) const {
  if (n == "x") return x_;
  if (n == "y") return y_;
  if (n == "xScale") return x_scale_;
  if (n == "yScale") return y_scale_;
  if (n == "rotation") return rotation_;
  if (n == "alpha") return alpha_;
  if (n == "width") return width();
  if (n == "height") return height();
  if (n == "anchorX") return anchor_x_;
  if (n == "anchorY") return anchor_y_;
  if (n == "maskX") return mask_.x;
  if (n == "maskY") return mask_.y;
  if (n == "maskScaleX") return mask_.scale_x;
  if (n == "maskScaleY") return mask_.scale_y;
  if (n == "maskRotation") return mask_.rotation;
  if (n == "strokeWidth") return stroke_width_;
  if (n == "contentWidth") return content_width();
  if (n == "contentHeight") return content_height();
  // slot returns a writable pointer, hence the cast; the value is only read here.
  if (double* s = const_cast<CornerOffsets&>(corners_).slot(n)) return *s;
  if (auto p = effect_param_name(n)) {
    auto it = effect_.params.find(std::string(*p));
    if (it != effect_.params.end()) return it->second;
    // An effect parameter that was never set reads as 0, not as an unknown name.
    return 0.0;
  }
  if (fill_.type == PaintType::Solid) {
    if (n == "fill.r") return fill_.color.r;
    if (n == "fill.g") return fill_.color.g;
    if (n == "fill.b") return fill_.color.b;
    if (n == "fill.a") return fill_.color.a;
  }
  return get_extra(n);
}

// Routes names to the ordinary setters, so their clamping and revision counting apply and a
// group's own width rule is used. True means the name was accepted, not that v was stored
// unchanged: alpha 2 returns true and stores 1.
bool DisplayObject::set_property(std::string_view n, double v) {
  if (!finite(v)) return false;
  if (n == "x") return set_x(v), true;
  if (n == "y") return set_y(v), true;
  if (n == "xScale") return set_x_scale(v), true;
  if (n == "yScale") return set_y_scale(v), true;
  if (n == "rotation") return set_rotation(v), true;
  if (n == "alpha") return set_alpha(v), true;
  if (n == "width") return set_width(v), true;
  if (n == "height") return set_height(v), true;
  if (n == "anchorX") return set_anchor_x(v), true;
  if (n == "anchorY") return set_anchor_y(v), true;
  if (n == "maskX") return set_mask_transform(v, mask_.y, mask_.scale_x, mask_.scale_y, mask_.rotation), true;
  if (n == "maskY") return set_mask_transform(mask_.x, v, mask_.scale_x, mask_.scale_y, mask_.rotation), true;
  if (n == "maskScaleX") return set_mask_transform(mask_.x, mask_.y, v, mask_.scale_y, mask_.rotation), true;
  if (n == "maskScaleY") return set_mask_transform(mask_.x, mask_.y, mask_.scale_x, v, mask_.rotation), true;
  if (n == "maskRotation") return set_mask_transform(mask_.x, mask_.y, mask_.scale_x, mask_.scale_y, v), true;
  if (n == "strokeWidth") return set_stroke_width(v), true;
  if (double* s = corners_.slot(n)) {
    *s = v;
    // The slot was written directly, past any setter, so the change has to be reported by hand.
    touch_revision();
    return true;
  }
  if (auto p = effect_param_name(n)) {
    if (p->empty()) return false;
    set_effect_param(std::string(*p), v);
    return true;
  }
  // The length test makes n[5] the single channel letter, as in "fill.r"; the other three channels
  // are carried over into the new colour.
  if (fill_.type == PaintType::Solid && n.size() == 6 && n.starts_with("fill.")) {
    Color c = fill_.color;
    switch (n[5]) {
      case 'r': c = Color(v, c.g, c.b, c.a); break;
      case 'g': c = Color(c.r, v, c.b, c.a); break;
      case 'b': c = Color(c.r, c.g, v, c.a); break;
      case 'a': c = Color(c.r, c.g, c.b, v); break;
      default: return false;
    }
    set_fill(Paint::solid(c));
    return true;
  }
  return set_extra(n, v);
}

// The JSON type helps choose the branch: a boolean can match only the two flags, and a number that
// no earlier name claims goes on to set_property. The checks come before the assignment, so a
// value refused here leaves the object as it was.
bool DisplayObject::set(std::string_view n, const nlohmann::json& v) {
  if (v.is_boolean()) {
    bool b = v.get<bool>();
    if (n == "isVisible") return set_visible(b), true;
    if (n == "isHitTestable") return set_hit_testable(b), true;
    return false;
  }
  if (n == "name" || n == "id") {
    if (!v.is_string()) return false;
    (n == "name" ? name : id) = v.get<std::string>();
    return true;
  }
  if (n == "idx") {
    // A JSON 2 passes but 2.0 does not, since the library stores it as a floating-point number.
    if (!v.is_number_integer()) return false;
    auto i = checked_int<int>(v);
    if (!i) return false;
    idx = *i;
    return true;
  }
  if (n == "fill" || n == "stroke" || n == "fillColor" || n == "strokeColor") {
    auto p = Paint::from_json(v);
    if (!p) return false;
    if (n == "fill" || n == "fillColor") set_fill(std::move(*p));
    else set_stroke(std::move(*p));
    return true;
  }
  if (n == "blendMode") {
    if (!v.is_string()) return false;
    auto m = blend_mode_from_name(v.get<std::string>());
    if (!m) return false;
    set_blend_mode(*m);
    return true;
  }
  if (n == "mask" || n == "fill.effect") {
    // null is accepted as well and stands for an empty name.
    if (!v.is_string() && !v.is_null()) return false;
    std::string s = v.is_string() ? v.get<std::string>() : std::string();
    if (n == "mask") set_mask(std::move(s));
    else set_fill_effect(std::move(s));
    return true;
  }
  if (auto p = effect_param_name(n); p && v.is_array()) {
    if (p->empty()) return false;
    // Collected completely before it is stored, so [1, "a"] is refused without replacing the
    // earlier vector.
    std::vector<double> vec;
    for (const auto& e : v) {
      if (!e.is_number()) return false;
      vec.push_back(e.get<double>());
    }
    set_effect_vector(std::string(*p), std::move(vec));
    return true;
  }
  if (v.is_number()) {
    // Read-only measures are not settable.
    if (n == "contentWidth" || n == "contentHeight") return false;
    return set_property(n, v.get<double>());
  }
  return false;
}

// ---- touch ----

ListenerId DisplayObject::add_touch_listener(TouchFn fn) {
  if (!fn || removed_) return {};
  // Ids count upwards and are not handed out again after a removal, so an old id can't remove a
  // newer listener.
  touch_.push_back({++next_touch_, std::move(fn)});
  return ListenerId{touch_.back().id};
}

bool DisplayObject::remove_touch_listener(ListenerId id) {
  auto it = std::find_if(touch_.begin(), touch_.end(), [&](auto& t) { return t.id == id.id; });
  if (it == touch_.end()) return false;
  touch_.erase(it);
  return true;
}

bool DisplayObject::dispatch_touch(const TouchEvent& e) {
  if (touch_.empty() || removed_) return false;
  // A listener may remove this object from the tree; keep holds it until the loop has finished.
  auto keep = weak_from_this().lock();
  auto copy = touch_;  // listeners may add or remove listeners
  // Newest listener first, until one consumes the event. With 1, 2 and 3 added in that order, 3 is
  // called first; if it removes 2, the next is 1. Listeners added meanwhile are not in the copy
  // and wait for the next event.
  for (auto it = copy.rbegin(); it != copy.rend(); ++it) {
    // A listener removed by an earlier one does not hear the event.
    bool live = std::any_of(touch_.begin(), touch_.end(), [&](auto& t) { return t.id == it->id; });
    if (!live) continue;
    bool consumed = false;
    guarded("touch", [&] { consumed = it->fn(e); });
    if (consumed) return true;
    if (removed_) return false;
  }
  return false;
}

// ---- Group ----

void Group::insert(const std::shared_ptr<DisplayObject>& child) { insert(num_children(), child); }

void Group::insert(int index, const std::shared_ptr<DisplayObject>& child) {
  if (!child || child.get() == this) return;
  if (child->is_removed() || is_removed()) {
    log_line("display: cannot insert a removed object");
    return;
  }
  // A cycle would make the groups own each other, so they would never be freed, and the climbs
  // along parent would not end.
  for (const DisplayObject* a = this; a; a = a->parent())
    if (a == child.get()) {
      log_line("display: cannot insert a group into its own subtree");
      return;
    }
  // The child needs a weak pointer to this group, which exists only if a shared_ptr owns the
  // group.
  auto me = std::static_pointer_cast<Group>(weak_from_this().lock());
  if (!me) {
    log_line("display: a group must be made with make_shared to take children");
    return;
  }
  if (auto old = child->parent_.lock()) {
    old->detach(child.get());
    old->touch_revision();
  }
  // Clamped after the detach, so within the same parent the index counts the list without the
  // child: in a, b, c, inserting a at 2 gives b, c, a.
  index = std::clamp(index, 0, num_children());
  children_.insert(children_.begin() + index, child);
  child->parent_ = me;
  touch_revision();
}

void Group::remove(DisplayObject* child) {
  if (child && child->parent() == this) child->remove_self();
}

void Group::clear() {
  // A copy, because each remove_self erases from children_. A child that a sibling's hook has
  // already removed is simply skipped by its removed_ test.
  auto kids = children_;
  for (auto& c : kids) c->remove_self();
}

std::shared_ptr<DisplayObject> Group::child(int index) const {
  if (index < 0 || index >= num_children()) return nullptr;
  return children_[index];
}

int Group::index_of(const DisplayObject* c) const {
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == c) return static_cast<int>(i);
  return -1;
}

// Depth first from the back: a child is tested before its descendants, and its whole subtree
// before the next sibling. The group itself is not tested.
std::shared_ptr<DisplayObject> Group::find(std::string_view n) const {
  for (const auto& c : children_) {
    if (c->name == n) return c;
    if (c->is_group())
      if (auto f = static_cast<const Group&>(*c).find(n)) return f;
  }
  return nullptr;
}

// Only edits the list; the caller deals with the child's parent_ and the revision.
void Group::detach(DisplayObject* c) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](auto& p) { return p.get() == c; });
  if (it != children_.end()) children_.erase(it);
}

void Group::on_remove() {
  // Has to be tested before the base call, which sets removed_ itself.
  if (is_removed()) return;
  // The group's own hooks run first, while its children are still attached; after that the
  // children are removed in turn, parents before descendants.
  DisplayObject::on_remove();
  auto kids = std::move(children_);
  children_.clear();
  for (auto& c : kids) {
    c->parent_.reset();
    c->on_remove();
  }
}

void Group::set_anchor_children(bool v) {
  anchor_children_ = v;
  touch_revision();
}

// Measured in the group's own space, before the shift of child_transform and without the group's
// scale. Hidden children count too.
Bounds Group::children_bounds() const {
  Bounds b;
  for (const auto& c : children_) b.add(c->local_bounds().transformed(c->local_transform()));
  return b;
}

Affine Group::child_transform() const {
  if (!anchor_children_) return {};
  Bounds b = children_bounds();
  if (b.empty) return {};
  // Brings the anchor point of the children's box to the group's origin: a box from x 20 to 120
  // with anchor 0.5 is shifted by -70 and then spans -50 to 50. It must use children_bounds, since
  // local_bounds calls this method and would recurse without end.
  return Affine::translate(-(b.x_min + anchor_x() * b.width()), -(b.y_min + anchor_y() * b.height()));
}

Bounds Group::local_bounds() const { return children_bounds().transformed(child_transform()); }

double Group::width() const { return children_bounds().width(); }
double Group::height() const { return children_bounds().height(); }

void Group::set_width(double w) {
  double cur = width();
  // A group has no stored width, so it is stretched instead: children 50 wide and w 200 give an x
  // scale of 4, whatever the scale was before. An empty group has nothing to divide by and stays
  // as it is.
  if (cur > 0 && std::isfinite(w)) set_x_scale(w / cur);
}

void Group::set_height(double h) {
  double cur = height();
  if (cur > 0 && std::isfinite(h)) set_y_scale(h / cur);
}

bool Group::set(std::string_view n, const nlohmann::json& v) {
  if (n == "anchorChildren") {
    if (!v.is_boolean()) return false;
    set_anchor_children(v.get<bool>());
    return true;
  }
  return DisplayObject::set(n, v);
}

// ---- Container and Snapshot ----

Container::Container(double w, double h) : Container(DisplayKind::Container, w, h) {}

// Takes the kind so that a derived class can pass its own; negative sizes become 0, as in the
// setters.
Container::Container(DisplayKind k, double w, double h) : Group(k) {
  width_ = std::max(0.0, w);
  height_ = std::max(0.0, h);
}

// Goes past Group's version, which would scale the children: a container's size is a stored box.
void Container::set_width(double w) { DisplayObject::set_width(w); }
void Container::set_height(double h) { DisplayObject::set_height(h); }

Bounds Container::local_bounds() const { return DisplayObject::local_bounds(); }

Affine Container::child_transform() const {
  // Children at 0,0 sit at the box's centre, wherever the anchor puts the box.
  return Affine::translate((0.5 - anchor_x()) * width_, (0.5 - anchor_y()) * height_);
}

std::optional<Bounds> Container::clip_bounds() const {
  // Given in the children's space, so centred on 0, 0. With width 200 and anchor 0 it spans -100
  // to 100, and child_transform's shift of 100 lays it exactly over the box from 0 to 200.
  return Bounds::of(-width_ / 2, -height_ / 2, width_, height_);
}

void Snapshot::invalidate() {
  // A counter of its own, so a request for new content can be told from a move or a fade, which
  // raise only the ordinary revision.
  ++content_revision_;
  touch_revision();
}

}  // namespace engine
