// The ironSource network: its mode (mediation, demand-only or neither) is fixed from the
// configuration when the adapter is made; banners only in mediation mode; every load, show and
// readiness question names the hook's placement (`sid`); started only with the app key (`pid`)
// and the plugin, so a start-up without them is tried again later.
#include "engine/core/engine.h"
#include "engine/display/display.h"
#include "lib_ads/lib_ads_network.h"
#include "lib_ads/lib_ads_utils.h"
#include "runtime/globals.h"

namespace lib_ads {

namespace {

// A larger side is not cut down to this limit but replaced by the default.
constexpr double kMaxBannerSide = 4096;

json placement(const json& hook) { return arg_of(hook, "sid"); }

const char* word(bool b) { return b ? "true" : "false"; }

// A banner side from the hook: a number in (0, 4096], else the default.
double banner_side(const json& hook, const char* key, double def) {
  if (!hook.is_object() || !hook.contains(key)) return def;
  auto n = to_number(hook[key]);
  // With a default of 320, a width of 400 or 4096 is kept, while 0, -5 and 5000 all give 320, as
  // does a value that to_number cannot convert.
  return n && *n > 0 && *n <= kMaxBannerSide ? *n : def;
}

// Builds the five arguments of a banner load: placement, alignment, size name, width, height. The
// size comes from the hook if it is a non-empty text, else from the configuration, else it is
// "BANNER". Width and height are sent whatever the size name, as 320 and 50 unless the hook gives
// usable numbers.
json banner_args(const json& hook) {
  json size = hook.is_object() ? hook.value("banner_size", json()) : json();
  if (!size.is_string() || size.get<std::string>().empty())
    size = runtime::setting<std::string>("banner_size", "BANNER");
  // The configured value may itself be empty, hence the second fallback. At this point `size` is a
  // string on every path, so get() cannot throw.
  if (size.get<std::string>().empty()) size = "BANNER";
  return json::array({hook.value("sid", json()), y_align(hook), size,
                      banner_side(hook, "banner_width", 320),
                      banner_side(hook, "banner_height", 50)});
}

// The list forward() uses to stop banner operations. A new banner operation has to be added here,
// or it would pass even with banners disabled.
bool is_banner_op(const std::string& op) {
  return op == "load_banner" || op == "show_banner" || op == "hide_banner" ||
         op == "destroy_banner";
}

}  // namespace

// Adds to the common adapter a mode fixed at construction, a start-up sequence of its own, a gate
// for banner operations and a panel rebuilt for each opening. The mode fields steer init(),
// forward() and the panel; the banner position and sticker flag are also changed by the panel's
// buttons.
class IronSourceAdapter : public NetworkAdapter {
 public:
  // Mediation wins: with it on, demand-only is off whatever its setting says. With mediation off,
  // a missing or null `ironsource_demandOnly` means demand-only, and an explicit false leaves both
  // modes off.
  explicit IronSourceAdapter(NetworkDef def) : NetworkAdapter(std::move(def)) {
    mediation_mode = runtime::setting_true("ironsource_mediation");
    const json& cfg = runtime::globals().mivoka_settings;
    if (mediation_mode)
      demandOnly_mode = false;
    else if (cfg.contains("ironsource_demandOnly") && !cfg["ironsource_demandOnly"].is_null())
      demandOnly_mode = config_flag("ironsource_demandOnly");
    else
      demandOnly_mode = true;
    // Banners need mediation mode and no `banners_disabled`, so demand-only mode has none.
    banners_enabled = mediation_mode && !config_flag("banners_disabled");
    // A missing or unconvertible `banner_sticker` gives 2 and turns the automatic sticker on; a
    // configured 0 turns it off.
    auto sticker = cfg.contains("banner_sticker") ? to_number(cfg["banner_sticker"]) : std::nullopt;
    banner_sticker_image = sticker.value_or(2);
    auto_banner_sticker = banner_sticker_image != 0;
  }

