/*
 * Stands in for ad network SDKs: plugin calls are turned into slot changes, timers and engine
 * events without any real ad being fetched. Each plugin function leads to Network::handle, which
 * uses the dialect to decide what the call means and which status words to send back. A load takes
 * its result from the module's script and fills a slot after a delay; a show spends a ready slot
 * and plays a second scripted result, through the overlay if one is set. State, scripts, variants
 * and the overlay live in one engine service, keyed by module where they belong to a network, so a
 * module must be loaded before a show can succeed.
 */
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

// A slot goes from loading to ready, expired or empty. An expired slot has announced a successful
// load, yet both the ready check and show turn it down.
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

// Strings are returned bare because dump() would put quotes round them. The string "123" and the
// number 123 thus give the same slot key, and null gives an empty placement.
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
  BannerLook banner;
  std::map<std::string, json> kept;  // arguments of the setters, by name
  // Handles of pending loads, closes and init events; later() clears out the finished ones.
  std::vector<engine::Timer> timers;
};

// Shared by all Network objects. Two of them whose dialects have the same module work on the same
// state and script.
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

  // Argument positions in SimFunction are indexes into args, and a negative one means the function
  // has no such argument. The key is the type, a slash and the placement, plus a second id if
  // there is one: type "rewarded" with ids "a" and "b" gives "rewarded/a/b".
  json handle(const std::string& fn, const SimFunction& f, const json& args,
              const Callback& listener = {}) {
    SimState& st = sims().states[d_.module];
    std::string placement =
        f.placement >= 0 ? id_text(engine::plugins::arg(args, f.placement)) : "";
    if (f.second >= 0) placement += "/" + id_text(engine::plugins::arg(args, f.second));
    const std::string key = f.type + "/" + placement;
    switch (f.call) {
      case Call::init:
        if (d_.init_ok && !d_.init_ok(args)) {
          engine::log_line("sim ad: " + d_.provider + " start-up refused: " + args.dump());
          return nullptr;
        }
        // Set at once although the event below waits for delay_ms, so a load made straight after
        // init is accepted.
        st.initialized = true;
        st.init_args = args;
        if (d_.init_event) later(st, script(d_.module).delay_ms, [this] { send("init", "success"); });
        return nullptr;
      case Call::load: return load(st, f, args, key), json(nullptr);
      case Call::show:
        // This check comes before the slot is looked up, so a refused show leaves the slot and the
        // script as they were.
        if (d_.show_ok && !d_.show_ok(f.type, args)) {
          engine::log_line("sim ad: " + d_.provider + " show refused: " + args.dump());
          send(f.type, f.type == "rewarded" ? d_.rewarded_error : d_.interstitial_error);
          return nullptr;
        }
        return show(st, f, key), json(nullptr);
      case Call::ready: {
        // Without a placement: whether any slot of the type is ready.
        bool ready = false;
        for (auto& [k, s] : st.slots)
          if (s == Slot::ready && (f.placement >= 0 ? k == key : k.rfind(f.type + "/", 0) == 0))
            ready = true;
        if (listener) listener(ready);
        return ready;
      }
      // Stored under the called function's name, while keep stores under f.type so that a getter
      // with another name but the same type can find the arguments.
      case Call::set: st.settings[fn] = engine::plugins::arg(args, 0); return nullptr;
      case Call::show_banner:
      case Call::hide_banner:
      case Call::destroy_banner: {
        // Showing needs a loaded banner. Hiding leaves its slot ready, so a later show_banner
        // works without a new load; destroying empties the slot, and a load is needed first.
        bool loaded = false;
        for (auto& [k, s] : st.slots)
          if (k.rfind("banner/", 0) == 0 && s == Slot::ready) {
            loaded = true;
            if (f.call == Call::destroy_banner) s = Slot::empty;
          }
        st.banner.shown = f.call == Call::show_banner && loaded;
        show_strip(st);
        return nullptr;
      }
      case Call::keep:
        st.kept[f.type] = args;
        // The sticker flag may have just changed, so a visible strip is drawn again.
        if (!d_.sticker_key.empty() && f.type == d_.sticker_key && st.banner.shown) show_strip(st);
        return nullptr;
      case Call::kept: {
        auto it = st.kept.find(f.type);
        // For a getter, placement is the index of the kept argument to return; a negative index is
        // read as 0.
        return it == st.kept.end() ? json() : engine::plugins::arg(it->second, std::max(f.placement, 0));
      }
      case Call::banner_info: {
        json info = {{"shown", st.banner.shown}, {"size", st.banner.size},
                     {"width", st.banner.width}, {"height", st.banner.height},
                     {"y_align", st.banner.y_align}};
        if (listener) listener(info);
        return info;
      }
      case Call::inspector:
        st.kept["inspector_opened"] = true;
        if (sims().overlay.show) {
          ShowRequest r;
          r.provider = d_.provider;
          r.kind = "inspector";
          sims().overlay.show(r);
        }
        return nullptr;
      case Call::ignore: return nullptr;
    }
    return nullptr;
  }

 private:
  // Held by reference, so the dialect must outlive this object and the timers and overlay
  // callbacks that use it.
  const Dialect& d_;

  // An empty status means the dialect has no word for this moment, and no event goes out.
  // Otherwise the type must be in d_.types, since at() throws on a missing key.
  void send(const std::string& type, const std::string& status, const std::string& info = {}) {
    if (status.empty()) return;
    json e = {{"name", d_.event_name},
              {"provider", d_.provider},
              {"type", d_.types.at(type)},
              {"status", status}};
    if (!info.empty()) e["info"] = info;
    engine::engine().events().dispatch(e);
  }

  bool sticker_on(const SimState& st) const {
    if (d_.sticker_key.empty()) return false;
    auto it = st.kept.find(d_.sticker_key);
    // Needs a JSON true as the first kept argument; the number 1 or the text "true" does not
    // count.
    return it != st.kept.end() && engine::plugins::arg(it->second, 0) == json(true);
  }

  void show_strip(SimState& st) {
    st.banner.provider = d_.provider;
    st.banner.sticker = sticker_on(st);
    if (sims().overlay.banner) sims().overlay.banner(st.banner);
  }

  // The banner's look from the load's arguments.
  void banner_look(SimState& st, const SimFunction& f, const json& args) {
    if (f.align >= 0) {
      json a = engine::plugins::arg(args, f.align);
      st.banner.y_align = a.is_string() && a.get<std::string>() == "bottom" ? "bottom" : "top";
    }
    // Reset before the early returns, so a load with no size or an unknown one gets 320 by 50
    // rather than the last banner's measures. The alignment, in contrast, stays as it was when the
    // function has no align argument.
    st.banner.size.clear();
    st.banner.width = 320;
    st.banner.height = 50;
    if (f.size < 0) return;
    json name = engine::plugins::arg(args, f.size);
    if (!name.is_string()) return;
    st.banner.size = name.get<std::string>();
    auto it = d_.banner_sizes.find(st.banner.size);
    if (it == d_.banner_sizes.end()) return;
    st.banner.width = it->second.width;
    st.banner.height = it->second.height;
    if (!it->second.from_args) return;
    json w = engine::plugins::arg(args, f.width), h = engine::plugins::arg(args, f.height);
    // Width and height are taken separately: with 300 and 0 the banner is 300 wide and keeps the
    // height from the size table.
    if (w.is_number() && w.get<double>() > 0) st.banner.width = w.get<double>();
    if (h.is_number() && h.get<double>() > 0) st.banner.height = h.get<double>();
  }

  // Keeps the handles of the timers still to run only: a finished one would otherwise hold its
  // record for as long as the app runs, one more for every load and show.
  void later(SimState& st, double ms, std::function<void()> fn) {
    std::erase_if(st.timers, [](const engine::Timer& t) { return !t.active(); });
    st.timers.push_back(engine::engine().timers().after(ms, std::move(fn)));
  }

  // Refusals are sent immediately and leave the slot and the script untouched, so a queued outcome
  // waits for the next load that passes the checks. An accepted load answers after delay_ms,
  // unless its outcome is silent.
  void load(SimState& st, const SimFunction& f, const json& args, const std::string& key) {
    // Copied, as are the module and key, because the timer callbacks run after this call has
    // returned.
    const std::string type = f.type;
    if (!st.initialized && d_.needs_init) return send(type, d_.nofill, "not initialized");
    const json id = f.placement >= 0 ? engine::plugins::arg(args, f.placement) : json();
    if (f.placement >= 0 && d_.id_ok && !d_.id_ok(type, id))
      return send(type, d_.nofill, "invalid id: " + id_text(id));
    if (d_.init_placements >= 0) {
      const json list = engine::plugins::arg(st.init_args, d_.init_placements);
      bool listed = false;
      // The init argument may be a list of placements or a single one. Values are compared as
      // JSON, so the number 123 does not match "123" here even though both give the same slot key.
      if (list.is_array())
        for (const auto& p : list) listed = listed || p == id;
      else
        listed = list == id;
      if (!listed) return send(type, d_.nofill, "placement not in init list: " + id_text(id));
    }
    if (type == "banner") banner_look(st, f, args);
    // With nothing queued for this type, the load succeeds.
    Outcome o = script(d_.module).take_load(type).value_or(Outcome::fill());
    const double delay = script(d_.module).delay_ms;
    const std::string module = d_.module;
    switch (o.kind) {
      // No timer and no event: the slot stays loading until another call changes it.
      case Outcome::Kind::silent: st.slots[key] = Slot::loading; return;
      case Outcome::Kind::nofill:
        st.slots[key] = Slot::loading;
        later(st, delay, [this, module, type, key, info = o.info] {
          sims().states[module].slots[key] = Slot::empty;
          send(type, d_.nofill, info.empty() ? "No fill" : info);
        });
        return;
      default: {
        // An expiring load still sends the loaded event; the difference shows at the next ready
        // check or show. An expired banner is not put on screen.
        const bool expire = o.kind == Outcome::Kind::expire;
        st.slots[key] = Slot::loading;
        later(st, delay, [this, module, type, key, expire] {
          SimState& s = sims().states[module];
          s.slots[key] = expire ? Slot::expired : Slot::ready;
          if (type == "banner" && !expire) {
            s.banner.shown = true;
            show_strip(s);
          }
          send(type, d_.loaded);
        });
      }
    }
  }

  void show(SimState& st, const SimFunction& f, const std::string& key) {
    const std::string type = f.type;
    const bool rewarded = type == "rewarded";
    const bool video = type == "video";
    // A show names the slot by placement, or the one slot of its type that is ready.
    std::string slot_key = key;
    // If several slots of the type are ready, the last in key order is taken. If none is, the key
    // from the call stays and the lookup below decides.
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
    // Spent before the outcome is known, so even a show that ends in an error needs a new load.
    it->second = Slot::empty;
    const bool manual = engine::engine().manual_clock() != nullptr;
    // Without a scripted outcome, a manual clock closes the ad after 3000 ms of engine time, so a
    // run needs nobody to press buttons; otherwise the overlay's buttons decide.
    Outcome o = script(d_.module).take_show(type).value_or(
        manual ? Outcome::close_after(3000) : Outcome::person());
    const std::string module = d_.module;
    // Closing a rewarded ad normally sends the reward first and the close event second. The
    // overlay is taken down before either, so listeners run with it already closed.
    auto close = [this, type, rewarded] {
      if (sims().overlay.close) sims().overlay.close();
      if (rewarded) {
        send(type, d_.reward);
        send(type, d_.rewarded_close);
      } else {
        send(type, d_.closed);
      }
    };
    // For a rewarded ad the abort status takes the place of the reward. Other types send the same
    // closed event as a normal end.
    auto abort = [this, type, rewarded] {
      if (sims().overlay.close) sims().overlay.close();
      if (rewarded) {
        send(type, d_.abort);
        send(type, d_.rewarded_close);
      } else {
        send(type, d_.closed);
      }
    };
    // A click also ends the ad through close, so a rewarded ad that is clicked grants its reward.
    auto click = [this, type, close] {
      engine::log_line("sim ad: would open the store");
      send(type, d_.clicked);
      close();
    };
    // Leaves before the start event and the overlay, so listeners get the error alone.
    if (o.kind == Outcome::Kind::error) return send(type, rewarded ? d_.rewarded_error : d_.interstitial_error);
    send(type, rewarded ? d_.rewarded_start : d_.opened);
    if (sims().overlay.show) {
      ShowRequest r;
      r.provider = d_.provider;
      r.kind = rewarded ? "rewarded" : video ? "video" : "interstitial";
      // The slot shown: the one the load named, also when the show names none.
      r.placement = slot_key.substr(type.size() + 1);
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
      // Timed close; an outcome with no positive time gets 3000 ms.
      default: later(st, o.ms > 0 ? o.ms : 3000, close);
    }
  }
};

