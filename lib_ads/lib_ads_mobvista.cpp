// The Mobvista network: started once with the first hook's `pid` and the app key of the
// configuration; every load names the hook's unit (`sid`); the interstitial and skippable-video
// shows name none, and a rewarded show needs the hook's `tid` and `sid`.
#include "lib_ads/lib_ads_mobvista.h"

#include "engine/display/display.h"
#include "lib_ads/lib_ads_utils.h"
#include "runtime/globals.h"
#include "runtime/utils.h"

namespace lib_ads {

namespace {

json unit(const json& hook) { return arg_of(hook, "sid"); }

json tid_and_unit(const json& hook) {
  return json::array({hook.value("tid", json()), hook.value("sid", json())});
}

}  // namespace

bool MobvistaAdapter::show_video(const json& hook) {
  run("show_video", hook);
  return static_cast<bool>(plugin_);
}

std::shared_ptr<engine::Group> MobvistaAdapter::test(double x, double y, const json& params) {
  runtime::utils::print_r(params, "mobvista test params");
  return NetworkAdapter::test(x, y, params);
}

NetworkDef mobvista_def() {
  NetworkDef d;
  d.provider = "mobvista";
  d.tag = "MOBVISTA";
  d.event_name = "MobvistaEvent";
  d.dump_title = "MOBVISTA NATIVE ADS EVENT:";
  d.ios_module = d.android_module = "plugin.mivoka.lib_ads.mobvista";
  d.init_ids = Ids::pid;
  d.init_args = [](const json& init_params) {
    auto& u = lib_ads_utils();
    return json::array({init_params.value("pid", json()), runtime::setting<std::string>("mobvista_app_key", ""),
                        u.gdpr_consent, u.gdpr_request});
  };
  for (const char* s : {"loaded", "noads", "clicked"}) remove_row(d.rows, "banner", s);

  d.ops["load_interstitial"] = {Ids::sid, "interstitial_load", "load_interstitial", unit};
  d.ops["show_interstitial"] = {Ids::none, "interstitial_show", "show_interstitial", nullptr};
  d.ops["load_video"] = {Ids::sid, "video_load", "load_skippable_video", unit};
  d.ops["show_video"] = {Ids::none, "video_show", "show_skippable_video", nullptr};
  d.ops["load_rewarded_video"] = {Ids::sid, "rewarded_load", "load_video", unit};
  d.ops["show_rewarded_video"] = {Ids::tid_sid, "rewarded_show", "show_video", tid_and_unit,
                                  false, "", nullptr, true};
  d.ready_ids = Ids::sid;
  d.ready_args = unit;

  d.panel = {
      {"Init", panel_init("interstitial_params")},
      {"", nullptr},
      {"Load interstitial", panel_op("load_interstitial", "interstitial_params")},
      {"Show interstitial", panel_op("show_interstitial", "interstitial_params")},
      {"Interstitial Ready", panel_plugin_line("interstitial ready: ", "is_interstitial_loaded")},
      {"", nullptr},
      {"Load Video", panel_op("load_video", "video_params")},
      {"Show Video",
       [](NetworkAdapter& a, const json& params) {
         static_cast<MobvistaAdapter&>(a).show_video(param_set(params, "video_params"));
       }},
      {"Video Ready", panel_plugin_line("skippable video ready: ", "is_skippable_video_loaded")},
      {"", nullptr},
      {"Load Rewarded", panel_op("load_rewarded_video", "rewarded_video_params")},
      {"Show Rewarded", panel_op("show_rewarded_video", "rewarded_video_params")},
      {"Rewarded Ready", panel_video_ready("rewarded_video_params")},
  };
  return d;
}

NetworkAdapterPtr mobvista_adapter(NetworkDef def) {
  return std::make_shared<MobvistaAdapter>(std::move(def));
}

}  // namespace lib_ads