  // Sends the optional settings first, then the plugin's own init, then the sticker setting, and
  // at last starts listening. Newer functions are tested with has(), so a plugin without them
  // still starts.
  void init(const json& init_params) override {
    debug(std::string("init (demandOnly_mode = ") + word(demandOnly_mode) +
          ", mediation = " + word(mediation_mode) + ")");
    // An unset flag counts as false, so start-up goes on unless an earlier attempt got through.
    if (initialized.value_or(false)) return;
    // Logged before the next test, so an attempt that stops there for lack of a plugin or app key
    // is logged too.
    log("init");
    if (!plugin_ || !has_ids(Ids::pid, init_params)) return;
    // Set only once plugin and `pid` are known to be there; setting it earlier would block the
    // later retry.
    initialized = true;
    const json& cfg = runtime::globals().mivoka_settings;
    // Pairs a plugin function with its configuration key. The first pair spells out its type
    // because the loop takes the element type from it; the second is a bare list.
    for (const auto& [fn, key] : {std::pair<const char*, const char*>{"set_rv_manual_mode",
                                                                      "ironsource_rv_manual_mode"},
                                  {"set_level_play_listeners", "ironsource_level_play_listeners"}}) {
      // A missing or null setting leaves the plugin's own default in place, whereas an explicit
      // false is still sent.
      if (!plugin_.has(fn) || !cfg.contains(key) || cfg[key].is_null()) continue;
      // Adding 4 skips the "set_" prefix, so "set_rv_manual_mode" is printed as "rv_manual_mode".
      // A function added to this list needs the same prefix.
      debug(std::string("Set ironsource ") + (fn + 4) + " to: " + text_form(cfg[key]));
      plugin_.call(fn, json::array({cfg[key]}));
    }
    if (plugin_.has("set_banners_enabled")) {
      debug(std::string("Set ironsource banners_enabled to: ") + word(banners_enabled));
      plugin_.call("set_banners_enabled", json::array({banners_enabled}));
    }
    auto& u = lib_ads_utils();
    // The arguments go by position. Reading `pid` with [] relies on the has_ids() test above,
    // because [] on a const object requires the key to exist.
    plugin_.call("init", json::array({init_params["pid"], u.gdpr_consent, u.gdpr_request,
                                      mediation_mode, true, demandOnly_mode}));
    if (plugin_.has("set_auto_banner_sticker")) {
      plugin_.call("set_auto_banner_sticker",
                   json::array({auto_banner_sticker, banner_sticker_image}));
      // Prints what the plugin reports back, not the value just sent.
      debug("auto_banner_sticker: " + text_form(plugin_.call("get_auto_banner_sticker")));
    }
    // Attempts that returned early never get here, and the initialized flag stops later calls, so
    // init() starts listening once per adapter.
    listen();
    if (runtime::setting_true("debug") && mediation_mode && plugin_.has("check_integration"))
      plugin_.call("check_integration");
  }

  // With banners off, a banner operation ends here with a debug line and never reaches the common
  // path; other operations pass through unchanged.
  void forward(const std::string& op, const json& hook) override {
    if (is_banner_op(op) && !banners_enabled) return debug("banners disabled");
    NetworkAdapter::forward(op, hook);
  }

  // The panel's rows depend on its parameter sets (the demand-only lists) and on the banner
  // position and sticker state it left.
  std::shared_ptr<engine::Group> test(double x, double y, const json& params) override {
    // The rows must be replaced before the base class runs, since it builds the panel from def_.
    def_.panel = ironsource_panel(params);
    return NetworkAdapter::test(x, y, params);
  }

  // This and demandOnly_mode are never both true after construction, though both can be false.
  bool mediation_mode = false;
  bool demandOnly_mode = true;
  bool banners_enabled = false;
  // Travels with the sticker flag in each set_auto_banner_sticker call. The panel flips the flag
  // alone, so this number stays as configured.
  double banner_sticker_image = 2;
  bool auto_banner_sticker = true;
  std::string banner_pos = "top";  // the developer panel's banner position

