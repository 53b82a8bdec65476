/*
 * Runs a Box2D world behind display objects, converting between display units with degrees and
 * Box2D's metres with radians. Callers hold slot-and-generation handles instead of Box2D pointers,
 * so a handle whose slot was freed or reused fails its lookup. Once a frame a phase hook copies
 * poses set by code into the bodies, steps the world unless paused, copies the results back to the
 * objects and then reports contacts to listeners. Removals asked for while listeners run are
 * queued until that dispatch ends. The free functions near the end reach the world through one
 * shared service and do nothing, or return a neutral value, for a dead handle.
 */
#include "engine/physics/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/display/display_object.h"

namespace engine::physics {

namespace {

// Degrees per radian: multiply on the way out of Box2D, divide on the way in, so 90 / kDeg is
// about 1.5708.
constexpr double kDeg = 180.0 / std::numbers::pi;
// Box2D welds vertices closer than this (metres); a polygon must keep three apart.
constexpr double kWeld = 0.5 * b2_linearSlop;

// Divides in double and narrows to float last. Velocities pass through here too, since units per
// second scale the same way as units.
b2Vec2 to_world(double x, double y) {
  return {static_cast<float>(x / kScale), static_cast<float>(y / kScale)};
}

// Entries are held by shared_ptr so that a list copied for a running dispatch still sees `removed`
// when a handler sets it.
struct ListenerEntry {
  uint64_t id = 0;
  CollisionFn fn;
  bool removed = false;
};
using ListenerList = std::vector<std::shared_ptr<ListenerEntry>>;

// A slot is free while `body` is null. `synced_moves` is the object's move revision that the body
// already reflects; a different revision means code has moved the object since.
struct BodySlot {
  b2Body* body = nullptr;
  uint32_t generation = 1;
  std::weak_ptr<DisplayObject> object;
  uint64_t synced_moves = 0;
  BodyType type = BodyType::Dynamic;
  bool pending_removal = false;
  ListenerList listeners;
};

enum class JointKind { Pivot, Piston };

// `kind` decides which Box2D class `joint` is cast to, so it must match the def that created the
// joint.
struct JointSlot {
  b2Joint* joint = nullptr;
  uint32_t generation = 1;
  JointKind kind = JointKind::Pivot;
  bool pending_removal = false;
};

// A contact as Box2D reported it during the step, read after it.
struct RawContact {
  // Bodies are kept as handles rather than pointers, because a handler may have a body removed
  // before a later contact of the same step is read. Fixture numbers count from 1.
  ContactPhase phase;
  BodyId a, b;
  int fixture_a, fixture_b;
};

// The convex hull of points (metres), counter-clockwise; close points are welded.
std::vector<b2Vec2> convex_hull(std::vector<b2Vec2> pts) {
  std::vector<b2Vec2> unique;
  // Each point is compared with those already kept, so the first of a close group survives. The
  // search is quadratic, which is fine for the few vertices a polygon may have.
  for (const auto& p : pts) {
    bool close = std::any_of(unique.begin(), unique.end(), [&](const b2Vec2& q) {
      return b2DistanceSquared(p, q) < kWeld * kWeld;
    });
    if (!close) unique.push_back(p);
  }
  if (unique.size() < 3) return {};
  // The two chain passes below need the points ordered by x, then by y.
  std::sort(unique.begin(), unique.end(), [](const b2Vec2& l, const b2Vec2& r) {
    return l.x < r.x || (l.x == r.x && l.y < r.y);
  });
  // Positive when o, a, b turn left, zero when they lie on one line. Popping on <= 0 therefore
  // leaves out points in the middle of a straight edge.
  auto cross = [](const b2Vec2& o, const b2Vec2& a, const b2Vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  std::vector<b2Vec2> hull(unique.size() * 2);
  size_t k = 0;
  // Lower chain, left to right. The corners of a unit square arrive as (0,0), (0,1), (1,0), (1,1);
  // (0,1) is popped when (1,0) comes, leaving (0,0), (1,0), (1,1).
  for (size_t i = 0; i < unique.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], unique[i]) <= 0) --k;
    hull[k++] = unique[i];
  }
  // Upper chain, right to left, starting from the second-last point because the last already ends
  // the lower chain. `t` stops the popping from eating into the lower chain.
  for (size_t i = unique.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && cross(hull[k - 2], hull[k - 1], unique[i]) <= 0) --k;
    hull[k++] = unique[i];
  }
  // The upper chain ends on the starting point again, so that repeat is cut: the unit square gives
  // k = 5 and four corners. Three points on one line give k = 3 and a two-point result, which the
  // caller must reject.
  hull.resize(k > 0 ? k - 1 : 0);
  return hull;
}

// Shoelace sum over the edges, with the modulo closing the last edge back to the first point. The
// products are taken in double to lose less precision on small shapes.
double hull_area(const std::vector<b2Vec2>& h) {
  double a = 0;
  for (size_t i = 0; i < h.size(); ++i) {
    const b2Vec2& p = h[i];
    const b2Vec2& q = h[(i + 1) % h.size()];
    a += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
  }
  return std::abs(a) / 2;
}

// Slots of every world start from a generation never handed out before, so a handle of a
// stopped world never names a body of a later one.
uint32_t fresh_generation() {
  // One counter serves bodies and joints alike. Zero is skipped when it wraps.
  static uint32_t next = 0;
  if (++next == 0) next = 1;
  return next;
}

class WorldImpl;

}  // namespace