// The function lambdas share one Network, which lives as long as any of them does. The dialect is
// not copied into it, so d must refer to a lasting object.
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
    impl->functions[name] = [net, f = f, name = name](const json& args, const Callback& listener) {
      return net->handle(name, f, args, listener);
    };
  return impl;
}

}  // namespace

// Turns a script word into an outcome; an unknown word gives nullopt, which load_script_file
// skips.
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
// Splits the kinds in two: those listed here answer a show, the rest answer a load. A new kind for
// shows must be added here or take_load will consume it.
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

// Loads and shows of a type share one queue, and each takes the first entry of its own sort. From
// "abort", "nofill", a load takes "nofill" and leaves "abort" for the next show.
std::optional<Outcome> Script::take_load(const std::string& type) {
  auto& q = queues_[type];
  for (auto it = q.begin(); it != q.end(); ++it)
    if (!is_show_outcome(it->kind)) {
      // Copied before erase, which invalidates the iterator.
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

// Sends an event in the network's name without changing its slots. A type the dialect does not
// list goes out as given, where Network::send would throw.
void report(const std::string& module, const std::string& type, const std::string& status) {
  for (const Dialect& d : dialects()) {
    if (d.module != module) continue;
    auto t = d.types.find(type);
    json e = {{"name", d.event_name},
              {"provider", d.provider},
              {"type", t == d.types.end() ? type : t->second},
              {"status", status}};
    engine::engine().events().dispatch(e);
  }
}

// A snapshot as JSON. The timers figure counts stored handles, including ones that have finished
// since later() last cleared the list.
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
          {"banner",
           {{"shown", st.banner.shown}, {"y_align", st.banner.y_align}, {"size", st.banner.size},
            {"width", st.banner.width}, {"height", st.banner.height}, {"sticker", st.banner.sticker}}},
          {"kept", st.kept},
          {"timers", st.timers.size()}};
}

