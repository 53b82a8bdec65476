#pragma once
// The hub on a fresh headless engine: the sound module over a silent mixer, the popup layer, an
// ad core that records its panel calls, and the scenes the hub leads to as recorders of the
// parameters they were opened with.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/scene.h"
#include "hub/market.h"
#include "hub/market_view.h"
#include "hub/scene_game.h"
#include "lib_ads/lib_ads_v2.h"
#include "shell/popups/shell_env.h"

namespace hub_test {

// A core that only records the panel calls.
class PanelRecorder : public lib_ads::LibAdsV2 {
 public:
  std::vector<std::optional<bool>> shows;
  int hides = 0;
  bool show_panel(std::optional<bool> hide, bool) override {
    shows.push_back(hide);
    return false;
  }
  void hide_panel(bool) override { ++hides; }
};

// A scene that keeps the parameters of each visit.
struct Visits {
  std::map<std::string, std::vector<nlohmann::json>> params;
};
inline Visits& visits() { return engine::engine().service<Visits>(); }
class RecorderScene : public engine::Scene {
 public:
  void on_create(const engine::SceneEvent& e) override { visits().params[e.scene].push_back(e.params); }
};
inline void register_recorder(const std::string& name) {
  engine::scenes().register_scene(name, [] { return std::make_shared<RecorderScene>(); });
}

struct HubEnv : ShellEnv {
  std::shared_ptr<PanelRecorder> ads;
  explicit HubEnv(bool with_ads = false) {
    if (with_ads) {
      ads = std::make_shared<PanelRecorder>();
      runtime::globals().lib_ads = ads;
    }
    for (auto* n : {"menu", "scene_medals", "minigame_cheese", "minigame_thief"})
      register_recorder(n);
    hub::scene_game::register_scene();
  }
  // Opens the hub with a fade (the scene's show "did" comes after time ms).
  void open(const nlohmann::json& params = nlohmann::json::object(), double time = 0) {
    engine::scenes().goto_scene("scene_game", {time > 0 ? "fade" : "", time, params});
    advance(20);
  }
  hub::scene_game::HubScene* hub() {
    return dynamic_cast<hub::scene_game::HubScene*>(engine::scenes().current());
  }
  std::shared_ptr<hub::scene_game::Screen> game() { return hub() ? hub()->game() : nullptr; }
  std::shared_ptr<hub::MarketView> view() { return game() ? game()->view() : nullptr; }
  double scroll() { return view()->scroll_x(); }
  std::string scene() { return engine::scenes().current_name(); }
  // Takes the started crowd away: no shoppers, no station slots, a fresh id pool, no arrivals.
  void empty_shop() {
    auto w = game()->market();
    for (const auto& n : w->shoppers) w->destroy_item(n);
    w->shoppers.clear();
    w->cancel_timer("spawn");
    hub()->visit().minigame_slots.reset();
    hub()->visit().free_ids = hub::shopper_ids();
  }
};

}  // namespace hub_test
