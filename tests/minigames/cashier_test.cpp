// The cashier minigame from the greeting to the payment: the card-or-cash choice, the hints,
// the shopper's animations over one game, and whole play-throughs back to the hub.
#include "minigames/minigame_cashier.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/app/headless.h"
#include "minigame_env.h"
#include "minigames/minigames.h"
#include "runtime/globals.h"

namespace {

using minigame_test::MinigameEnv;
namespace c = minigames::cashier;

// The game with the shopper's animations recorded.
class RecordingCashier : public c::CashierGame {
 public:
  using c::CashierGame::CashierGame;
  std::vector<std::string> log;
  void animate(const std::string& action) override {
    log.push_back(action);
    c::CashierGame::animate(action);
  }
};

struct CashierEnv : MinigameEnv {
  std::shared_ptr<RecordingCashier> g;
  explicit CashierEnv(uint64_t seed = 1, nlohmann::json params = nlohmann::json::object(),
                      std::vector<int> last = {})
      : MinigameEnv(seed) {
    auto def = minigames::minigame_def("minigame_cashier");
    def.new_game = [](engine::Group* view, const nlohmann::json& p) {
      return shell::new_minigame<RecordingCashier>(view, "minigame_cashier", p);
    };
    shell::register_minigame(def);
    minigames::register_minigames();
    runtime::globals().last_cashier_options = std::move(last);
    open("minigame_cashier", std::move(params));
    g = game<RecordingCashier>();
  }
  engine::Vec2 centre(const engine::DisplayObject& o) { return engine::app::Headless::centre_of(o); }
  int count(const std::string& action) const {
    return static_cast<int>(std::count(g->log.begin(), g->log.end(), action));
  }

