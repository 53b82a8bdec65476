#pragma once
// The hidden-object minigame of the grocery: a shopping list with pictures of ten products
// slides up at the bottom right; the child scrolls the shelf wall, taps the listed products and
// they fly into the trolley; any other tap wobbles. The tenth landing completes the game.
#include <memory>
#include <string>
#include <vector>

#include "minigames/minigame_hidden_shelves.h"
#include "shell/minigame_scene.h"

namespace minigames::hidden {

inline constexpr int kListLength = 10;
inline constexpr double kListWidth = 350, kListHeight = 121;
inline constexpr double kListFirstX = -325, kListGap = 10;
inline constexpr double kListRowLines[2] = {-70, -30};
inline constexpr double kListShownY = 20;

// The width of a product's picture on the shopping list.
double list_width(int id);
// Ten product ids in dealing order: widest on the list first, equal widths by the lower id.
std::vector<int> sort_for_list(std::vector<int> ids);

struct ShoppingListParams {
  engine::Group* group = nullptr;
  double x = 0, y = 0;  // the screen's bottom-right corner
  bool autoload = true;
};

// One picture on the list: its key item_R_N, its product, the scale it is drawn at, its tick.
struct ListEntry {
  std::string idx;
  int id = 0;
  double orig_scale = 1;
  bool checked = false;
};

class ShoppingList : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  ShoppingListParams def;
  std::vector<ListEntry> list_items;  // row 1 left to right, then row 2
  double list_x = 0;

  void create();
  // Deals ten distinct products and lays out the two rows.
  void load_items();
  // Lays out the given products (already in dealing order) as the list.
  void lay_out(const std::vector<int>& sorted_ids);
  // Slides the list up, then calls back.
  void show(std::function<void()> callback = nullptr);
  void checkmark(const std::string& key);
  // True when an unticked entry shows the product; with mark, the first such entry is ticked.
  bool check_item_needed(int id, bool mark);
  bool check_list_finished() const;
  std::vector<int> get_list_items() const;
  // Pulses the first unticked entry.
  void hint();
  void on_destroy() override;

  std::shared_ptr<engine::Group> back() const { return layer("back"); }
  ListEntry* entry(const std::string& key);
};

std::shared_ptr<ShoppingList> new_shopping_list(const ShoppingListParams& params);

class HiddenGame : public shell::MinigameGame {
 public:
  using shell::MinigameGame::MinigameGame;
  bool can_collect = false;  // the list has arrived: taps are judged

  void create() override;
  // The start sequence at the scene's show: the wall slides, the game is enabled, the list
  // comes up, then taps are judged and the hint timer runs.
  void start();
  void hint() override;
  // The judge of a tapped product.
  void item_callback(const std::shared_ptr<engine::DisplayObject>& product);
  // A collected product has landed in the trolley.
  void landed(const std::shared_ptr<engine::DisplayObject>& product);

  std::shared_ptr<Shelves> shelves() const;
  std::shared_ptr<ShoppingList> shopping_list() const;
  std::shared_ptr<Trolley> trolley() const;
};

// Gives the hidden-object scene its builder and its start at show.
void complete_def(shell::MinigameSceneDef& def);

}  // namespace minigames::hidden
