#include "lib_ads/sim/sim_network.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/files/files.h"
#include "engine/plugins/plugins.h"
#include "runtime/globals.h"

namespace lib_ads::sim {

namespace {

using engine::plugins::Callback;
using engine::plugins::PluginImpl;

enum class Slot { empty, loading, ready, expired };

const char* slot_word(Slot s) {
  switch (s) {
    case Slot::empty: return "empty";
    case Slot::loading: return "loading";
    case Slot::ready: return "ready";
    case Slot::expired: return "expired";
  }
  return "";
}

std::string id_text(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return "";
  return v.dump();
}

struct SimState {
  bool initialized = false;
  json init_args;
  json debug;
  json debug_args;
  json settings = json::object();
  std::map<std::string, Slot> slots;  // "<type>/<placement>"
  bool banner_shown = false;
  std::string y_align;
  std::vector<engine::Timer> timers;
};

struct Sims {
  std::map<std::string, Dialect> variants;
  std::map<std::string, Script> scripts;
  std::map<std::string, SimState> states;
  Overlay overlay;
};

Sims& sims() { return engine::engine().service<Sims>(); }

// One simulated network, speaking one dialect.
class Network {
 public:
  explicit Network(const Dialect& d) : d_(d) {}

  json handle(const std::string& fn, const SimFunction& f, const json& args) {
    SimState& st = sims().states[d_.module];
    const std::string placement =
        f.placement >= 0 ? id_text(engine::plugins::arg(args, f.placement)) : "";
    const std::string key = f.type + "/" + placement;
    switch (f.call) {
      case Call::init:
        st.initialized = true;
        st.init_args = args;
        return nullptr;
      case Call::load: return load(st, f, args, key), json(nullptr);
      case Call::show: return show(st, f, placement, key), json(nullptr);
      case Call::ready: {
        if (f.placement < 0) {
          for (auto& [k, s] : st.slots)
            if (k.rfind(f.type + "/", 0) == 0 && s == Slot::ready) return true;
          return false;
        }
        auto it = st.slots.find(key);
        return it != st.slots.end() && it->second == Slot::ready;
      }
      case Call::set: st.settings[fn] = engine::plugins::arg(args, 0); return nullptr;
      case Call::show_banner:
      case Call::hide_banner:
      case Call::destroy_banner:
      {
        bool loaded = false;
        for (auto& [k, s] : st.slots)
          if (k.rfind("banner/", 0) == 0 && s == Slot::ready) {
            loaded = true;
            if (f.call == Call::destroy_banner) s = Slot::empty;
          }
        st.banner_shown = f.call == Call::show_banner && loaded;
      }
        if (sims().overlay.banner) sims().overlay.banner(d_.provider, st.banner_shown, st.y_align);
        return nullptr;
      case Call::ignore: return nullptr;
    }
    return nullptr;
  }

 private:
  const Dialect& d_;

  void send(const std::string& type, const std::string& status, const std::string& info = {}) {
    if (status.empty()) return;
    json e = {{"name", d_.event_name},
              {"provider", d_.provider},
              {"type", d_.types.at(type)},
              {"status", status}};
    if (!info.empty()) e["info"] = info;
    engine::engine().events().dispatch(e);
  }

  void later(SimState& st, double ms, std::function<void()> fn) {
    st.timers.push_back(engine::engine().timers().after(ms, std::move(fn)));
  }

