#pragma once
// A core env whose adapters are the real ones over the simulated plugins, with every ad event
// the adapters dispatch recorded.
#include "engine/plugins/plugins.h"
#include "lib_ads/lib_ads_network.h"
#include "lib_ads/sim/sim_network.h"
#include "waterfall_env.h"

namespace plugins = engine::plugins;
namespace sim = lib_ads::sim;
using lib_ads::NetworkAdapter;

struct NetEnv : WaterfallEnv {
  std::vector<std::string> ad_events;  // "<name>:<provider>:<action>[:<success>]"
  std::vector<json> records;

  explicit NetEnv(const std::string& store = "play") : WaterfallEnv(store, true) {
    sim::register_plugins();
    plugins::keep_journal(true);
    for (const char* n : {"interstitial_event", "video_event", "banner_event", "panel_event",
                          "native_ad_event"})
      engine::engine().events().add(n, [this](const json& e) {
        std::string s = e.value("name", "") + ":" + e.value("provider", "") + ":" +
                        e.value("action", "");
        if (e.contains("success")) s += e["success"].get<bool>() ? ":true" : ":false";
        ad_events.push_back(s);
        records.push_back(e);
        return false;
      });
  }
  std::shared_ptr<NetworkAdapter> adapter(lib_ads::NetworkDef d = lib_ads::mytarget_def()) {
    return std::make_shared<NetworkAdapter>(std::move(d));
  }
  void native(const std::string& type, const std::string& status, json extra = json::object()) {
    json e = {{"name", "MyTargetEvent"}, {"provider", "mytarget"}, {"type", type},
              {"status", status}};
    for (auto& [k, v] : extra.items()) e[k] = v;
    engine::engine().events().dispatch(e);
  }
  // Starts the core over real adapters with these hooks.
  lib_ads::LibAdsV2& start_real(const std::string& provider, json hooks,
                                const std::string& store = "play") {
    write_doc(lib_ads::kSettingsFile, doc_with(store, std::move(hooks)));
    write_doc(lib_ads::kDataFile, {{"last_update", static_cast<long long>(now())}});
    c = core();
    c->provider_libs[provider] = "lib_ads_" + provider;
    advance(1000);
    // Debug runs always ask for the settings: with no server the cached document holds.
    while (!pending.empty()) network_error();
    for (int i = 0; i < 100 && !c->is_provider_ready(provider); ++i) advance(100);
    return *c;
  }
  bool has_event(const std::string& e) const {
    return std::find(ad_events.begin(), ad_events.end(), e) != ad_events.end();
  }
  std::vector<std::string> fns(const std::string& module) {
    std::vector<std::string> out;
    for (auto& e : plugins::calls_of(module)) out.push_back(e.function);
    return out;
  }
};

inline json mt_hook(const std::string& ty, const std::string& sid, int pr) {
  json h = hook("mytarget", ty, pr);
  h["pid"] = "";
  h["sid"] = sid;
  return h;
}

