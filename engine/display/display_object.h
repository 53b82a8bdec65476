#pragma once
// The display tree: the object base, groups, clipping containers and snapshots.
//
// Ownership: a group owns its children (shared_ptr); everyone else holds a Handle (weak). The
// position of an object is its anchor point (anchorX/anchorY default 0.5); rotation is in degrees
// clockwise; alpha and visibility multiply when drawn. Child indices are 0-based.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/events.h"
#include "engine/core/timers.h"
#include "engine/core/tweens.h"
#include "engine/display/paint.h"
#include "engine/display/touch_event.h"
#include "engine/display/transform.h"

namespace engine {

class Group;

enum class DisplayKind {
  Group,
  Container,
  Snapshot,
  Image,
  Sprite,
  Rectangle,
  RoundedRectangle,
  Circle,
  Polygon,
  Line,
  Text,
  Custom  // subclasses of other subsystems (particle emitters, ...)
};
const char* display_kind_name(DisplayKind k);

// A weak handle to a display object of type T. Holding one never keeps the object alive.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(const std::shared_ptr<T>& p) : p_(p) {}  // NOLINT: implicit on purpose
  template <class U>
  Handle(const std::shared_ptr<U>& p) : p_(std::weak_ptr<T>(std::shared_ptr<T>(p))) {}  // NOLINT
  template <class U>
  Handle(const Handle<U>& o) : p_(o.weak()) {}  // NOLINT
  // The object, or nullptr once it is gone or was removed from the tree.
  std::shared_ptr<T> get() const {
    auto s = p_.lock();
    return s && !s->is_removed() ? s : nullptr;
  }
  // True once the object was removed (or never named one).
  bool is_removed() const { return get() == nullptr; }
  explicit operator bool() const { return !is_removed(); }
  const std::weak_ptr<T>& weak() const { return p_; }
  void reset() { p_.reset(); }
  bool operator==(const Handle& o) const { return !p_.owner_before(o.p_) && !o.p_.owner_before(p_); }

 private:
  std::weak_ptr<T> p_;
};

class DisplayObject : public PropertyTarget, public std::enable_shared_from_this<DisplayObject> {
 public:
  // ---- the renderer's own per-object state (opaque here) ----
  // Which renderer (by its serial number) keeps an entry for this object, and the entry: a
  // renderer finds its entry here without a lookup, and clears the slot when it drops it.
  struct RenderSlot {
    uint64_t renderer = 0;
    void* entry = nullptr;
  };

 private:
  // What drawing reads of every object in every frame, side by side at the object's start.
  DisplayKind kind_;
  bool visible_ = true;
  mutable bool tree_seen_ = false;  // tree_revision_ was read since it last grew
  double alpha_ = 1;
  uint64_t revision_ = 1;
  uint64_t tree_revision_ = 1;
  mutable RenderSlot render_slot_;

 public:
  explicit DisplayObject(DisplayKind kind) : kind_(kind) {}
  ~DisplayObject() override;
  DisplayObject(const DisplayObject&) = delete;
  DisplayObject& operator=(const DisplayObject&) = delete;

  DisplayKind kind() const { return kind_; }
  // True for groups, containers and snapshots (objects that hold children).
  virtual bool is_group() const { return false; }
  // A short name of the kind for debug output ("rect", "group", ...).
  virtual std::string kind_name() const { return display_kind_name(kind_); }

  // ---- transform ----
  double x() const { return x_; }
  double y() const { return y_; }
  double rotation() const { return rotation_; }
  double x_scale() const { return x_scale_; }
  double y_scale() const { return y_scale_; }
  double anchor_x() const { return anchor_x_; }
  double anchor_y() const { return anchor_y_; }
  void set_x(double v);
  void set_y(double v);
  void set_position(double x, double y);
  void set_rotation(double deg);
  void set_x_scale(double v);
  void set_y_scale(double v);
  void set_scale(double sx, double sy);
  void set_anchor(double ax, double ay);
  void set_anchor_x(double v);
  void set_anchor_y(double v);
  void translate(double dx, double dy) { set_position(x_ + dx, y_ + dy); }
  void rotate(double deg) { set_rotation(rotation_ + deg); }
  void scale_by(double fx, double fy) { set_scale(x_scale_ * fx, y_scale_ * fy); }

  // ---- visibility ----
  double alpha() const { return alpha_; }
  void set_alpha(double a);  // clamped to 0..1
  bool is_visible() const { return visible_; }
  void set_visible(bool v);
  // Takes touches even when invisible or at alpha 0.
  bool is_hit_testable() const { return hit_testable_; }
  void set_hit_testable(bool v);

  // ---- size ----
  // The object's own width and height (before scale). Groups: the width of their children.
  virtual double width() const { return width_; }
  virtual double height() const { return height_; }
  // Sets the size: shapes and images resize; groups change their scale to reach it.
  virtual void set_width(double w);
  virtual void set_height(double h);
  void set_size(double w, double h) {
    set_width(w);
    set_height(h);
  }
  // Size on screen in content units (width x |xScale| through every ancestor's transform).
  double content_width() const { return content_bounds().width(); }
  double content_height() const { return content_bounds().height(); }

