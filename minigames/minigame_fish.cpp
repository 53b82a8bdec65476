/*
 * Runs a brick-breaker: a ball launched from a paddle chips ice blocks, each freezing a fish, and
 * three hits break one. Contacts come from physics, but all motion and bouncing is done here: the
 * frame handler moves paddle and balls and turns balls at the walls, while the collision handler
 * turns them at the paddle and blocks. A lost ball is replaced after a pause, and the ball waits
 * inside the paddle until a touch sends it off. Each broken block lowers a shared count, and
 * reaching zero completes the game. The pure rule functions near the top compute directions and
 * steps without touching game state.
 */
#include "minigames/minigame_fish.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/display/display.h"
#include "engine/input/input.h"
#include "minigames/minigame_helpers.h"
#include "runtime/globals.h"
#include "runtime/lib_particles.h"
#include "runtime/sounds.h"
#include "runtime/ui_effects.h"
#include "runtime/utils.h"

namespace minigames::minigame_fish {

namespace {

constexpr const char* kTag = "MINIGAME_FISH";
constexpr const char* kFolder = "images/mng_fish/";
constexpr double kCX = 240;
// Distance to the target below which the paddle catches up within one frame at frame factor 1; see
// paddle_move.
constexpr double kPaddleStep = 25;
constexpr const char* kHitParticle = "P_hit";
// Two block contacts closer than this in both time (ms) and ball position count as one double hit
// in on_ball_collision.
constexpr double kTwoBlockMs = 100, kTwoBlockDistance = 10;

std::string image(const char* file) { return kFolder + std::string(file); }

void debug(const std::string& message) { runtime::utils::debug_line(kTag, message); }

void sound(const char* name) {
  if (auto* s = runtime::sounds::module()) s->play_sound(name);
}

// Callers index arrays with the result, such as rand(0, 6) for seven fish or rand(0, 2) for three
// sounds, so changing the size of such a table means changing the bounds passed here.
int rand(int lo, int hi) { return static_cast<int>(engine::engine().random().range(lo, hi)); }

// The scale effect of a piece: to `to` and back to `back`, one run at a time per piece.
void scale_effect(const std::shared_ptr<engine::DisplayObject>& target, std::vector<double> scales,
                  std::vector<double> times, runtime::ui_effects::Callback done = nullptr) {
  runtime::ui_effects::BounceParams p;
  p.scales = std::move(scales);
  p.times = std::move(times);
  p.callback = std::move(done);
  runtime::ui_effects::bounce(target, p);
}

// Stops a running scale_effect by cancelling the "bounce" slot it uses, so another tween can take
// over xScale and yScale.
void cancel_scale_effect(engine::DisplayObject& target) {
  engine::engine().tweens().cancel(runtime::ui_effects::slot(target, "bounce"));
}

// Scales a direction to length 1, since ball speed is applied separately as kBallSpeed. A zero
// vector has no direction and becomes straight up, y growing downwards.
engine::Vec2 unit(double x, double y) {
  const double len = std::hypot(x, y);
  if (len <= 0) return {0, -1};
  return {x / len, y / len};
}

}  // namespace

// Grid patterns, top row first: 'X' is a block, anything else a gap. The member `layout` numbers
// them from 1. Rows are 5 or 6 cells wide, and an all-dot row leaves a gap of one row. The first
// pattern holds 3 + 5 + 3 + 1 = 12 blocks.
const std::array<Layout, 15> brick_layouts_def = {{
    {".XXX.", "XXXXX", ".XXX.", "..X.."},
    {".X.X.", "X.X.X", ".X.X.", "..X.."},
    {"..X..", ".X.X.", "X.X.X", ".X.X."},
    {".....", ".XXX.", "XX.XX", ".XXX."},
    {".X.X.", "X.X.X", ".X.X.", "X...X"},
    {".X.X.", "..X..", ".X.X.", "X...X"},
    {"..X..", "XXXXX", "..X..", "..X.."},
    {"..X..", "XXXXX", "X.X.X", "X.X.X"},
    {".XXX.", "X...X", ".XXX.", "..X.."},
    {"X.X.X", ".XXX.", ".....", "X...X"},
    {".X..X.", "X.XX.X", "......", ".X..X."},
    {".XXXX.", "X.XX.X", "..XX.."},
    {"..X..", "..X..", "XXXXX", "..X.."},
    {"..XX..", ".X..X.", "X....X", "XX..XX"},
    {"..X..", ".X.X.", "X.X.X", ".X.X."},
}};

// Picture file with its drawn width and height. new_brick draws an index from 0 to 6, so that
// range and this table must change together.
const std::array<FishImage, 7> fish_def = {{{"fish_1.png", 72, 34},
                                            {"fish_2.png", 72, 36},
                                            {"fish_3.png", 69, 34},
                                            {"fish_4.png", 73, 36},
                                            {"fish_5.png", 73, 30},
                                            {"fish_6.png", 71, 35},
                                            {"fish_7.png", 72, 29}}};

// ---- the rules ---------------------------------------------------------------------------------

int block_count(const Layout& layout) {
  int n = 0;
  for (const auto& row : layout) n += static_cast<int>(std::count(row.begin(), row.end(), 'X'));
  return n;
}

// Centre of the cell in row i, column j (both from 1) of a row n cells wide; the row is centred on
// kCX. With n = 5, column 3 lies at x 240 and column 1 two cells to the left; with n = 6, columns
// 3 and 4 lie half a cell on either side of 240.
engine::Vec2 block_centre(int i, int j, int n) {
  return {kCX + kCellW * (j - 0.5 - n / 2.0), kCellH * i - 10};
}

// Length of the paddle's step this frame, without sign; the caller adds the direction. At f = 1 a
// distance of 10 is covered at once, while 40 gives 25 + 0.05 * 40 = 27. The final min keeps a
// large f, or a distance just above 25, from overshooting the target.
double paddle_move(double d, double f) {
  d = std::abs(d);
  const double step = d < kPaddleStep ? d : kPaddleStep + 0.05 * d;
  return std::min(step * f, d);
}

// Limits the paddle's centre so that its ends stay between the side walls.
double paddle_target(double x) {
  return std::clamp(x, kLeftWall + kPaddleW / 2, kRightWall - kPaddleW / 2);
}

// New direction after touching the paddle, or nullopt when the ball is already too far below its
// centre to be saved or is moving up. The horizontal part depends on where the ball lands, -1 at
// the left end to 1 at the right, and the old sideways motion is dropped. A ball falling straight
// down a quarter of the paddle's width right of centre leaves along (0.5, -1), about (0.45, -0.89)
// once scaled.
std::optional<engine::Vec2> paddle_bounce(engine::Vec2 ball, engine::Vec2 velocity,
                                          engine::Vec2 paddle) {
  if (ball.y > paddle.y + 0.33 * kPaddleH || velocity.y < 0) return std::nullopt;
  return unit(2 * (ball.x - paddle.x) / kPaddleW, -velocity.y);
}

// Reverses an axis only when the ball is on the outer part of that side and moving towards the
// block, so a ball already leaving is not turned back in. A ball rising with v.y < 0 and lying
// under the block by more than a quarter of its height gets v.y > 0. At a corner both axes can
// flip; near the centre neither does.
engine::Vec2 block_flip(engine::Vec2 ball, engine::Vec2 v, engine::Vec2 block) {
  const double side = 0.4 * kBlockW, face = 0.25 * kBlockH;
  if ((v.x > 0 && ball.x < block.x - side) || (v.x < 0 && ball.x > block.x + side)) v.x = -v.x;
  if ((v.y < 0 && ball.y > block.y + face) || (v.y > 0 && ball.y < block.y - face)) v.y = -v.y;
  return v;
}

// ---- blocks ------------------------------------------------------------------------------------

bool Brick::hit() {
  // The first two hits each reveal one crack and the first also fades the glint out. The third
  // drops the fish, lowers the game's block count and returns true, which block_hit uses to tell a
  // break from a crack.
  ++hit_count;
  if (hit_count == 1)
    if (auto glint = item("shine")) transitions["shine"] = tween_to(glint, {{"alpha", 0}}, 250);
  if (hit_count <= 2)
    if (auto crack = item("crack_" + std::to_string(hit_count))) crack->set_visible(true);
  static const char* const ice[] = {"brick_ice_01", "brick_ice_02", "brick_ice_03"};
  sound(ice[rand(0, 2)]);
  if (hit_count < 3) return false;
  // Collision and neighbour checks look for the name "brick", so renaming takes the falling block
  // out of play at once.
  name = "used";
  fall_down();
  if (auto g = game.lock()) --g->block_count;
  return true;
}

void Brick::fall_down() {
  // Hides the ice and cracks so that the fish falls alone.
  for (const char* part : {"ice", "crack_1", "crack_2"})
    if (auto o = item(part)) o->set_visible(false);
  // block_hit has just started a bounce on this very block; left running, it would compete with
  // the growth below for the same scale properties.
  cancel_scale_effect(*this);
  auto self = shared();
  cancel_transition("move1");
  cancel_transition("move2");
  engine::TweenParams grow;
  grow.props = {{"xScale", 1.1}, {"yScale", 1.1}};
  grow.time = 250;
  grow.easing = "inSine";
  transitions["move1"] = engine::engine().tweens().to(self, std::move(grow));
  // 50 units below the visible bottom, so the fish leaves the screen. The fallback is the same
  // distance for a bottom of 320.
  double to_y = 370;
  if (auto g = game.lock()) to_y = g->bottom + 50;
  // 111 to 140 degrees, clockwise or counterclockwise.
  const double turn = (rand(0, 1) ? 1 : -1) * (110 + rand(1, 30));
  engine::TweenParams fall;
  fall.props = {{"y", to_y}, {"rotation", turn}};
  // The fall lasts longer from higher up: from y 100 to 370 it takes 250 + 270 * 1.5 = 655 ms.
  fall.time = 250 + (to_y - y()) * 1.5;
  fall.easing = "inSine";
  transitions["move2"] = engine::engine().tweens().to(self, std::move(fall));
  sound("brick_fish_fall");
}

// ---- the game object ---------------------------------------------------------------------------

FishGame::FishGame(bool clip, double w, double h) : shell::MinigameGame(clip, w, h) {
  finished_text = "FISH MINIGAME FINISHED";
}

// Null when the paddle is not registered, so callers test the result.
std::shared_ptr<runtime::GameObject> FishGame::platform() const {
  return std::dynamic_pointer_cast<runtime::GameObject>(item("platform"));
}

std::shared_ptr<Ball> FishGame::ball(int n) const {
  return std::dynamic_pointer_cast<Ball>(item("level_ball_" + std::to_string(n)));
}

// Returns a fresh list of the blocks in the layer, empty if the layer is gone. It does not filter
// by state: callers check the name or hit_count themselves.
std::vector<std::shared_ptr<Brick>> FishGame::bricks() const {
  std::vector<std::shared_ptr<Brick>> out;
  if (auto l = layer("blocks_layer"))
    for (const auto& c : l->children())
      if (auto b = std::dynamic_pointer_cast<Brick>(c)) out.push_back(b);
  return out;
}

// Order matters: the layers come first because everything is inserted into them, `bottom` and
// target_x are read when the paddle is placed, and physics is started before bodies are added.
void FishGame::create() {
  create_frame({"back", "blocks_layer", "balls_layer", "middle", "front"});
  const auto& g = runtime::globals();
  // Visible bottom edge: an origin of -20 gives 340, which puts the paddle at y 295 and moves the
  // line for lost balls down too.
  bottom = 320 - g.screenOriginY;
  target_x = kCX;

  auto bg = engine::display::new_image(layer("back").get(), image("bg_fish.png"), 570, 360);
  bg->set_position(kCX, 160);
  bg->set_fill_effect("filter.brightness");
  bg->set_effect_param("intensity", -0.15);
  items["bg"] = bg;

  // A world the fruits left running keeps their gravity, even paused: set it every visit.
  start_physics(0, 0);
  // The paddle must exist before create_level, whose first ball is inserted into it.
  new_play_field();
  new_platform();
  ball_in_play = false;
  layout = rand(1, 15);
  create_level();

  // The listeners hold weak references, as this game owns the background that carries the touch
  // listener; a strong one would form a cycle and keep the game alive.
  std::weak_ptr<FishGame> weak = std::static_pointer_cast<FishGame>(shared());
  bg->add_touch_listener([weak](const engine::TouchEvent& e) {
    auto self = weak.lock();
    return self && self->touch(e);
  });
  // Set before the listener is added, so the first frame factor is measured from now and not from
  // an old time.
  previous_frame_ms_ = engine::engine().now_ms();
  frame_listener_ = engine::engine().frames().add([weak](const engine::FrameEvent& e) {
    if (auto self = weak.lock()) self->on_enter_frame(e.time_ms);
  });
  contact_listener_ =
      engine::physics::add_global_collision_listener([weak](const engine::physics::CollisionEvent& e) {
        if (auto self = weak.lock()) self->on_ball_collision(e);
        return false;
      });
  hint_timer(true);
}

// These borders are pictures without bodies; on_enter_frame tests the walls by coordinate. The
// sides are 112 wide and centred at -56 and 536, so their inner edges lie at x 0 and 480, and the
// top one ends at y 0.
void FishGame::new_play_field() {
  auto back = layer("back");
  const std::pair<const char*, double> sides[] = {{"platform_left", -56}, {"platform_right", 536}};
  for (const auto& [key, x] : sides) {
    auto side = engine::display::new_image(back.get(), image("border-side.png"), 112, 360);
    side->set_position(x, 160);
    items[key] = side;
  }
  auto top = engine::display::new_image(back.get(), image("border_top.png"), 704, 20);
  top->set_position(kCX, -10);
  items["platform_top"] = top;
}

void FishGame::new_platform() {
  auto paddle = runtime::new_object({}, layer("middle").get());
  auto stick = engine::display::new_image(paddle.get(), image("stick.png"), kPaddleW, kPaddleH);
  paddle->items["platform_middle"] = stick;
  paddle->name = "platform";
  paddle->set_position(target_x, bottom - 45);
  engine::physics::BodyDef def;
  def.type = engine::physics::BodyType::Static;
  auto f = engine::physics::box_fixture(kPaddleW, kPaddleH);
  f.density = 1000;
  f.friction = 0;
  f.bounce = 0;
  // A sensor reports contact but does not push the ball; on_ball_collision sets the new direction
  // itself.
  f.sensor = true;
  def.fixtures = {f};
  engine::physics::add_body(*paddle, def);
  items["platform"] = paddle;
}

// Builds a ball in the balls layer but neither registers nor places it; spawn_first_ball does
// both. The body is dynamic so that it makes contact with the static paddle and blocks.
std::shared_ptr<Ball> FishGame::new_ball(int n) {
  auto ball = runtime::new_object_of<Ball>({}, layer("balls_layer").get());
  ball->items["ball_image"] =
      engine::display::new_image(ball.get(), image("ball.png"), 2 * kBallR, 2 * kBallR);
  ball->name = "ball";
  ball->index = n;
  engine::physics::BodyDef def;
  def.type = engine::physics::BodyType::Dynamic;
  auto f = engine::physics::circle_fixture(kBallR);
  f.density = 1000;
  f.friction = 0;
  f.bounce = 0;
  // Bodies sharing a negative group do not collide, so balls pass through each other.
  f.filter.group_index = -3;
  def.fixtures = {f};
  engine::physics::add_body(*ball, def);
  return ball;
}

// Parts are inserted back to front: fish, ice, glint, cracks. The caller sets brick_name,
// registers the block and counts it.
std::shared_ptr<Brick> FishGame::new_brick(double x, double y) {
  auto brick = runtime::new_object_of<Brick>({}, layer("blocks_layer").get());
  brick->game = std::static_pointer_cast<FishGame>(shared());
  brick->name = "brick";
  brick->set_position(x, y);
  const auto& fish = fish_def[static_cast<size_t>(rand(0, 6))];
  brick->items["fish"] = engine::display::new_image(brick.get(), image(fish.file), fish.w, fish.h);
  brick->items["ice"] = engine::display::new_image(brick.get(), image("brick.png"), kBlockW, kBlockH);

  std::vector<engine::SheetFrame> frames;
  // Nine frames stacked in one column, 43 apart: y is 2, 45, 88 and so on up to 346.
  for (int k = 0; k < 9; ++k) frames.push_back({2, 2 + 43.0 * k, kBlockW, kBlockH});
  auto sheet = engine::ImageSheet::frames(image("shine_brick.png"), frames, 79, 385);
  engine::SpriteSequence seq;
  seq.name = "1";
  // Frame numbers start at 1; ending on 1 again leaves the glint in its resting picture after its
  // single 750 ms run.
  seq.frames = {1, 2, 3, 4, 5, 6, 7, 8, 9, 1};
  seq.time = 750;
  seq.loop_count = 1;
  auto glint = engine::display::new_sprite(brick.get(), sheet, {seq});
  glint->set_blend_mode(engine::BlendMode::Add);
  glint->set_alpha(0.6);
  glint->set_frame(1);
  brick->items["shine"] = glint;

  // The two cracks: which picture comes first, their flips and their places are drawn.
  const bool swap = rand(0, 1) == 1;
  const double flip_y = rand(0, 1) ? -1 : 1, flip_x = rand(0, 1) ? -1 : 1;
  const bool right = rand(0, 1) == 1;
  // Places belong to the pictures, not to the order of showing: the narrow one goes to 13 or -21,
  // the wide one to -12 or 0, whichever is shown first.
  const double x1 = right ? 13 : -21, x2 = right ? -12 : 0;
  auto crack1 = engine::display::new_image(brick.get(), image("cracks_1.png"), 24, 37);
  auto crack2 = engine::display::new_image(brick.get(), image("cracks_2.png"), 40, 37);
  crack1->set_position(x1, 0);
  crack2->set_position(x2, 0);
  for (const auto& c : {crack1, crack2}) {
    c->set_scale(flip_x, flip_y);
    c->set_visible(false);
  }
  // hit() shows these by number, so the swap decides which picture the first hit reveals.
  brick->items["crack_1"] = swap ? crack2 : crack1;
  brick->items["crack_2"] = swap ? crack1 : crack2;

  const double w = kBlockW, h = kBlockH;
  engine::physics::BodyDef def;
  def.type = engine::physics::BodyType::Static;
  // An eight-sided outline, slightly narrowed at top and bottom. As a sensor it decides when a
  // contact starts; the bounce direction comes from block_flip.
  auto f = engine::physics::polygon_fixture({{-0.4 * w, -0.5 * h},
                                             {0.4 * w, -0.5 * h},
                                             {0.47 * w, -0.3 * h},
                                             {0.48 * w, 0.3 * h},
                                             {0.4 * w, 0.5 * h},
                                             {-0.4 * w, 0.5 * h},
                                             {-0.48 * w, 0.3 * h},
                                             {-0.48 * w, -0.3 * h}});
  f.density = 100000;
  f.friction = 1;
  f.bounce = 0;
  f.sensor = true;
  def.fixtures = {f};
  engine::physics::add_body(*brick, def);
  return brick;
}

// Puts a ball on the paddle, then builds the chosen pattern. The member block_count must match the
// blocks made here, because reaching zero is what wins the game.
void FishGame::create_level() {
  balls_count = 0;
  spawn_first_ball();
  const Layout& grid = brick_layouts_def[static_cast<size_t>(layout - 1)];
  block_count = 0;
  for (size_t i = 0; i < grid.size(); ++i) {
    const int n = static_cast<int>(grid[i].size());
    for (int j = 1; j <= n; ++j) {
      if (grid[i][static_cast<size_t>(j - 1)] != 'X') continue;
      const auto at = block_centre(static_cast<int>(i) + 1, j, n);
      auto brick = new_brick(at.x, at.y);
      // Row and column from 1: a first row of ".XXX." yields brick_1_2, brick_1_3 and brick_1_4.
      // The name must be unique, as it keys the item, the particle emitter and the choice of the
      // next glint.
      brick->brick_name = "brick_" + std::to_string(i + 1) + "_" + std::to_string(j);
      items[brick->brick_name] = brick;
      ++block_count;
    }
  }
  debug("layout " + std::to_string(layout) + ": " + std::to_string(block_count) + " blocks");

  std::weak_ptr<FishGame> weak = std::static_pointer_cast<FishGame>(shared());
  timers["shine"] = engine::engine().timers().schedule(
      1000,
      [weak](engine::TimerEvent& e) {
        auto self = weak.lock();
        if (!self) return;
        std::vector<std::shared_ptr<Brick>> candidates;
        // Blocks that were hit have lost their glint, so only untouched ones qualify; when none
        // remain the timer stops itself.
        for (const auto& b : self->bricks())
          if (b->hit_count == 0) candidates.push_back(b);
        if (candidates.empty()) {
          self->cancel_timer("shine");
          return;
        }
        // Not the block that shone last, unless it is the only one; of two, not the one
        // before either, unless that is all that is left.
        std::vector<std::shared_ptr<Brick>> allowed;
        // With three or more, every block but the last one to shine is allowed. With two, A and B:
        // last A and before B allows both, so A may shine twice running; last A and before A
        // leaves B alone. Names differ, so at least one block gets through and the random index is
        // valid.
        const size_t n = candidates.size();
        for (const auto& c : candidates)
          if (c->brick_name != self->shone_last_ || n == 1 ||
              (n == 2 && c->brick_name != self->shone_before_))
            allowed.push_back(c);
        const auto& chosen = allowed[static_cast<size_t>(rand(0, static_cast<int>(allowed.size()) - 1))];
        if (auto glint = std::dynamic_pointer_cast<engine::Sprite>(chosen->item("shine"))) {
          glint->set_sequence("1");
          glint->play();
        }
        self->shone_before_ = self->shone_last_;
        self->shone_last_ = chosen->brick_name;
        // Sets a new random pause before the next glint, at least 750 ms once two or fewer
        // candidates are left.
        if (e.delay_ms) *e.delay_ms = n <= 2 ? rand(750, 2000) : rand(500, 2000);
      },
      0);
}

// Also used for each replacement ball. The number keeps rising within a level, so every ball gets
// its own item name.
void FishGame::spawn_first_ball() {
  const int n = ++balls_count;
  waiting_ball = n;
  auto b = new_ball(n);
  items["level_ball_" + std::to_string(n)] = b;
  // Inside the paddle the ball rides along with it, and the frame loop, which walks the balls
  // layer, leaves it alone. Its position is then relative to the paddle: 15 above the centre.
  if (auto paddle = platform()) paddle->insert(b);
  b->set_position(0, -15);
  static_cast<engine::DisplayObject&>(*b).set_scale(0, 0);
  // Grows from nothing to 1.25 in 150 ms, then settles at 1 in 100 ms.
  scale_effect(b, {1.25, 1}, {150, 100});
  sound("ball_spawn");
}

// A press launches the waiting ball if there is one; every phase, release included, also steers
// the paddle towards the finger.
bool FishGame::touch(const engine::TouchEvent& e) {
  auto bg = item("bg");
  if (e.phase == engine::TouchPhase::Began) {
    // Focus keeps the rest of this touch coming to the background; it is released when the touch
    // ends or is cancelled.
    if (bg) engine::input().set_focus(bg.get(), e.id);
    auto paddle = platform();
    if (waiting_ball && paddle) {
      if (auto b = ball(*waiting_ball)) {
        const int r = rand(-50, 50), s = rand(10, 20);
        // The vertical part is -1 to -2 before scaling, so the launch goes upwards whatever
        // sideways part was drawn.
        const auto v = unit(2.0 * r / kPaddleW, -s / 10.0);
        // Moving the ball to the balls layer puts it under the frame loop's control. Its position
        // must then be given again in that layer's coordinates, at the same spot above the paddle.
        if (auto balls = layer("balls_layer")) balls->insert(b);
        b->set_position(paddle->x(), paddle->y() - 15);
        b->velocity_x = v.x;
        b->velocity_y = v.y;
      }
      waiting_ball.reset();
      ball_in_play = true;
    }
  } else if (e.phase == engine::TouchPhase::Ended || e.phase == engine::TouchPhase::Cancelled) {
    engine::input().release_focus(e.id);
  }
  target_x = paddle_target(e.x);
  return true;
}

void FishGame::on_enter_frame(double now_ms) {
  // Scales every movement by the time passed, so speed does not depend on the frame rate.
  const double f = frame_factor(now_ms, previous_frame_ms_);
  previous_frame_ms_ = now_ms;
  // The paddle moves even with no ball in play, carrying a waiting ball with it.
  if (auto paddle = platform()) {
    const double d = target_x - paddle->x();
    const double move = paddle_move(d, f);
    paddle->set_x(paddle->x() + (d < 0 ? -move : move));
  }
  if (!ball_in_play) return;
  auto balls = layer("balls_layer");
  if (!balls) return;
  const auto list = balls->children();  // a lost ball leaves the layer
  for (const auto& child : list) {
    auto b = std::dynamic_pointer_cast<Ball>(child);
    if (!b) continue;
    b->set_position(b->x() + b->velocity_x * kBallSpeed * f,
                    b->y() + b->velocity_y * kBallSpeed * f);
    const double x = b->x(), y = b->y();
    // Turning only when moving towards the wall matters: a ball still past the edge on the next
    // frame would otherwise flip again and stick there. The top wall is handled the same way.
    if ((x - kBallR < kLeftWall && b->velocity_x < 0) ||
        (x + kBallR > kRightWall && b->velocity_x > 0)) {
      b->velocity_x = -b->velocity_x;
      sound("brick_wall_bounce");
    }
    if (y - kBallR < kTopWall && b->velocity_y < 0) {
      b->velocity_y = -b->velocity_y;
      sound("brick_wall_bounce");
    } else if (y + kBallR > bottom + 10 && b->velocity_y > 0) {
      ball_out_of_bounds(b->index);
    }
  }
}

void FishGame::on_ball_collision(const engine::physics::CollisionEvent& e) {
  if (e.phase != engine::physics::ContactPhase::Began || !ball_in_play) return;
  // The ball may be either party of the contact, so both are tried and `other` becomes the one it
  // touched.
  auto b = std::dynamic_pointer_cast<Ball>(e.self);
  auto other = e.other;
  if (!b) {
    b = std::dynamic_pointer_cast<Ball>(e.other);
    other = e.self;
  }
  if (!b || !other || b->name != "ball") return;

  if (other->name == "platform") {
    // A ball waiting inside the paddle touches it without bouncing.
    if (waiting_ball) return;
    auto v = paddle_bounce({b->x(), b->y()}, {b->velocity_x, b->velocity_y},
                           {other->x(), other->y()});
    if (!v) return;
    b->velocity_x = v->x;
    b->velocity_y = v->y;
    sound("brick_bounce_wood");
    cancel_transition("ball_bounce");
    std::weak_ptr<Ball> weak_ball = b;
    std::weak_ptr<FishGame> weak = std::static_pointer_cast<FishGame>(shared());
    // Squashes the ball for 50 ms, then restores its shape over about 83 ms. The callback holds
    // weak references because the ball or game may be gone by then.
    transitions["ball_bounce"] = tween_to(b, {{"xScale", 1.15}, {"yScale", 0.85}}, 50, "linear",
                                          [weak, weak_ball] {
                                            auto self = weak.lock();
                                            auto target = weak_ball.lock();
                                            if (!self || !target) return;
                                            self->transitions["ball_bounce"] = tween_to(
                                                target, {{"xScale", 1}, {"yScale", 1}}, 250.0 / 3);
                                          });
    return;
  }

  auto block = std::dynamic_pointer_cast<Brick>(other);
  if (!block || block->name != "brick") return;
  // Damage is applied before the direction is worked out, so a block broken by this contact still
  // turns the ball.
  block_hit(*block);
  const double now = engine::engine().now_ms();
  bool reversed = false;
  if (last_hit && now - last_hit->time < kTwoBlockMs &&
      engine::distance({last_hit->x, last_hit->y}, {b->x(), b->y()}) < kTwoBlockDistance) {
    // Two blocks at once: back the way it came.
    b->velocity_x = -last_hit->v_x;
    b->velocity_y = -last_hit->v_y;
    reversed = true;
  }
  // Recorded before block_flip so that it keeps the incoming direction of an ordinary hit. After a
  // reversal the flip is skipped, since it could undo the turn.
  last_hit = LastHit{now, b->x(), b->y(), b->velocity_x, b->velocity_y};
  if (reversed) return;
  const auto v = block_flip({b->x(), b->y()}, {b->velocity_x, b->velocity_y},
                            {block->x(), block->y()});
  b->velocity_x = v.x;
  b->velocity_y = v.y;
}

// Shakes the block and its neighbours, applies the hit, then checks for the win. The shake comes
// first so that the hit's own effect, a fall or a stronger bounce, replaces it on the struck
// block.
void FishGame::block_hit(Brick& block) {
  for (const auto& other : bricks()) {
    if (other->name != "brick") continue;
    const double dx = other->x() - block.x(), dy = other->y() - block.y();
    if (std::abs(dx) > kCellW || std::abs(dy) > kCellH) continue;
    // Neighbours in the same row or column swell more than diagonal ones; the struck block itself
    // has both distances zero and gets 1.07.
    const double s = (dx == 0 || dy == 0) ? 1.07 : 1.05;
    scale_effect(other, {s, 1}, {125, 125});
  }
  const bool broke = block.hit();
  if (broke) {
    init_hit_particles(true, block.brick_name, block.x(), block.y(), 60);
  } else {
    init_hit_particles(true, block.brick_name, block.x(), block.y(), 30);
    scale_effect(block.shared(), {1.1, 1}, {100, 100});
  }
  // hit() has already lowered the count, so this holds right after the last block breaks. Clearing
  // ball_in_play stops the ball, which then swells, shrinks to almost nothing and is hidden.
  if (block_count >= 1) return;
  game_completed(true);
  ball_in_play = false;
  auto balls = layer("balls_layer");
  if (!balls || balls->num_children() == 0) return;
  auto last = balls->child(balls->num_children() - 1);
  std::weak_ptr<engine::DisplayObject> weak_last = last;
  scale_effect(last, {1.1, 0.0001}, {100, 150}, [weak_last] {
    if (auto o = weak_last.lock()) o->set_visible(false);
  });
}

// Removes the ball, and prepares a new one only when no other is left in the layer.
void FishGame::ball_out_of_bounds(int n) {
  destroy_item("level_ball_" + std::to_string(n));
  sound("brick_fish_fall");
  auto balls = layer("balls_layer");
  if (balls && balls->num_children() > 0) return;
  ball_in_play = false;
  std::weak_ptr<FishGame> weak = std::static_pointer_cast<FishGame>(shared());
  // Replacing a pending timer keeps two new balls from being queued at once.
  cancel_timer("ball_reset");
  timers["ball_reset"] = engine::engine().timers().after(850, [weak] {
    if (auto self = weak.lock()) self->spawn_first_ball();
  });
}

// Switched on, it fires a burst at (x, y) from the emitter for this key, making it on first use
// and afterwards just changing its rate. Switched off, it removes that emitter and the particle
// type they all share.
void FishGame::init_hit_particles(bool on, const std::string& key, double x, double y,
                                  double rate) {
  auto& pkg = runtime::lib_particles::package();
  const std::string name = "E_hit_" + key;
  if (!on) {
    if (pkg.get_emitter(name)) {
      pkg.stop(name);
      pkg.clear(name);
      pkg.delete_emitter(name);
    }
    // The flag lets the type be deleted once, even though on_destroy calls this for every key.
    if (hit_type_made_) pkg.delete_type(kHitParticle);
    hit_type_made_ = false;
    return;
  }
  static const runtime::lib_particles::json kHit = {{"imagePath", image("particle.png")},
                                                    {"imageWidth", 9},
                                                    {"imageHeight", 10},
                                                    {"velocityStart", 75},
                                                    {"velocityVariation", 50},
                                                    {"directionVariation", 120},
                                                    {"alphaStart", 1},
                                                    {"alphaVariation", 0},
                                                    {"fadeInSpeed", 1},
                                                    {"fadeOutSpeed", -5},
                                                    {"fadeOutDelay", 500},
                                                    {"scaleStart", 0.6},
                                                    {"scaleVariation", 0.4},
                                                    {"scaleOutSpeed", 0.5},
                                                    {"emissionShape", 0},
                                                    {"emissionRadius", 25},
                                                    {"killOutsideScreen", false},
                                                    {"lifeTime", 800},
                                                    {"rotationStart", 0},
                                                    {"rotationVariation", 360},
                                                    {"rotationChange", 200},
                                                    {"weight", 0.25},
                                                    {"autoOrientation", false}};
  if (!hit_type_made_) pkg.create_type(kHitParticle, kHit);
  hit_type_made_ = true;
  if (!pkg.get_emitter(name)) {
    // Remembers the key so that on_destroy can find and remove its emitter.
    if (std::find(emitters.begin(), emitters.end(), key) == emitters.end()) emitters.push_back(key);
    auto emitter = pkg.create_emitter(name, 0, 0, 0, false, false);
    if (auto front = layer("front"); emitter && front) front->insert(emitter);
    pkg.attach(name, kHitParticle, rate, 75, 0);
  } else {
    pkg.set_emission_rate(name, kHitParticle, rate);
  }
  if (auto emitter = pkg.get_emitter(name)) emitter->set_position(x, y);
  pkg.start(name, true);
}

void FishGame::on_destroy() {
  // Both listeners are registered with the engine rather than with this object, so they are
  // removed by hand. The base class cleanup runs last, after the emitters are gone.
  engine::engine().frames().remove(frame_listener_);
  engine::physics::remove_collision_listener(contact_listener_);
  // Switching off returns before the branch that adds keys, so the list does not change during
  // this loop.
  for (const auto& key : emitters) init_hit_particles(false, key);
  shell::MinigameGame::on_destroy();
}

// Gives the scene row a factory that builds this game in the view it is passed.
void complete_def(shell::MinigameSceneDef& def) {
  def.new_game = [](engine::Group* view, const shell::json& params) {
    return shell::new_minigame<FishGame>(view, "minigame_fish", params);
  };
}

}  // namespace minigames::minigame_fish
