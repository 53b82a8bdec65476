#pragma once
// Simulated ads for debug runs in the simulator, where no ad network can be reached: a fake
// adapter per provider that answers the core like a real one (preloads after 2 s, full-screen
// stand-in creatives, a stand-in banner), and the simulated creative itself. The house network
// keeps its real adapter. Release runs never use any of it.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lib_ads/lib_ads_adapter.h"
#include "runtime/lib_object.h"

namespace lib_ads {

using json = nlohmann::json;

// The unit's state, one for the process (the running engine).
struct SimulatedAds {
  SimulatedAds();
  bool is_simulator = false;                        // the app runs in the simulator
  std::vector<std::string> keep_libraries{"mivoka"};  // providers keeping their real adapter
  bool interstitial_ready = false;
  bool interstitial_video_ready = false;
  bool rewarded_video_ready = false;
  // The fill roll of a simulated interstitial, a whole number 1..100 (fill at 90 or less).
  std::function<int()> fill_roll;

  // The ready flag of an ad type ("interstitial", "interstitial_video", "rewarded_video").
  bool* ready_flag(const std::string& ad_type);
  // The adapter for params' `provider`: the real unit for kept providers, else a fake one.
  AdapterPtr get_lib_ads_simulated_plugin(const json& params);
  // After delay ms sets the type's ready flag and announces the preload answer.
  void preload(const std::string& ad_type, bool success, double delay = 2000,
               const json& extra = json::object());
};

SimulatedAds& simulated_ads();

// Makes the adapter registry hand out simulated adapters (the core calls it when simulated ads
// are enabled, which only debug runs allow).
void use_simulated_ads();

// The full-screen stand-in of an interstitial, an interstitial video or a rewarded video.
class SimulatedCreative : public runtime::GameObject {
 public:
  using GameObject::GameObject;
  std::string ad_type;
  std::string provider;
  bool is_video = false;
  int play_time = 3;
  int shape_counter = 0;  // 1, 2, 0, 1, ...: squares at 0
  int shapes_made = 0;

  // Ends the creative: the closing event for its type, then it is destroyed.
  void finish(bool success);

 private:
  friend std::shared_ptr<SimulatedCreative> open_simulated_creative(const std::string&,
                                                                    const json&);
  void build();
  void burst();
  void still_shapes();
  // One shape in the content layer, hidden unless shown.
  std::shared_ptr<engine::DisplayObject> make_shape(bool square, double r, double x, double y,
                                                    double rotation);
  void random_spot(int& r, int& x, int& y) const;
  std::shared_ptr<engine::EventListener> debug_listener_;
  bool finished_ = false;
};

// Opens a creative of ad_type; extra may carry `provider`.
std::shared_ptr<SimulatedCreative> open_simulated_creative(const std::string& ad_type,
                                                           const json& extra = json::object());

// The fake adapter of one provider.
class SimulatedPlugin {
 public:
  explicit SimulatedPlugin(json params);
  json data;
  std::string provider;
  std::shared_ptr<engine::DisplayObject> banner_obj;

  void init(const json& params);
  void load_interstitial(const json& hook);
  void show_interstitial(const json& hook);
  void load_video(const json& hook);
  void show_video(const json& hook);
  void load_rewarded_video(const json& hook);
  void show_rewarded_video(const json& hook);
  bool is_rewarded_video_ready(const json& hook);
  void load_banner(const json& hook);
  void show_banner(const json& hook);
  void hide_banner(const json& hook);
  void destroy_banner(const json& hook);

  // The adapter the core drives (it holds the plugin).
  static AdapterPtr adapter_of(const std::shared_ptr<SimulatedPlugin>& p);

 private:
  void log_action(const std::string& action);
};

}  // namespace lib_ads
