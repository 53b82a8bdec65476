#pragma once
// The playing field of the hidden-object minigame: the grocery catalogue, the shelf wall of
// three panels that the child drags sideways (stocked at random around the listed products),
// and the trolley at the bottom left into which found products fly. The wall judges nothing:
// it reports each tapped product to its owner, which tells it to collect or to deny it.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math2d.h"
#include "engine/display/display_object.h"
#include "runtime/lib_object.h"
#include "shell/lib_interface.h"

namespace minigames::hidden {

inline constexpr const char* kFolder = "images/mng_hidden/";

// One grocery product: its picture in "items/" (anchored at its bottom centre), its size, the
// scale of its picture on the shopping list and the scale it stands at on the shelves.
struct ProductDef {
  std::string_view file;
  double width, height;
  double list_scale;
  double shelf_scale;
};

// A product's id is its place in the list, 1 to 64 (the file numbers skip 59).
inline constexpr std::array<ProductDef, 64> products_def = {{
    {"items_01.png", 62, 53, 0.6, 0.9},  {"items_02.png", 45, 48, 0.6, 0.9},
    {"items_03.png", 42, 42, 0.6, 1},    {"items_04.png", 34, 45, 0.6, 1},
    {"items_05.png", 34, 45, 0.6, 1},    {"items_06.png", 37, 49, 0.6, 0.9},
    {"items_07.png", 72, 45, 0.6, 1},    {"items_08.png", 70, 47, 0.6, 0.9},
    {"items_09.png", 80, 41, 0.6, 1},    {"items_10.png", 63, 39, 0.6, 1},
    {"items_11.png", 43, 52, 0.6, 0.9},  {"items_12.png", 38, 51, 0.6, 0.9},
    {"items_13.png", 32, 50, 0.6, 0.9},  {"items_14.png", 27, 50, 0.6, 0.9},
    {"items_15.png", 33, 50, 0.6, 0.9},  {"items_16.png", 52, 43, 0.6, 1},
    {"items_17.png", 61, 42, 0.6, 1},    {"items_18.png", 89, 51, 0.6, 0.9},
    {"items_19.png", 74, 40, 0.6, 1},    {"items_20.png", 85, 36, 0.6, 1},
    {"items_21.png", 25, 50, 0.6, 0.9},  {"items_22.png", 25, 50, 0.6, 0.9},
    {"items_23.png", 25, 50, 0.6, 0.9},  {"items_24.png", 25, 50, 0.6, 0.9},
    {"items_25.png", 25, 50, 0.6, 0.9},  {"items_26.png", 24, 48, 0.6, 0.9},
    {"items_27.png", 20, 46, 0.6, 1},    {"items_28.png", 19, 32, 1, 1},
    {"items_29.png", 19, 32, 1, 1},      {"items_30.png", 19, 32, 1, 1},
    {"items_31.png", 65, 47, 0.6, 0.8},  {"items_32.png", 67, 48, 0.6, 0.9},
    {"items_33.png", 68, 51, 0.6, 0.9},  {"items_34.png", 77, 44, 0.6, 0.8},
    {"items_35.png", 73, 44, 0.6, 1},    {"items_36.png", 67, 52, 0.6, 0.8},
    {"items_37.png", 60, 48, 0.6, 0.7},  {"items_38.png", 60, 48, 0.6, 0.9},
    {"items_39.png", 71, 50, 0.6, 0.7},  {"items_40.png", 74, 51, 0.6, 0.9},
    {"items_41.png", 67, 52, 0.6, 0.9},  {"items_42.png", 69, 51, 0.6, 0.9},
    {"items_43.png", 39, 51, 0.6, 0.9},  {"items_44.png", 39, 51, 0.6, 0.9},
    {"items_45.png", 42, 53, 0.6, 0.9},  {"items_46.png", 45, 52, 0.6, 0.9},
    {"items_47.png", 29, 52, 0.6, 0.9},  {"items_48.png", 44, 51, 0.6, 0.9},
    {"items_49.png", 56, 50, 0.6, 0.7},  {"items_50.png", 67, 47, 0.6, 1},
    {"items_51.png", 56, 47, 0.6, 1},    {"items_52.png", 65, 47, 0.6, 0.8},
    {"items_53.png", 76, 44, 0.6, 1},    {"items_54.png", 99, 42, 0.6, 1},
    {"items_55.png", 84, 52, 0.6, 0.9},  {"items_56.png", 102, 50, 0.6, 0.9},
    {"items_57.png", 83, 52, 0.6, 0.9},  {"items_58.png", 91, 50, 0.6, 0.9},
    {"items_60.png", 83, 50, 0.6, 0.9},  {"items_61.png", 48, 52, 0.6, 0.9},
    {"items_62.png", 53, 49, 0.6, 0.9},  {"items_63.png", 53, 46, 0.6, 1},
    {"items_64.png", 52, 44, 0.6, 1},    {"items_65.png", 49, 47, 0.6, 1},
}};

inline constexpr int kProductCount = static_cast<int>(products_def.size());

// The row of a product id (1 to 64; nullptr for another).
const ProductDef* product(int id);
// The picture of a product id.
std::string product_image(int id);

// The edges of the visible area in design units, its width and the landscape safe inset.
struct Screen {
  double left, right, bottom, safe;
  double width() const { return right - left; }
};
Screen screen();

// ---- the shelf wall ----------------------------------------------------------------------------

inline constexpr int kPanels = 3;
inline constexpr double kPanelWidth = 570, kPanelHeight = 360;
inline constexpr double kWallLength = kPanels * kPanelWidth;  // 1710
inline constexpr double kRowLines[3] = {-58, -2, 55};       // product bottoms, wall coordinates
inline constexpr double kProductGap = 5;
inline constexpr int kDrawsPerRow = 200;
inline constexpr double kStartSliderX = -285;
inline constexpr double kFlickTime = 250;   // a release sooner than this after the press glides
inline constexpr double kTapSlop = 10;      // a finger that strays further drags the wall
inline constexpr double kCollectRise = 75;

using ProductFn = std::function<void(const std::shared_ptr<engine::DisplayObject>& product)>;

struct ShelvesParams {
  engine::Group* group = nullptr;
  double x = 0, y = 160;
  ProductFn item_callback;  // a product was tapped
};

class Shelves : public runtime::GameObject, public shell::Enableable {
 public:
  using runtime::GameObject::GameObject;
  ShelvesParams def;
  bool enabled = false;
  double collect_y_offset = 0;
  // The drag on the slider: finger x less slider x at the press (wall coordinates), its time.
  double start_x = 0, start_time = 0;

