#include <gtest/gtest.h>

#include <cmath>

#include "engine/display/display_object.h"
#include "engine/display/image.h"
#include "engine/files/files.h"
#include "engine/skeleton/animation.h"
#include "engine/skeleton/skeleton.h"
#include "engine/skeleton/skeleton_json.h"
#include "fixture.h"
#include "support/test_env.h"

using namespace engine::skeleton;
using nlohmann::json;

namespace {

// Records what the skeleton asked for and hands out plain images.
struct ImageLog {
  struct Ask {
    std::string name;
    double w, h;
  };
  std::vector<Ask> asks;
  Skeleton::ImageFn fn() {
    return [this](const std::string& name, double w, double h) {
      asks.push_back({name, w, h});
      return std::make_shared<engine::Image>(name, w, h);
    };
  }
};

std::shared_ptr<engine::DisplayObject> image_of(const Skeleton& s, std::string_view slot) {
  int i = s.data()->find_slot(slot);
  return i < 0 ? nullptr : s.slots()[i].image.lock();
}

}  // namespace

TEST(SkeletonPose, WorldTransformsFollowTheParents) {
  testenv::Fresh env;
  Skeleton s(skeleton_fixture::load_rig());
  s.update_world_transform();
  const Bone& arm = *s.find_bone("arm");
  EXPECT_NEAR(arm.world_x, 10, 1e-9);
  EXPECT_NEAR(arm.world_y, -50, 1e-9);
  // Turned 90 degrees clockwise: the arm's x axis points down the screen.
  EXPECT_NEAR(arm.a, 0, 1e-9);
  EXPECT_NEAR(arm.c, 1, 1e-9);

  s.find_bone("torso")->rotation = 90;
  s.update_world_transform();
  // The head sits 40 up the torso, which now points left: (40, -20).
  EXPECT_NEAR(s.find_bone("head")->world_x, 40, 1e-9);
  EXPECT_NEAR(s.find_bone("head")->world_y, -20, 1e-9);
  s.set_bones_to_setup_pose();
  EXPECT_DOUBLE_EQ(s.find_bone("torso")->rotation, 0);
}

TEST(SkeletonPose, SkinsSetupPoseAndAttachments) {
  testenv::Fresh env;
  auto data = skeleton_fixture::load_rig();
  Skeleton s(data);
  Slot& head = *s.find_slot("head");
  EXPECT_EQ(head.attachment->image, "head");  // no skin yet: the default skin

  // Set directly: the slot keeps what it shows until the setup pose.
  ASSERT_TRUE(s.set_skin("c_01"));
  EXPECT_EQ(head.attachment->image, "head");
  s.set_to_setup_pose();
  EXPECT_EQ(head.attachment->image, "head_c01");
  EXPECT_EQ(s.get_attachment("head", "head")->image, "head_c01");       // current skin first
  EXPECT_EQ(s.get_attachment("hand", "hand_open")->name, "hand_open");  // then the default
  EXPECT_FALSE(s.set_skin("nope"));
  EXPECT_EQ(s.skin()->name(), "c_01");

  // A composite skin made of named parts, as a character builds its outfit.
  EXPECT_FALSE(s.set_attachment("basket_fill", "fill_01"));
  auto outfit = std::make_shared<Skin>("character_skin");
  outfit->add_all(*data->find_skin("c_01"));
  outfit->add_all(*data->find_skin("goods"));
  s.set_skin(outfit);
  EXPECT_TRUE(s.set_attachment("basket_fill", "fill_02"));
  EXPECT_EQ(s.find_slot("basket_fill")->attachment->name, "fill_02");
  EXPECT_FALSE(s.set_attachment("basket_fill", "fill_09"));
  EXPECT_EQ(s.find_slot("basket_fill")->attachment->name, "fill_02");  // unchanged
  EXPECT_FALSE(s.set_attachment("no_slot", "fill_01"));
  // The setup pose takes away what was put on a slot.
  s.set_to_setup_pose();
  EXPECT_EQ(s.find_slot("basket_fill")->attachment, nullptr);
  EXPECT_TRUE(s.set_attachment("hand", ""));
  EXPECT_EQ(s.find_slot("hand")->attachment, nullptr);
  EXPECT_EQ(s.find_slot("nope"), nullptr);
}

