#pragma once
// The road of the thief chase: hills made one after the other, each a cosine bump cut into 18
// straight segments (a filled polygon down to the screen's bottom, an invisible static floor
// slab and a thin road strip), some with a rock or a traffic cone and some with a floating
// shield power-up; and the background pieces of the three parallax bands.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math2d.h"
#include "minigames/minigame_thief_car.h"
#include "runtime/lib_object.h"

namespace minigames::minigame_thief {

inline constexpr double kRoadBase = 240;
inline constexpr double kFinishDistance = 10000;
inline constexpr double kStationMark = kFinishDistance + 20;
inline constexpr double kEndBand = 200;
inline constexpr double kFloorDepth = 100;
inline constexpr int kSegments = 18;

// What the road needs of the game beyond the car's needs: the generator's state (fresh per
// visit), the visible bottom edge and the car that obstacles and power-ups act on.
class RoadHost : public CarHost {
 public:
  double hill_cursor_x = -480;
  double last_rock_x = 0;
  double last_shield_x = 0;
  double bottom = 320;
  virtual std::shared_ptr<Car> car() const = 0;
};

struct ObstacleDef {
  const char* file;
  double w, h;
  std::vector<std::vector<engine::Vec2>> fixtures;  // twice the image's units, about its centre
};
extern const std::array<ObstacleDef, 3> obstacles_def;

class PowerUp : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  std::string type = "shield";
  double original_y = 0;
  bool picked = false;
  std::weak_ptr<runtime::GameObject> game;  // a RoadHost
  // A "began" contact: picked once, shields the car, fades out.
  void pick();
};

class Hill : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  std::string type = "hill";
  int index = 0;
  std::string hill_type = "normal";
  double height = 0, stretch = 1, x0 = 0, x1 = 0;
  std::weak_ptr<runtime::GameObject> game;  // a RoadHost

  std::shared_ptr<Obstacle> add_rock(double x, double y, double rotation);
  std::shared_ptr<PowerUp> add_shield(double x, double y);
  // The segment of angle a (20..360): its floor, whose data holds "mid_y".
  std::shared_ptr<engine::DisplayObject> floor(int a) const { return item("rect_" + std::to_string(a)); }
  std::shared_ptr<PowerUp> power_up() const;
  RoadHost* host() const;
};

// The road's y at angle a (degrees) of a hill of height A.
double road_y(double height, double a);
// True when a hill from x0 to x1 is an end hill (it spans the station mark or lies near it).
bool is_end_hill(double x0, double x1);

// Builds the next hill at the host's cursor in layer (the world origin) and moves the cursor to
// its end; hill_height for the first hills, else a random one.
std::shared_ptr<Hill> create_hill(runtime::GameObject& game, engine::Group* layer, int index,
                                  std::optional<double> hill_height = std::nullopt);

class BgPiece : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  std::string type;
  double speed = 0.25;
  double piece_width = 570;
  std::vector<std::shared_ptr<engine::DisplayObject>> houses;
  std::vector<std::shared_ptr<engine::DisplayObject>> trees, street_items;
};

// The nine-point height profile across a "hill" piece.
extern const std::array<engine::Vec2, 9> ground_profile;
// The profile's y at x (clamped to its ends).
double profile_y(double x);
// The ground height under an object centred at x and w wide: the lowest of three lookups, + 45.
double ground_height(double x, double w);

// A background piece of kind "city", "bush" or "hill" in parent (the caller places it).
std::shared_ptr<BgPiece> create_bg_item(engine::Group* parent, const std::string& name,
                                        const std::string& kind);

}  // namespace minigames::minigame_thief
