#pragma once
// The market world: the whole shop the hub's view scrolls. The street behind the two end walls,
// four wall screens, the exit and entrance doors, the medal board, the bags, the trolley and
// basket stacks, the nine station icons and the lanes that shoppers, the thief and the cars move
// on. It keeps the station slots, plays the shop and street loops (the street louder as the doors
// open on screen) and removes shoppers that have left.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/events.h"
#include "hub/market_bad_boy.h"
#include "hub/market_crowd.h"
#include "hub/market_traffic.h"
#include "hub/scene_game.h"
#include "runtime/sounds.h"
#include "shell/lib_interface.h"

namespace hub {

class Door;
class Scoreboard;
namespace lib_shoppers {
class Character;
}

struct MarketParams {
  std::shared_ptr<scene_game::Visit> visit;
  scene_game::TapCallback began_callback, ended_callback;
  engine::Group* group = nullptr;  // the parent the world inserts itself into
};

// The layers of the world, the first lowest, with their y.
struct MarketLayer {
  const char* name;
  double y;
};
inline constexpr MarketLayer kMarketLayers[] = {
    {"outside_scenery", 20}, {"traffic_lane_1", 37}, {"traffic_lane_2", 50},
    {"traffic_lane_3", 65},  {"traffic_lane_4", 80}, {"pavement", 132},
    {"outside_lane", 125},   {"market_walls", 0},    {"market_items", 0},
    {"shopping_lane_1", 145}, {"shopping_lane_2", 150}, {"shopping_lane_3", 155},
};

// A reserved station slot: the station and the x of its icon.
struct Reservation {
  int id = 0;
  double x = 0;
};

class Market : public runtime::GameObject, public shell::Enableable {
 public:
  using runtime::GameObject::GameObject;
  MarketParams opts;
  // Names of the live shoppers in the order they were made.
  std::vector<std::string> shoppers;
  int shoppers_cnt = 0;
  bool enabled = false;
  bool destroying = false;
  // The two loops, held as plays so that a later play on the same channel is never touched.
  runtime::sounds::Play ambient_play, traffic_play;
  // The thief run (with the alarm light's alarm_mode) and the street traffic (with its
  // traffic_cnt), made by create.
  std::unique_ptr<ThiefRun> thief_run;
  std::unique_ptr<Traffic> traffic;
  // Busy flags of the stack animations.
  bool animation_basket = false, animation_entrance = false, animation_exit = false;
  // What a tap chose: the shopper, the thief or the station icon the hand-over waits with.
  std::weak_ptr<engine::DisplayObject> target;

  void create();
  // The per-frame step: the street volume.
  void enterFrame();
  // Starts the shop loop unless it plays, or stops it.
  void ambient_sound(bool on);
  // The same for the street loop, started silent.
  void traffic_sound(bool on);
  // One step of the street volume toward what the open doors on screen let in.
  void traffic_volume();
  // Slots in that state; 0 before the first reservation of the visit.
  int count_minigames(std::string_view state) const;
  // Reserves a free station for a shopper ("waiting" when no state is given): the preferred one
  // when it is free, else one at random. Nothing when every slot is taken.
  std::optional<Reservation> get_available_minigame(std::optional<std::string> state = {},
                                                    std::optional<int> preferred = {});
  // A shopper that walked out of the world: its id is free again, it goes, and half the time a
  // newcomer is made on the street.
  void remove_shopper(const std::shared_ptr<lib_shoppers::Character>& shopper);
  // Switches the doors; while disabled the world ignores taps.
  void enable(bool flag) override;
  // The start of a visit with the scene's parameters.
  void start(const nlohmann::json& params);
  // A new shopper, on the street walking in unless params.inside; nothing when the crowd is
  // full (unless forced). Gives the shopper's item name.
  std::optional<std::string> spawn_shopper(const ShopperParams& params = {});
  // One step of a shopper: walk in, walk out, stay asking, or move on to another place.
  void next_action(const std::shared_ptr<lib_shoppers::Character>& shopper);
  // A thief run at once.
  void spawn_bad_boy();
  // Arms the thief clock.
  void start_bad_boy();
  // Starts or stops the cars.
  void start_traffic(bool on);
  // The touch handler of the world's tappable objects; false lets the touch drag the view.
  bool touch(const engine::TouchEvent& e);
  // The shopper who goes with a tapped station whose icon stands at icon_x: one asking there,
  // else one that came to look at it, else one idle or walking within 30 units of the icon; the
  // last of the best kind in the list. Nothing when nobody fits.
  std::optional<std::string> find_shopper(int station, double icon_x) const;
  // Slides the view until the target is centred, then runs the callback.
  void center_on(std::function<void()> callback = {});
  // Hands the target to the launcher.
  void scene_continue();
  // The rattle of the "exit" (five trolleys) or "entrance" (three) stack; once at a time.
  void trolley_animation(const std::string& which);
  // The basket stack: with an amount the small sink of a shopper taking a basket, without it
  // the lift of a tap; once at a time.
  void basket_animation(std::optional<double> amount = std::nullopt);
  // The saved crowd, when the shoppers file exists and reads as JSON.
  std::optional<nlohmann::json> load_data_file() const;
  // Writes the shoppers file: no shoppers when clear, else the crowd as it stands.
  void save_data_file(bool clear);
  // The welcome back from the thief's minigame.
  void thief_animation(bool success);
  void on_destroy() override;

  std::shared_ptr<Door> door(const std::string& name) const;
  std::shared_ptr<Scoreboard> scoreboard() const;

 private:
  engine::ListenerId frame_listener_;
  void make_scenery();
  void make_doors();
  void make_scoreboard();
  void make_bags();
  void make_stacks();
  void make_station_icons();
  void swing_bags();
  void tappable(const std::shared_ptr<engine::DisplayObject>& obj, const char* kind);
  void act_on_tap(const std::shared_ptr<engine::DisplayObject>& obj);
  void tap_shopper(const std::shared_ptr<lib_shoppers::Character>& shopper);
  void tap_thief(const std::shared_ptr<lib_shoppers::Character>& thief);
  void tap_icon(const std::shared_ptr<engine::DisplayObject>& icon);
  void arm_scene_continue(double ms, std::function<void()> then = {});
  void disable_screen();
  // Restoring the saved crowd; true when the shopper who played was among it.
  bool restore_shoppers(const nlohmann::json& saved, bool success);
  std::map<int, std::string>& slots();
};
std::shared_ptr<Market> new_market(const MarketParams& params);

}  // namespace hub
