#pragma once
// The greengrocer's minigame: produce is thrown up from below the screen and the child slices
// it with a swipe; each cut fills the progress bar, throws quicken with the level, and 75 cuts
// finish the game.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math2d.h"
#include "engine/display/display_object.h"
#include "engine/physics/physics.h"
#include "shell/minigame_scene.h"

namespace minigames::fruits {

// One kind of produce: its whole picture, its two halves and their offset from the centre, and
// the density that gives every kind about the same mass.
struct FruitDef {
  std::string_view name;
  double width, height;
  double slice_width1, slice_height1;
  double slice_width2, slice_height2;
  double density;
  double slice_offset_x = 0, slice_offset_y = 4;
};

inline constexpr std::array<FruitDef, 10> fruits_def = {{
    {"apple", 54, 57, 56, 40, 57, 43, 0.59},
    {"broccoli", 78, 67, 50, 66, 48, 66, 0.34},
    {"carrot", 50, 73, 33, 41, 45, 43, 0.49},
    {"eggplant", 66, 55, 33, 46, 44, 45, 0.5},
    {"garnet", 50, 61, 50, 41, 50, 38, 0.59},
    {"orange", 49, 47, 49, 33, 49, 34, 0.78},
    {"pear", 49, 74, 67, 30, 74, 36, 0.5},
    {"pepper", 51, 54, 51, 34, 48, 39, 0.65},
    {"plum", 51, 39, 51, 28, 51, 32, 0.9},
    {"potato", 50, 31, 50, 22, 50, 28, 1.16},
}};

// The spawn interval of a level and the slices it spans.
struct LevelDef {
  int level;
  double spawn_time;  // ms between throws
  int min_points, max_points;
};

inline constexpr std::array<LevelDef, 10> levels_def = {{
    {1, 900, 0, 5},
    {2, 800, 5, 10},
    {3, 750, 10, 15},
    {4, 700, 15, 20},
    {5, 650, 20, 25},
    {6, 600, 25, 30},
    {7, 550, 30, 35},
    {8, 500, 35, 40},
    {9, 450, 40, 45},
    {10, 400, 45, 50},
}};

inline constexpr double kLanes[] = {130, 240, 350};
inline constexpr int kSlicesToWin = 75;
inline constexpr double kEndDelay = 1000;
inline constexpr double kStartDelay = 500;
inline constexpr double kGravity = 14.8;
inline constexpr double kLongJump = 50;
inline constexpr double kTrailTime = 300;

class FruitsGame : public shell::MinigameGame {
 public:
  using shell::MinigameGame::MinigameGame;

  // ---- one visit's state ----
  int item_count = 0;   // items thrown so far: the number of the newest
  int slice_count = 0;  // slices so far
  int current_level = 1;
  double spawn_time = levels_def[0].spawn_time;  // the interval in force
  std::optional<engine::Vec2> last_slice_point;
  engine::Vec2 last_touch_point{0, 0};
  double last_whoosh_time = 0;
  std::vector<engine::Handle<engine::DisplayObject>> trail_pieces;  // the trail alive
  std::vector<engine::Handle<engine::Sprite>> recycled_splash;      // idle splash sprites

  void create() override;
  // The four walls outside the view that take away what falls or flies off.
  void add_walls();
  // Throws one item of the kind (1 to 10), else of a random kind.
  void spawn_item(std::optional<int> kind = std::nullopt);
  // The slice test for one move point of the finger.
  void check_items_to_slice(double x, double y);
  // Cuts one item into its two halves.
  void slice_item(engine::DisplayObject& item);
  // One white splash at (x, y), from the pool when one is idle.
  void new_splash(double x, double y);
  // The cut burst of one kind at (x, y) (on), or its emitter and type taken away (off).
  void init_item_cut_particles(bool on, std::string_view name, double x = 0, double y = 0);
  void game_completed(bool success) override;
  void on_destroy() override;

  // The background's touch handler: the trail and the slices follow the finger.
  bool on_swipe(const engine::TouchEvent& e);
  // A wall's contact handler: what meets a wall is taken away.
  bool on_collision(const engine::physics::CollisionEvent& e);

 private:
  int splash_made_ = 0;
  void add_trail(engine::Vec2 from, engine::Vec2 to);
  void drop_trail_piece(const engine::DisplayObject* piece);
  void remove_piece(const std::string& name);
};

// Gives the fruits scene its builder.
void complete_def(shell::MinigameSceneDef& def);

}  // namespace minigames::fruits
