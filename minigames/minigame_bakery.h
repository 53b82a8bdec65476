#pragma once
// The bakery minigame ("minigame_bakery"): a recipe card lists four or five ingredients with the
// portions each needs; the child drags portions from the counter into the bowl in front of the
// oven. Right portions sink in and tick the card, wrong ones explode and are thrown out. With
// the last portion the fire lights, the bowl goes into the oven, the child closes the doors,
// the pastry bakes, comes out and lands on the counter.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math2d.h"
#include "engine/display/display_object.h"
#include "engine/display/image.h"
#include "engine/display/touch_event.h"
#include "runtime/sounds.h"
#include "shell/minigame_scene.h"

namespace minigames::bakery {

// One ingredient: its counter picture, its portion picture (shown on the card, and dragged when
// it has no spoon) and its spoon picture (empty when it has none).
struct IngredientDef {
  std::string_view image;
  double width, height;
  std::string_view particle;
  double p_width, p_height;
  std::string_view item;
  double i_width = 0, i_height = 0;
};

// Ingredient ids are the rows' numbers, 1 to 8.
inline constexpr std::array<IngredientDef, 8> ingredients_def = {{
    {"ing_apricot.png", 56, 57, "particles_apr.png", 30, 30, "spoon_apr.png", 85, 40},
    {"ing_blueberies.png", 56, 53, "particles_blu.png", 28, 23, ""},
    {"ing_chocolate.png", 49, 55, "particles_choc.png", 30, 30, "spoon_choc.png", 85, 40},
    {"ing_eggs.png", 70.2, 71.1, "particles_eggs.png", 38, 32, ""},
    {"ing_flour.png", 72.9, 72.9, "particles_flou.png", 44, 48, "spoon_flou.png", 85, 40},
    {"ing_milk.png", 52, 73, "particles_milk.png", 15, 23, "spoon_milk.png", 92, 58},
    {"ing_strawberry.png", 56, 56, "particles_stra.png", 31, 31, ""},
    {"ing_sugar.png", 56, 59, "particles_sug.png", 23, 22, ""},
}};

// A pastry: its picture and the portions of each ingredient it takes (parallel lists).
struct RecipeDef {
  std::string_view image;
  double width, height;
  std::vector<int> ingredients, amounts;
};

extern const std::array<RecipeDef, 5> recipes_def;

const IngredientDef& ingredient(int id);

// ---- the rules and the layout (screen units of the 480 x 320 design) --------------------------

// The point the drop rule measures from (10 above the spot in front of the oven door).
inline constexpr engine::Vec2 kDropPoint{350.5, 158.5};
// True when a portion w wide at p lies over the bowl: nearer the drop point than 30 + w/2.
bool over_bowl(engine::Vec2 p, double w);
// The y of row i (1 based) of a card of n rows, from the card's centre.
double card_row_y(int i, int n);
// The rest points of the counter's eight items, slot by slot, for the counter order ids, a
// visible left edge and a visible width.
std::array<engine::Vec2, 8> counter_layout(const std::array<int, 8>& ids, double left,
                                           double width);
// The offset of the spring-in's step k + 1 after the step with offset a (k from 0); 0 ends it.
double next_spring_offset(double a, int k);
// Where a pastry of height h comes to rest on the counter.
double pastry_rest_y(double h);

// ---- the game object --------------------------------------------------------------------------

// One row of the card: its ingredient, the portions it needs and those counted.
struct CardRow {
  int id = 0;
  int amount = 0;
  int progress = 0;
  bool full() const { return progress >= amount; }
};

class BakeryGame : public shell::MinigameGame {
 public:
  using shell::MinigameGame::MinigameGame;

  // ---- one visit's choices and progress ----
  int recipe = 1;                       // 1 to 5
  std::vector<int> recipe_ingredients;  // the recipe's lists in the card's (shuffled) order
  std::vector<int> recipe_amounts;
  std::vector<CardRow> rows;
  std::array<int, 8> ids{1, 2, 3, 4, 5, 6, 7, 8};  // counter slot -> ingredient id
  int game_progress = 0;
  int progress_needed = 0;
  std::vector<engine::Handle<engine::Sprite>> recycled_boom;  // idle explosions

  // ---- the oven ----
  bool oven_opened = false;
  bool oven_on = false;
  bool doors_fixed = false;
  bool can_bake = false;
  bool baking = false;
  runtime::sounds::Play oven_sound;
  engine::Vec2 oven_coords{350.5, 168.5};

  void create() override;
  // The touch handling of the counter items and the portions (always takes the touch).
  bool touch(const std::shared_ptr<engine::DisplayObject>& obj, const engine::TouchEvent& e);
  // One explosion over the bowl.
  void new_boom();
  void hint() override;
  // The doors' touch listener; forced (without an event) by the game's timers.
  bool toggle_oven_doors(const engine::TouchEvent* e, bool forced);
  // The fire after the last portion: the bowl goes in and the doors wait for the child.
  void light_oven();
  // The doors are closed: after a while they open on the baked pastry.
  void bake();
  void on_destroy() override;

  // The row of an ingredient, or nullptr when the recipe does not use it.
  CardRow* row_of(int id);

 private:
  int portions_made_ = 0;
  int booms_made_ = 0;

  void build_oven();
  void build_card();
  void build_counter();
  void open_scene();
  void spring_in(const std::string& key, const std::string& group, bool vertical, double from,
                 double a0, double delay);
  void spring_step(const std::string& key, const std::string& group, bool vertical, double a,
                   int k, double delay);
  void drop_bowl(int step);
  void make_portion(const std::shared_ptr<engine::DisplayObject>& pressed,
                    const engine::TouchEvent& e);
  void release(const std::shared_ptr<engine::DisplayObject>& portion, const engine::TouchEvent& e);
  void count(CardRow& row);
  void into_bowl(const std::string& key, bool right);
  void throw_out(const std::string& key);
  void go_home(const std::string& key);
  void wobble_closed_doors();
  void bowl_into_oven();
  void flicker_alpha();
  void flicker_height();
  void start_door_hint();
  void door_hint();
  void take_out();
  void serve_pastry();
  void pastry_landed();
};

// Adds the game's builder to its scene row.
void complete_def(shell::MinigameSceneDef& def);

}  // namespace minigames::bakery
