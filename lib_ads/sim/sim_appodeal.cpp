// The simulated Appodeal plugin: started with a listener and the ad types to cache, it caches
// each type by itself after the load delay, answers `isLoaded` at once, and reports through
// that listener with `phase` words.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/plugins/plugins.h"
#include "lib_ads/sim/sim_network.h"

namespace lib_ads::sim {

namespace {

using engine::plugins::Callback;

constexpr const char* kModule = "plugin.appodeal";

struct AppodealSim {
  Callback listener;
  json types = json::array();
  std::map<std::string, bool> cached;
  std::vector<engine::Timer> timers;
};

AppodealSim& sim() { return engine::engine().service<AppodealSim>(); }

// Keeps the handles of the timers still to run only: a finished one would otherwise hold its
// record for as long as the app runs, one more for every load and show.
void keep(engine::Timer t) {
  auto& timers = sim().timers;
  std::erase_if(timers, [](const engine::Timer& k) { return !k.active(); });
  timers.push_back(std::move(t));
}

void report(const std::string& type, const std::string& phase, json extra = json::object()) {
  auto& s = sim();
  if (!s.listener) return;
  json e = {{"name", "AppodealEvent"}, {"type", type}, {"phase", phase}};
  for (auto& [k, v] : extra.items()) e[k] = v;
  auto listener = s.listener;
  listener(e);
}

// Fills the cache of a type after the load delay, as the script says.
void cache(const std::string& type) {
  const std::string unit = type == "rewardedVideo" ? "rewarded" : type;
  Outcome o = script(kModule).take_load(unit).value_or(Outcome::fill());
  if (o.kind == Outcome::Kind::silent) return;
  const bool fill = o.kind != Outcome::Kind::nofill;
  keep(engine::engine().timers().after(script(kModule).delay_ms, [type, fill] {
    sim().cached[type] = fill;
    report(type, fill ? "loaded" : "failed");
  }));
}

std::shared_ptr<engine::plugins::PluginImpl> make() {
  auto impl = std::make_shared<engine::plugins::PluginImpl>();
  impl->name = kModule;
  impl->functions["init"] = [](const json& args, const Callback& listener) -> json {
    auto& s = sim();
    s.listener = listener;
    const json opts = engine::plugins::arg(args, 0);
    s.types = opts.is_object() ? opts.value("supportedAdTypes", json::array()) : json::array();
    report("", "init");
    for (auto& t : s.types)
      if (t.is_string()) cache(t.get<std::string>());
    return nullptr;
  };
  impl->functions["isLoaded"] = [](const json& args, const Callback&) -> json {
    const json t = engine::plugins::arg(args, 0);
    return t.is_string() && sim().cached[t.get<std::string>()];
  };
  impl->functions["hide"] = [](const json&, const Callback&) -> json {
    if (overlay().banner) {
      BannerLook look;
      look.provider = "appodeal";
      overlay().banner(look);
    }
    return nullptr;
  };
  impl->functions["show"] = [](const json& args, const Callback&) -> json {
    const json t = engine::plugins::arg(args, 0);
    if (!t.is_string()) return false;
    const std::string type = t.get<std::string>();
    auto& s = sim();
    if (!s.cached[type]) return false;
    if (type == "banner") {
      const json opts = engine::plugins::arg(args, 1);
      const std::string align =
          opts.is_object() && opts.value("yAlign", json()) == "bottom" ? "bottom" : "top";
      if (overlay().banner) {
        BannerLook look;
        look.provider = "appodeal";
        look.shown = true;
        look.y_align = align;
        overlay().banner(look);
      }
      report("banner", "displayed");
      return true;
    }
    s.cached[type] = false;
    const bool rewarded = type == "rewardedVideo";
    auto done = [type, rewarded](bool reward) {
      if (overlay().close) overlay().close();
      if (reward) report(type, "playbackEnded", {{"data", {{"amount", 1}, {"name", "reward"}}}});
      report(type, "closed");
      cache(type);  // the plugin caches the next one by itself
    };
    report(type, rewarded ? "playbackBegan" : "displayed");
    const bool manual = engine::engine().manual_clock() != nullptr;
    Outcome o = script(kModule).take_show(rewarded ? "rewarded" : type)
                    .value_or(manual ? Outcome::close_after(3000) : Outcome::person());
    if (overlay().show) {
      ShowRequest r;
      r.provider = "appodeal";
      r.kind = rewarded ? "rewarded" : "interstitial";
      r.interactive = o.kind == Outcome::Kind::person;
      r.on_close = [done, rewarded] { done(rewarded); };
      r.on_abort = [done] { done(false); };
      r.on_click = [type, done, rewarded] {
        engine::log_line("sim ad: would open the store");
        report(type, "clicked");
        done(rewarded);
      };
      overlay().show(r);
    }
    if (o.kind == Outcome::Kind::person) return true;
    if (o.kind == Outcome::Kind::abort) {
      done(false);
      return true;
    }
    keep(engine::engine().timers().after(o.ms > 0 ? o.ms : 3000,
                                         [done, rewarded] { done(rewarded); }));
    return true;
  };
  return impl;
}

}  // namespace

void register_appodeal() { engine::plugins::register_plugin(kModule, make); }

}  // namespace lib_ads::sim
