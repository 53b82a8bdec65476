// The fish brick breaker: its layouts and rules, and the game played with real touches and
// real contacts of the physics world.
#include "minigames/minigame_fish.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "minigame_env.h"
#include "minigames/minigame_helpers.h"
#include "minigames/minigames.h"
#include "runtime/lib_particles.h"

namespace mf = minigames::minigame_fish;
using minigame_test::MinigameEnv;

namespace {

// Length in milliseconds of one frame at 60 per second. Contact tests advance by one of these so
// that a placed ball is judged where it was put, before it has flown on.
constexpr double kFrame = 1000.0 / 60;

// Opens the fish scene on the first seed whose visit draws the wanted layout (any with 0).
std::shared_ptr<mf::FishGame> open_fish(std::unique_ptr<MinigameEnv>& env, int layout = 0) {
  // The layout is drawn when the scene opens, so a wanted one is found by reopening under seeds 1
  // to 399 until game->layout matches. The same seed is reached on each run, which keeps the tests
  // repeatable.
  for (uint64_t seed = 1; seed < 400; ++seed) {
    env.reset();  // the old one's teardown would take the new engine's seed along
    env = std::make_unique<MinigameEnv>(seed);
    minigames::register_minigames();
    env->open("minigame_fish");
    auto game = env->game<mf::FishGame>();
    if (!game) return nullptr;
    if (layout == 0 || game->layout == layout) return game;
  }
  // No seed drew the layout. The null result fails the caller's ASSERT_TRUE, while env still holds
  // the last environment tried.
  return nullptr;
}

// Serves the waiting ball with a press (and its release) at the paddle; the ball served.
std::shared_ptr<mf::Ball> serve(MinigameEnv& env, mf::FishGame& game) {
  // The number has to be read before the press, because serving empties waiting_ball. The ball
  // keeps its number when it moves from the paddle to the balls layer, so it can be looked up
  // afterwards.
  const int n = game.waiting_ball.value_or(0);
  auto paddle = game.platform();
  // Pressing at the paddle's own x makes that x the target, so the serve does not send the paddle
  // elsewhere.
  env.press(paddle->x(), 250);
  env.release(paddle->x(), 250);
  return game.ball(n);
}

// Opens the scene (as open_fish), serves the ball and lets it fly clear of the paddle.
struct Play {
  // Members are destroyed in reverse order, so ball and game let go of their objects before the
  // environment is torn down. Keep env first.
  std::unique_ptr<MinigameEnv> env;
  std::shared_ptr<mf::FishGame> game;
  std::shared_ptr<mf::Ball> ball;
  explicit operator bool() const { return game && ball; }
};
Play play(int layout = 0) {
  Play p;
  p.game = open_fish(p.env, layout);
  if (!p.game) return p;
  p.ball = serve(*p.env, *p.game);
  p.env->advance(200);
  return p;
}

// Puts the ball at (x, y) with a velocity; the next frame's step tells what it now touches.
void place(mf::Ball& ball, double x, double y, double vx, double vy) {
  // Velocities here are directions of length 1, as a served ball has; the cases use pairs such as
  // (0, -1) and (0.6, -0.8).
  ball.set_position(x, y);
  ball.velocity_x = vx;
  ball.velocity_y = vy;
}

// One contact of the ball with a block: onto the block's centre for a frame, then away.
void knock(MinigameEnv& env, mf::Ball& ball, const mf::Brick& block) {
  place(ball, block.x(), block.y(), 0, -1);
  env.advance(kFrame);
  // y 200 lies below the lowest row of blocks (centre 150) and above the paddle (275), so the
  // contact ends here. Without this second frame the next knock on the same block would not start
  // as a new contact.
  place(ball, 240, 200, 0, -1);
  env.advance(kFrame);
}

}  // namespace

