#pragma once
// The title scene "menu": the title art with the shop girl and the logo, the start button, the
// music toggle, the version label, the privacy button behind the parental gate and the strip of
// the more-games button. Starting leads to the hub "scene_game".
#include <functional>
#include <memory>
#include <string>

#include "engine/scene/scene.h"
#include "runtime/lib_object.h"
#include "runtime/toggle.h"

namespace shell::menu {

// What the title scene calls in the cross-promotion and service modules. Each is optional: an
// empty one means the module is not in the build, and the scene goes on without it.
struct Services {
  // The more-games button (placed by itself); nullptr: none.
  std::function<std::shared_ptr<engine::DisplayObject>(engine::Group* parent)>
      new_crosspromo_button;
  // Closes an open more-games screen and stops its pending icon check.
  std::function<void()> crosspromo_destroy;
  // Loads the one-time privacy notice (its first load in a run starts it).
  std::function<void()> load_gdpr_notice;
  // The reminders module's stagger and start.
  std::function<void(double ms)> notification_set_schedule_delay;
  std::function<void()> notification_init;
  // The ad inspector button of debug builds, at x, y in parent.
  std::function<void(engine::Group* parent, double x, double y)> ad_inspector_button;
};
// The services of the running engine (filled by the modules that provide them).
Services& services();

class MenuRoot : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  bool buttons_enabled = false;
  // True when the press was taken.
  bool button_press(const std::shared_ptr<engine::DisplayObject>& button);
  void button_game_bounce();
  void refresh_crosspromo_button(bool hidden = false);
};

class MenuScene : public engine::Scene {
 public:
  void on_create(const engine::SceneEvent& e) override;
  void on_show(const engine::SceneEvent& e) override;
  void on_hide(const engine::SceneEvent& e) override;
  void on_destroy(const engine::SceneEvent& e) override;
  std::shared_ptr<MenuRoot> root() const { return root_.lock(); }

 private:
  std::weak_ptr<MenuRoot> root_;
  bool crosspromo_loaded_ = false;
  bool notifications_loaded_ = false;
};

// Registers "menu" with the scene manager.
void register_scene();
// The version label's text: app_version, ".", the first letter of targetPlatform.
std::string version_text();
// The privacy-policy page over a secure connection.
std::string privacy_policy_url();

}  // namespace shell::menu