TEST(SkeletonPose, TimelinesKeyBonesAndSlots) {
  testenv::Fresh env;
  auto data = skeleton_fixture::load_rig();
  auto doc = engine::files::read_json(skeleton_fixture::data_dir() / "anim_jump.json");
  auto jump = SkeletonJson().read_animation(*data, "jump", *doc).value;
  ASSERT_TRUE(jump);
  Skeleton s(data);
  s.set_skin("goods");
  s.set_to_setup_pose();
  auto wave = data->find_animation("wave");
  auto idle = data->find_animation("idle");

  struct Case {
    const Animation* anim;
    double time;
    const char* what;
    std::function<void()> check;
  } cases[] = {
      {wave.get(), 0.25, "rotation: setup plus the keyed angle, linear",
       [&] { EXPECT_NEAR(s.find_bone("arm")->rotation, 45, 1e-9); }},
      {wave.get(), 0.49, "attachment before its key",
       [&] { EXPECT_EQ(s.find_slot("hand")->attachment->name, "hand"); }},
      {wave.get(), 0.5, "attachment from its key",
       [&] { EXPECT_EQ(s.find_slot("hand")->attachment->name, "hand_open"); }},
      {wave.get(), 5, "after the last key: the last value",
       [&] { EXPECT_NEAR(s.find_bone("arm")->rotation, 90, 1e-9); }},
      {idle.get(), 0.5, "translation: setup plus offset",
       [&] { EXPECT_NEAR(s.find_bone("torso")->y, -25, 1e-9); }},
      {idle.get(), 0.9, "stepped colour holds",
       [&] {
         EXPECT_EQ(s.find_slot("head")->color, (Rgba{1, 1, 1, 1}));
       }},
      {idle.get(), 1.5, "colour after the last key",
       [&] {
         EXPECT_FLOAT_EQ(s.find_slot("head")->color.g, 0);
         EXPECT_NEAR(s.find_slot("head")->color.a, 128 / 255.0, 1e-6);
       }},
      {jump.get(), 0.25, "scale: setup times the factors; alpha linear",
       [&] {
         EXPECT_NEAR(s.find_bone("root")->scale_x, 1.5, 1e-9);
         EXPECT_NEAR(s.find_bone("root")->scale_y, 0.75, 1e-9);
         EXPECT_NEAR(s.find_slot("body")->color.a, 0.5, 1e-6);
       }},
      {jump.get(), 0.4, "stepped translation holds its key",
       [&] {
         EXPECT_NEAR(s.find_bone("root")->x, 8, 1e-9);
         EXPECT_NEAR(s.find_bone("root")->y, -40, 1e-9);
       }},
      {jump.get(), 0, "attachment from a skin other than the default",
       [&] { EXPECT_EQ(s.find_slot("basket_fill")->attachment->name, "fill_01"); }},
      {jump.get(), 0.3, "a key without a name empties the slot",
       [&] { EXPECT_EQ(s.find_slot("basket_fill")->attachment, nullptr); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.anim->apply(s, c.time);
    c.check();
  }
}

TEST(SkeletonPose, RotationTakesTheShortWay) {
  testenv::Fresh env;
  json doc = {
      {"bones", {{{"name", "root"}}}},
      {"animations",
       {{"turn",
         {{"bones",
           {{"root",
             {{"rotate", {{{"time", 0}, {"angle", 170}}, {{"time", 1}, {"angle", -170}}}}}}}}}}}}};
  auto data = SkeletonJson().read(doc).value;
  ASSERT_TRUE(data);
  Skeleton s(data);
  data->find_animation("turn")->apply(s, 0.5);
  EXPECT_NEAR(std::remainder(s.bones()[0].rotation, 360.0), 180, 1e-9);
  data->find_animation("turn")->apply(s, 0.25);
  EXPECT_NEAR(s.bones()[0].rotation, 175, 1e-9);
}

TEST(SkeletonDraw, RegionsAreImagesFromTheCallbackInSlotOrder) {
  testenv::Fresh env;
  Skeleton s(skeleton_fixture::load_rig(0.5));
  ImageLog log;
  s.set_image_callback(log.fn());
  s.update_world_transform();
  s.redraw();
  ASSERT_EQ(log.asks.size(), 3u);  // the empty slot draws nothing
  EXPECT_EQ(log.asks[2].name, "hand");
  EXPECT_DOUBLE_EQ(log.asks[2].w, 5);  // sizes come scaled
  ASSERT_EQ(s.group()->num_children(), 3);
  EXPECT_EQ(s.group()->child(0), image_of(s, "body"));
  EXPECT_EQ(s.group()->child(2), image_of(s, "hand"));

  // The hand lies 15 along the arm, which points down from (5, -25).
  auto hand = image_of(s, "hand");
  EXPECT_NEAR(hand->x(), 5, 1e-9);
  EXPECT_NEAR(hand->y(), -10, 1e-9);
  EXPECT_NEAR(hand->rotation(), 90, 1e-9);

  // A redraw with nothing changed asks for nothing; a changed attachment swaps its image only.
  s.redraw();
  EXPECT_EQ(log.asks.size(), 3u);
  s.set_attachment("hand", "hand_open");
  s.set_attachment("basket_fill", "");
  s.redraw();
  ASSERT_EQ(log.asks.size(), 4u);
  EXPECT_EQ(log.asks[3].name, "hand_open");
  EXPECT_TRUE(hand->is_removed());
  ASSERT_EQ(s.group()->num_children(), 3);
  EXPECT_EQ(s.group()->child(2), image_of(s, "hand"));

  // A new image in a lower slot still goes below the ones above it.
  s.set_attachment("body", "");
  s.redraw();
  s.set_attachment("body", "body");
  s.redraw();
  EXPECT_EQ(s.group()->child(0), image_of(s, "body"));
}

TEST(SkeletonDraw, ColourAlphaAndShear) {
  testenv::Fresh env;
  auto data = skeleton_fixture::load_rig();
  Skeleton s(data);
  ImageLog images;
  s.set_image_callback(images.fn());
  data->find_animation("idle")->apply(s, 1);  // head red at half alpha
  s.update_world_transform();
  s.redraw();
  auto head = image_of(s, "head");
  EXPECT_NEAR(head->alpha(), 128 / 255.0, 1e-6);
  EXPECT_FLOAT_EQ(head->fill().color.g, 0);
  s.find_slot("head")->color.a = 0;
  s.redraw();
  EXPECT_FALSE(head->is_visible());
  s.find_slot("head")->color.a = 1;
  s.redraw();
  EXPECT_TRUE(head->is_visible());

  // A parent stretched 2:1 under a child turned 45 degrees shears the child: the image takes
  // the rotation of the child's x axis and keeps its area.
  s.find_bone("torso")->scale_x = 2;
  s.find_bone("head")->rotation = 45;
  s.update_world_transform();
  s.redraw();
  EXPECT_NEAR(head->rotation(), std::atan(0.5) * 180 / M_PI, 1e-9);
  EXPECT_NEAR(head->x_scale() * head->y_scale(), 2, 1e-9);
}

TEST(SkeletonDraw, GroupLifetime) {
  testenv::Fresh env;
  auto parent = std::make_shared<engine::Group>();
  int asked = 0;
  {
    Skeleton s(skeleton_fixture::load_rig());
    parent->insert(s.group());
    s.set_image_callback([&](const std::string&, double, double) {
      ++asked;
      return std::shared_ptr<engine::DisplayObject>();
    });
    s.redraw();
    s.redraw();
    EXPECT_EQ(asked, 3);  // a callback that gave nothing is not asked again
    EXPECT_EQ(s.group()->num_children(), 0);

    s.set_image_callback(nullptr);  // back to plain image files
    s.redraw();
    EXPECT_EQ(s.group()->num_children(), 3);
    // The group taken down by its owner: redraws then do nothing.
    s.group()->remove_self();
    s.redraw();
  }
  Skeleton s2(skeleton_fixture::load_rig());
  parent->insert(s2.group());
  EXPECT_EQ(parent->num_children(), 1);
  {
    Skeleton gone(skeleton_fixture::load_rig());
    parent->insert(gone.group());
  }
  EXPECT_EQ(parent->num_children(), 1);  // a skeleton's end takes its drawing away
}