  void load(SimState& st, const SimFunction& f, const json& args, const std::string& key) {
    const std::string type = f.type;
    if (!st.initialized) return send(type, d_.nofill, "not initialized");
    const json id = f.placement >= 0 ? engine::plugins::arg(args, f.placement) : json();
    if (f.placement >= 0 && d_.id_ok && !d_.id_ok(type, id))
      return send(type, d_.nofill, "invalid id: " + id_text(id));
    if (d_.init_placements >= 0) {
      const json list = engine::plugins::arg(st.init_args, d_.init_placements);
      bool listed = false;
      if (list.is_array())
        for (const auto& p : list) listed = listed || p == id;
      else
        listed = list == id;
      if (!listed) return send(type, d_.nofill, "placement not in init list: " + id_text(id));
    }
    if (f.align >= 0) {
      json a = engine::plugins::arg(args, f.align);
      st.y_align = a.is_string() ? a.get<std::string>() : "top";
    }
    Outcome o = script(d_.module).take_load(type).value_or(Outcome::fill());
    const double delay = script(d_.module).delay_ms;
    const std::string module = d_.module;
    switch (o.kind) {
      case Outcome::Kind::silent: st.slots[key] = Slot::loading; return;
      case Outcome::Kind::nofill:
        st.slots[key] = Slot::loading;
        later(st, delay, [this, module, type, key, info = o.info] {
          sims().states[module].slots[key] = Slot::empty;
          send(type, d_.nofill, info.empty() ? "No fill" : info);
        });
        return;
      default: {
        const bool expire = o.kind == Outcome::Kind::expire;
        st.slots[key] = Slot::loading;
        later(st, delay, [this, module, type, key, expire] {
          SimState& s = sims().states[module];
          s.slots[key] = expire ? Slot::expired : Slot::ready;
          if (type == "banner") {
            s.banner_shown = true;
            if (sims().overlay.banner) sims().overlay.banner(d_.provider, true, s.y_align);
          }
          send(type, d_.loaded);
        });
      }
    }
  }

