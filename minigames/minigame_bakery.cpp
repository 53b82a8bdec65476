// The bakery minigame: the screen, the opening, the portions' drag and drop with their flights
// into the bowl, the counting, the explosions, the hint and the oven's doors.
#include "minigames/minigame_bakery.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/display/display.h"
#include "engine/display/text.h"
#include "engine/input/input.h"
#include "minigames/minigame_helpers.h"
#include "runtime/globals.h"
#include "runtime/lib_particles.h"
#include "runtime/ui_effects.h"
#include "runtime/utils.h"

namespace minigames::bakery {

// The two lists of an entry run in parallel: the croissant needs ingredient 3 twice. They must
// have the same length, because they are shuffled and read by one index. The amounts add up to the
// portions needed, 1 + 5 + 3 + 1 = 10 for the bread.
const std::array<RecipeDef, 5> recipes_def = {{
    {"baked_bread.png", 103, 61, {4, 5, 6, 8}, {1, 5, 3, 1}},
    {"baked_croissant.png", 73, 68, {4, 5, 6, 8, 3}, {1, 3, 1, 3, 2}},
    {"baked_cupcake.png", 64, 86, {4, 5, 6, 8, 7}, {2, 4, 2, 4, 3}},
    {"baked_donut.png", 84, 60, {4, 5, 6, 8, 2}, {3, 3, 1, 2, 5}},
    {"baked_waffle.png", 87, 78, {4, 5, 6, 8, 1}, {2, 2, 2, 2, 1}},
}};

namespace {

constexpr const char* kFolder = "images/mng_bakery/";
constexpr const char* kFont = "FredokaOne-Regular";
constexpr double kHintDelay = 5250;
constexpr engine::Vec2 kOvenAt{377.5, 134};
constexpr double kBowlDx = -27, kBowlDy = 41.5;  // the bowl's rest point from the oven's

std::string image(std::string_view name) { return kFolder + std::string(name); }

int64_t random(int64_t lo, int64_t hi) { return engine::engine().random().range(lo, hi); }

// Gives nothing when there is no sound module, so callers need no check of their own.
std::optional<int> play(const std::string& name) {
  if (auto* s = runtime::sounds::module()) return s->play_sound(name);
  return std::nullopt;
}

// Swaps entry i with a random j of 1..i, for i from the length down to 2, in every list.
template <class... Lists>
void shuffle_together(size_t n, Lists&... lists) {
  // Positions count from 1. Each swap uses the same j in all lists, which keeps an ingredient
  // beside its amount. A length of 0 or 1 swaps nothing.
  for (size_t i = n; i >= 2; --i) {
    const auto j = static_cast<size_t>(random(1, static_cast<int64_t>(i)));
    (std::swap(lists[i - 1], lists[j - 1]), ...);
  }
}

std::string slot_key(int k) { return "ing_" + std::to_string(k); }

// A missing key reads as false, so counter ingredients need not carry the portions' flags.
bool data_flag(const engine::DisplayObject& o, const char* key) { return o.data.value(key, false); }

struct Screen {
  double left, top, right, bottom;
};
Screen screen() {
  // The visible edges in content coordinates: with screenOriginX at -40, left is -40 and right is
  // 520.
  const auto& g = runtime::globals();
  return {g.screenOriginX, g.screenOriginY, 480 - g.screenOriginX, 320 - g.screenOriginY};
}

}  // namespace

const IngredientDef& ingredient(int id) {
  // An id outside 1..8 gives the nearest entry instead of an index outside the table.
  return ingredients_def[static_cast<size_t>(std::clamp(id, 1, 8) - 1)];
}

// ---- rules and layout --------------------------------------------------------------------------

bool over_bowl(engine::Vec2 p, double w) { return engine::distance(p, kDropPoint) < 30 + w / 2; }

// Spreads n rows evenly over 205 around the card's middle. With n = 4 a row takes 51.25, so row 1
// is at -76.875 and row 4 at 76.875. n must not be 0.
double card_row_y(int i, int n) { return (i - n / 2.0 - 0.5) * 205 / n; }

std::array<engine::Vec2, 8> counter_layout(const std::array<int, 8>& ids, double left,
                                           double width) {
  // A margin of 40 on both sides holds only while more than 480 stays between them. At a width of
  // 520 the span becomes 480 and the margin 20; at 480 the margin is 0.
  double margin = 40, span = width - 80;
  if (span <= 480) {
    span = 480;
    margin = (width - 480) / 2;
  }
  // ids holds each ingredient once, so the sum over the table is also the sum over the counter.
  double total = 0;
  for (const auto& d : ingredients_def) total += d.width;
  // Eight gaps for eight items: one between neighbours and half a gap at each end.
  const double gap = (span - total) / 8;
  double cursor = left + gap / 2 + margin;
  std::array<engine::Vec2, 8> out{};
  for (size_t i = 0; i < 8; ++i) {
    const auto& d = ingredient(ids[i]);
    const double x = cursor + d.width / 2;
    // The row bends: an item's bottom edge is at 298 in the middle of the screen and 16 lower at x
    // = 0, since 240 / 15 is 16.
    out[i] = {x, 298 - d.height / 2 + std::abs(x - 240) / 15};
    cursor += d.width + gap;
  }
  return out;
}

double next_spring_offset(double a, int k) {
  return -a * std::max(0.0, 2 - std::sqrt(static_cast<double>(k))) / 3;
}

// The centre of a pastry h tall: 60 gives 275, which puts the lower edge of the unscaled image at
// 305.
double pastry_rest_y(double h) { return 330 - h / 2 - 25; }

// ---- building ----------------------------------------------------------------------------------

CardRow* BakeryGame::row_of(int id) {
  // The pointer leads into rows and holds only while rows is not changed. nullptr means the recipe
  // does not use the ingredient.
  for (auto& r : rows)
    if (r.id == id) return &r;
  return nullptr;
}

void BakeryGame::create() {
  finished_text = "BAKERY MINIGAME FINISHED";
  hint_delay = kHintDelay;
  // Counts from 1; the lookups in recipes_def subtract 1.
  recipe = static_cast<int>(random(1, 5));
  create_frame({"back", "middle", "front"});

  auto bg = engine::display::new_image(layer("back").get(), image("bg_bakery.png"), 704, 360);
  bg->set_position(240, 160);
  items["bg"] = bg;

  // The builders put everything at its resting place. open_scene has to come after them, because
  // it reads those places before it moves the pieces off the screen.
  build_oven();
  build_card();
  build_counter();
  // Door taps do nothing until bowl_into_oven clears this; until then only forced calls turn the
  // doors.
  doors_fixed = true;
  open_scene();
  game_progress = 0;
  hint_timer(true);
}

void BakeryGame::build_oven() {
  auto oven = add_group("oven", "back");
  oven->set_position(kOvenAt.x, kOvenAt.y);
  struct Part {
    const char* key;
    const char* file;
    double w, h, anchor_x, x, y;
  };
  // The order is the stacking order, with the base and the door leaves over both backgrounds. The
  // closed and the open leaf of a side are anchored at the same x, -72 or 18, so squeezing xScale
  // folds each towards its hinge.
  const Part parts[] = {
      {"oven_bg_off", "oven_bg_off.png", 129, 142, 0.5, -27, 51},
      {"oven_bg_on", "oven_bg_on.png", 129, 142, 0.5, -27, 51},
      {"oven_base", "oven_base.png", 365, 313, 0.5, 32, -1.25},
      {"oven_door_left_closed", "door_closed_left.png", 45, 73, 0, -72, 27.5},
      {"oven_door_left_open", "door_open_left.png", 41, 75, 1, -72, 28},
      {"oven_door_right_closed", "door_closed_right.png", 45, 73, 1, 18, 27.5},
      {"oven_door_right_open", "door_open_right.png", 41, 75, 0, 18, 28},
  };
  // Weak, because the game keeps the images and the images keep this listener; a strong pointer
  // would close a cycle.
  std::weak_ptr<BakeryGame> weak = std::static_pointer_cast<BakeryGame>(shared());
  auto door_listener = [weak](const engine::TouchEvent& e) {
    auto self = weak.lock();
    if (self) self->toggle_oven_doors(&e, false);
    return true;
  };
  for (const auto& p : parts) {
    auto img = engine::display::new_image(oven.get(), image(p.file), p.w, p.h);
    img->set_anchor(p.anchor_x, 0.5);
    img->set_position(p.x, p.y);
    img->name = p.key;
    items[p.key] = img;
    if (std::string_view(p.key).starts_with("oven_door")) img->add_touch_listener(door_listener);
  }
  // Invisible until light_oven fades it in over the unlit background.
  item("oven_bg_on")->set_alpha(0);
  // The open leaves exist from the start, squeezed to a sliver; toggle_oven_doors stretches them
  // to full width.
  item("oven_door_left_open")->set_x_scale(0.0001);
  item("oven_door_right_open")->set_x_scale(0.0001);
  auto centre = engine::display::new_rect(oven.get(), -27, 27.5, 90, 75);
  // An unseen touch area for the opening between the hinges: -27 plus and minus 45 gives -72 to
  // 18. Without it a tap between two open leaves would miss the doors.
  centre->set_visible(false);
  centre->set_hit_testable(true);
  centre->name = "oven_door_center_touch";
  centre->add_touch_listener(door_listener);
  items["oven_door_center_touch"] = centre;
  // Taken after the oven is placed. Portions, explosions and the finished pastry are placed by
  // this point, which lies outside the oven's own coordinates.
  oven_coords = oven->local_to_content(-27, 34.5);

  // A group of its own, beside the oven, so that it can drop in from above; bowl_into_oven later
  // makes it a child of the oven.
  auto bowl = add_group("bowl", "back");
  bowl->set_position(kOvenAt.x + kBowlDx, kOvenAt.y + kBowlDy);
  for (const char* part : {"bowl_back", "bowl_front"}) {
    auto img = engine::display::new_image(bowl.get(), image(std::string(part) + ".png"), 85, 45);
    img->name = part;
    items[part] = img;
  }
}

void BakeryGame::build_card() {
  const auto s = screen();
  const double safe = runtime::utils::get_safe_offset();
  auto card = add_group("formula", "middle");
  card->set_position(s.left + 60 + safe, s.top + 120);
  auto card_bg = engine::display::new_image(card.get(), image("formula_bg.png"), 144, 233);
  items["formula_bg"] = card_bg;

  progress_needed = 0;
  const auto& def = recipes_def[static_cast<size_t>(recipe - 1)];
  // Copies, since the shuffle below must not touch the recipe table.
  recipe_ingredients = def.ingredients;
  recipe_amounts = def.amounts;
  // One call for both lists, so each amount moves with its ingredient.
  shuffle_together(recipe_ingredients.size(), recipe_ingredients, recipe_amounts);
  // The order of rows must match the numbers in the item names, because count works out the number
  // from a row's position.
  rows.clear();
  const int n = static_cast<int>(recipe_ingredients.size());
  for (int i = 1; i <= n; ++i) {
    const int id = recipe_ingredients[static_cast<size_t>(i - 1)];
    const int amount = recipe_amounts[static_cast<size_t>(i - 1)];
    const double y = card_row_y(i, n);
    const std::string n_s = std::to_string(i);
    auto strip = engine::display::new_image(card.get(), image("formula.png"), 103, 41);
    strip->set_position(0, y);
    items["formula_bg_" + n_s] = strip;
    auto done = engine::display::new_image(card.get(), image("formula_done.png"), 103, 41);
    done->set_position(0, y);
    // Shown by count in place of the plain strip once the row is full.
    done->set_visible(false);
    items["formula_done_" + n_s] = done;
    const auto& ing = ingredient(id);
    auto pic = engine::display::new_image(card.get(), image(ing.particle), ing.p_width, ing.p_height);
    pic->set_position(-25, y);
    pic->set_scale(0.8, 0.8);
    items["formula_ing_" + n_s] = pic;
    auto text = engine::display::new_text(card.get(), "0/" + std::to_string(amount), 23, y,
                                          {kFont, 20, 0, engine::TextAlign::Center});
    text->set_text_color(0.45, 0.24, 0.12);
    items["formula_text_" + n_s] = text;
    rows.push_back({id, amount, 0});
    progress_needed += amount;
  }

  auto banner = add_group("food_banner", "middle");
  // Placed from the card, so the card's position has to be set first.
  banner->set_position(card->x() + 142, card->y() - 74);
  items["food_banner_bg"] = engine::display::new_image(banner.get(), image("menu.png"), 134, 131);
  auto food = engine::display::new_image(banner.get(), image(def.image), def.width, def.height);
  food->set_position(0, 15);
  items["food_banner_food"] = food;
  // The banner lies behind the card.
  banner->to_back();
  card->to_front();
}

void BakeryGame::build_counter() {
  auto front = layer("front");
  auto table = engine::display::new_image(front.get(), image("table.png"), 704, 107);
  table->set_anchor(0.5, 1);
  table->set_position(240, 340);
  items["table"] = table;

  // ids keeps the shuffled order, and hint later searches it for the slot of an ingredient.
  shuffle_together(ids.size(), ids);
  const auto s = screen();
  const auto places = counter_layout(ids, s.left, s.right - s.left);
  std::weak_ptr<BakeryGame> weak = std::static_pointer_cast<BakeryGame>(shared());
  for (int k = 1; k <= 8; ++k) {
    const int id = ids[static_cast<size_t>(k - 1)];
    const auto& d = ingredient(id);
    auto img = engine::display::new_image(front.get(), image(d.image), d.width, d.height);
    const auto& at = places[static_cast<size_t>(k - 1)];
    img->set_position(at.x, at.y);
    img->name = slot_key(k);
    // The resting place is stored because open_scene moves the image off the screen and needs it
    // as the target.
    img->data = {{"id", id}, {"home_x", at.x}, {"home_y", at.y}};
    // The listener is stored on the image itself, so it may hold the image only weakly.
    std::weak_ptr<engine::DisplayObject> me = img;
    img->add_touch_listener([weak, me](const engine::TouchEvent& e) {
      auto self = weak.lock();
      auto obj = me.lock();
      if (self && obj) self->touch(obj, e);
      return true;
    });
    items[slot_key(k)] = img;
  }
}

// ---- the opening -------------------------------------------------------------------------------

void BakeryGame::open_scene() {
  const double safe = runtime::utils::get_safe_offset();
  // The banner's centre rests 46 below the top edge and so starts 65 above it; at 131 tall it is
  // all but hidden.
  if (auto banner = group("food_banner"))
    spring_in("banner", "food_banner", true, banner->y() - 111, 10, 500);
  // The card's x already includes safe, so subtracting it again leaves a start 71 left of the
  // screen's edge. At 144 wide, the card is then all but hidden.
  if (auto card = group("formula"))
    spring_in("formula", "formula", false, card->x() - (131 + safe), 20, 1300);

  const double bottom = screen().bottom;
  std::weak_ptr<BakeryGame> weak = std::static_pointer_cast<BakeryGame>(shared());
  for (int k = 1; k <= 8; ++k) {
    auto obj = item(slot_key(k));
    if (!obj) continue;
    const double rest = obj->data.value("home_y", obj->y());
    obj->set_y(bottom + 80);
    engine::TweenParams p;
    p.props = {{"y", rest}};
    p.time = 350;
    // The items rise one after another: the first waits 2150, the eighth 3200.
    p.delay = 2000 + 150.0 * k;
    p.easing = "outQuad";
    p.on_complete = [] { play("menu_ingredients"); };
    transitions[slot_key(k)] = engine::engine().tweens().to(obj, std::move(p));
  }

  // Forced, because doors_fixed is set. The turn takes 500, so the doors are open at 4000, just
  // when the bowl starts to fall.
  timers["open_door"] = engine::engine().timers().after(3500, [weak] {
    if (auto self = weak.lock()) self->toggle_oven_doors(nullptr, true);
  });

  if (auto bowl = group("bowl")) {
    // Set above the screen by hand; the first tween of drop_bowl waits there before it moves.
    bowl->set_y(screen().top - 50);
    drop_bowl(1);
  }
}

void BakeryGame::spring_in(const std::string& key, const std::string& group_name, bool vertical,
                           double from, double a0, double delay) {
  auto g = group(group_name);
  if (!g) return;
  const double rest = vertical ? g->y() : g->x();
  // Stored on the group, because by the later steps its position has moved and no longer tells
  // where it should rest.
  g->data["rest"] = rest;
  if (vertical)
    g->set_y(from);
  else
    g->set_x(from);
  spring_step(key, group_name, vertical, a0, 0, delay);
}

void BakeryGame::spring_step(const std::string& key, const std::string& group_name,
                             bool vertical, double a, int k, double delay) {
  auto g = group(group_name);
  // An offset of 0, which next_spring_offset reaches after five tweens, ends the chain.
  if (!g || a == 0) return;
  const double rest = g->data.value("rest", 0.0);
  std::weak_ptr<BakeryGame> weak = std::static_pointer_cast<BakeryGame>(shared());
  engine::TweenParams p;
  // The target is measured from the rest and not from the current place, so the swings close in on
  // the rest and errors do not add up.
  p.props = {{vertical ? "y" : "x", rest + a}};
  p.time = 250;
  p.delay = delay;
  p.easing = "outSine";
  p.on_complete = [weak, key, group_name, vertical, a, k] {
    auto self = weak.lock();
    if (!self) return;
    // Only the first swing, the arrival, makes a sound.
    if (k == 0) play("menu_ingredients");
    self->spring_step(key, group_name, vertical, next_spring_offset(a, k), k + 1, 0);
  };
  cancel_transition(key);
  transitions[key] = engine::engine().tweens().to(g, std::move(p));
}

void BakeryGame::drop_bowl(int step) {
  struct Step {
    double ms, dy, rotation;
  };
  // dy is the distance from the resting height. The bowl rocks with shrinking moves, and the last
  // step brings both height and rotation exactly to rest. All six take 900, so after the wait of
  // 4000 the bowl stands at 4900.
  static constexpr Step kSteps[] = {{350, -1, -5},   {150, -8, 4},   {130, -0.6, -3},
                                    {110, -4, 2},    {90, -0.2, -1}, {70, 0, 0}};
  auto bowl = group("bowl");
  // Step 7 ends the chain and keeps the index inside the table.
  if (!bowl || step > 6) return;
  const auto& s = kSteps[step - 1];
  std::weak_ptr<BakeryGame> weak = std::static_pointer_cast<BakeryGame>(shared());
  engine::TweenParams p;
  p.props = {{"y", kOvenAt.y + kBowlDy + s.dy}, {"rotation", s.rotation}};
  p.time = s.ms;
  p.delay = step == 1 ? 4000 : 0;
  p.easing = "outSine";
  p.on_complete = [weak, step] {
    auto self = weak.lock();
    if (!self) return;
    if (step == 1) play("bakery_pot_in");
    self->drop_bowl(step + 1);
  };
  cancel_transition("bowl");
  transitions["bowl"] = engine::engine().tweens().to(bowl, std::move(p));
}

// ---- the doors ---------------------------------------------------------------------------------

void BakeryGame::wobble_closed_doors() {
  auto left = item("oven_door_left_closed");
  auto right = item("oven_door_right_closed");
  // Starts only while both leaves have their full width, so a press during a wobble or a turn does
  // not restart it.
  if (!left || !right || left->x_scale() != 1 || right->x_scale() != 1) return;
  int n = 1;
  for (const auto& leaf : {left, right}) {
    // The keys lie within door_1 to door_8, which toggle_oven_doors cancels, so a wobble cannot
    // fight a turn.
    const std::string key = "door_" + std::to_string(n++);
    cancel_transition(key);
    transitions[key] = tween_to(leaf, {{"xScale", 0.75}}, 500, "continuousLoop");
  }
}

bool BakeryGame::toggle_oven_doors(const engine::TouchEvent* e, bool forced) {
  // A touch counts only at its beginning, and not while the doors are fixed or something bakes. A
  // forced call skips all of these tests.
  if (!forced && !(e && e->phase == engine::TouchPhase::Began && !baking && !doors_fixed))
    return true;
  const bool was_open = oven_opened;
  auto current_left = item(was_open ? "oven_door_left_open" : "oven_door_left_closed");
  auto current_right = item(was_open ? "oven_door_right_open" : "oven_door_right_closed");
  auto new_left = item(was_open ? "oven_door_left_closed" : "oven_door_left_open");
  auto new_right = item(was_open ? "oven_door_right_closed" : "oven_door_right_open");
  // Ends wobbles, hints and an earlier turn at once, so that no leaf is driven by two tweens.
  for (int i = 1; i <= 8; ++i) cancel_transition("door_" + std::to_string(i));
  // The turn has two halves: the leaves now seen fold away in 250, and the other pair waits those
  // 250 and then unfolds.
  if (current_left) transitions["door_1"] = tween_to(current_left, {{"xScale", 0.0001}}, 250, "inSine");
  if (current_right)
    transitions["door_5"] = tween_to(current_right, {{"xScale", 0.0001}}, 250, "inSine");
  for (const auto& [key, leaf] : {std::pair{"door_3", new_left}, std::pair{"door_7", new_right}}) {
    if (!leaf) continue;
    engine::TweenParams p;
    p.props = {{"xScale", 1}};
    p.time = 250;
    p.delay = 250;
    p.easing = "outSine";
    transitions[key] = engine::engine().tweens().to(leaf, std::move(p));
  }
  play(was_open ? "door_close" : "door_open");
  // Changes at once, before the tweens have run, so touch already takes the oven as open while the
  // leaves still move.
  oven_opened = !was_open;
  // Set by bowl_into_oven while the doors stand open, so the turn that meets it is the closing
  // one. Clearing it here makes baking start once, and baking then locks the doors against taps.
  if (can_bake) {
    cancel_timer("hint_door");
    can_bake = false;
    baking = true;
    bake();
  }
  return true;
}

void BakeryGame::light_oven() {
  // The sound may be missing, so the handle is tested before its channel is used.
  oven_sound = keep_play(play("fireplace"));
  if (oven_sound) {
    auto& audio = runtime::sounds::audio();
    // The channel's own volume is read before it is set to 0, as it is the goal of the fade.
    const double volume = audio.volume(oven_sound.channel);
    audio.set_volume(oven_sound.channel, 0);
    runtime::sounds::fade_play_to(oven_sound, volume, 500);
  }
  // From here touch hands out no more portions.
  oven_on = true;
  auto glow = item("oven_bg_on");
  if (!glow) return;
  std::weak_ptr<BakeryGame> weak = std::static_pointer_cast<BakeryGame>(shared());
  cancel_transition("oven_on");
  // The bowl waits for the glow to reach full strength.
  transitions["oven_on"] = tween_to(glow, {{"alpha", 1}}, 1000, "outSine", [weak] {
    if (auto self = weak.lock()) self->bowl_into_oven();
  });
}

void BakeryGame::bowl_into_oven() {
  auto bowl = group("bowl");
  if (!bowl) return;
  std::weak_ptr<BakeryGame> weak = std::static_pointer_cast<BakeryGame>(shared());
  engine::TweenParams p;
  p.props = {{"y", bowl->y() + 45 / 10.0}, {"xScale", 0.8}, {"yScale", 0.8}};
  p.time = 500;
  p.delay = 250;
  p.on_complete = [weak] {
    auto self = weak.lock();
    if (!self) return;
    auto oven = self->group("oven");
    auto b = self->group("bowl");
    // The low index puts the bowl behind the oven's base and door leaves, so the closing doors can
    // cover it.
    if (oven && b && b->move_to(*oven)) oven->insert(2, b);
    self->flicker_alpha();
    self->flicker_height();
    // Freed together with can_bake and only after the bowl is inside, so the player's next door
    // tap both closes the oven and starts the baking.
    self->doors_fixed = false;
    self->can_bake = true;
    self->start_door_hint();
  };
  cancel_transition("bowl_inside");
  transitions["bowl_inside"] = engine::engine().tweens().to(bowl, std::move(p));
}

void BakeryGame::flicker_alpha() {
  auto glow = item("oven_bg_on");
  if (!glow) return;
  std::weak_ptr<BakeryGame> weak = std::static_pointer_cast<BakeryGame>(shared());
  // Shares the key of the fade-in, so take_out stops the flicker by cancelling "oven_on".
  cancel_transition("oven_on");
  // Each round ends by calling this method again, which draws a new length, so the glow does not
  // pulse evenly.
  transitions["oven_on"] = tween_to(glow, {{"alpha", 0.925}},
                                    static_cast<double>(random(400, 700)), "continuousLoop",
                                    [weak] {
                                      if (auto self = weak.lock()) self->flicker_alpha();
                                    });
}

void BakeryGame::flicker_height() {
  auto glow = item("oven_bg_on");
  if (!glow) return;
  std::weak_ptr<BakeryGame> weak = std::static_pointer_cast<BakeryGame>(shared());
  // A separate key, because the height flickers beside the alpha and with its own random lengths.
  cancel_transition("oven_bounce");
  transitions["oven_bounce"] = tween_to(glow, {{"yScale", 1.1}},
                                        static_cast<double>(random(300, 500)), "continuousLoop",
                                        [weak] {
                                          if (auto self = weak.lock()) self->flicker_height();
                                        });
}

void BakeryGame::start_door_hint() {
  std::weak_ptr<BakeryGame> weak = std::static_pointer_cast<BakeryGame>(shared());
  cancel_timer("hint_door");
  timers["hint_door"] = engine::engine().timers().after(15.67, [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->door_hint();
    // Takes the place of the one-shot timer under the same key, so whichever of the two is
    // waiting, cancelling "hint_door" stops the hints.
    self->timers["hint_door"] = engine::engine().timers().schedule(
        3000,
        [weak](engine::TimerEvent&) {
          if (auto s = weak.lock()) s->door_hint();
        },
        0);
  });
}

void BakeryGame::door_hint() {
  int n = 1;
  // The open leaves are the ones in view while the game waits for the doors to be closed.
  for (const char* key : {"oven_door_left_open", "oven_door_right_open"}) {
    const std::string name = "door_" + std::to_string(n++);
    cancel_transition(name);
    auto leaf = item(key);
    if (!leaf) continue;
    engine::TweenParams p;
    p.props = {{"xScale", 0.75}};
    p.time = 1000;
    p.easing = "continuousLoop";
    // Two rounds of 1000 are over before the next hint comes after 3000.
    p.iterations = 2;
    transitions[name] = engine::engine().tweens().to(leaf, std::move(p));
  }
}

void BakeryGame::bake() {
  std::weak_ptr<BakeryGame> weak = std::static_pointer_cast<BakeryGame>(shared());
  cancel_timer("bake_delay");
  // Counted from the start of the closing turn, which takes 500 itself, so the doors stay shut for
  // about 2000.
  timers["bake_delay"] = engine::engine().timers().after(2500, [weak] {
    if (auto self = weak.lock()) self->take_out();
  });
}

void BakeryGame::take_out() {
  // Has to be forced, since baking refuses touches. can_bake is already false, so this turn does
  // not start another bake.
  toggle_oven_doors(nullptr, true);
  if (auto glow = item("oven_bg_on")) {
    cancel_transition("oven_on");
    transitions["oven_on"] = tween_to(glow, {{"alpha", 0}}, 1500, "linear");
  }
  runtime::sounds::fade_play(oven_sound, 1500);

  auto oven = group("oven");
  if (!oven) return;
  const auto& def = recipes_def[static_cast<size_t>(recipe - 1)];
  auto pastry = engine::display::new_image(oven.get(), image(def.image), def.width, def.height);
  pastry->set_position(-27, 37.5);
  pastry->set_scale(0.7, 0.7);
  // Fades in over the same 350 in which the bowl fades out and shrinks, so one seems to turn into
  // the other.
  pastry->set_alpha(0);
  pastry->name = "prepared_food";
  items["prepared_food"] = pastry;
  if (auto bowl = group("bowl")) {
    cancel_transition("bowl_hide");
    transitions["bowl_hide"] =
        tween_to(bowl, {{"alpha", 0}, {"xScale", 0.5}, {"yScale", 0.5}}, 350, "outSine");
  }
  std::weak_ptr<BakeryGame> weak = std::static_pointer_cast<BakeryGame>(shared());
  cancel_transition("prepared_food");
  transitions["prepared_food"] = tween_to(pastry, {{"alpha", 1}}, 350, "inSine", [weak] {
    if (auto self = weak.lock()) self->serve_pastry();
  });
}

void BakeryGame::serve_pastry() {
  auto pastry = item("prepared_food");
  auto front = layer("front");
  if (!pastry || !front) return;
  // Out of the oven and into the front layer, so the flight to the table passes over the doors.
  pastry->move_to(*front);
  // Placed anew, because its old position was counted from the oven's origin.
  pastry->set_position(oven_coords.x, oven_coords.y + 5);
  std::weak_ptr<BakeryGame> weak = std::static_pointer_cast<BakeryGame>(shared());
  engine::TweenParams p;
  p.props = {{"x", 240}, {"y", pastry_rest_y(pastry->height())}, {"xScale", 1.2}, {"yScale", 1.2}};
  p.time = 300;
  p.delay = 500;
  p.on_complete = [weak] {
    if (auto self = weak.lock()) self->pastry_landed();
  };
  cancel_transition("prepared_food");
  transitions["prepared_food"] = engine::engine().tweens().to(pastry, std::move(p));
}

void BakeryGame::pastry_landed() {
  auto pastry = item("prepared_food");
  if (!pastry) return;
  play("on_desk");
  std::weak_ptr<BakeryGame> weak = std::static_pointer_cast<BakeryGame>(shared());
  cancel_transition("bounce");
  // The landing squashes the pastry for 50, wider and lower, and then eases it back to 1.2 on both
  // axes.
  transitions["bounce"] =
      tween_to(pastry, {{"xScale", 4.0 / 3}, {"yScale", 1.02}}, 50, "linear", [weak] {
        auto self = weak.lock();
        auto p = self ? self->item("prepared_food") : nullptr;
        if (!p) return;
        self->transitions["bounce"] =
            tween_to(p, {{"xScale", 1.2}, {"yScale", 1.2}}, 166.66666666666666, "linear");
      });
  runtime::lib_particles::Options o;
  o.x = pastry->x();
  o.y = pastry->y();
  o.group = layer("front");
  o.play = true;
  o.one_shot = true;
  o.emission_rate = 15;
  o.properties = {{"velocityStart", 15}, {"velocityVariation", 15}};
  runtime::lib_particles::stars(o);
  cancel_timer("end_game");
  // Leaves time for the bounce, which needs about 217, before the game counts as completed.
  timers["end_game"] = engine::engine().timers().after(500, [weak] {
    if (auto self = weak.lock()) self->game_completed(true);
  });
}

// ---- touches -----------------------------------------------------------------------------------

bool BakeryGame::touch(const std::shared_ptr<engine::DisplayObject>& obj,
                       const engine::TouchEvent& e) {
  // Counter ingredients and portions share this handler. A press on an ingredient makes a portion,
  // and only the portion has isFocus, so the later phases act on it alone.
  if (e.phase == engine::TouchPhase::Began) {
    // busy marks a portion in flight, which must not be pressed.
    if (data_flag(*obj, "busy") || data_flag(*obj, "isFocus")) return true;
    // Stops the hint during the touch; release starts it again.
    hint_timer(false);
    if (!oven_opened) {
      wobble_closed_doors();
      return true;
    }
    // The oven is lit when the recipe is complete, so no more portions are handed out.
    if (oven_on) return true;
    make_portion(obj, e);
    return true;
  }
  if (!data_flag(*obj, "isFocus")) return true;
  if (e.phase == engine::TouchPhase::Moved) {
    // Follows the finger, kept inside the visible screen.
    const auto s = screen();
    const double hw = obj->width() * std::abs(obj->x_scale()) / 2;
    const double hh = obj->height() * std::abs(obj->y_scale()) / 2;
    // Takes off the distance between finger and centre noted at the press, so the portion does not
    // jump.
    const double x = e.x - obj->data.value("offset_x", 0.0);
    const double y = e.y - obj->data.value("offset_y", 0.0);
    // std::clamp needs a low bound that is not above the high one. The max ensures this even for a
    // portion larger than the screen.
    obj->set_position(std::clamp(x, s.left + hw, std::max(s.left + hw, s.right - hw)),
                      std::clamp(y, s.top + hh, std::max(s.top + hh, s.bottom - hh)));
    return true;
  }
  // Phases other than Began and Moved end the drag here, a cancelled touch included.
  release(obj, e);
  return true;
}

void BakeryGame::make_portion(const std::shared_ptr<engine::DisplayObject>& pressed,
                              const engine::TouchEvent& e) {
  const int id = pressed->data.value("id", 1);
  const auto& d = ingredient(id);
  // An ingredient without an item picture is carried as its particle picture, with the size that
  // goes with it.
  const bool spoon = !d.item.empty();
  const double w = spoon ? d.i_width : d.p_width, h = spoon ? d.i_height : d.p_height;
  auto front = layer("front");
  auto portion =
      engine::display::new_image(front.get(), image(spoon ? d.item : d.particle), w, h);
  // Its lower edge is held 10 above the finger, so the finger does not cover it. A portion 40 tall
  // has its centre 30 above the touch, and offset_y is 30.
  portion->set_position(e.x, e.y - 10 - h / 2);
  // The running number keeps the keys of items and transitions apart when several portions are in
  // flight.
  const std::string key = "portion_" + std::to_string(++portions_made_);
  portion->name = key;
  portion->data = {{"id", id},
                   {"home_x", pressed->x()},
                   {"home_y", pressed->y()},
                   {"isFocus", true},
                   {"busy", false},
                   {"offset_x", e.x - portion->x()},
                   {"offset_y", e.y - portion->y()}};
  items[key] = portion;
  std::weak_ptr<BakeryGame> weak = std::static_pointer_cast<BakeryGame>(shared());
  std::weak_ptr<engine::DisplayObject> me = portion;
  portion->add_touch_listener([weak, me](const engine::TouchEvent& ev) {
    auto self = weak.lock();
    auto obj = me.lock();
    if (self && obj) self->touch(obj, ev);
    return true;
  });
  // The touch began on the pressed object; the focus sends its further events to the new portion.
  engine::input().set_focus(portion.get(), e.id);
  portion->to_front();
}

void BakeryGame::release(const std::shared_ptr<engine::DisplayObject>& portion,
                         const engine::TouchEvent& e) {
  engine::input().release_focus(e.id);
  portion->data["isFocus"] = false;
  // Set in the same step that ends the drag, so the portion cannot be pressed during its flight.
  portion->data["busy"] = true;

  CardRow* row = row_of(portion->data.value("id", 0));
  // Decided before count changes the row, and handed on as a value. A portion for a full row, or
  // of an ingredient outside the recipe, is wrong.
  const bool right = row && !row->full();
  const std::string key = portion->name;
  if (over_bowl({portion->x(), portion->y()}, portion->width())) {
    // Counts at the drop and not at the landing, so a second portion dropped during the flight is
    // judged by the new progress.
    if (right) count(*row);
    play("ing_fly");
    std::weak_ptr<BakeryGame> weak = std::static_pointer_cast<BakeryGame>(shared());
    cancel_transition(key);
    transitions[key] = tween_to(portion,
                                {{"x", oven_coords.x},
                                 {"y", oven_coords.y - 25},
                                 {"xScale", 0.8},
                                 {"yScale", 0.8}},
                                250, "linear", [weak, key, right] {
                                  if (auto self = weak.lock()) self->into_bowl(key, right);
                                });
  } else {
    go_home(key);
  }
  hint_timer(true);
}

void BakeryGame::count(CardRow& row) {
  ++row.progress;
  // Works out the row's number from its address, so row must be an element of rows and not a copy.
  const int i = static_cast<int>(&row - rows.data()) + 1;
  const std::string n = std::to_string(i);
  if (auto text = std::dynamic_pointer_cast<engine::Text>(item("formula_text_" + n)))
    text->set_text(std::to_string(row.progress) + "/" + std::to_string(row.amount));
  ++game_progress;
  if (row.full()) {
    if (auto strip = item("formula_bg_" + n)) strip->set_visible(false);
    if (auto done = item("formula_done_" + n)) done->set_visible(true);
  }
  // Each right portion adds one, so the sum is met exactly once, and with it the oven is lit once.
  if (game_progress != progress_needed) return;
  for (int k = 1; k <= 8; ++k) {
    auto obj = item(slot_key(k));
    if (!obj) continue;
    engine::TweenParams p;
    p.props = {{"y", obj->y() + 125}};
    p.time = 250;
    // The ingredients sink one by one; the eighth starts after 1200 and is gone at 1450, while the
    // oven is already lighting.
    p.delay = 150.0 * k;
    cancel_transition(slot_key(k));
    transitions[slot_key(k)] = engine::engine().tweens().to(obj, std::move(p));
  }
  light_oven();
}

void BakeryGame::into_bowl(const std::string& key, bool right) {
  auto portion = item(key);
  auto bowl = group("bowl");
  if (!portion || !bowl) return;
  portion->move_to(*bowl);
  // The low index keeps the portion behind bowl_front, so it seems to drop into the bowl.
  bowl->insert(1, portion);
  if (right) {
    runtime::lib_particles::Options o;
    o.x = oven_coords.x;
    o.y = oven_coords.y + 5;
    o.group = layer("front");
    o.play = true;
    o.one_shot = true;
    o.emission_rate = 15;
    o.properties = {{"velocityStart", 15},
                    {"velocityVariation", 15},
                    {"fadeOutDelay", 150},
                    {"fadeOutSpeed", -1}};
    runtime::lib_particles::stars(o);
  }
  std::weak_ptr<BakeryGame> weak = std::static_pointer_cast<BakeryGame>(shared());
  cancel_transition(key);
  transitions[key] = tween_to(portion,
                              {{"y", portion->height() / 4 - 7}, {"xScale", 0.5}, {"yScale", 0.5}},
                              250, "linear", [weak, key, right] {
                                auto self = weak.lock();
                                if (!self) return;
                                if (right) {
                                  play("ing_on_stove");
                                  // A right portion stays a child of the bowl and goes into the
                                  // oven with it. Its busy flag stays set, so it cannot be pressed
                                  // again.
                                  return;
                                }
                                play("ing_wrong");
                                self->new_boom();
                                self->throw_out(key);
                              });
}

void BakeryGame::throw_out(const std::string& key) {
  auto portion = item(key);
  auto middle = layer("middle");
  if (!portion || !middle) return;
  const double h = portion->height();
  // Read before the move to the other layer, because the same numbers mean another place under a
  // new parent. content_to_local then turns the point into the layer's coordinates.
  const auto start = portion->local_to_content(0, -h);
  portion->move_to(*middle);
  if (auto at = middle->content_to_local(start.x, start.y)) portion->set_position(at->x, at->y);
  const double r = static_cast<double>(random(50, 150));
  std::weak_ptr<BakeryGame> weak = std::static_pointer_cast<BakeryGame>(shared());
  const std::string side = key + "_x";
  cancel_transition(side);
  // Runs under its own key beside the two vertical tweens and lasts as long as both, 160 + 400 =
  // 560, which makes the path an arc to the left.
  transitions[side] = tween_to(portion, {{"x", portion->x() - r}}, 560, "outSine");
  const double y0 = portion->y();
  cancel_transition(key);
  transitions[key] =
      tween_to(portion, {{"y", y0 - 50}, {"xScale", 0.6}, {"yScale", 0.6}}, 160, "outSine",
               [weak, key, y0] {
                 auto self = weak.lock();
                 auto p = self ? self->item(key) : nullptr;
                 if (!p) return;
                 // Falls from 50 above the start to 150 below it.
                 self->transitions[key] = tween_to(
                     p, {{"y", y0 - 50 + 200}, {"xScale", 0.8}, {"yScale", 0.8}}, 400, "inSine",
                     [weak, key] {
                       auto s = weak.lock();
                       if (auto q = s ? s->item(key) : nullptr) q->data["busy"] = false;
                     });
               });
}

void BakeryGame::go_home(const std::string& key) {
  auto portion = item(key);
  if (!portion) return;
  const engine::Vec2 home{portion->data.value("home_x", portion->x()),
                          portion->data.value("home_y", portion->y())};
  const double d = engine::distance({portion->x(), portion->y()}, home);
  // Longer ways take longer: a distance of 200 takes 250, and none takes less than 150.
  const double t = 150 + d / 2;
  std::weak_ptr<BakeryGame> weak = std::static_pointer_cast<BakeryGame>(shared());
  cancel_transition(key);
  transitions[key] = tween_to(portion, {{"x", home.x}, {"y", home.y}}, t, "linear", [weak, key] {
    auto self = weak.lock();
    auto p = self ? self->item(key) : nullptr;
    if (!p) return;
    p->data["busy"] = false;
    play("on_desk");
  });
  const std::string fade = key + "_fade";
  cancel_transition(fade);
  engine::TweenParams p;
  p.props = {{"alpha", 0}};
  p.time = 150;
  // The fade starts 75 before the arrival and ends 75 after it, so the portion still exists when
  // the move's callback runs. As t is at least 150, the delay is never negative.
  p.delay = t - 75;
  p.on_complete = [weak, key] {
    if (auto self = weak.lock()) self->destroy_item(key);
  };
  transitions[fade] = engine::engine().tweens().to(portion, std::move(p));
}

// ---- explosions and the hint -------------------------------------------------------------------

void BakeryGame::new_boom() {
  std::shared_ptr<engine::Sprite> sprite;
  // Handles whose sprite is gone are dropped until a live one turns up or the list is empty.
  while (!sprite && !recycled_boom.empty()) {
    sprite = recycled_boom.back().get();
    recycled_boom.pop_back();
  }
  if (!sprite) {
    std::vector<engine::SheetFrame> frames;
    // Six frames in one column, 129 apart: the last starts at 647 and ends at 772, the sheet's
    // height.
    for (int k = 0; k < 6; ++k) frames.push_back({2, 2.0 + 129 * k, 145, 125});
    auto sheet = engine::ImageSheet::frames("images/mng_thief/boom_1.png", frames, 147, 772);
    engine::SpriteSequence seq;
    seq.name = "1";
    seq.start = 1;
    seq.count = 6;
    seq.time = 600;
    seq.loop_count = 0;
    sprite = engine::display::new_sprite(layer("front").get(), sheet, {seq});
    sprite->set_blend_mode(engine::BlendMode::Add);
    sprite->set_position(oven_coords.x, oven_coords.y);
    sprite->name = "boom_" + std::to_string(++booms_made_);
  }
  // A recycled sprite was left paused, transparent and enlarged, so all of this is set again.
  sprite->set_sequence("1");
  sprite->set_frame(1);
  sprite->set_alpha(1);
  sprite->set_scale(1, 1);
  sprite->play();

  const std::string key = sprite->name;
  engine::TweenParams p;
  // The fade begins shortly before the 600 of one run of the frames are over.
  p.delay = 550;
  p.time = 100;
  p.props = {{"alpha", 0}, {"xScale", 1.2}, {"yScale", 1.2}};
  std::weak_ptr<BakeryGame> weak = std::static_pointer_cast<BakeryGame>(shared());
  engine::Handle<engine::Sprite> handle = sprite;
  p.on_complete = [weak, handle] {
    auto self = weak.lock();
    if (!self) return;
    if (auto s = handle.get()) s->pause();
    // Returned only after the fade, so an explosion that still plays is not taken for a new one;
    // overlapping explosions get sprites of their own.
    self->recycled_boom.push_back(handle);
  };
  cancel_transition(key);
  transitions[key] = engine::engine().tweens().to(sprite, std::move(p));
}

void BakeryGame::hint() {
  // Looks for the first unfinished row in card order and bounces its ingredient on the counter,
  // one for each call. With all rows full it does nothing.
  for (const auto& r : rows) {
    if (r.full()) continue;
    for (int k = 1; k <= 8; ++k)
      if (ids[static_cast<size_t>(k - 1)] == r.id) {
        if (auto obj = item(slot_key(k))) runtime::ui_effects::hint_bounce(obj);
        return;
      }
    return;
  }
}

void BakeryGame::on_destroy() {
  runtime::lib_particles::Options o;
  // The stars are made through lib_particles and not kept among this game's items, so they are
  // ended by a call of their own.
  o.destroy = true;
  runtime::lib_particles::stars(o);
  shell::MinigameGame::on_destroy();
}

void complete_def(shell::MinigameSceneDef& def) {
  def.new_game = [](engine::Group* view, const nlohmann::json& params) {
    return shell::new_minigame<BakeryGame>(view, "minigame_bakery", params);
  };
}

}  // namespace minigames::bakery
