// The Chartboost network: started with the app id and signature; loads and shows take no ids;
// the plugin's rewarded calls are optional, and a rewarded load that cannot reach them is
// answered at once with a no-fill of the network's own form. Without the plugin, the legacy
// native bridge's Chartboost entry takes the interstitial commands and the app's pause, resume
// and exit.
#include "engine/core/engine.h"
#include "lib_ads/lib_ads_network.h"
#include "runtime/globals.h"

namespace lib_ads {

namespace {

const char* word(bool b) { return b ? "true" : "false"; }

std::string store() { return runtime::setting<std::string>("targetPlatform", ""); }

}  // namespace

class ChartboostAdapter : public NetworkAdapter {
 public:
  explicit ChartboostAdapter(NetworkDef def) : NetworkAdapter(std::move(def)) {
    // The Windows host bridge carries no entry of this network, so it is not consulted.
    if (store() != "windows") bridge_ = engine::plugins::require(engine::plugins::kNativeLib);
  }

  void init(const json& init_params) override {
    debug("init");
    if (initialized.value_or(false)) return;
    initialized = true;
    if (has_ids(Ids::pid_sid, init_params)) {
      log("init");
      if (plugin_) plugin_.call("init", json::array({init_params["pid"], init_params["sid"]}));
    }
    listen();
  }

  // The legacy bridge, used only without the plugin and when it has the entry.
  bool use_bridge() const { return !plugin_ && bridge_ && bridge_.has("Chartboost"); }
  json command(const std::string& cmd) const {
    return bridge_.call("Chartboost", json::array({cmd}));
  }

  bool isLoaded() const {
    json r = false;
    if (plugin_)
      r = plugin_.call("isLoaded");
    else if (use_bridge())
      r = command("isLoaded");
    return r.is_boolean() && r.get<bool>();
  }

  void forward(const std::string& op, const json& hook) override {
    if (op == "load_interstitial") {
      log("interstitial_load");
      if (plugin_)
        plugin_.call("load");
      else if (use_bridge())
        command("load");
    } else if (op == "load_rewarded_video") {
      log("rewarded_load");
      if (plugin_ && plugin_.has("load_video")) {
        plugin_.call("load_video");
      } else {
        // Heard by this adapter's own listener, and so answered before the load returns.
        dispatch({{"name", "ChartboostEvent"}, {"provider", "chartboost"},
                  {"type", "rewardedVideo"}, {"status", "noads"}});
      }
    } else {
      NetworkAdapter::forward(op, hook);
    }
  }

  // True when it asked for a show.
  bool show_chartboost_interstitial() {
    const bool ready = isLoaded();
    debug(std::string("show_interstitial ") + word(ready));
    log("interstitial_show");
    if (!ready) return answer_unshown(false, "not loaded"), false;
    if (plugin_)
      plugin_.call("show");
    else
      command("show");
    return true;
  }
  void show_interstitial(const std::string&, const json&) override {
    show_chartboost_interstitial();
  }

  bool show_rewarded_video(const json& hook) override {
    log("rewarded_show");
    if (!plugin_ || !plugin_.has("show_video") || !is_rewarded_video_ready(hook))
      return answer_unshown(true, "not ready"), false;
    rewarded_video_preloaded = false;
    plugin_.call("show_video");
    return true;
  }

  bool is_rewarded_video_ready(const json&) override {
    bool ready = false;
    if (plugin_ && plugin_.has("is_video_loaded")) {
      const json r = plugin_.call("is_video_loaded");
      ready = r.is_boolean() && r.get<bool>();
    }
    debug(std::string("is_rewarded_video_ready: ") + word(ready));
    return ready;
  }

  void on_pause(bool paused) {
    debug(std::string("pause_chartboost ") + word(paused));
    if (store() == "itunes" || !use_bridge()) return;
    command(paused ? "on_pause" : "on_resume");
  }

  void on_destroy() {
    debug("destroy chartboost");
    if (store() == "itunes" || !use_bridge()) return;
    command("destroy");
  }

  void on_system_event(const json& event) override {
    NetworkAdapter::on_system_event(event);
    const std::string type = event.is_object() ? event.value("type", std::string()) : "";
    if (type == "exit" || type == "applicationExit")
      on_destroy();
    else if (type == "suspend" || type == "applicationSuspend")
      on_pause(true);
    else if (type == "resume" || type == "applicationResume")
      on_pause(false);
  }

  std::optional<bool> sdk_logging;

 private:
  engine::plugins::Plugin bridge_;
};

NetworkDef chartboost_def() {
  NetworkDef d;
  d.provider = "chartboost";
  d.tag = "CHARTBOOST";
  d.event_name = "ChartboostEvent";
  d.ios_module = d.android_module = "plugin.mivoka.lib_ads.chartboost";
  find_row(d.rows, "interstitial", "noads")->pass_info = false;
  for (const char* s : {"loaded", "noads", "clicked"}) remove_row(d.rows, "banner", s);
  d.ops["load_interstitial"] = {};
  d.ops["show_interstitial"] = {};
  d.ops["load_rewarded_video"] = {};
  d.ops["show_rewarded_video"] = {};

  PanelRow logging;
  logging.label = "SDK logging";
  logging.shown = [](const NetworkAdapter& a, const json&) { return bool(a.plugin()); };
  logging.run = [](NetworkAdapter& a, const json&) {
    auto& c = static_cast<ChartboostAdapter&>(a);
    c.sdk_logging = !c.sdk_logging.value_or(false);
    a.plugin().call("SetSDKLogging", json::array({*c.sdk_logging}));
  };
  d.panel = {
      {"Init", panel_init("interstitial_params")},
      {"Load interstitial", panel_op("load_interstitial", "interstitial_params")},
      {"Show interstitial", panel_op("show_interstitial", "interstitial_params")},
      {"", nullptr},
      {"Load Rewarded", panel_op("load_rewarded_video", "rewarded_video_params")},
      {"Show Rewarded", panel_op("show_rewarded_video", "rewarded_video_params")},
      {"Rewarded Ready",
       [](NetworkAdapter& a, const json& params) {
         const bool ready = a.is_rewarded_video_ready(param_set(params, "rewarded_video_params"));
         a.debug(std::string("video ready: ") + word(ready));
       }},
      {"", nullptr},
      logging,
  };
  return d;
}

NetworkAdapterPtr chartboost_adapter(NetworkDef def) {
  return std::make_shared<ChartboostAdapter>(std::move(def));
}

}  // namespace lib_ads
