#pragma once
// The cake sorting minigame ("minigame_cakes"): four stands with cakes of two or three colours
// and four sizes mixed on them. The child lifts the run on top of a stand, carries it sideways
// and lets it go over another stand; a run lands only on an empty stand or on a larger cake of
// its colour, else it flies back. Sorted when every colour stands alone on one stand, each
// cake one size smaller than the one below it.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/display/touch_event.h"
#include "minigames/minigame_helpers.h"
#include "runtime/lib_object.h"
#include "runtime/sounds.h"
#include "shell/minigame_scene.h"

namespace minigames::minigame_cakes {

// One cake of a layout or a stack: colour slot 1 to 3, size 1 to 4.
struct CakeDef {
  int color = 0, size = 0;
  bool operator==(const CakeDef&) const = default;
};
// The cakes of one stand, bottom first.
using Stack = std::vector<CakeDef>;
// The four stands of a board.
using Stacks = std::array<Stack, 4>;

// The ten start layouts.
extern const std::array<Stacks, 10> cake_layouts_def;

// ---- the rules ---------------------------------------------------------------------------------

// How many cakes a lift takes from the top: the top one, and each lower one of its colour that
// is exactly one size larger than the cake above it (0 for an empty stack).
size_t run_length(const Stack& stack);
// True when a run whose lowest cake is `lowest` may be put on the stack: an empty stack, or a
// top of the run's colour not smaller than that cake.
bool accepts(const Stack& stack, CakeDef lowest);
// True when no colour stands on two stands and every stack descends by exactly one size from
// the bottom up (empty stands allowed).
bool is_sorted(const Stacks& stacks);
// The stand (1 to 4) nearest to x: the smallest distance below bound, the lower number on a
// tie; 0 when every stand lies at bound or farther.
int nearest_stand(double x, const std::array<double, 4>& stand_xs, double bound);

// ---- cakes ------------------------------------------------------------------------------------

class Cake : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  int color = 0, size = 0;
  int image_id = 1;  // the look of its colour, 1 to 6
  bool on = true;    // lying on a stand (false while carried)

  // Builds the picture (its bottom edge 34.5 below the origin) and scales the cake by size.
  void create();
  double scale() const { return 0.2 + 0.2 * size; }
  void set_coords(double x, double y) { set_position(x, y); }
  // Lifted: no longer on a stand, drawn above the other cakes.
  void take_off();
  void put_on() { on = true; }
  // The landing: a plop and a squash of the picture onto its bottom edge. Returns the plop's play.
  runtime::sounds::Play put_on_callback();
};

// A cake of a colour slot and size with the look image_id, on top of parent.
std::shared_ptr<Cake> new_cake(int color, int size, int image_id, engine::Group* parent);

// The y at which cake rests on below, or on a stand with the base line base when below is null.
double stack_y(const Cake& cake, const Cake* below, double base);

// ---- the board --------------------------------------------------------------------------------

struct CakesBoardParams {
  engine::Group* group = nullptr;   // the parent
  std::function<void()> callback;  // the board is sorted
  double x = 0, y = 0;
};

class CakesBoard : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  CakesBoardParams opts;
  std::array<int, 6> looks{1, 2, 3, 4, 5, 6};  // colour slot c takes looks[c - 1]
  int layout = 1;                               // the start layout drawn, 1 to 10
  std::array<std::vector<std::weak_ptr<Cake>>, 4> stacks;  // bottom first
  bool busy = false;  // a dropped run is still flying
  runtime::sounds::Play cake_sound;

  void create();
  // Crumbs of the look image_id burst at (x, y) around cake; with on false every emitter and
  // particle type of that look is removed.
  void init_cake_particles(bool on, int image_id, double x, double y, const Cake* cake);
  // True when the board is sorted (the callback has run first).
  bool check_completed();
  // The touch listener of column k (1 to 4): false while busy, else true.
  bool column_touch(int k, const engine::TouchEvent& e);
  void on_destroy() override;

  // The colours and sizes on the stands now.
  Stacks specs() const;
  double stand_x(int i) const { return stand_xs_[i - 1]; }
  // The run a column is carrying, lowest first (empty when none).
  std::vector<std::shared_ptr<Cake>> carried(int k) const;

 private:
  struct Column {
    Drag drag;
    double x_start = 0;
    std::vector<std::weak_ptr<Cake>> cakes;
  };
  std::array<Column, 4> columns_;
  std::array<double, 4> stand_xs_{};
  double left_ = 0, right_ = 480, cy_ = 160, visible_w_ = 480;
  int cake_count_ = 0;

  void build_stands(double visible_h);
  void build_cakes();
  std::shared_ptr<Cake> top(int i) const;
  void lift(int k, const engine::TouchEvent& e);
  void carry(int k, const engine::TouchEvent& e);
  void drop(int k, const engine::TouchEvent& e);
  // Where carried cakes go for a touch: the drag's x, kept inside the visible screen.
  double carried_x(int k, const engine::TouchEvent& e) const;
  void landed(const std::shared_ptr<Cake>& cake, bool lowest);
};

std::shared_ptr<CakesBoard> new_cakes_board(const CakesBoardParams& params);

// ---- the game object --------------------------------------------------------------------------

class CakesGame : public shell::MinigameGame {
 public:
  CakesGame(bool clip, double w, double h);
  void create() override;
  std::shared_ptr<CakesBoard> board() const;
};

// Completes the glue's row of "minigame_cakes" with its builder.
void complete_def(shell::MinigameSceneDef& def);

}  // namespace minigames::minigame_cakes
