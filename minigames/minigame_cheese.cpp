// The cheese stacking minigame: the swing, the drop and its stay rule, the landing with its
// crumbs, the scroll of the stack and the sky, and the next row.
#include "minigames/minigame_cheese.h"

#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/display/display.h"
#include "engine/particles/particles.h"
#include "runtime/globals.h"
#include "runtime/sounds.h"
#include "runtime/ui_effects.h"
#include "runtime/utils.h"

namespace minigames::cheese {

namespace {

namespace ps = engine::particles;
using json = nlohmann::json;

constexpr double kCX = 240, kCY = 160;
constexpr const char* kFolder = "images/mng_cheese/";
// The clean-up in on_destroy runs over these counts, so kSlots must be at least the longest row
// and kKinds the highest kind drawn, or emitters would be left behind.
constexpr int kKinds = 6, kSlots = 5, kSides = 2;

std::string image(const std::string& name) { return std::string(kFolder) + name; }

int draw(int lo, int hi) {
  return static_cast<int>(engine::engine().random().range(lo, hi));
}

// Colours are counted from 1 and wrap after 8, so j = 9 gives (9 - 1) % 8 = 0, the first colour
// again. j must not be below 1, since a negative remainder would turn into a huge index.
engine::Color sky_colour(int j) {
  auto c = runtime::utils::rgb2lua(json(bg_colors_def[static_cast<size_t>((j - 1) % 8)]), true);
  return {c[0], c[1], c[2], c[3]};
}

// The crumbs' two property sets, the block crumbs and the side crumbs.
json crumb_props(int kind, bool side) {
  json p = {{"imagePath", image("particle_" + std::to_string(kind) + ".png")},
            {"imageWidth", 17},
            {"imageHeight", 17},
            {"velocityStart", side ? 50 : 25},
            {"velocityVariation", side ? 100 : 30},
            {"directionVariation", side ? 100 : 50},
            {"alphaStart", 1},
            {"alphaVariation", 0},
            {"fadeInSpeed", 1},
            {"scaleStart", 0.7},
            {"scaleVariation", 0.3},
            {"scaleInSpeed", 0.25},
            {"scaleOutDelay", 150},
            {"scaleOutSpeed", -3.5},
            {"lifeTime", 500},
            {"rotationStart", 0},
            {"rotationVariation", 360},
            {"killOutsideScreen", false},
            {"autoOrientation", false}};
  // Side crumbs fly out faster and wider from a point and carry weight; block crumbs start spread
  // over half a block's width to each side.
  if (side) {
    p["weight"] = 0.2;
  } else {
    p["emissionShape"] = 1;
    p["emissionRadius"] = kBlockWidth / 2;
  }
  return p;
}

// Stops, clears and deletes an emitter, then deletes its type.
void remove_crumbs(const std::string& emitter, const std::string& type) {
  // The emitter goes before the type it uses. Emitters of one kind share a type, and clean-up also
  // asks for pairs that were never made, hence both checks.
  if (ps::find_emitter(emitter)) {
    ps::stop(emitter);
    ps::clear(emitter);
    ps::delete_emitter(emitter);
  }
  if (ps::type_exists(type)) ps::delete_type(type);
}

// One burst of an emitter of the game, made with its type on first need.
void burst(engine::Group* effects, const std::string& emitter, const std::string& type,
           const json& props, double direction, double rate, double x, double y) {
  // The type must exist before an emitter is attached to it. Both are kept under their names, so
  // props, direction and rate count only at the first call; later bursts just move the emitter and
  // start it again.
  if (!ps::type_exists(type)) ps::create_type(type, props);
  auto e = ps::find_emitter(emitter);
  if (!e) {
    e = ps::create_emitter(emitter, kCX, kCY, direction, false, false, effects);
    ps::attach(emitter, type, rate, 1000, 0);
  }
  if (!e) return;
  e->set_position(x, y);
  ps::start(emitter, true);
}

}  // namespace

// Edges in content units of the 480 x 320 design area. The origin is taken as equal on both sides:
// -44 gives left -44 and right 480 + 44 = 524.
Screen screen() {
  const auto& g = runtime::globals();
  return {g.screenOriginX, 480 - g.screenOriginX, g.screenOriginY, 320 - g.screenOriginY};
}

// The centre is measured once and then kept. For a dropped row that happens at the touch, so the y
// is the one from before the fall, but the x stays right because fall and scroll change only y. A
// block without an image gives 0, 0 and nothing is stored.
engine::Vec2 Row::screen_of(Block& b) {
  if (!b.screen) {
    auto img = b.image.get();
    if (!img) return {};
    const auto box = img->content_bounds();
    b.screen = engine::Vec2{(box.x_min + box.x_max) / 2, (box.y_min + box.y_max) / 2};
  }
  return *b.screen;
}

// ---- set-up ------------------------------------------------------------------------------------

void CheeseGame::create() {
  finished_text = "CHEESE MINIGAME FINISHED";
  create_frame({"back", "middle", "front", "effects"});
  add_progress();
  ps::start_auto_update();
  const auto s = screen();
  auto back = layer("back");

  auto basket = engine::display::new_image(back.get(), image("basket.png"), 704, 140);
  basket->set_anchor(0.5, 1);
  basket->set_position(kCX, 340);
  items["basket"] = basket;
  double bottom = kSkyBottom;
  // The bands are stacked upwards, each standing on the top edge of the one before. A band's top
  // colour is the next band's bottom colour, so the sky shows no seams; the eighth asks for colour
  // 9, which wraps to the first.
  for (int j = 1; j <= 8; ++j) {
    const int k = draw(1, 4);
    const double h = bg_heights_def[static_cast<size_t>(k - 1)];
    auto band = engine::display::new_rect(back.get(), kCX, bottom, s.width(), h);
    band->set_anchor(0.5, 1);
    band->set_position(kCX, bottom);
    // "down" runs from the top: colour j + 1 at the top, colour j at the bottom.
    band->set_fill(engine::Paint::linear({{0, sky_colour(j + 1)}, {1, sky_colour(j)}}, "down"));
    items["bg_" + std::to_string(j + 1)] = band;
    auto sil = engine::display::new_image(
        back.get(), image("silhouet_" + std::to_string(k) + ".png"), 704, h);
    sil->set_anchor(0.5, 1);
    sil->set_position(kCX, bottom);
    sil->set_blend_mode(engine::BlendMode::Add);
    sil->set_alpha(0.2);
    items["bg_s_" + std::to_string(j + 1)] = sil;
    bottom -= h;
  }
  // The basket was made first because it is the lowest object, so the bands now lie over it and it
  // has to be raised.
  basket->to_front();

  auto middle = layer("middle");
  auto hand = engine::display::new_image(middle.get(), image("hand.png"), kHandWidth, kHandHeight);
  hand->set_position(kCX, kHandY);
  items["hand"] = hand;

  auto front = layer("front");
  auto touch_area = engine::display::new_rect(front.get(), kCX, (s.top + s.bottom) / 2,
                                              s.width(), s.height());
  // The area draws nothing, so hit testing has to be switched on for it to receive touches while
  // invisible.
  touch_area->set_visible(false);
  touch_area->set_hit_testable(true);
  std::weak_ptr<CheeseGame> weak = std::static_pointer_cast<CheeseGame>(shared());
  touch_area->add_touch_listener([weak](const engine::TouchEvent& e) {
    auto self = weak.lock();
    return self ? self->touch(e) : true;
  });
  items["touch"] = touch_area;

  // Blocks are anchored at their lower edge, so a row's y is the line its blocks stand on. This
  // comes to 300 minus three quarters of a block's height.
  row_base_y = basket->y() - 40 - kBlockHeight * 1.25 + kBlockHeight * 0.5;
  hang_y = kHandY + kHandHeight / 2 + kBlockHeight / 2;
  // spawn_blocks numbers a row from newest, so newest is set before each call. Row 1 goes straight
  // to the front as the base of the stack; row 2 hangs from the hand.
  newest = 1;
  spawn_blocks(true);
  newest = 2;
  spawn_blocks(false);
  hand_transitions("start");
  hint_timer(true);
}

// Gives null for a number whose row is not made yet or is already destroyed; the callers rely on
// that.
std::shared_ptr<Row> CheeseGame::row(int index) const {
  return std::dynamic_pointer_cast<Row>(item("blocks_" + std::to_string(index)));
}

// Makes row number newest with row_length blocks of one random kind, which also picks the crumbs
// at landing. The hanging row goes into the middle layer together with the hand, so moving that
// layer swings both.
std::shared_ptr<Row> CheeseGame::spawn_blocks(bool in_front) {
  auto parent = layer(in_front ? "front" : "middle");
  auto r = runtime::new_object_of<Row>({}, parent.get());
  r->index = newest;
  r->id = draw(1, kKinds);
  r->name = "blocks_" + std::to_string(newest);
  auto blocks = r->add_layer("block_layer");
  const int n = row_length;
  for (int i = 1; i <= n; ++i) {
    const std::string file =
        "cheese_" + std::to_string(r->id) + "_" + std::to_string(draw(1, 5)) + ".png";
    auto b = engine::display::new_image(blocks.get(), image(file), kBlockWidth, kBlockHeight);
    b->set_anchor(0.5, 1);
    // Centres the row on its own x with 66 between blocks: three blocks stand at -66, 0 and 66.
    b->set_position(-33.0 * (n - 1) + 66.0 * (i - 1), 0);
    if (draw(1, 2) == 1) b->set_x_scale(-1);
    b->data["type"] = "block";
    b->name = "block_" + std::to_string(i);
    r->items[b->name] = b;
    r->blocks.push_back(Block{b, false, false, std::nullopt});
  }
  r->set_position(kCX, in_front ? row_base_y + kScrollStep : hang_y);
  items[r->name] = r;
  return r;
}

void CheeseGame::spawn_new_block(double delay) {
  // The number goes up at once but the row comes after the delay; until then row(newest) finds
  // nothing and a touch has no effect.
  ++newest;
  cancel_timer("spawn_new");
  std::weak_ptr<CheeseGame> weak = std::static_pointer_cast<CheeseGame>(shared());
  timers["spawn_new"] = engine::engine().timers().after(delay, [weak] {
    auto self = weak.lock();
    if (!self || self->is_destroyed()) return;
    self->spawn_blocks(false);
    self->hand_transitions("start");
  });
}

// ---- the swing ---------------------------------------------------------------------------------

void CheeseGame::hand_transitions(const std::string& mode) {
  // A single tween moves the middle layer, so the old one is stopped before any mode begins.
  // "start" brings in a new row, "loop" runs one leg of the swing, and "restart" sends the hand
  // off after a drop.
  cancel_transition("hand_move");
  auto middle = layer("middle");
  auto hand = item("hand");
  if (!middle || !hand) return;
  const double half = screen().width() / 2;
  const double span = half + kHandWidth;
  auto& tweens = engine::engine().tweens();
  std::weak_ptr<CheeseGame> weak = std::static_pointer_cast<CheeseGame>(shared());
  if (mode == "start") {
    // Far enough out to hide the whole row: with a 480 wide screen and three blocks it is 240 + 99
    // = 339, which puts the row's inner edge right at the screen's edge.
    const double outside = half + row_length * 33.0;
    const bool from_left = draw(1, 2) == 1;
    middle->set_x(from_left ? -outside : outside);
    target_x = from_left ? span : -span;
    hand->set_x_scale(from_left ? 1 : -1);
    // The recoil of the last drop moved the hand in y, so every new swing starts from the fixed
    // height.
    hand->set_y(kHandY);
    // Set before the loop starts, because the end of each leg turns round only while is_ready
    // holds.
    is_ready = true;
    hand_transitions("loop");
  } else if (mode == "loop") {
    engine::TweenParams p;
    p.props = {{"x", target_x}};
    // Each leg draws its own time, so the swing can't be learned by rhythm; at speed 2 a leg takes
    // 1000 to 2000 ms.
    p.time = draw(2000, 4000) / speed;
    p.on_complete = [weak] {
      auto self = weak.lock();
      // After a drop the hand may reach the end of its leg before "restart" comes; it then stays
      // there instead of turning back.
      if (!self || !self->is_ready) return;
      self->target_x = -self->target_x;
      if (auto h = self->item("hand")) h->set_x_scale(self->target_x > 0 ? 1 : -1);
      self->hand_transitions("loop");
    };
    transitions["hand_move"] = tweens.to(middle, std::move(p));
  } else if (mode == "restart") {
    engine::TweenParams p;
    p.props = {{"x", target_x}};
    p.time = 350 / speed;
    p.easing = "inSine";
    transitions["hand_move"] = tweens.to(middle, std::move(p));
  }
}

// ---- the drop ----------------------------------------------------------------------------------

bool CheeseGame::touch(const engine::TouchEvent& e) {
  // Only the start of a touch drops the row, and only between "start" and the drop. The touch
  // counts as handled in every case.
  if (e.phase != engine::TouchPhase::Began || !is_ready || !enabled) return true;
  auto hanging = row(newest);
  auto base = row(support);
  auto front = layer("front");
  if (!hanging || !front) return true;
  if (auto middle = layer("middle"))
    runtime::utils::debug_line(tag, runtime::utils::text_form(hanging->x()) + " " +
                                        runtime::utils::text_form(middle->x()));
  // Out of the swinging layer, the row no longer follows the hand while it falls.
  hanging->move_to(*front);

  const auto s = screen();
  int missed = 0;
  for (auto& b : hanging->blocks) {
    const double x = hanging->screen_of(b).x;
    // A block stays if its centre is on screen and less than one block width from the centre of a
    // block that stayed in the supporting row, so the slightest overlap is enough. Two blocks may
    // rest on the same one. Without a supporting row all of them miss.
    bool stays = false;
    if (base && x > s.left && x < s.right)
      for (auto& under : base->blocks)
        if (!under.missed && std::abs(x - base->screen_of(under).x) < kBlockWidth) stays = true;
    b.missed = !stays;
    if (!stays) ++missed;
  }

  // Kept before support changes below, since the landing height and the scroll depend on the row
  // that was landed on.
  const int landed_on = support;
  const double landed_on_y = base ? base->y() : row_base_y + kScrollStep;
  // One staying block is enough for a success. The row becomes the new support and the next rows
  // are shorter by the blocks lost: four blocks with one missed make rows of three.
  if (missed < static_cast<int>(hanging->blocks.size())) {
    support = hanging->index;
    row_length -= missed;
    speed += kSpeedStep;
    ++successes;
    runtime::utils::debug_line(tag, "Progress: " + std::to_string(successes));
    // Tested for equality, so the win is set off once; land then starts no further row.
    if (successes == kSuccessesToWin) {
      cancel_timer("game_done");
      std::weak_ptr<CheeseGame> weak = std::static_pointer_cast<CheeseGame>(shared());
      timers["game_done"] = engine::engine().timers().after(500, [weak] {
        if (auto self = weak.lock()) self->game_completed(true);
      });
    }
    if (auto bar = progress()) bar->set_value(successes * 100.0 / kSuccessesToWin);
  } else {
    // Marks a complete miss for the landing: no scroll and the miss sound. Support, row length and
    // speed stay, so the next row tries the same support again.
    missed = -1;
  }

  // Row 1 stands at row_base_y + kScrollStep, so a row landing on it stops at row_base_y, and one
  // landing on row 2 a step higher. From then on each scroll has brought the stack down a step, so
  // later rows always stop at row_base_y - kScrollStep. The scroll moves the block layers, not the
  // rows, which is why the support's own y is of no use there.
  const double landing_y =
      (landed_on == 1 || landed_on == 2 ? landed_on_y : row_base_y) - kScrollStep;
  const double fall_ms = (landing_y - hanging->y()) * kFallPerUnit;
  engine::TweenParams fall;
  fall.props = {{"y", landing_y}};
  fall.time = fall_ms;
  fall.easing = "inQuad";
  std::weak_ptr<CheeseGame> weak = std::static_pointer_cast<CheeseGame>(shared());
  std::weak_ptr<Row> weak_row = hanging;
  fall.on_complete = [weak, weak_row, missed, fall_ms, landed_on] {
    auto self = weak.lock();
    auto r = weak_row.lock();
    if (self && r && !self->is_destroyed()) self->land(r, missed, fall_ms, landed_on);
  };
  hanging->transition = engine::engine().tweens().to(hanging, std::move(fall));

  // Blocks further drops until the next "start" and keeps the swing from turning round.
  is_ready = false;
  if (auto hand = item("hand")) {
    runtime::ui_effects::BounceXYParams recoil;
    recoil.times = {75, 70, 65, 60};
    recoil.offsets_x = {0, 0, 0, 0};
    recoil.offsets_y = {-12, 6, -3, 2};
    runtime::ui_effects::bouncexy(hand, recoil);
  }
  cancel_timer("new_block_timer");
  // The recoil's four times add up to 270 ms, so the hand leaves just after it has settled.
  timers["new_block_timer"] = engine::engine().timers().after(280, [weak] {
    if (auto self = weak.lock()) self->hand_transitions("restart");
  });
  return true;
}

// ---- the landing -------------------------------------------------------------------------------

void CheeseGame::land(const std::shared_ptr<Row>& r, int missed, double fall_ms,
                      int landing_index) {
  auto& tweens = engine::engine().tweens();
  // The squash scales the block layer, whose origin is the line the blocks stand on, so the row
  // keeps its footing while it flattens and springs back.
  if (auto blocks = r->block_layer()) {
    engine::TweenParams squash;
    squash.props = {{"xScale", 1.0526315789473684}, {"yScale", 0.9}};
    squash.time = 50;
    std::weak_ptr<engine::Group> weak_layer = blocks;
    squash.on_complete = [weak_layer] {
      auto l = weak_layer.lock();
      if (!l || l->is_removed()) return;
      engine::TweenParams back;
      back.props = {{"xScale", 1}, {"yScale", 1}};
      back.time = 166.66666666666666;
      l->transition = engine::engine().tweens().to(l, std::move(back));
    };
    blocks->transition = tweens.to(blocks, std::move(squash));
  }

  // Counted from the row's own base line, so missed blocks end well below the screen. With the
  // bottom at 320 a block falls 404 units in 404 * 1.125 = 454.5 ms.
  const double out_y = screen().bottom + 84;
  // Start values that the first staying block replaces in both directions.
  double left = std::numeric_limits<double>::max(), right = -left, lower_y = 0;
  bool any_stayed = false;
  int number = 0;
  for (auto& b : r->blocks) {
    // Counted up before anything is skipped, so the number always matches the block's slot, for
    // its crumbs as well as for its index.
    ++number;
    auto img = b.image.get();
    if (!img) continue;
    if (b.missed) {
      engine::TweenParams fall;
      fall.props = {{"y", out_y}};
      fall.time = (out_y - img->y()) * 1.125;
      std::weak_ptr<Row> weak_row = r;
      const size_t at = static_cast<size_t>(number - 1);
      fall.on_complete = [weak_row, at] {
        if (auto row = weak_row.lock(); row && at < row->blocks.size()) row->blocks[at].is_out = true;
      };
      img->transition = tweens.to(img, std::move(fall));
      continue;
    }
    const auto box = img->content_bounds();
    const double x = (box.x_min + box.x_max) / 2;
    lower_y = box.y_max;
    init_drop_particles(true, r->id, number, x, lower_y);
    left = std::min(left, x);
    right = std::max(right, x);
    any_stayed = true;
  }
  // With no staying block, left and right still hold their start values, so there are no edges to
  // place side crumbs at.
  if (any_stayed) {
    init_drop_side_particles(true, r->id, 1, left - kBlockWidth / 2, lower_y);
    init_drop_side_particles(true, r->id, 2, right + kBlockWidth / 2, lower_y);
  }
  if (auto* snd = runtime::sounds::module())
    snd->play_sound(missed < 0 ? "cheese_miss" : missed > 0 ? "cheese_half" : "cheese_fall");
  // The scroll takes five times as long as the fall: 200 ms of falling gives 1000 ms of scrolling.
  if (successes < kSuccessesToWin) move_background(fall_ms * 5, missed, landing_index);
}

// ---- scroll and next row -----------------------------------------------------------------------

void CheeseGame::move_background(double duration, int missed, int landing_index) {
  // The wait starts at the landing and outlasts the hand's exit, which begins 280 ms after the
  // drop and takes 350 / speed, so the next row never appears while the hand is still leaving.
  cancel_timer("move_blocks_timer");
  std::weak_ptr<CheeseGame> weak = std::static_pointer_cast<CheeseGame>(shared());
  timers["move_blocks_timer"] = engine::engine().timers().after(
      350 / speed + 300, [weak, duration, missed, landing_index] {
        auto self = weak.lock();
        if (!self || self->is_destroyed()) return;
        // Nothing scrolls for a complete miss or for a landing on row 1, as the first two rows fit
        // without it.
        if (landing_index > 1 && missed >= 0) {
          auto& tweens = engine::engine().tweens();
          for (int i = self->lowest_live; i <= self->newest; ++i) {
            auto r = self->row(i);
            auto blocks = r ? r->block_layer() : nullptr;
            if (!blocks) continue;
            engine::TweenParams move;
            // The goal comes from the row's own count of steps, not from its present y, so small
            // errors can't add up: its third scroll ends at 3 * kScrollStep.
            move.props = {{"y", kScrollStep * ++r->steps}};
            move.time = duration;
            move.easing = "inOutSine";
            std::weak_ptr<Row> weak_row = r;
            move.on_complete = [weak, weak_row] {
              auto game = weak.lock();
              auto row = weak_row.lock();
              auto l = row ? row->block_layer() : nullptr;
              // A row lives through three scrolls and is destroyed after its fourth. lowest_live
              // then holds the number of a destroyed row, which is harmless because the loop above
              // skips rows it can't find.
              if (!game || !l || l->y() <= 3 * kScrollStep) return;
              game->lowest_live = row->index;
              game->destroy_item(row->name);
            };
            r->transitions["block_move"] = tweens.to(blocks, std::move(move));
          }
          // The sky moves by the same step as the rows, and the basket, being in this layer, sinks
          // away with the stack.
          if (auto back = self->layer("back")) {
            engine::TweenParams move;
            move.props = {{"y", kScrollStep * ++self->back_steps}};
            move.time = duration;
            move.easing = "inOutSine";
            back->transition = tweens.to(back, std::move(move));
          }
        }
        // Outside the condition, so a new row follows a complete miss too.
        self->spawn_new_block();
      });
}

// ---- crumbs ------------------------------------------------------------------------------------

void CheeseGame::init_drop_particles(bool on, int kind, int slot, double x, double y) {
  // One emitter for each kind and slot, but one type for the whole kind. Kinds and slots are
  // single digits, so the joined numbers can't clash.
  const std::string emitter = "DropEmmiter" + std::to_string(kind) + std::to_string(slot);
  const std::string type = "DropParticles" + std::to_string(kind);
  if (!on) return remove_crumbs(emitter, type);
  burst(layer("effects").get(), emitter, type, crumb_props(kind, false), 180, 3, x, y);
}

// Works like the block crumbs, with side 1 at the row's left edge and side 2 at its right, thrown
// in mirrored directions.
void CheeseGame::init_drop_side_particles(bool on, int kind, int side, double x, double y) {
  const std::string emitter = "DropSideEmmiter" + std::to_string(kind) + std::to_string(side);
  const std::string type = "DropSideParticles" + std::to_string(kind);
  if (!on) return remove_crumbs(emitter, type);
  burst(layer("effects").get(), emitter, type, crumb_props(kind, true), side == 1 ? -100 : 100,
        4, x, y);
}

void CheeseGame::on_destroy() {
  // Emitters and types are kept by name in the particle module, so each possible name is cleared
  // here before the base class cleans up.
  for (int kind = 1; kind <= kKinds; ++kind) {
    for (int slot = 1; slot <= kSlots; ++slot) init_drop_particles(false, kind, slot);
    for (int side = 1; side <= kSides; ++side) init_drop_side_particles(false, kind, side);
  }
  shell::MinigameGame::on_destroy();
}

void CheeseGame::game_completed(bool done) {
  // Asked before the base call, so the bar is hidden only if the game was not completed already.
  if (!completed())
    if (auto bar = progress()) bar->hide();
  shell::MinigameGame::game_completed(done);
}

void complete_def(shell::MinigameSceneDef& def) {
  def.new_game = [](engine::Group* view, const json& params) {
    return shell::new_minigame<CheeseGame>(view, "minigame_cheese", params);
  };
}

}  // namespace minigames::cheese
