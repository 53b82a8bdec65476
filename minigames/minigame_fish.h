#pragma once
// The fish counter's brick breaker ("minigame_fish"): ice blocks with a frozen fish in each hang
// under the top border, a wooden paddle glides along the bottom toward the finger and one ball
// bounces between them. A block cracks at its first and second hit and breaks at the third; the
// fish then tumbles off the screen. The game is complete when the last block breaks; a lost ball
// comes back on the paddle, there are no lives.
//
// Physics only tells contacts: the game moves the paddle and the ball itself once a frame.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/events.h"
#include "engine/core/math2d.h"
#include "engine/display/touch_event.h"
#include "engine/physics/physics.h"
#include "runtime/lib_object.h"
#include "shell/minigame_scene.h"

namespace minigames::minigame_fish {

inline constexpr double kPaddleW = 97, kPaddleH = 23;
inline constexpr double kBallR = 10;
inline constexpr double kBallSpeed = 8;  // units per frame of 30 per second
inline constexpr double kBlockW = 77, kBlockH = 39;
inline constexpr double kCellW = 78, kCellH = 40;
inline constexpr double kLeftWall = 0, kRightWall = 480, kTopWall = 0;

// One grid: rows from the top, 'X' a block, '.' an empty cell.
using Layout = std::vector<std::string>;
extern const std::array<Layout, 15> brick_layouts_def;

struct FishImage {
  const char* file;
  double w, h;
};
extern const std::array<FishImage, 7> fish_def;

// ---- the rules ---------------------------------------------------------------------------------

int block_count(const Layout& layout);
// The centre of the block in row i and column j (from 1) of a layout n columns wide.
engine::Vec2 block_centre(int i, int j, int n);
// How far the paddle moves this frame toward a target d away, at frame factor f: the step (d
// below 25, else 25 + 0.05 d) times f, never past the target.
double paddle_move(double d, double f);
// Where a touch at x sends the paddle: inside the walls by half the paddle's width.
double paddle_target(double x);
// The ball's new velocity after meeting the paddle, or nothing when it passes through (moving
// up, or its centre lower than 7.59 below the paddle's centre).
std::optional<engine::Vec2> paddle_bounce(engine::Vec2 ball, engine::Vec2 velocity,
                                          engine::Vec2 paddle);
// The ball's velocity after entering a block: flipped across the face it came through (both on
// a corner), kept when it came through none.
engine::Vec2 block_flip(engine::Vec2 ball, engine::Vec2 velocity, engine::Vec2 block);

// ---- the pieces --------------------------------------------------------------------------------

class FishGame;

// An ice block with its fish; named "brick" while it can be hit, "used" once broken.
class Brick : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  int hit_count = 0;
  std::string brick_name;
  std::weak_ptr<FishGame> game;
  // One hit: the glint fades on the first, cracks on the first two, breaks on the third.
  // True when it broke.
  bool hit();
  void fall_down();
};

class Ball : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  double velocity_x = 0, velocity_y = 0;
  int index = 0;
};

// ---- the game object ---------------------------------------------------------------------------

class FishGame : public shell::MinigameGame {
 public:
  FishGame(bool clip, double w, double h);

  // What one visit keeps besides the registries.
  int layout = 1;           // the grid drawn, 1 to 15
  double target_x = 240;    // where the paddle heads
  std::optional<int> waiting_ball;  // the ball sitting on the paddle
  bool ball_in_play = false;
  int balls_count = 0;
  int block_count = 0;
  std::vector<std::string> emitters;  // blocks whose hit emitter exists
  struct LastHit {
    double time, x, y, v_x, v_y;
  };
  std::optional<LastHit> last_hit;
  double bottom = 320;  // the visible bottom

  void create() override;
  void new_play_field();
  void new_platform();
  std::shared_ptr<Ball> new_ball(int n);
  std::shared_ptr<Brick> new_brick(double x, double y);
  void create_level();
  void spawn_first_ball();
  bool touch(const engine::TouchEvent& e);
  void ball_out_of_bounds(int n);
  void block_hit(Brick& block);
  void init_hit_particles(bool on, const std::string& key, double x = 0, double y = 0,
                          double rate = 0);
  void on_enter_frame(double now_ms);
  void on_ball_collision(const engine::physics::CollisionEvent& e);
  void on_destroy() override;

  std::shared_ptr<runtime::GameObject> platform() const;
  std::shared_ptr<Ball> ball(int n) const;
  std::vector<std::shared_ptr<Brick>> bricks() const;

 private:
  double previous_frame_ms_ = 0;
  engine::ListenerId frame_listener_{}, contact_listener_{};
  std::string shone_last_, shone_before_;
  bool hit_type_made_ = false;
  void shine();
};

// Completes the glue's row of "minigame_fish" with its builder.
void complete_def(shell::MinigameSceneDef& def);

}  // namespace minigames::minigame_fish
