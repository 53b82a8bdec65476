/*
 * Cuts one image sheet into frames and returns a game object whose sprite loops through them;
 * frame_rect() supplies each frame's place.
 */
#include "services/lib_loading.h"

#include <vector>

#include "engine/display/display.h"
#include "runtime/utils.h"

namespace services::lib_loading {

// k - 1 gives column i % 2 and whole-number row i / 2: frame 3 starts at (2, 106), and frame 18 at
// (106, 834), so it ends at the sheet height of 934.
engine::SheetFrame frame_rect(int k) {
  const int i = k - 1;
  return {2 + 104.0 * (i % 2), 2 + 104.0 * (i / 2), kFrameSize, kFrameSize};
}

runtime::GameObjectPtr new_loading_dots(engine::Group* parent, const nlohmann::json&) {
  runtime::utils::debug_line("LIB_LOADING", "new_loading_dots");
  auto obj = runtime::new_object({}, parent);
  std::vector<engine::SheetFrame> frames;
  for (int k = 1; k <= kFrames; ++k) frames.push_back(frame_rect(k));
  auto sheet = engine::ImageSheet::frames(kSheet, frames, kSheetWidth, kSheetHeight);
  engine::SpriteSequence seq;
  seq.name = "loading";
  seq.start = 1;
  seq.count = kFrames;
  seq.time = kLoopMs;
  seq.loop_count = 0;
  auto sprite = engine::display::new_sprite(obj.get(), sheet, {seq});
  sprite->name = "loading_dots";
  sprite->play();
  obj->items["loading_dots"] = sprite;
  obj->sprites["loading"] = sheet;
  return obj;
}

}  // namespace services::lib_loading
