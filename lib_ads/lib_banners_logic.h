#pragma once
// The banner visibility policy: only the market hub shows the banner, and it goes away whenever
// something covers the hub (a full-screen ad, the rate popup, the cross-promotion carousel, an
// overlay). It hears scenes and overlays through the scene manager's observers, decides, calls
// the mediation library when it exists, and reports how long each state lasted.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/events.h"

namespace lib_ads {

// The analytics label of a duration in seconds (">120", "90-120", ..., "<5").
const char* duration_bucket(double seconds);

class BannersLogic {
 public:
  BannersLogic() = default;
  ~BannersLogic();
  // Loads the policy: observes the scene manager, installs `check_show_banner` into the shared
  // utilities and listens to "interstitialClose". Loading twice does nothing more.
  void load();
  bool loaded() const { return loaded_; }
  // The decision for what is on screen now; see the table in the source.
  void check_show_banner(const std::string& kind, const std::string& phase,
                         const std::string& overlay_name = "");
  // True while the hub's rate popup is open (installed by the minigame frame's interface).
  std::function<bool()> rate_mode;
  // The scene names where the banner may show.
  std::vector<std::string> banner_scenes = {"scene_game"};
  std::optional<double> banner_shown_at, banner_hidden_at;  // engine ms

 private:
  void log_banner_duration(bool shown, const std::string& reason);
  void print(const std::string& text) const;
  bool loaded_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  engine::ListenerId observer_, close_listener_;
  std::vector<std::string> overlays_;  // overlays showing, oldest first
};

// The policy of the running engine (made on first use, not loaded).
BannersLogic& banners_logic();
// Loads the policy of the running engine.
void load_banners_logic();

}  // namespace lib_ads
