// The cashier's register and payment on a counter of its own: the cash split, where coins lie on
// the counter and in the drawer, when the payment completes the game, the receipt's hand-over
// and the keys' click.
#include "minigames/minigame_cashier_register.h"

#include <gtest/gtest.h>

#include <numeric>

#include "engine/app/headless.h"
#include "minigame_env.h"

namespace {

using minigame_test::MinigameEnv;
namespace c = minigames::cashier;

// The counter of the cashier game without belt and shopper.
class Counter : public c::PaymentGame {
 public:
  using c::PaymentGame::PaymentGame;
  int bills = 0, grabs = 0, pays = 0;
  void create() override {
    create_frame({"back", "character", "middle", "scanner", "front"});
    c::RegisterParams rp;
    rp.x = 240;
    rp.y = 320;
    rp.group = layer("front").get();
    rp.receipt_drop_layer = layer("back");
    rp.bill_callback = [this] { ++bills; };
    rp.bill_began_callback = [this](const engine::TouchEvent&) { ++grabs; };
    items["register"] = c::new_register(rp);
    on_pay = [this] { ++pays; };
  }
};

struct CounterEnv : MinigameEnv {
  std::shared_ptr<Counter> game;
  explicit CounterEnv(uint64_t seed = 1) : MinigameEnv(seed) {
    game = runtime::new_object_of<Counter>();
    game->create();
    game->enable(true);
  }
  ~CounterEnv() { game->destroy(); }
  c::Register& reg() { return *game->cash_register(); }
  std::shared_ptr<engine::DisplayObject> piece(const std::string& key) { return game->item(key); }
  engine::Vec2 centre(const engine::DisplayObject& o) { return engine::app::Headless::centre_of(o); }
  // Drags a piece from its centre by (dx, dy) and lets go.
  void drag_piece(const engine::DisplayObject& o, double dx = -40, double dy = -60) {
    const auto p = centre(o);
    drag(p.x, p.y, p.x + dx, p.y + dy);
  }
  bool sounding(const std::string& name) const {
    for (int ch = 1; ch <= 32; ++ch)
      if (audio->file_on(ch).find(name) != std::string::npos) return true;
    return false;
  }
};

std::vector<int> values(const std::vector<int>& rows) {
  std::vector<int> out;
  for (int r : rows) out.push_back(c::money_def[static_cast<size_t>(r)].value);
  return out;
}

TEST(CashierRegister, CashSplitPaysExactlyLargestFirst) {
  struct Case {
    int total;
    std::vector<int> pieces;
  };
  const Case cases[] = {{15, {10, 5}},
                        {37, {20, 10, 5, 2}},
                        {99, {50, 20, 20, 5, 2, 2}},
                        {105, {100, 5}},
                        {0, {}}};
  for (const auto& k : cases) EXPECT_EQ(values(c::split_money(k.total)), k.pieces) << k.total;
  for (int total = 15; total <= 105; ++total) {
    auto v = values(c::split_money(total));
    EXPECT_EQ(std::accumulate(v.begin(), v.end(), 0), total) << total;
    EXPECT_TRUE(std::is_sorted(v.rbegin(), v.rend())) << total;
  }
  // The cap of 50 pieces of one value.
  const auto big = values(c::split_money(5103));
  EXPECT_EQ(big.size(), 54u);  // 50 x 100, then 50, 50, 2, 1
  EXPECT_EQ(std::accumulate(big.begin(), big.end(), 0), 5103);
}

TEST(CashierRegister, CoinsStackOnTheCounterAndInTheDrawerByValue) {
  CounterEnv env(3);
  auto& reg = env.reg();
  // Starting money: every row's pieces by the drawer rule.
  for (size_t r = 0; r < c::money_def.size(); ++r) {
    const auto& m = c::money_def[r];
    for (int j = 1; j <= reg.drawer_count[r]; ++j) {
      auto p = reg.item("start_money_" + std::to_string(r + 1) + "_" + std::to_string(j));
      ASSERT_TRUE(p) << r << " " << j;
      EXPECT_NEAR(p->x(), m.register_x, 2.0 + 1e-9);
      if (m.is_coin()) {
        EXPECT_DOUBLE_EQ(p->y(), m.register_y - 5.0 * (j - 1));
        EXPECT_DOUBLE_EQ(p->rotation(), 0);
      } else {
        EXPECT_DOUBLE_EQ(p->y(), m.register_y);
        EXPECT_LE(std::abs(p->rotation()), 3);
      }
    }
  }
  // 18 = 10 + 5 + 2 + 1: the three coins lie 5 apart upward on the counter, whatever their value.
  env.game->total_price = 18;
  env.game->prepare_money();
  ASSERT_EQ(env.game->money.size(), 4u);
  env.advance(900);
  auto note = env.piece("money_1");
  EXPECT_DOUBLE_EQ(note->y(), 320 - 121);
  EXPECT_NEAR(note->x(), 295, 5 + 1e-9);
  for (int i = 2; i <= 4; ++i) {
    auto coin = env.piece("money_" + std::to_string(i));
    EXPECT_DOUBLE_EQ(coin->y(), 320 - 120 - 5.0 * (i - 2)) << i;
    EXPECT_NEAR(coin->x(), 246, 5 + 1e-9);
    EXPECT_EQ(coin->parent(), env.game->layer("middle").get());
  }
  // Into the drawer, the top coin first: each coin 5 above those of its own value, starting
  // coins included.
  for (int i = 4; i >= 2; --i) {
    auto coin = env.piece("money_" + std::to_string(i));
    const int row = coin->data["money_id"].get<int>() - 1;
    const auto& m = c::money_def[static_cast<size_t>(row)];
    const int before = reg.drawer_count[static_cast<size_t>(row)];
    env.drag_piece(*coin);
    EXPECT_EQ(reg.drawer_count[static_cast<size_t>(row)], before + 1);  // raised at the release
    env.advance(250);
    EXPECT_DOUBLE_EQ(coin->y(), 320 + m.register_y - 5.0 * before) << i;
    EXPECT_NEAR(coin->x(), 240 + m.register_x, 2 + 1e-9);
    EXPECT_EQ(coin->parent(), env.game->layer("front").get());
  }
}

TEST(CashierRegister, CashCompletesAtTheLastReleaseCardAfterItsRound) {
  {
    CounterEnv env;
    env.game->total_price = 15;
    env.game->prepare_money();
    env.advance(900);
    minigame_test::Shots shots;
    shots.take("cashier_cash_on_counter");
    auto note = env.piece("money_1"), coin = env.piece("money_2");
    // The hint points at the smallest piece still on the counter.
    EXPECT_EQ(env.game->money.back(), "money_2");
    // Released while the game is disabled: still to its slot.
    env.press(env.centre(*note).x, env.centre(*note).y);
    env.game->enable(false);
    env.release(100, 100);
    env.advance(250);
    EXPECT_NEAR(note->y(), 320 - 44, 1e-9);
    // Presses while disabled are refused.
    env.press(env.centre(*coin).x, env.centre(*coin).y);
    env.release(100, 100);
    env.advance(250);
    EXPECT_EQ(env.game->money.size(), 1u);
    env.game->enable(true);
    // A piece is moved once: the note in the drawer takes no touch any more.
    const int notes = env.reg().drawer_count[3];
    env.drag_piece(*note);
    EXPECT_EQ(env.reg().drawer_count[3], notes);
    EXPECT_EQ(env.game->money.size(), 1u);
    const auto p = env.centre(*coin);
    env.press(p.x, p.y);
    env.move(p.x - 30, p.y - 40);
    env.release(p.x - 30, p.y - 40);
    EXPECT_TRUE(env.game->completed());  // at the release, the coin still flying
    EXPECT_TRUE(env.game->money.empty());
    EXPECT_EQ(env.game->pays, 0);
  }
  {
    CounterEnv env;
    env.game->prepare_card();
    env.advance(600);
    auto card = env.game->card.get();
    ASSERT_TRUE(card);
    EXPECT_TRUE(env.game->item("card_side")->is_visible());
    EXPECT_FALSE(env.game->item("card")->is_visible());
    const auto p = env.centre(*card);
    env.press(p.x, p.y);
    env.move(p.x + 10, p.y - 60);
    env.release(p.x + 10, p.y - 60);
    env.advance(220);
    EXPECT_TRUE(env.game->item("card")->is_visible());  // at the reader, sliding in
    minigame_test::Shots shots;
    shots.take("cashier_card_in_reader");
    env.advance(2590 - 220);
    EXPECT_FALSE(env.game->completed());
    EXPECT_EQ(env.game->pays, 1);
    env.advance(130);  // each step of the round ends on a frame
    EXPECT_TRUE(env.game->completed());
    EXPECT_EQ(card->parent(), env.game->layer("character").get());
    EXPECT_DOUBLE_EQ(card->x(), 250);
    EXPECT_DOUBLE_EQ(card->y(), 230);
  }
}

TEST(CashierRegister, ReceiptIsHandedOverOnceAndKeysOnlyClick) {
  CounterEnv env;
  auto& reg = env.reg();
  reg.update(37);
  EXPECT_EQ(reg.display_text(), "37.00");
  reg.print_bill();
  auto bill = reg.receipt();
  ASSERT_TRUE(bill);
  EXPECT_FALSE(bill->hintable);
  env.advance(800);
  EXPECT_TRUE(bill->hintable);
  minigame_test::Shots shots;
  shots.take("cashier_receipt_printed");
  const auto at = env.centre(*bill->item("bill_1"));
  env.press(at.x, at.y);
  EXPECT_EQ(env.game->grabs, 1);
  EXPECT_FALSE(bill->hintable);
  EXPECT_TRUE(bill->item("bill_2")->is_visible());
  EXPECT_FALSE(bill->item("bill_1")->is_visible());
  env.move(at.x + 60, at.y - 30);
  env.release(at.x + 60, at.y - 30);
  env.advance(100);
  env.press(env.centre(*bill).x, env.centre(*bill).y);  // on its way: not grabbed again
  env.release(env.centre(*bill).x, env.centre(*bill).y);
  EXPECT_EQ(env.game->grabs, 1);
  env.advance(450);
  EXPECT_EQ(env.game->bills, 1);
  EXPECT_FALSE(reg.receipt());

  // The keys click while enabled, stay silent while disabled, and change nothing.
  auto key = reg.item("btn_5");
  const auto k = env.centre(*key);
  env.advance(500);
  env.press(k.x, k.y);
  EXPECT_TRUE(env.sounding("cash_button"));
  env.release(k.x, k.y);
  env.advance(500);
  reg.enable(false);
  env.press(k.x, k.y);
  EXPECT_FALSE(env.sounding("cash_button"));
  env.release(k.x, k.y);
  EXPECT_EQ(reg.display_text(), "37.00");
}

}  // namespace
