#pragma once
// The Mobvista network's adapter: the shape's adapter whose skippable-video show reports whether
// it reached the plugin, and whose developer panel dumps its parameters.
#include <memory>

#include "lib_ads/lib_ads_network.h"

namespace lib_ads {

class MobvistaAdapter : public NetworkAdapter {
 public:
  using NetworkAdapter::NetworkAdapter;

  // The skippable video's show; true whenever the plugin is loaded (shown or not).
  bool show_video(const json& hook);
  std::shared_ptr<engine::Group> test(double x, double y, const json& params) override;
};

}  // namespace lib_ads
