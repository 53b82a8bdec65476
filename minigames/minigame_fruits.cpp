// The fruit slicing minigame: throws, the swipe's trail and slice test, the halves, the splash
// pool, the cut bursts and the walls that take away what leaves the view.
#include "minigames/minigame_fruits.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/display/display.h"
#include "engine/particles/particles.h"
#include "minigames/minigame_helpers.h"
#include "runtime/globals.h"
#include "runtime/sounds.h"
#include "runtime/utils.h"

namespace minigames::fruits {

namespace {

namespace ph = engine::physics;
namespace pt = engine::particles;

constexpr const char* kFolder = "images/mng_fruits/";

// Callers count on both ends being included: random(1, 3) - 1 must be able to give each of the
// indexes 0, 1 and 2 of kLanes.
int64_t random(int64_t lo, int64_t hi) { return engine::engine().random().range(lo, hi); }
// +1 or -1, each with probability 1/2.
double random_sign() { return random(1, 2) == 1 ? 1.0 : -1.0; }

// Kinds count from 1 while the array counts from 0. A kind out of range is pulled to the nearest
// end, so 0 gives the apple and 11 the potato.
const FruitDef& fruit(int kind) {
  return fruits_def[static_cast<size_t>(std::clamp(kind, 1, 10) - 1)];
}

std::string image_path(std::string_view name, std::string_view suffix = {}) {
  return std::string(kFolder) + std::string(name) + std::string(suffix) + ".png";
}

// Picks one of six variants by appending its digit, so "ninja_cut_0" may become "ninja_cut_04".
// Without a sounds module nothing is played.
void play(const std::string& prefix) {
  if (auto* s = runtime::sounds::module()) s->play_sound(prefix + std::to_string(random(1, 6)));
}

// A dynamic body over the picture's rectangle that meets only the walls.
ph::BodyDef piece_body(double density) {
  auto def = ph::default_body_def();
  auto f = ph::object_rect_fixture();
  f.density = density;
  f.friction = 0;
  f.bounce = 0.1;
  // The mask accepts category 1 alone while the pieces themselves are category 2, so flying items
  // and halves pass through one another. A wall given its own filter would have to keep category
  // bit 1 to be met.
  f.filter.category_bits = 2;
  f.filter.mask_bits = 1;
  def.fixtures = {f};
  return def;
}

// An impulse at a point off the centre by a random 10 to 20 % (lo..hi) of the size each way,
// so that the piece also spins.
void push_off_centre(engine::DisplayObject& obj, double ix, double iy, int lo, int hi) {
  // The sign is drawn separately for x and y, so the point may lie in any of the four quarters.
  // For an item 54 wide at x = 240, a draw of 15 gives 240 plus or minus 8.1.
  const double px =
      obj.x() + random_sign() * static_cast<double>(random(lo, hi)) / 100 * obj.width();
  const double py =
      obj.y() + random_sign() * static_cast<double>(random(lo, hi)) / 100 * obj.height();
  ph::apply_linear_impulse(ph::body_of(obj), ix, iy, px, py);
}

// The place where the finger entered the item, in the item's own frame. An empty result means the
// current swipe has not entered it yet.
std::optional<engine::Vec2> startcoords(const engine::DisplayObject& item) {
  auto it = item.data.find("startcoords");
  if (it == item.data.end() || !it->is_array()) return std::nullopt;
  return engine::Vec2{(*it)[0].get<double>(), (*it)[1].get<double>()};
}

}  // namespace

// ---- build -------------------------------------------------------------------------------------

void FruitsGame::create() {
  finished_text = "FRUIT MINIGAME FINISHED";
  create_frame({"back", "middle", "game_layer", "effects", "line_bottom", "line_top", "front"});
  add_progress();

  // Centred on the 480 by 320 area, the picture reaches 112 units past it on the left and right
  // and 20 above and below. It also receives the touches, so a swipe counts between the fruits
  // too.
  auto bg = engine::display::new_image(layer("back").get(), image_path("bg_fruit"), 704, 360);
  bg->set_position(240, 160);
  items["bg"] = bg;
  // The callbacks hold the game weakly: the game owns the background, the timers and the walls,
  // and a strong pointer in their handlers would keep it alive in a cycle.
  std::weak_ptr<FruitsGame> weak = std::static_pointer_cast<FruitsGame>(shared());
  bg->add_touch_listener([weak](const engine::TouchEvent& e) {
    auto self = weak.lock();
    return self && self->on_swipe(e);
  });

  // The world may carry another game's gravity; it waits paused until the first throw.
  start_physics(0, kGravity, true);
  add_walls();

  // This timer fires the first throw only; after that spawn_item schedules its own successor.
  timers["start_timer"] =
      engine::engine().timers().schedule(kStartDelay, [weak](engine::TimerEvent&) {
        auto self = weak.lock();
        if (!self) return;
        ph::start();
        self->spawn_item();
      });
  hint_timer(true);
}

void FruitsGame::add_walls() {
  const auto& g = runtime::globals();
  const double ox = g.screenOriginX, oy = g.screenOriginY;
  // The origin is mirrored to find the far edge: with ox = -44 the right edge is 480 + 44 = 524
  // and the visible width is 568.
  const double right = 480 - ox, bottom = 320 - oy;
  const double vw = right - ox, vh = bottom - oy;
  struct Wall {
    const char* name;
    double x, y, w, h;
  };
  // The bottom wall lies further out than the others because throws start below the view. An item
  // starts at most 300 under the bottom edge and is at most about 50 in half-height, so it reaches
  // 350, short of the wall's upper face at 390. Moving this wall up or the start down would remove
  // items as they appear.
  const Wall walls[] = {
      {"platform_top", 240, oy - 200, vw + 400, 20},
      {"platform_bottom", 240, bottom + 400, vw + 400, 20},
      {"platform_left", ox - 200, 160, 20, vh + 400},
      {"platform_right", right + 200, 160, 20, vh + 400},
  };
  auto back = layer("back");
  std::weak_ptr<FruitsGame> weak = std::static_pointer_cast<FruitsGame>(shared());
  for (const auto& w : walls) {
    auto wall = engine::display::new_rect(back.get(), w.x, w.y, w.w, w.h);
    wall->name = "side_wall";
    wall->set_visible(false);  // beyond the view: nothing to draw
    items[w.name] = wall;
    auto def = ph::default_body_def();
    def.type = ph::BodyType::Static;
    auto f = ph::object_rect_fixture();
    f.density = 100000;
    f.friction = 10;
    f.bounce = 0;
    def.fixtures = {f};
    ph::add_body(*wall, def);
    // The walls listen rather than the pieces, so one handler serves everything thrown, and
    // e.other in it is the piece that arrived.
    ph::add_collision_listener(*wall, [weak](const ph::CollisionEvent& e) {
      auto self = weak.lock();
      return self && self->on_collision(e);
    });
  }
}

// ---- throws ------------------------------------------------------------------------------------

void FruitsGame::spawn_item(std::optional<int> kind) {
  const int n = ++item_count;
  const int type = kind.value_or(static_cast<int>(random(1, 10)));
  const FruitDef& def = fruit(type);
  const double s = static_cast<double>(random(100, 135)) / 100;

  const double bottom = 320 - runtime::globals().screenOriginY;
  auto item = engine::display::new_image(layer("game_layer").get(), image_path(def.name),
                                         def.width * s, def.height * s);
  item->name = "game_item" + std::to_string(n);
  item->set_position(kLanes[random(1, 3) - 1], bottom + 100 + static_cast<double>(random(1, 200)));
  // These fields are the item's whole record: slice_item reads the number, type and scale back
  // from here, and on_collision rebuilds the item's name from the index.
  item->data = {{"index", n}, {"type", type}, {"can_slice", true}, {"scale", s}};
  items[item->name] = item;
  // Area grows with s squared, so dividing by it keeps the mass, and with it the launch speed from
  // a given impulse, the same at each scale. An apple at s = 1.2 gets 0.59 / 1.44 * 2.5, about
  // 1.02.
  ph::add_body(*item, piece_body(def.density / (s * s) * 2.5));

  // The left lane (130) is pushed to the right; the middle and right lanes (240 and 350) are both
  // pushed to the left.
  const double ix =
      item->x() < 160 ? static_cast<double>(random(2, 10)) : static_cast<double>(random(-10, -2));
  // y grows downward, so the negative impulse throws the item up.
  push_off_centre(*item, ix, -105, 10, 20);

  // Dropping the pending timer keeps a single chain of throws even if spawn_item is called from
  // elsewhere. The new timer takes spawn_time as it is now, so a level change shows from the next
  // scheduling on.
  cancel_timer("spawn_timer");
  std::weak_ptr<FruitsGame> weak = std::static_pointer_cast<FruitsGame>(shared());
  timers["spawn_timer"] =
      engine::engine().timers().schedule(spawn_time, [weak](engine::TimerEvent&) {
        if (auto self = weak.lock()) self->spawn_item();
      });
}

// ---- the swipe ---------------------------------------------------------------------------------

bool FruitsGame::on_swipe(const engine::TouchEvent& e) {
  const engine::Vec2 p{e.x, e.y};
  switch (e.phase) {
    case engine::TouchPhase::Began:
      last_touch_point = p;
      break;
    case engine::TouchPhase::Moved: {
      // A move with no press seen before starts the trail where it is.
      if (last_touch_point.x == 0 && last_touch_point.y == 0) last_touch_point = p;
      add_trail(last_touch_point, p);
      check_items_to_slice(p.x, p.y);
      const double now = engine::engine().now_ms();
      // The whoosh needs a step of more than 5 units and 250 ms since the last one. The test must
      // come before last_touch_point moves on to p, or the distance would be zero.
      if (engine::distance(last_touch_point, p) > 5 && now - last_whoosh_time > 250) {
        play("ninja_whoosh_0");
        last_whoosh_time = now;
      }
      last_touch_point = p;
      break;
    }
    case engine::TouchPhase::Ended:
    case engine::TouchPhase::Cancelled:
      // Lifting the finger forgets both the last point and each item's entry point, so two
      // separate swipes can't add up to one cut or be joined by a long jump.
      last_slice_point.reset();
      if (auto gl = layer("game_layer"))
        for (const auto& c : gl->children()) c->data.erase("startcoords");
      break;
  }
  return true;
}

void FruitsGame::add_trail(engine::Vec2 from, engine::Vec2 to) {
  struct Piece {
    const char* layer;
    bool line;
    double size;  // the line's stroke width, the dot's radius
  };
  // Each move adds a wide and a narrow stroke, each with a dot at its end. The dot's radius is
  // half its stroke's width (4 for 8, 2 for 4), so it rounds off the joint to the next segment.
  constexpr Piece pieces[] = {{"line_bottom", true, 8},
                              {"line_bottom", false, 4},
                              {"line_top", true, 4},
                              {"line_top", false, 2}};
  std::weak_ptr<FruitsGame> weak = std::static_pointer_cast<FruitsGame>(shared());
  for (const auto& pc : pieces) {
    auto group = layer(pc.layer);
    std::shared_ptr<engine::DisplayObject> obj;
    engine::TweenParams tp;
    tp.time = kTrailTime;
    if (pc.line) {
      obj = engine::display::new_line(group.get(), {from, to});
      obj->set_stroke_color(1, 1, 1);
      obj->set_stroke_width(pc.size);
      tp.props = {{"strokeWidth", 1}};
    } else {
      obj = engine::display::new_circle(group.get(), to.x, to.y, pc.size);
      obj->set_fill_color(1, 1, 1);
      tp.props = {{"xScale", 0.01}, {"yScale", 0.01}};
    }
    obj->set_blend_mode(engine::BlendMode::Add);
    trail_pieces.emplace_back(obj);
    // The raw pointer only identifies the piece when its tween ends; drop_trail_piece compares it
    // and never follows it.
    const engine::DisplayObject* raw = obj.get();
    tp.on_complete = [weak, raw] {
      if (auto self = weak.lock()) self->drop_trail_piece(raw);
    };
    obj->transition = engine::engine().tweens().to(obj, tp);
  }
}

void FruitsGame::drop_trail_piece(const engine::DisplayObject* piece) {
  auto it = std::find_if(trail_pieces.begin(), trail_pieces.end(),
                         [piece](const auto& h) { return h.weak().lock().get() == piece; });
  if (it == trail_pieces.end()) return;
  if (auto obj = it->get()) obj->remove_self();
  trail_pieces.erase(it);
}

// ---- slicing -----------------------------------------------------------------------------------

void FruitsGame::check_items_to_slice(double x, double y) {
  const engine::Vec2 p{x, y};
  auto gl = layer("game_layer");
  if (!gl) return;
  // Only what could be sliced when the test began, each once, in layer order.
  std::vector<engine::Handle<engine::DisplayObject>> candidates;
  // The list is taken first because slice_item adds halves to this same layer and removes the
  // item, which would change the children while they are being walked.
  for (const auto& c : gl->children())
    if (c->data.value("can_slice", false)) candidates.emplace_back(c);

  bool long_jump = false;
  for (const auto& h : candidates) {
    auto item = h.get();
    if (!item || !item->data.value("can_slice", false)) continue;
    const engine::Vec2 c{item->x(), item->y()};
    // The hit area is a circle of half the width, even for tall produce: a carrot 50 by 73 at
    // scale 1 has a radius of 25.
    const double r = item->width() / 2;
    auto entry = startcoords(*item);
    // Once entered, an item stays in this branch even when the finger has left its circle. The cut
    // comes when the finger is more than r from its entry point: for an apple with r = 27 entered
    // at (-20, 0), the point (5, 0) is 25 away and does nothing, while (10, 0) is 30 away and
    // cuts.
    if (engine::distance(c, p) <= r || entry) {
      // The point in the item's own frame, so that its flight and spin do not count as travel.
      const auto turned = engine::rotate_about(p, c, -item->rotation());
      const engine::Vec2 local{turned.x - c.x, turned.y - c.y};
      // The first point inside becomes the entry, which makes the distance below zero, so a single
      // point never cuts through this branch.
      if (!entry) {
        entry = local;
        item->data["startcoords"] = {local.x, local.y};
      }
      if (engine::distance(*entry, local) > r) slice_item(*item);
    } else if (last_slice_point && engine::distance(*last_slice_point, p) > kLongJump) {
      // A fast swipe can skip over a fruit between two moves. From (100, 150) to (300, 150), a
      // fruit centred at (200, 160) is nearest to the segment at (200, 150); that is 10 away,
      // within r = 27, so it is cut at once.
      const auto q = engine::closest_on_segment(c, p, *last_slice_point);
      if (engine::distance(q, c) <= r) {
        slice_item(*item);
        long_jump = true;
      }
    }
  }
  // After a long-jump cut the point is forgotten, so the next move can't form another segment; it
  // only sets a new starting point.
  if (long_jump)
    last_slice_point.reset();
  else
    last_slice_point = p;
}

void FruitsGame::slice_item(engine::DisplayObject& item) {
  auto keep = item.self();  // the item outlives its removal below
  const int n = item.data.value("index", 0);
  const int type = item.data.value("type", 1);
  const double s = item.data.value("scale", 1.0);
  const FruitDef& def = fruit(type);
  const double x = item.x(), y = item.y(), a = item.rotation();

  // Clearing the flag makes check_items_to_slice skip the item from here on, so it can't be
  // counted twice.
  item.data["can_slice"] = false;
  ph::remove_body(item);

  auto gl = layer("game_layer");
  // Turns the item's rotation into the direction of its own top. At a = 0 this is -90 degrees, so
  // half 1 is pushed by (0, -7), upward, and half 2 by (0, 7), downward.
  const double theta = (a - 90) * std::numbers::pi / 180;
  for (int h : {2, 1}) {
    const double e = h == 1 ? 1 : -1;
    const double w = (h == 1 ? def.slice_width1 : def.slice_width2) * s;
    const double ht = (h == 1 ? def.slice_height1 : def.slice_height2) * s;
    const engine::Vec2 at{x + e * def.slice_offset_x, y - e * def.slice_offset_y};
    const auto placed = engine::rotate_about(at, {x, y}, a);
    auto half =
        engine::display::new_image(gl.get(), image_path(def.name, h == 1 ? "_1" : "_2"), w, ht);
    half->name = "sliced_item" + std::to_string(n) + std::to_string(h);
    half->set_position(std::round(placed.x), std::round(placed.y));
    half->set_rotation(a);
    // The sliced_index tells on_collision that this is a half and which one; the index alone would
    // point it to the whole item.
    half->data = {{"index", n}, {"sliced_index", h}, {"can_slice", false}};
    items[half->name] = half;
    ph::add_body(*half, piece_body(def.density / 2 / (s * s)));
    // Nothing hands the item's flight speed on to the halves; this push and gravity are what move
    // them.
    push_off_centre(*half, 7 * e * std::cos(theta), 7 * e * std::sin(theta), 15, 25);
  }

  init_item_cut_particles(true, def.name, x, y);
  new_splash(x, y);
  remove_piece("game_item" + std::to_string(n));

  ++slice_count;
  play("ninja_cut_0");
  // The bar shows the share of 75 slices, so slice 30 gives 40 percent. Slices past the goal leave
  // it as it is.
  if (slice_count <= kSlicesToWin)
    if (auto bar = progress()) bar->set_value(slice_count * 100.0 / kSlicesToWin);
  // Fruits still in the air can be cut after the goal is reached; each such cut restarts the
  // one-second wait, so the end comes a second after the last slice.
  if (slice_count >= kSlicesToWin) {
    cancel_timer("spawn_timer");
    cancel_timer("end_game");
    std::weak_ptr<FruitsGame> weak = std::static_pointer_cast<FruitsGame>(shared());
    timers["end_game"] = engine::engine().timers().schedule(kEndDelay, [weak](engine::TimerEvent&) {
      if (auto self = weak.lock()) self->game_completed(true);
    });
  }
  // Levels count from 1. The sixth slice exceeds level 1's maximum of 5 and brings level 2 with
  // 800 ms between throws. Past 50 slices the test stays true, and the cap at 10 keeps the index
  // inside the table.
  if (slice_count > levels_def[static_cast<size_t>(current_level - 1)].max_points) {
    current_level = std::min(10, current_level + 1);
    spawn_time = levels_def[static_cast<size_t>(current_level - 1)].spawn_time;
    runtime::utils::debug_line(tag, "current_level: " + std::to_string(current_level));
  }
}

void FruitsGame::remove_piece(const std::string& name) {
  if (auto obj = item(name)) obj->remove_self();
  items.erase(name);
}

// ---- effects -----------------------------------------------------------------------------------

void FruitsGame::new_splash(double x, double y) {
  std::shared_ptr<engine::Sprite> sprite;
  // Handles whose sprite is gone yield null and are discarded until a live one turns up or the
  // pool is empty.
  while (!sprite && !recycled_splash.empty()) {
    sprite = recycled_splash.back().get();
    recycled_splash.pop_back();
  }
  if (!sprite) {
    std::vector<engine::SheetFrame> frames;
    // Five frames of 60 by 60 stand in one column, 64 apart, with a margin of 2: their tops are 2,
    // 66, 130, 194 and 258, and the last ends at 318, the sheet's height.
    for (int k = 0; k < 5; ++k) frames.push_back({2, 2.0 + 64 * k, 60, 60});
    auto sheet = engine::ImageSheet::frames(image_path("white_splash"), frames, 62, 318);
    engine::SpriteSequence seq;
    seq.name = "1";
    seq.start = 1;
    seq.count = 5;
    seq.time = 325;
    seq.loop_count = 1;
    sprite = engine::display::new_sprite(layer("effects").get(), sheet, {seq});
    sprite->set_blend_mode(engine::BlendMode::Add);
    sprite->name = "splash" + std::to_string(++splash_made_);
  }
  // A sprite from the pool comes back transparent and enlarged from its last fade, so its alpha,
  // scale and frame must all be set again.
  sprite->set_position(x, y);
  sprite->set_alpha(1);
  sprite->set_scale(1.8, 1.8);
  sprite->set_sequence("1");
  sprite->set_frame(1);
  sprite->play();

  const std::string key = sprite->name;
  cancel_transition(key);
  engine::TweenParams tp;
  // The fade starts at 275 ms, before the 325 ms animation has run out, and ends at 375 ms.
  tp.delay = 275;
  tp.time = 100;
  tp.props = {{"alpha", 0}, {"xScale", 2}, {"yScale", 2}};
  std::weak_ptr<FruitsGame> weak = std::static_pointer_cast<FruitsGame>(shared());
  engine::Handle<engine::Sprite> handle = sprite;
  // The sprite joins the pool only when its fade completes, so one still on show can't be handed
  // out again.
  tp.on_complete = [weak, handle] {
    if (auto self = weak.lock()) self->recycled_splash.push_back(handle);
  };
  transitions[key] = engine::engine().tweens().to(sprite, tp);
}

void FruitsGame::init_item_cut_particles(bool on, std::string_view name, double x, double y) {
  const std::string emitter = "E_ItemCut_" + std::string(name);
  const std::string type = "P_ItemCut_" + std::string(name);
  if (!on) {
    // on_destroy asks for this for each kind, cut or not; a kind that was never cut has no emitter
    // and is passed over.
    if (pt::find_emitter(emitter)) {
      pt::stop(emitter);
      pt::clear(emitter);
      pt::delete_emitter(emitter);
      pt::delete_type(type);
    }
    return;
  }
  // The first cut of a kind builds its emitter and particle type; later cuts reuse them, moved to
  // the new place. The attach below belongs with the type's creation, so that the type isn't
  // attached again at each cut.
  auto e = pt::find_emitter(emitter);
  if (!e) e = pt::create_emitter(emitter, 0, 0, 0, false, false, layer("effects").get());
  if (!pt::type_exists(type)) {
    pt::ParticleProps props;
    props.image_paths = {image_path(name, "_part")};
    props.image_width = 18;
    props.image_height = 26;
    props.velocity_start = 70;
    props.velocity_variation = 100;
    props.direction_variation = 270;
    props.alpha_start = 1;
    props.alpha_variation = 0;
    props.fade_in_speed = 1;
    props.scale_out_delay = 100;
    props.scale_out_speed = -1.2;
    props.scale_start = 1.2;
    props.scale_variation = 0.3;
    props.weight = 0.5;
    props.rotation_variation = 360;
    props.rotation_change = 90;
    props.emission_shape = pt::EmissionShape::Point;
    props.kill_outside_screen = false;
    props.life_time = 2000;
    props.auto_orientation = true;
    pt::create_type(type, props);
    pt::attach(emitter, type, 5, 1, 0);
  }
  if (e) e->set_position(x, y);
  pt::start(emitter, true);
}

// ---- walls -------------------------------------------------------------------------------------

bool FruitsGame::on_collision(const ph::CollisionEvent& e) {
  if (e.phase != ph::ContactPhase::Began || !e.other) return true;
  const auto& d = e.other->data;
  // Only thrown items and their halves carry an index; anything else that touches a wall is left
  // alone.
  if (!d.contains("index")) return true;
  const std::string n = std::to_string(d.value("index", 0));
  if (d.contains("sliced_index"))
    remove_piece("sliced_item" + n + std::to_string(d.value("sliced_index", 0)));
  else
    remove_piece("game_item" + n);
  return true;
}

// ---- the end -----------------------------------------------------------------------------------

void FruitsGame::game_completed(bool done) {
  // The bar is hidden on the first completion only, so this question has to come before the base
  // class handles the call.
  if (!completed())
    if (auto bar = progress()) bar->hide();
  MinigameGame::game_completed(done);
}

void FruitsGame::on_destroy() {
  // Emitters and types are registered by name with the particle library, so they are taken away by
  // name, kind by kind.
  for (const auto& f : fruits_def) init_item_cut_particles(false, f.name);
  // Trail pieces are kept in their own list and not in items, so those whose tween is still
  // running are removed here.
  for (const auto& h : trail_pieces)
    if (auto obj = h.get()) obj->remove_self();
  trail_pieces.clear();
  MinigameGame::on_destroy();
}

void complete_def(shell::MinigameSceneDef& def) {
  def.new_game = [](engine::Group* view, const nlohmann::json& params) {
    return shell::new_minigame<FruitsGame>(view, "minigame_fruits", params);
  };
}

}  // namespace minigames::fruits
