#pragma once
// The cheese counter's minigame: a hand swings a row of cheese blocks over a basket; a tap drops
// the row on the stack, blocks without support fall off, the next row is only as long as what
// stayed. Fifteen drops with at least one staying block complete the game.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math2d.h"
#include "engine/display/display_object.h"
#include "shell/minigame_scene.h"

namespace minigames::cheese {

inline constexpr double kBlockWidth = 66;
inline constexpr double kBlockHeight = 44;
inline constexpr double kScrollStep = 42;
inline constexpr double kFallPerUnit = 1.5;  // ms of fall per unit of height
inline constexpr int kFirstRowLength = 5;
inline constexpr int kSuccessesToWin = 15;
inline constexpr double kSpeedStart = 1, kSpeedStep = 0.05;
inline constexpr double kRowBaseY = 267;  // basket y - 40 - 44 * 1.25 + 44 * 0.5
inline constexpr double kHandY = 68.5, kHandWidth = 73, kHandHeight = 177;
inline constexpr double kHangY = 179;  // hand y + half the hand + half a block
inline constexpr double kSkyBottom = 260;

// Sky colours (0 to 255); band j runs from colour j at its bottom to colour j + 1 at its top.
inline constexpr std::array<std::array<int, 3>, 8> bg_colors_def = {{{124, 148, 0},
                                                                      {2, 145, 20},
                                                                      {3, 123, 112},
                                                                      {2, 50, 229},
                                                                      {133, 2, 255},
                                                                      {176, 4, 147},
                                                                      {223, 1, 59},
                                                                      {182, 107, 0}}};
// Sky band heights; the index drawn for a band also picks its silhouette image.
inline constexpr std::array<double, 4> bg_heights_def = {117, 110, 135, 116};

// One block of a row and what play learns of it.
struct Block {
  engine::Handle<engine::DisplayObject> image;  // the row's item block_<i>
  bool missed = false;                          // it falls off
  bool is_out = false;                          // it has fallen out of the screen
  std::optional<engine::Vec2> screen;           // its centre on screen, taken once
};

// A row of blocks of one cheese kind, registered in the game as blocks_<index>.
class Row : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  int index = 0;
  int id = 1;  // cheese kind 1 to 6
  int steps = 0;  // scroll steps taken so far
  std::vector<Block> blocks;
  std::shared_ptr<engine::Group> block_layer() const { return layer("block_layer"); }
  // The block's centre on screen (taken the first time and kept: a row never moves sideways
  // after its drop).
  engine::Vec2 screen_of(Block& b);
};

class CheeseGame : public shell::MinigameGame {
 public:
  using shell::MinigameGame::MinigameGame;

  // Game state of the visit.
  int row_length = kFirstRowLength;
  int newest = 1;         // index of the newest row
  double speed = kSpeedStart;
  int lowest_live = 1;    // index of the lowest row still alive
  int support = 1;        // the top row that holds staying blocks
  int successes = 0;
  double row_base_y = kRowBaseY, hang_y = kHangY;
  bool is_ready = false;  // the hand's: a tap may drop the row
  double target_x = 0;    // the swing's end it is heading for (the "middle" layer's x)
  int back_steps = 0;     // scroll steps of the sky and basket

  void create() override;
  std::shared_ptr<Row> spawn_blocks(bool in_front);
  void spawn_new_block(double delay = 1);
  void hand_transitions(const std::string& mode);
  bool touch(const engine::TouchEvent& e);
  void move_background(double duration, int missed, int landing_index);
  void init_drop_particles(bool on, int kind, int slot, double x = 0, double y = 0);
  void init_drop_side_particles(bool on, int kind, int side, double x = 0, double y = 0);
  void on_destroy() override;
  void game_completed(bool success) override;

  std::shared_ptr<Row> row(int index) const;

 private:
  void land(const std::shared_ptr<Row>& r, int missed, double fall_ms, int landing_index);
};

// The screen values the game uses: visible edges and width.
struct Screen {
  double left, right, top, bottom;
  double width() const { return right - left; }
  double height() const { return bottom - top; }
};
Screen screen();

// Adds the game's builder to its scene row.
void complete_def(shell::MinigameSceneDef& def);

}  // namespace minigames::cheese