// What a display object keeps of its body: dropping it (the object's end) removes the body.
struct BodyLink {
  // Weak, so an object does not keep a stopped world alive.
  std::weak_ptr<WorldImpl> world;
  BodyId id;
  ~BodyLink();
};

namespace {

class WorldImpl : public b2ContactListener, public b2DestructionListener {
 public:
  explicit WorldImpl(Vec2 g) : world_(b2Vec2(static_cast<float>(g.x), static_cast<float>(g.y))) {
    world_.SetContactListener(this);
    world_.SetDestructionListener(this);
  }
  ~WorldImpl() override {
    // The world's end takes its bodies with it; contacts ending now are not news.
    destroying_ = true;
  }

  b2World& world() { return world_; }
  bool running = true;

  // Also finds a body that is waiting for removal, which the deferred pass in dispatch relies on;
  // use live() for anything that acts on the body.
  BodySlot* slot(BodyId id) {
    if (!id || id.slot >= bodies_.size()) return nullptr;
    BodySlot& s = bodies_[id.slot];
    return s.body && s.generation == id.generation ? &s : nullptr;
  }
  // A body that events and calls may still act on (not waiting for removal).
  b2Body* live(BodyId id) {
    BodySlot* s = slot(id);
    return s && !s->pending_removal ? s->body : nullptr;
  }
  JointSlot* jslot(JointId id) {
    if (!id || id.slot >= joints_.size()) return nullptr;
    JointSlot& s = joints_[id.slot];
    return s.joint && s.generation == id.generation ? &s : nullptr;
  }
  b2Joint* live(JointId id) {
    JointSlot* s = jslot(id);
    return s && !s->pending_removal ? s->joint : nullptr;
  }

  BodyId add(const std::shared_ptr<WorldImpl>& self, DisplayObject& obj, const BodyDef& def);
  bool remove(BodyId id);
  JointId add_joint(b2JointDef& def, JointKind kind);
  bool remove(JointId id);
  // Box2D's own count, so bodies still waiting for their deferred removal are included.
  size_t body_count() const { return static_cast<size_t>(world_.GetBodyCount()); }
  size_t joint_count() const { return static_cast<size_t>(world_.GetJointCount()); }

  // Places bodies whose objects code moved; removes bodies of removed objects.
  void pull();
  // Advances by the same kStepSeconds on each call whatever the frame took, with 8 velocity and 3
  // position iterations.
  void step() { world_.Step(static_cast<float>(kStepSeconds), 8, 3); }
  // Moves the objects of moving bodies to where the step put them.
  void push();
  // Hands the step's contacts to the listeners, then carries out removals asked meanwhile.
  void dispatch(const ListenerList& global);
  bool dispatching() const { return dispatching_; }
  ListenerList* listeners_of(BodyId id) {
    BodySlot* s = slot(id);
    return s ? &s->listeners : nullptr;
  }
  // Only flags the entry, because a dispatch may be walking a copy of the list. The entry is
  // dropped from its list at the end of the next dispatch.
  bool remove_listener(uint64_t id) {
    for (auto& s : bodies_)
      for (auto& e : s.listeners)
        if (e->id == id && !e->removed) {
          e->removed = true;
          return true;
        }
    return false;
  }

  // b2ContactListener
  void BeginContact(b2Contact* c) override { record(ContactPhase::Began, c); }
  // Destroying a body makes Box2D end its touching contacts. The flag keeps those out of the
  // record, so removing a body sends no Ended events.
  void EndContact(b2Contact* c) override {
    if (!destroying_) record(ContactPhase::Ended, c);
  }
  // b2DestructionListener: joints go with their bodies.
  void SayGoodbye(b2Joint* j) override {
    // User data holds slot + 1, so 0 can mean that no slot was set.
    auto i = static_cast<uint32_t>(j->GetUserData().pointer);
    if (i == 0 || i > joints_.size()) return;
    free_joint(i - 1);
  }
  void SayGoodbye(b2Fixture*) override {}

 private:
  b2World world_;
  std::vector<BodySlot> bodies_;
  std::vector<uint32_t> free_bodies_;
  std::vector<JointSlot> joints_;
  std::vector<uint32_t> free_joints_;
  std::vector<RawContact> contacts_;
  std::vector<BodyId> deferred_bodies_;
  std::vector<JointId> deferred_joints_;
  bool dispatching_ = false;
  bool destroying_ = false;

