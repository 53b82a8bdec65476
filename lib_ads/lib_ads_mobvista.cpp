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

const char* word(bool b) { return b ? "true" : "false"; }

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

  auto op = [](const char* name, const char* set) {
    return [name, set](NetworkAdapter& a, const json& params) { a.run(name, param_set(params, set)); };
  };
  auto loaded_line = [](const char* text, const char* fn) {
    return [text, fn](NetworkAdapter& a, const json&) {
      const json r = a.plugin() ? a.plugin().call(fn) : json(false);
      a.debug(text + std::string(word(r == json(true))));
    };
  };
  d.panel = {
      {"Init", [](NetworkAdapter& a, const json& params) { a.init(param_set(params, "interstitial_params")); }},
      {"", nullptr},
      {"Load interstitial", op("load_interstitial", "interstitial_params")},
      {"Show interstitial", [](NetworkAdapter& a, const json&) { a.run("show_interstitial", json::object()); }},
      {"Interstitial Ready", loaded_line("interstitial ready: ", "is_interstitial_loaded")},
      {"", nullptr},
      {"Load Video", op("load_video", "video_params")},
      {"Show Video",
       [](NetworkAdapter& a, const json& params) {
         static_cast<MobvistaAdapter&>(a).show_video(param_set(params, "video_params"));
       }},
      {"Video Ready", loaded_line("skippable video ready: ", "is_skippable_video_loaded")},
      {"", nullptr},
      {"Load Rewarded", op("load_rewarded_video", "rewarded_video_params")},
      {"Show Rewarded", op("show_rewarded_video", "rewarded_video_params")},
      {"Rewarded Ready",
       [](NetworkAdapter& a, const json& params) {
         const bool r = a.is_rewarded_video_ready(param_set(params, "rewarded_video_params"));
         a.debug(std::string("video ready: ") + word(r));
       }},
  };
  return d;
}

NetworkAdapterPtr mobvista_adapter(NetworkDef def) {
  return std::make_shared<MobvistaAdapter>(std::move(def));
}

}  // namespace lib_ads
