#pragma once
// The adapter contract: the operations the mediation core may call on one ad network's adapter,
// and the registry of the adapters compiled into this build.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace lib_ads {

using json = nlohmann::json;

// One network's adapter. Every operation is optional: the core tests it just before each call.
// Load, show, hide and destroy receive the hook record (a copy of the road map's hook, taken at
// the moment of the call); answers come back as ad events on the global dispatcher, possibly
// from inside the call.
struct Adapter {
  std::function<void(const json& init_params)> init;
  std::function<void(const json& hook)> load_interstitial;
  std::function<void(const json& hook)> show_interstitial;
  std::function<void(const json& hook)> load_video;
  std::function<void(const json& hook)> show_video;
  std::function<void(const json& hook)> load_rewarded_video;
  std::function<void(const json& hook)> show_rewarded_video;
  std::function<bool(const json& hook)> is_rewarded_video_ready;
  std::function<void(const json& hook)> load_banner;  // loads and shows
  std::function<void(const json& hook)> hide_banner;
  std::function<void(const json& hook)> destroy_banner;
  std::function<void(const json& hook)> load_panel;
  std::function<void(const json& hook)> show_panel;
  std::function<void(const json& hook)> hide_panel;
  std::function<void(const json& event)> onSystemEvent;
};
using AdapterPtr = std::shared_ptr<Adapter>;

// The adapter units of this build, by unit name ("lib_ads_admob"). A unit is made on its first
// load and then stays the same object for the rest of the run.
class AdapterRegistry {
 public:
  using Factory = std::function<AdapterPtr()>;
  // Holds the units compiled into the build.
  AdapterRegistry();

  void add(const std::string& unit, Factory make);
  bool has(const std::string& unit) const;
  // The unit's adapter, made once; nullptr when the build has no such unit.
  AdapterPtr load(const std::string& unit);
  // Debug runs with simulated ads: the adapter-shaped stand-in for a provider, or nullptr.
  std::function<AdapterPtr(const std::string& provider)> simulated;

 private:
  std::map<std::string, Factory> factories_;
  std::map<std::string, AdapterPtr> loaded_;
};

// The registry of the running engine.
AdapterRegistry& adapter_registry();

// Enters the adapter units compiled into this build (one row per network).
void register_builtin_adapters(AdapterRegistry& registry);

}  // namespace lib_ads
