/*
 * Keeps the table of adapter units and enters the build's networks in it. The constructor fills
 * the table with makers; load() runs a maker at the first request and keeps its result, so later
 * callers for that unit share one adapter.
 */
#include "engine/core/engine.h"
#include "lib_ads/lib_ads_adapter.h"
#include "lib_ads/lib_ads_mivoka.h"
#include "lib_ads/lib_ads_network.h"

namespace lib_ads {

AdapterRegistry::AdapterRegistry() { register_builtin_adapters(*this); }

void AdapterRegistry::add(const std::string& unit, Factory make) {
  factories_[unit] = std::move(make);
  // A replaced maker must not leave its old adapter behind: the next load() makes a fresh one,
  // while holders of the old pointer keep theirs.
  loaded_.erase(unit);
}

bool AdapterRegistry::has(const std::string& unit) const { return factories_.count(unit) > 0; }

AdapterPtr AdapterRegistry::load(const std::string& unit) {
  if (auto it = loaded_.find(unit); it != loaded_.end()) return it->second;
  auto f = factories_.find(unit);
  if (f == factories_.end() || !f->second) return nullptr;
  AdapterPtr a = f->second();
  // A maker's nullptr is passed on but not kept, so the next load() runs the maker again.
  if (a) loaded_[unit] = a;
  return a;
}

AdapterRegistry& adapter_registry() { return engine::engine().service<AdapterRegistry>(); }

// The network adapters of this build, one line each.
void register_builtin_adapters(AdapterRegistry& registry) {
  add_network(registry, mytarget_def);
  add_network(registry, onemobile_def);
  add_network(registry, smaato_def);
  add_network(registry, startapp_def);
  register_admob(registry);
  add_network(registry, huawei_def);
  add_network(registry, kidoz_def);
  add_network(registry, superawesome_def);
  add_network(registry, unityads_def, unityads_adapter);
  add_network(registry, inmobi_def);
  add_network(registry, ironsource_def, ironsource_adapter);
  add_network(registry, vungle_def, vungle_adapter);
  add_network(registry, appodeal_def, appodeal_adapter);
  add_network(registry, chartboost_def, chartboost_adapter);
  add_network(registry, fyber_def, fyber_adapter);
  add_network(registry, adcolony_def, adcolony_adapter);
  add_network(registry, applovin_def);
  add_network(registry, avocarrot_def, avocarrot_adapter);
  add_network(registry, mobvista_def, mobvista_adapter);
  registry.add("lib_ads_mivoka", make_lib_ads_mivoka);
}

}  // namespace lib_ads
