// The myTarget network: start-up with the privacy flags only, every load names the hook's slot
// (`sid`), banner calls the plugin may lack, and rewarded readiness kept by the adapter itself.
#include "lib_ads/lib_ads_network.h"
#include "lib_ads/lib_ads_utils.h"

namespace lib_ads {

namespace {

json slot(const json& hook) { return json::array({hook.value("sid", json())}); }

json slot_and_align(const json& hook) { return json::array({hook.value("sid", json()), y_align(hook)}); }

}  // namespace

NetworkDef mytarget_def() {
  NetworkDef d;
  d.provider = "mytarget";
  d.tag = "MYTARGET";
  d.event_name = "MyTargetEvent";
  d.ios_module = d.android_module = "plugin.mivoka.lib_ads.mytarget";
  d.init_args = [](const json&) {
    auto& u = lib_ads_utils();
    return json::array({u.gdpr_consent, u.gdpr_request});
  };
  d.readiness = Readiness::flag;
  d.ops["load_interstitial"] = {Ids::sid, "interstitial_load", "load_interstitial", slot};
  d.ops["show_interstitial"] = {Ids::none, "interstitial_show", "show_interstitial", nullptr};
  d.ops["load_banner"] = {Ids::sid, "banner_load", "load_banner", slot_and_align, true};
  d.ops["show_banner"] = {Ids::none, "", "show_banner", nullptr, true};
  d.ops["hide_banner"] = {Ids::none, "", "hide_banner", nullptr, true};
  d.ops["load_rewarded_video"] = {Ids::sid, "rewarded_load", "load_video", slot};
  d.ops["show_rewarded_video"] = {Ids::none, "rewarded_show", "show_video", nullptr};

  d.panel = {
      {"Init", [](NetworkAdapter& a, const json&) { a.init(json::object()); }},
      {"Show banner", panel_op("load_banner", "banner_params")},
      {"Hide banner", panel_op("hide_banner", "banner_params")},
      {"", nullptr},
      {"Load interstitial", panel_op("load_interstitial", "interstitial_params")},
      {"Show interstitial", panel_op("show_interstitial", "interstitial_params")},
      {"", nullptr},
      {"Load Rewarded", panel_op("load_rewarded_video", "rewarded_video_params")},
      {"Show Rewarded", panel_op("show_rewarded_video", "rewarded_video_params")},
      {"Rewarded Ready",
       [](NetworkAdapter& a, const json& params) {
         bool ready = a.is_rewarded_video_ready(param_set(params, "rewarded_video_params"));
         a.debug(std::string("video ready: ") + (ready ? "true" : "false"));
       }},
  };
  return d;
}

}  // namespace lib_ads
