/*
 * Checks the order in which scenes and overlays get their events, and when a change counts as
 * finished. Each Probe writes its events as short strings into the log of the test's Fixture,
 * while observers see the same kind of events from outside. Fades move on only as a test calls
 * engine().advance(), so each test picks the moment within a fade at which it looks.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/scene/scene.h"
#include "support/test_env.h"

using namespace engine;

namespace {
// Gives "game:create" or "menu:hide.will"; an event whose phase is neither Will nor Did gets no
// suffix.
std::string describe(const SceneEvent& e) {
  std::string s = e.scene + ":" + scene_event_name(e.type);
  if (e.phase == ScenePhase::Will) s += ".will";
  if (e.phase == ScenePhase::Did) s += ".did";
  return s;
}

// A scene that records its events and builds one named object per visit.
struct Probe : Scene {
  // Both pointers lead into the Fixture, so the log and the count run on across all the probes of
  // a test.
  std::vector<std::string>* log;
  int* built;
  Probe(std::vector<std::string>* l, int* b) : log(l), built(b) {}
  void on_create(const SceneEvent& e) override {
    ++*built;
    auto r = display::new_rect(view(), 240, 160, 50, 50);
    // The name lets a test find this object in the stage, or see that it went with its scene.
    r->name = e.scene + "_thing";
    log->push_back(describe(e) + (e.params.contains("n") ? "#" + e.params["n"].dump() : ""));
  }
  void on_show(const SceneEvent& e) override { log->push_back(describe(e)); }
  void on_hide(const SceneEvent& e) override { log->push_back(describe(e)); }
  void on_destroy(const SceneEvent& e) override { log->push_back(describe(e)); }
};

struct Fixture {
  testenv::Fresh env;
  std::vector<std::string> log;
  int built = 0;
  // Each factory call makes a new Probe, which is why built can count visits. The factories
  // capture this, so the Fixture must stay where it is while scenes are made.
  Fixture() {
    for (const char* n : {"menu", "game", "popup"})
      scenes().register_scene(n, [this] { return std::make_shared<Probe>(&log, &built); });
  }
};
}  // namespace

TEST(Scene, FadeChangeRunsTheEventsInOrderWithParams) {
  Fixture f;
  ASSERT_TRUE(scenes().goto_scene("menu", {"fade", 300, {}}));
  EXPECT_TRUE(scenes().covered()) << "the first scene fades in from an opaque cover";
  engine::engine().advance(100);
  EXPECT_FALSE(scenes().covered());
  engine::engine().advance(300);
  // Drops the events of menu's own arrival, so the lists below start with the change to game.
  f.log.clear();
  ASSERT_TRUE(scenes().goto_scene("game", {"fade", 300, {{"n", 7}}}));
  EXPECT_TRUE(scenes().changing());
  EXPECT_TRUE(input().blocked());
  EXPECT_FALSE(scenes().goto_scene("menu"));  // one change at a time
  // The new scene is created inside goto_scene() itself, before the old one hears hide.will, and
  // the refused call to menu has added nothing.
  EXPECT_EQ(f.log, (std::vector<std::string>{"game:create#7", "menu:hide.will"}));
  // The new scene stands ready, hidden, while the old one fades out.
  EXPECT_FALSE(scenes().covered());
  ASSERT_NE(scenes().next(), nullptr);
  EXPECT_EQ(scenes().next()->name(), "game");
  EXPECT_FALSE(scenes().next()->view()->is_visible());
  engine::engine().advance(160);  // past the half: the scenes swapped under the cover
  // At 160 of 300 the swap at 150 is over: hide.did, destroy and show.will have joined the first
  // two events, while show.did waits for the fade to end.
  EXPECT_EQ(f.log.size(), 5u);
  EXPECT_EQ(scenes().current_name(), "game");
  EXPECT_EQ(scenes().next(), nullptr);
  EXPECT_TRUE(input().blocked());
  engine::engine().advance(200);
  EXPECT_EQ(f.log, (std::vector<std::string>{"game:create#7", "menu:hide.will", "menu:hide.did",
                                             "menu:destroy", "game:show.will", "game:show.did"}));
  EXPECT_FALSE(input().blocked());
  EXPECT_EQ(scenes().previous_name(), "menu");
  EXPECT_EQ(scenes().current()->params()["n"], 7);
  EXPECT_TRUE(scenes().current()->fully_shown());
  EXPECT_FALSE(scenes().goto_scene("nowhere"));
}

TEST(Scene, EveryVisitBuildsTheSceneAnew) {
  Fixture f;
  for (const char* n : {"menu", "game", "menu"}) {
    scenes().goto_scene(n, {"fade", 300, {}});
    // 400 outlasts the fade of 300; with the change still running, the next goto_scene() would be
    // refused.
    engine::engine().advance(400);
  }
  // The second visit to menu counts again, so three visits make three builds from two scene names.
  EXPECT_EQ(f.built, 3);
  // Only the current scene's view is left in the layer (and the idle fade cover).
  int views = 0;
  for (auto& c : scenes().layer().children()) views += c->name == "menu" || c->name == "game";
  EXPECT_EQ(views, 1);
  EXPECT_TRUE(stage().root().find("menu_thing"));
  EXPECT_FALSE(stage().root().find("game_thing"));
  // An instant change runs everything at once.
  scenes().goto_scene("game", {"", 0, {}});
  EXPECT_EQ(scenes().current_name(), "game");
  EXPECT_FALSE(scenes().changing());
}

TEST(Scene, ObserversSeeScenesAndOverlaysByName) {
  Fixture f;
  std::vector<std::string> seen;
  scenes().add_observer([&](const SceneEvent& e) {
    seen.push_back((e.overlay ? "overlay " : "") + describe(e) + (e.overlay ? " over " + e.parent : ""));
  });
  scenes().goto_scene("menu", {"", 0, {}});
  ASSERT_TRUE(scenes().show_overlay("popup", {"fade", 200, {}}));
  // A second request for an overlay already up is refused, and the list in want shows that it
  // sends no events.
  EXPECT_FALSE(scenes().show_overlay("popup"));
  engine::engine().advance(250);
  EXPECT_TRUE(scenes().overlay_shown("popup"));
  // The overlay lies above the scene.
  EXPECT_GT(scenes().overlay("popup")->view()->index(), scenes().current()->view()->index());
  // Hidden without fade options, the overlay goes at once: its hide and destroy events are
  // expected with no further advance().
  ASSERT_TRUE(scenes().hide_overlay("popup"));
  EXPECT_FALSE(scenes().overlay_shown("popup"));
  std::vector<std::string> want = {"menu:create", "menu:show.will", "menu:show.did",
                                   "overlay popup:create over menu", "overlay popup:show.will over menu",
                                   "overlay popup:show.did over menu", "overlay popup:hide.will over menu",
                                   "overlay popup:hide.did over menu", "overlay popup:destroy over menu"};
  EXPECT_EQ(seen, want);
  // A scene change takes the overlays down with the scene that leaves.
  scenes().show_overlay("popup");
  scenes().goto_scene("game", {"", 0, {}});
  EXPECT_FALSE(scenes().overlay_shown("popup"));
}
