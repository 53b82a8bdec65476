// The OneMobile network (Android only): started with the `pid` of its start parameters, and
// only once one is there; every load names both ids of the hook (`pid`, `sid`), shows name
// none; interstitials and banners only.
#include "lib_ads/lib_ads_network.h"

namespace lib_ads {

NetworkDef onemobile_def() {
  NetworkDef d = pid_sid_network("onemobile", "ONEMOBILE", "OnemobileEvent",
                                 "plugin.mivoka.lib_ads.onemobile");
  // A native "rewardedVideo" record is not this network's: no rows for it.
  std::erase_if(d.rows, [](const TranslationRow& r) { return r.type == "rewardedVideo"; });
  return d;
}

}  // namespace lib_ads
