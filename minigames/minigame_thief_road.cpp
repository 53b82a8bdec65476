/*
 * Builds the chase road one hill at a time, left to right, and assembles the randomised background
 * pieces. create_hill starts at the host's cursor, lays the segments as items keyed by their
 * angle, moves the cursor on, and may then call add_rock and add_shield at segments it looks up by
 * that angle. The host's last_rock_x and last_shield_x carry the spacing from one hill to the
 * next, so the order in which hills are made matters. Contacts come back through listeners that
 * hold weak pointers and reach the car through the host.
 */
#include "minigames/minigame_thief_road.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/display/display.h"
#include "engine/physics/physics.h"
#include "minigames/minigame_helpers.h"

namespace minigames::minigame_thief {

namespace ph = engine::physics;

namespace {

// The end of a hill must lie strictly between 1000 and 9500 for create_hill to put anything on it;
// shields obey this band as well as rocks.
constexpr double kRockBandLow = 1000, kRockBandHigh = kFinishDistance - 500;
constexpr double kRockSpacing = 400, kShieldSpacing = 2000;
// Half of the 570 width of a hill piece, whose own coordinates run from -285 to 285.
constexpr double kPieceHalf = 285;

// Callers count on both ends being included: rand(1, 3) - 1 indexes a table of three, and a test
// such as rand(1, 2) > 1 needs the upper value to occur.
int rand(int lo, int hi) { return static_cast<int>(engine::engine().random().range(lo, hi)); }
double unit() { return engine::engine().random().unit(); }

constexpr double kDeg = M_PI / 180;

// The anchor is the middle of the bottom edge, so x and y name the point where the picture stands,
// whatever its size.
std::shared_ptr<engine::Image> bottom_image(engine::Group* parent, const std::string& file,
                                            double w, double h, double x, double y) {
  auto img = engine::display::new_image(parent, thief_image(file), w, h);
  img->set_anchor(0.5, 1);
  img->set_position(x, y);
  return img;
}

// The handle is kept in the owner's transitions under the name, even when the target is one of the
// owner's children; a second loop under the same name would replace the stored handle.
void loop_tween(runtime::GameObject& owner, const std::string& name,
                const std::shared_ptr<engine::DisplayObject>& target,
                std::vector<std::pair<std::string, double>> props, double ms, const char* easing) {
  engine::TweenParams p;
  p.props = std::move(props);
  p.time = ms;
  p.easing = easing;
  p.iterations = -1;
  owner.transitions[name] = engine::engine().tweens().to(target, std::move(p));
}

// The float of a power-up: up 6 and down 4 about its place, a second each way, for ever.
void float_step(const std::weak_ptr<PowerUp>& weak, bool up) {
  // Each leg starts the opposite one when it completes, and the chain ends once the power-up is
  // gone. Targets are measured from original_y rather than the current y, so the float can't
  // drift: with original_y 200 it swings between 194 and 204.
  auto self = weak.lock();
  if (!self || self->is_destroyed()) return;
  self->transitions["gas_anim"] =
      tween_to(self, {{"y", self->original_y + (up ? -6 : 4)}}, 1000, "inOutSine",
               [weak, up] { float_step(weak, !up); });
}

}  // namespace

const std::array<ObstacleDef, 3> obstacles_def = {{
    {"obstacle_stone_1.png",
     44,
     30,
     {{{6, -26}, {24, -17}, {31, -7}, {36, 10}, {34, 27}, {-29, 2}, {-18, -21}, {-7, -27}},
      {{-29, 2}, {34, 27}, {-42, 27}, {-42, 17}}}},
    {"obstacle_stone_2.png",
     44,
     30,
     {{{6, -26}, {24, -17}, {31, -7}, {36, 10}, {34, 27}, {-29, 2}, {-18, -21}, {-7, -27}},
      {{-29, 2}, {34, 27}, {-42, 27}, {-42, 17}}}},
    {"obstacle_traffic_cone.png", 26, 41, {{{-25, 37}, {-9, -38}, {0, -38}, {18, 37}}}},
}};

// The cosine is 1 at both 0 and 360 degrees, so a hill of any height starts and ends at kRoadBase
// and neighbours join without a step. The crest at 180 degrees is twice the height above the base:
// height 10 gives 240 - 20 = 220.
double road_y(double height, double a) { return kRoadBase - height + height * std::cos(a * kDeg); }

// The mark is at 10020. A hill from 9500 to 9830 counts because its end is 190 away. The span test
// is needed for long hills: one from 9700 to 10300 has both ends more than 200 away and still lies
// across the mark.
bool is_end_hill(double x0, double x1) {
  return (x0 <= kStationMark && kStationMark <= x1) || std::abs(kStationMark - x0) < kEndBand ||
         std::abs(kStationMark - x1) < kEndBand;
}

// Null when the game is gone or is not a RoadHost. The lock ends on return, so the pointer keeps
// nothing alive and must be used at once, not stored.
RoadHost* Hill::host() const {
  auto g = game.lock();
  return g ? dynamic_cast<RoadHost*>(g.get()) : nullptr;
}

std::shared_ptr<PowerUp> Hill::power_up() const {
  for (const auto& c : children())
    if (auto p = std::dynamic_pointer_cast<PowerUp>(c)) return p;
  return nullptr;
}

std::shared_ptr<Hill> create_hill(runtime::GameObject& game, engine::Group* layer, int index,
                                  std::optional<double> hill_height) {
  // Without a RoadHost the fallback start and bottom still give a complete hill, but no cursor
  // moves and no rock or shield is added.
  auto* host = dynamic_cast<RoadHost*>(&game);
  auto hill = runtime::new_object_of<Hill>({}, layer);
  hill->game = game.weak();
  hill->index = index;
  const double x0 = host ? host->hill_cursor_x : -480;
  const double bottom = host ? host->bottom : 320;
  // The random height runs from 0, a flat stretch, to 19.
  double A = hill_height ? *hill_height : 20 - rand(1, 20);
  // A larger stretch makes a shorter hill: 0.5 gives 360 / 0.5 = 720 units and 1.2 gives 300.
  const double k = 0.5 + 0.7 * unit();
  const double x1 = x0 + 360 / k;
  // Near the station the hill is made almost flat, and this overrides a height passed in by the
  // caller too.
  if (is_end_hill(x0, x1)) {
    A = rand(1, 5);
    hill->hill_type = "end";
  }
  hill->height = A;
  hill->stretch = k;
  hill->x0 = x0;
  hill->x1 = x1;

  // The left end of the current segment. It takes over the right end after each step, so
  // neighbouring segments share their points exactly.
  double xa = x0, ya = kRoadBase;
  for (int a = 20; a <= 360; a += 20) {
    const double xb = x0 + a / k, yb = road_y(A, a);
    const std::string n = std::to_string(a);
    // The fill down to the bottom edge, 3 wider each side there.
    {
      const std::vector<engine::Vec2> pts = {{xb, yb}, {xa, ya}, {xa - 3, bottom}, {xb + 3, bottom}};
      double lx = pts[0].x, hx = lx, ly = pts[0].y, hy = ly;
      for (const auto& p : pts) {
        lx = std::min(lx, p.x);
        hx = std::max(hx, p.x);
        ly = std::min(ly, p.y);
        hy = std::max(hy, p.y);
      }
      // The corners become offsets from the middle of their bounding box, the point at which the
      // polygon is placed. The height is held to at least 1 because the gradient below divides by
      // it.
      const double cx = (lx + hx) / 2, cy = (ly + hy) / 2, h = std::max(1.0, hy - ly);
      std::vector<engine::Vec2> local;
      for (const auto& p : pts) local.push_back({p.x - cx, p.y - cy});
      auto poly = engine::display::new_polygon(hill.get(), cx, cy, std::move(local));
      // The first colour stop lies 130 above the bottom edge whatever the segment's height, so the
      // shading lines up across segments. At h = 104 it is 1 - 1.25 = -0.25, above the polygon's
      // top.
      poly->set_fill(engine::Paint::linear({{1 - 130 / h, {161 / 255.0, 134 / 255.0, 248 / 255.0}},
                                            {1, {152 / 255.0, 99 / 255.0, 246 / 255.0}}},
                                           "down"));
      hill->items["poly_" + n] = poly;
    }
    // The floor slab under the road line.
    const double mid_y = (ya + yb) / 2;
    {
      // The hidden rectangle carries the body and serves as a marker: its x is the middle of the
      // segment. Its y is that of the left end, which is why the middle height is stored apart as
      // mid_y.
      const double fx = (xa + xb) / 2, fy = ya;
      auto rect = engine::display::new_rect(hill.get(), fx, fy, 1, 1);
      rect->set_visible(false);
      rect->data["type"] = "floor";
      rect->data["mid_y"] = mid_y;
      ph::BodyDef def;
      def.type = ph::BodyType::Static;
      auto f = ph::polygon_fixture({{xb - fx, yb + kFloorDepth - fy},
                                    {xa - fx, ya + kFloorDepth - fy},
                                    {xa - fx, ya - fy},
                                    {xb - fx, yb - fy}});
      f.friction = 0.5;
      f.bounce = 0;
      def.fixtures = {f};
      ph::add_body(*rect, def);
      hill->items["rect_" + n] = rect;
    }
    // The road strip along the segment.
    {
      // At one and a half times the segment's length the strip reaches a quarter past each end,
      // which covers the joints where the slope changes. Moving it down 3, half its thickness,
      // puts its upper edge on the road line.
      const double len = std::hypot(xb - xa, yb - ya);
      auto strip = engine::display::new_image(hill.get(), thief_image("track.png"), 1.5 * len, 6);
      strip->set_position((xa + xb) / 2, mid_y + 3);
      strip->set_rotation(std::atan2(yb - ya, xb - xa) / kDeg);
      hill->items["top_" + n] = strip;
    }
    xa = xb;
    ya = yb;
  }
  // Must come before the early return below, or the next hill would start on top of this one.
  if (host) host->hill_cursor_x = x1;

  if (!host || hill->hill_type != "normal" || !(x1 > kRockBandLow && x1 < kRockBandHigh)) return hill;
  // Stands for no rock. The distance test for the shield then rejects only s = 40, which is 43
  // away, and accepts 60 and up.
  int r = -3;
  // Finds the first segment far enough past the last rock, then picks at random from there to
  // angle 340. If i = 5 is the first to pass, the rock lands between angles 100 and 340. Angles 20
  // and 360 are left out.
  for (int i = 2; i <= 17; ++i) {
    if (hill->floor(20 * i)->x() <= host->last_rock_x + kRockSpacing) continue;
    r = 20 * rand(i, 17);
    auto f = hill->floor(r);
    hill->add_rock(f->x(), f->data.value("mid_y", 0.0) + 6, hill->item("top_" + std::to_string(r))->rotation());
    break;
  }
  // Half of the hills try for a shield. The spacing is measured from the first segment, so the
  // place chosen further along meets it too.
  if (rand(1, 10) > 5 && hill->floor(20)->x() > host->last_shield_x + kShieldSpacing) {
    int s = 0;
    // Keeps at least four segments between shield and rock. With the rock at 180, angles 120 to
    // 240 are refused while 100 and 260 pass. Choices span 40 to 340, so some angle qualifies for
    // any rock position.
    do s = 20 * rand(2, 17);
    while (std::abs(r - s) <= 60);
    auto f = hill->floor(s);
    hill->add_shield(f->x(), f->data.value("mid_y", 0.0) + 6);
  }
  return hill;
}

std::shared_ptr<Obstacle> Hill::add_rock(double x, double y, double rotation) {
  const auto& def = obstacles_def[static_cast<size_t>(rand(1, 3) - 1)];
  double scale = rand(80, 100) / 100.0;
  // The cone ends up at 0.64 to 0.8 of its listed size, the stones at 0.8 to 1. Picture and
  // fixtures use the same scale, so they stay matched.
  if (std::string(def.file) == "obstacle_traffic_cone.png") scale *= 0.8;
  auto rock = runtime::new_object_of<Obstacle>({}, this);
  rock->hill = weak();
  rock->data["type"] = "rock";
  const double w = def.w * scale, h = def.h * scale;
  rock->items["image"] = bottom_image(rock.get(), def.file, w, h, 0, 0);
  rock->set_position(x, y);
  rock->set_rotation(rotation);
  items["rock"] = rock;
  // The polygons are about the image's centre, which stands half its height above the anchor.
  ph::BodyDef body;
  body.type = ph::BodyType::Static;
  for (const auto& poly : def.fixtures) {
    std::vector<engine::Vec2> v;
    // Halving brings the table's units to the image's. At scale 1 and h = 30 the point (6, -26)
    // becomes (3, -13 - 15) = (3, -28).
    for (const auto& p : poly) v.push_back({p.x * 0.5 * scale, p.y * 0.5 * scale - h / 2});
    auto f = ph::polygon_fixture(std::move(v));
    f.density = 5000;
    f.friction = 0.3;
    f.bounce = 0;
    // A sensor reports contacts without blocking the car, so the effect of a hit comes from
    // rock_hit in the listener.
    f.sensor = true;
    body.fixtures.push_back(std::move(f));
  }
  ph::add_body(*rock, body);
  std::weak_ptr<Obstacle> weak_rock = rock;
  std::weak_ptr<runtime::GameObject> weak_game = game;
  ph::add_collision_listener(*rock, [weak_rock, weak_game](const ph::CollisionEvent&) {
    auto r = weak_rock.lock();
    auto g = weak_game.lock();
    auto* host = g ? dynamic_cast<RoadHost*>(g.get()) : nullptr;
    // One pass can raise several contacts, since a stone has two polygons and the phase is not
    // looked at; the hit flag lets just the first one act.
    if (!r || r->hit || !host) return false;
    if (auto car = host->car()) rock_hit(*car, *r);
    r->hit = true;
    return false;
  });
  // Storing a point 1 to 500 behind the rock varies the gap. For a rock at 3000 the stored value
  // is 2500 to 2999, so the next needs a segment past 2900 to 3399.
  if (auto* h_ = host()) h_->last_rock_x = x - rand(1, 500);
  return rock;
}

std::shared_ptr<PowerUp> Hill::add_shield(double x, double y) {
  auto p = runtime::new_object_of<PowerUp>({}, this);
  p->game = game;
  auto glow = engine::display::new_image(p.get(), thief_image("shield_glow_add.png"), 58, 58);
  glow->set_blend_mode(engine::BlendMode::Add);
  glow->set_fill_color(0, 1, 189.0 / 255);
  p->items["glow"] = glow;
  p->items["shield"] = engine::display::new_image(p.get(), thief_image("shield.png"), 40, 40);
  ph::BodyDef body;
  body.type = ph::BodyType::Static;
  auto f = ph::box_fixture(58, 58);
  f.friction = 0.1;
  f.bounce = 0;
  f.sensor = true;
  body.fixtures = {f};
  // The shield hangs 36 to 85 above the given point. original_y is taken right after, and must be
  // set before float_step starts since each leg is measured from it.
  p->set_position(x, y - 35 - rand(1, 50));
  p->original_y = p->y();
  ph::add_body(*p, body);
  loop_tween(*p, "glow1", glow, {{"rotation", 360}}, 7500, "linear");
  loop_tween(*p, "glow2", glow, {{"xScale", 1.1}, {"yScale", 1.1}, {"alpha", 0.9}}, 1500,
             "continuousLoop");
  float_step(p, true);
  std::weak_ptr<PowerUp> weak_p = p;
  ph::add_collision_listener(*p, [weak_p](const ph::CollisionEvent& e) {
    if (e.phase != ph::ContactPhase::Began) return false;
    if (auto self = weak_p.lock()) self->pick();
    return false;
  });
  if (auto* h = host()) h->last_shield_x = x;
  return p;
}

void PowerUp::pick() {
  if (picked) return;
  // Set before anything else so that further contacts during the fade can't shield the car again.
  picked = true;
  auto g = game.lock();
  if (auto* host = g ? dynamic_cast<RoadHost*>(g.get()) : nullptr)
    if (auto car = host->car()) car->shield(true);
  cancel_transition();
  transition = tween_to(shared(), {{"alpha", 0}}, 250);
}

// ---- background pieces -------------------------------------------------------------------------

const std::array<engine::Vec2, 9> ground_profile = {{{-285, -26},
                                                     {-261, -26.5},
                                                     {-184, -46.5},
                                                     {-99, -56.5},
                                                     {-33, -46.5},
                                                     {47.8, -27},
                                                     {166, -45.5},
                                                     {238.5, -27.5},
                                                     {285, -25.5}}};

// Interpolates linearly between neighbouring points, so the table must stay sorted by rising x
// with no x repeated. Halfway between -261 and -184, at -222.5, it gives -36.5.
double profile_y(double x) {
  if (x <= ground_profile.front().x) return ground_profile.front().y;
  for (size_t i = 1; i < ground_profile.size(); ++i) {
    const auto& a = ground_profile[i - 1];
    const auto& b = ground_profile[i];
    if (x <= b.x) return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
  }
  return ground_profile.back().y;
}

// Since y grows downwards, the largest value is the lowest ground, which keeps a wide object from
// hanging over a dip at one side. At x = -222.5 and w = 77 the lookups are -26.5, -36.5 and -46.5,
// so the result is 18.5.
double ground_height(double x, double w) {
  return std::max({profile_y(x - w / 2), profile_y(x), profile_y(x + w / 2)}) + 45;
}

namespace {

struct HouseDef {
  double w, h;
};
constexpr HouseDef kHouses[5] = {{73, 79}, {63, 88}, {111, 109}, {93, 82}, {114, 109}};

void mirror_maybe(engine::DisplayObject& o) {
  if (rand(1, 2) > 1) o.set_scale(-o.x_scale(), o.y_scale());
}

// Children are added from back to front: trees, then the hills picture, then houses, then street
// items. Moving a step changes what covers what.
void build_hill_piece(BgPiece& piece) {
  // Trees along the profile.
  for (double t = 50 + rand(1, 100); t <= 520; t += 100 + rand(1, 150)) {
    const double s = rand(80, 100) / 100.0;
    const double w = 77 * s, h = 114 * s, x = t - kPieceHalf;
    auto tree = bottom_image(&piece, "tree.png", w, h, x, ground_height(x, w) + rand(1, 10));
    mirror_maybe(*tree);
    piece.trees.push_back(tree);
  }
  bottom_image(&piece, "hills.png", 570, 113, 0, 100);
  // Houses, never the same kind twice in a row.
  int last_kind = 0;
  // Houses start at 61 to 110 and step by 121 to 270 up to 510, which gives two to four of them.
  for (double hx = 60 + rand(1, 50); hx <= 510; hx += 120 + rand(1, 150)) {
    int kind = 0;
    do kind = rand(1, 5);
    while (kind == last_kind);
    last_kind = kind;
    const double s = rand(80, 100) / 100.0;
    const auto& def = kHouses[kind - 1];
    const double w = def.w * s, h = def.h * s, x = hx - kPieceHalf;
    const int ground = static_cast<int>(std::lround(ground_height(x, w)));
    auto house = bottom_image(&piece, "house_" + std::to_string(kind) + ".png", w, h, x,
                              rand(std::min(ground, 25), std::max(ground, 25)));
    mirror_maybe(*house);
    piece.houses.push_back(house);
  }
  // Street items between each house and the next (after the last, the piece's right end).
  for (size_t i = 0; i < piece.houses.size(); ++i) {
    const auto& house = piece.houses[i];
    const engine::Vec2 next = i + 1 < piece.houses.size()
                                  ? engine::Vec2{piece.houses[i + 1]->x(), piece.houses[i + 1]->y()}
                                  : engine::Vec2{kPieceHalf, 25};
    const int kind = rand(1, 3);
    std::shared_ptr<engine::DisplayObject> item;
    double w = 0;
    if (kind == 1) {
      item = bottom_image(&piece, "lamp_street.png", 27, 147, 0, 0);
      w = 27;
    } else if (kind == 2) {
      item = bottom_image(&piece, "street_fence.png", 86, 25, 0, 0);
      w = 86;
    } else {
      auto sheet = engine::ImageSheet::frames(thief_image("traffic_1.png"),
                                              {{2, 2, 21, 128}, {27, 2, 21, 128}, {52, 2, 21, 128}},
                                              73, 130);
      engine::SpriteSequence seq;
      seq.name = "light";
      // Seventeen entries over 3400 ms give 200 ms each, so repeating a frame number holds that
      // light longer.
      seq.frames = {1, 2, 3, 3, 3, 3, 3, 3, 2, 2, 1, 1, 1, 1, 1, 1, 1};
      seq.time = 3400;
      seq.loop_count = 0;
      auto sprite = engine::display::new_sprite(&piece, sheet, {seq});
      sprite->set_anchor(0.5, 1);
      sprite->play();
      item = sprite;
      w = 21;
    }
    // Takes on the sign of the piece's own scale. In a mirrored piece -1 times -1 is 1, so the
    // item is seen unmirrored.
    item->set_scale(piece.x_scale(), item->y_scale());
    // The bounds can cross when the gap is narrow, hence the min and max. A fence after a last
    // house at 225 gives lo = 278 and hi = 232; a draw of 278 would overrun the piece and is
    // pulled back to 242.
    const int lo = static_cast<int>(std::lround(house->x() + w / 2 + 10));
    const int hi = static_cast<int>(std::lround(next.x - w / 2 - 10));
    double x = rand(std::min(lo, hi), std::max(lo, hi));
    if (x - w / 2 < -kPieceHalf)
      x = -kPieceHalf + w / 2;
    else if (x + w / 2 > kPieceHalf)
      x = kPieceHalf - w / 2;
    item->set_position(x, std::max(house->y(), next.y) + 2 + rand(1, 5));
    piece.street_items.push_back(item);
  }
}

}  // namespace

std::shared_ptr<BgPiece> create_bg_item(engine::Group* parent, const std::string& name,
                                        const std::string& kind) {
  auto piece = runtime::new_object_of<BgPiece>({}, parent);
  piece->name = name;
  piece->type = kind;
  // Must precede build_hill_piece, which reads this scale to turn the street items back.
  if (rand(1, 2) > 1) static_cast<engine::DisplayObject&>(*piece).set_scale(-1, 1);
  if (kind == "city") {
    piece->speed = 0.24;
    piece->piece_width = 537;
    bottom_image(piece.get(), "bg_city.png", 537, 166, 0, 0)->set_alpha(0.8);
  } else if (kind == "bush") {
    piece->speed = 0.24;
    piece->piece_width = 570;
    bottom_image(piece.get(), "trees_silhouet.png", 570, 166, 0, 100);
  } else {
    // Any kind other than "city" and "bush" ends up here.
    piece->speed = 0.25;
    piece->piece_width = 570;
    build_hill_piece(*piece);
  }
  return piece;
}

}  // namespace minigames::minigame_thief
