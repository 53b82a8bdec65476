// The Kidoz network: started with both ids of its start parameters and no privacy flags; loads,
// shows and readiness go to the plugin without ids; every native record is translated by its
// type and status alone, the plugin's panel view and banner included.
#include "lib_ads/lib_ads_network.h"

namespace lib_ads {

namespace {

// Leaving out `success` keeps it unset, which is different from false: "failed" carries false,
// while "displayed" and "closed" carry no outcome at all.
TranslationRow kidoz_row(const char* type, const char* status, const char* log, const char* action,
                         std::optional<bool> success = std::nullopt) {
  TranslationRow r;
  r.type = type;
  r.status = status;
  r.log = log;
  r.action = action;
  r.success = success;
  return r;
}

}  // namespace

// Describes a network whose calls take no ids after start-up. It replaces the whole translation
// table and adds a type of its own for the plugin's panel view.
NetworkDef kidoz_def() {
  NetworkDef d;
  d.provider = "kidoz";
  d.tag = "KIDOZ";
  d.event_name = "KidozEvent";
  d.ios_module = d.android_module = "plugin.mivoka.lib_ads.kidoz";
  d.filter = false;
  d.init_ids = Ids::pid_sid;
  d.init_log_needs_ids = true;
  // The order counts: `pid` first, `sid` second. Both are already demanded by init_ids, so the
  // null defaults are a mere fallback.
  d.init_args = [](const json& p) {
    return json::array({p.value("pid", json()), p.value("sid", json())});
  };
  // The key must match the type used in the `panelView` rows below.
  d.extra_types["panelView"] = "panel_event";
  // The assignment discards the rows a new NetworkDef starts with, so a pair of type and status
  // needs a row here to be translated. For example, `rewardedVideo` with `reward` is logged as
  // "rewarded_finished" and becomes the action "playback_ended" with success true; the later
  // `closed` is a separate action without an outcome. Banner results use the action "show", where
  // the other types use "preload".
  d.rows = {
      kidoz_row("interstitial", "loaded", "interstitial_loaded", "preload", true),
      kidoz_row("interstitial", "failed", "interstitial_noads", "preload", false),
      kidoz_row("interstitial", "displayed", "interstitial_displayed", "displayed"),
      kidoz_row("interstitial", "closed", "interstitial_closed", "closed"),
      kidoz_row("rewardedVideo", "loaded", "rewarded_loaded", "preload", true),
      kidoz_row("rewardedVideo", "failed", "rewarded_noads", "preload", false),
      kidoz_row("rewardedVideo", "displayed", "rewarded_displayed", "displayed"),
      kidoz_row("rewardedVideo", "reward", "rewarded_finished", "playback_ended", true),
      kidoz_row("rewardedVideo", "closed", "rewarded_closed", "closed"),
      kidoz_row("banner", "loaded", "banner_loaded", "show", true),
      kidoz_row("banner", "failed", "banner_noads", "show", false),
      kidoz_row("panelView", "loaded", "panel_loaded", "preload", true),
      kidoz_row("panelView", "failed", "panel_noads", "preload", false),
      kidoz_row("panelView", "displayed", "panel_displayed", "displayed"),
      kidoz_row("panelView", "closed", "panel_closed", "closed"),
  };
  // No id is required and no argument builder is given for these four operations, so what the hook
  // contains does not affect the plugin call.
  d.ops["load_interstitial"] = {Ids::none, "interstitial_load", "load_interstitial", nullptr};
  d.ops["show_interstitial"] = {Ids::none, "interstitial_show", "show_interstitial", nullptr};
  d.ops["load_rewarded_video"] = {Ids::none, "rewarded_load", "load_video", nullptr};
  d.ops["show_rewarded_video"] = {Ids::none, "rewarded_show", "show_video", nullptr};
  d.system_event = false;

  // Since the operations need no ids, the panel's parameters are ignored and an empty hook is
  // enough. The name is kept as a pointer, so pass a literal.
  auto op = [](const char* name) {
    return [name](NetworkAdapter& a, const json&) { a.run(name, json::object()); };
  };
  d.panel = {
      {"Kidoz Init",
       [](NetworkAdapter& a, const json& p) {
         // Start-up does need parameters. A missing `init_params` gives an empty object, which
         // lacks both required ids.
         a.init(p.is_object() ? p.value("init_params", json::object()) : json::object());
       }},
      {"", nullptr},
      {"Load interstitial", op("load_interstitial")},
      {"Show interstitial", op("show_interstitial")},
      {"Interstitial ready",
       [](NetworkAdapter& a, const json&) {
         // Without a plugin the answer is a literal false. Comparing with json(true) below makes
         // any non-boolean answer count as not ready.
         const json r = a.plugin() ? a.plugin().call("is_interstitial_loaded") : json(false);
         a.debug(std::string("interstitial ready: ") + (r == json(true) ? "true" : "false"));
       }},
      {"", nullptr},
      {"Load Rewarded", op("load_rewarded_video")},
      {"Show Rewarded", op("show_rewarded_video")},
      {"is Rewarded Ready",
       [](NetworkAdapter& a, const json&) { a.is_rewarded_video_ready(json::object()); }},
  };
  return d;
}

}  // namespace lib_ads
