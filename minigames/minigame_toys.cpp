// The toy pairs minigame: the layouts and the free-tile rule, the solvable deal, the tiles' entry
// along the diagonals, and the taps that pair and take them.
#include "minigames/minigame_toys.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/display/display.h"
#include "minigames/minigame_helpers.h"
#include "runtime/lib_particles.h"
#include "runtime/sounds.h"
#include "runtime/utils.h"

namespace minigames::toys {

namespace {

constexpr const char* kFolder = "images/mng_toys/";
constexpr double kCX = 240, kCY = 160;
// Milliseconds. The first tile waits kEntryStart, later ones follow at kEntryStep, and kFloorPause
// is added after each floor.
constexpr double kEntryStart = 100, kEntryStep = 50, kFloorPause = 200, kEntryTime = 250;
constexpr double kStartPause = 250, kPairPause = 500, kFade = 150;

std::string image(std::string_view name) { return kFolder + std::string(name); }

// Without a sound module the call does nothing, so the game runs on silently.
void play(const char* sound) {
  if (auto* s = runtime::sounds::module()) s->play_sound(sound);
}

// A floor written as one string of 0 and 1 per row.
Floor grid(std::initializer_list<std::string_view> rows) {
  Floor f;
  for (auto row : rows) {
    std::vector<int> cells;
    // Any character other than '1' becomes an empty cell. Row lengths are not compared here;
    // layout_fault does that.
    for (char c : row) cells.push_back(c == '1' ? 1 : 0);
    f.push_back(std::move(cells));
  }
  return f;
}

int columns_of(const Floor& f) { return f.empty() ? 0 : static_cast<int>(f.front().size()); }

}  // namespace

// clang-format off
const std::vector<Layout> tile_layouts_def = {
    {grid({"0000000000000",
           "0101010101010",
           "0000000000000",
           "0010100010100",
           "0000000000000",
           "0101010101010",
           "0000000000000"}),
     grid({"0000000000000",
           "0000000000000",
           "0001000001000",
           "0000000000000",
           "0001000001000",
           "0000000000000",
           "0000000000000"})},
    {grid({"0000000000000",
           "0000100010000",
           "0010001000100",
           "1000100010001",
           "0010001000100",
           "0000100010000",
           "0000000000000"}),
     grid({"0000000000000",
           "0000000000000",
           "0001000001000",
           "0100001000010",
           "0001000001000",
           "0000000000000",
           "0000000000000"}),
     grid({"0000000000000",
           "0000000000000",
           "0000000000000",
           "0010001000100",
           "0000000000000",
           "0000000000000",
           "0000000000000"})},
    {grid({"0000000000000",
           "0000100010000",
           "0010001000100",
           "1000100010001",
           "0010001000100",
           "0000100010000",
           "0000000000000"}),
     grid({"0000000000000",
           "0000000000000",
           "0001000001000",
           "0100010100010",
           "0001000001000",
           "0000000000000",
           "0000000000000"}),
     grid({"0000000000000",
           "0000000000000",
           "0000000000000",
           "0010100010100",
           "0000000000000",
           "0000000000000",
           "0000000000000"})},
};
// clang-format on

// ---- the rules ---------------------------------------------------------------------------------

std::vector<TilePos> tiles_of(const Layout& layout) {
  // Positions count from 1 and come out by floor, then row, then column. create_level relies on
  // the grouping by floor, and a tile's index in this list is also its index in all_blocks.
  std::vector<TilePos> out;
  for (size_t f = 0; f < layout.size(); ++f)
    for (size_t r = 0; r < layout[f].size(); ++r)
      for (size_t c = 0; c < layout[f][r].size(); ++c)
        if (layout[f][r][c] == 1)
          out.push_back({static_cast<int>(f) + 1, static_cast<int>(r) + 1, static_cast<int>(c) + 1});
  return out;
}

double tile_x(const TilePos& t, int columns) {
  // Centres the grid on 0: of 13 columns, column 7 is at 0 and column 1 six steps to the left.
  // Each higher floor is shifted left by kFloorX.
  return (t.column - (columns + 1) / 2.0) * kStepX - (t.floor - 1) * kFloorX;
}

double tile_y(const TilePos& t, int rows) {
  // Works as tile_x does: of 7 rows, row 4 is at 0, and each higher floor is shifted up by
  // kFloorY.
  return (t.row - (rows + 1) / 2.0) * kStepY - (t.floor - 1) * kFloorY;
}

// A tile spans two rows and two columns of the grid, so a side neighbour is two columns away. A
// tile is free when nothing left on a higher floor overlaps it and at least one side is open. With
// neighbours at row 3 column 3 and row 5 column 7, a tile at row 4 column 5 is closed; taking
// either one frees it.
bool is_free(const std::vector<TilePos>& tiles, const std::vector<bool>& gone, size_t i) {
  const TilePos& t = tiles[i];
  bool left_open = true, right_open = true;
  for (size_t j = 0; j < tiles.size(); ++j) {
    // Entries missing from a shorter gone list count as tiles still in place.
    if (j == i || (j < gone.size() && gone[j])) continue;
    const TilePos& o = tiles[j];
    const int dr = std::abs(o.row - t.row);
    const int dc = o.column - t.column;
    // Any higher floor can cover a tile, not just the next one up, so the tile stays blocked even
    // if the floor between is cleared there.
    if (o.floor > t.floor && std::abs(dc) <= 1 && dr <= 1) return false;
    if (o.floor != t.floor || dr > 1) continue;
    // The distance must be exactly two. A tile three columns away leaves a gap and does not close
    // the side.
    if (dc == -2) left_open = false;
    if (dc == 2) right_open = false;
  }
  return left_open || right_open;
}

// Plays the level through while dealing: two free tiles get the same toy and are taken away, over
// and over. The order of removal is itself a way to clear the board, so a finished deal can be
// won. The result is in the order of tiles, and a dead end gives nullopt.
std::optional<std::vector<int>> deal_attempt(const std::vector<TilePos>& tiles,
                                             engine::Random& random) {
  const size_t n = tiles.size();
  // Each pair uses up a toy of its own, and the draw below repeats until it finds an unused one.
  // It ends only while one is left, so kMaxTiles must not exceed twice the number of toys.
  if (n % 2 != 0 || n > static_cast<size_t>(kMaxTiles)) return std::nullopt;
  std::vector<int> toys(n, 0);
  // Toys count from 1, so used has one entry more than toys_def and its entry 0 stays idle.
  std::vector<bool> gone(n, false), used(toys_def.size() + 1, false);
  for (size_t pair = 0; pair < n / 2; ++pair) {
    int toy = 0;
    do {
      toy = static_cast<int>(random.range(1, static_cast<int64_t>(toys_def.size())));
    } while (used[static_cast<size_t>(toy)]);
    used[static_cast<size_t>(toy)] = true;
    std::vector<size_t> open;
    // Both tiles of a pair are drawn from this one list. If it were rebuilt after the first pick,
    // a tile could be paired with the one it covers, and the player could never take the two
    // together.
    for (size_t i = 0; i < n; ++i)
      if (!gone[i] && is_free(tiles, gone, i)) open.push_back(i);
    if (open.size() < 2) return std::nullopt;
    for (int k = 0; k < 2; ++k) {
      const auto at = static_cast<size_t>(random.range(0, static_cast<int64_t>(open.size()) - 1));
      const size_t i = open[at];
      // Erasing the first pick keeps the second from choosing the same tile.
      open.erase(open.begin() + static_cast<std::ptrdiff_t>(at));
      gone[i] = true;
      toys[i] = toy;
    }
  }
  return toys;
}

std::optional<std::vector<int>> deal(const std::vector<TilePos>& tiles, engine::Random& random,
                                     int max_attempts) {
  // A random order of removal can hit a dead end even on a board that can be cleared, so one
  // failed attempt proves nothing and another is made. With max_attempts of 0 or less the answer
  // is nullopt.
  for (int k = 0; k < max_attempts; ++k)
    if (auto toys = deal_attempt(tiles, random)) return toys;
  return std::nullopt;
}

// Returns an empty string when no fault is found. Shape and cell values are checked first, then
// the tile count, then overlaps. Whether the board can be cleared is not tested here; that shows
// when deal runs.
std::string layout_fault(const Layout& layout) {
  if (layout.empty()) return "no floor";
  for (size_t f = 0; f < layout.size(); ++f) {
    if (layout[f].size() != static_cast<size_t>(kRows))
      return "floor " + std::to_string(f + 1) + " is not " + std::to_string(kRows) + " rows";
    for (const auto& row : layout[f]) {
      if (row.size() != static_cast<size_t>(kColumns))
        return "floor " + std::to_string(f + 1) + " is not " + std::to_string(kColumns) +
               " columns";
      for (int cell : row)
        if (cell != 0 && cell != 1) return "floor " + std::to_string(f + 1) + " holds " + std::to_string(cell);
    }
  }
  const auto tiles = tiles_of(layout);
  if (tiles.empty()) return "no tile";
  if (tiles.size() % 2 != 0) return "an odd number of tiles";
  if (tiles.size() > static_cast<size_t>(kMaxTiles)) return "more tiles than pairs of toys";
  for (size_t i = 0; i < tiles.size(); ++i)
    for (size_t j = i + 1; j < tiles.size(); ++j) {
      const auto& a = tiles[i];
      const auto& b = tiles[j];
      // Tiles overlap when they are less than two apart in both directions: row 3 column 4 clashes
      // with row 4 column 5, but not with row 3 column 6.
      if (a.floor == b.floor && std::abs(a.row - b.row) < 2 && std::abs(a.column - b.column) < 2)
        return "two tiles of floor " + std::to_string(a.floor) + " overlap at row " +
               std::to_string(b.row) + " column " + std::to_string(b.column);
    }
  return "";
}

// Returns indices into tiles, not positions. Row plus column names the diagonal, and the smaller
// column goes first within it: row 4 column 2 and row 2 column 4 both sum to 6 and enter in that
// order, before row 3 column 5 with 8.
std::vector<size_t> entry_order(const std::vector<TilePos>& tiles, int floor) {
  std::vector<size_t> out;
  for (size_t i = 0; i < tiles.size(); ++i)
    if (tiles[i].floor == floor) out.push_back(i);
  std::stable_sort(out.begin(), out.end(), [&](size_t a, size_t b) {
    const auto& p = tiles[a];
    const auto& q = tiles[b];
    const int dp = p.row + p.column, dq = q.row + q.column;
    return dp != dq ? dp < dq : p.column < q.column;
  });
  return out;
}

// ---- the tile ----------------------------------------------------------------------------------

std::shared_ptr<Block> new_block(std::optional<int> toy, engine::Group* parent) {
  auto b = runtime::new_object_of<Block>({}, parent);
  // The background and overlays are made first, so the toy picture added by set_toy lies above
  // them.
  b->create();
  b->set_toy(toy);
  return b;
}

void Block::create() {
  items["bg"] = engine::display::new_image(this, image("rectangle.png"), kTileWidth, kTileHeight);
  for (const char* name : {"bg_blocked", "bg_active"}) {
    auto overlay = engine::display::new_image(
        this, image(std::string(name) == "bg_blocked" ? "rectangle_blocked.png"
                                                      : "rectangle_activ.png"),
        kTileWidth, kTileHeight);
    // Both overlays start invisible; set_blocked and set_active fade them in and out later.
    overlay->set_alpha(0);
    items[name] = overlay;
  }
  // The listener belongs to the tile, so it holds a weak pointer rather than keeping its own tile
  // alive.
  std::weak_ptr<Block> weak = std::static_pointer_cast<Block>(shared());
  add_touch_listener([weak](const engine::TouchEvent& e) {
    auto self = weak.lock();
    return self ? self->touch(e) : true;
  });
}

bool Block::touch(const engine::TouchEvent& e) {
  // Every phase is swallowed, so a tap reaches only the topmost tile under the finger.
  if (e.phase != engine::TouchPhase::Began) return true;
  if (auto g = game.lock()) g->tap(*this);
  return true;
}

// The old picture and id go first, so a missing or out-of-range number leaves a bare tile with no
// id. Toy 1 is entry 0 of toys_def.
void Block::set_toy(std::optional<int> toy) {
  destroy_item("toy");
  id.reset();
  if (!toy || *toy < 1 || *toy > static_cast<int>(toys_def.size())) return;
  const ToyDef& def = toys_def[static_cast<size_t>(*toy - 1)];
  auto picture = engine::display::new_image(this, image(def.image), def.width, def.height);
  picture->set_position(-5, -5);
  items["toy"] = picture;
  id = toy;
}

void Block::set_active(bool on) {
  if (on == is_active) return;
  is_active = on;
  // Stops a fade still under way, so that two tweens don't pull the same alpha in different
  // directions.
  cancel_transition("active");
  if (auto glow = item("bg_active")) transitions["active"] = tween_to(glow, {{"alpha", on ? 1 : 0}}, kFade);
}

void Block::set_blocked(bool on) {
  if (on == is_blocked) return;
  is_blocked = on;
  cancel_transition("blocked");
  if (auto shade = item("bg_blocked"))
    transitions["blocked"] = tween_to(shade, {{"alpha", on && !touchable ? 1 : 0}}, kFade);
}

void Block::collect() {
  if (collected) return;
  // Set before the fade, for two reasons: a second call can't count the tile twice, and
  // check_possible_moves sees it as gone while it is still fading.
  collected = true;
  cancel_transition("collect");
  // Once at alpha 0 the tile takes no touches: taps reach the tiles beneath it.
  transitions["collect"] = tween_to(std::static_pointer_cast<engine::DisplayObject>(shared()),
                                    {{"alpha", 0}}, kFade, "outSine");
  auto g = game.lock();
  if (!g) return;
  ++g->collected_count;
  // The collect call that brings the count up to the number of tiles dealt ends the game.
  if (g->collected_count == g->block_count) g->game_completed(true);
}

// ---- the game object ---------------------------------------------------------------------------

void ToysGame::create() {
  finished_text = "TOYS MINIGAME FINISHED";
  create_frame({"back", "front"});
  // tile_x and tile_y are centred on 0, so the layer itself is moved to the middle of the screen.
  layer("front")->set_position(kCX, kCY);
  auto bg = engine::display::new_image(layer("back").get(), image("bg_toys.png"), 704, 360);
  bg->set_position(kCX, kCY);
  items["bg"] = bg;
  // The order matters: create_level lays bare tiles, place_toys gives them toys or lays another
  // level, and check_possible_moves marks the free ones on the board that remains.
  create_level();
  place_toys();
  check_possible_moves();
}

// The index is the one used by tiles_of. The result is null past the end or when the tile has been
// destroyed, so callers must check it.
std::shared_ptr<Block> ToysGame::block(size_t i) const {
  return i < all_blocks.size() ? all_blocks[i].lock() : nullptr;
}

void ToysGame::clear_level() {
  // Runs before all_blocks is emptied, because the item names are rebuilt from its size. Each
  // tile's entry tween is cancelled before the tile is destroyed.
  for (size_t i = 0; i < all_blocks.size(); ++i) {
    const std::string name = "block_" + std::to_string(i + 1);
    cancel_transition(name);
    destroy_item(name);
  }
  // Otherwise the old level's timer could open the new one to taps while its tiles are still
  // flying in.
  cancel_timer("game_started");
  all_blocks.clear();
  blocks_layout.clear();
  blocks.clear();
  possible_blocks.clear();
  last_toy.reset();
  block_count = collected_count = 0;
  game_started = blocked_shown = false;
}

void ToysGame::create_level() {
  runtime::utils::debug_line(tag, "CREATE LEVEL");
  clear_level();
  // Layouts are numbered from 1, which leaves 0 free to mean that none is laid out. Numbers in
  // failed_ are skipped, and clear_level keeps that list, so a layout set aside is not drawn
  // again.
  std::vector<int> choices;
  for (int i = 1; i <= static_cast<int>(layouts.size()); ++i)
    if (std::find(failed_.begin(), failed_.end(), i) == failed_.end()) choices.push_back(i);
  if (choices.empty()) {
    engine::log_line(tag + ": NO LAYOUT CAN BE CLEARED");
    // The 0 ends the loop in place_toys. The board stays empty and game_started stays false, so
    // taps are ignored.
    layout_index = 0;
    return;
  }
  layout_index = choices[static_cast<size_t>(
      engine::engine().random().range(0, static_cast<int64_t>(choices.size()) - 1))];
  const Layout& layout = layouts[static_cast<size_t>(layout_index - 1)];
  entry_clock = kEntryStart;

  auto front = layer("front");
  const auto tiles = tiles_of(layout);
  std::weak_ptr<ToysGame> weak = std::static_pointer_cast<ToysGame>(shared());
  blocks_layout.resize(layout.size());
  blocks.resize(layout.size());
  // Runs on across the floors. This works because tiles_of lists the tiles floor by floor.
  size_t next = 0;
  for (size_t f = 0; f < layout.size(); ++f) {
    const int rows = static_cast<int>(layout[f].size());
    const int columns = columns_of(layout[f]);
    blocks_layout[f].assign(static_cast<size_t>(rows),
                            std::vector<std::weak_ptr<Block>>(static_cast<size_t>(columns)));
    blocks[f].assign(static_cast<size_t>(columns), {});
    for (; next < tiles.size() && tiles[next].floor == static_cast<int>(f) + 1; ++next) {
      const TilePos& t = tiles[next];
      auto b = new_block(std::nullopt, front.get());
      b->pos = t;
      b->game = weak;
      // The name block_N belongs to all_blocks[N - 1]; clear_level counts on this pairing.
      b->name = "block_" + std::to_string(next + 1);
      b->set_position(tile_x(t, columns), tile_y(t, rows));
      // This entry owns the tile. all_blocks and blocks_layout hold weak pointers, so destroying
      // the item is enough to empty them.
      items[b->name] = b;
      all_blocks.push_back(b);
      blocks_layout[f][static_cast<size_t>(t.row - 1)][static_cast<size_t>(t.column - 1)] = b;
      blocks[f][static_cast<size_t>(t.column - 1)].push_back(b);
    }
    // The floor enters along its diagonals, from the bottom-left end of each to its top-right.
    for (size_t i : entry_order(tiles, static_cast<int>(f) + 1)) {
      auto b = block(i);
      if (!b) continue;
      const double x = b->x(), y = b->y();
      // Entry order also becomes drawing order. As floors are handled from the bottom up, higher
      // tiles end up above lower ones and get the taps first.
      b->to_front();
      b->set_alpha(0);
      // The resting place was saved in x and y above, since the tile now moves 20 up and to the
      // left and the tween needs somewhere to return to.
      b->set_position(x - 20, y - 20);
      b->set_x_scale(1.2);
      b->set_y_scale(1.2);
      engine::TweenParams p;
      p.props = {{"alpha", 1}, {"x", x}, {"y", y}, {"xScale", 1}, {"yScale", 1}};
      p.time = kEntryTime;
      p.delay = entry_clock;
      p.easing = "inSine";
      p.on_complete = [] { play("mahjong_card_glow"); };
      transitions[b->name] = engine::engine().tweens().to(b, std::move(p));
      // The clock runs through all the floors. Four tiles on the first start at 100, 150, 200 and
      // 250; the clock then stands at 300, and the pause puts the next floor at 500.
      entry_clock += kEntryStep;
    }
    entry_clock += kFloorPause;
  }
  block_count = static_cast<int>(all_blocks.size());
  // The last tile starts 250 before the final clock value and takes 250 to land, so taps open
  // kStartPause after everything is in place.
  timers["game_started"] = engine::engine().timers().after(entry_clock + kStartPause, [weak] {
    if (auto self = weak.lock()) self->game_started = true;
  });
  runtime::utils::debug_line(tag, "CREATED LEVEL WITH " + std::to_string(block_count) + " BLOCKS");
}

// Repeats until a deal succeeds or no layout is left. Each failure adds the current layout to
// failed_, so the loop can't go on for ever.
void ToysGame::place_toys() {
  runtime::utils::debug_line(tag, "PLACE TOYS");
  while (layout_index > 0) {
    reset_blocks();
    std::vector<TilePos> tiles;
    for (const auto& w : all_blocks)
      if (auto b = w.lock()) tiles.push_back(b->pos);
    auto toys = deal(tiles, engine::engine().random());
    if (toys) {
      // The positions were gathered in the order of all_blocks, so toy i belongs to block i.
      for (size_t i = 0; i < toys->size(); ++i)
        if (auto b = block(i)) b->set_toy((*toys)[i]);
      reset_blocks();
      runtime::utils::debug_line(tag, "TOYS PLACED");
      return;
    }
    // Bad data must not hang the game: this layout is set aside and another is laid out.
    engine::log_line(tag + ": LAYOUT " + std::to_string(layout_index) + " CANNOT BE CLEARED");
    failed_.push_back(layout_index);
    create_level();
  }
}

void ToysGame::reset_blocks() {
  for (const auto& w : all_blocks)
    if (auto b = w.lock()) b->collected = false;
}

void ToysGame::check_possible_moves() {
  possible_blocks.clear();
  std::vector<TilePos> tiles;
  std::vector<bool> gone;
  for (const auto& w : all_blocks) {
    auto b = w.lock();
    // A destroyed tile still takes up a slot, marked as gone, so that the indices here match those
    // of all_blocks. is_free skips such slots.
    tiles.push_back(b ? b->pos : TilePos{});
    gone.push_back(!b || b->collected);
  }
  for (size_t i = 0; i < tiles.size(); ++i) {
    if (gone[i]) continue;
    auto b = block(i);
    const bool free = is_free(tiles, gone, i);
    // Collected tiles are passed over and keep their old touchable value, which is why tap tests
    // collected on its own.
    b->can_touch(free);
    if (free) possible_blocks.push_back({tiles[i].floor, tiles[i].column, tiles[i].row, b});
  }
  std::stable_sort(possible_blocks.begin(), possible_blocks.end(),
                   [](const FreeBlock& a, const FreeBlock& b) {
                     if (a.floor != b.floor) return a.floor < b.floor;
                     if (a.row != b.row) return a.row < b.row;
                     return a.column < b.column;
                   });
}

void ToysGame::show_blocked(bool on) {
  // Taps call this repeatedly; the early return means the tiles are gone through only when the
  // state changes.
  if (on == blocked_shown) return;
  blocked_shown = on;
  for (const auto& w : all_blocks)
    if (auto b = w.lock()) b->set_blocked(on);
}

void ToysGame::tap(Block& tapped) {
  // game_started is false during the entry and during the pause after a pair, so taps at those
  // times are dropped.
  if (!game_started || !enabled || completed()) return;
  // A tap on a blocked tile shades the blocked ones and leaves the current selection as it was.
  if (!tapped.touchable) {
    play("mahjong_wrong_card");
    show_blocked(true);
    return;
  }
  show_blocked(false);
  if (tapped.collected) return;
  tapped.set_active(true);
  auto selected = last_toy.lock();
  auto self = std::static_pointer_cast<Block>(tapped.shared());
  // A selected tile that has been collected or destroyed counts as no selection, so this tap
  // begins a new pair.
  if (!selected || selected->collected) {
    play("mahjong_card_glow");
    last_toy = self;
  } else if (selected.get() == &tapped) {
    tapped.set_active(false);
    play("mahjong_card_off");
    // Tapping the selected tile again puts it down, undoing the glow switched on above.
    last_toy.reset();
  } else if (selected->id != tapped.id) {
    // Different toys: the glow moves on, and the tile just tapped becomes the new selection. With
    // 3 selected and 5 tapped, a 5 is wanted next.
    selected->set_active(false);
    play("mahjong_card_glow");
    last_toy = self;
  } else {
    play("mahjong_card_glow");
    pair_found(self);
  }
}

void ToysGame::pair_found(const std::shared_ptr<Block>& tapped) {
  auto selected = last_toy.lock();
  namespace lp = runtime::lib_particles;
  // Fires one short burst at the tile's place in the front layer. The two tiles use separate
  // effects, stars and stars_copy, and on_destroy ends both.
  auto burst = [this](const std::shared_ptr<Block>& at, lp::Emitter (*effect)(const std::optional<lp::Options>&)) {
    lp::Options o;
    o.stop = true;
    o.play = true;
    o.one_shot = true;
    o.emission_rate = 15;
    o.x = at->x();
    o.y = at->y();
    o.group = layer("front");
    o.properties = {{"velocityStart", 15},
                    {"velocityVariation", 15},
                    {"fadeOutDelay", 150},
                    {"fadeOutSpeed", -1}};
    effect(o);
  };
  burst(tapped, &lp::stars);
  if (selected) burst(selected, &lp::stars_copy);
  play("mahjong_card_particle");
  // Closes the board for kPairPause, so the selection can't change before the two tiles are taken.
  game_started = false;
  std::weak_ptr<ToysGame> weak = std::static_pointer_cast<ToysGame>(shared());
  std::weak_ptr<Block> weak_tapped = tapped, weak_selected = selected;
  tapped->cancel_timer("pair_found_delay");
  tapped->timers["pair_found_delay"] =
      engine::engine().timers().after(kPairPause, [weak, weak_tapped, weak_selected] {
        auto self = weak.lock();
        if (!self || self->is_destroyed()) return;
        // Taps reopen before the tiles are collected, since the second collect may finish the
        // game.
        self->game_started = true;
        play("mahjong_find_pair");
        if (auto t = weak_tapped.lock()) t->collect();
        if (auto s = weak_selected.lock()) s->collect();
        self->last_toy.reset();
        // Must follow both collect calls: tiles become free only once the pair is flagged as
        // collected.
        self->check_possible_moves();
      });
}

void ToysGame::on_destroy() {
  // The bursts are run by the particle library rather than kept among the game's items, so they
  // are ended here by name, before the base class cleans up.
  runtime::lib_particles::Options o;
  o.destroy = true;
  runtime::lib_particles::stars(o);
  runtime::lib_particles::stars_copy(o);
  shell::MinigameGame::on_destroy();
}

void complete_def(shell::MinigameSceneDef& def) {
  // Sets the factory and leaves the rest of the definition as the caller filled it.
  def.new_game = [](engine::Group* view, const shell::json& params) {
    return shell::new_minigame<ToysGame>(view, "minigame_toys", params);
  };
}

}  // namespace minigames::toys
