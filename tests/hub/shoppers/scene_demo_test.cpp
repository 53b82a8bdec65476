// The rig demo scene: its shopper, the first nine seconds, touches, buttons and the back key.
#include "hub/scene_demo.h"

#include <gtest/gtest.h>

#include "character_env.h"
#include "engine/input/input.h"
#include "engine/scene/scene.h"
#include "shell/popups/shell_env.h"

namespace ls = hub::lib_shoppers;
namespace sd = hub::scene_demo;

namespace {

// Starts the demo scene on top of the fixture rig and offers shortcuts for touching it. The
// shortcuts that reach the scene's root need the demo scene to be the current one, since scene()
// gives null for any other type.
struct DemoEnv : CharacterEnv {
  // generated_rig: the build's resource folder with the project's own rig, for the pictures.
  explicit DemoEnv(double fade_ms = 0, bool generated_rig = false) {
    // Must come before the scene is opened, because the shopper loads its rig while the scene is
    // being built.
    if (generated_rig) engine::files::set_resource_dir({});
    // An empty scene under the name "menu", so that the back key has somewhere to go.
    engine::scenes().register_scene("menu", [] { return std::make_shared<engine::Scene>(); });
    sd::register_scene();
    // Without a fade time the effect name stays empty and the scene changes without a transition.
    engine::scenes().goto_scene(sd::kSceneName, {fade_ms > 0 ? "fade" : "", fade_ms, {}});
    advance(20);
  }
  sd::DemoScene* scene() { return dynamic_cast<sd::DemoScene*>(engine::scenes().current()); }
  std::shared_ptr<ls::Character> shopper() { return scene()->root()->shopper(); }
  void touch(double x, double y) {
    // Both phases use touch id 1 and the same point, which makes a tap without movement.
    engine::input().touch(engine::TouchPhase::Began, 1, x, y);
    engine::input().touch(engine::TouchPhase::Ended, 1, x, y);
  }
  void press(int n) {
    auto b = scene()->root()->item("button_" + std::to_string(n));
    // A failed ASSERT leaves press() but not the calling test, which goes on with its next line.
    ASSERT_TRUE(b);
    touch(b->x(), b->y());
  }
};

}  // namespace

TEST(SceneDemo, BuildsTheShopperFloorAndButtons) {
  DemoEnv env;
  auto root = env.scene()->root();
  ASSERT_TRUE(root);
  auto front = root->layer("front");
  EXPECT_DOUBLE_EQ(front->y(), 300);
  EXPECT_LT(root->index_of(root->layer("back").get()), root->index_of(front.get()));
  EXPECT_LT(root->index_of(front.get()), root->index_of(root->layer("interface").get()));
  EXPECT_EQ(root->item("floor")->parent(), front.get());
  auto c = env.shopper();
  ASSERT_TRUE(c);
  EXPECT_EQ(c->parent(), front.get());
  EXPECT_GE(c->id, 1);
  // Id 11, the thief, is left out: it has no front view and no speech bubble.
  EXPECT_LE(c->id, 10);
  EXPECT_DOUBLE_EQ(c->char_scale, 0.75);
  EXPECT_DOUBLE_EQ(c->x(), 240);
  EXPECT_EQ(c->basket_kind, "basket");
  EXPECT_TRUE(c->goods_id);
  EXPECT_EQ(c->active_view, "front");
  for (int n = 1; n <= 11; ++n) {
    auto b = root->item("button_" + std::to_string(n));
    ASSERT_TRUE(b) << n;
    // The button's 50 x 10 box is centred on its position.
    EXPECT_DOUBLE_EQ(b->x(), 30 + 25) << n;
    // Buttons are 15 apart, so button 11 is centred at 50 + 150 + 5 = 205.
    EXPECT_DOUBLE_EQ(b->y(), 50 + 15 * (n - 1) + 5) << n;
  }
}

