#pragma once
// A small minigame of the tests, built through the same scene contract as the real ones: a
// content layer with one "task" square and, when asked, the progress bar. Tapping the task
// square completes it.
#include <string>

#include "shell/minigame_scene.h"

namespace frame_test {

class TestMinigame : public shell::MinigameGame {
 public:
  using shell::MinigameGame::MinigameGame;
  bool with_progress = false;
  int hints = 0;
  void create() override;
  void hint() override { ++hints; }
};

// Registers a test minigame under a minigame's scene name ("minigame_thief" keeps an absent
// character_id, as the real one does).
void register_test_minigame(const std::string& name, bool with_progress = false);
// The minigame scene on screen and its game object (nullptr when there is none).
shell::MinigameScene* minigame();
std::shared_ptr<shell::MinigameGame> game();

// Registers a test minigame under a def of the glue (its builder is replaced).
void register_test_minigame(shell::MinigameSceneDef def, bool with_progress = false);

}  // namespace frame_test
