// The shelf wall (stocking, drag and flick, taps and the hand-over to the drag, the flight into
// the trolley, the wobble) and the trolley of the hidden-object minigame.
#include "minigames/minigame_hidden_shelves.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/display/display.h"
#include "engine/input/input.h"
#include "minigames/minigame_helpers.h"
#include "runtime/globals.h"
#include "runtime/lib_particles.h"
#include "runtime/sounds.h"
#include "runtime/utils.h"

namespace minigames::hidden {

namespace {

// Callers draw from 1 to a size and subtract 1 to get an index, so they rely on results from lo to
// hi, and hi must not be below lo.
int draw(int lo, int hi) { return static_cast<int>(engine::engine().random().range(lo, hi)); }

void play(const std::string& name) {
  if (auto* s = runtime::sounds::module()) s->play_sound(name);
}

// One product of a row before it is placed: its id and the copies that stand side by side.
struct Entry {
  int id;
  int count;
};

}  // namespace

// Ids count from 1, so product 1 is the table's element 0. Anything outside 1 to kProductCount, 0
// included, gives null.
const ProductDef* product(int id) {
  if (id < 1 || id > kProductCount) return nullptr;
  return &products_def[static_cast<size_t>(id - 1)];
}

std::string product_image(int id) {
  const auto* p = product(id);
  return p ? std::string(kFolder) + "items/" + std::string(p->file) : std::string();
}

Screen screen() {
  const auto& g = runtime::globals();
  // The layout is 480 by 320 and the origin is the overhang at a side: an origin x of -44 gives a
  // left edge of -44 and a right edge of 524.
  return {g.screenOriginX, 480 - g.screenOriginX, 320 - g.screenOriginY,
          runtime::utils::get_safe_offset()};
}

// ---- the wall ----------------------------------------------------------------------------------

std::shared_ptr<Shelves> new_shelves(const ShelvesParams& params) {
  auto wall = runtime::new_object_of<Shelves>({}, params.group);
  wall->def = params;
  wall->create();
  return wall;
}

// Builds an empty wall; load_items() stocks it later. The slider carries the panels and products,
// while the front layer, added after it, takes products in flight so that they pass over the
// shelves.
void Shelves::create() {
  auto slide = add_layer("slider");
  add_layer("front");
  for (int i = 1; i <= kPanels; ++i) {
    auto panel = engine::display::new_image(slide.get(), std::string(kFolder) + "bg_grocery.png",
                                            kPanelWidth, kPanelHeight);
    panel->set_anchor(0, 0.5);
    panel->set_position(kPanelWidth * (i - 1), 0);
    panel->name = "shelf_" + std::to_string(i);
    items[panel->name] = panel;
  }
  set_position(def.x, def.y);
  std::weak_ptr<Shelves> weak = std::static_pointer_cast<Shelves>(shared());
  slide->add_touch_listener([weak](const engine::TouchEvent& e) {
    auto self = weak.lock();
    return self && self->touch(e);
  });
  // The wall starts away from its resting place, and slide_hint() brings it to 0.
  slide->set_x(kStartSliderX);
  enable(true);
}

// The slider position at which the wall's right end meets the screen's right edge: a wall of 1000
// on a screen 480 wide would give -520.
double Shelves::min_x() const { return screen().width() - kWallLength; }

double Shelves::margin() const { return 10 + screen().safe; }

// std::clamp needs its lower bound not to exceed the upper one. The inner min sees to that: a wall
// narrower than the screen has a positive min_x() and simply stays at 0.
double Shelves::clamp_x(double x) const { return std::clamp(x, std::min(min_x(), 0.0), 0.0); }

// Handles touches that reach the slider, either directly or handed over by touch_item().
// slider_touch_ names the finger that drags, and moves or ends of other fingers leave the wall as
// it is.
bool Shelves::touch(const engine::TouchEvent& e) {
  auto s = slider();
  if (!s) return false;
  const bool mine = slider_touch_ && *slider_touch_ == e.id;
  if (!enabled) {
    // Nothing happens while disabled; a finger that was dragging lets go quietly.
    if (mine && (e.phase == engine::TouchPhase::Ended ||
                 e.phase == engine::TouchPhase::Cancelled)) {
      engine::input().release_focus(e.id);
      slider_touch_.reset();
    }
    return false;
  }
  // The finger in the wall's coordinates.
  const double local_x = content_to_local(e.x, e.y).value_or(engine::Vec2{e.x, e.y}).x;
  switch (e.phase) {
    case engine::TouchPhase::Began:
      engine::input().set_focus(s.get(), e.id);
      slider_touch_ = e.id;
      // A glide left from an earlier flick is stopped before the slider's x is read, so it cannot
      // pull against the finger.
      cancel_transition("slide_out");
      // Keeps the distance between finger and slider: a finger at 200 with the slider at -50
      // stores 250, and a move to 180 then sets -70.
      start_x = local_x - s->x();
      start_time = engine::engine().now_ms();
      break;
    case engine::TouchPhase::Moved:
      if (mine) s->set_x(clamp_x(local_x - start_x));
      break;
    case engine::TouchPhase::Ended:
    case engine::TouchPhase::Cancelled:
      if (!mine) break;
      engine::input().release_focus(e.id);
      slider_touch_.reset();
      // A short press counts as a flick, and the wall glides on by twice the finger's way: a swipe
      // of -60 carries it 120 further left, within the limits of clamp_x().
      if (engine::engine().now_ms() - start_time < kFlickTime) {
        const double d = e.x - e.x_start;
        transitions["slide_out"] =
            tween_to(s, {{"x", clamp_x(s->x() + 2 * d)}}, 500, "outQuad");
      }
      break;
  }
  return true;
}

// The touch_id in the product's data marks it as held. With no such mark nothing happens, so
// collect_item() can call this without asking first.
void Shelves::release_product(const std::shared_ptr<engine::DisplayObject>& product) {
  if (!product->data.contains("touch_id")) return;
  engine::input().release_focus(product->data["touch_id"].get<int64_t>());
  product->data.erase("touch_id");
}

// Decides between a tap and a drag. The product takes the focus at the press; a move beyond
// kTapSlop hands the finger to the slider, and an end or a cancel while still held is reported as
// a tap.
bool Shelves::touch_item(const std::shared_ptr<engine::DisplayObject>& product,
                         const engine::TouchEvent& e) {
  const bool held = product->data.contains("touch_id") &&
                    product->data["touch_id"].get<int64_t>() == e.id;
  if (!enabled) {
    if (held && (e.phase == engine::TouchPhase::Ended ||
                 e.phase == engine::TouchPhase::Cancelled))
      release_product(product);
    return false;
  }
  switch (e.phase) {
    case engine::TouchPhase::Began:
      engine::input().set_focus(product.get(), e.id);
      product->data["touch_id"] = e.id;
      break;
    case engine::TouchPhase::Moved:
      if (!held) break;
      if (std::hypot(e.x - e.x_start, e.y - e.y_start) > kTapSlop) {
        // The drag takes the touch over as a new press here, so the wall does not jump and no
        // tap is judged.
        product->data.erase("touch_id");
        if (auto s = slider()) {
          engine::input().set_focus(s.get(), e.id);
          engine::input().dispatch_touch(*s, engine::TouchPhase::Began, engine::Vec2{e.x, e.y},
                                         e.id);
        }
      }
      break;
    case engine::TouchPhase::Ended:
    case engine::TouchPhase::Cancelled:
      if (!held) break;
      // The hold is given up before the callback, since the callback may send the product off to
      // the trolley at once.
      release_product(product);
      if (def.item_callback) def.item_callback(product);
      break;
  }
  return true;
}

// Stocks the three rows in stages: the listed products are shared out first, fillers take the
// space left, then the pictures are placed. Only the ids and copy counts are settled before
// placement.
void Shelves::load_items(const std::vector<int>& ids_in) {
  const double m = margin();
  const double usable = kWallLength - 2 * m;
  std::vector<int> listed;
  for (int id : ids_in)
    if (product(id) && std::find(listed.begin(), listed.end(), id) == listed.end())
      listed.push_back(id);

  // Indexed by product id, so slot 0 is unused. Listed products are struck out, which keeps
  // fillers from adding more copies of them.
  std::vector<bool> filler(kProductCount + 1, true);
  std::array<std::vector<Entry>, 3> rows;
  std::array<double, 3> used{0, 0, 0};

  // The listed products, in random order, a row each in turn from a random start row.
  int row = draw(1, 3);
  while (!listed.empty()) {
    const auto at = static_cast<size_t>(draw(1, static_cast<int>(listed.size())) - 1);
    const int id = listed[at];
    listed.erase(listed.begin() + static_cast<std::ptrdiff_t>(at));
    filler[static_cast<size_t>(id)] = false;
    const int count = draw(1, 3);
    const auto r = static_cast<size_t>(row - 1);
    rows[r].push_back({id, count});
    used[r] += count * (product(id)->width + kProductGap);
    // Steps 1, 2, 3 and back to 1. Ten listed products starting at row 2 give that row four of
    // them and the others three each.
    row = row % 3 + 1;
  }

  // Fillers from the rest of the catalogue until a row is full or its draws run out. The fit
  // is taken on the unscaled width, the reservation on the scaled one.
  std::vector<int> pool;
  for (int id = 1; id <= kProductCount; ++id)
    if (filler[static_cast<size_t>(id)]) pool.push_back(id);
  for (size_t r = 0; r < 3 && !pool.empty(); ++r) {
    // The pool is not reduced, so a filler may come up again in the same row. A draw too wide for
    // the space left still uses up one of the kDrawsPerRow tries, which bounds the loop.
    for (int n = 0; n < kDrawsPerRow && used[r] < usable; ++n) {
      const int id = pool[static_cast<size_t>(draw(1, static_cast<int>(pool.size())) - 1)];
      const auto* p = product(id);
      // With 130 units left and a width plus gap of 50, two copies fit, so one or two are placed.
      const int fits = static_cast<int>(std::floor((usable - used[r]) / (p->width + kProductGap)));
      if (fits <= 0) continue;
      const int count = draw(1, std::min(fits, 3));
      rows[r].push_back({id, count});
      used[r] += count * (p->width * p->shelf_scale + kProductGap);
    }
  }

  // Placement: each row's entries in random order from the left margin, copies side by side.
  auto s = slider();
  if (!s) return;
  std::weak_ptr<Shelves> weak = std::static_pointer_cast<Shelves>(shared());
  for (size_t r = 0; r < 3; ++r) {
    auto left = rows[r];
    double cursor = m;
    // n counts down as entries are taken out, so it is both the number left to draw from and a
    // number unique within the row for the key.
    for (int n = static_cast<int>(left.size()); n >= 1; --n) {
      const auto at = static_cast<size_t>(draw(1, n) - 1);
      const Entry entry = left[at];
      left.erase(left.begin() + static_cast<std::ptrdiff_t>(at));
      const auto* p = product(entry.id);
      const double w = p->width * p->shelf_scale, h = p->height * p->shelf_scale;
      for (int k = 1; k <= entry.count; ++k) {
        cursor += w / 2;
        // The picture is created at its final shelf size, so its resting scale is 1; the wobble
        // and the flight both return to that value.
        auto item = engine::display::new_image(s.get(), product_image(entry.id), w, h);
        item->set_anchor(0.5, 1);
        item->set_position(cursor, kRowLines[r]);
        cursor += w / 2 + kProductGap;
        const std::string key = "item_" + std::to_string(r + 1) + "_" + std::to_string(n) + "_" +
                                std::to_string(k);
        item->name = key;
        item->data = {{"idx", key}, {"id", entry.id}};
        // The listener is stored on the product itself, so a strong pointer to the product would
        // keep it alive for good.
        std::weak_ptr<engine::DisplayObject> wi = item;
        item->add_touch_listener([weak, wi](const engine::TouchEvent& e) {
          auto self = weak.lock();
          auto it = wi.lock();
          return self && it && self->touch_item(it, e);
        });
        items[key] = item;
      }
    }
  }
}

// Sends a product to the target, given in content coordinates, and calls back when it lands. A 100
// ms squash comes first; then a 500 ms sideways move runs beside a 200 ms rise and a 300 ms fall,
// so both paths end together. If the product or the front layer is missing, there is no callback.
void Shelves::collect_item(const std::string& key, ProductFn callback,
                           std::optional<engine::Vec2> target) {
  auto item = this->item(key);
  auto top = front();
  if (!item || !top) return;
  const auto sc = screen();
  const engine::Vec2 point = target.value_or(engine::Vec2{sc.left, sc.bottom});

  // The star burst at the product's centre, in the slider.
  runtime::lib_particles::Options o;
  o.play = true;
  o.one_shot = true;
  auto s = slider();
  // The product's origin is its bottom centre, so the centre is half its drawn height up: y 100
  // with a height of 60 gives 70.
  engine::Vec2 centre{item->x(), item->y() - item->height() * std::abs(item->y_scale()) / 2};
  if (s && item->parent() != s.get())  // already on its way: where it is now
    if (auto* from = item->parent()) {
      const auto at = from->local_to_content(centre.x, centre.y);
      if (auto c = s->content_to_local(at.x, at.y)) centre = *c;
    }
  o.x = centre.x;
  o.y = centre.y;
  o.group = s;
  o.emission_rate = 15;
  o.properties = {{"velocityStart", 10}, {"velocityVariation", 10}};
  runtime::lib_particles::stars(o);

  // The focus goes back before the listeners are cleared, as the product would no longer hear the
  // end of that touch. Without listeners it cannot be tapped again in flight.
  release_product(item);
  item->clear_touch_listeners();
  // A wobble still running would fight the flight's scales.
  cancel_transition("deny_" + key);
  cancel_transition("deny_" + key + "_y");

  item->move_to(*top);
  const auto t = top->content_to_local(point.x, point.y).value_or(point);
  // Read after the move to the front layer, so that it is in the same coordinates as t.
  const double y0 = item->y();
  const std::string squash = "collect_" + key, along = squash + "_x", up = squash + "_y";
  cancel_transition(squash);
  cancel_transition(along);
  cancel_transition(up);

  // The sideways scatter in steps of 3, narrower for wide products so that they stay within 30
  // units of the target. A width of 12 gives k = 8, up to 24 either way; from a width of 60 on, k
  // is 0.
  const int k = std::max(0, static_cast<int>(std::floor((30 - item->width() / 2) / 3)));
  // Grows with each product sent off, so later ones land higher and the pile in the trolley rises.
  collect_y_offset += 3;

  std::weak_ptr<Shelves> weak = std::static_pointer_cast<Shelves>(shared());
  std::weak_ptr<engine::DisplayObject> wi = item;
  transitions[squash] = tween_to(item, {{"xScale", 1.2}, {"yScale", 0.8}}, 100, "outSine",
                                 [weak, wi, t, k, y0, up, along, callback] {
    auto self = weak.lock();
    auto it = wi.lock();
    if (!self || !it || self->is_destroyed()) return;
    play("hidden_found_0" + std::to_string(draw(1, 6)));
    self->transitions[along] = tween_to(it, {{"x", t.x + 3.0 * draw(-k, k)}}, 500, "linear");
    self->transitions[up] = tween_to(
        it, {{"y", y0 - kCollectRise}, {"xScale", 1}, {"yScale", 1}}, 200, "outSine",
        [weak, wi, t, up, callback] {
          auto self = weak.lock();
          auto it = wi.lock();
          if (!self || !it || self->is_destroyed()) return;
          // Read when the fall starts, so products tapped meanwhile count too. An offset of 9 ends
          // the fall 6 to 9 units above the target.
          const int o = static_cast<int>(self->collect_y_offset);
          self->transitions[up] =
              tween_to(it, {{"y", t.y - draw(o - 3, o)}, {"rotation", draw(-10, 10)}}, 300,
                       "inSine", [weak, wi, callback] {
                         auto self = weak.lock();
                         auto it = wi.lock();
                         if (!self || !it || self->is_destroyed()) return;
                         if (callback) callback(it);
                       });
        });
  });
}

// Squashes the product and lets it spring back. Both stages are cancelled first, so a repeated tap
// restarts the wobble, and it ends at scale 1 whatever scale it began from.
void Shelves::deny_item(const std::string& key) {
  auto item = this->item(key);
  if (!item) return;
  play("hidden_wrong");
  const std::string squash = "deny_" + key, back = squash + "_y";
  cancel_transition(squash);
  cancel_transition(back);
  std::weak_ptr<Shelves> weak = std::static_pointer_cast<Shelves>(shared());
  std::weak_ptr<engine::DisplayObject> wi = item;
  transitions[squash] =
      tween_to(item, {{"xScale", 1.1}, {"yScale", 0.9}}, 100, "outSine", [weak, wi, back] {
        auto self = weak.lock();
        auto it = wi.lock();
        if (!self || !it || self->is_destroyed()) return;
        self->transitions[back] = tween_to(it, {{"xScale", 1}, {"yScale", 1}}, 750, "outElastic");
      });
}

void Shelves::slide_hint(std::function<void()> callback) {
  cancel_transition("hint_slider");
  auto s = slider();
  // Without a slider the callback runs at once, so the game's start sequence does not stall here.
  if (!s) {
    if (callback) callback();
    return;
  }
  std::weak_ptr<Shelves> weak = std::static_pointer_cast<Shelves>(shared());
  transitions["hint_slider"] = tween_to(s, {{"x", 0}}, 500, "outSine", [weak, callback] {
    auto self = weak.lock();
    if (!self || self->is_destroyed()) return;
    if (callback) callback();
  });
}

void Shelves::on_destroy() {
  runtime::lib_particles::Options o;
  o.destroy = true;
  runtime::lib_particles::stars(o);
  runtime::GameObject::on_destroy();
}

// ---- the trolley -------------------------------------------------------------------------------

std::shared_ptr<Trolley> new_trolley(engine::Group* group, double x, double y) {
  auto t = runtime::new_object_of<Trolley>({}, group);
  t->create(x, y);
  return t;
}

// Sets up the back layer, empty until products land, and the picture in front of it, mirrored and
// at half size. The origin is the bottom centre of the picture.
void Trolley::create(double x, double y) {
  add_layer("back");
  auto top = add_layer("front");
  auto pic = engine::display::new_image(top.get(), "images/trolley.png", kTrolleyWidth,
                                        kTrolleyHeight);
  pic->set_anchor(0.5, 1);
  pic->set_scale(-0.5, 0.5);
  pic->name = "trolley";
  items["trolley"] = pic;
  set_position(x, y);
}

// Scales the whole trolley and not just its picture, so the landed products move with it and the
// resting scale is 1. Both stages share one key, so a new landing cancels whichever is running.
void Trolley::bounce() {
  cancel_transition("bounce");
  std::weak_ptr<Trolley> weak = std::static_pointer_cast<Trolley>(shared());
  auto me = std::static_pointer_cast<engine::DisplayObject>(shared());
  transitions["bounce"] = tween_to(me, {{"xScale", 1.05}, {"yScale", 0.95}}, 100, "outSine", [weak] {
    auto self = weak.lock();
    if (!self || self->is_destroyed()) return;
    self->transitions["bounce"] =
        tween_to(self, {{"xScale", 1}, {"yScale", 1}}, 750, "outElastic");
  });
}

engine::Vec2 Trolley::get_collect_coords() const {
  // The trolley and the wall have different coordinates, so the point is given in content
  // coordinates; collect_item() converts it to those of its front layer.
  return local_to_content(kCollectPoint.x, kCollectPoint.y);
}

}  // namespace minigames::hidden
