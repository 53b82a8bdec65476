#pragma once
// The per-network env set up for the myTarget rows of the adapter-shape tests: every ad event
// the adapters dispatch is recorded (panel and native-ad events too), and the adapter and native
// records default to myTarget's.
#include "net_env.h"

namespace plugins = engine::plugins;
namespace sim = lib_ads::sim;
using lib_ads::NetworkAdapter;

struct NetEnv : AdNetEnv {
  explicit NetEnv(const std::string& store = "play")
      : AdNetEnv(store, {"interstitial_event", "video_event", "banner_event", "panel_event",
                         "native_ad_event"}) {}
  std::shared_ptr<NetworkAdapter> adapter(lib_ads::NetworkDef d = lib_ads::mytarget_def()) {
    return AdNetEnv::adapter(std::move(d));
  }
  void native(const std::string& type, const std::string& status, json extra = json::object()) {
    AdNetEnv::native("MyTargetEvent", "mytarget", type, status, std::move(extra));
  }
};

inline json mt_hook(const std::string& ty, const std::string& sid, int pr) {
  json h = hook("mytarget", ty, pr);
  h["pid"] = "";
  h["sid"] = sid;
  return h;
}
