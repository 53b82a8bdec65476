// The Unity Ads network: skippable videos for the interstitial unit and rewarded videos, each
// naming the hook's placement (`sid`). Started only with the app id (`pid`); the plugin carries a
// second debug flag that only the developer panel turns on.
#include "lib_ads/lib_ads_network.h"
#include "lib_ads/lib_ads_utils.h"
#include "runtime/globals.h"

namespace lib_ads {

namespace {

json placement(const json& hook) { return arg_of(hook, "sid"); }

class UnityAdsAdapter : public NetworkAdapter {
 public:
  using NetworkAdapter::NetworkAdapter;

  void init(const json& init_params) override {
    debug("init");
    if (initialized.value_or(false) || !has_ids(Ids::pid, init_params)) return;
    log("init");
    initialized = true;
    if (!plugin_) return;
    auto& u = lib_ads_utils();
    plugin_.call("init", json::array({init_params["pid"], runtime::setting("ads_test_mode", false),
                                      u.gdpr_consent, u.gdpr_request}));
    listen();
  }

  bool api_debug = false;
};

}  // namespace

NetworkDef unityads_def() {
  NetworkDef d;
  d.provider = "unityads";
  d.tag = "UNITYADS";
  d.event_name = "UnityAdsEvent";
  d.ios_module = d.android_module = "plugin.mivoka.lib_ads.unityads";
  d.debug_mode = DebugMode::with_false;  // the API-debug flag starts off

  auto& rows = d.rows;
  find_row(rows, "interstitial", "opened")->status = "displayed";
  find_row(rows, "interstitial", "closed")->status = "finished";
  find_row(rows, "interstitial", "noads")->pass_info = false;
  remove_row(rows, "interstitial", "clicked");
  remove_row(rows, "rewardedVideo", "clicked");
  // A video that fails to play keeps the standard row: it is the show's only answer.
  for (auto& r : rows) r.set_preloaded.reset();
  for (const char* s : {"loaded", "noads", "clicked"}) remove_row(rows, "banner", s);

  // Every operation logs first, then needs the plugin and the placement.
  d.ops["load_video"] = placement_op("interstitial_load", "load_skippable_video");
  d.ops["show_video"] =
      placement_op("interstitial_show", "show_skippable_video", "is_skippable_video_loaded");
  d.ops["load_rewarded_video"] = placement_op("rewarded_load", "load_video");
  d.ops["show_rewarded_video"] = placement_op("rewarded_show", "show_video");
  d.ready_ids = Ids::sid;
  d.ready_args = placement;
  d.system_event = false;

  PanelRow api;
  api.label = "Enable API debug";
  api.on_label = "Disable API debug";
  api.toggle = [](NetworkAdapter& a, bool on) {
    static_cast<UnityAdsAdapter&>(a).api_debug = on;
    a.debug(std::string("set API debug (wont work if global debug is off): ") +
            (on ? "true" : "false"));
    a.plugin().call("SetDebugMode", json::array({runtime::setting_true("debug"), on}));
  };
  d.panel = {
      {"Init", panel_init("video_params")},
      {"Load video", panel_op("load_video", "video_params")},
      {"Show video", panel_op("show_video", "video_params")},
      {"is Video Ready",
       [](NetworkAdapter& a, const json& params) {
         const json hook = param_set(params, "video_params");
         const json r = a.plugin() ? a.plugin().call("is_skippable_video_loaded", placement(hook))
                                   : json(false);
         a.debug(std::string("video ready: ") + (r.is_boolean() && r.get<bool>() ? "true" : "false"));
       }},
      {"", nullptr},
      {"Load Rewarded", panel_op("load_rewarded_video", "rewarded_video_params")},
      {"Show Rewarded", panel_op("show_rewarded_video", "rewarded_video_params")},
      {"is Rewarded Ready",
       [](NetworkAdapter& a, const json& params) {
         a.is_rewarded_video_ready(param_set(params, "rewarded_video_params"));
       }},
      {"", nullptr},
      api,
  };
  return d;
}

NetworkAdapterPtr unityads_adapter(NetworkDef def) {
  return std::make_shared<UnityAdsAdapter>(std::move(def));
}

}  // namespace lib_ads