  // Takes the generation as it is now. If the slot is freed and reused before the contact is read,
  // the recorded handle no longer matches and the contact is dropped.
  BodyId id_of(b2Body* b) const {
    auto i = static_cast<uint32_t>(b->GetUserData().pointer);
    if (i == 0 || i > bodies_.size()) return {};
    return {i - 1, bodies_[i - 1].generation};
  }
  void record(ContactPhase phase, b2Contact* c) {
    b2Fixture* fa = c->GetFixtureA();
    b2Fixture* fb = c->GetFixtureB();
    contacts_.push_back({phase, id_of(fa->GetBody()), id_of(fb->GetBody()),
                         static_cast<int>(fa->GetUserData().pointer),
                         static_cast<int>(fb->GetUserData().pointer)});
  }
  // Box2D calls SayGoodbye for joints that go with a body but not for an explicit DestroyJoint, so
  // both paths come through here. The null test keeps a slot from entering the free list twice,
  // and the new generation turns old handles stale.
  void free_joint(uint32_t i) {
    JointSlot& s = joints_[i];
    if (!s.joint) return;
    s.joint = nullptr;
    s.pending_removal = false;
    s.generation = fresh_generation();
    free_joints_.push_back(i);
  }
  void wake_around(b2Body* b);
  bool make_fixture(b2Body* body, const DisplayObject& obj, const FixtureDef& f, int index);
  void call(ListenerList list, const CollisionEvent& e, BodyId owner);
};

bool WorldImpl::make_fixture(b2Body* body, const DisplayObject& obj, const FixtureDef& f,
                             int index) {
  // Checked for every shape, even those that ignore the values: the angle is used only by Box, and
  // the offset only by Box and Circle.
  if (!std::isfinite(f.x) || !std::isfinite(f.y) || !std::isfinite(f.angle)) return false;
  b2PolygonShape poly;
  b2CircleShape circle;
  b2Shape* shape = &poly;
  switch (f.shape) {
    case Shape::ObjectRect: {
      Bounds b = obj.local_bounds();
      // Size takes the absolute scale while the centre keeps its sign, so a mirrored object gets a
      // mirrored box. With bounds -10..30 and x_scale -2, hw is 40 and cx is -20, which covers
      // -60..20.
      double sx = std::abs(obj.x_scale()), sy = std::abs(obj.y_scale());
      double hw = b.width() * sx / 2, hh = b.height() * sy / 2;
      if (b.empty || hw * 2 / kScale < kWeld * 2 || hh * 2 / kScale < kWeld * 2) return false;
      double cx = (b.x_min + b.x_max) / 2 * obj.x_scale(),
             cy = (b.y_min + b.y_max) / 2 * obj.y_scale();
      poly.SetAsBox(static_cast<float>(hw / kScale), static_cast<float>(hh / kScale),
                    to_world(cx, cy), 0);
      break;
    }
    case Shape::Box:
      // The full width and height must reach b2_linearSlop, twice the weld distance, or corners
      // could merge. Written as !(a >= b) so that NaN is refused as well.
      if (!(f.half_width * 2 / kScale >= kWeld * 2) || !(f.half_height * 2 / kScale >= kWeld * 2))
        return false;
      poly.SetAsBox(static_cast<float>(f.half_width / kScale),
                    static_cast<float>(f.half_height / kScale), to_world(f.x, f.y),
                    static_cast<float>(f.angle / kDeg));
      break;
    case Shape::Circle:
      // The negated comparison refuses NaN along with radii that are too small.
      if (!(f.radius / kScale > kWeld)) return false;
      circle.m_p = to_world(f.x, f.y);
      circle.m_radius = static_cast<float>(f.radius / kScale);
      shape = &circle;
      break;
    case Shape::Polygon: {
      // Box2D polygons hold at most b2_maxPolygonVertices, and the limit is applied to the
      // vertices as given, before welding or hulling reduces them.
      if (f.vertices.size() < 3 || f.vertices.size() > b2_maxPolygonVertices) return false;
      std::vector<b2Vec2> pts;
      for (const Vec2& v : f.vertices) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) return false;
        pts.push_back(to_world(v.x, v.y));
      }
      auto hull = convex_hull(pts);
      // Points that weld together or lie on a line leave fewer than three corners, and slivers
      // leave almost no area. Both are refused here because b2PolygonShape::Set asserts on
      // degenerate input.
      if (hull.size() < 3 || hull_area(hull) < kWeld * kWeld) return false;
      poly.Set(hull.data(), static_cast<int32>(hull.size()));
      break;
    }
  }
  b2FixtureDef fd;
  fd.shape = shape;
  // With 0.0 as the first argument std::max returns it for NaN too, since 0.0 < NaN is false.
  // Negative values also become 0.
  fd.density = static_cast<float>(std::max(0.0, f.density));
  fd.friction = static_cast<float>(std::max(0.0, f.friction));
  fd.restitution = static_cast<float>(std::max(0.0, f.bounce));
  fd.isSensor = f.sensor;
  fd.filter.categoryBits = f.filter.category_bits;
  fd.filter.maskBits = f.filter.mask_bits;
  fd.filter.groupIndex = f.filter.group_index;
  fd.userData.pointer = static_cast<uintptr_t>(index);
  // CreateFixture clones the shape, so the local poly and circle may go out of scope afterwards.
  body->CreateFixture(&fd);
  return true;
}