  // Scans every article: the scanner dragged from home onto each barcode once the belt rests.
  void scan_all() {
    for (int n = 0; n < 10 && !g->scan_finished; ++n) {
      for (int i = 0; i < 60 && g->belt()->is_moving; ++i) advance(50);
      auto a = g->belt()->get_active_item();
      if (!a) break;
      auto sc = g->scanner();
      const auto code = a->local_to_content(a->data->scan_x, a->data->scan_y);
      const engine::Vec2 to{code.x - c::kBeamX, code.y - c::kBeamY};
      drag(sc->x(), sc->y(), to.x, to.y, 6);
      advance(2000);  // the flash, the hop and the next advance
    }
  }
  // Tears off the receipt once it is printed and lets it go near the middle.
  void hand_over_receipt() {
    advance(800);
    auto bill = g->cash_register()->receipt();
    ASSERT_TRUE(bill && bill->hintable);
    const auto at = centre(*bill->item("bill_1"));
    drag(at.x, at.y, 200, 150);
    advance(600);
  }
  // Puts the card through the reader, or every piece into the drawer.
  void pay() {
    advance(100.0 * 12 + 600);
    if (auto card = g->card.get()) {
      const auto p = centre(*card);
      drag(p.x, p.y, p.x, p.y - 60);
      advance(2800);
      return;
    }
    for (int i = 0; i < 20 && !g->money.empty(); ++i) {
      auto piece = g->item(g->money.back());
      const auto p = centre(*piece);
      drag(p.x, p.y, p.x - 20, p.y - 60);
      advance(300);
    }
  }
  // The whole game; the hub's return parameters afterwards.
  nlohmann::json play_through() {
    scan_all();
    hand_over_receipt();
    pay();
    EXPECT_TRUE(g->completed());
    advance(1500);
    EXPECT_TRUE(finish_to_hub());
    return hub.visits.empty() ? nlohmann::json() : hub.visits.back();
  }
};

TEST(Cashier, PaymentChoiceFollowsTheLastTwo) {
  struct Case {
    std::vector<int> last;
    int toss, roll, choice;
    std::vector<int> after;
  };
  const Case cases[] = {
      {{}, 1, 100, 1, {1}},          {{}, 2, 1, 2, {2}},
      {{1}, 1, 79, 2, {1, 2}},       {{1}, 2, 80, 1, {1, 1}},
      {{2}, 2, 79, 1, {2, 1}},       {{2}, 1, 80, 2, {2, 2}},
      {{1, 1}, 1, 1, 2, {1, 2}},     {{2, 2}, 2, 1, 1, {2, 1}},
      {{1, 2}, 1, 1, 1, {2, 1}},     {{1, 2}, 2, 100, 2, {2, 2}},
      {{2, 1}, 2, 50, 2, {1, 2}},
  };
  for (const auto& k : cases) {
    auto last = k.last;
    EXPECT_EQ(c::payment_choice(last, k.toss, k.roll), k.choice);
    EXPECT_EQ(last, k.after);
  }
  // Never three of a kind in a row, whatever the draws.
  std::vector<int> last, seen;
  for (int i = 0; i < 200; ++i) {
    seen.push_back(c::payment_choice(last, 1 + i % 2 * (i % 3 == 0), (i * 37) % 100 + 1));
    ASSERT_LE(last.size(), 2u);
    if (seen.size() >= 3) {
      EXPECT_FALSE(seen[i] == seen[i - 1] && seen[i] == seen[i - 2]) << i;
    }
  }
}

TEST(Cashier, SetUpAndTheShopperOverAGameWithCard) {
  CashierEnv env(5, {{"character_id", 4}, {"character_skin", {{"eyes", 2}, {"top", 3}, {"bottom", 1}}}},
                 {2, 2});
  auto& g = *env.g;
  ASSERT_TRUE(env.g);
  EXPECT_EQ(g.tag, "MINIGAME_CASHIER");
  const char* order[] = {"back", "character", "middle", "scanner", "front", "interface"};
  for (int i = 1; i < 6; ++i)
    EXPECT_LT(g.layer(order[i - 1])->index(), g.layer(order[i])->index()) << order[i];
  EXPECT_NEAR(g.item("bg")->content_bounds().y_min, -20, 1e-9);
  EXPECT_EQ(g.shopper()->parent(), g.layer("back").get());
  EXPECT_DOUBLE_EQ(g.shopper()->x(), 230);
  EXPECT_DOUBLE_EQ(g.shopper()->y(), 280);
  EXPECT_EQ(g.character_skin, (nlohmann::json{{"eyes", 2}, {"top", 3}, {"bottom", 1}}));
  const auto n = g.belt()->articles.size();
  EXPECT_TRUE(n >= 5 && n <= 7) << n;
  EXPECT_DOUBLE_EQ(g.scanner()->x(), 420);
  EXPECT_DOUBLE_EQ(g.scanner()->y(), 160);
  EXPECT_TRUE(g.enabled);
  EXPECT_TRUE(g.scanner()->enabled);
  EXPECT_TRUE(g.cash_register()->enabled);
  EXPECT_TRUE(g.timers.count("hint_timer"));

  // The wave comes 500 ms after the build (opening took 400 ms of it).
  EXPECT_TRUE(g.log.empty());
  env.advance(150);
  EXPECT_EQ(g.log, std::vector<std::string>{"wave"});
  minigame_test::Shots shots;
  shots.take("cashier_greeting");

  int expected = 0;
  for (const auto& key : g.belt()->articles)
    expected += c::price_units(*std::dynamic_pointer_cast<c::Article>(g.belt()->item(key))->data);
  env.scan_all();
  EXPECT_TRUE(g.scan_finished);
  EXPECT_EQ(g.total_price, expected);
  EXPECT_EQ(g.log.back(), "yes");
  EXPECT_FALSE(g.shopper()->random_behaviour);
  char shown[16];
  std::snprintf(shown, sizeof shown, "%4.2f", static_cast<double>(expected));
  EXPECT_EQ(g.cash_register()->display_text(), shown);
  env.advance(800);
  shots.take("cashier_receipt");
  // A press on the scanner now is refused and restarts the hint timer; it stays home.
  env.drag(420, 160, 300, 200);
  EXPECT_DOUBLE_EQ(g.scanner()->x(), 420);
  EXPECT_TRUE(g.timers.count("hint_timer"));

  const auto before_pay = g.log.size();
  env.hand_over_receipt();
  ASSERT_GT(g.log.size(), before_pay);
  EXPECT_EQ(g.log[before_pay], "pay");
  // After two cash payments: the card.
  ASSERT_TRUE(g.card.get());
  EXPECT_TRUE(g.money.empty());
  EXPECT_EQ(runtime::globals().last_cashier_options, (std::vector<int>{2, 1}));
  env.pay();
  EXPECT_TRUE(g.completed());
  EXPECT_EQ(env.count("pay"), 2);  // at the hand-over and at the card's return
  for (const auto& a : g.log) EXPECT_TRUE(a == "wave" || a == "yes" || a == "pay") << a;
  EXPECT_FALSE(g.shopper()->random_behaviour);
  env.advance(1500);
  ASSERT_TRUE(env.finish_to_hub());
  const auto ret = env.hub.visits.back();
  EXPECT_EQ(ret["success"], true);
  EXPECT_EQ(ret["character_id"], 4);
  EXPECT_EQ(ret["character_skin"], (nlohmann::json{{"eyes", 2}, {"top", 3}, {"bottom", 1}}));
  EXPECT_EQ(ret["scene"], "minigame_cashier");
}

TEST(Cashier, CashPlayThroughAndTheSceneItCameFrom) {
  CashierEnv env(9, {{"character_id", 2}, {"scene", "minigame_fish"}}, {1, 1});
  auto& g = *env.g;
  env.scan_all();
  env.hand_over_receipt();
  EXPECT_FALSE(g.card.get());
  EXPECT_EQ(g.money.size(), c::split_money(g.total_price).size());
  env.advance(1500);
  minigame_test::Shots shots;
  shots.take("cashier_cash");
  env.pay();
  EXPECT_TRUE(g.completed());
  EXPECT_EQ(env.count("pay"), 1);
  env.advance(1500);
  ASSERT_TRUE(env.finish_to_hub());
  const auto ret = env.hub.visits.back();
  EXPECT_EQ(ret["success"], true);
  EXPECT_EQ(ret["character_id"], 2);
  EXPECT_TRUE(ret["character_skin"].is_object());
  EXPECT_EQ(ret["scene"], "minigame_fish");
}

TEST(Cashier, OpenedWithoutParametersPlaysThrough) {
  CashierEnv env(11);
  ASSERT_TRUE(env.g->character_id);
  EXPECT_GE(*env.g->character_id, 1);
  EXPECT_LE(*env.g->character_id, 10);
  const auto skin = env.g->character_skin;
  ASSERT_TRUE(skin.is_object());
  for (const char* part : {"eyes", "top", "bottom"}) EXPECT_TRUE(skin[part].is_number_integer()) << part;
  const auto ret = env.play_through();
  EXPECT_EQ(ret["success"], true);
  EXPECT_EQ(ret["character_skin"], skin);
  EXPECT_EQ(ret["scene"], "minigame_cashier");
}

TEST(Cashier, HintsPointAtWhatWaits) {
  CashierEnv env(2);
  auto& g = *env.g;
  auto bouncing = [](const std::shared_ptr<engine::DisplayObject>& o) {
    return o && o->transition.active();
  };
  // Before the end of the scans: the scanner, then the first article more gently.
  g.hint();
  EXPECT_TRUE(bouncing(g.scanner()));
  EXPECT_FALSE(bouncing(g.belt()->get_active_item()));
  env.advance(720);
  EXPECT_TRUE(bouncing(g.belt()->get_active_item()));
  env.advance(720);
  EXPECT_EQ(g.wave_cnt, 0);

  // After them: the receipt while it waits, then the payment, the card before money.
  g.log.clear();
  g.scan_finished = true;
  g.hint();  // nothing printed yet: no bounce, no wave count
  EXPECT_EQ(g.wave_cnt, 0);
  g.cash_register()->print_bill();
  env.advance(800);
  g.hint();
  EXPECT_TRUE(bouncing(g.cash_register()->receipt()));
  EXPECT_EQ(g.wave_cnt, 1);
  g.total_price = 8;  // 5, 2, 1
  g.prepare_money();
  env.advance(900);
  g.hint();
  EXPECT_TRUE(bouncing(g.item("money_3")));
  EXPECT_FALSE(bouncing(g.item("money_1")));
  EXPECT_EQ(g.wave_cnt, 0);
  EXPECT_EQ(g.log, std::vector<std::string>{"wave"});  // every second hint
  g.prepare_card();
  env.advance(600);
  g.hint();
  EXPECT_TRUE(bouncing(g.card.get()));
  EXPECT_EQ(g.wave_cnt, 1);
}

}  // namespace
