// The AppLovin network: started with the privacy flags only, then the test mode; every load, show
// and readiness question names the hook's zone (`sid`), or none for the network's default zone.
// Loads log also without a hook; rewarded readiness is always the plugin's.
#include "engine/core/engine.h"
#include "lib_ads/lib_ads_network.h"
#include "lib_ads/lib_ads_utils.h"
#include "runtime/globals.h"

namespace lib_ads {

namespace {

// The zone as the plugin's arguments: the hook's `sid`, or no argument for the default zone.
json zone(const json& hook) {
  // A hook that isn't an object, such as the null sent by the "NO zone" panel rows, becomes an
  // empty argument list instead of failing in find().
  if (!hook.is_object()) return json::array();
  auto it = hook.find("sid");
  // A missing, null or empty `sid` all mean the default zone. The string test must come before
  // get, which throws on another type.
  if (it == hook.end() || it->is_null() || (it->is_string() && it->get<std::string>().empty()))
    return json::array();
  // {"sid": "z1"} gives ["z1"]; a `sid` that isn't a string, such as 7, is passed on unchanged as
  // [7].
  return json::array({*it});
}

const char* word(bool b) { return b ? "true" : "false"; }

// The field name becomes a key of the event and its value is text, not a JSON boolean:
// ("rewarded_ready", true) adds "rewarded_ready": "true".
void info_event(const char* field, bool ready) {
  engine::engine().events().dispatch(
      {{"name", "info_event"}, {"provider", "applovin"}, {field, word(ready)}});
}

}  // namespace

// Starts from the rows a new NetworkDef carries and changes some in place. The find_row results
// are used unchecked, so the named rows must exist there.
NetworkDef applovin_def() {
  NetworkDef d;
  d.provider = "applovin";
  d.tag = "APPLOVIN";
  d.event_name = "ApplovinEvent";
  d.ios_module = d.android_module = "plugin.mivoka.lib_ads.applovin";
  d.start = [](NetworkAdapter& a, const json&) {
    // Consent is read when the network starts, not when this definition is built, so a value set
    // in between is the one sent.
    auto& u = lib_ads_utils();
    a.plugin().call("init", json::array({u.gdpr_consent, u.gdpr_request}));
    a.plugin().call("set_test_mode", json::array({runtime::setting_true("ads_test_mode")}));
  };

  auto& rows = d.rows;
  find_row(rows, "interstitial", "opened")->status = "displayed";
  // This pointer leads into the row list, so don't add or remove rows while it is in use.
  TranslationRow* cancelled = find_row(rows, "rewardedVideo", "show_video_aborted");
  cancelled->status = "show_video_cancelled";
  cancelled->log = "rewarded_cancelled";
  for (auto& r : rows) r.set_preloaded.reset();  // readiness is always the plugin's

  // No id is demanded because a missing `sid` is a valid request here; zone() builds the arguments
  // from the hook of the particular call.
  d.ops["load_interstitial"] = {Ids::none, "interstitial_load", "load_interstitial", zone};
  d.ops["show_interstitial"] = {Ids::none, "interstitial_show", "show_interstitial", zone};
  d.ops["load_rewarded_video"] = {Ids::none, "rewarded_load", "load_video", zone};
  d.ops["show_rewarded_video"] = {Ids::none, "rewarded_show", "show_video", zone};
  // Readiness uses the same builder as load and show, so one hook asks about the zone it loaded.
  d.ready_args = zone;
  d.not_ready_line = "Rewarded not ready";
  d.system_event = false;

  // Takes the row by value and returns a changed copy. Its condition is the reverse of the
  // debugger row's, so the panel offers either the debugger or the "NO zone" rows. The flag is
  // read each time `shown` is asked.
  auto without_max = [](PanelRow r) {
    r.shown = [](const NetworkAdapter&, const json&) { return !config_flag("applovin_max"); };
    r.width = 250;
    return r;
  };
  PanelRow debugger;
  debugger.label = "Mediation Debugger";
  debugger.run = [](NetworkAdapter& a, const json&) {
    // The function is looked up first, so a plugin that lacks it makes the button do nothing.
    if (a.plugin().has("show_mediation_debugger")) a.plugin().call("show_mediation_debugger");
  };
  debugger.shown = [](const NetworkAdapter&, const json&) { return config_flag("applovin_max"); };
  d.panel_first_row = 0;
  d.panel = {
      {"Init", [](NetworkAdapter& a, const json&) { a.init(json()); }},
      {"", nullptr},
      {"Load interstitial", panel_op("load_interstitial", "interstitial_params")},
      {"Show interstitial", panel_op("show_interstitial", "interstitial_params")},
      {"is Interstitial Ready",
       [](NetworkAdapter& a, const json& params) {
         // Without a plugin the answer is false and no call is made. The json(false) gives both
         // branches the same type.
         const json r = a.plugin() ? a.plugin().call("is_interstitial_loaded",
                                                     zone(param_set(params, "interstitial_params")))
                                   : json(false);
         // Just a JSON true counts as ready; null, 1 or "true" do not.
         const bool ready = r == json(true);
         a.debug(std::string("interstitial ready: ") + word(ready));
         info_event("interstitial_ready", ready);
       }},
      without_max({"Load interstitial NO zone",
                   [](NetworkAdapter& a, const json&) { a.run("load_interstitial", json()); }}),
      {"", nullptr},
      {"Load Rewarded", panel_op("load_rewarded_video", "rewarded_video_params")},
      {"Show Rewarded", panel_op("show_rewarded_video", "rewarded_video_params")},
      {"is Rewarded Ready",
       [](NetworkAdapter& a, const json& params) {
         // Unlike the interstitial row, this one asks through the adapter's own readiness method.
         const bool ready = a.is_rewarded_video_ready(param_set(params, "rewarded_video_params"));
         a.debug(std::string("video ready: ") + word(ready));
         info_event("rewarded_ready", ready);
       }},
      without_max({"Load Rewarded NO zone",
                   [](NetworkAdapter& a, const json&) { a.run("load_rewarded_video", json()); }}),
      {"", nullptr},
      debugger,
  };
  return d;
}

}  // namespace lib_ads
