// The toy pairs game: the layouts and the free-tile rule, the solvable deal, the entry timing, the
// taps and pairs played with real touches, the completion and the teardown.
#include "minigames/minigame_toys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "minigame_env.h"
#include "minigames/minigames.h"
#include "runtime/globals.h"
#include "runtime/lib_particles.h"

namespace mt = minigames::toys;
using minigame_test::MinigameEnv;

namespace {

constexpr double kFrame = 1000.0 / 60;

// One floor of the 7 x 13 grid with tiles at (row, column).
mt::Floor floor_with(std::initializer_list<std::pair<int, int>> tiles) {
  // Rows and columns count from 1 as in the game's tile positions, so {4, 3} sets f[3][2].
  mt::Floor f(7, std::vector<int>(13, 0));
  for (auto [r, c] : tiles) f[static_cast<size_t>(r - 1)][static_cast<size_t>(c - 1)] = 1;
  return f;
}

// Applies the rule with no tile taken yet and returns indexes into tiles_of(), which callers use
// to look the tiles up again.
std::vector<size_t> free_at_start(const mt::Layout& layout) {
  const auto tiles = mt::tiles_of(layout);
  std::vector<bool> gone(tiles.size(), false);
  std::vector<size_t> out;
  for (size_t i = 0; i < tiles.size(); ++i)
    if (mt::is_free(tiles, gone, i)) out.push_back(i);
  return out;
}

// The toys scene with its own layout table; the game object's creation time is kept.
struct ToysEnv : MinigameEnv {
  // Shared ownership keeps the game object readable after destroy(), which the leaving test
  // depends on.
  std::shared_ptr<mt::ToysGame> g;
  // Taken just before create(), so it is the zero point for all entry times.
  double created_at = 0;

  explicit ToysEnv(uint64_t seed = 1, std::vector<mt::Layout> layouts = mt::tile_layouts_def)
      : MinigameEnv(seed) {
    audio->length_of = [](const std::string&) { return 30.0; };  // a sound plays for two frames
    runtime::globals().mivoka_settings["debug"] = true;
    auto def = minigames::minigame_def("minigame_toys");
    // Only the factory is replaced; the rest of the definition stays as registered. It repeats the
    // usual set-up so that the layout table can be put in between making the object and create().
    // It captures this, so it is valid only while this environment lives.
    def.new_game = [this, layouts](engine::Group* view, const nlohmann::json& params) {
      auto game = runtime::new_object_of<mt::ToysGame>({}, view);
      game->scene_name = "minigame_toys";
      game->tag = shell::minigame_tag("minigame_toys");
      game->params = params;
      // Must come before create(), which chooses a layout and deals the toys.
      game->layouts = layouts;
      created_at = engine::engine().now_ms();
      game->create();
      return std::static_pointer_cast<shell::MinigameGame>(game);
    };
    // This definition has to stay in force through register_minigames() below, or the scene would
    // open with the shipped layouts.
    shell::register_minigame(std::move(def));
    minigames::register_minigames();
    open("minigame_toys");
    g = game<mt::ToysGame>();
  }

