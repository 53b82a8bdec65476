/*
 * Runs the engine through app::Headless, where the test moves time with advance() and supplies the
 * input itself. The first test enters a scene of turning tiles whose listeners raise a counter
 * owned by the test, then taps, drags and looks objects up by name. The second records what a key
 * listener receives from one press.
 */
#include <gtest/gtest.h>

#include "engine/app/headless.h"
#include "engine/input/input.h"
#include "engine/scene/scene.h"
#include "engine/widgets/button.h"
#include "support/test_env.h"

using namespace engine;

namespace {
// A scene of several hundred objects: a grid of tiles that count their taps and a button.
struct Grid : Scene {
  int* taps;
  explicit Grid(int* t) : taps(t) {}
  void on_create(const SceneEvent&) override {
    for (int row = 0; row < 16; ++row)
      for (int col = 0; col < 24; ++col) {
        // Each tile has its own group, and the tween turns the group, so touches must be
        // hit-tested through a rotated parent.
        auto g = display::new_group(view());
        g->set_position(10 + col * 20, 10 + row * 20);
        auto tile = display::new_rect(g.get(), 0, 0, 18, 18);
        tile->name = "tile_" + std::to_string(row) + "_" + std::to_string(col);
        tile->add_touch_listener([this, t = tile.get()](const TouchEvent& e) {
          if (e.phase == TouchPhase::Ended) {
            ++*taps;
            t->set_alpha(0.5);
          }
          return true;
        });
        TweenParams spin;
        spin.props = {{"rotation", 360}};
        spin.time = 1000;
        spin.iterations = -1;
        engine::engine().tweens().to(g, spin);
      }
  }
};
}  // namespace

TEST(Headless, BuildsTapsAndAdvancesASceneOfHundredsOfObjects) {
  testenv::Fresh env;
  app::Headless h(1920, 1080);
  // The height sets the scale: 1080 / 320 = 3.375 is smaller than 1920 / 480 = 4.
  EXPECT_NEAR(screen().scale, 3.375, 1e-9);
  int taps = 0;
  scenes().register_scene("grid", [&] { return std::make_shared<Grid>(&taps); });
  scenes().goto_scene("grid", {"fade", 300, {}});
  // Longer than the 300 ms fade, so the transition is over before the first tap.
  h.advance(400);
  // 16 rows of 24 groups with one tile each make 768 objects.
  EXPECT_GE(h.count_objects(), 16u * 24 * 2);
  auto tile = h.find("tile_3_4");
  ASSERT_TRUE(tile);
  Vec2 c = app::Headless::centre_of(*tile);
  h.tap(c.x, c.y);
  EXPECT_EQ(taps, 1);
  EXPECT_DOUBLE_EQ(tile->alpha(), 0.5);
  h.advance(250);  // the tiles turn a quarter; the centre of a tile is still on it
  h.tap(app::Headless::centre_of(*tile).x, app::Headless::centre_of(*tile).y);
  EXPECT_EQ(taps, 2);
  h.drag({{15, 15}, {100, 15}, {190, 12}}, 100);
  EXPECT_EQ(taps, 3);  // ended on another tile, which counts it
  EXPECT_FALSE(h.find("nothing"));
  // The finder answers to a name no tile has, so the match can come only from it.
  h.add_finder([&](const std::string& n) { return n == "registry_item" ? tile : nullptr; });
  EXPECT_EQ(h.find("registry_item"), tile);
}

TEST(Headless, PressSendsKeyDownAndUp) {
  testenv::Fresh env;
  app::Headless h;
  std::vector<std::string> keys;
  input().add_key_listener([&](const KeyEvent& e) {
    keys.push_back(e.name + ":" + e.phase());
    return true;
  });
  h.press("back");
  EXPECT_EQ(keys, (std::vector<std::string>{"back:down", "back:up"}));
}
