#pragma once
// A push button: two images (normal and pressed) or a labelled rectangle with colours for both
// states. It takes the touch's focus on press and acts on a release inside its bounds.
#include <functional>
#include <memory>
#include <string>

#include "engine/display/display.h"
#include "engine/display/touch_event.h"

namespace engine {

// True when the content point lies inside obj's content bounds (for any touch handler that acts
// on a release inside).
bool touch_inside(const DisplayObject& obj, double x, double y);

struct ButtonDef {
  // Images: both states (pressed falls back to normal). Empty: a rectangle is drawn.
  std::string default_file, over_file;
  double width = 0, height = 0;  // 0: the image's natural size
  // The labelled rectangle.
  double corner_radius = 0;  // > 0: rounded
  Color fill_default{1, 1, 1, 1}, fill_over{0.8, 0.8, 0.8, 1};
  Color stroke_default{0, 0, 0, 0}, stroke_over{0, 0, 0, 0};
  double stroke_width = 0;
  // A label over either kind.
  std::string label;
  Color label_default{0, 0, 0, 1}, label_over{0, 0, 0, 1};
  std::string font;
  double font_size = 14;
  // Hears every touch phase (its return value is ignored: the button consumes its touches).
  std::function<void(const TouchEvent&)> on_event;
  // Runs when a touch begins on the button.
  std::function<void(const TouchEvent&)> on_press;
  // Runs on a release inside the button.
  std::function<void(const TouchEvent&)> on_release;
  double x = 0, y = 0;
  std::string id;
};

class PushButton : public Group {
 public:
  PushButton() = default;
  // Builds the button's parts from def (called by new_button).
  void build(ButtonDef def);
  void set_enabled(bool on);
  bool is_enabled() const { return enabled_; }
  void set_label(const std::string& text);
  std::string label() const;
  bool is_pressed() const { return pressed_; }
  // Shows the pressed ("over") look, or the normal one.
  void show_pressed(bool on);
  const ButtonDef& def() const { return def_; }
  // Replaces the button's own touch handling (a toggle made of a push button, say); the
  // handler's answer consumes the touch. Empty restores the button's own handling.
  void set_touch_handler(std::function<bool(const TouchEvent&)> handler);

 private:
  ButtonDef def_;
  bool enabled_ = true, pressed_ = false;
  Handle<DisplayObject> normal_, over_;
  Handle<Text> label_;
  std::function<bool(const TouchEvent&)> touch_handler_;
  bool on_touch(const TouchEvent& e);
};

std::shared_ptr<PushButton> new_button(Group* parent, ButtonDef def);

}  // namespace engine
