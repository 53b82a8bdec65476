#pragma once
// The cashier's minigame: the shopper waits behind the counter, the child scans every article
// on the belt, tears off the printed receipt and hands it over, then takes the shopper's card
// through the reader or puts the exact cash into the drawer.
#include <memory>
#include <string>
#include <vector>

#include "hub/lib_shoppers.h"
#include "minigames/minigame_cashier_belt.h"
#include "minigames/minigame_cashier_register.h"
#include "shell/minigame_scene.h"

namespace minigames::cashier {

inline constexpr int kCard = 1, kCash = 2;

// The payment of this visit from the last ones (oldest first): the toss (1 or 2) stands unless
// the last two were alike (then the other kind), or after a single one the other kind comes
// when roll (1 to 100) is below 80. The choice is appended; at most the last two are kept.
int payment_choice(std::vector<int>& last, int toss, int roll);

class CashierGame : public PaymentGame {
 public:
  using PaymentGame::PaymentGame;
  bool scan_finished = false;
  int wave_cnt = 0;  // hints since the shopper last waved

  void create() override;
  void hint() override;
  void game_completed(bool success) override;
  void on_destroy() override;

  std::shared_ptr<Belt> belt() const;
  std::shared_ptr<Scanner> scanner() const;
  std::shared_ptr<hub::lib_shoppers::Character> shopper() const;

  // The scanner's callbacks.
  bool began_callback(const engine::TouchEvent& e);
  void ended_callback(const engine::TouchEvent& e);
  void scan_callback();
  // The belt's: the last article is gone.
  void scanned_callback();
  // The register's: the receipt was grabbed, and handed over.
  void bill_began_callback(const engine::TouchEvent& e);
  void bill_callback();

  // The shopper plays an action's animation (nothing when it could not be drawn).
  virtual void animate(const std::string& action);

 private:
  void cancel_scan_hints();
};

// Adds the game's builder to its scene row.
void complete_def(shell::MinigameSceneDef& def);

}  // namespace minigames::cashier