TEST(FishRules, LayoutsHaveTheirBlockCountsShapesAndCentres) {
  const int counts[] = {12, 8, 8, 10, 9, 7, 8, 12, 9, 8, 8, 10, 8, 10, 8};
  for (size_t k = 0; k < 15; ++k) {
    // The table is indexed from 0 while layouts are numbered from 1, so layout 12 is entry 11.
    const auto& grid = mf::brick_layouts_def[k];
    const int n = static_cast<int>(k) + 1;
    EXPECT_EQ(mf::block_count(grid), counts[k]) << "layout " << n;
    const size_t rows = n == 12 ? 3 : 4, cols = (n == 11 || n == 12 || n == 14) ? 6 : 5;
    EXPECT_EQ(grid.size(), rows) << "layout " << n;
    for (const auto& row : grid) EXPECT_EQ(row.size(), cols) << "layout " << n;
  }
  // Entries 2 and 14 are layouts 3 and 15, which share one grid.
  EXPECT_EQ(mf::brick_layouts_def[2], mf::brick_layouts_def[14]);

  struct Case {
    int i, j, n;
    double x, y;
  };
  // Columns are 78 apart and rows 40 apart, starting at y 30. Five columns start at x 84 and six
  // at 45, so both are centred on 240: column 3 of 5 gives 84 + 2 * 78 = 240, and column 6 of 6
  // gives 45 + 5 * 78 = 435.
  const Case centres[] = {{1, 1, 5, 84, 30},  {2, 3, 5, 240, 70},  {4, 5, 5, 396, 150},
                          {1, 1, 6, 45, 30},  {3, 3, 6, 201, 110}, {1, 4, 6, 279, 30},
                          {2, 6, 6, 435, 70}};
  for (const auto& c : centres) {
    const auto at = mf::block_centre(c.i, c.j, c.n);
    EXPECT_DOUBLE_EQ(at.x, c.x) << c.i << "," << c.j << " of " << c.n;
    EXPECT_DOUBLE_EQ(at.y, c.y) << c.i << "," << c.j << " of " << c.n;
  }
}