  // ---- geometry ----
  // The object's box in its own space, after the anchor shift, before its transform.
  // Groups: the union of their children's boxes in the group's space.
  virtual Bounds local_bounds() const;
  // Translation, rotation and scale about the anchor point (parent space <- own space).
  Affine local_transform() const;
  // Content space <- own space, through every ancestor.
  Affine world_transform() const;
  // The object's bounds in content coordinates (children included).
  Bounds content_bounds() const;
  Vec2 local_to_content(double lx, double ly) const;
  // Own space from content; nothing when a scale of 0 makes it undefined.
  std::optional<Vec2> content_to_local(double cx, double cy) const;
  // True when the content point lies on the object's own painted area (not children's).
  virtual bool contains_local(Vec2 p) const;

  // ---- tree ----
  Group* parent() const;
  std::shared_ptr<Group> parent_ptr() const { return parent_.lock(); }
  // This object's index among its parent's children (-1 when it has no parent).
  int index() const;
  // Moves to the top or the bottom of the parent's children.
  void to_front();
  void to_back();
  // Leaves the tree for good: cancels its tweens (and its children's) and marks it removed.
  // Safe to call more than once.
  void remove_self();
  // True once the object left the tree by remove_self or the end of its parent.
  bool is_removed() const { return removed_; }
  // Moves to another parent (on top) keeping its place, rotation and size on screen.
  bool move_to(Group& new_parent);
  // Runs fn when the object is removed (before its tweens are cancelled).
  void on_removed(std::function<void()> fn) { removed_hooks_.push_back(std::move(fn)); }
  std::shared_ptr<DisplayObject> self() { return shared_from_this(); }

  // ---- paint ----
  const Paint& fill() const { return fill_; }
  const Paint& stroke() const { return stroke_; }
  double stroke_width() const { return stroke_width_; }
  BlendMode blend_mode() const { return blend_; }
  const Mask& mask() const { return mask_; }
  const FillEffect& fill_effect() const { return effect_; }
  const CornerOffsets& corners() const { return corners_; }
  void set_fill(Paint p);
  void set_fill_color(double r, double g, double b, double a = 1) { set_fill(Paint::solid({r, g, b, a})); }
  void set_stroke(Paint p);
  void set_stroke_color(double r, double g, double b, double a = 1) { set_stroke(Paint::solid({r, g, b, a})); }
  void set_stroke_width(double w);
  void set_blend_mode(BlendMode m);
  void set_mask(std::string image);
  void clear_mask() { set_mask({}); }
  void set_mask_transform(double x, double y, double sx, double sy, double rotation = 0);
  void set_fill_effect(std::string name);
  void clear_fill_effect() { set_fill_effect({}); }
  void set_effect_param(const std::string& name, double v);
  void set_effect_vector(const std::string& name, std::vector<double> v);
  void set_corners(const CornerOffsets& c);

  // Sets any property by name from a data value (numbers, booleans, colours, paints, names):
  // the tweenable numbers, "isVisible", "isHitTestable", "fill", "stroke", "blendMode", "mask",
  // "fill.effect", "fill.effect.<param>", "path.x1".."path.y4", "anchorChildren", "name", ...
  // False (and nothing changes) for an unknown name or a value of the wrong shape.
  virtual bool set(std::string_view name, const nlohmann::json& value);

  // ---- PropertyTarget: what tweens drive ----
  // x, y, xScale, yScale, rotation, alpha, width, height, anchorX, anchorY, maskX, maskY,
  // maskScaleX, maskScaleY, maskRotation, strokeWidth, x1..y4 (also path.x1..), fill effect
  // parameters as "effect.<name>" or "fill.effect.<name>", fill colour "r", "g", "b" and kind
  // extras (radius, size, ...).
  std::optional<double> get_property(std::string_view name) const override;
  bool set_property(std::string_view name, double value) override;

  // ---- change tracking (the renderer's caches, physics) ----
  // Grows on every change that alters how the object looks (transform included).
  uint64_t revision() const { return revision_; }
  // Of a group: grows on every change of revision below it (its children's and theirs) seen by a
  // reader that called mark_tree_seen since, so that a renderer can keep what a subtree drew.
  uint64_t tree_revision() const { return tree_revision_; }
  // Tells that tree_revision was read: the next change below the group grows it. Every group
  // between a reader's group and a changed object must have been marked since its last growth
  // (a renderer marks each group it walks), else the change stops there.
  void mark_tree_seen() const { tree_seen_ = true; }
  // Grows when code sets x, y or rotation (not through set_pose_from_physics).
  uint64_t moved_revision() const { return moved_revision_; }
  // Places the object after a physics step without counting as a code move.
  void set_pose_from_physics(double x, double y, double rotation);

  // The renderer's slot (see RenderSlot above).
  RenderSlot& render_slot() const { return render_slot_; }

