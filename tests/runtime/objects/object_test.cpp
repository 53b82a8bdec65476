/*
 * Drives a GameObject through creation, teardown, cancelling, pausing, layering and sound
 * playback. Time is simulated: timers, tweens and sounds move on when a test calls env.advance, so
 * a typical test arms a callback that counts, calls the method under test, advances past the due
 * time and reads the count. Children, timers and transitions are put by hand into the object's
 * registries (items, timers, transitions), and the checks look at what the object's own calls do
 * to those entries. The ObjectsEnv has to be built first, since the engine, the session and the
 * mixer come from it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects_env.h"
#include "runtime/lib_object.h"
#include "runtime/ui_effects.h"

using runtime::GameObject;
using runtime::new_object;

namespace {

// The count of 4 matches the 4 given to ImageSheet::grid in PauseRules; change the two together.
engine::SpriteSequence run_seq() {
  engine::SpriteSequence s;
  s.name = "run";
  s.count = 4;
  return s;
}

// In these tests loops 0 plays a sound once and -1 repeats it until it is stopped. A null cb
// leaves the options without a completion callback.
runtime::ObjectSoundOptions opts(int loops, std::function<void()> cb = nullptr) {
  runtime::ObjectSoundOptions o;
  o.loops = loops;
  o.callback = std::move(cb);
  return o;
}

// The hooks capture this, so a Recorder must outlive the hooked objects' last destroy; declare it
// before them. who is captured by value because the hooks run long after hook() has returned.
struct Recorder {
  std::vector<std::string> events;
  void hook(GameObject& o, const std::string& who) {
    o.on_destroy_fn = [this, who] { events.push_back(who + ".on_destroy"); };
    o.after_destroy_fn = [this, who] { events.push_back(who + ".after_destroy"); };
  }
};

}  // namespace

TEST(ObjectModel, NewObjectIsAContainerOnlyWithBothSizes) {
  ObjectsEnv env;
  struct Case {
    // Each row gives a flag and two sizes. Clipping needs the flag and both sizes: 100 with no
    // second size gives a plain object, and so do 100 x 50 without the flag.
    runtime::ObjectOptions opts;
    bool clips;
  } cases[] = {{{}, false},
               {{true, 100.0, 50.0}, true},
               {{true, 100.0, std::nullopt}, false},
               {{false, 100.0, 50.0}, false}};
  for (const auto& c : cases) {
    auto o = new_object(c.opts);
    EXPECT_EQ(o->clips(), c.clips);
    EXPECT_EQ(o->clip_bounds().has_value(), c.clips);
    EXPECT_EQ(o->parent(), &engine::stage().root()) << "a new object stands on the stage";
  }
}

TEST(ObjectModel, DestroyTearsDownInOrderNestedObjectsIncluded) {
  ObjectsEnv env;
  Recorder rec;
  auto root = new_object();
  rec.hook(*root, "root");
  auto layer = root->add_layer("front");
  auto group = root->add_group("board", "front");
  // Its display parent is the group inside "front", but it is registered in root's items. The
  // teardown has to reach it through items while that group and layer still exist.
  auto nested = runtime::new_object({}, group.get());
  rec.hook(*nested, "nested");
  root->items["nested"] = nested;
  auto img = engine::display::new_image(group.get(), "images/x.png", 10, 10);
  root->items["img"] = img;
  // The nested object's teardown sees its holder's layer still standing: items go first.
  nested->on_destroy_fn = [&] {
    // This lambda replaces the on_destroy hook the Recorder set, so it pushes the same name
    // itself; otherwise the expected list below would be one entry short.
    rec.events.push_back("nested.on_destroy");
    EXPECT_FALSE(layer->is_removed());
  };
  int fired = 0;
  // One named timer, one main timer and one on the nested object, all due at 100 ms, so a single
  // advance of 200 reveals whichever of them survived the destroy.
  root->timers["t"] = engine::engine().timers().after(100, [&] { ++fired; });
  root->timer = engine::engine().timers().after(100, [&] { ++fired; });
  nested->timers["n"] = engine::engine().timers().after(100, [&] { ++fired; });
  engine::TweenParams tp;
  tp.props = {{"x", 100}};
  tp.time = 100;
  // Left alone, this tween would carry x from 0 to 100. Finding x still at 0 after the advance
  // shows that it was stopped before it moved anything.
  root->transitions["move"] = engine::engine().tweens().to(img, tp);

  root->destroy();
  // The nested teardown is bracketed by root's: root announces first, its items go completely, and
  // root's after_destroy comes last.
  EXPECT_EQ(rec.events, (std::vector<std::string>{"root.on_destroy", "nested.on_destroy",
                                                  "nested.after_destroy", "root.after_destroy"}));
  EXPECT_TRUE(root->items.empty());
  EXPECT_TRUE(root->layers.empty());
  EXPECT_TRUE(root->groups.empty());
  EXPECT_TRUE(root->timers.empty());
  EXPECT_TRUE(layer->is_removed());
  EXPECT_TRUE(img->is_removed());
  EXPECT_TRUE(root->is_removed());
  env.advance(200);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(img->x(), 0);

  // A second destroy does nothing at all, hooks included.
  root->destroy();
  EXPECT_EQ(rec.events.size(), 4u);
}

TEST(ObjectModel, DestroyItemTearsDownOneChildAndForgetsIt) {
  ObjectsEnv env;
  auto root = new_object();
  auto img = engine::display::new_image(root.get(), "images/x.png", 10, 10);
  // Starting away from 1 gives the later scale check its meaning: stopping the bounce has to set
  // the scale to 1, not merely leave it as it was.
  img->set_scale(1.3, 1.3);
  root->items["img"] = img;
  int fired = 0;
  img->timer = engine::engine().timers().after(50, [&] { ++fired; });
  runtime::ui_effects::BounceParams b;
  // One step of 100 towards scale 2. The clock does not move before destroy_item, so the bounce is
  // still running when the item goes.
  b.times = {100};
  b.scales = {2};
  runtime::ui_effects::bounce(img, b);
  // The local img handle keeps the picture readable after its registry entry has been erased.
  root->destroy_item("img");
  root->destroy_item("img");      // gone: nothing happens
  root->destroy_item("missing");  // never there: nothing happens
  EXPECT_TRUE(img->is_removed());
  EXPECT_EQ(root->items.count("img"), 0u);
  EXPECT_EQ(img->x_scale(), 1) << "the running bounce is stopped at scale 1";
  env.advance(200);
  EXPECT_EQ(fired, 0);
}

TEST(ObjectModel, CancelTimerWithAndWithoutAName) {
  ObjectsEnv env;
  auto o = new_object();
  std::vector<std::string> fired;
  // n is copied into the callback because arm's argument is gone when the timer fires, while fired
  // is shared by reference so that all three timers report to one list.
  auto arm = [&](const std::string& n) {
    return engine::engine().timers().after(100, [&fired, n] { fired.push_back(n); });
  };
  o->timer = arm("main");
  o->timers["a"] = arm("a");
  o->timers["b"] = arm("b");
  o->cancel_timer();           // the main one only
  o->cancel_timer("a");        // and "a", forgotten
  o->cancel_timer("missing");  // nothing
  EXPECT_EQ(o->timers.count("a"), 0u);
  EXPECT_EQ(o->timers.count("b"), 1u);
  // All three timers were due at 100, so the one name in the list also proves that the other two
  // were cancelled and not just late.
  env.advance(150);
  EXPECT_EQ(fired, std::vector<std::string>{"b"});

  // Transitions follow the same rule.
  engine::TweenParams tp;
  tp.props = {{"x", 10}};
  tp.time = 100;
  o->transition = engine::engine().tweens().to(o, tp);
  // tp is refilled while the x tween is already under way. The checks below hold only if that
  // tween took its own values when it was started.
  tp.props = {{"y", 10}};
  o->transitions["y"] = engine::engine().tweens().to(o, tp);
  o->cancel_transition("y");
  env.advance(150);
  EXPECT_EQ(o->x(), 10);
  EXPECT_EQ(o->y(), 0);
}

TEST(ObjectModel, PauseRules) {
  ObjectsEnv env;
  auto o = new_object();
  int pauses = 0;
  // The hook runs on resume as well as on pause, which is why the count goes from 1 to 2 after
  // pause(false).
  o->on_pause_fn = [&](bool) { ++pauses; };
  int fired = 0;
  o->timers["t"] = engine::engine().timers().after(100, [&] { ++fired; });
  auto sheet = engine::ImageSheet::grid("images/s.png", 10, 10, 4);
  auto idle = engine::display::new_sprite(o.get(), sheet, {run_seq()});
  idle->data["check_paused"] = true;  // not playing: stays stopped after the resume
  auto runner = engine::display::new_sprite(o.get(), sheet, {run_seq()});
  runner->play();
  // With check_paused set, a resume restarts a sprite only if it was playing when the pause came.
  // runner was and idle was not, so the two tell the rule apart.
  runner->data["check_paused"] = true;
  auto free_one = engine::display::new_sprite(o.get(), sheet, {run_seq()});
  free_one->play();
  // A sprite marked ignore_pause keeps playing right through the pause.
  free_one->data["ignore_pause"] = true;
  o->items["idle"] = idle;
  o->items["runner"] = runner;
  o->items["free"] = free_one;
  auto nested = runtime::new_object({}, o.get());
  o->items["nested"] = nested;

  o->pause(false);  // not paused: nothing
  EXPECT_EQ(pauses, 0);
  o->pause(true);
  o->pause(true);  // once only
  EXPECT_EQ(pauses, 1);
  EXPECT_TRUE(nested->is_paused);
  EXPECT_FALSE(runner->is_playing());
  EXPECT_TRUE(free_one->is_playing());
  // 200 ms is twice the timer's delay, so a timer that kept running would have fired here.
  env.advance(200);
  EXPECT_EQ(fired, 0);
  o->pause(false);
  EXPECT_EQ(pauses, 2);
  EXPECT_TRUE(runner->is_playing());
  EXPECT_FALSE(idle->is_playing());
  EXPECT_FALSE(nested->is_paused);
  // No time had passed before the pause, so the full 100 ms is still to run after the resume; 120
  // covers it with a little to spare.
  env.advance(120);
  EXPECT_EQ(fired, 1);
}

TEST(ObjectModel, PauseSkipsATimerThatHasFired) {
  ObjectsEnv env(100, /*debug=*/true);
  auto o = new_object();
  // The timer fires at 10 ms, but o->timer still holds its handle at 50 ms. pause has to notice
  // the spent handle and log it instead of pausing it.
  o->timer = engine::engine().timers().after(10, [] {});
  env.advance(50);
  o->pause(true);
  EXPECT_TRUE(env.logged("main timer"));
  o->pause(false);
}

