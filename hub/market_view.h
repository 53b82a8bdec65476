#pragma once
// The market view: the window through which the hub shows its 2,280-unit-wide world. The child
// drags it sideways one to one, a quick swipe throws it further, and the hub's modules slide it
// to a place in the world. The x of its `back` layer is the scroll position.
#include <functional>
#include <memory>
#include <optional>

#include "hub/scene_game.h"
#include "shell/lib_interface.h"

namespace hub {

class Market;

struct MarketViewParams {
  std::shared_ptr<scene_game::Visit> visit;
  scene_game::TapCallback began_callback, ended_callback;
  engine::Group* group = nullptr;  // the parent the view inserts itself into
};

class MarketView : public runtime::GameObject, public shell::Enableable {
 public:
  using runtime::GameObject::GameObject;
  // A release sooner than this after its start throws the view.
  static constexpr double kThrowMs = 250;
  MarketViewParams opts;
  bool enabled = false;

  void create();
  // Switches the view and the world.
  void enable(bool flag) override;
  // Centres world_x on the screen within the bounds; sliding (outSine over time after delay,
  // then on_complete) or at once (no callback). Nothing without world_x.
  void set_position(std::optional<double> world_x, bool animate = false,
                    std::function<void()> on_complete = {}, double time = 500, double delay = 0);
  // The touch handler of the back layer.
  bool touch(const engine::TouchEvent& e);
  // The x of the back layer: the scroll position.
  double scroll_x() const;
  // The bounds of that x: the world's right end at the screen's right edge, and 0.
  double min_x() const;
  double max_x() const { return 0; }
  std::shared_ptr<Market> market() const;

 private:
  bool focused_ = false;
  double start_x_ = 0;        // the finger's x in the view less the layer's x at the start
  double start_finger_ = 0;   // the finger's x in the view at the start
  double start_time_ = 0;
  double to_view_x(double content_x, double content_y) const;
};
std::shared_ptr<MarketView> new_market_view(const MarketViewParams& params);

}  // namespace hub
