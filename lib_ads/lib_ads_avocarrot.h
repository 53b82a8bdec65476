#pragma once
// The Avocarrot network's adapter: the shape's adapter with the asynchronous rewarded check and
// the test devices of its developer panel.
#include <string>
#include <vector>

#include "lib_ads/lib_ads_network.h"

namespace lib_ads {

class AvocarrotAdapter : public NetworkAdapter {
 public:
  explicit AvocarrotAdapter(NetworkDef def);

  // Asks the plugin whether a rewarded video is loaded; its later answer becomes the flag
  // `rewarded_video_preloaded` (the readiness answer itself never reads the flag).
  void is_rewarded_video_ready_check_async(const json& hook);

  // The running store's test devices, taken when the module is loaded (panel only).
  std::vector<std::string> test_devices;
};

}  // namespace lib_ads
