#pragma once
// The hub on a fresh headless engine: the sound module over a silent mixer, the popup layer, an
// ad core that records its panel calls, and the scenes the hub leads to as recorders of the
// parameters they were opened with.
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/input.h"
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

// A point where a touch reaches the object's own listener first, nearest the centre of its
// bounds (a shopper's bounds hold gaps, say between the body and a trolley).
inline engine::Vec2 point_on(const engine::DisplayObject& o) {
  const auto b = o.content_bounds();
  const auto mid = engine::app::Headless::centre_of(o);
  engine::Vec2 best = mid;
  double nearest = 1e9;
  for (double y = b.y_min; y <= b.y_max; y += 4)
    for (double x = b.x_min; x <= b.x_max; x += 4)
      for (auto& hit : engine::input().hit_test(x, y)) {
        if (!hit->has_touch_listeners()) continue;
        const double d = std::hypot(x - mid.x, y - mid.y);
        if (hit.get() == &o && d < nearest) {
          nearest = d;
          best = {x, y};
        }
        break;
      }
  return best;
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
  // Opens the hub with a fade (the scene's show "did" comes after time ms); settled, it also
  // waits for the opening slide of a visit from elsewhere, which keeps the screen disabled.
  void open(const nlohmann::json& params = nlohmann::json::object(), double time = 0,
            bool settled = true) {
    engine::scenes().goto_scene("scene_game", {time > 0 ? "fade" : "", time, params});
    advance(20);
    if (settled) advance(kOpeningSlide);
  }
  static constexpr double kOpeningSlide = 1450;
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
