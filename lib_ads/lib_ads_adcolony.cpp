// The AdColony network: started once with the app id and the zones of every hook at once; each
// load names its zone (`sid`) and the app id (`pid`), a rewarded show its zone. The network's test
// mode is set at start-up (not on iOS) and again whenever the plugin reports its start-up done.
#include "lib_ads/lib_ads_network.h"
#include "lib_ads/lib_ads_utils.h"
#include "runtime/globals.h"
#include "runtime/utils.h"

namespace lib_ads {

namespace {

json zone_and_app(const json& hook) {
  return json::array({hook.value("sid", json()), hook.value("pid", json())});
}

json zone(const json& hook) { return arg_of(hook, "sid"); }

// The non-empty pieces of a comma-separated text, in order.
json split_zones(const std::string& text) {
  json zones = json::array();
  size_t from = 0;
  while (from <= text.size()) {
    const size_t comma = std::min(text.find(',', from), text.size());
    if (comma > from) zones.push_back(text.substr(from, comma - from));
    from = comma + 1;
  }
  return zones;
}

}  // namespace

class AdColonyAdapter : public NetworkAdapter {
 public:
  using NetworkAdapter::NetworkAdapter;

  void init(const json& init_params) override {
    debug("init");
    if (initialized.value_or(false)) return;
    log("init");
    initialized = true;
    if (has_ids(Ids::pid_sid, init_params)) {
      json zones = init_params["sid"];
      if (zones.is_string()) {
        debug("Convert zones to table");
        zones = split_zones(zones.get<std::string>());
      }
      runtime::utils::print_r(zones, "adcolony zones");
      if (plugin_) {
        auto& u = lib_ads_utils();
        plugin_.call("init", json::array({init_params["pid"], zones, u.gdpr_consent,
                                          u.gdpr_request}));
        if (runtime::setting<std::string>("targetPlatform", "") != "itunes")
          set_test_mode(configured_test_mode());
      }
    }
    listen();
  }

  void set_test_mode(bool on) {
    if (plugin_) plugin_.call("set_test_mode", json::array({on}));
  }

 protected:
  // The plugin's start-up done: the test mode again, on every store.
  void translate(const json& native) override {
    if (native.is_object() && native.value("type", json()) == "init") {
      if (native.value("status", json()) == "success") set_test_mode(configured_test_mode());
      return;
    }
    NetworkAdapter::translate(native);
  }

 private:
  static bool configured_test_mode() { return runtime::setting_true("ads_test_mode"); }
};

NetworkDef adcolony_def() {
  NetworkDef d;
  d.provider = "adcolony";
  d.tag = "ADCOLONY";
  d.event_name = "AdColonyEvent";
  d.ios_module = d.android_module = "plugin.mivoka.lib_ads.adcolony";
  for (const char* s : {"loaded", "noads", "clicked"}) remove_row(d.rows, "banner", s);

  d.ops["load_interstitial"] = {Ids::sid, "interstitial_load", "load_interstitial", zone_and_app};
  d.ops["show_interstitial"] = {Ids::none, "interstitial_show", "show_interstitial", nullptr};
  d.ops["load_rewarded_video"] = {Ids::sid, "rewarded_load", "load_video", zone_and_app};
  d.ops["show_rewarded_video"] = {Ids::sid, "rewarded_show", "show_video", zone,
                                  false, "", nullptr, true};

  auto test_mode = [](bool on) {
    return [on](NetworkAdapter& a, const json&) { static_cast<AdColonyAdapter&>(a).set_test_mode(on); };
  };
  d.panel = {
      {"Init", panel_init("init_params")},
      {"", nullptr},
      {"Load interstitial", panel_op("load_interstitial", "interstitial_params")},
      {"Show interstitial", panel_op("show_interstitial", "interstitial_params")},
      {"Interstitial ready", panel_plugin_line("Interstitial ready: ", "is_interstitial_loaded")},
      {"", nullptr},
      {"Load Rewarded", panel_op("load_rewarded_video", "rewarded_video_params")},
      {"Show Rewarded", panel_op("show_rewarded_video", "rewarded_video_params")},
      {"Rewarded Ready", panel_video_ready("rewarded_video_params")},
      {"", nullptr},
      {"Test mode ON", test_mode(true)},
      {"Test mode OFF", test_mode(false)},
  };
  return d;
}

NetworkAdapterPtr adcolony_adapter(NetworkDef def) {
  return std::make_shared<AdColonyAdapter>(std::move(def));
}

}  // namespace lib_ads
