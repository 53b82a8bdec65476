// The ironSource network: its mode (mediation, demand-only or neither) is fixed from the
// configuration when the adapter is made; banners only in mediation mode; every load, show and
// readiness question names the hook's placement (`sid`); started only with the app key (`pid`)
// and the plugin, so a start-up without them is tried again later.
#include "engine/core/engine.h"
#include "lib_ads/lib_ads_network.h"
#include "lib_ads/lib_ads_utils.h"
#include "runtime/globals.h"

namespace lib_ads {

namespace {

constexpr double kMaxBannerSide = 4096;

json placement(const json& hook) { return arg_of(hook, "sid"); }

const char* word(bool b) { return b ? "true" : "false"; }

// A banner side from the hook: a number in (0, 4096], else the default.
double banner_side(const json& hook, const char* key, double def) {
  if (!hook.is_object() || !hook.contains(key)) return def;
  auto n = to_number(hook[key]);
  return n && *n > 0 && *n <= kMaxBannerSide ? *n : def;
}

json banner_args(const json& hook) {
  json size = hook.is_object() ? hook.value("banner_size", json()) : json();
  if (!size.is_string() || size.get<std::string>().empty())
    size = runtime::setting<std::string>("banner_size", "BANNER");
  if (size.get<std::string>().empty()) size = "BANNER";
  return json::array({hook.value("sid", json()), y_align(hook), size,
                      banner_side(hook, "banner_width", 320),
                      banner_side(hook, "banner_height", 50)});
}

bool is_banner_op(const std::string& op) {
  return op == "load_banner" || op == "show_banner" || op == "hide_banner" ||
         op == "destroy_banner";
}

}  // namespace

class IronSourceAdapter : public NetworkAdapter {
 public:
  explicit IronSourceAdapter(NetworkDef def) : NetworkAdapter(std::move(def)) {
    mediation_mode = runtime::setting_true("ironsource_mediation");
    const json& cfg = runtime::globals().mivoka_settings;
    if (mediation_mode)
      demandOnly_mode = false;
    else if (cfg.contains("ironsource_demandOnly") && !cfg["ironsource_demandOnly"].is_null())
      demandOnly_mode = config_flag("ironsource_demandOnly");
    else
      demandOnly_mode = true;
    banners_enabled = mediation_mode && !config_flag("banners_disabled");
    auto sticker = cfg.contains("banner_sticker") ? to_number(cfg["banner_sticker"]) : std::nullopt;
    banner_sticker_image = sticker.value_or(2);
    auto_banner_sticker = banner_sticker_image != 0;
  }

  void init(const json& init_params) override {
    debug(std::string("init (demandOnly_mode = ") + word(demandOnly_mode) +
          ", mediation = " + word(mediation_mode) + ")");
    if (initialized.value_or(false)) return;
    log("init");
    if (!plugin_ || !has_ids(Ids::pid, init_params)) return;
    initialized = true;
    const json& cfg = runtime::globals().mivoka_settings;
    for (const auto& [fn, key] : {std::pair<const char*, const char*>{"set_rv_manual_mode",
                                                                      "ironsource_rv_manual_mode"},
                                  {"set_level_play_listeners", "ironsource_level_play_listeners"}}) {
      if (!plugin_.has(fn) || !cfg.contains(key) || cfg[key].is_null()) continue;
      debug(std::string("Set ironsource ") + (fn + 4) + " to: " + text_form(cfg[key]));
      plugin_.call(fn, json::array({cfg[key]}));
    }
    if (plugin_.has("set_banners_enabled")) {
      debug(std::string("Set ironsource banners_enabled to: ") + word(banners_enabled));
      plugin_.call("set_banners_enabled", json::array({banners_enabled}));
    }
    auto& u = lib_ads_utils();
    plugin_.call("init", json::array({init_params["pid"], u.gdpr_consent, u.gdpr_request,
                                      mediation_mode, true, demandOnly_mode}));
    if (plugin_.has("set_auto_banner_sticker")) {
      plugin_.call("set_auto_banner_sticker",
                   json::array({auto_banner_sticker, banner_sticker_image}));
      debug("auto_banner_sticker: " + text_form(plugin_.call("get_auto_banner_sticker")));
    }
    listen();
    if (runtime::setting_true("debug") && mediation_mode && plugin_.has("check_integration"))
      plugin_.call("check_integration");
  }