TEST(SceneDemo, FirstNineSecondsTurnImpatientSideHappyAndFront) {
  DemoEnv env;
  auto c = env.shopper();
  // The constructor has already advanced 20 ms, so these steps of 3 s end just after the 3, 6 and
  // 9 s marks.
  env.advance(3000);
  EXPECT_EQ(c->mood, "impatient");
  EXPECT_EQ(c->active_view, "front");
  env.advance(3000);
  EXPECT_EQ(c->mood, "happy");
  EXPECT_EQ(c->active_view, "side");
  EXPECT_EQ(c->direction, -1);
  env.advance(3000);
  EXPECT_EQ(c->active_view, "front");
  EXPECT_EQ(c->direction, 1);
}

TEST(SceneDemo, TouchMidWalkRetargetsAndTheFirstEndViewIsNeverApplied) {
  DemoEnv env;
  auto c = env.shopper();
  // The shopper stands at 240, so this walk is 20 units to the right; the next touch sends it left
  // before it arrives.
  env.touch(260, 250);
  EXPECT_TRUE(c->is_walking);
  env.advance(100);
  env.touch(120, 250);
  EXPECT_EQ(c->direction, -1);
  // The first walk of 20 units would have ended by now and turned it to its end view.
  for (int i = 0; i < 30; ++i) {
    env.advance(20);
    ASSERT_TRUE(c->is_walking);
    ASSERT_EQ(c->active_view, "side");
    ASSERT_EQ(playing(*c->view("side")), "b_walk");
  }
  env.advance(1500);
  EXPECT_FALSE(c->is_walking);
  EXPECT_DOUBLE_EQ(c->x(), 120);
}

TEST(SceneDemo, GoodsButtonTogglesAndDoesNothingWithoutABasket) {
  DemoEnv env;
  auto c = env.shopper();
  auto front = c->view("front");
  ASSERT_TRUE(c->goods_id);
  env.press(11);
  EXPECT_FALSE(c->goods_id) << "the shopper starts filled: the first press empties";
  // The slot is checked along with goods_id, since the goods must leave the picture as well as the
  // state.
  EXPECT_FALSE(front->attachments.count("basket_fill_01"));
  env.press(11);
  ASSERT_TRUE(c->goods_id);
  EXPECT_TRUE(front->attachments.count("basket_fill_01"));

  env.press(10);  // carry kind "none"
  EXPECT_EQ(c->basket_kind, "none");
  // Taken after the change to "none", so the comparison shows that button 11 leaves the goods id
  // alone when nothing is carried.
  const auto kept = c->goods_id;
  env.press(11);
  EXPECT_EQ(c->goods_id, kept);
  EXPECT_TRUE(front->attachments.empty());

  env.press(4);  // "impatient", then idle
  EXPECT_EQ(c->mood, "impatient");
  // With nothing carried the idle name has no prefix such as "b_", even in the impatient mood.
  EXPECT_EQ(playing(*front).substr(0, 5), "idle_");
  env.press(7);  // "side"
  EXPECT_EQ(c->active_view, "side");
}

TEST(SceneDemo, BackKeyDuringTheFadeInIsIgnored) {
  DemoEnv env(300);
  // With the constructor's 20 ms this is 120 ms into a fade of 300 ms, so the key arrives while
  // the scene is still coming in.
  env.advance(100);
  env.scene()->onBackButtonPressed();
  // Waits until well after the fade, so that a key press that was merely postponed would show as a
  // change to the menu.
  env.advance(1000);
  EXPECT_EQ(engine::scenes().current_name(), sd::kSceneName);
  env.scene()->onBackButtonPressed();
  env.advance(1000);
  EXPECT_EQ(engine::scenes().current_name(), "menu");
}

TEST(SceneDemo, PicturesWithTheGeneratedRig) {
  DemoEnv env(0, true);
  auto c = env.shopper();
  ASSERT_TRUE(c->view("front")->has_skeleton()) << "the build makes the rig";
  // One second in, the first change of mood at 3 s is still ahead, so the picture shows the
  // starting pose.
  env.advance(1000);
  screenshot("demo_front.png");
  // Now about 7 s have passed: after the turn to the side at 6 s and before the turn back at 9 s.
  env.advance(6000);
  EXPECT_EQ(c->active_view, "side");
  screenshot("demo_side.png");
}