  void show(SimState& st, const SimFunction& f, const std::string& placement,
            const std::string& key) {
    const std::string type = f.type;
    const bool rewarded = type == "rewarded";
    const bool video = type == "video";
    // A show names the slot by placement, or the one slot of its type that is ready.
    std::string slot_key = key;
    if (f.placement < 0)
      for (auto& [k, s] : st.slots)
        if (k.rfind(type + "/", 0) == 0 && s == Slot::ready) slot_key = k;
    auto it = st.slots.find(slot_key);
    if (it == st.slots.end() || it->second != Slot::ready) {
      // As an SDK does: nothing to show.
      if (rewarded) send(type, d_.rewarded_error);
      else send(type, d_.interstitial_error);
      return;
    }
    it->second = Slot::empty;
    const bool manual = engine::engine().manual_clock() != nullptr;
    Outcome o = script(d_.module).take_show(type).value_or(
        manual ? Outcome::close_after(3000) : Outcome::person());
    const std::string module = d_.module;
    auto close = [this, type, rewarded] {
      if (sims().overlay.close) sims().overlay.close();
      if (rewarded) {
        send(type, d_.reward);
        send(type, d_.rewarded_close);
      } else {
        send(type, d_.closed);
      }
    };
    auto abort = [this, type, rewarded] {
      if (sims().overlay.close) sims().overlay.close();
      if (rewarded) {
        send(type, d_.abort);
        send(type, d_.rewarded_close);
      } else {
        send(type, d_.closed);
      }
    };
    auto click = [this, type, close] {
      engine::log_line("sim ad: would open the store");
      send(type, d_.clicked);
      close();
    };
    if (o.kind == Outcome::Kind::error) return send(type, rewarded ? d_.rewarded_error : d_.interstitial_error);
    send(type, rewarded ? d_.rewarded_start : d_.opened);
    if (sims().overlay.show) {
      ShowRequest r;
      r.provider = d_.provider;
      r.kind = rewarded ? "rewarded" : video ? "video" : "interstitial";
      r.placement = placement;
      r.interactive = o.kind == Outcome::Kind::person;
      r.on_close = close;
      r.on_abort = abort;
      r.on_click = click;
      sims().overlay.show(r);
    }
    switch (o.kind) {
      case Outcome::Kind::person: return;  // the overlay's buttons answer
      case Outcome::Kind::abort: return abort();
      case Outcome::Kind::click: return click();
      case Outcome::Kind::reward: return close();
      default: later(st, o.ms > 0 ? o.ms : 3000, close);
    }
  }
};

std::shared_ptr<PluginImpl> make_plugin(const Dialect& d) {
  auto impl = std::make_shared<PluginImpl>();
  impl->name = d.module;
  auto net = std::make_shared<Network>(d);
  impl->functions["SetDebugMode"] = [module = d.module](const json& args, const Callback&) {
    sims().states[module].debug = engine::plugins::arg(args, 0);
    sims().states[module].debug_args = args;
    return json(nullptr);
  };
  for (const auto& [name, f] : d.functions)
    impl->functions[name] = [net, f, name = name](const json& args, const Callback&) {
      return net->handle(name, f, args);
    };
  return impl;
}

}  // namespace

std::optional<Outcome> outcome_named(const std::string& w) {
  using K = Outcome::Kind;
  static const std::map<std::string, K> words = {
      {"fill", K::fill},       {"nofill", K::nofill},   {"silent", K::silent},
      {"expire", K::expire},   {"person", K::person},   {"close_after", K::close_after},
      {"reward", K::reward},   {"abort", K::abort},     {"error", K::error},
      {"click", K::click}};
  auto it = words.find(w);
  if (it == words.end()) return std::nullopt;
  Outcome o;
  o.kind = it->second;
  if (o.kind == K::close_after) o.ms = 3000;
  return o;
}

namespace {
bool is_show_outcome(Outcome::Kind k) {
  using K = Outcome::Kind;
  return k == K::person || k == K::close_after || k == K::reward || k == K::abort ||
         k == K::error || k == K::click;
}
}  // namespace

Script& Script::push(const std::string& type, Outcome o) {
  queues_[type].push_back(std::move(o));
  return *this;
}

std::optional<Outcome> Script::take_load(const std::string& type) {
  auto& q = queues_[type];
  for (auto it = q.begin(); it != q.end(); ++it)
    if (!is_show_outcome(it->kind)) {
      Outcome o = *it;
      q.erase(it);
      return o;
    }
  return std::nullopt;
}

std::optional<Outcome> Script::take_show(const std::string& type) {
  auto& q = queues_[type];
  for (auto it = q.begin(); it != q.end(); ++it)
    if (is_show_outcome(it->kind)) {
      Outcome o = *it;
      q.erase(it);
      return o;
    }
  return std::nullopt;
}

Script& script(const std::string& module) { return sims().scripts[module]; }

json state(const std::string& module) {
  const SimState& st = sims().states[module];
  json slots = json::object();
  for (auto& [k, s] : st.slots) slots[k] = slot_word(s);
  return {{"initialized", st.initialized},
          {"init_args", st.init_args},
          {"debug", st.debug},
          {"debug_args", st.debug_args},
          {"settings", st.settings},
          {"slots", slots},
          {"banner", {{"shown", st.banner_shown}, {"y_align", st.y_align}}}};
}

Overlay& overlay() { return sims().overlay; }

void register_plugins() {
  for (const Dialect& d : dialects())
    engine::plugins::register_plugin(d.module, [&d] { return make_plugin(d); });
  register_appodeal();
}

void register_variant(const Dialect& d) {
  Dialect& kept = sims().variants[d.module];
  kept = d;
  engine::plugins::register_plugin(d.module, [&kept] { return make_plugin(kept); });
}

const Dialect& dialect(const std::string& module) {
  for (const Dialect& d : dialects())
    if (d.module == module) return d;
  static const Dialect none;
  return none;
}

void load_script_file() {
  if (!runtime::setting_true("debug")) return;
  auto doc = engine::files::read_json(engine::files::documents_dir() / "sim_ad_networks.json");
  if (!doc || !doc->is_object()) return;
  for (auto& [module, rec] : doc->items()) {
    if (!rec.is_object()) continue;
    Script& s = script(module);
    for (auto& [type, list] : rec.items()) {
      if (type == "delay_ms") {
        if (list.is_number() && list.get<double>() >= 0) s.delay_ms = list.get<double>();
        continue;
      }
      if (!list.is_array()) continue;
      for (auto& w : list)
        if (w.is_string())
          if (auto o = outcome_named(w.get<std::string>())) s.push(type, *o);
    }
  }
}

}  // namespace lib_ads::sim