  // Lets the entry end: taps are taken from then on.
  void wait_started() {
    while (!g->game_started && engine::engine().now_ms() < created_at + 5000) advance(kFrame);
  }
  // A point where the tile is the topmost one, so that a finger there reaches it.
  engine::Vec2 point_on(const mt::Block& b) const {
    // Searches from the middle of the tile's box outwards. With fy = 0.4 the two signs give
    // heights of 0.6 and 0.4 of the box, and the last round reaches 0.9 and 0.1. At each height
    // five places across are tried.
    const auto box = b.content_bounds();
    for (double fy = 0.5; fy > 0.05; fy -= 0.1)
      for (double fx : {0.5, 0.3, 0.7, 0.15, 0.85}) {
        for (double sy : {1.0, -1.0}) {
          const double x = box.x_min + fx * box.width();
          const double y = box.y_min + (0.5 + sy * (0.5 - fy)) * box.height();
          // Only the first tile in the hit list counts. If it is another one, that tile covers
          // this point and the search goes on; objects that are not tiles are passed over.
          for (auto& o : engine::input().hit_test(x, y))
            if (auto* hit = dynamic_cast<mt::Block*>(o.get())) {
              if (hit == &b) return {x, y};
              break;
            }
        }
      }
    // Records a failure but goes on, so the caller still gets a point, one at the corner of the
    // screen.
    ADD_FAILURE() << "no visible point on " << b.name;
    return {0, 0};
  }
  // Press and release come without a frame in between, so a tap takes no game time.
  void tap(const mt::Block& b, int64_t id = 0) {
    const auto p = point_on(b);
    press(p.x, p.y, id);
    release(p.x, p.y, id);
  }
  // The game's sounds playing now (each plays for two frames).
  std::multiset<std::string> sounds() const {
    // A multiset, so the same sound on two channels counts twice and a doubled sound is noticed.
    std::multiset<std::string> out;
    for (int c = 1; c <= 32; ++c) {
      auto f = audio->file_on(c);
      if (f.empty()) continue;
      // Strips the folder and the ending, so "a/mahjong_card_off.wav" becomes "mahjong_card_off".
      // Files with another prefix are left out and do not disturb the comparisons.
      auto slash = f.find_last_of('/');
      auto name = f.substr(slash == std::string::npos ? 0 : slash + 1);
      if (name.starts_with("mahjong_")) out.insert(name.substr(0, name.find('.')));
    }
    return out;
  }
  // The free tiles not taken now.
  std::vector<std::shared_ptr<mt::Block>> free_blocks() const {
    // Goes by the touchable flag that the game keeps on each tile, not by the rule function, so
    // comparing the two sides shows whether the game updates its flags.
    std::vector<std::shared_ptr<mt::Block>> out;
    for (auto& w : g->all_blocks)
      if (auto b = w.lock(); b && !b->collected && b->touchable) out.push_back(b);
    return out;
  }
  // The first tile that is still on the board but may not be taken; null when every remaining tile
  // is free.
  std::shared_ptr<mt::Block> blocked_block() const {
    for (auto& w : g->all_blocks)
      if (auto b = w.lock(); b && !b->collected && !b->touchable) return b;
    return nullptr;
  }
  // Two free tiles with one toy (the first such pair in creation order).
  std::pair<std::shared_ptr<mt::Block>, std::shared_ptr<mt::Block>> free_pair() const {
    // Both pointers are null when no pair is open, so callers check them before tapping.
    auto open = free_blocks();
    for (size_t i = 0; i < open.size(); ++i)
      for (size_t j = i + 1; j < open.size(); ++j)
        if (open[i]->id == open[j]->id) return {open[i], open[j]};
    return {};
  }
};

}  // namespace

// ---- tables and rules --------------------------------------------------------------------------

TEST(ToysRules, ShippedLayoutsAreValidAndClearable) {
  const int counts[] = {20, 24, 26};
  const size_t free_counts[] = {8, 3, 4};
  ASSERT_EQ(mt::tile_layouts_def.size(), 3u);
  for (size_t k = 0; k < mt::tile_layouts_def.size(); ++k) {
    const auto& layout = mt::tile_layouts_def[k];
    EXPECT_EQ(mt::layout_fault(layout), "") << "layout " << k + 1;
    const auto tiles = mt::tiles_of(layout);
    EXPECT_EQ(static_cast<int>(tiles.size()), counts[k]) << "layout " << k + 1;
    EXPECT_EQ(free_at_start(layout).size(), free_counts[k]) << "layout " << k + 1;
    // A fixed seed for each layout, so a deal that fails here fails again on the next run.
    engine::Random random(k + 1);
    EXPECT_TRUE(mt::deal(tiles, random)) << "layout " << k + 1;
  }
  // In layout 2 the three free tiles are those of the top floor.
  const auto tiles = mt::tiles_of(mt::tile_layouts_def[1]);
  // Everything below the top floor is blocked at the start, which the tap test uses to get exactly
  // three free tiles.
  for (size_t i : free_at_start(mt::tile_layouts_def[1])) EXPECT_EQ(tiles[i].floor, 3);
}

