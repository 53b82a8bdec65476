#pragma once
// Floating notices: a text or an image that pops up at a point, grows while it rises, holds,
// fades out and removes itself. One call can show several copies one after the other.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/display.h"

namespace runtime::osd {

struct Params {
  std::string text = "x";
  std::string font;  // "": the system's bold font
  double size = 16;
  std::array<double, 4> color = {1, 1, 1, 1};  // components 0 to 1
  std::optional<std::string> image;             // the notice is this image when given
  double width = 100, height = 100;
  double x = 0, y = 0;
  // The group the notice goes into; unset: the top level of the display. A group that is gone
  // when the copy is made takes no notice.
  std::optional<std::weak_ptr<engine::Group>> group;
  double delay = 0;
  double scalein_time = 250;
  double fadeout_delay = 100;
  double fadeout_time = 250;
  bool fixed = false;
  double distance = 50;
  int cnt = 1;
  double cnt_delay = 0;
};

// The system's bold font, used when a notice names none.
inline constexpr const char* kBoldFont = "OpenSans-Bold";

// Shows params.cnt copies, each from a timer (never within the call).
void show(const Params& params);
// Removes every notice and every pending copy at once.
void destroy();
// Makes the module's lists when they are missing (show does the same).
void init();
// Notices shown now and copies not yet made.
size_t live_count();
size_t pending_count();
// The display objects of the live notices, oldest first.
std::vector<std::shared_ptr<engine::DisplayObject>> live_notices();

}  // namespace runtime::osd
