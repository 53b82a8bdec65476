/*
 * Drives the character view through playback, skins, voice events and failed loading, on a small
 * rig that the environment writes afresh. Time reaches the view in two ways: step() hands it one
 * frame with an absolute time, while start(true) lets the engine's frames drive it as
 * env.advance() runs. Results are read from the view's own parts: its data lists the animations
 * read so far, its state holds the entry on track 0, and its skeleton shows the resulting pose and
 * images. The environment has to be built before the view, since it points the resource folder at
 * the rig.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/display/image.h"
#include "hub/lib_shoppers.h"
#include "runtime/sounds.h"
#include "shoppers_env.h"

namespace ls = hub::lib_shoppers;

namespace {

std::shared_ptr<ls::CharacterView> front_view(engine::Group* parent = nullptr) {
  return ls::new_character_view(
      {"images/characters/boy_front.json", "front", "boy", std::nullopt, std::nullopt, parent});
}

// The time is a point on the clock, not a length. A view's first step advances 0 and later ones
// advance by the difference, so 5000 and then 5900 plays 0.9 s. The view need not be started for
// this.
void step(ls::CharacterView& v, double ms) {
  engine::FrameEvent e;
  e.time_ms = ms;
  v.enterFrame(e);
}

std::string current_name(const ls::CharacterView& v) {
  auto e = v.state->current(0);
  return e && e->animation() ? e->animation()->name() : "";
}

std::vector<std::string> listed(const ls::CharacterView& v) {
  std::vector<std::string> out;
  for (const auto& a : v.data->animations()) out.push_back(a->name());
  return out;
}

// The image file the skeleton draws for a slot (empty when the slot shows nothing).
std::string drawn(const ls::CharacterView& v, const std::string& slot) {
  for (const auto& s : v.skeleton->slots())
    if (s.data->name == slot) {
      // The slot refers to its image weakly, so the image may be gone; a removed image counts as
      // not drawn even while something still holds it.
      auto img = std::dynamic_pointer_cast<engine::Image>(s.image.lock());
      return s.attachment && img && !img->is_removed() ? img->file() : "";
    }
  // A slot name the skeleton lacks gives "?", so a misspelt slot cannot pass for an empty one.
  return "?";
}

}  // namespace

TEST(CharacterView, BuildsLayersShadowAndSkeletonAtTheDataScale) {
  ShoppersEnv env;
  auto v = front_view();
  ASSERT_TRUE(v->has_skeleton());
  EXPECT_EQ(v->animation_prefix, "anim_boy_front_");
  auto back = v->layer("back"), front = v->layer("front");
  ASSERT_TRUE(back && front);
  EXPECT_LT(v->index_of(back.get()), v->index_of(front.get()));
  auto shadow = v->item("shadow");
  ASSERT_TRUE(shadow);
  EXPECT_EQ(shadow->parent(), back.get());
  EXPECT_NEAR(shadow->width(), 86.67, 0.01);
  EXPECT_NEAR(shadow->height(), 10.67, 0.01);
  EXPECT_EQ(v->skeleton->group()->parent(), front.get());
  EXPECT_TRUE(v->data->animations().empty()) << "animations are read on first use";
  // The rig file has y -260 and the view reads at 0.25: -260 * 0.25 = -65.
  EXPECT_DOUBLE_EQ(v->skeleton->find_bone("body")->y, -65);
}

TEST(CharacterView, PlaybackStepsCallbacksAndUnknownNames) {
  ShoppersEnv env;
  auto v = front_view();
  int once_runs = 0;
  ASSERT_TRUE(v->set_animation("no", false, [&] { ++once_runs; }));
  step(*v, 5000);
  EXPECT_DOUBLE_EQ(v->state->current(0)->track_time(), 0) << "the first step advances 0";
  // 0.9 s into the 1 s animation; the step to 6100 makes it 1.1 s, so the two steps lie on either
  // side of its end.
  step(*v, 5900);
  EXPECT_EQ(once_runs, 0);
  step(*v, 6100);
  EXPECT_EQ(once_runs, 1) << "a once-entry ends on the first step after its duration";
  EXPECT_EQ(v->state->current(0), nullptr);
  EXPECT_NEAR(v->skeleton->find_bone("head")->rotation, 30, 1e-9) << "it holds its last pose";
  step(*v, 7000);
  EXPECT_EQ(once_runs, 1);

  int dropped = 0, cleared = 0;
  ASSERT_TRUE(v->set_animation("yes_01", false, [&] { ++dropped; }));
  ASSERT_TRUE(v->set_animation("hello_01", false, [&] { ++cleared; }));
  EXPECT_EQ(dropped, 0) << "a replaced entry never runs its callback";
  // Without a name the call returns false although it has done its work of clearing the track, so
  // false alone does not tell whether something still plays.
  EXPECT_FALSE(v->set_animation());
  EXPECT_EQ(cleared, 1) << "clearing the track runs the callback";
  EXPECT_EQ(v->state->current(0), nullptr);

  int lost = 0;
  ASSERT_TRUE(v->set_animation("idle_01", true, [&] { ++lost; }));
  // The failed call takes the callback off the entry that goes on playing and drops its own as
  // well. That is why the clearing below leaves lost at 0, where clearing hello_01 above ran its
  // callback.
  EXPECT_FALSE(v->set_animation("no_such_animation", false, [&] { ++lost; }));
  EXPECT_EQ(current_name(*v), "idle_01") << "an unknown name keeps the animation playing";
  v->set_animation();
  EXPECT_EQ(lost, 0) << "... without its callback";
}

TEST(CharacterView, ACallbackMaySetTheNextAnimationOrDestroyTheView) {
  ShoppersEnv env;
  auto v = front_view();
  int runs = 0;
  // The callback replaces the entry while the step that ended it is still running. If the view
  // cleared track 0 after the callback returned, idle_01 would be lost.
  v->set_animation("yes_01", false, [&] {
    ++runs;
    v->set_animation("idle_01", true, [&] { ++runs; });
  });
  v->start(true);
  env.advance(700);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(current_name(*v), "idle_01") << "set from inside the ending entry's callback";

  std::weak_ptr<ls::CharacterView> w = v;
  // The capture is weak because a shared pointer inside a callback that the view itself keeps
  // would hold the view alive.
  v->set_animation("no", false, [w] {
    if (auto s = w.lock()) s->destroy();
  });
  v.reset();
  // Counted after the reset, so the drop of one below comes from destroy() inside the callback and
  // not from releasing the test's pointer.
  size_t listeners = engine::engine().frames().count();
  env.advance(1200);  // the callback tears the view down in the middle of its frame step
  EXPECT_TRUE(w.expired() || w.lock()->is_destroyed());
  EXPECT_EQ(engine::engine().frames().count(), listeners - 1);
  EXPECT_EQ(runs, 1) << "the replaced idle never ran its callback";
}

TEST(CharacterView, OnlyARunningViewStepsWithTheFrames) {
  ShoppersEnv env;
  auto v = front_view();
  v->set_animation("idle_01", true);
  size_t before = engine::engine().frames().count();
  v->start(true);
  // A repeated start must not add a second listener.
  v->start(true);
  EXPECT_EQ(engine::engine().frames().count(), before + 1);
  env.advance(500);
  double played = v->state->current(0)->track_time();
  EXPECT_NEAR(played, 0.5 - 1.0 / 60, 0.02) << "first step at 0, then the frame times";
  v->start(false);
  env.advance(500);
  EXPECT_DOUBLE_EQ(v->state->current(0)->track_time(), played) << "a stopped view holds";
  v->destroy();
  EXPECT_EQ(engine::engine().frames().count(), before);
}

TEST(CharacterView, KeepsThreeAnimationsAndAPlayingEntryKeepsItsOwn) {
  ShoppersEnv env;
  auto v = front_view();
  for (const char* n : {"idle_01", "yes_01", "no"}) ASSERT_TRUE(v->set_animation(n));
  EXPECT_EQ(listed(*v), (std::vector<std::string>{"idle_01", "yes_01", "no"}));
  // The fourth animation empties the whole list instead of pushing out the oldest, so hello_01 is
  // left alone in it. The entry on track 0 must therefore keep "no" alive by itself.
  ASSERT_TRUE(v->add_animation("hello_01"));
  EXPECT_EQ(listed(*v), (std::vector<std::string>{"hello_01"}));
  EXPECT_EQ(current_name(*v), "no") << "the playing entry keeps its animation";
  step(*v, 1000);
  step(*v, 1500);
  // The step to 1000 counts 0, so this is 0.5 s into a 1 s turn to 30 degrees, which gives 15.
  EXPECT_NEAR(v->skeleton->find_bone("head")->rotation, 15, 1e-9);
  ASSERT_TRUE(v->set_animation("no"));
  EXPECT_EQ(listed(*v), (std::vector<std::string>{"hello_01", "no"})) << "read again";
}

TEST(CharacterView, VoiceEventsTakeChannel32UnlessTheyAskForAFreeOne) {
  ShoppersEnv env;
  auto& audio = *env.audio;
  auto groups = runtime::sounds::build_voice_groups();
  auto in_group = [&](const std::string& group, int channel) {
    const auto& members = groups[group];
    std::string file = audio.file_on(channel);
    return std::any_of(members.begin(), members.end(), [&](const std::string& m) {
      // The slash and the dot make the whole file stem match: a member "a_1" does not match a file
      // "a_10".
      return file.find("/" + m + ".") != std::string::npos;
    });
  };
  auto v = front_view();
  v->start(true);
  struct Case {
    const char* animation;
    const char* group;
    bool free_channel;
  } cases[] = {{"yes_01", "b_yes_01", false}, {"hello_01", "b_hello_01", true}};
  for (const auto& c : cases) {
    // Channel 32 is filled first, so a voice that takes it shows as a changed id and one that goes
    // elsewhere leaves the id as it was.
    env.sounds().play_sound("button_sound", {}, -1, 32);
    auto before = audio.current(32);
    ASSERT_TRUE(before);
    v->set_animation(c.animation);
    // The voice events sit at 0.1 s, so 200 ms passes them and still ends before the 0.5 s
    // animation does.
    env.advance(200);
    if (c.free_channel) {
      EXPECT_EQ(audio.current(32).id, before.id) << "the voice channel is left alone";
      bool found = false;
      for (int ch = 3; ch < 32; ++ch) found = found || in_group(c.group, ch);
      EXPECT_TRUE(found) << c.animation;
    } else {
      EXPECT_NE(audio.current(32).id, before.id) << "what played on 32 was stopped";
      EXPECT_TRUE(in_group(c.group, 32)) << audio.file_on(32);
    }
    audio.stop(32);
  }
}

TEST(CharacterView, SkinAttachmentsAndDirection) {
  ShoppersEnv env(true);
  auto parent = engine::display::new_group(nullptr);
  // The offset puts the mirror axis at x 200.
  parent->set_x(200);
  auto v = front_view(parent.get());
  // Both c_01 and top_01 carry a body, which brings out the order of the parts. The rig has no
  // eyes_01, so a missing skin must not keep the others from being applied.
  v->set_skin(ls::SkinParts{"c_01", "eyes_01", "top_01", std::nullopt});
  v->add_attachment("goods", "goods_01");
  step(*v, 0);
  EXPECT_EQ(drawn(*v, "body"), "images/characters/c/front_top_01_torso.png") << "later part wins";
  EXPECT_EQ(drawn(*v, "head"), "images/characters/c/boy_front_c_01_head.png");
  EXPECT_EQ(drawn(*v, "goods"), "images/characters/c/goods_01.png");

  // Passing the view's own stored parts back keeps the look the same, so the goods are what
  // changes.
  v->set_skin(v->skin_params);
  step(*v, 0);
  EXPECT_EQ(drawn(*v, "goods"), "") << "set_skin takes the goods off";
  v->refresh_skin();
  step(*v, 0);
  EXPECT_EQ(drawn(*v, "goods"), "images/characters/c/goods_01.png")
      << "refresh_skin puts them back";

  v->add_attachment("basket", "goods_01");
  EXPECT_TRUE(env.logged("front Slot not found: basket"));
  // A failed attachment leaves the earlier one recorded, while nullopt below erases the record.
  v->add_attachment("goods", "goods_99");
  EXPECT_TRUE(env.logged("Attachment not found: goods_99"));
  EXPECT_EQ(v->attachments.at("goods"), "goods_01");
  v->add_attachment("goods", std::nullopt);
  EXPECT_FALSE(v->attachments.count("goods"));

  v->trolley_shadow(true);
  v->trolley_shadow(true);
  auto front = v->layer("front");
  auto ts = v->item("trolley_shadow");
  ASSERT_TRUE(ts);
  EXPECT_EQ(front->child(0), ts) << "one trolley shadow, under the skeleton";
  EXPECT_NEAR(ts->width(), 97, 1e-9);
  v->set_direction(-1);
  EXPECT_EQ(v->direction, -1);
  auto centre_x = [](const engine::DisplayObject& o) {
    auto b = o.content_bounds();
    return (b.x_min + b.x_max) / 2;
  };
  // The trolley's file x of 436 is 109 units at 0.25, so mirrored about 200 it lies at 91. The
  // shadow is there before the next step; the skeleton's image is read after it.
  EXPECT_NEAR(centre_x(*ts), 200 - 109, 1e-6);
  EXPECT_NEAR(centre_x(*v->item("shadow")), 200, 1e-6) << "the ground shadow is not mirrored";
  step(*v, 0);
  auto trolley = v->skeleton->find_slot("trolley")->image.lock();
  ASSERT_TRUE(trolley);
  EXPECT_NEAR(centre_x(*trolley), 200 - 109, 1e-6) << "the skeleton is mirrored";
  v->trolley_shadow(false);
  EXPECT_FALSE(v->item("trolley_shadow"));
}

TEST(CharacterView, AnUnreadableSkeletonGivesAPlaceholderAndIdleOperations) {
  struct Case {
    const char* file;
    const char* content;  // nullptr: no file
  } cases[] = {{"images/characters/girl_back.json", nullptr},
               {"images/characters/girl_side.json", "{ not json"}};
  for (const auto& c : cases) {
    ShoppersEnv env;
    // The environment has already made images/characters, so the file can be created here.
    if (c.content) std::ofstream(env.res / c.file) << c.content;
    auto v = ls::new_character_view({c.file, "side", "girl", 10, 20, nullptr});
    EXPECT_FALSE(v->has_skeleton());
    size_t lines = std::count_if(env.log.begin(), env.log.end(), [&](const std::string& l) {
      return l.find(c.file) != std::string::npos;
    });
    EXPECT_EQ(lines, 1u) << "one log line names the file";
    auto box = v->item("placeholder");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->parent(), v->layer("front").get());
    EXPECT_NEAR(box->width(), 86, 1e-9);
    EXPECT_NEAR(box->height(), 205, 1e-9);
    // The bottom edge lies at the view's y of 20 and the box is 205 high, so its top is at -185.
    EXPECT_NEAR(box->content_bounds().y_max, 20, 1e-6) << "it stands on the view's origin";
    v->set_skin(ls::SkinParts{"c_01", std::nullopt, std::nullopt, std::nullopt});
    v->add_attachment("goods", "goods_01");
    v->refresh_skin();
    // FAIL() guards the rest of the view's life, destroy() included, and not just this call.
    EXPECT_FALSE(v->set_animation("idle", true, [] { FAIL(); }));
    EXPECT_FALSE(v->add_animation("idle"));
    v->start(true);
    env.advance(100);
    v->set_direction(-1);
    v->trolley_shadow(true);
    EXPECT_TRUE(v->item("trolley_shadow"));
    v->destroy();
  }
}
