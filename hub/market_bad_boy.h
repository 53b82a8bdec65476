#pragma once
// The thief run of the market world: about every three minutes the thief sprints along the
// front lane from one end of the world to the other, while a red alarm light blinks at the top
// of the screen and his icon waits at the screen's top right for a tap.
#include <functional>
#include <memory>
#include <string>

#include "engine/display/display.h"
#include "hub/lib_shoppers.h"
#include "runtime/lib_object.h"

namespace hub {

inline constexpr const char* kBadBoy = "bad_boy";
inline constexpr const char* kThiefIcon = "minigame_icon_thief";
// The session key of the thief clock: epoch seconds of the last run (or the last return from
// the thief's minigame). Kept in memory for one run of the app, never saved for itself.
inline constexpr const char* kThiefClock = "last_bad_boy_time";
// Seconds between two runs, counted from the stamp.
inline constexpr double kThiefInterval = 180;
inline constexpr double kThiefStart = 2430, kThiefEnd = -150;  // shopper_margin outside the ends
inline constexpr int kThiefCharacter = 11;
inline constexpr int kThiefStation = 10;
inline constexpr double kThiefSpeed = 300;

// What the run needs of the screen the world is shown in.
struct ThiefScreen {
  // The screen's edges in content coordinates, its visible height and the safe-area inset.
  double left = 0, right = 480, top = 0, visible_height = 320, inset = 0;
  // The screen's layer of a name ("front" for the light, "quick_icons" for the icon).
  std::function<std::shared_ptr<engine::Group>(const std::string& name)> layer;
  // Makes the world the touch listener of a tappable object (the thief, his icon).
  std::function<void(const std::shared_ptr<engine::DisplayObject>& target)> listen;
};

// The thief run of one world. It lives as long as the world (it is a part of it) and keeps its
// timer "bad_boy", the tweens "alarm_light" and "pop_minigame_icon_thief" and the items
// "bad_boy", "alarm_light" and "minigame_icon_thief" in the world's registries, so the world's
// teardown ends them all.
class ThiefRun {
 public:
  // The world with the layer shopping_lane_3.
  ThiefRun(runtime::GameObject& world, ThiefScreen screen)
      : world_(world), screen_(std::move(screen)) {}
  bool alarm_mode = false;

  // Arms the timer for the next check of the clock, or for the next run when it is due.
  void start_bad_boy();
  // Stamps the clock now: the next thief comes a full interval later.
  void stamp_clock();
  // Starts a run now; refused (and the clock re-armed) while a thief is in the world.
  void spawn_bad_boy();
  // Switches the alarm light; side 1 puts it first at the screen's right edge, -1 at the left.
  void bad_boy_alarm(bool on, int side = 1);
  // Shows or hides the quick icon of a kind ("thief" is the only one).
  void show_minigame_icon(const std::string& kind, bool show);
  std::shared_ptr<lib_shoppers::Character> thief() const;

 private:
  runtime::GameObject& world_;
  ThiefScreen screen_;
  void move_light();
};

}  // namespace hub
