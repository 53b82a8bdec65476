#pragma once
// The hub "scene_game": the inside of the shop seen through a view the child drags sideways.
// This module holds the hub's constants, the station table, the state of one visit, the screen
// (layers, the home button, the cross-promotion icon, the view), the button handler, the
// launcher that turns a tap in the world into a scene change, and the scene's life cycle with
// its back key, ad panel, rate dialog and reminders. Debug lines carry the tag "GAME".
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/scene.h"
#include "runtime/lib_object.h"
#include "runtime/start.h"
#include "shell/lib_interface.h"

namespace hub {
class MarketView;
class Market;
}  // namespace hub

namespace hub::scene_game {

using json = nlohmann::json;

inline constexpr const char* kSceneName = "scene_game";
inline constexpr const char* kTag = "GAME";

// ---- constants shared by the hub's modules ---------------------------------------------------

inline constexpr double world_left = 0;
inline constexpr double world_width = 2280;
// Shoppers and the thief appear and vanish this far outside the world (x -150 and 2430).
inline constexpr double shopper_margin = 150;
// A shopper with no station walks to a random x from 500 to 1780.
inline constexpr double walk_inset = 500;
// Cars appear and vanish this far outside the world (x -200 and 2480).
inline constexpr double car_margin = 200;
inline constexpr int min_requests = 2;
inline constexpr int start_shoppers_min = 3, start_shoppers_max = 4;
inline constexpr int max_shoppers = 5;
inline constexpr double request_wait = 15000;
inline constexpr double spawn_interval = 15000;
inline constexpr const char* store_file = "store_data.json";

inline constexpr const char* kInterfaceFolder = "images/interface/";
inline constexpr const char* kMedalsFolder = "images/medals/";
inline constexpr const char* kVehiclesFolder = "images/vehicles/";

// The content area as the hub lays out by, taken once per visit.
struct Metrics {
  double left = 0, right = 480, top = 0, bottom = 320;
  double centre_x = 240, centre_y = 160;
  double visible_width = 480, visible_height = 320;
  double inset = 0;  // the safe-area inset
};
// The metrics of the running screen.
Metrics take_metrics();

// ---- stations --------------------------------------------------------------------------------

// A station's sign in the world: the icon and its lit twin at one place.
struct StationIcon {
  const char* image;
  const char* image_active;
  double x;
};
inline constexpr double kIconWidth = 64.8, kIconHeight = 34.2;  // 72 x 38 at 0.9
inline constexpr double kIconY = -90;

struct StationDef {
  std::string name;        // "minigame_" and the index
  std::string scene_name;  // the scene it opens
  bool in_store = false;   // false: reached through the thief, no icon
  std::string folder;      // where the icons lie
  std::vector<StationIcon> icons;
};
// The ten destinations by minigame number: stations_def()[i - 1] is station i.
const std::array<StationDef, 10>& stations_def();
// Station i (1 to 10), or nullptr.
const StationDef* station(int i);

// ---- the state of one visit --------------------------------------------------------------------

class Screen;

// What the hub's modules share during one visit; the scene builds it anew for every visit.
struct Visit {
  Metrics metrics;
  std::weak_ptr<Screen> game;
  // Shopper character ids no shopper uses.
  std::vector<int> free_ids;
  // Station number -> "available", "waiting", "browsing" or "active"; built on first use.
  std::optional<std::map<int, std::string>> minigame_slots;
  // nothing: none; 0: the medals scene; 1 to 10: a station.
  std::optional<int> chosen_minigame;
  // The ad flag panel_disabled_on_next_show as it stood when the scene was made.
  std::optional<bool> panel_disabled;
  bool rate_after_win = false;
};

// The world's hooks for taps on its objects. The target carries its kind (`kind` of a character,
// else data["kind"]) and its station (`crowd.minigame` of a character, else data["minigame"]).
using TapCallback = std::function<bool(const std::shared_ptr<engine::DisplayObject>& target)>;

// What the launcher reads of a tapped object.
struct TapTarget {
  std::string kind;
  std::optional<int> minigame;
};
TapTarget tap_target(const engine::DisplayObject& target);

// ---- services of other modules ---------------------------------------------------------------

// What the hub calls in the cross-promotion and reminder modules; an empty hook means the module
// is not in the build (no icon, no reminders' start).
struct Services {
  // The cross-promotion icon at icon_scale, inserted into parent; the hub places it.
  std::function<std::shared_ptr<engine::DisplayObject>(engine::Group* parent, double icon_scale)>
      new_crosspromo_button;
  // The reminders' start.
  std::function<void()> notification_init;
};
Services& services();

// ---- the screen --------------------------------------------------------------------------------

struct ScreenParams {
  std::shared_ptr<Visit> visit;
  shell::lib_interface::ButtonHandler button_handler;
  TapCallback began_callback, ended_callback;
};

// The hub's screen: layers back, middle, front, quick_icons and interface; the home button, the
// cross-promotion icon and the market view.
class Screen : public runtime::GameObject, public shell::Enableable {
 public:
  using runtime::GameObject::GameObject;
  ScreenParams opts;
  bool enabled = false;
  void create();
  // Switches the button set and the view (the cross-promotion icon has no switch).
  void enable(bool flag) override;
  // Hands the visit's parameters to the world.
  void start(const json& params);
  std::shared_ptr<shell::lib_interface::Interface> interface() const;
  std::shared_ptr<MarketView> view() const;
  std::shared_ptr<Market> market() const;
  // Debug builds: the zoom buttons at the bottom left.
  void add_zoom_buttons();

 private:
  void add_thief_button();
};
std::shared_ptr<Screen> new_game(engine::Group* parent, ScreenParams params);

// ---- the scene ---------------------------------------------------------------------------------

class HubScene : public engine::Scene, public runtime::BackButtonHandler {
 public:
  HubScene();
  void on_create(const engine::SceneEvent& e) override;
  void on_show(const engine::SceneEvent& e) override;
  void on_hide(const engine::SceneEvent& e) override;
  void on_destroy(const engine::SceneEvent& e) override;
  void onBackButtonPressed() override;

  void start_game(const json& params);
  // The button set's touches and the back key's made-up release.
  bool hub_button_handler(const shell::lib_interface::ButtonEvent& e);
  // A touch began on a tappable world object.
  bool began_callback(const std::shared_ptr<engine::DisplayObject>& target);
  // The launcher: opens what the tapped object leads to. False when the change was refused.
  bool ended_callback(const std::shared_ptr<engine::DisplayObject>& target);

  std::shared_ptr<Screen> game() const { return visit_->game.lock(); }
  Visit& visit() { return *visit_; }
  bool is_loaded = false;

 private:
  std::shared_ptr<Visit> visit_;
  bool reminders_ = false;  // push_notifications when the scene was made
  void rate_dialog_after_win();
};

// Registers "scene_game" with the scene manager.
void register_scene();

}  // namespace hub::scene_game
