#pragma once
// The milking minigame: a cow stands over a milk pot and the child pulls its four teats, with
// as many fingers as they like. A pull stretched far enough shoots one squirt into the pot; each
// squirt raises the milk by one unit and fills the progress bar. 54 squirts fill the pot.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/display/touch_event.h"
#include "runtime/sounds.h"
#include "shell/minigame_scene.h"

namespace minigames::milking {

// Milk levels: the y of the milk image's bottom edge (smaller is fuller).
inline constexpr double kPotBottom = 342;
inline constexpr double kEmptyLevel = kPotBottom + 5;  // 347
inline constexpr double kFullLevel = kPotBottom - 49;  // 293
inline constexpr int kSquirtsToFill = static_cast<int>(kEmptyLevel - kFullLevel);  // 54

// The four teats' item keys.
inline constexpr std::array<const char*, 4> kTeats = {"under_back_1", "under_back_2",
                                                      "under_front_1", "under_front_2"};

// One teat's pull under way.
struct Teat {
  bool isFocus = false;
  double start_y = 0;     // the lowest finger y of this pull so far
  bool is_thrown = false;  // this pull has shot its squirt
  std::optional<int64_t> touch;  // the finger holding the teat
};

// The fall time (ms) of a squirt from a teat at teat_y into milk whose image lies at milk_y.
double fall_time(double teat_y, double milk_y);

class MilkingGame : public shell::MinigameGame {
 public:
  using shell::MinigameGame::MinigameGame;

  double level = kEmptyLevel;
  std::optional<double> last_cow_sound;  // the moo gate's reference time (engine ms)
  runtime::sounds::Play ambient;
  std::array<Teat, 4> teats{};

  void create() override;
  // The touch listener of teat i (0..3); always takes the touch.
  bool drag_udder(int i, const engine::TouchEvent& e);
  // Shoots one squirt from teat i.
  void throw_milk(int i);
  // The splash where a squirt lands (on), or the removal of the splash emitter (off).
  void fill_effect(bool on, double x = 0, double y = 0, double rotation = 0);
  // One swing of the tail and the next, without end.
  void move_tail();
  void game_completed(bool success) override;
  void hint() override {}
  void on_destroy() override;

  // The fill fraction: 0 empty, 1 full (above 1 past the full level).
  double fill() const { return (kEmptyLevel - level) / kSquirtsToFill; }

 private:
  void squirt_landed(const std::string& key);
  void reset_teat(int i);
  std::string next_free_key() const;
  bool fill_type_made_ = false;
};

// Completes the glue's row of "minigame_milking" with its builder.
void complete_def(shell::MinigameSceneDef& def);

}  // namespace minigames::milking
