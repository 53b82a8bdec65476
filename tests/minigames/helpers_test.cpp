// The minigames' shared pieces: the frame factor, one finger's drag, and a kept play of a sound.
#include "minigames/minigame_helpers.h"

#include <gtest/gtest.h>

#include "engine/display/display.h"
#include "minigame_env.h"
#include "minigames/minigames.h"

using minigame_test::MinigameEnv;

// The expected factor is the elapsed milliseconds over 33.3, held between 0 and 3. So 16.7 ms
// counts as half a frame, 5000 ms gives no more than 100 ms does, and a clock that went back by 40
// ms gives 0 and not a negative step. The 0.01 tolerance takes up the rounding of the inputs.
TEST(MinigameHelpers, FrameFactorCountsFramesOfThirtyPerSecondCappedAtThree) {
  struct Case {
    double elapsed, factor;
  };
  const Case cases[] = {{16.7, 0.5}, {33.3, 1}, {100, 3}, {5000, 3}, {0, 0}, {-40, 0}};
  for (const auto& c : cases)
    EXPECT_NEAR(minigames::frame_factor(1000 + c.elapsed, 1000), c.factor, 0.01) << c.elapsed;
}

// The listener captures enabled by reference, so each case can change it between the press and the
// end of the touch. A press is refused while it is false, but a hold already taken must still get
// its end, or the piece would stay stuck to the finger.
TEST(MinigameHelpers, DragRefusesOnlyPressesWhileDisabled) {
  struct Case {
    const char* what;
    bool enabled_at_press, enabled_at_end;
    engine::TouchPhase end;
    bool held;  // the press was taken
  };
  const Case cases[] = {
      {"plain drag", true, true, engine::TouchPhase::Ended, true},
      {"release while disabled ends the hold", true, false, engine::TouchPhase::Ended, true},
      {"cancel is a release", true, true, engine::TouchPhase::Cancelled, true},
      {"press while disabled is refused", false, false, engine::TouchPhase::Ended, false},
  };
  for (const auto& c : cases) {
    MinigameEnv env;
    auto piece = engine::display::new_rect(&engine::stage().root(), 100, 100, 60, 60);
    minigames::Drag drag;
    bool enabled = c.enabled_at_press;
    int presses = 0, releases = 0;
    engine::Vec2 last{};
    drag.on_press = [&](const engine::TouchEvent&) { ++presses; };
    drag.on_move = [&](const engine::TouchEvent& e) {
      last = drag.follow(e);
      piece->set_position(last.x, last.y);
    };
    drag.on_release = [&](const engine::TouchEvent&) { ++releases; };
    piece->add_touch_listener([&](const engine::TouchEvent& e) { return drag.touch(*piece, e, enabled); });

    env.press(110, 105);  // 10, 5 off the piece's centre
    env.move(150, 145);
    enabled = c.enabled_at_end;
    // The end goes straight to the input, so that its phase can vary by case. It calls on_release
    // and not on_move, which is why last stays at the move: 150, 145 less the press offset of 10,
    // 5 gives 140, 140.
    engine::input().touch(c.end, 0, 160, 150);
    EXPECT_EQ(presses, c.held ? 1 : 0) << c.what;
    EXPECT_EQ(releases, c.held ? 1 : 0) << c.what;
    EXPECT_FALSE(drag.active()) << c.what;
    // The finger's focus must be given up too, or a later touch would still go to this piece.
    EXPECT_EQ(engine::input().focus(0), nullptr) << c.what;
    if (c.held) {
      EXPECT_DOUBLE_EQ(last.x, 140) << c.what;
      EXPECT_DOUBLE_EQ(last.y, 140) << c.what;
    } else {
      EXPECT_DOUBLE_EQ(piece->x(), 100) << c.what;
    }
  }
}

TEST(MinigameHelpers, KeptPlayStopsOnlyItsOwnPlay) {
  MinigameEnv env;
  // Neither a missing channel nor channel 0 counts as a play, so there is nothing to keep.
  EXPECT_FALSE(minigames::keep_play(std::nullopt));
  EXPECT_FALSE(minigames::keep_play(0));
  auto* s = runtime::sounds::module();
  ASSERT_TRUE(s);
  auto channel = s->play_sound("ing_fly");
  ASSERT_TRUE(channel && *channel > 0);
  auto kept = minigames::keep_play(channel);
  EXPECT_TRUE(kept);
  env.advance(500);  // it ended; another sound takes the channel
  // The second play asks for the very channel of the first, so the kept play now names a channel
  // that is busy with something else. Stopping by channel number alone would cut off this new
  // sound.
  auto again = s->play_sound("ing_fly", std::nullopt, 0, *channel);
  ASSERT_EQ(again, channel);
  runtime::sounds::stop_play(kept);
  EXPECT_TRUE(runtime::sounds::audio().is_playing(*channel));
}

namespace {
// The least a minigame can be: the frame and one piece that follows a drag.
class DragGame : public shell::MinigameGame {
 public:
  using shell::MinigameGame::MinigameGame;
  minigames::Drag drag;
  void create() override {
    create_frame({"content"});
    auto piece = engine::display::new_rect(layer("content").get(), 100, 100, 60, 60);
    items["piece"] = piece;
    // The game owns the drag and the piece, and these own the callbacks. A shared pointer captured
    // here would close a circle and the game would never be freed, so both callbacks lock a weak
    // one on each event.
    std::weak_ptr<DragGame> weak = std::static_pointer_cast<DragGame>(shared());
    drag.on_move = [weak](const engine::TouchEvent& e) {
      auto self = weak.lock();
      auto p = self ? self->item("piece") : nullptr;
      if (!p) return;
      const auto to = self->drag.follow(e);
      p->set_position(to.x, to.y);
    };
    piece->add_touch_listener([weak](const engine::TouchEvent& e) {
      auto self = weak.lock();
      auto p = self ? self->item("piece") : nullptr;
      return p && self->drag.touch(*p, e, self->enabled);
    });
  }
};
}  // namespace

TEST(MinigameHelpers, EnvDragsAPieceAndCarriesTheCompletionToTheHub) {
  MinigameEnv env;
  // The definition keeps its name and settings and only its factory is replaced, so opening the
  // cheese game through the usual path builds a DragGame.
  auto def = minigames::minigame_def("minigame_cheese");
  def.new_game = [](engine::Group* view, const nlohmann::json& params) {
    return shell::new_minigame<DragGame>(view, "minigame_cheese", params);
  };
  shell::register_minigame(std::move(def));
  env.open("minigame_cheese");
  auto game = env.game<DragGame>();
  ASSERT_TRUE(game);
  EXPECT_EQ(game->tag, "MINIGAME_CHEESE");
  // The press lands on the piece's centre, so the offset is zero and the piece ends exactly under
  // the finger.
  env.drag(100, 100, 200, 150);
  EXPECT_DOUBLE_EQ(game->item("piece")->x(), 200);
  EXPECT_DOUBLE_EQ(game->item("piece")->y(), 150);
  game->game_completed(true);
  env.advance(1300);
  EXPECT_TRUE(env.finish_to_hub());
}
