// The chase's road: the first hills, end hills near the station, where obstacles and power-ups
// may stand, the rock's sensor, and the background pieces' layout.
#include "minigames/minigame_thief_road.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/physics/physics.h"
#include "minigame_env.h"
#include "minigames/minigame_helpers.h"

namespace mt = minigames::minigame_thief;
namespace ph = engine::physics;
using minigame_test::MinigameEnv;

namespace {

// The smallest scene the road code can work on: a plain game object with named layers and items.
// The hill cursor and the positions of the last rock and shield are inherited, so the tests can
// read and reset them between hills.
class Host : public runtime::GameObject, public mt::RoadHost {
 public:
  using runtime::GameObject::GameObject;
  // Nothing in these tests sets it, so car() hands out null and the hills are built without a car.
  std::weak_ptr<mt::Car> the_car;
  runtime::GameObject& host_object() override { return *this; }
  std::shared_ptr<engine::Group> hills_front() const override { return layer("hills_front"); }
  // Gives null when the item is missing or is of another type, because the cast is a dynamic one.
  std::shared_ptr<mt::ShieldBar> shield_bar() const override {
    return std::dynamic_pointer_cast<mt::ShieldBar>(item("progress_bar"));
  }
  std::shared_ptr<mt::Car> car() const override { return the_car.lock(); }
};

// Physics, a host with its layers and a helper to make hills. env is declared first and so is
// destroyed last, after the host and everything on it.
struct World {
  std::unique_ptr<MinigameEnv> env;
  std::shared_ptr<Host> host;
  std::shared_ptr<engine::Group> hills;
  // The seed fixes the random choices. Physics starts before the host exists, because hills add
  // bodies as they are made.
  explicit World(uint64_t seed = 1) : env(std::make_unique<MinigameEnv>(seed)) {
    minigames::start_physics(0, 15);
    host = runtime::new_object_of<Host>();
    host->add_layer("back");
    hills = host->add_layer("hills");
    host->add_layer("hills_front");
    host->items["progress_bar"] = mt::new_progress_bar(host->add_layer("interface").get(), 0, 320, 480);
  }
  // Destroys the host by hand while env is still alive, since the destructor body runs before any
  // member is released.
  ~World() {
    if (host) host->destroy();
  }
  // With h given the hill gets that height; without it the road code picks one itself.
  std::shared_ptr<mt::Hill> hill(int index, std::optional<double> h = std::nullopt) {
    return mt::create_hill(*host, hills.get(), index, h);
  }
};

// Computes the road line apart from the hill's own segments: the start at the base height, then
// one point per 20 degrees, 19 in all. Segment a runs from point a / 20 - 1 to point a / 20, so
// segment 40 lies between points 1 and 2.
std::vector<engine::Vec2> road_points(const mt::Hill& h) {
  std::vector<engine::Vec2> pts = {{h.x0, mt::kRoadBase}};
  for (int a = 20; a <= 360; a += 20) pts.push_back({h.x0 + a / h.stretch, mt::road_y(h.height, a)});
  return pts;
}

TEST(ThiefRoad, FirstHillsRiseFromAFlatStart) {
  World w;
  int n = 0;
  std::vector<std::shared_ptr<mt::Hill>> made;
  // Ends only because each new hill moves the cursor on; the check of the cursor against x1 below
  // covers that.
  while (w.host->hill_cursor_x < 960) {
    ++n;
    const double x0 = w.host->hill_cursor_x;
    // The height is one less than the number: hill 1 gets 0 and is flat, hill 2 gets 1, and so on.
    auto h = w.hill(n, n - 1);
    made.push_back(h);
    EXPECT_EQ(h->x0, x0);
    EXPECT_EQ(h->height, n - 1);
    EXPECT_EQ(w.host->hill_cursor_x, h->x1);
    const auto pts = road_points(*h);
    // Both ends must lie at 240, whatever the height, or neighbouring hills would meet in a step.
    EXPECT_NEAR(pts.front().y, 240, 1e-9);
    EXPECT_NEAR(pts.back().y, 240, 1e-9);
    for (int a = 20; a <= 360; a += 20) {
      auto floor = h->floor(a);
      ASSERT_TRUE(floor);
      EXPECT_EQ(floor->data.value("type", ""), "floor");
      // The two ends of segment a; for a = 20 they are points 0 and 1, and the stored mid_y is the
      // mean of their heights.
      const auto& pa = pts[a / 20 - 1];
      const auto& pb = pts[a / 20];
      EXPECT_NEAR(floor->data.value("mid_y", 0.0), (pa.y + pb.y) / 2, 1e-9);
      EXPECT_TRUE(h->item("poly_" + std::to_string(a)));
      EXPECT_TRUE(h->item("top_" + std::to_string(a)));
      EXPECT_TRUE(ph::is_alive(ph::body_of(*floor)));
    }
  }
  ASSERT_GE(made.size(), 2u);
  EXPECT_EQ(made.front()->x0, -480);
  // Height 0 leaves no slope at all, so the comparison is exact and not within a tolerance.
  for (int a = 20; a <= 360; a += 20) EXPECT_EQ(made.front()->floor(a)->data.value("mid_y", 0.0), 240);
}

TEST(ThiefRoad, EndHillsNearTheStation) {
  struct Case {
    double x0, x1;
    bool end;
  };
  // The distances put the mark at 10020: 9870 + 150, 10170 - 150 and 9770 + 250 all give it. On
  // the near side the limit therefore lies somewhere from 150 up to 250.
  const Case cases[] = {{9800, 10300, true},   // spans the mark
                        {9400, 9870, true},    // ends 150 before it
                        {10170, 10600, true},  // starts 150 after it
                        {9300, 9770, false}};  // ends 250 before it
  for (const auto& c : cases) EXPECT_EQ(mt::is_end_hill(c.x0, c.x1), c.end) << c.x0;

  World w;
  // This start is only 120 before the mark, so the hill counts as an end hill however long it
  // turns out.
  w.host->hill_cursor_x = 9900;
  auto h = w.hill(1);
  EXPECT_EQ(h->hill_type, "end");
  EXPECT_GE(h->height, 1);
  EXPECT_LE(h->height, 5);
  EXPECT_FALSE(h->item("rock"));
  EXPECT_FALSE(h->power_up());
}

TEST(ThiefRoad, ObstaclesAndPowerUpsKeepTheirPlaces) {
  World w(7);
  // Far enough back that the first shield passes the distance check.
  double last_shield = -1e9;
  int rocks = 0, shields = 0;
  for (int n = 1; n <= 500; ++n) {
    // Past 11000 the road begins again. The road's own last positions and the test's copy are
    // reset together, or the first shield of a new lap would be measured against one from the lap
    // before.
    if (w.host->hill_cursor_x > 11000) w.host->hill_cursor_x = -480, w.host->last_rock_x = 0, w.host->last_shield_x = 0, last_shield = -1e9;
    auto h = w.hill(n);
    auto rock = std::dynamic_pointer_cast<mt::Obstacle>(h->item("rock"));
    auto shield = h->power_up();
    // Turns an x back into the angle of the segment centred there. The -1 for no match then fails
    // the range checks, so an obstacle between two segment centres is caught.
    auto segment_of = [&](double x) {
      for (int a = 20; a <= 360; a += 20)
        if (std::abs(h->floor(a)->x() - x) < 1e-6) return a;
      return -1;
    };
    // The check goes one way: outside this band nothing may stand, while inside it a hill may
    // still be empty.
    const bool band = h->hill_type == "normal" && h->x1 > 1000 && h->x1 < 9500;
    if (!band) {
      EXPECT_FALSE(rock);
      EXPECT_FALSE(shield);
    }
    // Stays -3 when there is no rock, and the distance check for the shield still runs with it: a
    // shield on segment 60 passes with 63, one on segment 40 would fail with 43.
    int r = -3;
    if (rock) {
      ++rocks;
      r = segment_of(rock->x());
      EXPECT_GE(r, 40);
      EXPECT_LE(r, 340);
    }
    if (shield) {
      ++shields;
      const int s = segment_of(shield->x());
      EXPECT_GE(s, 40);
      EXPECT_LE(s, 340);
      // With a rock on 200 a shield may stand on 120, 80 away, but not on 140, which is exactly 60
      // away.
      EXPECT_GT(std::abs(r - s), 60);
      EXPECT_GE(shield->x(), 2000);
      // Measured from the hill's first segment, not from the new shield, so two shields end up
      // even further apart than 2000.
      EXPECT_GT(h->floor(20)->x() - last_shield, 2000);
      last_shield = shield->x();
    }
    int count = 0;
    // power_up() returns a single object, so the children are counted to notice a second one.
    for (const auto& c : h->children()) count += std::dynamic_pointer_cast<mt::PowerUp>(c) ? 1 : 0;
    EXPECT_LE(count, 1);
    h->destroy();
  }
  // Without these totals the loop would also pass if no rock or shield ever appeared.
  EXPECT_GT(rocks, 20);
  EXPECT_GT(shields, 5);
}

TEST(ThiefRoad, RockSensorSitsOnTheImage) {
  // A small probe at a height against the rock standing on y 246: inside the picture it meets
  // the sensor, below the road line (where a sensor about the anchor would reach) it does not.
  struct Case {
    double at;  // share of the image's height above its bottom edge (negative: below)
    bool meets;
  };
  const Case cases[] = {{0.5, true}, {0.9, true}, {-0.3, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    World w;
    w.host->hill_cursor_x = 2000;
    auto h = w.hill(1, 0);
    auto rock = h->add_rock(2100, 246, 0);
    auto img = rock->item("image");
    ASSERT_TRUE(img);
    const auto b = img->content_bounds();
    EXPECT_NEAR(b.y_max, 246, 1e-6);
    int contacts = 0;
    // Counts only the start of a contact, so a probe that keeps touching is not counted every
    // step.
    ph::add_collision_listener(*rock, [&](const ph::CollisionEvent& e) {
      if (e.phase == ph::ContactPhase::Began) ++contacts;
      return false;
    });
    // Without gravity the probe stays at the height it was put at.
    ph::set_gravity(0, 0);
    // y grows downwards, so a positive share goes up. For a picture 40 high, 0.5 gives 226 and
    // -0.3 gives 258, which is below the bottom edge at 246.
    auto probe = engine::display::new_circle(w.hills.get(), 2100, 246 - c.at * (b.y_max - b.y_min), 1);
    ph::BodyDef def;
    def.fixtures = {ph::circle_fixture(1)};
    ph::add_body(*probe, def);
    w.env->advance(50);
    EXPECT_EQ(contacts > 0, c.meets);
    EXPECT_EQ(rock->hit, c.meets);
    probe->remove_self();
  }
}

TEST(ThiefRoad, BackgroundPiecesStayInsideTheirWidth) {
  World w;
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    // The shared generator is seeded anew for each piece, so a failing piece can be made again
    // from its seed alone.
    engine::engine().random().seed(seed);
    auto piece = mt::create_bg_item(w.host->layer("back").get(), "bg", "hill");
    const double scale = piece->x_scale();
    for (const auto& t : piece->trees) {
      // Positions are in the piece's own coordinates about its centre: 285 to each side, 570 in
      // all. The item's outer edge is checked, not its middle.
      EXPECT_GE(t->x() - t->width() / 2, -285 - 1e-6);
      EXPECT_LE(t->x() + t->width() / 2, 285 + 1e-6);
    }
    for (const auto& h : piece->houses) {
      EXPECT_GE(h->x() - h->width() / 2, -285 - 1e-6);
      EXPECT_LE(h->x() + h->width() / 2, 285 + 1e-6);
    }
    for (size_t i = 1; i < piece->houses.size(); ++i) {
      // never the same kind twice in a row: different sizes at scale 0.8..1 cannot prove it, so
      // compare the files
      auto a = std::dynamic_pointer_cast<engine::Image>(piece->houses[i - 1]);
      auto b = std::dynamic_pointer_cast<engine::Image>(piece->houses[i]);
      if (a && b) {
        EXPECT_NE(a->file(), b->file());
      }
    }
    for (const auto& s : piece->street_items) {
      const double half = s->width() / 2;
      EXPECT_GE(s->x() - half, -285 - 1e-6);
      EXPECT_LE(s->x() + half, 285 + 1e-6);
      EXPECT_EQ(s->x_scale(), scale);
    }
    piece->destroy();
  }
}

TEST(ThiefRoad, HillAndPieceAreQuickToMake) {
  World w;
  w.host->hill_cursor_x = 2000;
  using clock = std::chrono::steady_clock;
  double worst = 0, total = 0;
  const int n = 50;
  for (int i = 1; i <= n; ++i) {
    // The cursor and the last positions go back each round, so every hill is built under the same
    // conditions and the road never runs on into the end hills.
    w.host->hill_cursor_x = 2000;
    w.host->last_rock_x = 0;
    w.host->last_shield_x = 0;
    const auto t0 = clock::now();
    auto h = w.hill(i);
    auto piece = mt::create_bg_item(w.host->layer("back").get(), "bg", "hill");
    // The clock stops before the two destroy calls, so only the making is measured.
    const double ms = std::chrono::duration<double, std::milli>(clock::now() - t0).count();
    worst = std::max(worst, ms);
    total += ms;
    h->destroy();
    piece->destroy();
  }
  std::printf("create_hill + hill piece: mean %.3f ms, worst %.3f ms\n", total / n, worst);
  EXPECT_LT(total / n, 5.0);  // a loose bound for loaded test machines
}

TEST(ThiefRoad, Screenshot) {
  World w(3);
  minigame_test::Shots shots;
  auto sky = engine::display::new_rect(w.host->layer("back").get(), 240, 160, 480, 320);
  sky->set_fill_color(0.6, 0.8, 1);
  const char* bands[] = {"city", "bush", "hill"};
  for (int i = 0; i < 3; ++i) {
    auto piece = mt::create_bg_item(w.host->layer("back").get(), "bg", bands[i]);
    piece->set_position(240, 201);
  }
  w.host->hill_cursor_x = 2000;
  // So far back that the distance rule cannot keep a shield off this hill: 2000 + 10000 is well
  // over 2000.
  w.host->last_shield_x = -10000;
  w.host->last_rock_x = 0;
  std::shared_ptr<mt::Hill> h;
  // A rock and a power-up on one hill are a matter of chance, so seeds are tried until both
  // appear; hills that lack one are destroyed before the next try.
  for (uint64_t s = 1; s < 200; ++s) {
    engine::engine().random().seed(s);
    w.host->hill_cursor_x = 2000;
    w.host->last_shield_x = -10000;
    w.host->last_rock_x = 0;
    h = w.hill(1);
    if (h->item("rock") && h->power_up()) break;
    h->destroy();
  }
  // Both hill layers move by the same -1980, which brings the hill's start from 2000 to 20 on the
  // screen.
  w.hills->set_x(-2000 + 20);
  w.host->layer("hills_front")->set_x(-2000 + 20);
  w.env->advance(500);
  if (shots.ok()) {
    EXPECT_TRUE(shots.take("thief_road"));
  }
}

}  // namespace
