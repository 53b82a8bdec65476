#pragma once
// The toy shop's minigame ("minigame_toys"): tiles showing toys lie on two or three floors,
// partly covering each other. A tile can be taken only while it is free (a side open and
// nothing on top); tapping two free tiles with the same toy removes both, and the game is done
// when the board is empty. Every deal can be cleared, so the game cannot be lost.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/random.h"
#include "engine/display/touch_event.h"
#include "runtime/lib_object.h"
#include "shell/minigame_scene.h"

namespace minigames::toys {

// ---- the tables --------------------------------------------------------------------------------

struct ToyDef {
  std::string_view image;
  double width, height;
};

// A toy's id is its position, from 1.
inline constexpr std::array<ToyDef, 17> toys_def = {{
    {"toy_1.png", 47, 61},  {"toy_2.png", 47, 61},  {"toy_3.png", 44, 61},
    {"toy_4.png", 36, 64},  {"toy_5.png", 37, 51},  {"toy_6.png", 42, 49},
    {"toy_7.png", 47, 54},  {"toy_8.png", 48, 52},  {"toy_9.png", 53, 49},
    {"toy_10.png", 53, 46}, {"toy_11.png", 53, 41}, {"toy_12.png", 51, 37},
    {"toy_13.png", 52, 44}, {"toy_14.png", 53, 37}, {"toy_15.png", 39, 39},
    {"toy_16.png", 50, 52}, {"toy_17.png", 49, 47},
}};

inline constexpr int kRows = 7, kColumns = 13;
inline constexpr int kMaxTiles = 2 * static_cast<int>(toys_def.size());
inline constexpr double kStepX = 30.25, kStepY = 36;       // half a tile each way
inline constexpr double kFloorX = 8.5, kFloorY = 9.5;      // each floor up-left of the one below
inline constexpr double kTileWidth = 71, kTileHeight = 84;  // the tile pictures
inline constexpr int kDealAttempts = 1000;  // a layout that needs more is taken as not clearable

// A floor: rows of columns, 1 where a tile lies. A layout: its floors, the bottom one first.
using Floor = std::vector<std::vector<int>>;
using Layout = std::vector<Floor>;

extern const std::vector<Layout> tile_layouts_def;

// ---- the rules, on tile places ------------------------------------------------------------------

// A tile's place in a layout (all from 1).
struct TilePos {
  int floor = 1, row = 1, column = 1;
};

// The tiles of a layout in creation order: floor, row, column.
std::vector<TilePos> tiles_of(const Layout& layout);
// Its centre about the screen's centre for a floor of rows x columns.
double tile_x(const TilePos& t, int columns = kColumns);
double tile_y(const TilePos& t, int rows = kRows);
// True when tile i is free among the tiles not gone: a side open (no tile of its floor in column
// c - 2, or else c + 2, of the rows r - 1 to r + 1) and no tile of a higher floor within one
// column and one row.
bool is_free(const std::vector<TilePos>& tiles, const std::vector<bool>& gone, size_t i);
// One deal: a toy per tile, each pair dealt to two tiles free once the pairs before it are
// gone, every pair its own toy; nothing when the attempt ran out of free tiles.
std::optional<std::vector<int>> deal_attempt(const std::vector<TilePos>& tiles,
                                             engine::Random& random);
// Attempts up to max_attempts deals; nothing when none succeeded.
std::optional<std::vector<int>> deal(const std::vector<TilePos>& tiles, engine::Random& random,
                                     int max_attempts = kDealAttempts);
// What makes a layout unusable ("" when none): an odd count or more than kMaxTiles, a floor not
// of kRows x kColumns cells of 0 or 1, two tiles of one floor closer than two columns and two
// rows. Whether it can be cleared is deal's to say.
std::string layout_fault(const Layout& layout);
// The order tiles of one floor enter: along the anti-diagonals r + c - 1, then by column.
std::vector<size_t> entry_order(const std::vector<TilePos>& tiles, int floor);

// ---- the tile ---------------------------------------------------------------------------------

class ToysGame;

class Block : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  std::optional<int> id;   // the toy, 1 to 17
  bool touchable = false;  // free
  bool collected = false;  // taken
  bool is_active = false, is_blocked = false;
  TilePos pos;
  std::weak_ptr<ToysGame> game;

  // The tile's pictures, the overlays hidden; it listens to its own touches.
  void create();
  bool touch(const engine::TouchEvent& e);
  // Replaces the toy's picture (none: no toy).
  void set_toy(std::optional<int> toy);
  // The selection glow on or off (when it changes).
  void set_active(bool on);
  // The shading on (only while the tile is not free) or off (when the state changes).
  void set_blocked(bool on);
  void can_touch(bool on) { touchable = on; }
  // Taken: fades out and counts towards the completion.
  void collect();
};

// A tile without a toy on top of parent.
std::shared_ptr<Block> new_block(std::optional<int> toy, engine::Group* parent);

// ---- the game object --------------------------------------------------------------------------

struct FreeBlock {
  int floor, column, row;
  std::weak_ptr<Block> block;
};

class ToysGame : public shell::MinigameGame {
 public:
  using shell::MinigameGame::MinigameGame;

  std::vector<Layout> layouts = tile_layouts_def;  // drawn from per visit
  int layout_index = 0;                            // the layout in play, from 1
  std::vector<std::vector<std::vector<std::weak_ptr<Block>>>> blocks_layout;  // floor, row, col
  std::vector<std::vector<std::vector<std::weak_ptr<Block>>>> blocks;  // floor, column: its tiles
  std::vector<std::weak_ptr<Block>> all_blocks;                        // creation order
  int block_count = 0, collected_count = 0;
  std::vector<FreeBlock> possible_blocks;
  std::weak_ptr<Block> last_toy;  // the selection
  bool game_started = false;
  bool blocked_shown = false;
  double entry_clock = 0;  // ms after creation at which the next tile enters

  void create() override;
  void create_level();
  // The solvable deal; a layout that cannot be dealt is set aside and another is laid out.
  void place_toys();
  void reset_blocks();
  void check_possible_moves();
  void show_blocked(bool on);
  void on_destroy() override;
  // A tap's press on a tile.
  void tap(Block& block);

  std::shared_ptr<Block> block(size_t i) const;

 private:
  std::vector<int> failed_;  // layouts that could not be dealt this visit
  void clear_level();
  void pair_found(const std::shared_ptr<Block>& tapped);
};

// Completes the glue's row of "minigame_toys" with its builder.
void complete_def(shell::MinigameSceneDef& def);

}  // namespace minigames::toys
