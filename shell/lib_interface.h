#pragma once
// The frame kit every minigame scene puts around its play: the corner buttons (close and next)
// built from a table of definitions, the default button handler that runs the two ways out of a
// minigame (completion: count it, show the finished popup, back to the hub with success; close
// button or back key: ask in the quit popup, offer an interstitial, back with no success), the
// vertical progress bar and the ending screen. Debug lines carry the tag "LIB_INTERFACE".
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/display/display.h"
#include "engine/widgets/button.h"
#include "engine/core/events.h"
#include "runtime/lib_object.h"
#include "runtime/sounds.h"

namespace shell {

class MinigameGame;

// Anything an owner can switch on and off (the game object's enable reaches every child that
// is one).
class Enableable {
 public:
  virtual ~Enableable() = default;
  virtual void enable(bool flag) = 0;
};

// Switches every item of an owner's registry that can be switched.
void enable_items(const std::map<std::string, std::weak_ptr<engine::DisplayObject>>& items,
                  bool flag);

namespace lib_interface {

using json = nlohmann::json;

// One corner button.
struct ButtonDef {
  double x = 0, y = 0;
  double width = 0, height = 0;
  std::string image_off, image_on;
  std::string id;  // copied to the button; the kit does not read it
};
using ButtonDefs = std::map<std::string, ButtonDef>;

// What the handler is told about the touched button. Made-up targets (the back key, the
// finished popup) have no display object.
struct ButtonTarget {
  std::string name;
  bool isFocus = false;
  bool is_back_button = false;
  std::weak_ptr<engine::DisplayObject> object;
};
struct ButtonEvent {
  engine::TouchPhase phase = engine::TouchPhase::Ended;
  std::shared_ptr<ButtonTarget> target;
  int64_t id = -1;  // the finger (-1: made up)
};
// Returns true: the touch never reaches what lies below.
using ButtonHandler = std::function<bool(const ButtonEvent&)>;
// A made-up release of a button: phase "ended", isFocus set.
ButtonEvent made_up_release(const std::string& name, bool is_back_button);
// Follows a button's touch: takes the focus when it begins and lets it go when it ends. True only
// for a release of a touch the button held (the moment a button acts).
bool take_release(const ButtonEvent& e);

// The two corner buttons every minigame (and the medals scene) hands to new_interface.
ButtonDefs minigame_buttons();

// Popup kinds the kit opens, and the callbacks it gives them.
struct PopupCallbacks {
  std::function<void()> callback;         // "minigame_finished": when it is destroyed
  std::function<void()> quit_callback;    // "minigame_quit": quit
  std::function<void()> resume_callback;  // "minigame_quit": resume
};
using PopupOpener = std::function<void(const std::string& kind, const PopupCallbacks&)>;
using PopupCloser = std::function<void(const std::string& kind)>;
// Opens a popup of the popup layer.
void show_popup(const std::string& kind, const PopupCallbacks& callbacks);
// Closes the open popup when it is of that kind, without its callbacks.
void close_popup(const std::string& kind);
// Replaces how popups are opened (nullptr: the popup layer).
void set_popup_opener(PopupOpener opener);
// Replaces how popups are closed (nullptr: nothing is closed).
void set_popup_closer(PopupCloser closer);

class Interface : public runtime::GameObject, public Enableable {
 public:
  using runtime::GameObject::GameObject;
  bool enabled = false;
  // The default handler; present also when the buttons were given another one.
  ButtonHandler button_handler;

  void create(const ButtonDefs& buttons, ButtonHandler handler);
  // Shows or hides buttons by name (unknown names are ignored).
  void show(const std::map<std::string, bool>& map);
  // After the ending screen: for "button_home", count the completion and open the finished
  // popup (not once a scene change has begun or the game's scene has left); for another
  // button, pop it in.
  void pop_button(const std::string& name, std::function<void()> callback = nullptr);
  // True while the quit question this interface asked is open.
  bool quit_popup_open() const { return quit_open_; }
  // Closes an open quit question as its resume answer would.
  void close_quit_popup();
  void hint();
  void hint_timer(bool on, double delay = 5000);
  void enable(bool flag) override;
  void on_destroy() override;
  std::shared_ptr<engine::PushButton> button(const std::string& name) const;
  std::shared_ptr<MinigameGame> game() const { return game_.lock(); }

 private:
  friend std::shared_ptr<Interface> new_interface(const std::optional<ButtonDefs>&,
                                                  ButtonHandler, std::shared_ptr<MinigameGame>);
  std::weak_ptr<MinigameGame> game_;
  std::map<std::string, std::shared_ptr<ButtonTarget>> targets_;
  bool quit_open_ = false;
  bool default_handler(const ButtonEvent& e);
  // The game plays on and the back key works again.
  void resume();
};

// The corner buttons of a scene, disabled; nothing without definitions. handler: the buttons'
// touch handler (the default one when empty); game: the minigame's game object, or nothing.
std::shared_ptr<Interface> new_interface(const std::optional<ButtonDefs>& buttons,
                                         ButtonHandler handler = nullptr,
                                         std::shared_ptr<MinigameGame> game = nullptr);

// Written by the hub while its rate popup is open; the banner policy reads it.
bool& rate_mode();

// ---- progress bar ------------------------------------------------------------------------------

struct ProgressBarParams {
  double x = 0, y = 0;
  engine::Group* group = nullptr;
  double value = 0;
  double speed = 0.1;  // units of fill per ms
  bool no_bounce = false;
};

class ProgressBar : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  static constexpr double kFillHeight = 201;
  ProgressBarParams opts;
  double value = 0;
  void create();
  // v clamped to 0..100; animated unless instant.
  void set_value(std::optional<double> v, bool instant = false);
  void bounce(std::function<void()> callback = nullptr);
  void hide();
  void on_destroy() override;
  std::shared_ptr<engine::DisplayObject> fill() const { return item("fill"); }
};
std::shared_ptr<ProgressBar> new_progressbar(const ProgressBarParams& params);

// ---- ending screen -----------------------------------------------------------------------------

struct EndingScreenParams {
  double x = 0, y = 0;
  engine::Group* group = nullptr;
  bool animate = false;
  std::function<void()> callback;  // when the fade-in ends
};

class EndingScreen : public runtime::GameObject, public Enableable {
 public:
  using runtime::GameObject::GameObject;
  EndingScreenParams opts;
  bool enabled = false;
  void create();
  void show();
  void enable(bool flag) override { enabled = flag; }
  void play_sound(bool on);
  bool touch(const engine::TouchEvent&) { return true; }
  void on_destroy() override;

 private:
  bool holds_keys_ = false;
  engine::ListenerId key_listener_{};
  runtime::sounds::Play stars_play_;
  void release_keys();
};
std::shared_ptr<EndingScreen> new_ending_screen(const EndingScreenParams& params);

}  // namespace lib_interface
}  // namespace shell
