#pragma once
// The market world: the whole shop the hub's view scrolls. For now an empty floor 2,280 units
// wide with a mark at every screen's edge.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "hub/scene_game.h"
#include "shell/lib_interface.h"

namespace hub {

struct MarketParams {
  std::shared_ptr<scene_game::Visit> visit;
  scene_game::TapCallback began_callback, ended_callback;
  engine::Group* group = nullptr;  // the parent the world inserts itself into
};

class Market : public runtime::GameObject, public shell::Enableable {
 public:
  using runtime::GameObject::GameObject;
  MarketParams opts;
  bool enabled = false;

  void create();
  void enable(bool flag) override;
  // The start of a visit with the scene's parameters.
  void start(const nlohmann::json& params);
  // A thief run at once.
  void spawn_bad_boy();
};
std::shared_ptr<Market> new_market(const MarketParams& params);

}  // namespace hub
