// The Vungle network: started once with the app id and every placement the run may use; each
// call names one placement (`sid`). On iOS a load the plugin leaves unanswered for 15 s is
// answered from the plugin's loaded state.
#include "engine/core/engine.h"
#include "lib_ads/lib_ads_network.h"
#include "lib_ads/lib_ads_utils.h"
#include "runtime/globals.h"
#include "runtime/utils.h"

namespace lib_ads {

namespace {

constexpr double kLoadedCheckMs = 15000;

// Serves both as `ready_args` and in the panel's interstitial check, so both questions name the
// placement the same way.
json placement(const json& hook) { return arg_of(hook, "sid"); }

const char* word(bool b) { return b ? "true" : "false"; }

bool is_exit(const std::string& type) { return type == "exit" || type == "applicationExit"; }

}  // namespace

// Adds a timed loaded check to the common adapter. `forward` arms it, `translate` cancels it when
// the plugin answers, and an exit event cancels all checks; if it fires first, it sends the answer
// itself.
class VungleAdapter : public NetworkAdapter {
 public:
  using NetworkAdapter::NetworkAdapter;

  void init(const json& init_params) override {
    debug("init");
    // An unset `initialized` counts as false. It is set before the plugin and id checks, so the
    // first call settles the start-up and its device id restriction, and later calls return here.
    if (initialized.value_or(false)) return;
    log("init");
    initialized = true;
    if (runtime::setting_true("debug"))
      runtime::utils::print_r(init_params.is_object() ? init_params.value("sid", json()) : json(),
                              "vungle placements");
    if (plugin_ && has_ids(Ids::pid_sid, init_params)) {
      auto& u = lib_ads_utils();
      const json restrict = init_params.value("restrict_device_id", json());
      // Only a real boolean in the parameters overrides the shared setting; a missing or null
      // value falls back to it.
      const bool restrict_id =
          restrict.is_boolean() ? restrict.get<bool>() : u.vungle_restrict_device_id;
      // The arguments are positional: the app id comes first and the placement list second.
      plugin_.call("init", json::array({init_params["pid"], init_params["sid"], u.gdpr_consent,
                                        u.gdpr_request, restrict_id, true}));
    }
    listen();
  }

  void forward(const std::string& op, const json& hook) override {
    const bool load = op == "load_interstitial" || op == "load_rewarded_video";
    // The check is armed before the load goes out, so an answer that arrives during the forward
    // call already finds a timer to cancel. Shows pass through without one.
    if (load && plugin_ && has_ids(Ids::sid, hook) &&
        runtime::setting<std::string>("targetPlatform", "") == "itunes")
      set_loaded_check_timer(true, op == "load_interstitial" ? "interstitial" : "rewardedVideo",
                             hook["sid"]);
    NetworkAdapter::forward(op, hook);
  }

  void on_system_event(const json& event) override {
    NetworkAdapter::on_system_event(event);
    if (event.is_object() && is_exit(event.value("type", std::string())))
      set_loaded_check_timer(false);
  }

  // Arms (on, with a placement) or cancels the loaded check of a type; without a type, `on`
  // false cancels every check.
  void set_loaded_check_timer(bool on, const std::string& type = "",
                              const json& placement_id = json()) {
    // Holds at most one check per type. Arming cancels the old one first, so a second interstitial
    // load after 10 s starts a fresh 15 s for its own placement and leaves the rewarded check
    // alone.
    auto& timers = engine::engine().timers();
    if (type.empty()) {
      if (on) return debug("timer name not specified");
      debug("cancel all check timers");
      for (auto& [t, timer] : checks_) {
        debug("cancel timer " + t);
        timers.cancel(timer);
      }
      checks_.clear();
      return;
    }
    if (auto it = checks_.find(type); it != checks_.end()) {
      debug("cancel timer " + type);
      timers.cancel(it->second);
      checks_.erase(it);
    }
    // Tested after the cancel above, so a null placement still stops the old check but starts no
    // new one.
    if (!on || placement_id.is_null()) return;
    // Text for the log lines only; the plugin is asked with the placement in its original JSON
    // form.
    const std::string where = placement_id.is_string() ? placement_id.get<std::string>()
                                                       : text_form(placement_id);
    debug("start timer " + type + " " + where);
    // The callback holds a weak pointer, so a pending check does not keep the adapter alive and
    // does nothing once the adapter is gone.
    std::weak_ptr<NetworkAdapter> self = weak_from_this();
    checks_[type] = timers.after(kLoadedCheckMs, [self, type, placement_id, where] {
      auto a = std::static_pointer_cast<VungleAdapter>(self.lock());
      if (!a) return;
      a->debug("execute timer " + type + " " + where);
      const bool rewarded = type == "rewardedVideo";
      // Stays false without a plugin or when its reply is not a boolean, so the waiting load is
      // still answered, as a failure.
      bool loaded = false;
      if (a->plugin()) {
        const json r = a->plugin().call(rewarded ? "is_video_loaded" : "is_interstitial_loaded",
                                        json::array({placement_id}));
        loaded = r.is_boolean() && r.get<bool>();
      }
      // Goes out in the mediation's own event form, without passing through `translate`.
      engine::engine().events().dispatch({{"name", rewarded ? "video_event" : "interstitial_event"},
                                          {"action", "preload"},
                                          {"provider", "vungle"},
                                          {"success", loaded}});
    });
  }

  bool logging_enabled = false;