Overlay& overlay() { return sims().overlay; }

void register_plugins() {
  for (const Dialect& d : dialects())
    engine::plugins::register_plugin(d.module, [&d] { return make_plugin(d); });
  register_appodeal();
  // The legacy bridge: the engine's own entries, and one per simulated network entry.
  engine::plugins::register_plugin(engine::plugins::kNativeLib, [] {
    std::shared_ptr<PluginImpl> impl;
    for (const auto& row : engine::plugins::builtin_plugins())
      if (row.name == std::string(engine::plugins::kNativeLib)) impl = row.make();
    if (!impl) {
      impl = std::make_shared<PluginImpl>();
      impl->name = engine::plugins::kNativeLib;
    }
    for (const auto& [entry, d] : bridge_entries()) {
      auto net = std::make_shared<Network>(d);
      // The first argument names the dialect function, and an unknown name returns null. The
      // arguments are passed on whole, so the name keeps index 0 and the positions in these
      // dialects must count it.
      impl->functions[entry] = [net, &d = d](const json& args, const Callback& listener) -> json {
        const json word = engine::plugins::arg(args, 0);
        auto f = word.is_string() ? d.functions.find(word.get<std::string>()) : d.functions.end();
        if (f == d.functions.end()) return nullptr;
        return net->handle(f->first, f->second, args, listener);
      };
    }
    return impl;
  });
}

void register_variant(const Dialect& d) {
  // The copy is kept in the service so that the plugin's reference stays valid after the caller's
  // dialect is gone; map elements do not move when others are added. Registering the same module
  // again overwrites this copy in place.
  Dialect& kept = sims().variants[d.module];
  kept = d;
  engine::plugins::register_plugin(d.module, [&kept] { return make_plugin(kept); });
}

// An unknown module gives an empty dialect, so the reference can be used without a check.
const Dialect& dialect(const std::string& module) {
  for (const Dialect& d : dialects())
    if (d.module == module) return d;
  static const Dialect none;
  return none;
}

// Reads outcomes per module and type, for example {"net": {"delay_ms": 200, "rewarded": ["fill",
// "abort"]}}: the first rewarded load fills and the first show is aborted. Entries of the wrong
// shape are skipped one by one, and words are added behind any already queued.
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
