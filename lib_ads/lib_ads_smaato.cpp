// The Smaato network (Android only): started with the `pid` of its start parameters, and only
// once one is there; every load names both ids of the hook (`pid`, `sid`), shows name none;
// skippable videos answer as interstitials, and rewarded readiness is the adapter's own flag.
#include "lib_ads/lib_ads_network.h"

namespace lib_ads {

NetworkDef smaato_def() {
  auto ids_of = [](const json& hook) { return args_of(hook, {"pid", "sid"}); };
  NetworkDef d;
  d.provider = "smaato";
  d.tag = "SMAATO";
  d.event_name = "SmaatoEvent";
  d.android_module = "plugin.mivoka.lib_ads.smaato";  // no iOS plugin
  d.empty_id_is_set = true;
  d.init_ids = Ids::pid;
  d.init_mark_needs_ids = true;
  d.init_args = [](const json& p) { return arg_of(p, "pid"); };
  d.readiness = Readiness::flag;
  d.ops["load_interstitial"] = {Ids::pid_sid, "interstitial_load", "load_interstitial", ids_of};
  d.ops["show_interstitial"] = {Ids::none, "interstitial_show", "show_interstitial", nullptr};
  d.ops["load_banner"] = {Ids::pid_sid, "banner_load", "load_banner", pid_sid_banner_args};
  d.ops["show_banner"] = {Ids::none, "", "show_banner", nullptr};
  d.ops["hide_banner"] = {Ids::none, "", "hide_banner", nullptr};
  d.ops["load_video"] = {Ids::pid_sid, "video_load", "load_skippable_video", ids_of};
  d.ops["show_video"] = {Ids::none, "video_show", "show_skippable_video", nullptr};
  d.ops["load_rewarded_video"] = {Ids::pid_sid, "rewarded_load", "load_video", ids_of};
  d.ops["show_rewarded_video"] = {Ids::none, "rewarded_show", "show_video", nullptr};

  auto op = [](const char* name, const char* set) {
    return [name, set](NetworkAdapter& a, const json& params) { a.run(name, param_set(params, set)); };
  };
  d.panel_dump = {"banner_params", "interstitial_params", "video_params", "rewarded_video_params"};
  d.panel = {
      {"Init",
       [](NetworkAdapter& a, const json& params) { a.init(param_set(params, "interstitial_params")); }},
      {"Show banner", op("load_banner", "banner_params")},
      {"Hide banner", op("hide_banner", "banner_params")},
      {"Load interstitial", op("load_interstitial", "interstitial_params")},
      {"Show interstitial", op("show_interstitial", "interstitial_params")},
      {"Load video", op("load_video", "video_params")},
      {"Show video", op("show_video", "video_params")},
      {"Load Rewarded", op("load_rewarded_video", "rewarded_video_params")},
      {"Show Rewarded", op("show_rewarded_video", "rewarded_video_params")},
      {"Rewarded Ready",
       [](NetworkAdapter& a, const json& params) {
         const bool ready = a.is_rewarded_video_ready(param_set(params, "rewarded_video_params"));
         a.debug(std::string("video ready: ") + (ready ? "true" : "false"));
       }},
  };
  return d;
}

}  // namespace lib_ads