  // ---- touch ----
  // Adds a touch listener; listeners of one object run newest first until one consumes.
  ListenerId add_touch_listener(TouchFn fn);
  bool remove_touch_listener(ListenerId id);
  void clear_touch_listeners() { touch_.clear(); }
  bool has_touch_listeners() const { return !touch_.empty(); }
  // Sends e to this object's listeners; true when one consumed it.
  bool dispatch_touch(const TouchEvent& e);

  // ---- what the game's object model keeps on every object ----
  std::string name;
  std::string id;
  int idx = 0;
  nlohmann::json data = nlohmann::json::object();  // a caller's own fields
  Tween transition;                                  // the main tween slot
  std::map<std::string, Tween> effects;              // named effect tweens
  Timer timer;                                       // the timer slot
  int channel = 0;                                   // a sound channel (0: none)
  // Physics keeps its body here so it lives and dies with the object.
  std::shared_ptr<void> physics_body;

 protected:
  // Marks a visible change.
  void touch_revision();
  // Called on removal: groups pass it to their children.
  virtual void on_remove();
  // Kind-specific numeric properties (radius, text size, ...).
  virtual std::optional<double> get_extra(std::string_view) const { return std::nullopt; }
  virtual bool set_extra(std::string_view, double) { return false; }
  double width_ = 0, height_ = 0;

 private:
  friend class Group;
  std::weak_ptr<Group> parent_;
  double x_ = 0, y_ = 0, rotation_ = 0, x_scale_ = 1, y_scale_ = 1;
  double anchor_x_ = 0.5, anchor_y_ = 0.5;
  bool hit_testable_ = false, removed_ = false;
  Paint fill_ = Paint::solid({1, 1, 1, 1});
  Paint stroke_;
  double stroke_width_ = 0;
  BlendMode blend_ = BlendMode::Normal;
  Mask mask_;
  FillEffect effect_;
  CornerOffsets corners_;
  uint64_t moved_revision_ = 0;
  struct TouchEntry {
    uint64_t id;
    TouchFn fn;
  };
  std::vector<TouchEntry> touch_;
  uint64_t next_touch_ = 0;
  std::vector<std::function<void()>> removed_hooks_;
};

// A group of children drawn in order (the last on top).
class Group : public DisplayObject {
 public:
  Group() : DisplayObject(DisplayKind::Group) {}
  bool is_group() const override { return true; }

  // Adds child on top (taking it from its old parent, keeping its local position).
  void insert(const std::shared_ptr<DisplayObject>& child);
  // Adds child at index (0 = bottom; clamped to the child count).
  void insert(int index, const std::shared_ptr<DisplayObject>& child);
  // Takes child out of the group for good (as child->remove_self()).
  void remove(DisplayObject* child);
  // Removes every child.
  void clear();
  int num_children() const { return static_cast<int>(children_.size()); }
  // The child at index, or nullptr.
  std::shared_ptr<DisplayObject> child(int index) const;
  int index_of(const DisplayObject* child) const;
  const std::vector<std::shared_ptr<DisplayObject>>& children() const { return children_; }
  // The first object named name in this subtree (depth first), or nullptr.
  std::shared_ptr<DisplayObject> find(std::string_view name) const;

  // With anchorChildren the group's anchor moves its children as for a sized object.
  bool anchor_children() const { return anchor_children_; }
  void set_anchor_children(bool v);

  double width() const override;
  double height() const override;
  void set_width(double w) override;
  void set_height(double h) override;
  Bounds local_bounds() const override;
  bool contains_local(Vec2) const override { return false; }
  bool set(std::string_view name, const nlohmann::json& value) override;
  // Own space <- children's space (the anchorChildren shift, a container's centre).
  virtual Affine child_transform() const;
  // The area children show and take touches in, in children's space (nothing: no clip).
  virtual std::optional<Bounds> clip_bounds() const { return std::nullopt; }
  // The union of the children's boxes in children's space.
  Bounds children_bounds() const;

 protected:
  explicit Group(DisplayKind k) : DisplayObject(k) {}
  void on_remove() override;

 private:
  friend class DisplayObject;
  std::vector<std::shared_ptr<DisplayObject>> children_;
  bool anchor_children_ = false;
  void detach(DisplayObject* child);
};

// A group with a fixed width and height whose children show and take touches only inside it.
// Its origin (where children at 0,0 sit) is its centre.
class Container : public Group {
 public:
  Container(double w, double h);
  double width() const override { return width_; }
  double height() const override { return height_; }
  void set_width(double w) override;
  void set_height(double h) override;
  Bounds local_bounds() const override;
  Affine child_transform() const override;
  std::optional<Bounds> clip_bounds() const override;

 protected:
  Container(DisplayKind k, double w, double h);
};

// A group drawn to a texture of its size on demand; invalidate() asks for a redraw. Children at
// 0,0 sit at its centre; they are not hit-tested one by one.
class Snapshot : public Container {
 public:
  Snapshot(double w, double h) : Container(DisplayKind::Snapshot, w, h) {}
  // Asks the renderer to draw the children again on the next frame.
  void invalidate();
  // Grows on each invalidate().
  uint64_t content_revision() const { return content_revision_; }

 private:
  uint64_t content_revision_ = 1;
};

}  // namespace engine