  void forward(const std::string& op, const json& hook) override {
    if (is_banner_op(op) && !banners_enabled) return debug("banners disabled");
    NetworkAdapter::forward(op, hook);
  }

  bool mediation_mode = false;
  bool demandOnly_mode = true;
  bool banners_enabled = false;
  double banner_sticker_image = 2;
  bool auto_banner_sticker = true;
};

NetworkDef ironsource_def() {
  NetworkDef d;
  d.provider = "ironsource";
  d.tag = "IRONSOURCE";
  d.event_name = "IronsourceEvent";
  d.ios_module = d.android_module = "plugin.mivoka.lib_ads.ironsource";
  d.debug_mode = DebugMode::with_false;

  auto& rows = d.rows;
  find_row(rows, "rewardedVideo", "show_video_started")->status = "opened";
  for (auto& r : rows) r.set_preloaded.reset();
  rows.push_back(translation_row("rewardedVideo", "closed", "rewarded_closed", "closed"));

  d.ops["load_interstitial"] = {Ids::none, "interstitial_load", "load_interstitial", placement};
  d.ops["show_interstitial"] = {Ids::none, "interstitial_show", "show_interstitial", placement,
                                false, "is_interstitial_loaded", placement};
  d.ops["load_rewarded_video"] = {Ids::none, "rewarded_load", "load_video", placement};
  d.ops["show_rewarded_video"] = {Ids::none, "rewarded_show", "show_video", placement};
  d.ops["load_banner"] = {Ids::sid, "banner_load", "load_banner", banner_args, true};
  d.ops["show_banner"] = {Ids::none, "", "show_banner", nullptr, true};
  d.ops["hide_banner"] = {Ids::none, "", "hide_banner", nullptr, true};
  d.ops["destroy_banner"] = {Ids::none, "", "destroy_banner", nullptr, true};
  d.ready_args = placement;

  auto op = [](const char* name, const char* set) {
    return [name, set](NetworkAdapter& a, const json& params) { a.run(name, param_set(params, set)); };
  };
  auto info = [](NetworkAdapter& a, const char* key, bool ready) {
    a.debug(std::string(key == std::string("interstitial_ready") ? "interstitial ready: "
                                                                : "video ready: ") +
            word(ready));
    engine::engine().events().dispatch(
        {{"name", "info_event"}, {"provider", "ironsource"}, {key, word(ready)}});
  };
  auto interstitial_ready = [info](NetworkAdapter& a, const json& params) {
    const json r = a.plugin() ? a.plugin().call("is_interstitial_loaded",
                                                placement(param_set(params, "interstitial_params")))
                              : json(false);
    info(a, "interstitial_ready", r.is_boolean() && r.get<bool>());
  };
  auto banners_on = [](const NetworkAdapter& a, const json&) {
    return static_cast<const IronSourceAdapter&>(a).banners_enabled;
  };
  auto with_banners = [banners_on](PanelRow r) {
    r.shown = banners_on;
    return r;
  };
  d.panel = {
      {"Init", [](NetworkAdapter& a, const json& params) {
         a.init(param_set(params, "interstitial_params"));
       }},
      {"Load interstitial", op("load_interstitial", "interstitial_params")},
      {"Show interstitial", op("show_interstitial", "interstitial_params")},
      {"Interstitial Ready", interstitial_ready},
      {"", nullptr},
      {"Load Rewarded", op("load_rewarded_video", "rewarded_video_params")},
      {"Show Rewarded", op("show_rewarded_video", "rewarded_video_params")},
      {"Rewarded Ready",
       [info](NetworkAdapter& a, const json& params) {
         info(a, "rewarded_ready", a.is_rewarded_video_ready(param_set(params, "rewarded_video_params")));
       }},
      {"", nullptr},
      {"Check integration",
       [](NetworkAdapter& a, const json&) { a.plugin().call("check_integration"); }},
      {"", nullptr},
      with_banners({"Show banner", op("load_banner", "banner_params")}),
      with_banners({"Hide banner", [](NetworkAdapter& a, const json&) { a.run("hide_banner", json::object()); }}),
      with_banners({"Unhide banner", [](NetworkAdapter& a, const json&) { a.run("show_banner", json::object()); }}),
      with_banners({"Destroy banner", [](NetworkAdapter& a, const json&) { a.run("destroy_banner", json::object()); }}),
  };
  return d;
}

NetworkAdapterPtr ironsource_adapter(NetworkDef def) {
  return std::make_shared<IronSourceAdapter>(std::move(def));
}

}  // namespace lib_ads
