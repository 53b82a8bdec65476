#pragma once
// Easing curves by name: f(p) for p in [0, 1], f(0) = 0 and f(1) = 1 (continuousLoop returns to 0).
#include <functional>
#include <string_view>

namespace engine {

using EasingFn = double (*)(double);

// The curve of a name ("linear", "inQuad", "outBack", "inOutBounce", "continuousLoop", ...);
// an unknown name is linear.
EasingFn easing_by_name(std::string_view name);
// True when the name is a known curve.
bool easing_known(std::string_view name);

}  // namespace engine
