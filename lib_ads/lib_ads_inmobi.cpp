// The InMobi network: started once with the app's account id (a configuration value) and the
// age-restriction flag; every load and show names the hook's placement (`pid`); banner calls the
// plugin may lack.
#include "lib_ads/lib_ads_network.h"
#include "lib_ads/lib_ads_utils.h"
#include "runtime/globals.h"

namespace lib_ads {

namespace {

// Loads, shows and the readiness question share this builder, so they name the placement in the
// same way.
json placement(const json& hook) { return arg_of(hook, "pid"); }

// A hook that is not an object still yields two arguments, a null placement and the alignment, so
// the alignment stays in second place.
json placement_and_align(const json& hook) {
  return json::array({hook.is_object() ? hook.value("pid", json()) : json(), y_align(hook)});
}

}  // namespace

// Fills the adapter's record for this network. The standard translation rows stay as they are; the
// start-up, the operations' arguments and the panel are its own.
NetworkDef inmobi_def() {
  NetworkDef d;
  d.provider = "inmobi";
  d.tag = "INMOBI";
  d.event_name = "InMobiEvent";
  d.ios_module = d.android_module = "plugin.mivoka.lib_ads.inmobi";
  d.start = [](NetworkAdapter& a, const json&) {
    auto& u = lib_ads_utils();
    // Reduced to 1 or 0 once, so the debug line and the plugin argument show the same value.
    const int request = u.gdpr_request ? 1 : 0;
    a.debug("gdpr: " + std::to_string(request));
    a.debug("age restricted: true");
    // The arguments go by position: account id, consent, request flag, age restriction. The last
    // is a fixed true that the debug line above also states, so change the two together.
    a.plugin().call("init", json::array({runtime::setting<std::string>("inmobi_account_id", ""),
                                         u.gdpr_consent, request, true}));
  };
  d.ops["load_interstitial"] = {Ids::pid, "interstitial_load", "load_interstitial", placement};
  d.ops["show_interstitial"] = {Ids::pid, "interstitial_show", "show_interstitial", placement,
                                false, "", nullptr, true};
  // The closing true marks a call the plugin may lack. The interstitial and rewarded operations
  // leave that flag off.
  d.ops["load_banner"] = {Ids::pid, "banner_load", "load_banner", placement_and_align, true};
  // Showing and hiding carry no ids and no argument builder; the placement is named when the
  // banner is loaded.
  d.ops["show_banner"] = {Ids::none, "", "show_banner", nullptr, true};
  d.ops["hide_banner"] = {Ids::none, "", "hide_banner", nullptr, true};
  d.ops["load_rewarded_video"] = {Ids::pid, "rewarded_load", "load_video", placement};
  d.ops["show_rewarded_video"] = {Ids::pid, "rewarded_show", "show_video", placement,
                                  false, "", nullptr, true};
  // Readiness is asked with the same id and builder as load and show, so the answer concerns the
  // placement that was loaded.
  d.ready_ids = Ids::pid;
  d.ready_args = placement;

  // One builder serves both parameter sets. The lambda keeps the pointer and not the text, so
  // `set` must be a string literal.
  auto interstitial_ready = [](const char* set) {
    return [set](NetworkAdapter& a, const json& params) {
      const json r = a.plugin() ? a.plugin().call("is_interstitial_loaded",
                                                  placement(param_set(params, set)))
                                : json(false);
      // A null or other non-boolean answer is printed as false; the type test keeps get<bool>()
      // from throwing.
      a.debug(std::string("interstitial ready: ") +
              (r.is_boolean() && r.get<bool>() ? "true" : "false"));
    };
  };
  auto video_ready = [](const char* set) {
    return [set](NetworkAdapter& a, const json& params) {
      // Unlike the interstitial row, this one asks through the adapter and does not call the
      // plugin itself.
      const bool r = a.is_rewarded_video_ready(param_set(params, set));
      a.debug(std::string("video ready: ") + (r ? "true" : "false"));
    };
  };
  // The rows of a second parameter set, built only when the panel's parameters hold it.
  auto second = [](PanelRow r, const char* set) {
    // The row comes in by value, so this changes a copy that is handed back, and the call can wrap
    // a row written directly in the list below.
    r.shown = [set](const NetworkAdapter&, const json& params) {
      return params.is_object() && params.contains(set);
    };
    return r;
  };
  // In a row wrapped by second(), the handler and the condition must name the same set. With
  // `interstitial_params_2` present and `rewarded_video_params_2` absent, the three extra
  // interstitial rows appear and the three extra rewarded rows do not.
  d.panel = {
      {"Init", panel_init("interstitial_params")},
      {"Load interstitial", panel_op("load_interstitial", "interstitial_params")},
      {"Show interstitial", panel_op("show_interstitial", "interstitial_params")},
      {"Interstitial ready", interstitial_ready("interstitial_params")},
      second({"Load interstitial 2", panel_op("load_interstitial", "interstitial_params_2")},
             "interstitial_params_2"),
      second({"Show interstitial 2", panel_op("show_interstitial", "interstitial_params_2")},
             "interstitial_params_2"),
      second({"Interstitial ready 2", interstitial_ready("interstitial_params_2")},
             "interstitial_params_2"),
      {"", nullptr},
      {"Load Rewarded", panel_op("load_rewarded_video", "rewarded_video_params")},
      {"Show Rewarded", panel_op("show_rewarded_video", "rewarded_video_params")},
      {"Rewarded Ready", video_ready("rewarded_video_params")},
      second({"Load Rewarded 2", panel_op("load_rewarded_video", "rewarded_video_params_2")},
             "rewarded_video_params_2"),
      second({"Show Rewarded 2", panel_op("show_rewarded_video", "rewarded_video_params_2")},
             "rewarded_video_params_2"),
      second({"Rewarded Ready 2", video_ready("rewarded_video_params_2")},
             "rewarded_video_params_2"),
  };
  return d;
}

}  // namespace lib_ads