TEST(ToysRules, LayoutFaultsAreFound) {
  mt::Floor wide = floor_with({{4, 3}, {4, 5}});
  // Makes only the first row 14 columns long; the tiles themselves are valid, so the width alone
  // is the fault.
  wide[0].push_back(0);
  // Holds no tile at all, for the case of an empty board.
  mt::Floor big = floor_with({});
  mt::Layout crowded;
  for (int f = 0; f < 3; ++f) {
    mt::Floor fl(7, std::vector<int>(13, 0));
    // Four rows times seven columns make 28 tiles, and three floors make 84, far over the limit of
    // 34. They do not overlap, so the count is the only fault.
    for (int r = 1; r <= 7; r += 2)
      for (int c = 1; c <= 13; c += 2) fl[static_cast<size_t>(r - 1)][static_cast<size_t>(c - 1)] = 1;
    crowded.push_back(fl);  // 28 per floor
  }
  struct Case {
    const char* what;
    mt::Layout layout;
    bool valid;
  };
  // A tile takes up two rows and two columns. Two apart in either direction is therefore allowed,
  // while {4, 3} and {5, 4}, one apart in both, overlap.
  const Case cases[] = {
      {"two tiles apart", {floor_with({{4, 3}, {4, 5}})}, true},
      {"diagonal neighbours two rows apart", {floor_with({{2, 3}, {4, 4}})}, true},
      {"odd count", {floor_with({{4, 3}, {4, 5}, {4, 7}})}, false},
      {"more than 34", crowded, false},
      {"a row of 14 columns", {wide}, false},
      {"six rows", {mt::Floor(6, std::vector<int>(13, 0))}, false},
      {"overlap in one floor", {floor_with({{4, 3}, {5, 4}})}, false},
      {"no tile", {big}, false},
  };
  // Only whether a fault is reported is checked; the case name says which one is meant, not the
  // wording of the message.
  for (const auto& c : cases) EXPECT_EQ(mt::layout_fault(c.layout).empty(), c.valid) << c.what;
}

TEST(ToysRules, FreeTileRule) {
  struct Case {
    const char* what;
    mt::Layout layout;
    int row, column;  // on the bottom floor
    bool free;
  };
  // A tile is blocked from the sides only when both have a neighbour exactly two columns away, in
  // the same row or the next one; a neighbour two rows off, such as {6, 5} beside {4, 3}, does not
  // count. From above it is blocked by any tile less than two rows and two columns away, however
  // many floors up.
  const Case cases[] = {
      {"column 1 is open on its left", {floor_with({{4, 1}, {4, 3}})}, 4, 1, true},
      {"column 13 is open on its right", {floor_with({{4, 11}, {4, 13}})}, 4, 13, true},
      {"both sides two columns away", {floor_with({{4, 1}, {4, 3}, {4, 5}})}, 4, 3, false},
      {"sides in the rows next to it", {floor_with({{3, 1}, {4, 3}, {5, 5}})}, 4, 3, false},
      {"one side in the next row only", {floor_with({{3, 1}, {4, 3}, {6, 5}})}, 4, 3, true},
      {"one column away never blocks", {floor_with({{2, 2}, {4, 3}, {6, 4}})}, 4, 3, true},
      {"a tile on top", {floor_with({{4, 3}}), floor_with({{5, 4}})}, 4, 3, false},
      {"a tile two columns off on top", {floor_with({{4, 3}}), floor_with({{4, 5}})}, 4, 3, true},
      {"a tile two floors up", {floor_with({{4, 3}}), floor_with({}), floor_with({{3, 2}})}, 4, 3,
       false},
  };
  for (const auto& c : cases) {
    const auto tiles = mt::tiles_of(c.layout);
    std::vector<bool> gone(tiles.size(), false);
    // Stays at the size when the table names a place without a tile, and the assertion below then
    // stops the test before a bad index is used.
    size_t at = tiles.size();
    for (size_t i = 0; i < tiles.size(); ++i)
      if (tiles[i].floor == 1 && tiles[i].row == c.row && tiles[i].column == c.column) at = i;
    ASSERT_LT(at, tiles.size()) << c.what;
    EXPECT_EQ(mt::is_free(tiles, gone, at), c.free) << c.what;
    // Taking every other tile always frees it.
    std::vector<bool> rest(tiles.size(), true);
    // Leaves just the tile itself on the board, with nothing beside or above it.
    rest[at] = false;
    EXPECT_TRUE(mt::is_free(tiles, rest, at)) << c.what;
  }
  // Geometry about the centre: the bottom floor's corners and a second floor's offset.
  EXPECT_DOUBLE_EQ(mt::tile_x({1, 1, 1}), -181.5);
  // The order is floor, row, column, so this is the last row and column of the bottom floor.
  EXPECT_DOUBLE_EQ(mt::tile_y({1, 7, 13}), 108);
  EXPECT_DOUBLE_EQ(mt::tile_x({2, 3, 4}), -99.25);
  EXPECT_DOUBLE_EQ(mt::tile_y({2, 3, 4}), -45.5);
}