BodyId WorldImpl::add(const std::shared_ptr<WorldImpl>& self, DisplayObject& obj,
                      const BodyDef& def) {
  // Box2D cannot create bodies during a step. The object must already be owned by a shared_ptr,
  // because the slot tracks it weakly and would otherwise take it for dead at the next pull.
  if (world_.IsLocked() || obj.weak_from_this().expired()) return {};
  b2BodyDef bd;
  bd.type = def.type == BodyType::Static    ? b2_staticBody
            : def.type == BodyType::Dynamic ? b2_dynamicBody
                                            : b2_kinematicBody;
  bd.position = to_world(obj.x(), obj.y());
  bd.angle = static_cast<float>(obj.rotation() / kDeg);
  bd.linearDamping = static_cast<float>(std::max(0.0, def.linear_damping));
  bd.angularDamping = static_cast<float>(std::max(0.0, def.angular_damping));
  bd.fixedRotation = def.fixed_rotation;
  bd.bullet = def.bullet;
  bd.allowSleep = def.sleeping_allowed;
  uint32_t i;
  if (!free_bodies_.empty()) {
    i = free_bodies_.back();
    free_bodies_.pop_back();
  } else {
    i = static_cast<uint32_t>(bodies_.size());
    bodies_.emplace_back();
    bodies_.back().generation = fresh_generation();
  }
  // Stored as slot + 1 to keep 0 free for "none"; id_of takes the 1 off again.
  bd.userData.pointer = static_cast<uintptr_t>(i) + 1;
  b2Body* body = world_.CreateBody(&bd);
  std::vector<FixtureDef> fixtures = def.fixtures;
  // A def without fixtures gets one that follows the object's own bounds.
  if (fixtures.empty()) fixtures.push_back(object_rect_fixture());
  for (size_t k = 0; k < fixtures.size(); ++k) {
    if (!make_fixture(body, obj, fixtures[k], static_cast<int>(k) + 1)) {
      log_line("physics: fixture " + std::to_string(k + 1) + " of \"" + obj.name +
               "\" is not a valid shape; no body made");
      // One bad fixture undoes the whole body, quietly and without Ended events. The slot's body
      // pointer has not been set yet and no handle was given out, so the slot can go straight back
      // with its generation unchanged.
      destroying_ = true;
      world_.DestroyBody(body);
      destroying_ = false;
      free_bodies_.push_back(i);
      return {};
    }
  }
  BodySlot& s = bodies_[i];
  s.body = body;
  s.object = obj.weak_from_this();
  // The body was just created at the object's pose, so the next pull has nothing to copy until
  // code moves the object again.
  s.synced_moves = obj.moved_revision();
  s.type = def.type;
  s.pending_removal = false;
  s.listeners.clear();
  BodyId id{i, s.generation};
  auto link = std::make_shared<BodyLink>();
  link->world = self;
  link->id = id;
  obj.physics_body = link;
  // The callback holds the world weakly and names this exact handle. If the object has since been
  // given another body, the old callback finds a stale id and does nothing.
  std::weak_ptr<WorldImpl> weak = self;
  obj.on_removed([weak, id] {
    if (auto w = weak.lock()) w->remove(id);
  });
  return id;
}

bool WorldImpl::remove(BodyId id) {
  BodySlot* s = slot(id);
  if (!s || s->pending_removal) return false;
  // Neither a locked world nor a running dispatch may lose a body under its feet. The body is
  // marked, so live() stops finding it at once, and it is destroyed at the end of dispatch. The
  // mark also keeps a second request from queueing it twice.
  if (dispatching_ || world_.IsLocked()) {
    s->pending_removal = true;
    deferred_bodies_.push_back(id);
    return true;
  }
  b2Body* body = s->body;
  auto obj = s->object.lock();
  // The slot is emptied and its generation changed before anything that could call back into
  // remove(), so a nested call with the same id returns false.
  s->body = nullptr;
  s->object.reset();
  s->listeners.clear();
  s->pending_removal = false;
  s->generation = fresh_generation();
  free_bodies_.push_back(id.slot);
  destroying_ = true;
  world_.DestroyBody(body);
  destroying_ = false;
  // The object lets go of its link last: the link's own end finds the body already gone.
  if (obj) {
    auto link = std::static_pointer_cast<BodyLink>(obj->physics_body);
    // add_body during a dispatch may already have hung a new link on the object while this old
    // body waited in the queue. Comparing ids keeps the new body's link in place.
    if (link && link->id == id) obj->physics_body.reset();
  }
  return true;
}

// Takes the def by non-const reference because it writes the slot number into it, which SayGoodbye
// later uses to find the slot.
JointId WorldImpl::add_joint(b2JointDef& def, JointKind kind) {
  if (world_.IsLocked()) return {};
  uint32_t i;
  if (!free_joints_.empty()) {
    i = free_joints_.back();
    free_joints_.pop_back();
  } else {
    i = static_cast<uint32_t>(joints_.size());
    joints_.emplace_back();
    joints_.back().generation = fresh_generation();
  }
  def.userData.pointer = static_cast<uintptr_t>(i) + 1;
  JointSlot& s = joints_[i];
  s.joint = world_.CreateJoint(&def);
  s.kind = kind;
  s.pending_removal = false;
  return {i, s.generation};
}

bool WorldImpl::remove(JointId id) {
  JointSlot* s = jslot(id);
  if (!s || s->pending_removal) return false;
  if (dispatching_ || world_.IsLocked()) {
    s->pending_removal = true;
    deferred_joints_.push_back(id);
    return true;
  }
  b2Joint* j = s->joint;
  // Freed by hand, since DestroyJoint does not report the joint to the destruction listener.
  free_joint(id.slot);
  world_.DestroyJoint(j);
  return true;
}

class WakeQuery : public b2QueryCallback {
 public:
  bool ReportFixture(b2Fixture* f) override {
    if (f->GetBody()->GetType() == b2_dynamicBody) f->GetBody()->SetAwake(true);
    // True tells Box2D to go on with the query; false would stop at the first fixture found.
    return true;
  }
};

// A static or kinematic body set down somewhere wakes what sleeps there, so the two still meet.
void WorldImpl::wake_around(b2Body* b) {
  WakeQuery q;
  for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
    for (int32 c = 0; c < f->GetShape()->GetChildCount(); ++c) {
      b2AABB box;
      f->GetShape()->ComputeAABB(&box, b->GetTransform(), c);
      world_.QueryAABB(&q, box);
    }
  }
}