TEST(FishRules, PaddleNeverPassesItsTarget) {
  struct Case {
    double d, f, moved;
  };
  // d is the distance to the target and f the elapsed time in frames. Each result is the smaller
  // of |d| * min(f, 1) and 35 * f: d 200 with f 2 is capped at 70, d 10 with f 3 stops at 10
  // rather than overshooting. The result carries no sign, so -200 gives 35.
  const Case cases[] = {
      {10, 0.5, 5},    {10, 1, 10},  {10, 2, 10},   {10, 3, 10},  {24, 0.5, 12},
      {24, 1, 24},     {24, 2, 24},  {24, 3, 24},   {200, 0.5, 17.5}, {200, 1, 35},
      {200, 2, 70},    {200, 3, 105}, {-200, 1, 35}, {0, 1, 0},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(mf::paddle_move(c.d, c.f), c.moved) << "d " << c.d << " f " << c.f;
  // The centre is kept between 48.5 and 480 - 48.5 = 431.5, half a paddle from each wall, so the
  // paddle's ends stop at the screen's edges.
  EXPECT_DOUBLE_EQ(mf::paddle_target(20), 48.5);
  EXPECT_DOUBLE_EQ(mf::paddle_target(470), 431.5);
  EXPECT_DOUBLE_EQ(mf::paddle_target(300), 300);
}

TEST(FishRules, PaddleContacts) {
  const engine::Vec2 paddle{240, 275};
  struct Case {
    const char* what;
    engine::Vec2 ball, v;
    bool bounces;
    engine::Vec2 out;
  };
  // Scales (1, -0.8) to length 1 for the case at the paddle's end.
  const double s = 1 / std::sqrt(1 + 0.64);
  // A bounce replaces vx by dx / 48.5, turns vy upward and scales the result to length 1; the
  // incoming vx has no effect. At x 215.75, dx is -24.25, which gives (-0.5, -1) before scaling.
  const Case cases[] = {
      {"moving up passes", {240, 260}, {0.6, -0.8}, false, {}},
      {"centre 7.6 below passes", {240, 282.6}, {0.6, 0.8}, false, {}},
      {"centre 7.5 below bounces", {240, 282.5}, {0.6, 0.8}, true, {0, -1}},
      {"dx 0 leaves straight up", {240, 262}, {-0.6, 0.8}, true, {0, -1}},
      {"paddle's end", {288.5, 262}, {0.6, 0.8}, true, {s, -0.8 * s}},
      {"left of centre", {215.75, 262}, {0, 1}, true, {-0.5 / std::sqrt(1.25), -1 / std::sqrt(1.25)}},
  };
  for (const auto& c : cases) {
    const auto out = mf::paddle_bounce(c.ball, c.v, paddle);
    // This one is an ASSERT because the lines below dereference the result; a wrongly empty one
    // must end the test here.
    ASSERT_EQ(out.has_value(), c.bounces) << c.what;
    if (!out) continue;
    EXPECT_NEAR(out->x, c.out.x, 1e-9) << c.what;
    EXPECT_NEAR(out->y, c.out.y, 1e-9) << c.what;
  }
}

TEST(FishRules, BlockContactsFlipTheFaceTheBallCameThrough) {
  const engine::Vec2 block{240, 70};
  struct Case {
    const char* what;
    engine::Vec2 ball, v, out;
  };
  // An axis flips only if the ball is near that face and moving inward through it. At the corner,
  // 35 left and 15 below the centre, both flip. In the bottom face case dx is only -10, so vx
  // stays although the ball moves right. A ball already leaving keeps its velocity, so a lasting
  // contact cannot turn it back in.
  const Case cases[] = {
      {"left face", {205, 70}, {0.6, 0.8}, {-0.6, 0.8}},
      {"right face", {275, 75}, {-0.6, -0.8}, {0.6, -0.8}},
      {"top face", {240, 55}, {0.6, 0.8}, {0.6, -0.8}},
      {"bottom face", {230, 85}, {0.6, -0.8}, {0.6, 0.8}},
      {"corner", {205, 85}, {0.6, -0.8}, {-0.6, 0.8}},
      {"through", {240, 70}, {0.6, -0.8}, {0.6, -0.8}},
      {"leaving by the left face", {205, 70}, {-0.6, 0.8}, {-0.6, 0.8}},
  };
  for (const auto& c : cases) {
    const auto out = mf::block_flip(c.ball, c.v, block);
    EXPECT_DOUBLE_EQ(out.x, c.out.x) << c.what;
    EXPECT_DOUBLE_EQ(out.y, c.out.y) << c.what;
  }
}

TEST(FishGame, BuildsTheDrawnLayoutWithTheBallWaitingOnThePaddle) {
  std::unique_ptr<MinigameEnv> env;
  minigame_test::Shots shots;
  auto game = open_fish(env, 12);
  ASSERT_TRUE(game);
  EXPECT_EQ(game->tag, "MINIGAME_FISH");
  EXPECT_TRUE(game->enabled);
  EXPECT_EQ(game->block_count, 10);
  // Keys are brick_row_column, counted from 1. A gap in the grid creates no item, which the check
  // on brick_1_1 below relies on.
  for (const char* key : {"brick_1_2", "brick_1_5", "brick_2_1", "brick_3_4"}) {
    auto b = std::dynamic_pointer_cast<mf::Brick>(game->item(key));
    ASSERT_TRUE(b) << key;
    EXPECT_EQ(b->brick_name, key);
    EXPECT_EQ(b->name, "brick");
    EXPECT_TRUE(engine::physics::body_of(*b)) << key;
  }
  EXPECT_FALSE(game->item("brick_1_1"));
  EXPECT_EQ(game->bricks().size(), 10u);
  auto ball = game->ball(1);
  ASSERT_TRUE(ball);
  EXPECT_EQ(game->waiting_ball, 1);
  EXPECT_FALSE(game->ball_in_play);
  // While waiting, the ball is a child of the paddle and moves with it. Its coordinates are
  // therefore relative: y -15 is 275 - 15 = 260 on the screen.
  EXPECT_EQ(ball->parent(), game->platform().get());
  EXPECT_DOUBLE_EQ(ball->y(), -15);
  EXPECT_DOUBLE_EQ(ball->x_scale(), 1) << "the spawn effect has run";
  EXPECT_DOUBLE_EQ(game->platform()->y(), 320 - 45);
  env->advance(1600);  // the first glint
  shots.take("fish_layout");
}

TEST(FishGame, ThePaddleFollowsTheFingerBetweenTheWallsAndAPressServes) {
  std::unique_ptr<MinigameEnv> env;
  auto game = open_fish(env);
  ASSERT_TRUE(game);
  auto paddle = game->platform();
  // The press both sets the target and serves. The paddle has not moved yet when the ball leaves,
  // so the ball starts from x 240 and not from the finger.
  env->press(10, 200);
  EXPECT_DOUBLE_EQ(game->target_x, 48.5);
  EXPECT_TRUE(game->ball_in_play);
  EXPECT_FALSE(game->waiting_ball);
  auto ball = game->ball(1);
  ASSERT_TRUE(ball);
  EXPECT_EQ(ball->parent(), game->layer("balls_layer").get());
  EXPECT_DOUBLE_EQ(ball->x(), 240);
  EXPECT_DOUBLE_EQ(ball->y(), 275 - 15);
  EXPECT_NEAR(std::hypot(ball->velocity_x, ball->velocity_y), 1, 1e-12);
  EXPECT_LT(ball->velocity_y, 0);
  EXPECT_LE(std::abs(ball->velocity_x), 2 * 50 / 97.0);
  EXPECT_TRUE(engine::input().focus(0)) << "the press takes the focus";
  double last = paddle->x();
  // 40 frames are ample: 240 to 48.5 is 191.5, about six frames at 35 a frame. Checking each frame
  // shows that the paddle neither turns back nor passes its target on the way.
  for (int i = 0; i < 40; ++i) {
    env->advance(kFrame);
    EXPECT_LE(paddle->x(), last);
    EXPECT_GE(paddle->x(), 48.5);
    last = paddle->x();
  }
  EXPECT_NEAR(paddle->x(), 48.5, 1e-6);
  // The finger is still down from the first press, so a move alone retargets the paddle; 470 is
  // clamped to 431.5.
  env->move(470, 100);
  env->advance(1000);
  EXPECT_NEAR(paddle->x(), 431.5, 1e-6);
  env->release(470, 100);
  EXPECT_FALSE(engine::input().focus(0)) << "the release frees the focus";
  const double vx = ball->velocity_x;
  env->press(300, 100);  // a ball is in play: nothing more to serve
  EXPECT_DOUBLE_EQ(ball->velocity_x, vx);
  EXPECT_EQ(game->balls_count, 1);
  env->cancel(300, 100);
  EXPECT_FALSE(engine::input().focus(0)) << "a cancel frees the focus";
}

TEST(FishGame, TheBallBouncesOffThePaddleAndPassesItFromBelow) {
  auto [env, game, ball] = play();
  ASSERT_TRUE(game && ball);
  env->advance(300);  // well clear of the paddle
  auto paddle = game->platform();
  // Read after the serve, since the two placements below are relative to where the paddle now
  // rests.
  const double px = paddle->x(), py = paddle->y();
  // Falling onto its centre: straight up.
  place(*ball, px, py - 24, 0, 1);
  // With dx 0 the bounce has no sideways part, so the velocity is exactly (0, -1) and can be
  // compared without a tolerance.
  env->advance(5 * kFrame);
  EXPECT_DOUBLE_EQ(ball->velocity_x, 0);
  EXPECT_DOUBLE_EQ(ball->velocity_y, -1);
  EXPECT_TRUE(game->transitions["ball_bounce"].active()) << "the squash";
  // Rising into it from below: it goes on.
  place(*ball, px, py + 40, 0, -1);
  // An upward velocity is refused by the paddle rule, so the ball crosses the paddle unchanged.
  // Twenty frames take it from 40 below the centre to more than 20 above.
  env->advance(20 * kFrame);
  EXPECT_DOUBLE_EQ(ball->velocity_y, -1);
  EXPECT_LT(ball->y(), py - 20);
}

TEST(FishGame, TwoBlocksAtOnceBothCountAndSendTheBallBack) {
  auto [env, game, ball] = play(1);  // row 2 is full
  ASSERT_TRUE(game && ball);
  auto a = std::dynamic_pointer_cast<mf::Brick>(game->item("brick_2_2"));
  auto b = std::dynamic_pointer_cast<mf::Brick>(game->item("brick_2_3"));
  ASSERT_TRUE(a && b);
  // The centres are at x 162 and 240, so the ball sits at 201, between them and 15 below the row's
  // centre at y 70. One frame touches both blocks: each counts one hit, and (0.6, -0.8) comes back
  // fully reversed.
  place(*ball, (a->x() + b->x()) / 2, a->y() + 15, 0.6, -0.8);
  env->advance(kFrame);
  EXPECT_EQ(a->hit_count, 1);
  EXPECT_EQ(b->hit_count, 1);
  EXPECT_NEAR(ball->velocity_x, -0.6, 1e-9);
  EXPECT_NEAR(ball->velocity_y, 0.8, 1e-9);
  EXPECT_TRUE(a->item("crack_1")->is_visible());
  EXPECT_FALSE(a->item("crack_2")->is_visible());
}

TEST(FishGame, ThirdHitBreaksAndTheLastBreakCompletesAtOnce) {
  minigame_test::Shots shots;
  auto [env, game, ball] = play(6);  // seven blocks
  ASSERT_TRUE(game && ball);
  auto blocks = game->bricks();
  // The size is asserted before front() and back() are used, as neither may be called on an empty
  // list.
  ASSERT_EQ(blocks.size(), 7u);
  auto first = blocks.front();
  knock(*env, *ball, *first);
  EXPECT_EQ(first->hit_count, 1);
  EXPECT_TRUE(runtime::lib_particles::package().get_emitter("E_hit_" + first->brick_name));
  knock(*env, *ball, *first);
  EXPECT_TRUE(first->item("crack_2")->is_visible());
  EXPECT_EQ(first->name, "brick");
  // Gives each other block its first hit, which the two-hit loop further down builds on.
  for (size_t k = 1; k < blocks.size(); ++k) knock(*env, *ball, *blocks[k]);
  shots.take("fish_cracked");
  // The third hit renames the block to "used", lowers block_count and swaps the ice for the fish.
  knock(*env, *ball, *first);
  EXPECT_EQ(first->name, "used");
  EXPECT_EQ(game->block_count, 6);
  EXPECT_FALSE(first->item("ice")->is_visible());
  EXPECT_TRUE(first->item("fish")->is_visible());
  env->advance(200);
  shots.take("fish_falling");
  knock(*env, *ball, *first);  // a broken block takes no more hits
  EXPECT_EQ(first->hit_count, 3);
  // Lets the fall finish. The spin may go either way, so its size is checked and not its sign.
  env->advance(1000);
  EXPECT_NEAR(first->y(), 320 + 50, 1e-6) << "the fish fell off the screen";
  EXPECT_GE(std::abs(first->rotation()), 111);
  EXPECT_LE(std::abs(first->rotation()), 140);

  // Two more hits on top of the earlier one break each of these. The bound leaves out the last
  // block, so that completion can be watched on a single contact.
  for (size_t k = 1; k + 1 < blocks.size(); ++k)
    for (int h = 0; h < 2; ++h) knock(*env, *ball, *blocks[k]);
  auto last = blocks.back();
  // This is the last block's second hit, so the game must still be open.
  knock(*env, *ball, *last);
  EXPECT_FALSE(game->completed());
  // Placed by hand instead of with knock, which would move the ball away afterwards and spoil the
  // check of where it stops.
  place(*ball, last->x(), last->y(), 0, -1);
  env->advance(kFrame);
  EXPECT_TRUE(game->completed());
  EXPECT_EQ(game->block_count, 0);
  EXPECT_FALSE(game->ball_in_play);
  EXPECT_TRUE(game->item("ending_screen"));
  const double y = ball->y();
  env->advance(300);
  EXPECT_DOUBLE_EQ(ball->y(), y) << "the ball stops where it is";
  EXPECT_FALSE(ball->is_visible()) << "and shrinks away";
  env->advance(2500);
  shots.take("fish_finished");
  ASSERT_TRUE(env->finish_to_hub());
}

TEST(FishGame, ALostBallIsBackOnThePaddleAfter850ms) {
  auto [env, game, ball] = play();
  ASSERT_TRUE(game && ball);
  // Two units above the bottom edge at 320 and moving down, so a single frame loses the ball.
  place(*ball, 400, 318, 0, 1);
  env->advance(kFrame);
  EXPECT_FALSE(game->ball(1));
  EXPECT_FALSE(game->ball_in_play);
  EXPECT_EQ(game->layer("balls_layer")->num_children(), 0);
  // The two waits bracket the 850 ms delay: nothing at 830 ms after the loss, a ball by 870.
  env->advance(830);
  EXPECT_FALSE(game->ball(2));
  env->advance(40);
  // The replacement gets the next number; ball 1 is not reused.
  auto again = game->ball(2);
  ASSERT_TRUE(again);
  EXPECT_EQ(game->waiting_ball, 2);
  EXPECT_EQ(again->parent(), game->platform().get());
  EXPECT_TRUE(serve(*env, *game));
  EXPECT_TRUE(game->ball_in_play);
  EXPECT_EQ(game->block_count, static_cast<int>(game->bricks().size())) << "it cost nothing";
}

TEST(FishGame, AWorldLeftFallingAndPausedHoldsTheBallOnThePaddle) {
  MinigameEnv env;
  // Leaves a paused world with downward gravity behind before the scene opens. Opening must set it
  // running and clear the gravity, or the waiting ball would be pulled off the paddle.
  minigames::start_physics(0, 14.8, true);
  minigames::register_minigames();
  env.open("minigame_fish");
  auto game = env.game<mf::FishGame>();
  ASSERT_TRUE(game);
  EXPECT_TRUE(engine::physics::is_running());
  EXPECT_DOUBLE_EQ(engine::physics::gravity().y, 0);
  env.advance(2000);
  auto ball = game->ball(1);
  ASSERT_TRUE(ball);
  EXPECT_EQ(ball->parent(), game->platform().get());
  // Relative to the paddle: still centred and 15 above it after two seconds in a running world.
  EXPECT_DOUBLE_EQ(ball->x(), 0);
  EXPECT_DOUBLE_EQ(ball->y(), -15);
}

TEST(FishGame, LeavingTakesItsListenersAndEmittersAlong) {
  auto [env, game, ball] = play();
  ASSERT_TRUE(game && ball);
  auto block = game->bricks().front();
  // The name is copied because block is released before the emitter is looked up again.
  const std::string emitter = "E_hit_" + block->brick_name;
  knock(*env, *ball, *block);
  ASSERT_TRUE(runtime::lib_particles::package().get_emitter(emitter));
  // Counted while the scene is open, so a lower count after leaving shows that its frame listeners
  // were removed.
  const size_t frames = engine::engine().frames().count();
  // The weak pointer watches the game without keeping it alive. The test's own strong reference
  // must be reset before the scene changes, or lock() would still succeed at the end.
  std::weak_ptr<mf::FishGame> weak = game;
  game.reset();
  block.reset();
  ball.reset();
  engine::scenes().goto_scene("scene_game");
  env->advance(1500);
  EXPECT_FALSE(weak.lock());
  EXPECT_FALSE(runtime::lib_particles::package().get_emitter(emitter));
  EXPECT_LT(engine::engine().frames().count(), frames);
  EXPECT_TRUE(engine::physics::is_running()) << "the world is left on";
}
