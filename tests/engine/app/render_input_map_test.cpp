// SDL's events in the app's terms: mouse as touch 1, fingers, key names, window close.
#include <gtest/gtest.h>

#include "engine/app/input_map.h"

namespace {

using engine::app::AppInput;
using engine::app::InputMapper;
using engine::app::key_name;

// Three different keys share the name "back", and a key without a name, such as F5, gives an empty
// string.
TEST(RenderInputMap, KeysHaveTheAppsNames) {
  struct Case {
    SDL_Keycode key;
    const char* name;
  } cases[] = {{SDLK_ESCAPE, "back"}, {SDLK_BACKSPACE, "back"}, {SDLK_AC_BACK, "back"},
               {SDLK_q, "q"},         {SDLK_a, "a"},            {SDLK_7, "7"},
               {SDLK_LEFT, "left"},   {SDLK_DOWN, "down"},      {SDLK_SPACE, "space"},
               {SDLK_F5, ""}};
  for (const auto& c : cases) EXPECT_EQ(key_name(c.key), c.name) << c.key;
}

TEST(RenderInputMap, MouseIsTouchOneInContentUnitsAndCloseIsExit) {
  // A 960 x 480 window: scale 1.5, content area 720 wide from x = 120.
  auto vp = engine::render::letterbox(960, 480);
  InputMapper m;
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 300;
  EXPECT_FALSE(m.map(e, vp, 960, 480));  // no button held: no touch
  // SDL_Event is a union, so it is cleared before each new type is set; otherwise fields of the
  // previous event would show through.
  e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  // Undoing the letterbox: (270 - 120) / 1.5 = 100 across and 30 / 1.5 = 20 down.
  e.button.x = 120 + 150;
  e.button.y = 30;
  auto down = m.map(e, vp, 960, 480);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->kind, AppInput::Kind::Touch);
  EXPECT_EQ(down->phase, "began");
  EXPECT_EQ(down->id, 1);
  EXPECT_DOUBLE_EQ(down->x, 100);
  EXPECT_DOUBLE_EQ(down->y, 20);
  e = {};
  e.type = SDL_MOUSEMOTION;
  // The press above makes this motion count as a touch: the mapper remembers the held button
  // between calls. Here (420 - 120) / 1.5 = 200.
  e.motion.x = 120 + 300;
  e.motion.y = 60;
  auto moved = m.map(e, vp, 960, 480);
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->phase, "moved");
  EXPECT_DOUBLE_EQ(moved->x, 200);
  e = {};
  e.type = SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  EXPECT_EQ(m.map(e, vp, 960, 480)->phase, "ended");
  // A high-density window: mouse points are half the drawable's pixels.
  e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  // The window is 480 points wide and the drawable 960 pixels, so point 135 becomes pixel 270 and
  // again lands on 100.
  e.button.x = (120 + 150) / 2;
  EXPECT_DOUBLE_EQ(m.map(e, vp, 480, 240)->x, 100);

  e = {};
  e.type = SDL_FINGERDOWN;
  // Finger positions are fractions of the window: 0.5 of 960 is 480, and (480 - 120) / 1.5 = 240;
  // 0.5 of 480 is 240, and 240 / 1.5 = 160. The finger's own id is passed on.
  e.tfinger.fingerId = 5;
  e.tfinger.x = 0.5f;
  e.tfinger.y = 0.5f;
  auto finger = m.map(e, vp, 960, 480);
  ASSERT_TRUE(finger);
  EXPECT_EQ(finger->id, 5);
  EXPECT_DOUBLE_EQ(finger->x, 240);
  EXPECT_DOUBLE_EQ(finger->y, 160);

  e = {};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_ESCAPE;
  auto key = m.map(e, vp, 960, 480);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->name, "back");
  EXPECT_EQ(key->phase, "down");
  e.key.repeat = 1;
  EXPECT_FALSE(m.map(e, vp, 960, 480));  // held keys do not repeat

  e = {};
  e.type = SDL_QUIT;
  auto quit = m.map(e, vp, 960, 480);
  ASSERT_TRUE(quit);
  EXPECT_EQ(quit->kind, AppInput::Kind::System);
  EXPECT_EQ(quit->name, "exit");
}

TEST(RenderInputMap, MinimisingSuspendsAndRestoringResumesOnce) {
  auto vp = engine::render::letterbox(960, 640);
  InputMapper m;
  // Sends one event through the shared mapper and returns the name of the system input, or an
  // empty string when the event yields none. The mapper's state carries over, so the order of the
  // calls below matters.
  auto system = [&](Uint32 type, Uint8 window_event) -> std::string {
    SDL_Event e{};
    e.type = type;
    e.window.event = window_event;
    auto in = m.map(e, vp, 960, 640);
    if (!in) return "";
    EXPECT_EQ(in->kind, AppInput::Kind::System);
    return in->name;
  };
  // Restoring a window that was never minimised (a plain un-maximise) tells nothing.
  EXPECT_EQ(system(SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED), "");
  EXPECT_EQ(system(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED), "suspend");
  EXPECT_EQ(system(SDL_APP_WILLENTERBACKGROUND, 0), "");  // the same change, told again
  EXPECT_TRUE(m.suspended());
  EXPECT_EQ(system(SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED), "resume");
  EXPECT_EQ(system(SDL_APP_DIDENTERFOREGROUND, 0), "");
  // A second round shows that the mapper is ready to suspend again after a resume, and that
  // maximising a minimised window resumes just as restoring does.
  EXPECT_EQ(system(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED), "suspend");
  EXPECT_EQ(system(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MAXIMIZED), "resume");
  EXPECT_EQ(system(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST), "");  // focus alone is no suspend
}

}  // namespace