TEST(ToysRules, EveryDealHasDistinctPairsAndEveryPlayClearsTheBoard) {
  for (size_t k = 0; k < mt::tile_layouts_def.size(); ++k) {
    const auto tiles = mt::tiles_of(mt::tile_layouts_def[k]);
    for (uint64_t seed = 1; seed <= 200; ++seed) {
      // Each pair of layout and seed gets a stream of its own, because k stays far below the
      // factor 7919.
      engine::Random random(seed * 7919 + k);
      auto toys = mt::deal(tiles, random);
      ASSERT_TRUE(toys) << "layout " << k + 1 << " seed " << seed;
      std::map<int, int> per_toy;
      // Exactly two of each toy, not four, so a selected tile has a single partner. With 17 toys
      // that makes at most 34 tiles, the limit the layout check sets.
      for (int t : *toys) ++per_toy[t];
      for (auto [toy, n] : per_toy) {
        EXPECT_TRUE(toy >= 1 && toy <= 17) << toy;
        EXPECT_EQ(n, 2) << "layout " << k + 1 << " seed " << seed << " toy " << toy;
      }
      // A random legal play: any free pair of one toy, until nothing is left.
      std::vector<bool> gone(tiles.size(), false);
      // Every round takes one pair. The tile counts are even, so left reaches 0 exactly.
      for (size_t left = tiles.size(); left > 0; left -= 2) {
        // All the moves open to a player now: both tiles still there, of one toy, and both free.
        std::vector<std::pair<size_t, size_t>> pairs;
        for (size_t i = 0; i < tiles.size(); ++i)
          for (size_t j = i + 1; j < tiles.size(); ++j)
            if (!gone[i] && !gone[j] && (*toys)[i] == (*toys)[j] && mt::is_free(tiles, gone, i) &&
                mt::is_free(tiles, gone, j))
              pairs.emplace_back(i, j);
        // No move while tiles remain would be a dead end. The pick is random and does not follow
        // the order of the deal, so the deal has to stay solvable in any order of play.
        ASSERT_FALSE(pairs.empty()) << "dead end: layout " << k + 1 << " seed " << seed;
        auto [i, j] = pairs[static_cast<size_t>(random.range(0, static_cast<int64_t>(pairs.size()) - 1))];
        gone[i] = gone[j] = true;
      }
    }
  }
}

