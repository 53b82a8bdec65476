/*
 * Drives AdMob through one of two routes, chosen when the adapter is constructed: the loaded
 * plugin, or else the legacy bridge's "Admob" entry, which takes a command word first. The table
 * from admob_def() covers the ordinary plugin operations, and the overrides handle banner
 * arguments and the bridge. On the bridge, readiness of a rewarded video lives in
 * rewarded_video_preloaded, which a load and a show clear and a resume refreshes. Callbacks that
 * may come late hold weak pointers to the adapter. admob_adapter() finds the adapter, loading its
 * unit if needed.
 */
#include "lib_ads/lib_ads_admob.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/display/stage.h"
#include "lib_ads/lib_ads_utils.h"
#include "runtime/globals.h"
#include "runtime/utils.h"

namespace lib_ads {

namespace {

constexpr const char* kPlugin = "plugin.mivoka.lib_ads.admob";
constexpr const char* kMediationPlugin = "plugin.mivoka.lib_ads.admob_mediation";
// Largest banner side taken from a hook; a larger one counts as not given and is not clamped.
constexpr double kMaxBannerSide = 4096;

// A missing setting comes back as JSON null, which banner_args() passes on as it is for the flags,
// so the argument positions stay filled.
json config(const char* key) {
  const json& s = runtime::globals().mivoka_settings;
  auto it = s.find(key);
  return it == s.end() ? json() : *it;
}

std::string store() { return runtime::setting<std::string>("targetPlatform", ""); }

// Both conditions must hold: on a store other than "play" the setting has no effect and the plain
// plugin is used.
bool mediation_on() { return store() == "play" && runtime::setting_true("admob_mediation"); }

// The object test comes first because value() throws on JSON that is not an object.
json pid_of(const json& hook) { return hook.is_object() ? hook.value("pid", json()) : json(); }

// A text of the hook, when it is a non-empty text.
std::optional<std::string> hook_text(const json& hook, const char* key) {
  if (!hook.is_object()) return std::nullopt;
  auto it = hook.find(key);
  // The type is tested before get_ref, which throws on a value that is not a string. An empty text
  // counts as missing, so the caller's own default stays.
  if (it == hook.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
    return std::nullopt;
  return it->get<std::string>();
}

// A banner side from the hook: a number in (0, 4096], else nothing.
std::optional<double> banner_side(const json& hook, const char* key) {
  if (!hook.is_object() || !hook.contains(key)) return std::nullopt;
  auto d = to_number(hook[key]);
  // Written as !(d > 0) so that NaN is refused too, since every comparison with NaN is false. 4096
  // passes, 4097 and 0 give nothing.
  if (!d || !(*d > 0) || *d > kMaxBannerSide) return std::nullopt;
  return d;
}

json unit_arg(const json& hook) { return json::array({pid_of(hook)}); }

NetworkDef admob_def() {
  NetworkDef d;
  d.provider = "admob";
  d.tag = "ADMOB";
  d.event_name = "AdmobEvent";
  d.ios_module = kPlugin;
  // Decided once, while the adapter is being constructed; changing the setting afterwards does not
  // switch plugins.
  d.android_module = mediation_on() ? kMediationPlugin : kPlugin;
  d.init_ids = Ids::sid;
  // The consent values are read when init() calls this, not when the definition is built, so
  // consent stored in between is still seen. The parameters must be an object, as value() throws
  // otherwise.
  d.init_args = [](const json& p) {
    auto& u = lib_ads_utils();
    return json::array({p.value("sid", json()), u.gdpr_consent, u.gdpr_request, mediation_on()});
  };
  // Native ads answer with their own type, without logs.
  d.extra_types["native_ad"] = "native_ad_event";
  // Makes one translation row for native ads. An empty `ok` leaves the success field without a
  // value, for statuses such as "opened" that report neither success nor failure.
  auto native = [](const char* status, const char* action, std::optional<bool> ok, bool info) {
    TranslationRow r;
    r.type = "native_ad";
    r.status = status;
    r.action = action;
    r.success = ok;
    r.pass_info = info;
    return r;
  };
  d.rows.push_back(native("loaded", "preload", true, false));
  d.rows.push_back(native("noads", "preload", false, true));
  d.rows.push_back(native("opened", "displayed", std::nullopt, false));
  d.rows.push_back(native("closed", "closed", std::nullopt, false));
  d.rows.push_back(native("clicked", "", std::nullopt, false));

  d.ops["load_interstitial"] = {Ids::pid, "interstitial_load", "load_interstitial", unit_arg};
  d.ops["show_interstitial"] = {Ids::none, "interstitial_show", "show_interstitial", nullptr,
                                false, "is_interstitial_loaded"};
  // run() takes this operation itself on both routes and builds the arguments with banner_args()
  // or the bridge's own list, so no argument maker is given here.
  d.ops["load_banner"] = {Ids::pid, "banner_load", "load_banner", nullptr};  // args: the adapter
  d.ops["show_banner"] = {Ids::none, "", "show_banner", nullptr};
  d.ops["hide_banner"] = {Ids::none, "", "hide_banner", nullptr};
  d.ops["destroy_banner"] = {Ids::none, "", "destroy_banner", nullptr};
  d.ops["load_rewarded_video"] = {Ids::pid, "rewarded_load", "load_video", unit_arg};
  d.ops["show_rewarded_video"] = {Ids::none, "rewarded_show", "show_video", nullptr};
  return d;
}

// The developer panel's rows.
std::vector<PanelRow> admob_panel(bool sticker_on) {
  // Picks one network parameter set out of the panel's parameters; a missing set becomes an empty
  // object, so the rows can still run and the id checks decide.
  auto set = [](const json& params, const char* key) {
    return params.is_object() ? params.value(key, json::object()) : json::object();
  };
  auto op = [set](const char* name, const char* key) {
    return [set, name, key](NetworkAdapter& a, const json& params) { a.run(name, set(params, key)); };
  };
  // Destroys the present banner before loading the next, then lays the row's own values over a
  // copy of the hook. A hook with yAlign "bottom" under the "top" row is thus loaded at the top,
  // and the caller's parameters stay unchanged.
  auto banner = [set](json extra) {
    return [set, extra](NetworkAdapter& a, const json& params) {
      a.run("destroy_banner", json::object());
      json hook = set(params, "banner_params");  // a copy
      for (auto& [k, v] : extra.items()) hook[k] = v;
      a.run("load_banner", hook);
    };
  };
  auto admob = [](NetworkAdapter& a) -> AdmobAdapter& { return static_cast<AdmobAdapter&>(a); };
  std::vector<PanelRow> rows = {
      {"Init", [set](NetworkAdapter& a, const json& p) { a.init(set(p, "interstitial_params")); }},
      {"", nullptr},
      {"Show banner top", banner({{"yAlign", "top"}})},
      {"Show banner bot", banner({{"yAlign", "bottom"}})},
  };
  for (const char* size : {"BANNER", "LARGE_BANNER", "MEDIUM_RECTANGLE", "FULL_BANNER",
                           "LEADERBOARD", "SMART_BANNER", "FLUID", "CALCULATED"})
    rows.push_back({std::string("Show banner (") + size + ")", banner({{"banner_size", size}}), 250});
  // Both sides lie within banner_side()'s range, so 300 and 40 reach the plugin in place of the
  // content width and 50.
  rows.push_back({"Show banner (CUSTOM)",
                  banner({{"banner_size", "CUSTOM"}, {"banner_width", 300}, {"banner_height", 40}}),
                  250});
  const std::vector<PanelRow> rest = {
      {"Hide banner", op("hide_banner", "banner_params")},
      {"Destroy banner", op("destroy_banner", "banner_params")},
      {"Banner info",
       [](NetworkAdapter& a, const json&) {
         auto& events = engine::engine().events();
         // The event goes out even when the plugin cannot answer, so a listener for "info_event"
         // is told in both cases.
         if (!a.plugin().has("get_banner_info")) {
           events.dispatch({{"name", "info_event"}, {"provider", "admob"},
                            {"info", "library not available"}});
           return;
         }
         a.plugin().call("get_banner_info", json::array({json::object()}), [](const json& info) {
           runtime::utils::print_r(info, "ADMOB BANNER INFO:");
           // An object answer becomes the event itself, with name and provider overwritten; any
           // other answer, say 5, is wrapped as {"info": 5}, because the keys below can only be
           // set on an object.
           json ev = info.is_object() ? info : json{{"info", info}};
           ev["name"] = "info_event";
           ev["provider"] = "admob";
           engine::engine().events().dispatch(ev);
         });
       }},
      {std::string("Banner sticker: ") + (sticker_on ? "ON" : "OFF"),
       [admob](NetworkAdapter& a, const json&) { admob(a).toggle_banner_sticker(); }},
      {"", nullptr},
      {"Load interstitial", op("load_interstitial", "interstitial_params")},
      {"Show interstitial", op("show_interstitial", "interstitial_params")},
      {"Interstitial ready",
       [](NetworkAdapter& a, const json&) {
         // Only JSON true counts as ready; null or 1 reads as false.
         const json r = a.plugin() ? a.plugin().call("is_interstitial_loaded") : json(false);
         a.debug(std::string("Interstitial ready: ") + (r == json(true) ? "true" : "false"));
       }},
      {"", nullptr},
      {"Load Rewarded", op("load_rewarded_video", "rewarded_video_params")},
      {"Show Rewarded", op("show_rewarded_video", "rewarded_video_params")},
      {"Rewarded Ready",
       [set](NetworkAdapter& a, const json& p) {
         bool ready = a.is_rewarded_video_ready(set(p, "rewarded_video_params"));
         a.debug(std::string("video ready: ") + (ready ? "true" : "false"));
       }},
      {"", nullptr},
      {"Set Test Devices",
       [admob](NetworkAdapter& a, const json&) {
         if (a.plugin().has("set_test_devices"))
           a.plugin().call("set_test_devices", json::array({admob(a).test_devices}));
       }},
      {"List Test Devices",
       [](NetworkAdapter& a, const json&) {
         if (!a.plugin().has("list_test_devices")) return;
         a.debug("test devices: " + a.plugin().call("list_test_devices").dump());
       }},
      {"Clear Test Devices",
       [](NetworkAdapter& a, const json&) {
         // The one argument is itself an empty list. The adapter's own test_devices stays as it
         // was, so "Set Test Devices" can send it again.
         if (a.plugin().has("set_test_devices"))
           a.plugin().call("set_test_devices", json::array({json::array()}));
       }},
      {"", nullptr},
      {"Ad Inspector",
       [admob](NetworkAdapter& a, const json&) {
         // The same as the inspector button's release.
         auto b = admob(a).generate_ad_inspector_button({}, true);
         // The button is made with force, so this works without the debug setting, and with no
         // group. Its release handler is called directly with a blank touch event.
         if (b && b->def().on_release) b->def().on_release(engine::TouchEvent{});
       }},
  };
  rows.insert(rows.end(), rest.begin(), rest.end());
  return rows;
}

}  // namespace

// The base class is built from admob_def() first. The panel can only follow once the sticker
// setting is read, because one row's label shows it.
AdmobAdapter::AdmobAdapter() : NetworkAdapter(admob_def()) {
  mediation = mediation_on();
  if (auto devices = lib_ads_utils().get_test_devices()) test_devices = *devices;
  const json sticker = config("banner_sticker");
  // Image 0 means no automatic sticker: a setting of 0 starts with the row "OFF", while a missing
  // or non-numeric setting gives image 2 and "ON".
  banner_sticker_image = sticker.is_number() ? sticker.get<int>() : 2;
  auto_banner_sticker = banner_sticker_image != 0;
  def_.panel = admob_panel(auto_banner_sticker);
  // The legacy bridge serves where no plugin is loaded; on Windows the host bridge stands in,
  // and it has no AdMob entry.
  if (!plugin_ && store() != "windows") bridge_ = engine::plugins::require(engine::plugins::kNativeLib);
}

bool AdmobAdapter::on_bridge() const { return !plugin_ && bridge_ && bridge_.has("Admob"); }

// Does nothing off the bridge, and `answer` is then never called. This lets pause_admob() and
// destroy_admob() call it without testing the route.
void AdmobAdapter::bridge(json args, engine::plugins::Callback answer) const {
  if (!on_bridge()) return;
  bridge_.call("Admob", std::move(args), answer);
}

void AdmobAdapter::init(const json& init_params) {
  debug("init");
  if (initialized.value_or(false)) return;
  log("init");
  // Set before the plugin is called, so a second init(), even one made from inside these calls,
  // returns at once.
  initialized = true;
  if (plugin_) {
    // Missing ids skip only the plugin's own init; the test devices, test mode and sticker
    // settings below are still sent.
    if (has_ids(Ids::sid, init_params) && plugin_.has("init"))
      plugin_.call("init", def_.init_args(init_params));
    if (plugin_.has("set_test_devices"))
      plugin_.call("set_test_devices", json::array({test_devices}));
    if (plugin_.has("set_test_mode"))
      plugin_.call("set_test_mode", json::array({runtime::setting_true("ads_test_mode")}));
    if (plugin_.has("set_auto_banner_sticker")) {
      plugin_.call("set_auto_banner_sticker",
                   json::array({auto_banner_sticker, banner_sticker_image}));
      const json state =
          plugin_.has("get_auto_banner_sticker") ? plugin_.call("get_auto_banner_sticker") : json();
      debug("auto_banner_sticker: " + text_form(state));
    }
  }
  // Outside the plugin branch, so it is reached on the bridge as well.
  listen();
}

// Arguments go by position: pid, three flags, alignment, orientation, size, width, height, inset.
// load_native_ad() keeps the first six, so a change of order here must be matched there.
json AdmobAdapter::banner_args(const json& hook) const {
  const auto& sc = engine::screen();
  json size = config("banner_size");
  // The hook's size wins over the setting, and "BANNER" serves when neither gives a non-empty
  // text.
  if (auto s = hook_text(hook, "banner_size")) size = *s;
  if (!size.is_string() || size.get<std::string>().empty()) size = "BANNER";
  json orientation = config("orientation");
  if (!orientation.is_string()) orientation = "portrait";
  const double width = banner_side(hook, "banner_width").value_or(sc.actual_content_width);
  const double height = banner_side(hook, "banner_height").value_or(50);
  // The top safe inset in device pixels; the plugin places the banner below it.
  const double inset = store() == "itunes" ? 0 : std::ceil(sc.safe_top * sc.scale - 1e-9);
  return json::array({pid_of(hook), config("ads_test_mode"), config("child_directed"),
                      config("dff"), y_align(hook), orientation, size,
                      width, height, inset});
}

bool AdmobAdapter::run(const std::string& op, const json& hook) {
  // Handled ahead of the route choice, and returns true whether or not a plugin could do it.
  if (op == "destroy_banner") {
    debug(op);
    if (plugin_.has("destroy_banner")) plugin_.call("destroy_banner");
    else if (!on_bridge()) debug("admob.destroy_banner not implemented");
    return true;
  }
  const bool load = op == "load_interstitial" || op == "load_rewarded_video" || op == "load_banner";
  if (load && plugin_ && op == "load_banner") {
    debug(op);
    // A hook without its id sends no load, yet the result is still true.
    if (!has_ids(Ids::pid, hook)) return true;
    log("banner_load");
    plugin_.call("load_banner", banner_args(hook));
    return true;
  }
  // What is left for the base class: plugin operations other than load_banner and destroy_banner,
  // and on the bridge whatever is not a load, show_banner or hide_banner.
  if (!on_bridge() || (!load && op != "show_banner" && op != "hide_banner"))
    return NetworkAdapter::run(op, hook);
  // The legacy bridge: the command word first.
  debug(op);
  if (op == "show_banner" || op == "hide_banner") {
    bridge(json::array({op}));
    return true;
  }
  if (!has_ids(Ids::pid, hook)) return true;
  // The bridge takes words where the plugin takes settings values. An option that is off is sent
  // as null, which keeps the later arguments in place.
  const json mode = runtime::setting_true("ads_test_mode") ? "test" : "production";
  const bool child = runtime::setting_true("child_directed");
  const json child_word = child ? json("child_directed") : json();
  const json dff = runtime::setting_true("dff") ? json("dff") : json();
  const json unit = pid_of(hook);
  if (op == "load_interstitial") {
    log("interstitial_load");
    bridge(json::array({"load_interstitial", unit, mode, child_word, dff}));
  } else if (op == "load_rewarded_video") {
    log("rewarded_load");
    // Cleared before the request leaves, so an earlier video's readiness cannot be taken for the
    // new one's.
    rewarded_video_preloaded = false;
    bridge(json::array({"load_video", unit, mode, child_word, dff}));
  } else {
    log("banner_load");
    // The banner command says "no" where the other loads send null.
    const json child_or_no = child ? json("child_directed") : json("no");
    // On iOS the banner form is named by orientation, "smart_l" for landscape and "smart_p" for
    // anything else; the other stores get the alignment instead.
    if (store() == "itunes") {
      const bool landscape = config("orientation") == json("landscape");
      bridge(json::array({"load_banner", unit, mode, child_or_no, landscape ? "smart_l" : "smart_p",
                          0, 0}));
    } else {
      bridge(json::array({"load_banner", unit, mode, child_or_no, dff, json(),
                          y_align(hook)}));
    }
  }
  return true;
}

// On the bridge a show takes two steps: ask "isLoaded", then show from inside the answer. The
// adapter may be gone by then, hence the weak pointer. Any answer but true ends in
// answer_unshown().
void AdmobAdapter::show_interstitial(const std::string& op, const json& hook) {
  if (!on_bridge()) return NetworkAdapter::show_interstitial(op, hook);
  log("interstitial_show");
  std::weak_ptr<NetworkAdapter> weak = weak_from_this();
  bridge(json::array({"isLoaded", json(), json(), json(), json()}), [weak](const json& loaded) {
    auto self = std::static_pointer_cast<AdmobAdapter>(weak.lock());
    if (!self) return;
    if (loaded == json(true)) self->bridge(json::array({"show_interstitial"}));
    else self->answer_unshown(false, "not loaded");
  });
}

bool AdmobAdapter::show_rewarded_video(const json& hook) {
  if (!on_bridge()) return NetworkAdapter::show_rewarded_video(hook);
  log("rewarded_show");
  // Unlike the interstitial, this decides at once from the stored flag, because the caller needs
  // the result on return.
  if (!is_rewarded_video_ready(hook)) {
    debug("rewarded not ready");
    answer_unshown(true, "not ready");
    return false;
  }
  // One load pays for one show: with the flag cleared, a second show is refused until the flag is
  // set again.
  rewarded_video_preloaded = false;
  bridge(json::array({"show_video"}));
  return true;
}

bool AdmobAdapter::is_rewarded_video_ready(const json& hook) {
  if (plugin_) return NetworkAdapter::is_rewarded_video_ready(hook);
  // A flag that was never set counts as not ready.
  const bool ready = rewarded_video_preloaded.value_or(false);
  debug(std::string("is_rewarded_video_ready: ") + (ready ? "true" : "false"));
  return ready;
}

// With a plugin the flag is fresh on return. On the bridge it keeps its old value until the answer
// arrives, so code reading it right after this call may see the earlier state.
void AdmobAdapter::is_rewarded_video_ready_check_async() {
  if (plugin_) {
    rewarded_video_preloaded = plugin_says("is_video_loaded");
    return;
  }
  std::weak_ptr<NetworkAdapter> weak = weak_from_this();
  bridge(json::array({"isVideoLoaded", json(), json(), json(), json()}), [weak](const json& loaded) {
    if (auto self = weak.lock()) self->rewarded_video_preloaded = loaded == json(true);
  });
}

// Reaches only the bridge: with a plugin loaded, bridge() drops the command.
void AdmobAdapter::pause_admob(bool paused) {
  if (store() == "itunes") return;
  bridge(json::array({paused ? "on_pause" : "on_resume"}));
}

void AdmobAdapter::destroy_admob() { bridge(json::array({"on_destroy"})); }

void AdmobAdapter::on_system_event(const json& event) {
  NetworkAdapter::on_system_event(event);
  // value() with a text default throws if "type" is present but not a text. Each event is accepted
  // under a short and a long name.
  const std::string type = event.is_object() ? event.value("type", std::string()) : "";
  if (type == "exit" || type == "applicationExit") {
    destroy_admob();
  } else if (type == "suspend" || type == "applicationSuspend") {
    pause_admob(true);
  } else if (type == "resume" || type == "applicationResume") {
    pause_admob(false);
    // Comes after the resume command, since the flag kept from before the suspend may no longer
    // hold.
    is_rewarded_video_ready_check_async();
  }
}

void AdmobAdapter::load_native_ad(const json& hook) {
  debug("load_native_ad");
  if (!has_ids(Ids::pid, hook)) return;
  log("native_ad_load");
  if (!plugin_.has("load_native_ad")) return debug("load_native_ad: no native ads implementation");
  json args = banner_args(hook);
  // Cuts size, width, height and inset, leaving pid through orientation.
  args.erase(args.begin() + 6, args.end());
  plugin_.call("load_native_ad", args);
}

void AdmobAdapter::show_native_ad() {
  debug("show_native_ad");
  if (!plugin_.has("show_native_ad")) return debug("show_native_ad: no native ads implementation");
  plugin_.call("show_native_ad");
}

void AdmobAdapter::open_ad_inspector() {
  if (!plugin_.has("open_ad_inspector")) return debug("ad inspector not available");
  plugin_.call("open_ad_inspector");
}

std::shared_ptr<engine::PushButton> AdmobAdapter::generate_ad_inspector_button(
    const InspectorButtonParams& params, bool force) {
  // Callers must expect nullptr here; `force` is how the panel row gets its button regardless of
  // the setting.
  if (!runtime::setting_true("debug") && !force) return nullptr;
  engine::ButtonDef b;
  b.width = 150;
  b.height = 30;
  b.corner_radius = 2;
  b.fill_default = {0.88, 0.88, 0.88, 1};
  b.fill_over = {0.2, 0.6, 0.85, 1};
  b.label_default = {0, 0, 0, 1};
  b.label_over = {1, 1, 1, 1};
  b.font_size = 12;
  b.label = "Ad Inspector";
  b.id = "ad_inspector";
  b.x = params.x;
  b.y = params.y;
  // The button can outlive the adapter; a release after that does nothing.
  std::weak_ptr<NetworkAdapter> weak = weak_from_this();
  b.on_release = [weak](const engine::TouchEvent&) {
    if (auto self = std::static_pointer_cast<AdmobAdapter>(weak.lock())) self->open_ad_inspector();
  };
  return engine::new_button(params.group, std::move(b));
}

void AdmobAdapter::toggle_banner_sticker() {
  // Flipped first, so both plugin calls and the label below carry the new state.
  auto_banner_sticker = !auto_banner_sticker;
  if (plugin_.has("set_auto_banner_sticker"))
    plugin_.call("set_auto_banner_sticker", json::array({auto_banner_sticker, banner_sticker_image}));
  if (plugin_.has("show_banner_sticker"))
    plugin_.call("show_banner_sticker", json::array({auto_banner_sticker}));
  // There may be no button yet, as it is only found once test() has built the panel.
  if (auto b = sticker_button_.get())
    b->set_label(std::string("Banner sticker: ") + (auto_banner_sticker ? "ON" : "OFF"));
}

std::shared_ptr<engine::Group> AdmobAdapter::test(double x, double y, const json& params) {
  debug("Generate test buttons");
  // The base class builds the buttons, so the sticker's one is found afterwards by the start of
  // its label; the ending varies between "ON" and "OFF". Changing that label's text means changing
  // this search too.
  auto panel = NetworkAdapter::test(x, y, params);
  for (const auto& child : panel->children())
    if (auto b = std::dynamic_pointer_cast<engine::PushButton>(child);
        b && b->label().rfind("Banner sticker", 0) == 0)
      sticker_button_ = b;
  return panel;
}

std::shared_ptr<AdmobAdapter> admob_adapter() {
  auto a = network_adapter("admob");
  if (!a) {
    // The result of load() is not used, as it is the plain Adapter; the network adapter is looked
    // up again instead.
    adapter_registry().load("lib_ads_admob");
    a = network_adapter("admob");
  }
  // Gives nullptr both when nothing was found and when the adapter under "admob" is of another
  // class.
  return std::dynamic_pointer_cast<AdmobAdapter>(a);
}

void add_menu_ad_inspector_button(engine::Group* parent, double x, double y) {
  // Without `force`, so no button appears unless the debug setting is on.
  if (auto a = admob_adapter()) a->generate_ad_inspector_button({x, y, parent});
}

void register_admob(AdapterRegistry& registry) {
  // Hands over a maker rather than an adapter, because the constructor already reads settings and
  // may look up the bridge.
  add_network_adapter(registry, "admob", [] { return std::make_shared<AdmobAdapter>(); });
}

}  // namespace lib_ads
