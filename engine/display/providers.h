#pragma once
// The measuring interfaces installed for the running engine.
#include <memory>

#include "engine/display/image.h"
#include "engine/display/text.h"

namespace engine::detail {

struct DisplayProviders {
  std::shared_ptr<ImageSizeProvider> images;
  std::shared_ptr<TextMeasurer> text;
};
DisplayProviders& display_providers();

}  // namespace engine::detail