TEST(ToysRules, UnclearableLayoutIsSetAsideWithoutHanging) {
  // One tile under another: only one is ever free, so no attempt can deal the pair.
  const mt::Layout stuck = {floor_with({{4, 5}}), floor_with({{4, 5}})};
  // The form is valid, two tiles that do not overlap within a floor, so the layout check lets it
  // pass and only the deal can find that it has no solution.
  EXPECT_EQ(mt::layout_fault(stuck), "");
  engine::Random random(3);
  // Has to give up and return nothing after a limited number of tries; an endless retry would hang
  // the scene.
  EXPECT_FALSE(mt::deal(mt::tiles_of(stuck), random));

  bool logged = false;
  for (uint64_t seed = 1; seed <= 6; ++seed) {
    ToysEnv env(seed, {stuck, mt::tile_layouts_def[0]});
    ASSERT_TRUE(env.g);
    // Counts from 1, so 2 is the shipped layout placed second in this table. It must be the result
    // whichever layout is drawn first.
    EXPECT_EQ(env.g->layout_index, 2) << seed;
    EXPECT_EQ(env.g->block_count, 20) << seed;
    EXPECT_EQ(static_cast<int>(env.g->all_blocks.size()), 20) << seed;
    // The message appears only when the stuck layout is drawn before the good one, which depends
    // on the seed, so one of the six runs is enough.
    logged = logged || env.logged("LAYOUT 1 CANNOT BE CLEARED");
  }
  EXPECT_TRUE(logged);
  // With nothing clearable the scene still opens, empty, and can be left.
  ToysEnv env(1, {stuck});
  ASSERT_TRUE(env.g);
  // With no tiles the scene must still open without failing.
  EXPECT_EQ(env.g->block_count, 0);
  EXPECT_TRUE(env.logged("NO LAYOUT CAN BE CLEARED"));
}

// ---- the scene ---------------------------------------------------------------------------------

TEST(Toys, SetUpLaysOutTheTilesAndTheyEnterAlongTheDiagonals) {
  // The moment play starts for each layout, in ms after the game object is created.
  const double starts[] = {1750, 2150, 2250};
  for (int k = 1; k <= 3; ++k) {
    // A table with one entry, so the random choice can only be layout k.
    ToysEnv env(1, {mt::tile_layouts_def[static_cast<size_t>(k - 1)]});
    auto& g = *env.g;
    EXPECT_EQ(g.tag, "MINIGAME_TOYS");
    EXPECT_LT(g.layer("back")->index(), g.layer("front")->index());
    EXPECT_LT(g.layer("front")->index(), g.layer("interface")->index());
    // The front layer sits in the middle of the 480 x 320 screen, and tile positions are relative
    // to it.
    EXPECT_DOUBLE_EQ(g.layer("front")->x(), 240);
    EXPECT_DOUBLE_EQ(g.layer("front")->y(), 160);
    EXPECT_TRUE(env.logged("CREATED LEVEL WITH " + std::to_string(g.block_count) + " BLOCKS"));
    EXPECT_TRUE(env.logged("TOYS PLACED"));
    EXPECT_FALSE(g.timers.count("hint_timer"));
    // Every tile has its toy and the overlays hidden; the free list matches the rule.
    for (auto& w : g.all_blocks) {
      auto b = w.lock();
      ASSERT_TRUE(b && b->id);
      EXPECT_TRUE(b->item("toy"));
      EXPECT_DOUBLE_EQ(b->item("bg_blocked")->alpha(), 0);
      EXPECT_DOUBLE_EQ(b->item("bg_active")->alpha(), 0);
    }
    // The game's own list of free tiles must agree with the flags on the tiles.
    EXPECT_EQ(g.possible_blocks.size(), env.free_blocks().size());
    // Drawing order is the entry order: floor by floor, anti-diagonal then column.
    auto front = g.layer("front");
    // Collects the tiles in child order, which is the order they are drawn in; other children of
    // the layer are skipped.
    std::vector<const mt::Block*> drawn;
    for (auto& child : front->children())
      if (auto* b = dynamic_cast<const mt::Block*>(child.get())) drawn.push_back(b);
    ASSERT_EQ(static_cast<int>(drawn.size()), g.block_count);
    for (size_t i = 1; i < drawn.size(); ++i) {
      // Neighbours in the list are compared by floor, then by row plus column, then by column. Row
      // 3 column 1 and row 1 column 3 both give 4, so the one in column 1 comes first.
      const auto& p = drawn[i - 1]->pos;
      const auto& q = drawn[i]->pos;
      EXPECT_TRUE(p.floor < q.floor ||
                  (p.floor == q.floor && (p.row + p.column < q.row + q.column ||
                                          (p.row + p.column == q.row + q.column && p.column < q.column))))
          << k << " at " << i;
    }
    // The start of play.
    const double start = env.created_at + starts[k - 1];
    while (engine::engine().now_ms() < start - 20) env.advance(kFrame);
    // The loop before this stops on the first frame at or after start - 20, so by no later than
    // about 3 ms before the start. The 40 ms that follow lead at least 20 ms past it, which pins
    // the start to a narrow window.
    EXPECT_FALSE(g.game_started) << k;
    env.advance(40);
    EXPECT_TRUE(g.game_started) << k;
    // Every tile has arrived in its place.
    for (auto& w : g.all_blocks) {
      auto b = w.lock();
      EXPECT_DOUBLE_EQ(b->alpha(), 1);
      EXPECT_NEAR(b->x(), mt::tile_x(b->pos), 1e-9);
      EXPECT_NEAR(b->y(), mt::tile_y(b->pos), 1e-9);
      EXPECT_DOUBLE_EQ(b->x_scale(), 1);
    }
  }
}