 private:
  std::vector<PanelRow> ironsource_panel(const json& params) const;
};

namespace {

// The cast is unchecked, so use it only in handlers of this network's own panel, where the adapter
// is an IronSourceAdapter.
IronSourceAdapter& iron(NetworkAdapter& a) { return static_cast<IronSourceAdapter&>(a); }

// A readiness row's answer: a debug line and an info record nothing in the system hears.
void ready_info(NetworkAdapter& a, const char* line, const char* key, bool ready) {
  // The event carries the text "true" or "false", not a JSON boolean.
  a.debug(line + std::string(word(ready)));
  engine::engine().events().dispatch(
      {{"name", "info_event"}, {"provider", "ironsource"}, {key, word(ready)}});
}

// The plugin's answer to a readiness question about one placement; false without the plugin.
bool plugin_ready(NetworkAdapter& a, const char* fn, const json& set) {
  if (!a.plugin()) return false;
  const json r = a.plugin().call(fn, placement(set));
  return r.is_boolean() && r.get<bool>();
}

// The named sets of a demand-only list (records with a `name`).
std::vector<json> named_sets(const json& params, const char* list) {
  // Entries without a text `name` are skipped because the panel turns the name into a std::string
  // for its labels. The sets are copied, so rows may keep them after `params` is gone.
  std::vector<json> out;
  if (!params.is_object() || !params.contains(list) || !params[list].is_array()) return out;
  for (const json& set : params[list])
    if (set.is_object() && set.contains("name") && set["name"].is_string()) out.push_back(set);
  return out;
}

// A banner row: the banner goes, and a moment later one of this size comes at the panel's
// position with the banner parameters' ids.
std::function<void(NetworkAdapter&, const json&)> banner_row(json size) {
  // The given size object is the base of the load hook. {"banner_size": "LARGE"} with a `sid` of
  // "x" and the position at top becomes {"banner_size": "LARGE", "sid": "x", "yAlign": "top"}. An
  // empty size leaves the choice to banner_args().
  return [size](NetworkAdapter& a, const json& params) {
    a.run("destroy_banner", json::object());
    const json set = param_set(params, "banner_params");
    json hook = size;
    for (const char* key : {"pid", "sid"})
      if (set.contains(key)) hook[key] = set[key];
    // Read at the press, so the banner follows the latest choice of the position button.
    hook["yAlign"] = iron(a).banner_pos;
    // The timer holds a weak reference, so it does not prolong the adapter's life; if the adapter
    // is gone when it fires, no banner is loaded.
    std::weak_ptr<NetworkAdapter> self = a.weak_from_this();
    engine::engine().timers().after(100, [self, hook] {
      if (auto adapter = self.lock()) adapter->run("load_banner", hook);
    });
  };
}

}  // namespace

// Builds the rows from the mode, the parameter lists and the current banner state. Handlers do not
// capture `this`: they receive the adapter as an argument and change its state through iron(),
// which is why this method can be const.
std::vector<PanelRow> IronSourceAdapter::ironsource_panel(const json& params) const {
  // Binds the whole set when the row is built and ignores the parameters passed at the press,
  // while panel_op names a set by its key.
  auto with_set = [](const char* name, json set) {
    return [name, set](NetworkAdapter& a, const json&) { a.run(name, set); };
  };
  std::vector<PanelRow> rows = {
      {"Init", panel_init("interstitial_params")},
      {"Load interstitial", panel_op("load_interstitial", "interstitial_params")},
      {"Show interstitial", panel_op("show_interstitial", "interstitial_params")},
      {"Interstitial Ready",
       [](NetworkAdapter& a, const json& params) {
         ready_info(a, "interstitial ready: ", "interstitial_ready",
                    plugin_ready(a, "is_interstitial_loaded", param_set(params, "interstitial_params")));
       }},
      {"", nullptr},
      {"Load Rewarded", panel_op("load_rewarded_video", "rewarded_video_params")},
      {"Show Rewarded", panel_op("show_rewarded_video", "rewarded_video_params")},
      {"Rewarded Ready",
       [](NetworkAdapter& a, const json& params) {
         ready_info(a, "video ready: ", "rewarded_ready",
                    a.is_rewarded_video_ready(param_set(params, "rewarded_video_params")));
       }},
      {"", nullptr},
      {"Check integration",
       [](NetworkAdapter& a, const json&) {
         if (a.plugin().has("check_integration")) a.plugin().call("check_integration");
       }},
  };
  // A named set adds a blank row and three buttons, so two interstitial sets and one rewarded set
  // add 12 rows.
  if (demandOnly_mode) {
    for (const json& set : named_sets(params, "interstitial_params_do")) {
      const std::string name = set["name"];
      rows.push_back({"", nullptr});
      rows.push_back({"Int Load: " + name, with_set("load_interstitial", set)});
      rows.push_back({"Int Show: " + name, with_set("show_interstitial", set)});
      rows.push_back({"Int Ready: " + name, [set](NetworkAdapter& a, const json&) {
                        ready_info(a, "interstitial ready: ", "interstitial_ready",
                                   plugin_ready(a, "is_interstitial_loaded", set));
                      }});
    }
    // Same layout as above, but readiness is asked with "is_video_loaded" directly for this set,
    // not through the adapter's own readiness method.
    for (const json& set : named_sets(params, "rewarded_params_do")) {
      const std::string name = set["name"];
      rows.push_back({"", nullptr});
      rows.push_back({"RV Load: " + name, with_set("load_rewarded_video", set)});
      rows.push_back({"RV Show: " + name, with_set("show_rewarded_video", set)});
      rows.push_back({"RV Ready: " + name, [set](NetworkAdapter& a, const json&) {
                        ready_info(a, "rewarded ready: ", "rewarded_ready",
                                   plugin_ready(a, "is_video_loaded", set));
                      }});
    }
  }
  // Everything below concerns banners; a row that should appear in every mode has to be added
  // above this return.
  if (!banners_enabled) return rows;
  rows.push_back({"", nullptr});
  PanelRow pos;
  pos.label = "Banner pos: " + banner_pos;
  // The returned text is the row's new label: from "top" the first press gives "Banner pos:
  // bottom". A banner already on screen is not touched; the next banner row uses the new position.
  pos.press = [](NetworkAdapter& a, const json&) {
    auto& s = iron(a);
    s.banner_pos = s.banner_pos == "top" ? "bottom" : "top";
    a.debug("set banner pos: " + s.banner_pos);
    return "Banner pos: " + s.banner_pos;
  };
  rows.push_back(pos);
  rows.push_back({"Show banner", banner_row(json::object())});
  rows.push_back({"Show banner LARGE", banner_row({{"banner_size", "LARGE"}})});
  rows.push_back({"Show banner RECT", banner_row({{"banner_size", "RECTANGLE"}})});
  rows.push_back({"Show banner SMART", banner_row({{"banner_size", "SMART"}})});
  // Both sides lie within the accepted range, so 400 and 40 are sent in place of 320 and 50.
  rows.push_back({"Show banner CUSTOM", banner_row({{"banner_size", "CUSTOM"},
                                                    {"banner_width", 400},
                                                    {"banner_height", 40}})});
  rows.push_back({"Hide banner", [](NetworkAdapter& a, const json&) { a.run("hide_banner", json::object()); }});
  // Runs show_banner on its own, unlike the "Show banner" rows, which destroy the banner and load
  // a new one.
  rows.push_back({"Unhide banner", [](NetworkAdapter& a, const json&) { a.run("show_banner", json::object()); }});
  rows.push_back({"Destroy banner", [](NetworkAdapter& a, const json&) { a.run("destroy_banner", json::object()); }});
  PanelRow sticker;
  sticker.label = std::string("Banner sticker: ") + (auto_banner_sticker ? "ON" : "OFF");
  // The field is flipped first, so the calls below and the returned label all use the new state.
  // Each plugin function is tested separately, as a plugin may have some and lack others.
  sticker.press = [](NetworkAdapter& a, const json&) {
    auto& s = iron(a);
    s.auto_banner_sticker = !s.auto_banner_sticker;
    const auto& p = a.plugin();
    if (p.has("set_auto_banner_sticker"))
      p.call("set_auto_banner_sticker", json::array({s.auto_banner_sticker, s.banner_sticker_image}));
    if (p.has("get_auto_banner_sticker"))
      a.debug("get_auto_banner_sticker: " + text_form(p.call("get_auto_banner_sticker")));
    if (p.has("show_banner_sticker")) p.call("show_banner_sticker", json::array({s.auto_banner_sticker}));
    return std::string("Banner sticker: ") + (s.auto_banner_sticker ? "ON" : "OFF");
  };
  rows.push_back(sticker);
  return rows;
}

NetworkDef ironsource_def() {
  NetworkDef d;
  d.provider = "ironsource";
  d.tag = "IRONSOURCE";
  d.event_name = "IronsourceEvent";
  d.ios_module = d.android_module = "plugin.mivoka.lib_ads.ironsource";
  d.debug_mode = DebugMode::with_false;

  auto& rows = d.rows;
  // The result is used without a null test, so the standard rows must contain this one. It then
  // answers to `opened` in place of `show_video_started`.
  find_row(rows, "rewardedVideo", "show_video_started")->status = "opened";
  // No row records a preloaded state any more; readiness is asked of the plugin.
  for (auto& r : rows) r.set_preloaded.reset();
  rows.push_back(translation_row("rewardedVideo", "closed", "rewarded_closed", "closed"));

  d.ops["load_interstitial"] = {Ids::none, "interstitial_load", "load_interstitial", placement};
  // The last builder supplies the readiness question's arguments, so the question and the show
  // name the same placement.
  d.ops["show_interstitial"] = {Ids::none, "interstitial_show", "show_interstitial", placement,
                                false, "is_interstitial_loaded", placement};
  d.ops["load_rewarded_video"] = {Ids::none, "rewarded_load", "load_video", placement};
  d.ops["show_rewarded_video"] = {Ids::none, "rewarded_show", "show_video", placement};
  // Loading a banner is the one operation here that requires a `sid`; the interstitial and
  // rewarded ones pass it along without demanding it.
  d.ops["load_banner"] = {Ids::sid, "banner_load", "load_banner", banner_args, true};
  d.ops["show_banner"] = {Ids::none, "", "show_banner", nullptr, true};
  d.ops["hide_banner"] = {Ids::none, "", "hide_banner", nullptr, true};
  d.ops["destroy_banner"] = {Ids::none, "", "destroy_banner", nullptr, true};
  d.ready_args = placement;
  return d;
}

// The class stays private to this source. The adapter has to be owned by a shared_ptr, because the
// banner rows call weak_from_this() for their delayed load.
NetworkAdapterPtr ironsource_adapter(NetworkDef def) {
  return std::make_shared<IronSourceAdapter>(std::move(def));
}

}  // namespace lib_ads
