#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/files/files.h"
#include "engine/skeleton/animation_state.h"
#include "engine/skeleton/skeleton.h"
#include "engine/skeleton/skeleton_json.h"
#include "fixture.h"
#include "support/test_env.h"

using namespace engine::skeleton;
using nlohmann::json;

namespace {

// The fixture rig (with "jump" read from its own file and a zero-length "blip") and a state
// whose listeners write what happened, as "start:wave", "end:wave", "event:g_hello:0:...".
struct Rig {
  testenv::Fresh env;
  std::shared_ptr<SkeletonData> data = skeleton_fixture::load_rig();
  Skeleton skeleton{data};
  AnimationState state{data};
  std::vector<std::string> log;
  std::function<void(TrackEntry&)> on_end;  // a test's own end behaviour

  Rig() {
    auto doc = engine::files::read_json(skeleton_fixture::data_dir() / "anim_jump.json");
    SkeletonJson().read_animation(*data, "jump", *doc);
    SkeletonJson().read_animation(*data, "blip", {{"events", {{{"time", 0}, {"name", "b"}}}}});
    skeleton.set_skin("goods");
    skeleton.set_to_setup_pose();
    state.on_start([this](TrackEntry& e) { log.push_back("start:" + e.animation()->name()); });
    state.on_complete(
        [this](TrackEntry& e) { log.push_back("complete:" + e.animation()->name()); });
    state.on_event([this](TrackEntry&, const EventFired& ev) {
      log.push_back("event:" + ev.name + ":" + std::to_string(ev.int_value) + ":" +
                    ev.string_value);
    });
    state.on_end([this](TrackEntry& e) {
      // The ending entry is still its track's current entry.
      bool current = state.current(e.track()).get() == &e;
      log.push_back("end:" + e.animation()->name() + (current ? "" : "(not current)"));
      // A callback kept on the entry runs once, cleared first (as a character view does).
      auto cb = state.current(e.track());
      if (cb) {
        if (auto* fn = std::any_cast<std::function<void()>>(&cb->user_data)) {
          auto run = std::move(*fn);
          cb->user_data.reset();
          run();
        }
      }
      if (on_end) on_end(e);
    });
  }
  void step(double dt) {
    state.update(dt);
    state.apply(skeleton);
  }
  double arm() { return skeleton.find_bone("arm")->rotation; }
  double root_x() { return skeleton.find_bone("root")->x; }
  std::string current_name(int track = 0) {
    auto e = state.current(track);
    return e ? e->animation()->name() : "";
  }
  void clear_log() { log.clear(); }
};

using Log = std::vector<std::string>;

}  // namespace

TEST(SkeletonState, FirstUpdateAtZeroAdvancesNothing) {
  Rig r;
  auto e = r.state.set_animation(0, "wave", false);
  ASSERT_TRUE(e);
  r.step(0);
  EXPECT_DOUBLE_EQ(e->track_time(), 0);
  EXPECT_NEAR(r.arm(), 90, 1e-9);  // the pose at 0
  EXPECT_EQ(r.log, (Log{"start:wave"}));
  r.step(0.25);
  EXPECT_NEAR(r.arm(), 45, 1e-9);
}

TEST(SkeletonState, SinglePlayEndsOnTheFirstUpdatePastItsDurationAndHoldsItsPose) {
  Rig r;
  auto e = r.state.set_animation(0, "jump", false);  // 0.5 s, ends at x 16
  r.step(0);
  r.step(0.3);
  EXPECT_EQ(r.current_name(), "jump");
  r.clear_log();
  r.step(0.3);
  EXPECT_EQ(r.log, (Log{"event:land:2:", "complete:jump", "end:jump"}));
  EXPECT_EQ(r.state.current(0), nullptr);
  EXPECT_TRUE(e->has_ended());
  EXPECT_NEAR(r.root_x(), 16, 1e-9);  // the last key's pose, not the one at 0.6
  r.step(1);
  EXPECT_NEAR(r.root_x(), 16, 1e-9);
  EXPECT_EQ(r.log.size(), 3u);
}

