#pragma once
// The hub's cross-promotion icon: a small button that shows the icon of one of the maker's other
// apps at a time, moves on after that app's display time, and opens the full-screen carousel at
// the tapped app. The feed behind it is crosspromo_feed.h; the carousel crosspromo_carousel.h.
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/events.h"
#include "runtime/lib_object.h"
#include "services/crosspromo_feed.h"

namespace services::lib_crosspromo_icon {

inline constexpr const char* kAutoIconChange = "auto_icon_change";

struct ButtonParams {
  std::optional<double> icon_scale;
};

class IconButton : public runtime::GameObject, public engine::EventListener {
 public:
  using runtime::GameObject::GameObject;
  bool enabled = false;
  double icon_scale = 1;
  std::optional<int> icon_id;
  bool icons_loaded = false;
  bool reload_on_icon_change = false;
  bool can_be_visible = false;

  void create(const ButtonParams& params = {});
  // Builds the icon images from the loaded feed (or marks a newer feed for the next rotation).
  void load_icons();
  // Shows the next icon and times the one after it.
  void change_crosspromo_icon();
  // Makes the hidden button visible, popping in unless no_bounce.
  void show(bool no_bounce = false);
  void remote_config_event(const json& event);
  void show_crosspromo_icon(const json& event);
  // The icon images' touch handler.
  bool touch(const engine::TouchEvent& e, const std::shared_ptr<engine::DisplayObject>& image);
  void on_destroy() override;
  bool on_event(const engine::Event& e) override;
  // The number of icon images built.
  int icon_count() const { return icon_count_; }

 private:
  int icon_count_ = 0;
  std::optional<int64_t> touch_id_;
};

// Builds the icon (hidden until the feed and its pictures are ready) on top of parent, stores it
// as the module's button and starts the feed.
std::shared_ptr<IconButton> new_crosspromo_button(engine::Group* parent,
                                                  const ButtonParams& params = {});
// The hub's hook: the button at icon_scale on top of parent.
std::shared_ptr<engine::DisplayObject> hub_button(engine::Group* parent, double icon_scale);
// The button that exists now, or nullptr.
std::shared_ptr<IconButton> button();

}  // namespace services::lib_crosspromo_icon
