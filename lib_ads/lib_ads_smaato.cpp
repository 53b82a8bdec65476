// The Smaato network (Android only): started with the `pid` of its start parameters, and only
// once one is there; every load names both ids of the hook (`pid`, `sid`), shows name none;
// skippable videos answer as interstitials, and rewarded readiness is the adapter's own flag.
#include "lib_ads/lib_ads_network.h"

namespace lib_ads {

NetworkDef smaato_def() {
  NetworkDef d = pid_sid_network("smaato", "SMAATO", "SmaatoEvent", "plugin.mivoka.lib_ads.smaato");
  d.readiness = Readiness::flag;
  d.ops["load_video"] = {Ids::pid_sid, "video_load", "load_skippable_video", pid_sid_args};
  d.ops["show_video"] = {Ids::none, "video_show", "show_skippable_video", nullptr};
  d.ops["load_rewarded_video"] = {Ids::pid_sid, "rewarded_load", "load_video", pid_sid_args};
  d.ops["show_rewarded_video"] = {Ids::none, "rewarded_show", "show_video", nullptr};

  d.panel_dump.insert(d.panel_dump.end(), {"video_params", "rewarded_video_params"});
  d.panel.insert(
      d.panel.end(),
      {
          {"Load video", panel_op("load_video", "video_params")},
          {"Show video", panel_op("show_video", "video_params")},
          {"Load Rewarded", panel_op("load_rewarded_video", "rewarded_video_params")},
          {"Show Rewarded", panel_op("show_rewarded_video", "rewarded_video_params")},
          {"Rewarded Ready",
           [](NetworkAdapter& a, const json& params) {
             const bool ready = a.is_rewarded_video_ready(param_set(params, "rewarded_video_params"));
             a.debug(std::string("video ready: ") + (ready ? "true" : "false"));
           }},
      });
  return d;
}

}  // namespace lib_ads