void WorldImpl::pull() {
  for (uint32_t i = 0; i < bodies_.size(); ++i) {
    BodySlot& s = bodies_[i];
    if (!s.body || s.pending_removal) continue;
    auto obj = s.object.lock();
    if (!obj || obj->is_removed()) {
      remove(BodyId{i, s.generation});
      continue;
    }
    if (obj->moved_revision() == s.synced_moves) continue;
    // Noted before the transform is set, so one move by code is applied once.
    s.synced_moves = obj->moved_revision();
    s.body->SetTransform(to_world(obj->x(), obj->y()), static_cast<float>(obj->rotation() / kDeg));
    // SetTransform does not wake a sleeping body, so a moved dynamic body is woken here and takes
    // part in the next step.
    if (s.type == BodyType::Dynamic)
      s.body->SetAwake(true);
    else
      wake_around(s.body);
  }
}

void WorldImpl::push() {
  for (BodySlot& s : bodies_) {
    // Static bodies are not moved by the step, so their objects keep the pose that code gave them.
    if (!s.body || s.pending_removal || s.type == BodyType::Static) continue;
    auto obj = s.object.lock();
    if (!obj) continue;
    const b2Vec2& p = s.body->GetPosition();
    double deg = s.body->GetAngle() * kDeg;
    double px = p.x * kScale, py = p.y * kScale;
    // Skips the write when nothing changed, as for a sleeping body.
    if (std::abs(px - obj->x()) > 1e-9 || std::abs(py - obj->y()) > 1e-9 ||
        std::abs(deg - obj->rotation()) > 1e-9)
      obj->set_pose_from_physics(px, py, deg);
    // Takes whatever revision the object has now, so a pose written by physics is not read back as
    // a move by code in the next pull.
    s.synced_moves = obj->moved_revision();
  }
}

// The list is taken by value on purpose: a handler may add listeners, or add bodies and so
// reallocate the slots that hold the lists. Listeners added meanwhile are absent from this copy.
// An empty owner, as used for global listeners, skips the liveness test.
void WorldImpl::call(ListenerList list, const CollisionEvent& e, BodyId owner) {
  for (const auto& l : list) {
    if (l->removed || !l->fn) continue;
    // A listener of a body that has gone since the dispatch began hears nothing more.
    if (owner && !live(owner)) return;
    bool consumed = false;
    guarded("collision", [&] { consumed = l->fn(e); });
    // Consuming an event ends this list only. The other body's listeners and the global ones are
    // still called by dispatch.
    if (consumed) return;
  }
}

void WorldImpl::dispatch(const ListenerList& global) {
  std::vector<RawContact> batch;
  // Swapping leaves contacts_ empty for the next step while this batch is read.
  batch.swap(contacts_);
  dispatching_ = true;
  for (const RawContact& c : batch) {
    // Drops contacts whose body was removed or marked since it was recorded, for instance by a
    // handler of an earlier contact in this batch.
    if (!live(c.a) || !live(c.b)) continue;
    auto oa = bodies_[c.a.slot].object.lock();
    auto ob = bodies_[c.b.slot].object.lock();
    if (!oa || !ob || oa->is_removed() || ob->is_removed()) continue;
    CollisionEvent e{c.phase, oa, ob, c.a, c.b, c.fixture_a, c.fixture_b};
    // Each side hears the contact from its own point of view. If fixture 1 of a meets fixture 2 of
    // b, a's listeners get (a, b, 1, 2), b's get (b, a, 2, 1), and the global ones get a's
    // version. Slots are indexed anew each time because a handler may have grown bodies_.
    call(bodies_[c.a.slot].listeners, e, c.a);
    if (!live(c.a) || !live(c.b)) continue;
    CollisionEvent f{c.phase, ob, oa, c.b, c.a, c.fixture_b, c.fixture_a};
    call(bodies_[c.b.slot].listeners, f, c.b);
    if (!live(c.a) || !live(c.b)) continue;
    call(global, e, {});
  }
  // Must be cleared before the queues are worked off, or remove() would only queue the same
  // handles again.
  dispatching_ = false;
  auto joints = std::move(deferred_joints_);
  deferred_joints_.clear();
  for (JointId j : joints)
    if (JointSlot* s = jslot(j)) {
      // remove() turns down a handle that is already marked, so the mark is taken off first. The
      // lookup is repeated because the slot may have been freed since it was queued.
      s->pending_removal = false;
      remove(j);
    }
  auto bodies = std::move(deferred_bodies_);
  deferred_bodies_.clear();
  for (BodyId b : bodies)
    if (BodySlot* s = slot(b)) {
      s->pending_removal = false;
      remove(b);
    }
  for (auto& s : bodies_) std::erase_if(s.listeners, [](const auto& l) { return l->removed; });
}

// The physics of one engine: the world (when started) and what outlives it.
struct Service {
  Service() {
    Engine& eng = Engine::get();
    // The hook captures this service's address, so the service must stay put for as long as the
    // hook can fire.
    hook = eng.add_phase_hook(Phase::Physics, [this](const FrameInfo&) { frame(); });
  }
  std::shared_ptr<WorldImpl> world;
  Vec2 gravity{0, 9.8};
  ListenerList global;
  uint64_t next_listener = 0;
  uint64_t hook = 0;
  bool stop_asked = false;

  void frame() {
    if (!world) return;
    std::shared_ptr<WorldImpl> w = world;  // held while its handlers run
    // Objects are moved before dispatch, so handlers see the poses that this step produced. A
    // paused world skips the step alone: moves by code and removals are still carried out.
    w->pull();
    if (w->running) w->step();
    w->push();
    w->dispatch(global);
    std::erase_if(global, [](const auto& l) { return l->removed; });
    if (stop_asked) {
      stop_asked = false;
      world.reset();
    }
  }
};

Service& service() { return Engine::get().service<Service>(); }
WorldImpl* world() { return service().world.get(); }

