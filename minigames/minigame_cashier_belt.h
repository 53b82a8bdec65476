#pragma once
// The checkout's conveyor: the article table, the articles standing on the belt, the belt that
// brings them one by one to the scanning place, and the hand scanner the child drags over each
// barcode. The scanning rule and the price of an article are here too; the cashier game wires
// them to the scanner's callbacks.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/display/display_object.h"
#include "engine/display/touch_event.h"
#include "minigames/minigame_helpers.h"
#include "runtime/lib_object.h"
#include "runtime/sounds.h"
#include "shell/lib_interface.h"

namespace minigames::cashier {

using json = nlohmann::json;

inline constexpr const char* kFolder = "images/mng_cashier/";

// The visible edges of the design space.
struct Edges {
  double left, right, top, bottom;
};
Edges edges();

// One kind of article: its picture and drawn size, the barcode point relative to the bottom
// centre of the picture (negative y is above the bottom edge), and its price (none: free).
struct ArticleDef {
  const char* image;  // in the folder's "cas_items/"
  double width, height;
  double scan_x, scan_y;
  std::optional<double> price;
};

inline constexpr std::array<ArticleDef, 17> articles_def = {{
    {"cas_items_01.png", 96, 80, 3, -16, 0.6},    {"cas_items_02.png", 128, 53, 26, -19, 0.3},
    {"cas_items_03.png", 118, 64, 16, -16, 0.4},  {"cas_items_04.png", 105, 73, 10, -15, 0.5},
    {"cas_items_05.png", 155, 89, -47, -20, 0.7}, {"cas_items_06.png", 64, 89, 1, -15, 0.7},
    {"cas_items_07.png", 56, 91, -4, -13, 0.6},   {"cas_items_08.png", 52, 81, -1, -14, 0.7},
    {"cas_items_09.png", 69, 87, -1, -15, 0.8},   {"cas_items_10.png", 47, 92, -1, -11, 0.6},
    {"cas_items_11.png", 65, 92, -7, -12, 0.5},   {"cas_items_12.png", 125, 63, 31, -11, 1.2},
    {"cas_items_13.png", 126, 86, 34, -11, 1.3},  {"cas_items_14.png", 133, 86, 37, -12, 1.5},
    {"cas_items_15.png", 108, 91, 24, -13, 1.4},  {"cas_items_16.png", 61, 86, -1, -12, 0.9},
    {"cas_items_17.png", 62, 87, -2, -12, 0.8},
}};

// What an article adds to the total, in whole money units (price x 10; 0 without a price).
int price_units(const ArticleDef& def);

// An image from a definition: `image` (a file in the cashier's folder), `width`, `height`, and
// the optional `anchor_x`, `anchor_y`, `x`, `y`, `rotation`, `alpha`, `visible`, `scale_x`,
// `scale_y` or `scale`, `blend`; inserted on top of parent.
std::shared_ptr<engine::DisplayObject> image_from_def(const json& def, engine::Group* parent);

// ---- article ---------------------------------------------------------------------------------

struct ArticleParams {
  std::optional<int> id;  // the row from 1; a random row when absent
  double x = 0, y = 0;
  engine::Group* group = nullptr;
};

class Article : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  int id = 1;
  const ArticleDef* data = nullptr;
  std::string idx;  // its item key on the belt
  bool scanned = false;
};
std::shared_ptr<Article> new_article(const ArticleParams& params);

// ---- belt ------------------------------------------------------------------------------------

inline constexpr double kLoopEnd = 499.5;       // the lines run from -499.5 to 499.5
inline constexpr double kBeltSpeed = 0.25;      // units per ms
inline constexpr double kArticleSpacing = 250;  // also the step of one advance
inline constexpr double kRollerY = -125;
inline constexpr double kFirstArticleX = 30;

struct BeltParams {
  double x = 0, y = 0;
  engine::Group* group = nullptr;
  std::function<void()> scanned_callback;  // after the last article has gone
};

class Belt : public runtime::GameObject, public shell::Enableable {
 public:
  using runtime::GameObject::GameObject;
  BeltParams opts;
  std::vector<std::string> articles;  // keys in belt order; the first stands at the scanner
  bool is_moving = false;
  bool enabled = false;

  void create();
  // The y of the belt line at belt x (in the roller layer).
  static double get_belt_y(double x) { return x * 34 / 704 + 70; }
  // Moves an item of the belt by dx along the line; wrap: the moving lines go on from the left
  // end of the loop. on_done runs at the end of the move (at once when there is no such item).
  void move_item(const std::string& name, double dx, bool wrap, std::function<void()> on_done = {});
  // Puts n articles on the belt, the first at the scanning place, the others queued to its left.
  void load_items(int n);
  // Advances the whole belt by dx.
  void move(double dx);
  std::shared_ptr<Article> get_active_item() const;
  // Takes the first article off the belt: it hops off, falls behind the belt and is gone; then
  // the belt advances, or the scanned callback runs after the last one.
  void collect_item();
  void enable(bool flag) override { enabled = flag; }
  void on_destroy() override;
};
std::shared_ptr<Belt> new_belt(const BeltParams& params);

// ---- scanner ---------------------------------------------------------------------------------

inline constexpr double kBeamX = -95, kBeamY = 15;
inline constexpr double kScannerWidth = 98, kScannerHeight = 102;

struct ScannerParams {
  double x = 0, y = 0;  // home
  engine::Group* group = nullptr;
  // True refuses the press (and the scanner takes no touch again).
  std::function<bool(const engine::TouchEvent&)> began_callback;
  std::function<void(const engine::TouchEvent&)> moved_callback, ended_callback;
  std::function<void()> scan_callback;     // after a read's flash
  std::function<void()> on_scan_callback;  // at the moment of a read
};

class Scanner : public runtime::GameObject, public shell::Enableable {
 public:
  using runtime::GameObject::GameObject;
  ScannerParams opts;
  double scan_x = kBeamX, scan_y = kBeamY;  // the beam point
  bool is_scanning = false;
  bool enabled = false;
  runtime::sounds::Play hum;  // the looping hum while held (empty: none)

  void create();
  void enable(bool flag) override { enabled = flag; }
  // Light on with the hum, or off.
  void turn_on(bool on);
  // Back home in 200 ms.
  void park();
  // One read: the line flashes; on_scan_callback at once, scan_callback at the end.
  void scan();
  // The touch listener of the scanner picture.
  bool touch(const engine::TouchEvent& e);
  // True while a finger holds the scanner.
  bool held() const { return drag_.active(); }
  void on_destroy() override;

 private:
  Drag drag_;
  engine::ListenerId listener_{};
  bool listening_ = false;
};
std::shared_ptr<Scanner> new_scanner(const ScannerParams& params);

// The scanning rule, for the move events of the held scanner: while the belt rests, the first
// article (not yet scanned) is read when its barcode lies less than 20 across and 8 up or down
// from the beam point on screen. True when it read.
bool scan_rule(Belt& belt, Scanner& scanner);

}  // namespace minigames::cashier
