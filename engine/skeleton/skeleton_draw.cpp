// TEMPORARY stub until the display tree lands.
#include "engine/skeleton/skeleton.h"
namespace engine::skeleton {
void Skeleton::make_group() {}
void Skeleton::drop_group() {}
void Skeleton::set_image_callback(ImageFn fn) { image_fn_ = std::move(fn); }
void Skeleton::redraw() {}
}  // namespace engine::skeleton