 protected:
  void translate(const json& native) override {
    const json status = native.is_object() ? native.value("status", json()) : json();
    const json type = native.is_object() ? native.value("type", json()) : json();
    // A native event with status "noads" and type "interstitial" cancels the interstitial check
    // only. Without this, the check would answer the same load a second time. A missing status or
    // type reads as null and matches nothing, so the string conversion below is reached only with
    // text.
    if ((status == "loaded" || status == "noads") &&
        (type == "interstitial" || type == "rewardedVideo"))
      set_loaded_check_timer(false, type.get<std::string>());
    NetworkAdapter::translate(native);
  }

 private:
  // Keyed by "interstitial" and "rewardedVideo", the same words the native events carry as `type`;
  // `translate` depends on that match to find the timer.
  std::map<std::string, engine::Timer> checks_;
};

NetworkDef vungle_def() {
  NetworkDef d;
  d.provider = "vungle";
  d.tag = "VUNGLE";
  d.event_name = "VungleEvent";
  d.ios_module = d.android_module = "plugin.mivoka.lib_ads.vungle";
  // The operations set below are full-screen only, so these banner rows are taken out of the event
  // table.
  for (const char* s : {"loaded", "noads", "clicked"}) remove_row(d.rows, "banner", s);

  // Each load and show logs first, then needs the plugin and the placement.
  d.ops["load_interstitial"] = placement_op("interstitial_load", "load_interstitial");
  d.ops["show_interstitial"] = placement_op("interstitial_show", "show_interstitial");
  // Rewarded ads go by three spellings: "load_rewarded_video" as the operation, "load_video" as
  // the plugin function and "rewardedVideo" as the event type.
  d.ops["load_rewarded_video"] = placement_op("rewarded_load", "load_video");
  d.ops["show_rewarded_video"] = placement_op("rewarded_show", "show_video");
  d.ready_ids = Ids::sid;
  d.ready_args = placement;

  // Builds the action of an init row. The flag is written into a copy of the parameters, where
  // `init` finds a boolean and prefers it to the shared setting.
  auto init_with = [](bool restrict) {
    return [restrict](NetworkAdapter& a, const json& params) {
      json p = param_set(params, "init_params");
      p["restrict_device_id"] = restrict;
      a.init(p);
    };
  };
  // Makes a row appear only when the plugin has the named function. The captured pointer stays
  // valid because the callers pass string literals.
  auto offered = [](const char* fn) {
    return [fn](const NetworkAdapter& a, const json&) { return a.plugin().has(fn); };
  };
  PanelRow logging;
  logging.label = "Turn SDK logging ON";
  logging.shown = offered("SetSDKLogging");
  // Flips the adapter's own record of the state and returns the label for the next press. The cast
  // requires that this definition is used with a `VungleAdapter`, as `vungle_adapter` builds it.
  logging.press = [](NetworkAdapter& a, const json&) {
    bool& on = static_cast<VungleAdapter&>(a).logging_enabled;
    on = !on;
    a.plugin().call("SetSDKLogging", json::array({on}));
    return std::string(on ? "Turn SDK logging OFF" : "Turn SDK logging ON");
  };
  PanelRow gdpr_status;
  gdpr_status.label = "Get GDPR Status";
  gdpr_status.shown = offered("get_gdpr_status");
  gdpr_status.run = [](NetworkAdapter& a, const json&) {
    a.debug("GDPR status: " + text_form(a.plugin().call("get_gdpr_status")));
  };
  PanelRow gdpr_toggle;
  gdpr_toggle.label = "GDPR Status Toggle";
  gdpr_toggle.shown = offered("set_gdpr_status");
  // Status 1 is consent given, 4 consent refused; the label offers the other one.
  gdpr_toggle.press = [](NetworkAdapter& a, const json&) {
    const json now = a.plugin().has("get_gdpr_status") ? a.plugin().call("get_gdpr_status") : json();
    // A status of 1 gives 4 and the label "Set GDPR Consent to 1". Any other value, including null
    // from a plugin that cannot report it, gives 1 and the label "Set GDPR Consent to 0".
    const int next = now == 1 ? 4 : 1;
    a.plugin().call("set_gdpr_status", json::array({next}));
    a.debug("GDPR status set to " + std::to_string(next));
    return std::string(next == 1 ? "Set GDPR Consent to 0" : "Set GDPR Consent to 1");
  };
  d.panel_first_row = 0;
  d.panel = {
      {"Init", init_with(false)},
      {"Init - restrict ID", init_with(true)},
      {"", nullptr},
      {"Load interstitial", panel_op("load_interstitial", "interstitial_params")},
      {"Show interstitial", panel_op("show_interstitial", "interstitial_params")},
      {"Interstitial ready",
       [](NetworkAdapter& a, const json& params) {
         if (!a.plugin()) return;
         const json r = a.plugin().call("is_interstitial_loaded",
                                        placement(param_set(params, "interstitial_params")));
         a.debug(std::string("interstitial ready: ") + word(r.is_boolean() && r.get<bool>()));
       }},
      {"", nullptr},
      {"Load Rewarded", panel_op("load_rewarded_video", "rewarded_video_params")},
      {"Show Rewarded", panel_op("show_rewarded_video", "rewarded_video_params")},
      {"Rewarded Ready",
       [](NetworkAdapter& a, const json& params) {
         const bool r = a.is_rewarded_video_ready(param_set(params, "rewarded_video_params"));
         a.debug(std::string("video ready: ") + word(r));
       }},
      {"", nullptr},
      logging,
      gdpr_status,
      gdpr_toggle,
  };
  return d;
}

// The adapter must be owned by a shared pointer: the timer callback takes `weak_from_this`, which
// would be empty otherwise, and the check would then do nothing.
NetworkAdapterPtr vungle_adapter(NetworkDef def) {
  return std::make_shared<VungleAdapter>(std::move(def));
}

}  // namespace lib_ads
