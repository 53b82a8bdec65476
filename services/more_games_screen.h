#pragma once
// The title scene's more-games button and the full-screen grid of the maker's other apps behind
// it: icons in a scroll view, a tap on one leads through the parental gate to its store page.
// While icons load a spinner shows and a check loop waits for them (or, after 10 s, shows the
// list that ships with the app).
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/events.h"
#include "engine/input/input.h"
#include "engine/widgets/scroll_view.h"
#include "runtime/lib_object.h"

namespace services::lib_crosspromo_v3 {

enum class Variant { Default, Mini, Micro };

struct ButtonLook {
  const char* picture;
  double w, h;
  double badge_size, badge_x, badge_y;  // the badge's centre from the button's centre
};
const ButtonLook& look_of(Variant v);

class MoreGamesButton : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  Variant variant = Variant::Default;
  bool enabled = false;

  void create();
  bool touch(const engine::TouchEvent& e);
  void remote_config_event(const nlohmann::json& e);
  void new_crosspromo_apps(const nlohmann::json& e);
  void on_destroy() override;

 private:
  engine::ListenerId config_listener_, apps_listener_;
  int64_t focus_id_ = -1;
};

class MoreGamesScreen : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  bool enabled = false;
  bool game_selected = false;

  void create();
  void generate();
  // Builds the grid from shown_list with pictures of the folder (documents when false).
  void create_cross_slider(bool resource_folder = false);
  bool touch(const engine::TouchEvent& e);
  bool close_touch(const engine::TouchEvent& e);
  bool key(const engine::KeyEvent& e);
  void on_destroy() override;

  std::shared_ptr<engine::ScrollView> scroll_view() const { return scroll_.get(); }
  // Puts up the spinner unless one shows (or the scroll view is gone).
  void show_spinner();
  // Opens the store page of the entry at position index (from 1) of shown_list, through the gate.
  void open_store(int index);

 private:
  engine::Handle<engine::ScrollView> scroll_;
  engine::ListenerId key_listener_;
  int64_t close_focus_ = -1;
  int64_t icon_touch_ = -1;  // the touch that began on an icon
  std::string icon_began_;   // that icon's group name
  void close_screen(bool from_key);
};

// The button (placed in the bottom-right corner), inserted into parent. params: "micro", "mini".
std::shared_ptr<MoreGamesButton> new_crosspromo_button(
    engine::Group* parent, const nlohmann::json& params = nlohmann::json::object());
// Opens the screen over everything on the stage.
std::shared_ptr<MoreGamesScreen> new_crosspromo();

// Hands the title scene the button and the module's destroy.
void install();

}  // namespace services::lib_crosspromo_v3