TEST(SkeletonState, ReplaceDropsTheOldCallbackAndClearRunsIt) {
  Rig r;
  int ran = 0;
  auto a = r.state.set_animation(0, "idle", true);
  a->user_data = std::function<void()>([&] { ++ran; });
  // Replacing: the caller drops the callback first; the end listener still runs.
  r.state.current(0)->user_data.reset();
  auto b = r.state.set_animation(0, "wave", false);
  EXPECT_EQ(r.log, (Log{"start:idle", "end:idle", "start:wave"}));
  EXPECT_EQ(ran, 0);
  b->user_data = std::function<void()>([&] { ++ran; });
  r.step(0.2);
  r.state.clear_track(0);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(r.log.back(), "end:wave");
  EXPECT_EQ(r.state.current(0), nullptr);
  r.state.clear_track(0);  // an empty track: nothing more ends
  r.state.clear_track(9);
  EXPECT_EQ(ran, 1);
  EXPECT_NEAR(r.arm(), 90 - 36, 1e-9);  // the pose stays where it was
}

TEST(SkeletonState, UnknownNameLeavesTheCurrentEntryPlaying) {
  Rig r;
  auto e = r.state.set_animation(0, "idle", true);
  EXPECT_EQ(r.state.set_animation(0, "no_such", false), nullptr);
  EXPECT_EQ(r.state.add_animation(0, "no_such", false), nullptr);
  EXPECT_EQ(r.state.set_animation(-1, "wave", false), nullptr);
  EXPECT_EQ(r.state.current(0), e);
  EXPECT_EQ(r.log, (Log{"start:idle"}));
  r.step(0.5);
  EXPECT_NEAR(r.skeleton.find_bone("torso")->y, -25, 1e-9);
}

TEST(SkeletonState, EmptyingTheListKeepsPlayingAndQueuedAnimations) {
  Rig r;
  r.state.set_animation(0, "jump", false);
  r.state.add_animation(0, "wave", false);
  r.data->clear_animations();  // as the lazy loader does when it makes room
  // Emptied again from inside a listener, while the apply is walking the events.
  r.state.on_event([&](TrackEntry&, const EventFired&) { r.data->clear_animations(); });
  r.step(0.4);
  r.step(0.4);
  EXPECT_EQ(r.current_name(), "wave");
  r.step(0.5);
  EXPECT_NEAR(r.arm(), 90 - 36, 1e-9);  // wave at 0.8: it took over at 0.3
  r.step(1);
  EXPECT_EQ(r.state.current(0), nullptr);
  EXPECT_TRUE(r.data->animations().empty());
}

TEST(SkeletonState, AnEndListenerThatSetsAnAnimationKeepsIt) {
  struct Case {
    const char* what;
    std::function<void(Rig&)> start;   // puts "wave" on track 0 (and maybe more)
    std::function<void(Rig&)> finish;  // makes "wave" end
  } cases[] = {
      {"a single play reaching its end", [](Rig& r) { r.state.set_animation(0, "wave", false); },
       [](Rig& r) { r.step(1.5); }},
      {"a queued entry taking over",
       [](Rig& r) {
         r.state.set_animation(0, "wave", false);
         r.state.add_animation(0, "jump", false);
       },
       [](Rig& r) { r.step(1.1); }},
      {"the track cleared", [](Rig& r) { r.state.set_animation(0, "wave", false); },
       [](Rig& r) { r.state.clear_track(0); }},
      {"replaced by a set", [](Rig& r) { r.state.set_animation(0, "wave", false); },
       [](Rig& r) { r.state.set_animation(0, "jump", false); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    c.start(r);
    r.step(0);
    r.on_end = [&](TrackEntry& e) {
      if (e.animation()->name() == "wave") r.state.set_animation(0, "idle", true);
    };
    c.finish(r);
    EXPECT_EQ(r.current_name(), "idle");
    EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "end:wave"), 1);
    EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "start:jump"), 0);
    r.step(0.5);
    r.step(5);
    EXPECT_EQ(r.current_name(), "idle");  // loops on
  }
}

