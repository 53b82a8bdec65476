#pragma once
// The props the market world places: the sliding double door of the shop's exit and entrance,
// the vehicles that drive along the street, and the medal board by the exit. Each is a game
// object made into a parent group by its builder; it owns its images, timers and tweens, and
// destroying it (or its parent) cancels them.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/display.h"
#include "engine/display/touch_event.h"
#include "runtime/lib_object.h"
#include "shell/lib_interface.h"

namespace hub {

using Callback = std::function<void()>;

// ---- image definitions -----------------------------------------------------------------------

// An image with its drawn size, anchor, place, turn, opacity and scales.
struct ImageDef {
  std::string image;
  double width = 0, height = 0;
  double anchor_x = 0.5, anchor_y = 0.5;
  double x = 0, y = 0;
  double rotation = 0;
  double alpha = 1;
  std::optional<double> scale, scale_x, scale_y;  // scale_x / scale_y win over scale
};

// A new image of the file prefix + def.image, set up as the definition says; it is inserted
// nowhere: the caller inserts it.
std::shared_ptr<engine::Image> image_from_def(const ImageDef& def, const std::string& prefix = "");

// ---- vehicles --------------------------------------------------------------------------------

inline constexpr const char* kVehicleFolder = "images/vehicles/";

struct VehicleDef {
  ImageDef body, wheel_front, wheel_back;
  std::vector<ImageDef> lights;  // none, or the two images the light bar swaps between
};
// The eight vehicles: vehicles_def[id - 1] is row id. Rows 1 (delivery van) and 2 (police car)
// are made only when asked for by id.
extern const std::array<VehicleDef, 8> vehicles_def;
// The row of an id, or nullptr outside 1 to 8.
const VehicleDef* vehicle_def(int id);

struct VehicleParams {
  std::optional<int> id;  // absent (or not a row): a random row from 3 to 8
  bool no_easing = false;        // true: drives at constant speed
  bool spinning_wheels = true;   // false: the wheels do not turn
  std::optional<double> x, y;
  engine::Group* group = nullptr;  // the parent the vehicle inserts itself into
};

// A vehicle: body and wheels in the layer `back`, the light bar (if any) in `lights` beneath.
class Vehicle : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  VehicleParams opts;
  int id = 3;
  const VehicleDef* data = nullptr;
  int direction = 1;  // the horizontal scale of both layers
  bool honking = false;

  void create();
  // Drives to the world x at speed units a second (90 to 110 when absent or not positive), then
  // calls on_complete; without x it only stops a drive under way.
  void drive_to(std::optional<double> x, Callback on_complete = {},
                std::optional<double> speed = std::nullopt);
  // Faces the vehicle: only +1 and -1 are taken.
  void set_direction(int d);
  // Starts swapping the two light images every 300 ms.
  void blink();
  // The horn bounce with two hoots, then callback; ignored while one runs.
  void honk(Callback callback = {});
};
std::shared_ptr<Vehicle> new_vehicle(const VehicleParams& params);

// ---- door ------------------------------------------------------------------------------------

// Panel edges: closed, the panels overlap by 1 unit in the middle; open, each stands 90 out.
inline constexpr double kDoorClosedEdge = 0.5;
inline constexpr double kDoorOpenEdge = 90;
inline constexpr double kDoorSlideMs = 750;

struct DoorParams {
  std::optional<double> x, y;
  engine::Group* group = nullptr;  // the parent the door inserts itself into
};

struct DoorOpening {
  bool open = false;     // the left panel stands more than 2 units from its closed place
  double openness = 0;   // how far, 0 (closed) to 1 (open)
};

// The sliding double door; its origin is the middle of the doorway.
class Door : public runtime::GameObject, public shell::Enableable {
 public:
  using runtime::GameObject::GameObject;
  DoorParams opts;
  std::optional<bool> opened;  // the state last asked for (none before the first open)
  bool enabled = false;

  void create();
  // Opens (true) or closes the door. on_complete runs when the slide ends (at once when the
  // door already is in that state); on_cancel when a later call replaces the slide. An instant
  // change moves the panels at once, silently and without either callback.
  void open(bool opened, Callback on_complete = {}, Callback on_cancel = {}, bool instant = false);
  DoorOpening is_opened() const;
  // A touch that begins on the door toggles it; never consumed, so the view behind can drag.
  bool touch(const engine::TouchEvent& event);
  // The door listens to touches on itself only while enabled.
  void enable(bool flag) override;

 private:
  engine::ListenerId touch_listener_;
  bool listening_ = false;
};
std::shared_ptr<Door> new_door(const DoorParams& params = {});

// ---- medal board -----------------------------------------------------------------------------

inline constexpr int kBoardSlots = 10;
inline constexpr const char* kEmptyMedal = "images/medals/medal_empty.png";

struct ScoreboardParams {
  double x = 0, y = 0;
  engine::Group* group = nullptr;  // the parent the board inserts itself into
};

// The board by the exit: one medal per minigame, the tap bounce and the welcome of a completed
// minigame (a star flies to its medal, "+1", a pulse and a burst of stars).
class Scoreboard : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  ScoreboardParams opts;

  void create();
  // (Re)builds the ten medals from the medal store.
  void load_medals();
  // The tap bounce, then callback.
  void bounce(Callback callback = {});
  // The welcome of a completed minigame scene; nothing for a scene without a medal row.
  void give_medal(const std::string& scene_name);
  // Clears the floating notices and the star burst so that none outlives the board.
  void on_destroy() override;

 private:
  void fly_star(int slot, bool from_thief);
  void welcome_medal(int slot);
};
std::shared_ptr<Scoreboard> new_scoreboard(const ScoreboardParams& params = {});

// Slot centres of the board, slot i at board_slots[i - 1].
struct SlotPlace {
  double x, y;
};
extern const std::array<SlotPlace, kBoardSlots> board_slots;

}  // namespace hub
