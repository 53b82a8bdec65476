#pragma once
// The trophy room "scene_medals": the ten medal blocks in a grid of four columns and three rows,
// the medals logo with three tier stars in the two middle cells of the top row, and the close
// button back to "scene_game". Debug lines carry the tag "SCENE_MEDALS".
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/scene.h"
#include "runtime/lib_object.h"
#include "shell/lib_interface.h"
#include "shell/lib_medals.h"
#include "shell/minigame_scene.h"

namespace shell::scene_medals {

inline constexpr const char* kSceneName = "scene_medals";
// The order in which the blocks fill the free cells of the grid.
inline constexpr int kBlockOrder[] = {1, 8, 2, 4, 6, 9, 3, 5, 7, 10};

// The centre of grid cell c (1 to 12, row by row).
engine::Vec2 cell_centre(int c);
// The cell of the i-th block of the block order (0-based): cell 1, then cells 4 to 12.
int cell_of_block(size_t i);
// A tier star's fill: the share of the ten minigames that reached it, 0 to 100.
double star_value(int tier);

// A tier star: the empty image with the full one over it, shown from below through a mask.
class MedalStar : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  int id = 1;
  double value = 0;
  double speed = 0.05;
  void create(engine::Group* group, double x, double y, double start_value);
  void set_value(std::optional<double> v, bool instant = false);
  // The mask's vertical offset (39 when empty, 0 when full).
  double mask_offset() const;
};

class StarsBlock : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  double frame_h = 133;
  void create();
  void show_progress();
  std::shared_ptr<MedalStar> star(int tier) const;
};

struct NewMedals {
  std::string idx;
  int cnt = 0;
};

class Screen : public runtime::GameObject, public Enableable {
 public:
  using runtime::GameObject::GameObject;
  std::vector<NewMedals> new_medals;
  bool enabled = false;
  void create(lib_interface::ButtonHandler handler);
  void show_new_medals();
  void enable(bool flag) override;
  void on_destroy() override;
  std::shared_ptr<lib_interface::Interface> interface() const;
  std::shared_ptr<lib_medals::MedalsBlock> block(int id) const;
  std::shared_ptr<StarsBlock> stars_block() const;
};

class MedalsScene : public engine::Scene, public runtime::BackButtonHandler {
 public:
  void on_create(const engine::SceneEvent& e) override;
  void on_show(const engine::SceneEvent& e) override;
  void on_hide(const engine::SceneEvent& e) override;
  void on_destroy(const engine::SceneEvent& e) override;
  void onBackButtonPressed() override;
  bool button_handler(const lib_interface::ButtonEvent& e);
  std::shared_ptr<Screen> screen() const { return game_.lock(); }
  bool is_loaded = false;

 private:
  std::weak_ptr<Screen> game_;
  void start_game();
};

// Registers "scene_medals" with the scene manager.
void register_scene();

}  // namespace shell::scene_medals