TEST(ObjectModel, AddLayerAndGroupRules) {
  ObjectsEnv env;
  auto o = new_object();
  // An empty name is refused with null for layers and groups alike.
  EXPECT_EQ(o->add_layer(""), nullptr);
  EXPECT_EQ(o->add_group(""), nullptr);
  auto back = o->add_layer("back");
  auto front = o->add_layer("front");
  EXPECT_EQ(o->add_layer("back"), back) << "an existing layer is given back";
  EXPECT_EQ(back->data["layer_idx"], "back");
  // The index counts from 0: "back" is at 0 and "front" at 1.
  EXPECT_EQ(o->index_of(front.get()), 1) << "layers stack in the order they are made";
  auto g = o->add_group("g", "middle");  // the missing layer is made first
  ASSERT_NE(o->layer("middle"), nullptr);
  EXPECT_EQ(g->parent(), o->layer("middle").get());
  // Asking again for "g" gives the same group, not a second one, but with its parent changed from
  // "middle" to "back".
  EXPECT_EQ(o->add_group("g", "back"), g);
  EXPECT_EQ(g->parent(), back.get()) << "an existing group moves to the layer named";
  // Without a layer name the group hangs directly on the object.
  auto top = o->add_group("top");
  EXPECT_EQ(top->parent(), o.get());
}

