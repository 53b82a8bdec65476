#pragma once
// "scene_demo", a developer scene for trying the shopper rig: one shopper on a floor line walks
// to every touch, changes mood and view on its own in its first nine seconds, and eleven small
// buttons set its mood, view, carry kind and goods. The back key leads to "menu".
#include <memory>

#include "engine/scene/scene.h"
#include "hub/lib_shoppers.h"
#include "runtime/lib_object.h"
#include "runtime/start.h"

namespace hub::scene_demo {

inline constexpr const char* kSceneName = "scene_demo";

// The scene's root object: layers back, front (the floor's line at y 300) and interface.
class DemoRoot : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  void create();
  std::shared_ptr<lib_shoppers::Character> shopper() const;
  void on_destroy() override;

 private:
  engine::ListenerId touch_listener_;
  void add_buttons();
};

class DemoScene : public engine::Scene, public runtime::BackButtonHandler {
 public:
  void on_create(const engine::SceneEvent& e) override;
  void on_show(const engine::SceneEvent& e) override;
  void on_hide(const engine::SceneEvent& e) override;
  void on_destroy(const engine::SceneEvent& e) override;
  void onBackButtonPressed() override;
  std::shared_ptr<DemoRoot> root() const { return root_.lock(); }
  bool is_loaded = false;

 private:
  std::weak_ptr<DemoRoot> root_;
};

// Registers "scene_demo" with the scene manager.
void register_scene();

}  // namespace hub::scene_demo