bool finite(std::initializer_list<double> vs) {
  return std::all_of(vs.begin(), vs.end(), [](double v) { return std::isfinite(v); });
}

b2Body* live_body(BodyId id) {
  WorldImpl* w = world();
  return w ? w->live(id) : nullptr;
}
b2Joint* live_joint(JointId id) {
  WorldImpl* w = world();
  return w ? w->live(id) : nullptr;
}
// Needs a live joint, as neither the world nor the slot is tested. Callers check live_joint first.
JointKind kind_of(JointId id) { return world()->jslot(id)->kind; }

}  // namespace

// Finds nothing to do when the world is gone or the body was already removed. It is defined down
// here because it needs the complete WorldImpl.
BodyLink::~BodyLink() {
  if (auto w = world.lock()) w->remove(id);
}

FixtureDef object_rect_fixture() { return FixtureDef{}; }

// Takes full width and height and stores halves, the form SetAsBox wants: a 40 by 20 box is kept
// as 20 and 10.
FixtureDef box_fixture(double w, double h, double x, double y, double angle) {
  FixtureDef f;
  f.shape = Shape::Box;
  f.half_width = w / 2;
  f.half_height = h / 2;
  f.x = x;
  f.y = y;
  f.angle = angle;
  return f;
}

FixtureDef circle_fixture(double radius, double x, double y) {
  FixtureDef f;
  f.shape = Shape::Circle;
  f.radius = radius;
  f.x = x;
  f.y = y;
  return f;
}

FixtureDef polygon_fixture(std::vector<Vec2> vertices) {
  FixtureDef f;
  f.shape = Shape::Polygon;
  f.vertices = std::move(vertices);
  return f;
}

BodyDef default_body_def() { return BodyDef{}; }

// ---- the world ----

bool start() {
  Service& s = service();
  // A start in the same dispatch as a stop cancels the stop, and the world carries on with its
  // bodies.
  s.stop_asked = false;
  if (!s.world) s.world = std::make_shared<WorldImpl>(s.gravity);
  s.world->running = true;
  return true;
}

void pause() {
  if (WorldImpl* w = world()) w->running = false;
}

void stop() {
  Service& s = service();
  if (!s.world) return;
  // A handler that stops the world mid-dispatch has it removed once the dispatch ends.
  if (s.world->dispatching()) {
    s.stop_asked = true;
    s.world->running = false;
    return;
  }
  s.world.reset();
}

// Reports false as soon as a stop is asked, although the world lives until the dispatch ends and
// live handles still work until then.
bool is_started() { return world() != nullptr && !service().stop_asked; }
bool is_running() { return is_started() && world()->running; }

// The value is stored even without a world, and the next start() builds its world with it.
void set_gravity(double gx, double gy) {
  if (!finite({gx, gy})) return;
  Service& s = service();
  s.gravity = {gx, gy};
  if (s.world) s.world->world().SetGravity(b2Vec2(static_cast<float>(gx), static_cast<float>(gy)));
}

Vec2 gravity() { return service().gravity; }

size_t body_count() { return world() ? world()->body_count() : 0; }
size_t joint_count() { return world() ? world()->joint_count() : 0; }

// ---- bodies ----

BodyId add_body(DisplayObject& obj, const BodyDef& def) {
  Service& s = service();
  if (!s.world || s.stop_asked) {
    log_line("physics: no body for \"" + obj.name + "\": the world is not started");
    return {};
  }
  if (obj.is_removed()) return {};
  // An object has one live body at a time, so the old one goes first, along with its listeners. It
  // goes even if the new def turns out to be invalid, which leaves the object with no body.
  remove_body(obj);
  return s.world->add(s.world, obj, def);
}

bool remove_body(BodyId body) {
  WorldImpl* w = world();
  return w && w->remove(body);
}

bool remove_body(DisplayObject& obj) { return remove_body(body_of(obj)); }

BodyId body_of(const DisplayObject& obj) {
  auto link = std::static_pointer_cast<BodyLink>(obj.physics_body);
  WorldImpl* w = world();
  // An object can still hold a link from an earlier, stopped world. Its weak pointer no longer
  // locks to the current one, so the link counts as no body.
  if (!link || !w || link->world.lock().get() != w || !w->live(link->id)) return {};
  return link->id;
}

bool is_alive(BodyId body) { return live_body(body) != nullptr; }

std::shared_ptr<DisplayObject> object_of(BodyId body) {
  WorldImpl* w = world();
  if (!w || !w->live(body)) return nullptr;
  auto obj = w->slot(body)->object.lock();
  return obj && !obj->is_removed() ? obj : nullptr;
}

// Uses slot() rather than live(), so a body waiting for removal still reports its type. An unknown
// handle reads as Static.
BodyType body_type(BodyId body) {
  WorldImpl* w = world();
  BodySlot* s = w ? w->slot(body) : nullptr;
  return s ? s->type : BodyType::Static;
}

int fixture_count(BodyId body) {
  int n = 0;
  if (b2Body* b = live_body(body))
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) ++n;
  return n;
}

// Only the point of application is converted from display units. The impulse itself is handed over
// in Box2D's units, and the body is woken.
void apply_linear_impulse(BodyId body, double ix, double iy, double px, double py) {
  if (!finite({ix, iy, px, py})) return;
  if (b2Body* b = live_body(body))
    b->ApplyLinearImpulse(b2Vec2(static_cast<float>(ix), static_cast<float>(iy)), to_world(px, py),
                          true);
}

