#pragma once
// The stage: the root of the display tree of the running engine, and the screen it maps to.
#include <memory>
#include <string>

#include "engine/display/display_object.h"

namespace engine {

// How the 480 x 320 content area sits in a window (letterboxed and centred).
struct Screen {
  static constexpr double kContentWidth = 480, kContentHeight = 320;
  double window_width = 480, window_height = 320;  // pixels
  double content_width = kContentWidth, content_height = kContentHeight;
  // Window pixels per content unit.
  double scale = 1;
  // The window's size in content units (at least the content area).
  double actual_content_width = kContentWidth, actual_content_height = kContentHeight;
  // Content coordinates of the window's top-left corner (0 or negative).
  double origin_x = 0, origin_y = 0;
  double centre_x = kContentWidth / 2, centre_y = kContentHeight / 2;
  // Safe-area insets in content units, measured from the window's edges.
  double safe_left = 0, safe_top = 0, safe_right = 0, safe_bottom = 0;

  // The description of a window of w x h pixels.
  static Screen for_window(double w, double h);
  // Content coordinates of a window pixel, and back.
  Vec2 window_to_content(double px, double py) const;
  Vec2 content_to_window(double cx, double cy) const;
};

class Stage {
 public:
  Stage();
  ~Stage();
  // The root group (x, y 0; its children are the layers).
  Group& root() { return *root_; }
  const std::shared_ptr<Group>& root_ptr() const { return root_; }
  // The bottom layer, where scenes draw.
  Group& scenes_layer() { return *scenes_; }
  const std::shared_ptr<Group>& scenes_layer_ptr() const { return scenes_; }
  // A layer above every existing one (letterbox bars, the popup layer); the same name gives
  // the same layer.
  std::shared_ptr<Group> layer(const std::string& name);

  const Screen& screen() const { return screen_; }
  // Describes a window of w x h pixels (keeps the safe-area insets).
  void set_window_size(double w, double h);
  void set_safe_area(double left, double top, double right, double bottom);
  // Grows when the screen description changes (a window resize).
  uint64_t screen_revision() const { return screen_revision_; }

 private:
  std::shared_ptr<Group> root_, scenes_;
  Screen screen_;
  uint64_t screen_revision_ = 1;
};

// The stage of the running engine.
Stage& stage();
// The stage's screen description.
inline const Screen& screen() { return stage().screen(); }

}  // namespace engine