TEST(Toys, TapsSelectMoveShadeAndPair) {
  ToysEnv env(4, {mt::tile_layouts_def[1]});
  auto& g = *env.g;
  // Three free tiles on top, two of them one pair (the first pair is dealt on them).
  auto [p1, p2] = env.free_pair();
  ASSERT_TRUE(p1 && p2);
  // The third free tile. Each toy appears on just two tiles, so it cannot match the pair.
  std::shared_ptr<mt::Block> other;
  for (auto& b : env.free_blocks())
    if (b != p1 && b != p2) other = b;
  ASSERT_TRUE(other);
  ASSERT_NE(other->id, p1->id);
  auto blocked = env.blocked_block();
  ASSERT_TRUE(blocked);

  // During the entry a tap does nothing.
  env.advance(500);
  env.advance(kFrame);
  // The tile's final place on the screen, worked out from its grid position because the tile may
  // still be on its way there.
  const double px = 240 + mt::tile_x(p1->pos), py = 160 + mt::tile_y(p1->pos);
  // Taken as the basis for comparison because the board need not be silent: the ignored tap must
  // add nothing to it.
  auto before = env.sounds();  // tiles arriving play their chime
  env.press(px, py);
  env.release(px, py);
  EXPECT_EQ(env.sounds(), before);
  EXPECT_FALSE(g.blocked_shown);
  EXPECT_FALSE(g.last_toy.lock());
  env.wait_started();
  // Two more frames let the last arrival sounds end, so that each step below hears only its own.
  env.advance(kFrame * 2);

  struct Step {
    const char* what;
    std::shared_ptr<mt::Block> tile;
    const char* sound;
    std::shared_ptr<mt::Block> selected;  // afterwards
    bool shaded;
  };
  // The steps build on one another, so their order matters: each one starts from the selection and
  // shading the step before left behind.
  const Step steps[] = {
      {"free tile selects", p1, "mahjong_card_glow", p1, false},
      {"same tile deselects", p1, "mahjong_card_off", nullptr, false},
      {"select another toy", other, "mahjong_card_glow", other, false},
      {"another toy moves the selection", p1, "mahjong_card_glow", p1, false},
      {"blocked tile buzzes, keeps the selection", blocked, "mahjong_wrong_card", p1, true},
      {"again: only the sound", blocked, "mahjong_wrong_card", p1, true},
  };
  for (const auto& s : steps) {
    env.tap(*s.tile);
    // Compares the whole set, so a missing sound, an extra one or the same one twice all fail.
    EXPECT_EQ(env.sounds(), std::multiset<std::string>{s.sound}) << s.what;
    EXPECT_EQ(g.last_toy.lock(), s.selected) << s.what;
    EXPECT_EQ(g.blocked_shown, s.shaded) << s.what;
    // Gives the overlays time to finish fading before their alpha is read, and the step's sound
    // time to end before the next tap.
    env.advance(200);
    for (auto& b : {p1, p2, other})
      EXPECT_DOUBLE_EQ(b->item("bg_active")->alpha(), b == s.selected ? 1 : 0) << s.what;
    EXPECT_DOUBLE_EQ(blocked->item("bg_blocked")->alpha(), s.shaded ? 1 : 0) << s.what;
    EXPECT_DOUBLE_EQ(p1->item("bg_blocked")->alpha(), 0) << s.what;  // free tiles never shade
  }

  // The pair: both stay lit, stars burst, and the pause swallows every tap.
  env.tap(*p2);
  EXPECT_EQ(env.sounds(), (std::multiset<std::string>{"mahjong_card_glow", "mahjong_card_particle"}));
  // Making a pair also takes the shading off again.
  EXPECT_FALSE(g.blocked_shown);
  // The game is marked as not started during the pause, the same state as in the entry, and that
  // is why taps are ignored in both.
  EXPECT_FALSE(g.game_started);
  auto& particles = runtime::lib_particles::package();
  EXPECT_TRUE(particles.is_active("E_STARS"));
  EXPECT_TRUE(particles.is_active("E_STARS_COPY"));
  EXPECT_EQ(particles.get_emitter("E_STARS")->parent(), g.layer("front").get());
  // One burst for each tile: the first emitter at the tile tapped last, the copy at the one
  // selected before.
  EXPECT_DOUBLE_EQ(particles.get_emitter("E_STARS")->x(), p2->x());
  EXPECT_DOUBLE_EQ(particles.get_emitter("E_STARS_COPY")->x(), p1->x());
  env.advance(kFrame);
  // Read again after a frame, since the pair's own sounds may still be playing; the two taps must
  // not change the set.
  before = env.sounds();
  env.tap(*other);
  env.tap(*blocked);
  EXPECT_EQ(env.sounds(), before);
  EXPECT_FALSE(g.blocked_shown);
  // The selection is kept until the pair is taken away, so a tap in the pause cannot replace it.
  EXPECT_EQ(g.last_toy.lock(), p1);
  // With the frame before it this makes about 497 ms, just short of the half second after which
  // the pair goes.
  env.advance(480);
  EXPECT_FALSE(p1->collected);
  // Allows up to five more frames, so the test does not depend on the exact frame in which the
  // timer fires.
  for (int i = 0; i < 5 && !p1->collected; ++i) env.advance(kFrame);
  EXPECT_TRUE(p1->collected && p2->collected);
  EXPECT_TRUE(env.sounds().count("mahjong_find_pair"));
  EXPECT_EQ(g.collected_count, 2);
  EXPECT_TRUE(g.game_started);
  EXPECT_FALSE(g.last_toy.lock());
  env.advance(200);
  EXPECT_DOUBLE_EQ(p1->alpha(), 0);
  // Taking the top floor frees tiles beneath it.
  EXPECT_GT(env.free_blocks().size(), 1u);
  // The game's list has to be rebuilt after each pair, since taking tiles opens others.
  EXPECT_EQ(g.possible_blocks.size(), env.free_blocks().size());
}

