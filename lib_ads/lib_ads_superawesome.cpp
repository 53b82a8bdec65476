// The SuperAwesome network: started without ids, test mode and the parental gate set right after;
// every load, show and readiness question names the hook's placement (`pid`), interstitials and
// skippable videos answer as "interstitial", and rewarded readiness is always the plugin's.
#include "lib_ads/lib_ads_network.h"
#include "runtime/globals.h"

namespace lib_ads {

namespace {

// Builds the arguments from the hook's "pid". The load and show operations, the readiness question
// and the panel's loaded checks share it, so they address the same placement for one hook.
json placement(const json& hook) { return arg_of(hook, "pid"); }

// A panel button that calls a plugin function when the plugin offers it.
PanelRow plugin_row(const char* label, const char* fn, json args) {
  // The callbacks keep the bare pointer `fn`, so callers must pass a string literal or other text
  // that outlives the panel; `args` is copied into the callback.
  PanelRow r;
  r.label = label;
  // Calls without testing for the function itself; that test sits in `shown` below, and the two
  // must name the same function.
  r.run = [fn, args](NetworkAdapter& a, const json&) { a.plugin().call(fn, args); };
  r.shown = [fn](const NetworkAdapter& a, const json&) { return a.plugin().has(fn); };
  return r;
}

}  // namespace

NetworkDef superawesome_def() {
  NetworkDef d;
  d.provider = "superawesome";
  d.tag = "SUPERAWESOME";
  d.event_name = "SuperawesomeEvent";
  d.ios_module = d.android_module = "plugin.mivoka.lib_ads.superawesome";
  // The plugin is initialised before the two mode calls. The parental gate is set only when the
  // configuration asks for it and the plugin has the function, so a plugin without it still starts
  // normally.
  d.start = [](NetworkAdapter& a, const json&) {
    const auto& p = a.plugin();
    p.call("init");
    p.call("set_test_mode", json::array({runtime::setting("ads_test_mode", false)}));
    if (config_flag("parental_gate") && p.has("set_parental_gate_mode"))
      p.call("set_parental_gate_mode", json::array({true}));
  };

  auto& rows = d.rows;
  // The result is dereferenced at once, so the standard rows must contain an "opened" row for the
  // interstitial unit; renaming it there means changing this line too.
  find_row(rows, "interstitial", "opened")->status = "displayed";
  remove_row(rows, "rewardedVideo", "show_video_aborted");
  // Clears the value on the rows present at this moment. The "closed" row added next comes after
  // the loop and keeps whatever translation_row gave it.
  for (auto& r : rows) r.set_preloaded.reset();
  rows.push_back(translation_row("rewardedVideo", "closed", "rewarded_closed", "closed"));
  // No banner operation is defined for this network, so these standard banner rows go.
  for (const char* s : {"loaded", "noads", "clicked"}) remove_row(rows, "banner", s);

  d.ops["load_interstitial"] = {Ids::pid, "interstitial_load", "load_interstitial", placement};
  d.ops["show_interstitial"] = {Ids::pid, "interstitial_show", "show_interstitial", placement};
  // Skippable videos reuse the interstitial step names and differ from the interstitial operations
  // just in the plugin function called.
  d.ops["load_video"] = {Ids::pid, "interstitial_load", "load_skippable_video", placement};
  d.ops["show_video"] = {Ids::pid, "interstitial_show", "show_skippable_video", placement};
  d.ops["load_rewarded_video"] = {Ids::pid, "rewarded_load", "load_video", placement};
  d.ops["show_rewarded_video"] = {Ids::pid, "rewarded_show", "show_video", placement};
  d.ready_ids = Ids::pid;
  d.ready_args = placement;
  d.not_ready_line = "Rewarded not ready ";
  d.ready_names_itself = false;
  d.system_event = false;

  // Makes a panel action that asks the plugin function `fn` about the hook stored under `set`.
  // Both are kept as pointers, so they must be literals.
  auto loaded_line = [](const char* fn, const char* set) {
    return [fn, set](NetworkAdapter& a, const json& params) {
      if (!a.plugin()) return;
      const json hook = param_set(params, set);
      const json r = a.plugin().call(fn, placement(hook));
      // Only a boolean true counts as loaded: a null, a number or a text prints "false", and
      // get<bool>() is not reached for them.
      a.debug(std::string(fn) + ": " + (r.is_boolean() && r.get<bool>() ? "true" : "false"));
    };
  };
  PanelRow webview;
  webview.label = "Enable webview chk";
  webview.on_label = "Disable webview chk";
  // The button and its toggle each test for the function, so the toggle does nothing on a plugin
  // without it.
  webview.shown = [](const NetworkAdapter& a, const json&) { return a.plugin().has("set_webview_check"); };
  webview.toggle = [](NetworkAdapter& a, bool on) {
    if (a.plugin().has("set_webview_check"))
      a.plugin().call("set_webview_check", json::array({on}));
  };
  d.panel_first_row = 0;
  d.panel = {
      {"Init", panel_init("interstitial_params")},
      {"Load interstitial", panel_op("load_interstitial", "interstitial_params")},
      {"Show interstitial", panel_op("show_interstitial", "interstitial_params")},
      {"Interstitial ready", loaded_line("is_interstitial_loaded", "interstitial_params")},
      {"", nullptr},
      {"Load video", panel_op("load_video", "video_params")},
      {"Show video", panel_op("show_video", "video_params")},
      {"Video ready", loaded_line("is_skippable_video_loaded", "video_params")},
      {"", nullptr},
      {"Load rewarded", panel_op("load_rewarded_video", "rewarded_video_params")},
      {"Show rewarded", panel_op("show_rewarded_video", "rewarded_video_params")},
      {"Rewarded ready",
       [](NetworkAdapter& a, const json& params) {
         a.is_rewarded_video_ready(param_set(params, "rewarded_video_params"));
       }},
      {"", nullptr},
      plugin_row("Parental gate on", "set_parental_gate_mode", json::array({true})),
      plugin_row("Parental gate off", "set_parental_gate_mode", json::array({false})),
      plugin_row("Test mode on", "set_test_mode", json::array({true})),
      plugin_row("Test mode off", "set_test_mode", json::array({false})),
      plugin_row("Check webview", "check_webview", json::array()),
      webview,
  };
  return d;
}

}  // namespace lib_ads
