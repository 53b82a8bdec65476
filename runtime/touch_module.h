#pragma once
// Touch feedback: a short ripple of expanding, fading circles at a point, on top of the screen.
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "engine/display/display.h"

namespace runtime::touch_module {

// Draws a ripple at (x, y) (default: the centre of the content area) of a size (default 30) in
// a colour of components 0 to 1 (default a pink, 1, 130/255, 1).
void start(std::optional<double> x = {}, std::optional<double> y = {},
           std::optional<double> size = {}, std::optional<std::array<double, 3>> color = {});
// The shapes of the latest ripple that still stand.
std::vector<std::shared_ptr<engine::DisplayObject>> ripple_shapes();

}  // namespace runtime::touch_module