TEST(SkeletonState, EndListenersMayReplaceTheEndingEntryAndNestSafely) {
  Rig r;
  // Queued from the end listener of a single play: it follows at once.
  r.state.set_animation(0, "wave", false);
  r.on_end = [&](TrackEntry& e) {
    if (e.animation()->name() == "wave") r.state.add_animation(0, "jump", false);
  };
  r.step(1.2);
  EXPECT_EQ(r.current_name(), "jump");

  // Replacing the ending entry by the same animation again, at every end.
  int ends = 0;
  r.on_end = [&](TrackEntry& e) {
    ++ends;
    r.state.set_animation(0, e.animation(), false);
  };
  r.step(0.6);
  EXPECT_EQ(r.current_name(), "jump");
  EXPECT_EQ(ends, 1);

  // A zero-length play that sets itself again at each end: the apply still returns.
  r.on_end = nullptr;
  r.state.set_animation(0, "blip", false);
  ends = 0;
  r.on_end = [&](TrackEntry& e) {
    ++ends;
    r.state.set_animation(0, e.animation(), false);
  };
  r.step(0);
  EXPECT_GT(ends, 1);
  EXPECT_EQ(r.current_name(), "blip");
  r.on_end = nullptr;
  r.state.clear_track(0);
  EXPECT_EQ(r.state.current(0), nullptr);
}

TEST(SkeletonState, EventsFireDuringTheApplyThatPassesThem) {
  Rig r;
  r.state.set_animation(0, "idle", true);  // 2 s loop; events at 1 ("blink" 3) and 1.5 (7, "late")
  r.state.update(1.2);
  EXPECT_EQ(r.log, (Log{"start:idle"}));  // nothing during the update
  r.state.apply(r.skeleton);
  EXPECT_EQ(r.log.back(), "event:blink:3:");
  r.clear_log();
  r.step(0.5);
  EXPECT_EQ(r.log, (Log{"event:blink:7:late"}));
  r.clear_log();
  r.step(0.5);  // 2.2: over the loop's end
  EXPECT_EQ(r.log, (Log{"complete:idle"}));
  r.clear_log();
  r.step(0.8);  // 3.0: the first event of the second loop
  EXPECT_EQ(r.log, (Log{"event:blink:3:"}));

  Rig w;
  w.state.set_animation(0, "wave", false);
  w.step(0.5);
  w.step(0.5);
  EXPECT_EQ(w.log,
            (Log{"start:wave", "event:g_hello:0:free_channel", "complete:wave", "end:wave"}));
  Rig b;
  b.state.set_animation(0, "blip", false);  // an event at 0 fires on the first apply
  b.step(0);
  EXPECT_EQ(b.log, (Log{"start:blip", "event:b:0:", "complete:blip", "end:blip"}));
}

TEST(SkeletonState, QueuedEntriesStartWhenTheOneBeforeHasPlayed) {
  Rig r;
  // On an empty track: at once.
  auto first = r.state.add_animation(0, "wave", false);
  EXPECT_EQ(r.state.current(0), first);
  auto next = r.state.add_animation(0, "jump", false);
  auto delayed = r.state.add_animation(0, "wave", false, 0.25);
  r.step(0.6);
  r.step(0.6);
  EXPECT_EQ(r.state.current(0), next);
  EXPECT_NEAR(next->track_time(), 0.2, 1e-9);  // the overshoot carries over
  r.step(0.5);                                 // jump at 0.7: the delay is still running
  EXPECT_EQ(r.state.current(0), next);
  r.step(0.1);
  EXPECT_EQ(r.state.current(0), delayed);
  EXPECT_EQ(r.log, (Log{"start:wave", "event:g_hello:0:free_channel", "complete:wave", "end:wave",
                        "start:jump", "event:land:2:", "complete:jump", "end:jump", "start:wave"}));

  // After a loop: at the end of the loop in progress.
  Rig l;
  l.state.set_animation(0, "idle", true);
  l.step(2.5);
  auto after = l.state.add_animation(0, "wave", false);
  l.step(1);
  EXPECT_EQ(l.current_name(), "idle");
  l.step(0.6);
  EXPECT_EQ(l.state.current(0), after);
  EXPECT_NEAR(after->track_time(), 0.1, 1e-9);

  // A set drops the queue without starting or ending what waited there.
  Rig s;
  s.state.set_animation(0, "wave", false);
  auto waiting = s.state.add_animation(0, "jump", false);
  s.state.set_animation(0, "idle", true);
  EXPECT_TRUE(waiting->has_ended());
  s.step(3);
  EXPECT_EQ(s.current_name(), "idle");
  EXPECT_EQ(std::count(s.log.begin(), s.log.end(), "start:jump"), 0);
}
