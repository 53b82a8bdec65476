// The StartApp network (Android only): started once with the app id (`pid`) of its start
// parameters; after that no call names an id, the banner load takes only the alignment, and
// rewarded readiness is asked of the plugin right before a show.
#include "lib_ads/lib_ads_network.h"

namespace lib_ads {

NetworkDef startapp_def() {
  NetworkDef d;
  d.provider = "startapp";
  d.tag = "STARTAPP";
  d.event_name = "StartAppEvent";
  d.android_module = "plugin.mivoka.lib_ads.startapp";  // no iOS plugin
  d.empty_id_is_set = true;
  d.init_ids = Ids::pid;
  d.init_args = [](const json& p) { return arg_of(p, "pid"); };
  d.ops["load_interstitial"] = {Ids::none, "interstitial_load", "load_interstitial", nullptr};
  d.ops["show_interstitial"] = {Ids::none, "interstitial_show", "show_interstitial", nullptr};
  d.ops["load_banner"] = {Ids::none, "banner_load", "load_banner",
                          [](const json& hook) { return json::array({y_align(hook)}); }};
  d.ops["show_banner"] = {Ids::none, "", "show_banner", nullptr};
  d.ops["hide_banner"] = {Ids::none, "", "hide_banner", nullptr};
  d.ops["load_rewarded_video"] = {Ids::none, "rewarded_load", "load_video", nullptr};
  d.ops["show_rewarded_video"] = {Ids::none, "rewarded_show", "show_video", nullptr};

  auto run = [](const char* name) {
    return [name](NetworkAdapter& a, const json&) { a.run(name, json()); };
  };
  // The panel's start parameters are built in: the test file's StartApp app id.
  d.panel = {
      {"Init", panel_init("init_params")},
      {"Show banner", run("load_banner")},
      {"Hide banner", run("hide_banner")},
      {"Load interstitial", run("load_interstitial")},
      {"Show interstitial", run("show_interstitial")},
      {"Interstitial ready",
       [](NetworkAdapter& a, const json&) {
         if (!a.plugin()) return;
         const json r = a.plugin().call("is_interstitial_loaded");
         a.debug(std::string("interstitial ready: ") + (r == json(true) ? "true" : "false"));
       }},
      {"Load Rewarded", run("load_rewarded_video")},
      {"Show Rewarded", run("show_rewarded_video")},
      {"Rewarded Ready",
       [](NetworkAdapter& a, const json&) {
         const bool ready = a.is_rewarded_video_ready(json());
         a.debug(std::string("video ready: ") + (ready ? "true" : "false"));
       }},
  };
  return d;
}

}  // namespace lib_ads
