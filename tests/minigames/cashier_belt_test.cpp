// The cashier's belt and scanner driven by test callbacks: the read window of the beam, reads
// only at rest and only on the first article, the scanner's drag bounds and its way home, and a
// whole belt read one article after the other.
#include "minigames/minigame_cashier_belt.h"

#include <gtest/gtest.h>

#include <cmath>

#include "minigame_env.h"

namespace {

using minigame_test::MinigameEnv;
namespace c = minigames::cashier;

engine::Vec2 shift(engine::Vec2 p, double dx) { return {p.x + dx, p.y}; }

// A belt and a scanner wired the way the game wires them, on the stage.
struct Rig : MinigameEnv {
  std::shared_ptr<c::Belt> belt;
  std::shared_ptr<c::Scanner> scanner;
  int reads = 0, scanned_calls = 0, refused = 0, ended = 0;
  int total = 0;
  bool refuse = false;
  const double home_x = 420, home_y = 160;

  explicit Rig(int articles = 1, uint64_t seed = 1) : MinigameEnv(seed) {
    c::BeltParams bp;
    bp.x = 240;
    bp.y = 320 - 68;
    bp.scanned_callback = [this] { ++scanned_calls; };
    belt = c::new_belt(bp);
    belt->load_items(articles);
    c::ScannerParams sp;
    sp.x = home_x;
    sp.y = home_y;
    sp.began_callback = [this](const engine::TouchEvent&) {
      if (refuse) ++refused;
      return refuse;
    };
    sp.moved_callback = [this](const engine::TouchEvent&) { c::scan_rule(*belt, *scanner); };
    sp.ended_callback = [this](const engine::TouchEvent&) { ++ended; };
    sp.scan_callback = [this] {
      ++reads;
      if (auto a = belt->get_active_item()) total += c::price_units(*a->data);
      belt->collect_item();
    };
    scanner = c::new_scanner(sp);
    scanner->enable(true);
    belt->enable(true);
  }
  ~Rig() {
    if (scanner) scanner->destroy();
    if (belt) belt->destroy();
  }
  // The barcode of an article on screen.
  engine::Vec2 code_of(const c::Article& a) const {
    return a.local_to_content(a.data->scan_x, a.data->scan_y);
  }
  // Where the scanner's centre must be for the beam to lie at p.
  static engine::Vec2 scanner_for(engine::Vec2 p) { return {p.x - c::kBeamX, p.y - c::kBeamY}; }
  // Presses the scanner at its centre (it is at home or wherever it stands).
  void grab() { press(scanner->x(), scanner->y()); }
  // With the scanner grabbed at its centre: the finger to where the beam lies at p.
  void beam_to(engine::Vec2 p) {
    auto at = scanner_for(p);
    move(at.x, at.y);
  }
  bool hum_playing() const {
    for (int ch = 1; ch <= 32; ++ch)
      if (audio->file_on(ch).find("cash_scan_on") != std::string::npos) return true;
    return false;
  }
};

TEST(CashierBelt, TableAndBeltLayout) {
  // Every given price is a whole number of tenths, so every total pays exactly in coins.
  for (const auto& row : c::articles_def) {
    ASSERT_TRUE(row.price) << row.image;
    EXPECT_GT(*row.price, 0) << row.image;
    EXPECT_NEAR(*row.price * 10, c::price_units(row), 1e-9) << row.image;
  }
  EXPECT_EQ(c::price_units({"x.png", 10, 10, 0, 0, std::nullopt}), 0);

  Rig rig(5);
  auto& belt = *rig.belt;
  ASSERT_EQ(belt.articles.size(), 5u);
  for (int k = 1; k <= 5; ++k) {
    auto a = std::dynamic_pointer_cast<c::Article>(belt.item("article_" + std::to_string(k)));
    ASSERT_TRUE(a) << k;
    EXPECT_EQ(a->idx, "article_" + std::to_string(k));
    EXPECT_DOUBLE_EQ(a->x(), 30 - (k - 1) * 250.0);
    EXPECT_DOUBLE_EQ(a->y(), c::Belt::get_belt_y(a->x()));
    // The picture stands on the line: bottom edge on the article's origin, centred on it.
    auto box = a->item("article")->content_bounds();
    auto origin = a->local_to_content(0, 0);
    EXPECT_NEAR(box.y_max, origin.y, 1e-9);
    EXPECT_NEAR((box.x_min + box.x_max) / 2, origin.x, 1e-9);
  }
  // The line at belt x 0 lies at bottom - 123 on screen; the first article at screen x 270.
  EXPECT_NEAR(belt.layer("roller")->local_to_content(0, c::Belt::get_belt_y(0)).y, 320 - 123, 1e-9);
  EXPECT_NEAR(belt.get_active_item()->local_to_content(0, 0).x, 270, 1e-9);
  // The belt picture's bottom edge on the belt's origin; the lines on the line.
  EXPECT_NEAR(belt.item("belt")->content_bounds().y_max, 320 - 68, 1e-9);
  EXPECT_DOUBLE_EQ(belt.item("shine_1")->x(), -249.75);
  EXPECT_DOUBLE_EQ(belt.item("shine_2")->x(), 249.75);
  EXPECT_FALSE(rig.scanner->item("light")->alpha() > 0);
}

TEST(CashierBelt, BeamReadsWithinTwentyAcrossAndEightUpOrDown) {
  struct Case {
    double dx, dy;
    bool reads;
  };
  const Case cases[] = {{19, 7, true},   {-19, -7, true}, {0, 0, true},
                        {20, 0, false},  {-20, 0, false}, {0, 8, false}, {0, -8, false}};
  for (const auto& k : cases) {
    Rig rig(1);
    auto a = rig.belt->get_active_item();
    const auto code = rig.code_of(*a);
    // The barcode lies (dx, dy) from the beam.
    const auto at = Rig::scanner_for({code.x - k.dx, code.y - k.dy});
    rig.scanner->set_position(at.x, at.y);
    EXPECT_EQ(c::scan_rule(*rig.belt, *rig.scanner), k.reads) << k.dx << ", " << k.dy;
    EXPECT_EQ(a->scanned, k.reads);
  }
}

TEST(CashierBelt, ReadsOnlyTheFirstArticleAndOnlyAtRestAfterAMove) {
  Rig rig(2);
  auto first = rig.belt->get_active_item();
  auto second = std::dynamic_pointer_cast<c::Article>(rig.belt->item("article_2"));
  rig.grab();
  // The second article's barcode is ignored.
  rig.beam_to(rig.code_of(*second));
  rig.advance(400);
  EXPECT_EQ(rig.reads, 0);
  EXPECT_FALSE(second->scanned);

  // The first article comes in from 250 to the left: the belt advances for 1,000 ms.
  first->set_x(first->x() - 250);
  rig.belt->move(250);
  rig.advance(900);
  ASSERT_TRUE(rig.belt->is_moving);
  rig.beam_to(rig.code_of(*first));  // right over it, but the belt still runs
  EXPECT_FALSE(first->scanned);
  // At rest in its place, with the scanner over where it now stands: nothing until a move.
  rig.beam_to(shift(rig.code_of(*first), 25));
  rig.advance(200);
  ASSERT_FALSE(rig.belt->is_moving);
  EXPECT_NEAR(first->x(), 30, 1e-9);
  rig.scanner->set_position(Rig::scanner_for(rig.code_of(*first)).x, rig.scanner->y());
  rig.advance(300);
  EXPECT_FALSE(first->scanned);
  rig.beam_to(rig.code_of(*first));
  EXPECT_TRUE(first->scanned);
  EXPECT_TRUE(rig.scanner->is_scanning);
  rig.advance(360);  // the flash: 100 + 250 ms
  EXPECT_EQ(rig.reads, 1);
  EXPECT_FALSE(rig.scanner->is_scanning);
  rig.release(0, 0);
}

TEST(CashierBelt, ScannerStaysInsideTheScreenAndAlwaysGoesHome) {
  struct Case {
    const char* what;
    double fx, fy;  // the finger, pressed at the scanner's centre at home
    double x, y;    // where the scanner is then
  };
  // Bounds: x strictly inside 49 .. 431, y strictly inside 101 .. 269.
  const Case cases[] = {{"inside", 300, 200, 300, 200},
                        {"left border", 49, 200, 420, 200},
                        {"just inside left", 49.5, 200, 49.5, 200},
                        {"right border", 431, 150, 420, 150},
                        {"near the top", 300, 101, 300, 160},
                        {"just below", 300, 101.5, 300, 101.5},
                        {"bottom border", 300, 269, 300, 160},
                        {"off both", -10, 400, 420, 160}};
  for (const auto& k : cases) {
    Rig rig(1);
    rig.press(420, 160);
    EXPECT_TRUE(rig.scanner->held()) << k.what;
    rig.move(k.fx, k.fy);
    EXPECT_DOUBLE_EQ(rig.scanner->x(), k.x) << k.what;
    EXPECT_DOUBLE_EQ(rig.scanner->y(), k.y) << k.what;
  }

  // Light and hum while held; released (or cancelled) anywhere: home in 200 ms, light off, hum
  // stopped - also when the game was disabled during the hold.
  for (int variant = 0; variant < 3; ++variant) {
    Rig rig(1);
    rig.press(420, 160);
    rig.move(300, 200);
    rig.advance(150);
    EXPECT_DOUBLE_EQ(rig.scanner->item("light")->alpha(), 1);
    EXPECT_TRUE(rig.hum_playing());
    if (variant == 2) rig.scanner->enable(false);
    if (variant == 1)
      rig.cancel(0, 0);
    else
      rig.release(0, 0);
    EXPECT_FALSE(rig.hum_playing()) << variant;
    EXPECT_EQ(rig.ended, 1);
    rig.advance(100);
    EXPECT_LT(rig.scanner->x(), 420);
    rig.advance(110);
    EXPECT_DOUBLE_EQ(rig.scanner->x(), 420) << variant;
    EXPECT_DOUBLE_EQ(rig.scanner->y(), 160) << variant;
    EXPECT_DOUBLE_EQ(rig.scanner->item("light")->alpha(), 0) << variant;
    // While disabled a press is refused, nothing turns on.
    rig.press(420, 160);
    EXPECT_EQ(rig.scanner->held(), variant != 2);
    rig.release(420, 160);
  }

  // A refused press: unclaimed, and the scanner takes no touch again.
  Rig rig(1);
  rig.refuse = true;
  rig.press(420, 160);
  rig.move(300, 200);
  rig.release(300, 200);
  rig.refuse = false;
  rig.press(420, 160);
  rig.move(300, 200);
  EXPECT_EQ(rig.refused, 1);
  EXPECT_FALSE(rig.scanner->held());
  EXPECT_DOUBLE_EQ(rig.scanner->x(), 420);
  EXPECT_FALSE(rig.hum_playing());
}

TEST(CashierBelt, AWholeBeltReadOneByOne) {
  Rig rig(5, 7);
  minigame_test::Shots shots;
  int expected = 0;
  for (const auto& key : rig.belt->articles)
    expected += c::price_units(
        *std::dynamic_pointer_cast<c::Article>(rig.belt->item(key))->data);
  for (int n = 1; n <= 5; ++n) {
    for (int i = 0; i < 60 && rig.belt->is_moving; ++i) rig.advance(50);
    auto a = rig.belt->get_active_item();
    ASSERT_TRUE(a) << n;
    ASSERT_NEAR(a->x(), 30, 1e-9) << n;
    rig.grab();
    rig.beam_to(shift(rig.code_of(*a), 5));
    rig.advance(50);
    rig.beam_to(rig.code_of(*a));
    ASSERT_TRUE(a->scanned) << n;
    if (n == 1) {
      rig.advance(100);
      shots.take("cashier_belt_scanning");
    }
    rig.release(0, 0);
    rig.advance(360 + 300);
    if (n == 1) shots.take("cashier_belt_hop");
    EXPECT_EQ(rig.reads, n);
    rig.advance(400);  // the fall ends: the article is gone
    EXPECT_FALSE(rig.belt->item(a->idx)) << n;
    EXPECT_EQ(rig.belt->is_moving, n < 5) << n;
  }
  rig.advance(1200);
  EXPECT_EQ(rig.reads, 5);
  EXPECT_EQ(rig.scanned_calls, 1);
  EXPECT_TRUE(rig.belt->articles.empty());
  EXPECT_FALSE(rig.belt->is_moving);
  EXPECT_EQ(rig.total, expected);
  EXPECT_GE(rig.total, 15);
}

TEST(CashierBelt, MovingAMissingItemEndsAtOnceAndLinesWrap) {
  Rig rig(1);
  int done = 0;
  rig.belt->move_item("nothing", 250, false, [&] { ++done; });
  EXPECT_EQ(done, 1);
  // shine_2 at 249.75 + 250 passes the loop end: it goes on from the left end.
  rig.belt->move(250);
  rig.advance(1050);
  EXPECT_NEAR(rig.belt->item("shine_2")->x(), -499.5 + 0.25, 1e-6);
  EXPECT_NEAR(rig.belt->item("shine_2")->y(), c::Belt::get_belt_y(-499.25), 1e-6);
  EXPECT_NEAR(rig.belt->item("shine_1")->x(), 0.25, 1e-6);
  EXPECT_FALSE(rig.belt->is_moving);
  // The article wobbled as it stopped and stands straight again.
  rig.advance(400);
  EXPECT_NEAR(rig.belt->get_active_item()->rotation(), 0, 1e-6);
}

}  // namespace
