// The cake sorting game: its rules over every start layout, drops driven by real touches, the
// busy flight, the completion at the solving release and a visit that leaves no crumbs behind.
#include "minigames/minigame_cakes.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>
#include <string>

#include "engine/display/display.h"
#include "engine/particles/particles.h"
#include "minigame_env.h"
#include "minigames/minigames.h"

namespace mc = minigames::minigame_cakes;
using minigame_test::MinigameEnv;

namespace {

// Builds a position's map key: one character per cake from bottom to top, then a bar after each
// stand. Stands count in order, so the same stacks on other stands make another key.
std::string key_of(const mc::Stacks& s) {
  std::string k;
  for (const auto& stack : s) {
    // Colour 1 size 4 gives '0' + 14, which is '>'. Colours 1 to 3 with one-digit sizes stay
    // distinct and below the bar's code, so a cake can't be mistaken for a stand's end.
    for (const auto& c : stack) k += static_cast<char>('0' + c.color * 10 + c.size);
    k += '|';
  }
  return k;
}

struct Move {
  int from, to;  // stands 1 to 4
};

// Every position one move away: the run of a stand put on another stand that accepts it.
std::vector<std::pair<Move, mc::Stacks>> moves_from(const mc::Stacks& s) {
  std::vector<std::pair<Move, mc::Stacks>> out;
  for (size_t a = 0; a < 4; ++a) {
    const size_t n = mc::run_length(s[a]);
    // An empty stand has a run of 0; without this skip, first would be the end iterator and
    // reading it below would be undefined.
    if (n == 0) continue;
    const auto first = s[a].end() - static_cast<std::ptrdiff_t>(n);
    for (size_t b = 0; b < 4; ++b) {
      // The run's lowest cake alone decides, as it is the one that touches the other stand's top.
      if (b == a || !mc::accepts(s[b], *first)) continue;
      // The move is made on a copy. s stays unchanged, so first and s[a].end() remain valid for
      // the insert and for the next target stand.
      mc::Stacks next = s;
      next[b].insert(next[b].end(), first, s[a].end());
      next[a].resize(s[a].size() - n);
      out.push_back({{static_cast<int>(a) + 1, static_cast<int>(b) + 1}, std::move(next)});
    }
  }
  return out;
}

// The fewest moves from a position to a sorted one (breadth-first).
std::vector<Move> shortest_solution(const mc::Stacks& start) {
  // Maps each position's key to the key it was reached from and the move that led there. The start
  // gets an empty key, which ends the walk back; a real key has bars and is never empty.
  std::map<std::string, std::pair<std::string, Move>> came_from{{key_of(start), {"", {0, 0}}}};
  std::deque<mc::Stacks> queue{start};
  while (!queue.empty()) {
    auto s = queue.front();
    queue.pop_front();
    // Positions leave the queue in order of distance, so the first sorted one taken out is at the
    // fewest moves.
    if (mc::is_sorted(s)) {
      std::vector<Move> path;
      // Walks from the sorted position back to the start, putting each move in front so that the
      // path reads forward. A start that is already sorted gives an empty path.
      for (auto k = key_of(s); !came_from[k].first.empty(); k = came_from[k].first)
        path.insert(path.begin(), came_from[k].second);
      return path;
    }
    // emplace refuses a key that is already known. This keeps the first and shortest way to each
    // position and makes the search end.
    for (auto& [move, next] : moves_from(s))
      if (came_from.emplace(key_of(next), std::pair{key_of(s), move}).second)
        queue.push_back(std::move(next));
  }
  return {};
}

// A board of the given start layout (the random source is seeded until it draws that one).
std::shared_ptr<mc::CakesBoard> board_with_layout(int layout, std::function<void()> callback) {
  for (uint64_t seed = 1; seed < 2000; ++seed) {
    engine::engine().random().seed(seed);
    mc::CakesBoardParams p;
    p.group = &engine::stage().root();
    p.callback = callback;
    auto board = mc::new_cakes_board(p);
    if (board->layout == layout) return board;
    // Each try builds its board in the stage's root, so one with the wrong layout is taken down
    // before the next is made.
    board->destroy();
  }
  return nullptr;
}

// Presses on stand `from` (off its centre by `offset`), carries the run and lets go at x + offset.
void drag_run(MinigameEnv& env, const mc::CakesBoard& board, int from, double x,
              double offset = 10) {
  // Press and release are shifted by the same offset, so the finger travels exactly x minus the
  // stand's x. The run keeps its distance to the finger and ends centred on x, not on the finger.
  env.drag(board.stand_x(from) + offset, 200, x + offset, 150);
}

bool lift_sound_playing(const MinigameEnv& env) {
  for (int c = 1; c <= 32; ++c)
    if (env.audio->file_on(c).find("hanoi_lift") != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(CakesRules, EveryLayoutIsSolvableFromEveryPositionItCanReach) {
  // Entry l belongs to layout l + 1. It is read for each layout, so a new layout needs its count
  // added here.
  const size_t fewest[] = {6, 6, 8, 8, 11, 14, 13, 11, 13, 9};
  for (size_t l = 0; l < mc::cake_layouts_def.size(); ++l) {
    const auto& start = mc::cake_layouts_def[l];
    // Forward: every reachable position, its distance and its successors.
    std::map<std::string, size_t> distance{{key_of(start), 0}};
    std::map<std::string, std::vector<std::string>> predecessors;
    std::deque<mc::Stacks> queue{start};
    std::vector<std::string> sorted;
    while (!queue.empty()) {
      auto s = queue.front();
      queue.pop_front();
      const auto k = key_of(s);
      if (mc::is_sorted(s)) sorted.push_back(k);
      for (auto& [move, next] : moves_from(s)) {
        const auto nk = key_of(next);
        // Recorded for known positions too: the backward search needs each way into a position,
        // not just the first one found.
        predecessors[nk].push_back(k);
        if (distance.emplace(nk, distance[k] + 1).second) queue.push_back(std::move(next));
      }
    }
    ASSERT_FALSE(sorted.empty()) << "layout " << l + 1;
    // The assertion above guarantees at least one sorted position, so this start value is always
    // replaced.
    size_t best = SIZE_MAX;
    for (const auto& k : sorted) best = std::min(best, distance[k]);
    EXPECT_EQ(best, fewest[l]) << "layout " << l + 1;
    // Backward from the sorted positions: every reachable position must lead to one.
    std::set<std::string> solvable(sorted.begin(), sorted.end());
    std::deque<std::string> back(sorted.begin(), sorted.end());
    while (!back.empty()) {
      auto k = back.front();
      back.pop_front();
      for (const auto& p : predecessors[k])
        if (solvable.insert(p).second) back.push_back(p);
    }
    // The backward search meets only positions found going forward, so equal counts mean equal
    // sets. A smaller count means some reachable position has no way to a sorted one.
    EXPECT_EQ(solvable.size(), distance.size()) << "layout " << l + 1 << ": dead ends";
  }
}

TEST(CakesRules, RunLengthFollowsExactOneStepDescentOfOneColour) {
  struct Case {
    const char* what;
    mc::Stack stack;
    size_t run;
  };
  // Cakes are written colour, size from the bottom up. In the last case 2/3 sits one step under
  // 2/4 in size, and the other colour below stops the count at 2.
  const Case cases[] = {
      {"empty", {}, 0},
      {"4, 3, 2 one colour", {{1, 4}, {1, 3}, {1, 2}}, 3},
      {"4, 2: a gap ends it", {{1, 4}, {1, 2}}, 1},
      {"colour 1 over colour 2 one larger", {{2, 3}, {1, 2}}, 1},
      {"only the top's run of a longer stack", {{1, 1}, {2, 4}, {2, 3}}, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(mc::run_length(c.stack), c.run) << c.what;
}

TEST(CakesBoard, ReleasesLandWhereTheRulesSay) {
  // Layout 1: 2/1 1/3 | 2/4 2/2 | 1/4 1/2 | 2/3 1/1; layout 6: - | ... 1/1 | ... 2/1 | -.
  enum At { Stand, Midway12 };
  struct Case {
    const char* what;
    int layout, from;
    At at;
    int over;   // the stand released over (At Stand)
    int lands;  // where the run comes to rest
  };
  // Each case moves a single cake. Accepting is looser than forming a run: 1/1 may land on 1/3,
  // though the two would not lift together. In the midway case only stand 1 accepts 1/1; stand 2
  // has 2/2 on top, so choosing it would send the cake back to stand 4.
  const Case cases[] = {
      {"empty stand takes it", 6, 2, Stand, 1, 1},
      {"same colour one size larger", 1, 4, Stand, 3, 3},
      {"same colour two sizes larger", 1, 4, Stand, 1, 1},
      {"smaller same colour: back", 1, 1, Stand, 3, 1},
      {"other colour: back", 1, 1, Stand, 2, 1},
      {"exactly midway: the lower stand", 1, 4, Midway12, 0, 1},
      {"over its own stand: back there", 1, 3, Stand, 3, 3},
  };
  for (const auto& c : cases) {
    MinigameEnv env;
    int solved = 0;
    auto board = board_with_layout(c.layout, [&] { ++solved; });
    ASSERT_TRUE(board) << c.what;
    const auto before = board->specs();
    const auto moved = before[c.from - 1].back();
    const double x = c.at == Stand ? board->stand_x(c.over)
                                   : (board->stand_x(1) + board->stand_x(2)) / 2;
    if (c.at == Midway12) {
      // Compared exactly on purpose: with any rounding difference one stand would be nearer, and
      // the case would no longer test a tie.
      ASSERT_EQ(x - board->stand_x(1), board->stand_x(2) - x) << "not an exact tie";
    }
    drag_run(env, *board, c.from, x);
    EXPECT_TRUE(board->busy) << c.what;
    env.advance(1500);
    EXPECT_FALSE(board->busy) << c.what;

    auto after = board->specs();
    ASSERT_FALSE(after[c.lands - 1].empty()) << c.what;
    EXPECT_EQ(after[c.lands - 1].back(), moved) << c.what;
    // The stand gains one cake, or keeps its count when the cake comes back to where it started.
    EXPECT_EQ(after[c.lands - 1].size(),
              before[c.lands - 1].size() + (c.lands == c.from ? 0 : 1))
        << c.what;
    auto cake = board->stacks[c.lands - 1].back().lock();
    auto below = board->stacks[c.lands - 1].size() > 1
                     ? board->stacks[c.lands - 1][board->stacks[c.lands - 1].size() - 2].lock()
                     : nullptr;
    EXPECT_DOUBLE_EQ(cake->x(), board->stand_x(c.lands)) << c.what;
    EXPECT_NEAR(cake->y(), mc::stack_y(*cake, below.get(), 276), 1e-9) << c.what;
    EXPECT_TRUE(cake->on) << c.what;
    // The landing burst its crumbs at the stand it came to rest on.
    auto crumbs = engine::particles::find_emitter("E_cake_" + std::to_string(cake->image_id) + "_1");
    ASSERT_TRUE(crumbs) << c.what;
    EXPECT_DOUBLE_EQ(crumbs->x(), board->stand_x(c.lands)) << c.what;
    EXPECT_EQ(solved, 0) << c.what;
    board->destroy();
  }
}

TEST(CakesBoard, PressesWhileARunFliesAreNotTakenAndWorkAfterTheLastLanding) {
  MinigameEnv env;
  auto board = board_with_layout(6, nullptr);  // - | 1/3 3/4 3/2 2/3 2/2 1/1 | ... | -
  ASSERT_TRUE(board);
  int unconsumed = 0;
  // Returning false only counts the press without taking it. The count stays at 0 while a stand
  // takes the touch, which shows whether the board let a press through.
  engine::input().add_stage_listener([&](const engine::TouchEvent& e) {
    if (e.phase == engine::TouchPhase::Began) ++unconsumed;
    return false;
  });
  // Steps of one frame are fine enough to stop between the two landings, which are 100 ms apart.
  const auto frame = [&] { env.advance(1000.0 / 60); };

  // An empty stand takes the press and does nothing: no lift, no sound.
  env.press(board->stand_x(1), 200);
  EXPECT_EQ(unconsumed, 0);
  EXPECT_TRUE(board->carried(1).empty());
  EXPECT_FALSE(lift_sound_playing(env));
  env.release(board->stand_x(1), 200);

  // 1/1 to the empty stand 1 frees the run 2/3 2/2 on stand 2, which then goes to stand 4.
  drag_run(env, *board, 2, board->stand_x(1));
  env.advance(1500);
  env.press(board->stand_x(2), 200);
  const auto run = board->carried(2);
  ASSERT_EQ(run.size(), 2u);
  env.move(board->stand_x(4), 200);
  env.release(board->stand_x(4), 200);
  ASSERT_TRUE(board->busy);

  // The limit of 200 frames, about 3.3 seconds, keeps a flight that never ends from hanging the
  // test.
  for (int i = 0; i < 200 && run[0]->transition.active(); ++i) frame();
  ASSERT_TRUE(run[1]->transition.active()) << "the upper cake lands 100 ms later";
  env.press(board->stand_x(3), 200);
  EXPECT_EQ(unconsumed, 1) << "a press while the run flies passes on";
  EXPECT_TRUE(board->carried(3).empty());
  env.release(board->stand_x(3), 200);

  for (int i = 0; i < 200 && run[1]->transition.active(); ++i) frame();
  env.press(board->stand_x(3), 200);
  EXPECT_EQ(unconsumed, 1);
  EXPECT_EQ(board->carried(3).size(), 1u);
  EXPECT_TRUE(lift_sound_playing(env));
  env.release(board->stand_x(3), 200);
  board->destroy();
}

TEST(CakesBoard, ALiftCarriesTheRunOnTheCarryLineAndFollowsTheFingerSideways) {
  MinigameEnv env;
  auto board = board_with_layout(4, nullptr);  // stand 4: 1/4 2/3 2/2 1/1
  ASSERT_TRUE(board);
  env.press(board->stand_x(4) - 15, 200);
  auto run = board->carried(4);
  ASSERT_EQ(run.size(), 1u);  // 1/1 over 2/2: another colour
  env.advance(400);
  EXPECT_NEAR(run[0]->y(), mc::stack_y(*run[0], nullptr, 100), 1e-9);
  EXPECT_FALSE(run[0]->on);
  env.move(board->stand_x(4) - 75, 120);
  // Pressed 15 left of the centre and moved to 75 left, the finger has travelled 60, and so has
  // the cake.
  EXPECT_DOUBLE_EQ(run[0]->x(), board->stand_x(4) - 60);
  EXPECT_NEAR(run[0]->y(), mc::stack_y(*run[0], nullptr, 100), 1e-9) << "only x follows";
  // Far past the edge the run stays on the screen.
  env.move(700, 120);
  // The right edge at 480 less half the cake's scaled width: its side touches the edge, not its
  // centre.
  EXPECT_DOUBLE_EQ(run[0]->x(), 480 - 105 * run[0]->scale() / 2);
  env.release(700, 120);
  env.advance(1500);
  EXPECT_EQ(board->specs()[3].size(), 4u) << "back on its own stand";
  board->destroy();
}

TEST(CakesGame, ADrawnBoardFollowsItsLayoutWithOneDistinctLookPerColour) {
  std::set<int> layouts_seen;
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    MinigameEnv env(seed);
    minigames::register_minigames();
    env.open("minigame_cakes");
    auto game = env.game<mc::CakesGame>();
    ASSERT_TRUE(game);
    EXPECT_TRUE(game->enabled);
    EXPECT_EQ(game->tag, "MINIGAME_CAKES");
    auto ui = game->interface();
    ASSERT_TRUE(ui);
    EXPECT_TRUE(ui->button("button_back")->is_visible());
    EXPECT_FALSE(ui->button("button_home")->is_visible());
    auto board = game->board();
    ASSERT_TRUE(board);
    layouts_seen.insert(board->layout);
    EXPECT_EQ(board->specs(), mc::cake_layouts_def[board->layout - 1]) << "seed " << seed;
    std::set<int> looks;
    for (int c = 1; c <= 3; ++c) looks.insert(board->looks[c - 1]);
    EXPECT_EQ(looks.size(), 3u);
    for (int i = 1; i <= 4; ++i) {
      // Stacks run from the bottom up, so this starts as null for the lowest cake and then holds
      // the one just checked.
      std::shared_ptr<mc::Cake> below;
      for (const auto& w : board->stacks[i - 1]) {
        auto cake = w.lock();
        ASSERT_TRUE(cake);
        EXPECT_EQ(cake->image_id, board->looks[cake->color - 1]);
        EXPECT_DOUBLE_EQ(cake->x(), board->stand_x(i));
        EXPECT_NEAR(cake->y(), mc::stack_y(*cake, below.get(), 276), 1e-9);
        below = cake;
      }
    }
  }
  // Twelve seeds must give at least four different layouts, so a draw stuck on one layout fails
  // here.
  EXPECT_GT(layouts_seen.size(), 3u);
}

TEST(CakesGame, TheSolvingReleaseCompletesBeforeTheCakesLandAndTheVisitLeavesNoCrumbs) {
  for (uint64_t seed : {3, 8}) {
    MinigameEnv env(seed);
    minigame_test::Shots shots;  // pictures of the first board only
    minigames::register_minigames();
    env.open("minigame_cakes");
    auto game = env.game<mc::CakesGame>();
    ASSERT_TRUE(game);
    auto board = game->board();
    ASSERT_TRUE(board);
    if (seed == 3) shots.take("cakes_start");
    // Solved from the board as drawn, so the test needs no move list for each layout and still
    // plays to the end whichever one comes up.
    const auto path = shortest_solution(board->specs());
    ASSERT_FALSE(path.empty());
    for (size_t m = 0; m < path.size(); ++m) {
      EXPECT_FALSE(game->completed()) << "seed " << seed << " move " << m;
      const auto [from, to] = path[m];
      const bool last = m + 1 == path.size();
      env.press(board->stand_x(from), 200);
      env.advance(200);
      env.move((board->stand_x(from) + board->stand_x(to)) / 2, 180);
      env.advance(17);
      env.move(board->stand_x(to), 160);
      if (seed == 3 && m == 0) shots.take("cakes_carried");
      env.release(board->stand_x(to), 160);
      // Leaves without advancing the clock, so the checks below see the state right at the
      // release, with the last run still in the air.
      if (last) break;
      env.advance(1500);
    }
    EXPECT_TRUE(game->completed()) << "seed " << seed;
    EXPECT_TRUE(board->busy) << "the last run is still flying";
    EXPECT_TRUE(game->item("ending_screen"));
    env.advance(2500);
    if (seed == 3) shots.take("cakes_solved");
    EXPECT_TRUE(mc::is_sorted(board->specs()));
    ASSERT_TRUE(env.finish_to_hub()) << "seed " << seed;
    // Emitters and particle types are found by name across the engine, so both are checked for
    // each look and suffix, including looks this board did not draw.
    for (int id = 1; id <= 6; ++id)
      for (const char* k : {"_1", "_2", "_3"}) {
        const auto n = std::to_string(id) + k;
        EXPECT_FALSE(engine::particles::find_emitter("E_cake_" + n)) << n;
        EXPECT_FALSE(engine::particles::type_exists("P_cake_" + n)) << n;
      }
  }
}
