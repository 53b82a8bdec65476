#pragma once
// The loading spinner: a ring of dots whose bright dot turns, cut from one image sheet and
// played for ever from the moment it is made.
#include <memory>

#include <nlohmann/json.hpp>

#include "runtime/lib_object.h"

namespace services::lib_loading {

inline constexpr const char* kSheet = "cross_v3/loading.png";
inline constexpr double kSheetWidth = 206, kSheetHeight = 934;
inline constexpr double kFrameSize = 100;
inline constexpr int kFrames = 18;
inline constexpr double kLoopMs = 720;  // 40 ms a frame

// Where frame k (from 1) lies on the sheet: two columns of nine rows, 2 units of margin and 4
// between frames.
engine::SheetFrame frame_rect(int k);

// A spinner object (a game object holding the sprite "loading_dots"), inserted into parent.
// The parameter record is accepted for the callers' sake and not read.
runtime::GameObjectPtr new_loading_dots(engine::Group* parent,
                                        const nlohmann::json& params = nlohmann::json::object());

}  // namespace services::lib_loading