void apply_angular_impulse(BodyId body, double impulse) {
  if (!finite({impulse})) return;
  if (b2Body* b = live_body(body)) b->ApplyAngularImpulse(static_cast<float>(impulse), true);
}

void apply_force(BodyId body, double fx, double fy, double px, double py) {
  if (!finite({fx, fy, px, py})) return;
  if (b2Body* b = live_body(body))
    b->ApplyForce(b2Vec2(static_cast<float>(fx), static_cast<float>(fy)), to_world(px, py), true);
}

void apply_torque(BodyId body, double torque) {
  if (!finite({torque})) return;
  if (b2Body* b = live_body(body)) b->ApplyTorque(static_cast<float>(torque), true);
}

void set_linear_velocity(BodyId body, double vx, double vy) {
  if (!finite({vx, vy})) return;
  if (b2Body* b = live_body(body)) b->SetLinearVelocity(to_world(vx, vy));
}

Vec2 linear_velocity(BodyId body) {
  b2Body* b = live_body(body);
  if (!b) return {};
  return {b->GetLinearVelocity().x * kScale, b->GetLinearVelocity().y * kScale};
}

void set_angular_velocity(BodyId body, double deg_per_s) {
  if (!finite({deg_per_s})) return;
  if (b2Body* b = live_body(body)) b->SetAngularVelocity(static_cast<float>(deg_per_s / kDeg));
}

double angular_velocity(BodyId body) {
  b2Body* b = live_body(body);
  return b ? b->GetAngularVelocity() * kDeg : 0;
}

// Putting a body to sleep makes Box2D zero its velocities and clear its pending forces.
void set_awake(BodyId body, bool awake) {
  if (b2Body* b = live_body(body)) b->SetAwake(awake);
}

bool is_awake(BodyId body) {
  b2Body* b = live_body(body);
  return b && b->IsAwake();
}

void set_linear_damping(BodyId body, double d) {
  // NaN and negative values both come out as 0 because 0.0 is the first argument of std::max.
  if (b2Body* b = live_body(body)) b->SetLinearDamping(static_cast<float>(std::max(0.0, d)));
}

void set_angular_damping(BodyId body, double d) {
  if (b2Body* b = live_body(body)) b->SetAngularDamping(static_cast<float>(std::max(0.0, d)));
}

void set_fixed_rotation(BodyId body, bool fixed) {
  if (b2Body* b = live_body(body)) b->SetFixedRotation(fixed);
}

void set_bullet(BodyId body, bool bullet) {
  if (b2Body* b = live_body(body)) b->SetBullet(bullet);
}

// A negative number addresses all fixtures. Numbering starts at 1 in the order of the def, so 0
// matches none.
void set_sensor(BodyId body, bool sensor, int fixture) {
  b2Body* b = live_body(body);
  if (!b) return;
  for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
    if (fixture < 0 || static_cast<int>(f->GetUserData().pointer) == fixture) f->SetSensor(sensor);
}

double mass(BodyId body) {
  b2Body* b = live_body(body);
  return b ? b->GetMass() : 0;
}

Vec2 position(BodyId body) {
  b2Body* b = live_body(body);
  if (!b) return {};
  return {b->GetPosition().x * kScale, b->GetPosition().y * kScale};
}

double angle(BodyId body) {
  b2Body* b = live_body(body);
  return b ? b->GetAngle() * kDeg : 0;
}

// ---- joints ----

JointId add_pivot_joint(BodyId a, BodyId b, double anchor_x, double anchor_y) {
  b2Body* ba = live_body(a);
  b2Body* bb = live_body(b);
  // Joining a body to itself is refused here, as Box2D asserts that a joint's two bodies differ.
  if (!ba || !bb || ba == bb || !finite({anchor_x, anchor_y})) return {};
  b2RevoluteJointDef def;
  // Initialize fixes the anchor relative to the bodies' present poses. An object that code has
  // just moved carries its body along only at the next pull, so until then the anchor is measured
  // against the old pose.
  def.Initialize(ba, bb, to_world(anchor_x, anchor_y));
  return world()->add_joint(def, JointKind::Pivot);
}

JointId add_piston_joint(BodyId a, BodyId b, double anchor_x, double anchor_y, double axis_x,
                         double axis_y) {
  b2Body* ba = live_body(a);
  b2Body* bb = live_body(b);
  double len = std::hypot(axis_x, axis_y);
  // Testing !(len > 0) refuses both a zero axis, which could not be normalised, and NaN.
  if (!ba || !bb || ba == bb || !(len > 0) || !finite({len, anchor_x, anchor_y})) return {};
  b2PrismaticJointDef def;
  // The axis is passed as a unit vector so its length has no effect: (3, 4) has length 5 and
  // becomes (0.6, 0.8).
  def.Initialize(ba, bb, to_world(anchor_x, anchor_y),
                 b2Vec2(static_cast<float>(axis_x / len), static_cast<float>(axis_y / len)));
  return world()->add_joint(def, JointKind::Piston);
}

bool remove_joint(JointId joint) {
  WorldImpl* w = world();
  return w && w->remove(joint);
}

bool is_alive(JointId joint) { return live_joint(joint) != nullptr; }

void set_motor_enabled(JointId joint, bool on) {
  b2Joint* j = live_joint(joint);
  if (!j) return;
  if (kind_of(joint) == JointKind::Pivot)
    static_cast<b2RevoluteJoint*>(j)->EnableMotor(on);
  else
    static_cast<b2PrismaticJoint*>(j)->EnableMotor(on);
}

