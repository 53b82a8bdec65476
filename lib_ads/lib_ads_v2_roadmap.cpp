// The road map (the working form of the settings document: one waterfall of hooks per ad unit),
// the provider table and the staggered start of the adapters.
#include <algorithm>
#include <cctype>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "lib_ads/lib_ads_utils.h"
#include "lib_ads/lib_ads_v2.h"
#include "lib_ads/lib_ads_v2_walk.h"
#include "runtime/globals.h"

namespace lib_ads {

namespace {

using walk::key_of;
using walk::str_of;

// Turns the settings document into the tables the ad walks run on, and starts the providers.
// parse_settings renames and drops entries of the platform's list, then fills providers_data (one
// record per provider) and road_map (sorted hooks per unit). init_providers needs those records
// and sets a timer for each provider that can start; start_provider runs from it and sets
// initialized, the flag is_provider_ready looks for. can_serve is the gate in front of a unit.
bool ads_on() { return runtime::setting_true("showAds"); }

// Names the core keeps on its own hooks while it walks; a document never sets them.
bool is_run_time_key(const std::string& k) {
  // The walk helpers read these three: a "success" of true let in through "par" would make a hook
  // that has not loaded look filled.
  return k == "displayed" || k == "success" || k == "last_try";
}

// An id the hook lacks is erased rather than kept, so params does not mix the ids of two hooks.
void copy_ids(json& params, const json& hook) {
  for (const char* k : {"pid", "sid", "tid"}) {
    if (hook.contains(k))
      params[k] = hook[k];
    else
      params.erase(k);
  }
}

// The start parameters of a provider from its first hook.
json first_init_params(const std::string& p, const json& hook) {
  json params = json::object();
  copy_ids(params, hook);
  // These two start with a list of sids: hooks with "a" and then "b" end up as ["a", "b"], the
  // second added by later_init_params.
  if (p == "adcolony" || p == "vungle") {
    json sids = json::array();
    if (hook.contains("sid")) sids.push_back(hook["sid"]);
    params["sid"] = sids;
  }
  if (p == "appodeal") params[str_of(hook, "ty")] = true;
  return params;
}

// What a later hook of the same provider adds to its start parameters.
void later_init_params(const std::string& p, json& params, const json& hook) {
  // The ids of an interstitial replace those of an earlier hook, so the last interstitial in the
  // list decides them.
  if (p == "admob" && str_of(hook, "ty") == "interstitial") {
    copy_ids(params, hook);
  } else if (p == "appodeal") {
    params[str_of(hook, "ty")] = true;
  } else if (p == "adcolony" || p == "vungle") {
    if (!params["sid"].is_array()) params["sid"] = json::array();
    if (hook.contains("sid")) params["sid"].push_back(hook["sid"]);
  }
}

// Unpacks the JSON text in "par" into fields of the hook. Values the hook already has win as long
// as truthy accepts them. Text that does not parse to an object adds nothing, since the parse is
// asked not to throw.
void merge_par(json& hook) {
  const json& par = key_of(hook, "par");
  if (!par.is_string() || par.get<std::string>().empty()) return;
  json extra = json::parse(par.get<std::string>(), nullptr, false);
  if (!extra.is_object()) return;
  for (auto& [k, v] : extra.items()) {
    if (is_run_time_key(k)) continue;
    if (truthy(key_of(hook, k.c_str()))) continue;
    hook[k] = v;
  }
}

}  // namespace

// Positions count from 1, and 0 stands for no current hook. With 3 hooks, 1 to 3 give a pointer
// into the list and 0 or 4 give nullptr.
json* RoadMapUnit::hook_at(int pos) {
  if (pos < 1 || pos > static_cast<int>(hooks.size())) return nullptr;
  return &hooks[pos - 1];
}

json RoadMapUnit::to_json() const {
  json j = {{"hooks", hooks}, {"counter", counter}};
  if (starting_id) j["starting_id"] = *starting_id;
  if (listen_to) j["listen_to"] = *listen_to;
  if (last_provider_shown) j["last_provider_shown"] = *last_provider_shown;
  if (!skipped.empty()) j["skipped"] = skipped;
  if (mode) j["mode"] = *mode;
  return j;
}

void LibAdsV2::parse_settings() {
  print("parse_settings()");
  // Dropping the records also drops their initialized flags, so no provider is ready after this
  // until start_provider has run again.
  providers_data.clear();
  road_map.clear();
  hook_names.clear();

  is_eu = text_form(key_of(settings, "eu")) == "1";
  lib_ads_utils().gdpr_request = is_eu;

  const bool ads = ads_on();
  // Interstitials stay off unless ads are on and "h" yields at least one name.
  interstitials_disabled = true;
  if (const json& h = key_of(settings, "h"); ads && h.is_string()) {
    std::string names;
    for (char c : h.get<std::string>())
      if (!std::isspace(static_cast<unsigned char>(c))) names += c;
    size_t start = 0;
    // For "a,,b" start goes 0, 2, 3 and then 5, past the size of 4: "a" and "b" are inserted and
    // the empty piece is skipped. An empty string makes one pass and adds nothing.
    while (start <= names.size()) {
      size_t comma = names.find(',', start);
      if (comma == std::string::npos) comma = names.size();
      if (comma > start) {
        hook_names.insert(names.substr(start, comma - start));
        interstitials_disabled = false;
      }
      start = comma + 1;
    }
  }

  auto& registry = adapter_registry();
  auto has_adapter = [&](const std::string& p) {
    auto it = provider_libs.find(p);
    if (it == provider_libs.end()) return false;
    return (simulated_ads_enabled && registry.simulated) || registry.has(it->second);
  };

  // Points into settings itself, so the renames and removals below change that document.
  json* list = nullptr;
  if (settings.is_object() && settings.contains("s") && settings["s"].is_object()) {
    auto it = settings["s"].find(runtime::setting<std::string>("targetPlatform", ""));
    if (it != settings["s"].end() && it->is_array()) list = &*it;
  }
  std::map<std::string, std::vector<json>> units;
  if (list) {
    // From last to first, so that removing an entry leaves the ones still to visit in place.
    for (size_t i = list->size(); i-- > 0;) {
      json& e = (*list)[i];
      if (!e.is_object()) {
        list->erase(i);
        continue;
      }
      std::string p = str_of(e, "p");
      const std::string ty = str_of(e, "ty");
      const json& tid = key_of(e, "tid");
      // One else-if chain handles the renames, so an entry that has just become "mobvista" from
      // "mobvista3" does not reach the test that disables the old name.
      if (p == "mobvista") {
        print("disabling legacy version of mobvista");
        e["p"] = p = "mobvista_disabled";
      } else if (p == "mobvista3") {
        print("remapping " + ty + " / " + p + " to mobvista");
        e["p_orig"] = p;
        e["p"] = p = "mobvista";
      } else if (p == "chartboost" && truthy(tid) &&
                 !(tid.is_string() && tid.get<std::string>().empty())) {
        print("remapping crosspromo " + ty + " / " + p + " to mivoka id: " + text_form(tid));
        e["p_orig"] = p;
        e["p"] = p = XP_PROVIDER;
        // tid refers into e, so its value is copied before pid and sid are written.
        json id = tid;
        e["pid"] = id;
        e["sid"] = id;
      } else if (p == "superawesome") {
        print("disabling legacy version of superawesome");
        e["p"] = p = "superawesome_disabled";
      } else if (p == "superawesome2") {
        print("remapping " + ty + " / " + p + " to superawesome");
        e["p_orig"] = p;
        e["p"] = p = "superawesome";
      }
      // Judged on the name after renaming; the first reason that fits is the one logged. With ads
      // off, only rewarded videos stay, and only while show_rewarded is set.
      const char* reason = nullptr;
      if (!has_adapter(p))
        reason = "no provider lib";
      else if (banners_disabled && ty == "banner")
        reason = "disabled banners";
      else if (interstitials_disabled && (ty == "interstitial" || ty == "interstitial_video"))
        reason = "disabled interstitials";
      else if (!ads && !(ty == "rewarded_video" && show_rewarded))
        reason = "disabled ad unit";
      if (reason) {
        print(std::string("removing hook due to ") + reason + ": " + ty + " / " + p);
        list->erase(i);
      }
    }

    for (const json& entry : *list) {
      // A copy, so the merged "par" fields and the run-time counts stay out of settings.
      json hook = entry;
      const std::string p = str_of(hook, "p");
      const std::string ty = str_of(hook, "ty");
      auto rec = providers_data.find(p);
      if (rec == providers_data.end()) {
        ProviderRecord r;
        r.provider = p;
        const std::string& unit = provider_libs[p];
        if (simulated_ads_enabled && registry.simulated) r.lib = registry.simulated(p);
        if (!r.lib) r.lib = registry.load(unit);
        print("loaded provider library: " + unit);
        r.init_params = first_init_params(p, hook);
        providers_data.emplace(p, std::move(r));
      } else {
        later_init_params(p, rec->second.init_params, hook);
      }
      // An entry whose type belongs to no unit has still added to its provider's start parameters
      // above, but joins no waterfall.
      const std::string unit = unit_of_type(ty);
      if (unit.empty()) continue;
      merge_par(hook);
      units[unit].push_back(std::move(hook));
    }
  }

  for (auto& [unit, hooks] : units) {
    RoadMapUnit r;
    r.hooks = std::move(hooks);
    // Equal priorities keep the document's order.
    std::stable_sort(r.hooks.begin(), r.hooks.end(), [](const json& a, const json& b) {
      // A hook without a numeric priority sorts last: 2, none, 1 becomes 1, 2, none.
      const double inf = std::numeric_limits<double>::infinity();
      return to_number(key_of(a, "pr")).value_or(inf) < to_number(key_of(b, "pr")).value_or(inf);
    });
    // Stored first, because reset_roadmap looks the unit up in road_map.
    road_map[unit] = std::move(r);
    reset_roadmap(unit);
  }

  if (debug) {
    json dumped = json::object();
    for (auto& [unit, r] : road_map) dumped[unit] = r.to_json();
    dump("ROAD MAP:", dumped);
  }
}

// Starts providers one second apart and returns the last delay, the number scheduled and the step,
// in milliseconds. Three that can start get 0, 1000 and 2000, giving {2000, 3, 1000}; a provider
// passed over takes no slot. Pending timers are cancelled first, so a repeated call does not start
// one twice.
std::tuple<double, int, double> LibAdsV2::init_providers() {
  print("init_providers()");
  cancel_provider_init_timers();
  int scheduled = 0;
  double last_delay = 0;
  auto w = weak();
  for (auto& [name, rec] : providers_data) {
    if (rec.initialized) {
      print("provider already initialized: " + name);
      continue;
    }
    if (!rec.lib || rec.init_params.is_null() || !rec.lib->init) {
      print("provider initialization failed: " + name);
      continue;
    }
    double delay = scheduled * 1000.0;
    ++scheduled;
    last_delay = delay;
    print("WARNING: set init timer for provider: " + name + " in " + text_form(delay / 1000) + "s");
    std::string provider = name;
    // The timer holds only a weak reference, so it does not keep the core alive.
    provider_init_timers[name] = engine::engine().timers().after(delay, [w, provider] {
      if (auto c = w.lock()) c->start_provider(provider);
    });
  }
  return {last_delay, scheduled, 1000.0};
}

void LibAdsV2::start_provider(const std::string& name) {
  provider_init_timers.erase(name);
  auto it = providers_data.find(name);
  if (it == providers_data.end() || !it->second.lib) return;
  print("initializing provider: " + name);
  // The adapter and its parameters are copied out because init may change providers_data. The
  // record is then looked up again and marked only if it still holds the same adapter.
  AdapterPtr lib = it->second.lib;
  json params = it->second.init_params;
  if (lib->init) engine::guarded("lib_ads init " + name, [&] { lib->init(params); });
  // Counted as started whatever the adapter made of the call.
  it = providers_data.find(name);
  if (it != providers_data.end() && it->second.lib == lib) it->second.initialized = true;
}

void LibAdsV2::cancel_provider_init_timers() {
  for (auto& [name, timer] : provider_init_timers) engine::engine().timers().cancel(timer);
  provider_init_timers.clear();
}

// Returns the unit to no position with zero display counts. "success" and "last_try" stay, so a
// fill or a back-off outlives the reset. starting_id stays too; preload_video has it cleared by
// loop_ended before it comes here.
void LibAdsV2::reset_roadmap(const std::string& unit) {
  auto it = road_map.find(unit);
  if (it == road_map.end() || it->second.hooks.empty()) return;
  print("reset roadmap for " + unit);
  RoadMapUnit& r = it->second;
  for (auto& h : r.hooks) h["displayed"] = 0;
  r.counter = 0;
  r.listen_to.reset();
  r.last_provider_shown.reset();
  r.skipped.clear();
  r.mode.reset();
}

void LibAdsV2::disable_xp_backfill_mode() {
  print("WARNING: disabling xp backfill mode");
  if (auto it = road_map.find("interstitial"); it != road_map.end())
    for (auto& h : it->second.hooks) h["displayed"] = 0;
  xp_position_counter = 0;
  xp_backfill_mode = false;
}

bool LibAdsV2::can_serve(const std::string& unit) {
  if (!initialized) {
    print("Not initialized - cant serve ads!");
    return false;
  }
  if (!ads_on() && !(show_rewarded && unit == "video")) {
    print("Ads disabled - cant serve ads!");
    return false;
  }
  // A unit missing from can_serve_ads counts as not ready.
  if (!can_serve_ads || !can_serve_ads->count(unit) || !(*can_serve_ads)[unit]) {
    print(unit + " not ready yet - cant serve ads!");
    return false;
  }
  return true;
}

bool LibAdsV2::is_provider_ready(const std::string& provider) const {
  if (provider.empty()) return false;
  auto it = providers_data.find(provider);
  return it != providers_data.end() && it->second.lib && it->second.initialized;
}

// Tells whether the unit is configured and allowed, without asking for initialized or
// can_serve_ads as can_serve does.
bool LibAdsV2::ad_unit_enabled(const std::string& unit) const {
  if (!ads_on() && !(show_rewarded && unit == "video")) return false;
  auto it = road_map.find(unit);
  return it != road_map.end() && !it->second.hooks.empty();
}

}  // namespace lib_ads