  void create();
  void enable(bool flag) override { enabled = flag; }
  // The slider's listener: drag and flick.
  bool touch(const engine::TouchEvent& e);
  // A product's listener: a tap, or the hand-over to the drag once the finger strays.
  bool touch_item(const std::shared_ptr<engine::DisplayObject>& product,
                  const engine::TouchEvent& e);
  // Stocks the three rows around the listed ids (others than 1 to 64 are left out).
  void load_items(const std::vector<int>& ids);
  // The flight of a product into the trolley; callback at the landing; the target point in
  // screen coordinates (the bottom-left corner when missing).
  void collect_item(const std::string& key, ProductFn callback,
                    std::optional<engine::Vec2> target = std::nullopt);
  // The wobble and sound of a product that is not wanted.
  void deny_item(const std::string& key);
  // Slides the wall to its left end, then calls back.
  void slide_hint(std::function<void()> callback = nullptr);
  void on_destroy() override;

  std::shared_ptr<engine::Group> slider() const { return layer("slider"); }
  std::shared_ptr<engine::Group> front() const { return layer("front"); }
  // The smallest slider x (the wall's right end at the screen's right edge).
  double min_x() const;
  // The margin at either end of a row (10 plus the safe inset).
  double margin() const;

 private:
  std::optional<int64_t> slider_touch_;  // the finger dragging the wall
  double clamp_x(double x) const;
  void release_product(const std::shared_ptr<engine::DisplayObject>& product);
};

std::shared_ptr<Shelves> new_shelves(const ShelvesParams& params);

// ---- the trolley -------------------------------------------------------------------------------

inline constexpr double kTrolleyWidth = 246, kTrolleyHeight = 273;
inline constexpr engine::Vec2 kCollectPoint{4, -52};  // in the trolley's own space

class Trolley : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  void create(double x, double y);
  // A short squash of the whole trolley, products and all.
  void bounce();
  // Where a product lands, in screen coordinates.
  engine::Vec2 get_collect_coords() const;
};

std::shared_ptr<Trolley> new_trolley(engine::Group* group, double x, double y);

}  // namespace minigames::hidden
