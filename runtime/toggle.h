#pragma once
// A two-state button that shows one of two views and flips when a finger comes down on it.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/display/display.h"

namespace runtime::toggle {

class Toggle;

struct Params {
  std::string on, off;  // image files of the two views
  std::optional<double> onWidth, onHeight, offWidth, offHeight;
  std::optional<std::string> onText, offText;
  std::string font;
  double textSize = 14;
  // Colours as given (the text's fill clamps them to 0..1, so {255, 255, 255} shows white).
  std::optional<std::array<double, 3>> textColorOn, textColorOff;
  std::array<double, 2> referencePoint = {0.5, 0.5};  // anchor of both views
  nlohmann::json state = true;  // off only when false or "false"
  std::function<void(Toggle&)> callback;
};

class Toggle : public engine::Group {
 public:
  bool state = true;
  std::shared_ptr<Params> params;
  std::weak_ptr<engine::DisplayObject> on_view, off_view;
  // The hit area of text views (empty for image views: the toggle itself takes the touches).
  std::weak_ptr<engine::Group> hit_area;
  // Shows the view of state; runs the callback when fire_callback is set, changed or not.
  void setState(const nlohmann::json& state, bool fire_callback = false);
  // The touch handler: "began" flips; every phase is consumed.
  bool touch(const engine::TouchEvent& e);

 private:
  void show_state();
};

// The toggle on top of parent (nullptr: the stage), or nullptr without parameters.
std::shared_ptr<Toggle> new_toggle(const std::optional<Params>& params,
                                   engine::Group* parent = nullptr);
// True unless the value is false or the text "false".
bool state_of(const nlohmann::json& v);

}  // namespace runtime::toggle
