// The Fyber network: the plugin on Android, the legacy native library's Fyber entry on iOS
// native builds (the same operations as commands). Started with two ids; later calls take none,
// shows do not ask first, the rewarded readiness is the adapter's own flag, and the banner is
// removed when the app exits.
#include "engine/core/engine.h"
#include "lib_ads/lib_ads_network.h"
#include "runtime/globals.h"

namespace lib_ads {

namespace {

std::string store() { return runtime::setting<std::string>("targetPlatform", ""); }

}  // namespace

class FyberAdapter : public NetworkAdapter {
 public:
  explicit FyberAdapter(NetworkDef def) : NetworkAdapter(std::move(def)) {
    // The iOS native build speaks to the legacy library; the Windows host bridge carries no
    // entry of this network.
    if (runtime::setting_true("nativeBuild") && store() == "itunes")
      bridge_ = engine::plugins::require(engine::plugins::kNativeLib);
  }

  bool has_backend() const { return plugin_ || (bridge_ && bridge_.has("Fyber")); }

  // A back-end call: the plugin's function, or the library's command with the same arguments.
  void call(const std::string& fn, const std::string& cmd, json args = json::array()) {
    if (plugin_) {
      plugin_.call(fn, args);
    } else if (bridge_ && bridge_.has("Fyber")) {
      json c = json::array({cmd});
      for (auto& a : args) c.push_back(a);
      bridge_.call("Fyber", c);
    }
  }

  void init(const json& init_params) override {
    debug("init");
    if (initialized.value_or(false)) return;
    initialized = true;
    listen();
    if (!has_ids(Ids::pid_sid, init_params)) return;
    log("init");
    call("init", "init", json::array({init_params["pid"], init_params["sid"]}));
  }

  void forward(const std::string& op, const json& hook) override {
    if (op == "load_interstitial") {
      log("interstitial_load");
      call("load_interstitial", "load_interstitial");
    } else if (op == "load_banner") {
      log("banner_load");
      call("load_banner", "create_banner",
           json::array({y_align(hook), runtime::setting<std::string>("orientation", "portrait")}));
    } else if (op == "show_banner") {
      call("show_banner", "show_banner");
    } else if (op == "hide_banner") {
      call("hide_banner", "hide_banner");
    } else if (op == "destroy_banner") {
      debug("destroy_fyber_banner");
      call("destroy_banner", "destroy_banner");
    } else if (op == "load_rewarded_video") {
      log("rewarded_load");
      call("load_video", "load_video");
    }
  }

  void show_interstitial(const std::string&, const json&) override {
    log("interstitial_show");
    if (!has_backend()) return answer_unshown(false, "no plugin");
    call("show_interstitial", "show_interstitial");
  }

  bool show_rewarded_video(const json&) override {
    log("rewarded_show");
    if (!has_backend()) return answer_unshown(true, "no plugin"), false;
    rewarded_video_preloaded = false;
    call("show_video", "show_video");
    return true;
  }

  void on_system_event(const json& event) override {
    NetworkAdapter::on_system_event(event);
    const std::string type = event.is_object() ? event.value("type", std::string()) : "";
    if (type == "exit" || type == "applicationExit") forward("destroy_banner", json::object());
  }

 private:
  engine::plugins::Plugin bridge_;
};

NetworkDef fyber_def() {
  NetworkDef d;
  d.provider = "fyber";
  d.tag = "FYBER";
  d.event_name = "FyberEvent";
  d.dump_title = "FYBER NATIVE ADS EVENT:";
  d.android_module = "plugin.mivoka.lib_ads.fyber";  // iOS: the legacy library
  auto& rows = d.rows;
  find_row(rows, "interstitial", "opened")->status = "displayed";
  find_row(rows, "interstitial", "closed")->status = "show_interstitial_closed";
  find_row(rows, "interstitial", "clicked")->status = "show_interstitial_clicked";
  rows.push_back(
      translation_row("interstitial", "show_interstitial_error", "interstitial_error", "closed"));
  remove_row(rows, "rewardedVideo", "clicked");
  d.readiness = Readiness::flag;
  for (const char* op : {"load_interstitial", "show_interstitial", "load_banner", "show_banner",
                         "hide_banner", "destroy_banner", "load_rewarded_video",
                         "show_rewarded_video"})
    d.ops[op] = {};

  auto run = [](const char* name) {
    return [name](NetworkAdapter& a, const json&) { a.run(name, json::object()); };
  };
  d.panel = {
      {"Init", panel_init("init_params")},
      {"", nullptr},
      {"Show banner", run("load_banner")},
      {"Hide banner", run("hide_banner")},
      {"", nullptr},
      {"Load interstitial", run("load_interstitial")},
      {"Show interstitial", run("show_interstitial")},
      {"", nullptr},
      {"Load rewarded", run("load_rewarded_video")},
      {"Show rewarded", run("show_rewarded_video")},
      {"Rewarded ready",
       [](NetworkAdapter& a, const json&) {
         const bool r = a.is_rewarded_video_ready(json::object());
         a.debug(std::string("Rewarded ready: ") + (r ? "true" : "false"));
       }},
  };
  return d;
}

NetworkAdapterPtr fyber_adapter(NetworkDef def) {
  return std::make_shared<FyberAdapter>(std::move(def));
}

}  // namespace lib_ads