TEST(Toys, PlayedToTheEndItCompletesOnceAndReturnsToTheHub) {
  for (int k = 1; k <= 3; ++k) {
    ToysEnv env(static_cast<uint64_t>(10 + k), {mt::tile_layouts_def[static_cast<size_t>(k - 1)]});
    auto& g = *env.g;
    env.wait_started();
    EXPECT_TRUE(engine::input().multitouch());
    // Only the first pair of each layout uses two fingers; the rest are ordinary taps.
    bool two_fingers = true;
    while (g.collected_count < g.block_count) {
      auto [a, b] = env.free_pair();
      ASSERT_TRUE(a && b) << "dead end in layout " << k;
      if (two_fingers) {
        // Two fingers on the two tiles of a pair in one frame make the pair.
        const auto pa = env.point_on(*a), pb = env.point_on(*b);
        // Both fingers are down before either is lifted, and their different ids keep the touches
        // apart.
        env.press(pa.x, pa.y, 1);
        env.press(pb.x, pb.y, 2);
        env.release(pa.x, pa.y, 1);
        env.release(pb.x, pb.y, 2);
        two_fingers = false;
      } else {
        env.tap(*a);
        env.tap(*b);
      }
      // The pause after a pair clears this flag, so a false value here shows that the two taps
      // were accepted as a pair.
      EXPECT_FALSE(g.game_started) << "no pair in layout " << k;
      const int before = g.collected_count;
      // Checks at 490 ms and at 520 ms stand on either side of the half-second pause. The game
      // must not count as complete in the pause after the last pair, only once that pair has been
      // taken.
      env.advance(490);
      EXPECT_FALSE(g.completed());
      env.advance(30);
      ASSERT_EQ(g.collected_count, before + 2) << k;
      // Lets the taken tiles fade out before the next points are searched for.
      env.advance(200);
    }
    EXPECT_TRUE(g.completed());
    EXPECT_EQ(g.success, true);
    // Counts the lines, because a plain search would not notice a second completion.
    int finished = 0;
    for (auto& line : env.log) finished += line.find("TOYS MINIGAME FINISHED") != std::string::npos;
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(g.item("ending_screen"));
    env.advance(3000);
    EXPECT_TRUE(env.finish_to_hub()) << k;
    EXPECT_FALSE(engine::input().multitouch());
  }
}