bool is_motor_enabled(JointId joint) {
  b2Joint* j = live_joint(joint);
  if (!j) return false;
  return kind_of(joint) == JointKind::Pivot ? static_cast<b2RevoluteJoint*>(j)->IsMotorEnabled()
                                            : static_cast<b2PrismaticJoint*>(j)->IsMotorEnabled();
}

// The speed is in degrees per second for a pivot and display units per second for a piston.
void set_motor_speed(JointId joint, double speed) {
  b2Joint* j = live_joint(joint);
  if (!j || !std::isfinite(speed)) return;
  if (kind_of(joint) == JointKind::Pivot)
    static_cast<b2RevoluteJoint*>(j)->SetMotorSpeed(static_cast<float>(speed / kDeg));
  else
    static_cast<b2PrismaticJoint*>(j)->SetMotorSpeed(static_cast<float>(speed / kScale));
  // Sleeping bodies would not respond to the motor. Both are woken even when the speed is the same
  // as before.
  j->GetBodyA()->SetAwake(true);
  j->GetBodyB()->SetAwake(true);
}

double motor_speed(JointId joint) {
  b2Joint* j = live_joint(joint);
  if (!j) return 0;
  return kind_of(joint) == JointKind::Pivot
             ? static_cast<b2RevoluteJoint*>(j)->GetMotorSpeed() * kDeg
             : static_cast<b2PrismaticJoint*>(j)->GetMotorSpeed() * kScale;
}

// Applies to pivots; a piston is left alone, as its motor is capped by force instead.
void set_max_motor_torque(JointId joint, double torque) {
  b2Joint* j = live_joint(joint);
  if (j && kind_of(joint) == JointKind::Pivot)
    static_cast<b2RevoluteJoint*>(j)->SetMaxMotorTorque(static_cast<float>(std::max(0.0, torque)));
}

void set_max_motor_force(JointId joint, double force) {
  b2Joint* j = live_joint(joint);
  if (j && kind_of(joint) == JointKind::Piston)
    static_cast<b2PrismaticJoint*>(j)->SetMaxMotorForce(static_cast<float>(std::max(0.0, force)));
}

void set_limits(JointId joint, double lower, double upper) {
  b2Joint* j = live_joint(joint);
  if (!j || !std::isfinite(lower) || !std::isfinite(upper)) return;
  // Box2D asserts that lower <= upper, so reversed limits are swapped: 45 and -30 on a pivot
  // become -30..45 degrees, about -0.524..0.785 radians.
  if (lower > upper) std::swap(lower, upper);
  if (kind_of(joint) == JointKind::Pivot)
    static_cast<b2RevoluteJoint*>(j)->SetLimits(static_cast<float>(lower / kDeg),
                                                static_cast<float>(upper / kDeg));
  else
    static_cast<b2PrismaticJoint*>(j)->SetLimits(static_cast<float>(lower / kScale),
                                                 static_cast<float>(upper / kScale));
}

void set_limits_enabled(JointId joint, bool on) {
  b2Joint* j = live_joint(joint);
  if (!j) return;
  if (kind_of(joint) == JointKind::Pivot)
    static_cast<b2RevoluteJoint*>(j)->EnableLimit(on);
  else
    static_cast<b2PrismaticJoint*>(j)->EnableLimit(on);
}

bool limits_enabled(JointId joint) {
  b2Joint* j = live_joint(joint);
  if (!j) return false;
  return kind_of(joint) == JointKind::Pivot ? static_cast<b2RevoluteJoint*>(j)->IsLimitEnabled()
                                            : static_cast<b2PrismaticJoint*>(j)->IsLimitEnabled();
}

// Degrees turned for a pivot, display units travelled along the axis for a piston, both relative
// to the pose in which the joint was made.
double joint_value(JointId joint) {
  b2Joint* j = live_joint(joint);
  if (!j) return 0;
  return kind_of(joint) == JointKind::Pivot
             ? static_cast<b2RevoluteJoint*>(j)->GetJointAngle() * kDeg
             : static_cast<b2PrismaticJoint*>(j)->GetJointTranslation() * kScale;
}

// ---- contacts ----

const char* phase_name(ContactPhase p) { return p == ContactPhase::Began ? "began" : "ended"; }

ListenerId add_collision_listener(const DisplayObject& obj, CollisionFn fn) {
  BodyId id = body_of(obj);
  if (!id || !fn) return {};
  Service& s = service();
  // body_of returned a handle, so a world exists and the slot is found. The listener belongs to
  // this body rather than to the object, and is lost when the object is given a new body.
  ListenerList* list = s.world->listeners_of(id);
  auto e = std::make_shared<ListenerEntry>();
  // Body and global listeners draw ids from the same counter, starting at 1, which lets
  // remove_collision_listener search both kinds by number alone.
  e->id = ++s.next_listener;
  e->fn = std::move(fn);
  list->push_back(e);
  return ListenerId{e->id};
}

ListenerId add_global_collision_listener(CollisionFn fn) {
  if (!fn) return {};
  Service& s = service();
  auto e = std::make_shared<ListenerEntry>();
  e->id = ++s.next_listener;
  e->fn = std::move(fn);
  s.global.push_back(e);
  return ListenerId{e->id};
}

bool remove_collision_listener(ListenerId id) {
  if (!id) return false;
  Service& s = service();
  for (auto& e : s.global)
    if (e->id == id.id && !e->removed) {
      // Flagged rather than erased, since this may be called from inside a handler; frame() erases
      // flagged global entries after its dispatch.
      e->removed = true;
      return true;
    }
  return s.world && s.world->remove_listener(id.id);
}

}  // namespace engine::physics
