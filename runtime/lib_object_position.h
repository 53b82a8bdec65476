#pragma once
// Banner-aware positioning: keeps track of the height of the ad banner at the top of the screen
// and pushes an object down when its top edge would lie under the banner.
#include <functional>
#include <memory>

#include "engine/core/events.h"
#include "engine/display/display.h"

namespace runtime::lib_object_position {

constexpr double kDefaultOffset = 50;

struct State {
  bool loaded = false;
  double banner_drag_offset = kDefaultOffset;
  bool dbg_show_drag_limit = false;
  double top_edge = 0;      // the top of the visible screen in content units, when loaded
  double pixel_factor = 1;  // content units per screen pixel, vertically, when loaded
  engine::ListenerId listener;
  std::weak_ptr<engine::DisplayObject> limit_line;
  // Whether the ad mediation shows its banner now (`lib_ads.is_banner_shown`); false until the
  // mediation core is loaded.
  std::function<bool()> is_banner_shown;
};
State& state();

// Loads the module: the offset becomes 50, and the offset and the check go into the utilities.
void load();
// Sets the banner height (content units) here and in the shared utilities.
void set_banner_offset(double height);
// Stops listening to "banner_event"; listens again when flag is true.
void listen_to_banner_changes(bool flag);
// Moves obj down below the banner when its top (plus offset_y) lies above the banner's edge.
void check_object_position(engine::DisplayObject& obj, double offset_y = 0);

}  // namespace runtime::lib_object_position
