#pragma once
// Limits the usable screen to the design area: clamps the screen origin the app lays out by to
// the design area's edge and covers the rest of the screen with black bars.
#include <vector>

namespace runtime::lib_overlay {

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;  // top-left corner and size, content units
};

struct Screen {
  double content_width = 480, content_height = 320;
  double actual_width = 480, actual_height = 320;  // the screen's actual content size
  double origin_x = 0, origin_y = 0;               // the device's screen origin
};

struct Letterbox {
  double design_width = 0, design_height = 0;
  double design_x = 0, design_y = 0;  // design origin
  double origin_x = 0, origin_y = 0;  // the screen origin after clamping
  std::vector<Rect> bars;
};

// The design area for the screen (settings `design_game_height` / `design_game_width`, 570 and
// 360 when absent, swapped in portrait), the clamped origin and the bars.
Letterbox compute(const Screen& s);

// Runs once at start-up: clamps the globals' screen origin and draws the bars on the stage.
void load();
// The letterbox made by load (empty bars before).
const Letterbox& current();

}  // namespace runtime::lib_overlay
