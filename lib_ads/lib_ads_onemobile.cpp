// The OneMobile network (Android only): started with the `pid` of its start parameters, and
// only once one is there; every load names both ids of the hook (`pid`, `sid`), shows name
// none; interstitials and banners only.
#include "lib_ads/lib_ads_network.h"

namespace lib_ads {

json pid_sid_banner_args(const json& hook) {
  json args = args_of(hook, {"pid", "sid"});
  args.push_back(y_align(hook));
  json size = args_of(hook, {"size"})[0];
  args.push_back(size.is_null() || size == json(false) ? json("small") : size);
  return args;
}

NetworkDef onemobile_def() {
  auto ids_of = [](const json& hook) { return args_of(hook, {"pid", "sid"}); };
  NetworkDef d;
  d.provider = "onemobile";
  d.tag = "ONEMOBILE";
  d.event_name = "OnemobileEvent";
  d.android_module = "plugin.mivoka.lib_ads.onemobile";  // no iOS plugin
  d.empty_id_is_set = true;
  d.init_ids = Ids::pid;
  d.init_mark_needs_ids = true;
  d.init_args = [](const json& p) { return arg_of(p, "pid"); };
  // A native "rewardedVideo" record is not this network's: no rows for it.
  std::erase_if(d.rows, [](const TranslationRow& r) { return r.type == "rewardedVideo"; });
  d.ops["load_interstitial"] = {Ids::pid_sid, "interstitial_load", "load_interstitial", ids_of};
  d.ops["show_interstitial"] = {Ids::none, "interstitial_show", "show_interstitial", nullptr};
  d.ops["load_banner"] = {Ids::pid_sid, "banner_load", "load_banner", pid_sid_banner_args};
  d.ops["show_banner"] = {Ids::none, "", "show_banner", nullptr};
  d.ops["hide_banner"] = {Ids::none, "", "hide_banner", nullptr};

  auto op = [](const char* name, const char* set) {
    return [name, set](NetworkAdapter& a, const json& params) { a.run(name, param_set(params, set)); };
  };
  d.panel_dump = {"banner_params", "interstitial_params"};
  d.panel = {
      {"Init",
       [](NetworkAdapter& a, const json& params) { a.init(param_set(params, "interstitial_params")); }},
      {"Show banner", op("load_banner", "banner_params")},
      {"Hide banner", op("hide_banner", "banner_params")},
      {"Load interstitial", op("load_interstitial", "interstitial_params")},
      {"Show interstitial", op("show_interstitial", "interstitial_params")},
  };
  return d;
}

}  // namespace lib_ads
