/*
 * Builds speech bubbles inside an ObjectsEnv and checks first how the new object is put together,
 * then how it behaves over time. The second test moves the clock with env.advance(), so the
 * pop-in's scale can be read at chosen moments between calls to show().
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "hub/lib_shoppers.h"
#include "runtime/objects/objects_env.h"

namespace ls = hub::lib_shoppers;

TEST(SpeechBubble, BuildsHiddenWithBubbleAndMarkInAHalfScaleLayer) {
  ObjectsEnv env;
  auto parent = engine::display::new_group(nullptr);
  auto b = ls::new_speech_bubble({30, -213, parent.get()});
  EXPECT_EQ(b->parent(), parent.get());
  EXPECT_FALSE(b->is_visible());
  EXPECT_DOUBLE_EQ(b->x(), 30);
  EXPECT_DOUBLE_EQ(b->y(), -213);
  auto back = b->layer("back");
  ASSERT_TRUE(back);
  EXPECT_DOUBLE_EQ(back->x_scale(), 0.5);
  auto bubble = b->item("bubble");
  auto word = b->item("word");
  ASSERT_TRUE(bubble && word);
  EXPECT_EQ(bubble->parent(), back.get());
  EXPECT_LT(back->index_of(bubble.get()), back->index_of(word.get())) << "the mark is on top";
  EXPECT_DOUBLE_EQ(bubble->anchor_x(), 0);
  EXPECT_DOUBLE_EQ(bubble->anchor_y(), 0.875);
  EXPECT_DOUBLE_EQ(word->x(), 74);
  EXPECT_DOUBLE_EQ(word->y(), -30);
}

TEST(SpeechBubble, ShowRestartsThePopInAndHidingStopsIt) {
  ObjectsEnv env;
  auto b = ls::new_speech_bubble({});
  b->show(true);
  EXPECT_TRUE(b->is_visible());
  // No time has passed yet, so show() itself sets the small start size.
  EXPECT_DOUBLE_EQ(b->x_scale(), 0.01);
  env.advance(150);
  EXPECT_GT(b->x_scale(), 0.5) << "mid-pop";

  b->show(true);
  EXPECT_DOUBLE_EQ(b->x_scale(), 0.01) << "a second show starts again from the small size";
  env.advance(400);
  EXPECT_NEAR(b->x_scale(), 1, 1e-9) << "the pop-in ends at full size";

  b->show(true);
  env.advance(120);
  // The scale 120 ms into the pop-in is kept, so that a tween still running after hiding would
  // show up as a different value.
  double mid = b->x_scale();
  b->show(false);
  EXPECT_FALSE(b->is_visible());
  env.advance(400);
  EXPECT_DOUBLE_EQ(b->x_scale(), mid) << "the stopped pop-in does not go on";
  EXPECT_FALSE(b->is_visible());

  // The second argument skips the pop-in: full size at once, with no later change.
  b->show(true, true);
  EXPECT_TRUE(b->is_visible());
  EXPECT_DOUBLE_EQ(b->x_scale(), 1);
  env.advance(400);
  EXPECT_DOUBLE_EQ(b->x_scale(), 1);
}
