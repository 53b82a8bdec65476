#pragma once
// The full-screen house ad: a clipping container of the visible screen that builds itself from
// a layout template (bands, items, placing, effects, touch roles) and the creative's data, shows
// until the child closes it or follows its action, and tells the loader how it ended.
//
// View coordinates run from -W/2 to W/2 and from -H/2 to H/2 (W, H: the visible screen in content
// units), with (0, 0) at the centre of the content area.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/events.h"
#include "engine/input/input.h"
#include "runtime/lib_object.h"

namespace lib_ads {

using json = nlohmann::json;

struct XpCreativeParams {
  nlohmann::json assets_data;                  // the creative's assets
  nlohmann::json template_data;                // the cached template object
  std::function<void(bool clicked)> on_close;  // the loader's close callback
};

// The full-screen house-ad view, or nullptr when the template gives no view.
std::shared_ptr<engine::DisplayObject> new_xp_creative_view(const XpCreativeParams& params);

// One band of the layout, in view coordinates.
struct XpBand {
  double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
};
// The bands a layout makes on a visible screen of W x H.
std::vector<XpBand> xp_bands(const json& layout, double W, double H);
// The pulse's share of the content size on a visible screen of W x H.
double xp_pulse_factor(double W, double H);
// The visible screen of the house ads (W, H) as the house network measures it.
struct XpScreen {
  double W = 480, H = 320;
};
XpScreen xp_visible_screen();

class XpCreativeView : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;

  json assets_data, template_data;
  std::string action_url;                      // the creative's `url`
  std::function<void(bool clicked)> on_close;  // set by the loader
  bool back_button_enabled = false;
  double W = 480, H = 320;
  std::vector<XpBand> bands;
  // The objects made by the view itself (true when the fallback close was added).
  bool fallback_close = false;

  // Builds the layers and the items, then starts.
  void create();
  // A touch on one of the touchable items.
  bool touch(engine::DisplayObject& obj, const engine::TouchEvent& e);
  // The key listener: true when the view took the key.
  bool key(const engine::KeyEvent& e);
  // Tells the loader (on_close) and destroys the view.
  void close(bool clicked = false);
  // Arms (on) or stops the key listener and the timer that enables the back key.
  void start(bool on);
  void on_destroy() override;
  // Pulses the corners of an image or rectangle until the view is destroyed.
  void animate_action_button(engine::DisplayObject& obj);
  // True when a touchable "close" object shows at least 20 x 20 inside the visible area.
  bool has_visible_close() const;

 private:
  engine::ListenerId key_listener_;
  bool closing_ = false;
  int pulses_ = 0;
  void build_item(const json& item, const std::string& key, int index);
  std::shared_ptr<engine::Group> parent_for(const json& item);
  void place(engine::DisplayObject& obj, const json& item, bool in_group, bool is_control);
  void keep_inside(engine::DisplayObject& obj);
  void make_touchable(engine::DisplayObject& obj, const std::string& touch_id);
  void apply_fill_effect(engine::DisplayObject& obj, const json& item);
  void apply_custom_params(engine::DisplayObject& obj, const json& params);
  void act(const std::string& touch_id);
  void add_fallback_close();
  // View space <-> content space.
  engine::Affine view_to_content() const;
  engine::Bounds bounds_in_view(const engine::DisplayObject& obj) const;
  void move_in_view(engine::DisplayObject& obj, double dx, double dy);
};

}  // namespace lib_ads
