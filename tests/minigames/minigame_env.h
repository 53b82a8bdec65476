#pragma once
// What a minigame's tests run on: the frame kit's headless app (a hub that records each visit,
// a popup recorder, a silent mixer, the sound module), the random source seeded so that every
// run draws the same, fingers by id for drags, and pictures of the stage (Shots).
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/random.h"
#include "engine/input/input.h"
#include "shell/frame/frame_env.h"
#include "shell/frame/shots.h"
#include "shell/minigame_scene.h"

namespace minigame_test {

using frame_test::Shots;  // Shots shots; shots.take("name") writes name.png to the tests' output

struct MinigameEnv : frame_test::FrameEnv {
  // seed: the random source's seed for this test.
  explicit MinigameEnv(uint64_t seed = 1) { engine::engine().random().seed(seed); }

  // The minigame scene on screen, or nullptr.
  shell::MinigameScene* scene() const {
    return dynamic_cast<shell::MinigameScene*>(engine::scenes().current());
  }
  // Its game object as T (a MinigameGame subclass), or nullptr.
  template <class T = shell::MinigameGame>
  std::shared_ptr<T> game() const {
    auto* s = scene();
    return s ? std::dynamic_pointer_cast<T>(s->game()) : nullptr;
  }

  // One finger at content coordinates (id tells fingers apart when multi-touch is on).
  void press(double x, double y, int64_t id = 0) {
    engine::input().touch(engine::TouchPhase::Began, id, x, y);
  }
  void move(double x, double y, int64_t id = 0) {
    engine::input().touch(engine::TouchPhase::Moved, id, x, y);
  }
  void release(double x, double y, int64_t id = 0) {
    engine::input().touch(engine::TouchPhase::Ended, id, x, y);
  }
  void cancel(double x, double y, int64_t id = 0) {
    engine::input().touch(engine::TouchPhase::Cancelled, id, x, y);
  }
  // Press, steps moves a frame apart on the straight way, release.
  void drag(double x0, double y0, double x1, double y1, int steps = 4, int64_t id = 0) {
    press(x0, y0, id);
    for (int i = 1; i <= steps; ++i) {
      advance(1000.0 / 60);
      move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, id);
    }
    release(x1, y1, id);
  }

  // Closes the ending's finished popup and lets the way back to the hub run; true when the hub
  // was reached with success.
  bool finish_to_hub() {
    for (auto it = popups.rbegin(); it != popups.rend(); ++it) {
      if (it->kind != "minigame_finished") continue;
      if (it->callbacks.callback) it->callbacks.callback();
      advance(800);
      return !hub.visits.empty() && hub.visits.back().value("success", false);
    }
    return false;
  }
};

}  // namespace minigame_test
