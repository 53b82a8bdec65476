#pragma once
// The checkout's second half: the cash register with its display, keys, scan light and drawer;
// the receipt it prints, which the child tears off and hands over; and the payment that follows
// on the counter, the shopper's card into the reader or the exact cash into the drawer.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/display_object.h"
#include "engine/display/touch_event.h"
#include "engine/widgets/button.h"
#include "minigames/minigame_cashier_belt.h"
#include "minigames/minigame_helpers.h"
#include "shell/minigame_scene.h"

namespace minigames::cashier {

// One denomination: value, kind ("coin" or "bill"), picture and its slot in the drawer relative
// to the register's bottom centre.
struct MoneyDef {
  int value;
  const char* kind;
  const char* image;
  double width, height;
  double register_x, register_y;
  bool is_coin() const { return kind[0] == 'c'; }
};

inline constexpr std::array<MoneyDef, 7> money_def = {{
    {1, "coin", "coin1.png", 38, 18, 83, -75},
    {2, "coin", "coin2.png", 38, 18, 25, -78},
    {5, "coin", "coin5.png", 38, 18, -14, -81},
    {10, "bill", "mon10.png", 39, 34, 68, -44},
    {20, "bill", "mon20.png", 45, 38, 36, -44},
    {50, "bill", "mon50.png", 51, 42, 1, -44},
    {100, "bill", "mon100.png", 63, 46, -42, -44},
}};

// One register key: its id, picture number ("butt_N.png", pressed "butt_N_activ.png"), size and
// place relative to the register's bottom centre.
struct KeyDef {
  const char* id;
  int image;
  double width, height, x, y;
};

inline constexpr std::array<KeyDef, 18> keys_def = {{
    {"0", 10, 34, 27, -86, -95},        {"1", 1, 43, 31, -193, -63},
    {"2", 2, 42, 27, -168, -83},        {"3", 3, 40, 25, -144, -101},
    {"4", 4, 48, 36, -174, -50},        {"5", 5, 43, 32, -148, -71},
    {"6", 6, 40, 29, -125, -90},        {"7", 7, 44, 35, -153, -37},
    {"8", 8, 40, 34, -128, -57},        {"9", 9, 37, 31, -106, -77},
    {"-", 11, 35, 21, -123.5, -117},    {"+", 12, 36, 25, -104.5, -107.5},
    {"x", 13, 31, 16, -106, -129},      {"/", 14, 32, 21, -88, -121},
    {"=", 15, 26, 23, -71, -111},       {"clear", 16, 20, 17, -215, -223},
    {"hash", 17, 20, 17, -197, -222.75}, {"enter", 18, 19, 17, -179, -223},
}};

// The card reader's point, relative to the register.
inline constexpr double kReaderX = -125.5, kReaderY = -216.5;
// Where the payment comes from: in front of the shopper.
inline constexpr double kFromX = 250, kFromY = 230;
inline constexpr double kMaxPiecesOfOne = 50;

// The rows (from 0) of money_def that pay total exactly, largest first, at most 50 of one value.
std::vector<int> split_money(int total);

// A piece's place in the drawer (register coordinates) and rotation.
struct DrawerPlace {
  double x, y, rotation;
};

// ---- receipt ---------------------------------------------------------------------------------

struct ReceiptParams {
  double x = 0, y = 0;
  engine::Group* group = nullptr;
  // Where the handed-over receipt drops (the game's back layer), keeping its place on screen.
  std::weak_ptr<engine::Group> drop_layer;
  std::function<void()> park_callback;
  std::function<void(const engine::TouchEvent&)> began_callback;
};

class Receipt : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  ReceiptParams opts;
  bool enabled = true;
  bool hintable = false;  // printed, not yet grabbed

  void create();
  // Prints: the strip grows out of the register, then takes touches.
  void show();
  void enable(bool flag) { enabled = flag; }
  bool touch(const engine::TouchEvent& e);
  // Handed over: to the screen centre, down behind the counter, then park_callback.
  void park();
  bool parked() const { return parked_; }

 private:
  Drag drag_;
  engine::ListenerId listener_{};
  bool listening_ = false, parked_ = false;
};
std::shared_ptr<Receipt> new_receipt(const ReceiptParams& params);

// ---- register --------------------------------------------------------------------------------

struct RegisterParams {
  double x = 0, y = 0;
  engine::Group* group = nullptr;
  std::weak_ptr<engine::Group> receipt_drop_layer;
  std::function<void()> bill_callback;  // the receipt has been handed over
  std::function<void(const engine::TouchEvent&)> bill_began_callback;  // it was grabbed
};

class Register : public runtime::GameObject, public shell::Enableable {
 public:
  using runtime::GameObject::GameObject;
  RegisterParams opts;
  std::array<int, money_def.size()> drawer_count{};  // pieces of each row in the drawer
  double value = 0;                                   // the shown total
  bool enabled = false;

  void create();
  void update(double v);
  void enable(bool flag) override;
  // A key's press: the click while enabled; keys change nothing else.
  bool button_touch(const engine::TouchEvent& e);
  // The yellow light's flash at a read.
  void flash_light();
  // A new receipt (any old one is destroyed).
  void print_bill();
  std::shared_ptr<Receipt> receipt() const;
  // The next place of a piece of that row in the drawer; the row's count goes up.
  DrawerPlace place_in_drawer(int row);
  // The display's text.
  std::string display_text() const;
};
std::shared_ptr<Register> new_register(const RegisterParams& params);

// ---- payment on the counter ------------------------------------------------------------------

// The counter part of the cashier game: the payment laid out from the shopper, dragged into the
// drawer or the reader. It needs the layers "character", "middle" and "front", the item
// "register", and the pay hook for the shopper.
class PaymentGame : public shell::MinigameGame {
 public:
  using shell::MinigameGame::MinigameGame;
  int total_price = 0;
  std::vector<std::string> money;                // keys of the pieces still on the counter
  engine::Handle<engine::Group> card;            // the card while it is in play
  std::function<void()> on_pay;                  // the shopper pays (plays "pay")

  std::shared_ptr<Register> cash_register() const;
  // The exact cash flies in from the shopper (the card when there is nothing to pay).
  void prepare_money();
  void prepare_card();
  // The touch listener of every piece and of the card.
  bool payment_touch(const std::shared_ptr<engine::DisplayObject>& piece,
                     const engine::TouchEvent& e);
  void card_go_in();
  void return_to_character();

 private:
  Drag drag_;
  engine::Handle<engine::DisplayObject> held_;
  double offset_x_ = 0;
  void lay_touchable(const std::shared_ptr<engine::DisplayObject>& piece);
  void to_target(const std::shared_ptr<engine::DisplayObject>& piece);
};

}  // namespace minigames::cashier