TEST(ObjectModel, CancelAllKeepsTheRegistries) {
  ObjectsEnv env;
  auto o = new_object();
  int fired = 0;
  o->timers["t"] = engine::engine().timers().after(100, [&] { ++fired; });
  auto nested = runtime::new_object({}, o.get());
  nested->timer = engine::engine().timers().after(100, [&] { ++fired; });
  o->items["nested"] = nested;
  // Unlike destroy, this stops the timers but leaves the entries in place. It also reaches the
  // nested object's main timer, through items.
  o->cancel_all();
  EXPECT_EQ(o->timers.size(), 1u);
  EXPECT_EQ(o->items.size(), 1u);
  env.advance(200);
  EXPECT_EQ(fired, 0);
}

// ---- sound ---------------------------------------------------------------------------------

TEST(ObjectSound, PlayKeepsTheChannelAndTheEndEmptiesIt) {
  ObjectsEnv env(100);
  auto o = new_object();
  int ends = 0;
  // The sound lasts 100 ms, so the advance of 150 passes its end: the completion resets
  // sound_channel to 0 and runs the callback once.
  int ch = o->play_sound("horn_01", opts(0, [&] { ++ends; }));
  EXPECT_GT(ch, 2) << "channels 1 and 2 are reserved";
  EXPECT_EQ(o->sound_channel, ch);
  EXPECT_DOUBLE_EQ(env.audio->volume(ch), 0.5) << "the catalogue's volume";
  env.advance(150);
  EXPECT_EQ(o->sound_channel, 0);
  EXPECT_EQ(ends, 1);
}