TEST(Toys, LeavingCancelsTheEntryAndAPendingPairAndRemovesTheStars) {
  {
    // During the entry: no tween or arrival sound outlives the game.
    ToysEnv env(2);
    // Well inside the entry, whose shortest length is 1750 ms, so tiles are still on their way.
    env.advance(300);
    env.g->destroy();
    // A sound that was already playing may run out first; it lasts only 30 ms.
    env.advance(100);
    // 200 frames are about 3.3 s, longer than the longest entry, so an arrival left scheduled
    // would be heard here.
    for (int i = 0; i < 200; ++i) {
      env.advance(kFrame);
      ASSERT_TRUE(env.sounds().empty());
    }
  }
  ToysEnv env(2);
  auto& g = *env.g;
  env.wait_started();
  auto [a, b] = env.free_pair();
  env.tap(*a);
  env.tap(*b);
  // Makes sure the pair is pending; otherwise the rest would check nothing.
  ASSERT_FALSE(g.game_started);
  auto& particles = runtime::lib_particles::package();
  ASSERT_TRUE(particles.get_emitter("E_STARS"));
  g.destroy();
  EXPECT_FALSE(particles.get_emitter("E_STARS"));
  EXPECT_FALSE(particles.get_emitter("E_STARS_COPY"));
  // Twice the length of the pause, so the pair's timer would have fired by now had it not been
  // cancelled.
  env.advance(1000);
  // The tile and the game object are still held by the test, so their fields can be read after the
  // teardown.
  EXPECT_FALSE(a->collected);
  EXPECT_EQ(g.collected_count, 0);
  EXPECT_TRUE(env.sounds().empty());
}

// A picture for a person: mid-game with one tile selected and the shading on.
TEST(Toys, Pictures) {
  ToysEnv env(5, {mt::tile_layouts_def[2]});
  minigame_test::Shots shots;
  // Checked before any play, so a machine that cannot draw skips the test and does not fail it.
  if (!shots.ok()) GTEST_SKIP() << "no GL ES context here";
  auto& g = *env.g;
  env.wait_started();
  for (int k = 0; k < 3; ++k) {
    auto [a, b] = env.free_pair();
    ASSERT_TRUE(a && b);
    env.tap(*a);
    env.tap(*b);
    // Covers the half-second pause and the fade of the pair before the next one is looked for.
    env.advance(720);
  }
  // The selection comes first: a blocked tile turns the shading on and leaves the selection as it
  // is, so both show in the picture.
  env.tap(*env.free_blocks().front());
  env.tap(*env.blocked_block());
  env.advance(300);
  ASSERT_TRUE(g.blocked_shown && g.last_toy.lock());
  EXPECT_TRUE(shots.take("minigame_toys"));
}