TEST(ObjectSound, AStaleCompletionLeavesANewerSoundToDestroy) {
  ObjectsEnv env(100);
  auto o = new_object();
  int first = o->play_sound("horn_01");
  // The object remembers one channel, the latest. The first sound plays on, but sound_channel now
  // names the loop, so the first completion has to compare channels before it clears the field.
  int loop = o->play_sound("stars_loop", opts(-1));
  ASSERT_NE(first, loop);
  env.advance(150);  // the first sound ends; its completion must not forget the loop
  EXPECT_EQ(o->sound_channel, loop);
  o->destroy();
  EXPECT_FALSE(env.audio->current(loop)) << "destroy stops the looping sound";
}

TEST(ObjectSound, CancelAndFade) {
  // At 10000 ms a sound cannot end by itself within this test, so each change of the channel comes
  // from the fade or the cancel.
  ObjectsEnv env(10000);
  auto o = new_object();
  int ch = o->play_sound("horn_01");
  o->fade_sound(200);
  EXPECT_TRUE(o->sound_fading);
  EXPECT_EQ(o->sound_channel, ch) << "the channel stays until the completion";
  env.advance(250);
  EXPECT_EQ(o->sound_channel, 0);
  EXPECT_FALSE(o->sound_fading);

  ch = o->play_sound("horn_01");
  o->fade_sound(500);
  // Cancelling in the middle of a fade empties the field at once, without waiting for the 500 ms
  // fade to finish.
  o->cancel_sound();
  EXPECT_EQ(o->sound_channel, 0);
  int newer = o->play_sound("horn_02");
  env.advance(50);  // the cancelled play's completion arrives after the newer play started
  EXPECT_EQ(o->sound_channel, newer);
}

TEST(ObjectSound, NothingPlaysWhileSoundIsOffOrAfterDestroy) {
  ObjectsEnv env(100);
  auto o = new_object();
  o->sound_channel = 7;
  env.session()["sound"] = false;
  EXPECT_EQ(o->play_sound("horn_01"), 7) << "the field as it stands";
  // Channel 4 is the first one a play would take: 1 and 2 are reserved and 3 carries the music.
  EXPECT_FALSE(env.audio->current(3 + 1));
  env.session()["sound"] = true;
  o->sound_channel = 0;
  int ends = 0;
  o->play_sound("horn_01", opts(0, [&] { ++ends; }));
  o->destroy();
  env.advance(200);
  EXPECT_EQ(ends, 0) << "a completion after destroy finds nothing to act on";
  EXPECT_EQ(o->play_sound("unknown_sound"), 0);
}

TEST(ObjectModel, MaskOfARemovedItemIsReportedAndTheItemStillGoes) {
  ObjectsEnv env;
  auto o = new_object();
  o->idx = 7;
  auto img = engine::display::new_image(o.get(), "images/x.png", 10, 10);
  img->set_mask("images/mask.png");
  o->items["img"] = img;
  img->remove_self();  // it left the display elsewhere, still recording its mask
  // Position 0 means that the trace starts with a line break.
  EXPECT_EQ(runtime::ancestor_trace(*o).find("\n"), 0u);
  // The picture has no parent any more but still records a mask; destroy_item has to get past that
  // and erase the entry all the same.
  o->destroy_item("img");
  EXPECT_EQ(o->items.count("img"), 0u);
}
