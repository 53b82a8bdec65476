/*
 * Runs the ad core from configuration to shutdown: it settles constants and provider names, starts
 * the library, arms the preload timers and reacts to suspend, resume and scene changes.
 * new_lib_ads() arms a timer that calls init(); init() goes on to start_library(), and once
 * settings are ready on_settings_updated() sets up listeners, providers and timers. `initialized`
 * blocks a second start, so restarting code clears it before calling init(). `can_serve_ads` holds
 * a unit back until its preload timer has fired. Callbacks keep weak pointers, so the core has to
 * live in a shared_ptr.
 */
#include "lib_ads/lib_ads_v2.h"
#include "lib_ads/lib_ads_v2_walk.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/files/files.h"
#include "lib_ads/lib_ads_config.h"
#include "lib_ads/lib_ads_utils.h"
#include "lib_ads/simulated_ads.h"
#include "runtime/globals.h"

namespace lib_ads {

namespace {

constexpr const char* kTag = "LIB_ADS_V2";

// A live reference and not a snapshot: what remove_ads() writes into these settings is seen by the
// next read.
const json& cfg() { return runtime::globals().mivoka_settings; }

using walk::key_of;
using walk::str_of;

double now_epoch() { return engine::engine().epoch_seconds(); }

bool ads_on() { return runtime::setting_true("showAds"); }

}  // namespace

// ---- what the core settles when it is loaded ----------------------------------------------------

Constants settle_constants(const json& config) {
  Constants c;
  if (auto n = to_int<int>(key_of(config, "change_scene_max_counter")))
    c.CHANGE_SCENE_MAX_COUNTER = *n;
  // Builds keys such as "preload_time_banner". A value may be a number or a text holding one;
  // anything else leaves the default in place.
  for (const char* unit : {"banner", "interstitial", "video", "panel"}) {
    std::string key = std::string("preload_time_") + unit;
    if (auto n = to_number(key_of(config, key.c_str()))) c.PRELOAD_AFTER_TIME[unit] = *n;
  }
  c.BANNER_BORDER_OFFSET = str_of(config, "orientation") == "landscape" ? -8 : 0;
  if (truthy(key_of(config, "debug"))) {
    // MIN_TIME_BETWEEN_ADS set here lasts until on_settings_updated() runs, which replaces it with
    // the document's "tba" or with the default.
    c.REINIT_AFTER_SUSPEND = 600;
    c.NO_FILL_BACKOFF = 10;
    c.MIN_TIME_BETWEEN_ADS = 60;
    c.HOUSE_BANNER_REFRESH = 0;  // fetched at every show
  }
  // Comes last so that its values win: with "preload_time_video" set to 30 and this mediation on,
  // the video time is 12.
  if (truthy(key_of(config, "ironsource_mediation"))) {
    c.LOOP_END_RETRY = 5;
    c.PRELOAD_AFTER_TIME["interstitial"] = 10;
    c.PRELOAD_AFTER_TIME["video"] = 12;
    c.PRELOAD_DELAY["video"] = 2;
  }
  return c;
}

Endpoints make_endpoints(const json& config) {
  // The scheme is joined to the host as it stands, so the setting must include its "://". The host
  // must not end in a slash, because the paths begin with one.
  std::string scheme = str_of(config, "network_mode");
  if (scheme.empty()) scheme = "https://";
  std::string host = str_of(config, "ads_server_host");
  if (host.empty()) host = kDefaultAdsHost;
  Endpoints e;
  e.settings = scheme + host + "/ads/get_settings_v3.php";
  e.house_banner_data = scheme + host + "/cooking_games/banners.php";
  e.house_banner_images = scheme + host + "/cooking_games/banners/";
  return e;
}

std::map<std::string, std::string> build_provider_libs(const std::optional<std::string>& mode,
                                                       const std::string& store) {
  std::map<std::string, std::string> libs;
  // No mode and an unknown mode both give an empty map, so no provider is named.
  if (!mode) return libs;
  if (*mode == "config") {
    // Parsing is told not to throw; a broken text yields a discarded value instead of an
    // exception.
    json list = json::parse(lib_ads_config(), nullptr, false);
    const json& member = key_of(list, store.c_str());
    if (!member.is_object()) return libs;
    for (auto& [p, on] : member.items())
      if (on.is_boolean() && on.get<bool>()) libs[p] = "lib_ads_" + p;
  } else if (*mode == "fyber") {
    libs = {{"fyber", "lib_ads_fyber"}, {"admob", "lib_ads_admob"}};
  } else if (*mode == "appodeal") {
    libs = {{"appodeal", "lib_ads_appodeal"}, {"chartboost", "lib_ads_chartboost"}};
  }
  return libs;
}

std::string unit_of_type(const std::string& ty) {
  // Several hook types share a unit, and the names cross over: "rewarded_video" belongs to
  // "video", but "interstitial_video" to "interstitial". An unknown type gives an empty name,
  // which set_preload_timer() ignores.
  if (ty == "interstitial" || ty == "interstitial_video") return "interstitial";
  if (ty == "banner") return "banner";
  if (ty == "rewarded_video") return "video";
  if (ty == "panel") return "panel";
  return {};
}

LibAdsV2::LibAdsV2() {
  const json& config = cfg();
  is_simulator = host().device().simulator;
  // Called for its effect alone: it creates the shared utilities now, so they settle on the same
  // configuration as the core.
  lib_ads_utils();
  debug = truthy(key_of(config, "debug"));
  // Where this does not hold, native_utils stays empty and init() cannot make a new install id.
  if (truthy(key_of(config, "nativeBuild")) && !is_simulator &&
      !truthy(key_of(config, "nativeutils_disabled"))) {
    native_utils = host().load_native_utils();
    if (native_utils && native_utils->set_debug) native_utils->set_debug(debug);
  }
  constants = settle_constants(config);
  endpoints = make_endpoints(config);
  // Needs debug as well, so the force setting has no effect in a normal build.
  simulated_ads_enabled = debug && truthy(key_of(config, "force_simulated_ads"));
  if (simulated_ads_enabled) use_simulated_ads();
  test_mode = key_of(config, "ads_test_mode");
  if (const json& m = key_of(config, "ads_provider_mode"); m.is_string())
    provider_mode = m.get<std::string>();
  banners_disabled = truthy(key_of(config, "banners_disabled"));
  banner_border_enabled = truthy(key_of(config, "banner_border"));
  show_rewarded = truthy(key_of(config, "force_show_rewarded"));
  provider_libs = build_provider_libs(provider_mode, str_of(config, "targetPlatform"));
  if (debug) {
    json dumped = json::object();
    for (auto& [p, unit] : provider_libs) dumped[p] = unit;
    dump("PROVIDERS:", dumped);
  }
}

// Timers and listeners hold the core weakly: once it is gone they find nothing to act on.
LibAdsV2::~LibAdsV2() = default;

std::shared_ptr<LibAdsV2> new_lib_ads() {
  // The timer is armed after construction because its callback needs a weak pointer to the core,
  // and none can be had until the shared_ptr owns the object.
  auto core = std::make_shared<LibAdsV2>();
  core->arm_autoinit();
  return core;
}

void LibAdsV2::arm_autoinit() {
  auto w = weak();
  // Dropping the earlier timer first means that arming twice still leads to one automatic start.
  engine::engine().timers().cancel(autoinit_timer);
  autoinit_timer = engine::engine().timers().after(1000, [w] {
    auto c = w.lock();
    if (!c) return;
    c->autoinit_timer = {};
    auto& ev = engine::engine().events();
    // The old listener goes before the new one is added, so a repeated start does not handle
    // system events twice. Both steps come before init(), so events are heard from the start on.
    ev.remove(c->system_listener_);
    c->system_listener_ = ev.add("system", [w](const engine::Event& e) {
      if (auto core = w.lock()) core->on_system_event(e);
      return false;
    });
    c->init();
  });
}

void LibAdsV2::print(const std::string& text) const {
  if (!debug) return;
  long long now = static_cast<long long>(std::floor(now_epoch()));
  engine::log_line(std::string(kTag) + " (" + std::to_string(now) + "): " + text);
}

void LibAdsV2::dump(const std::string& label, const json& value) const {
  if (debug) print(label + " " + value.dump());
}

void LibAdsV2::dispatch_core_event(json fields) {
  // The record is taken by value because the name is added to it here; a "name" passed by the
  // caller would be overwritten.
  fields["name"] = "lib_ads_v2_event";
  engine::engine().events().dispatch(fields);
}

// ---- small operations ---------------------------------------------------------------------------

void LibAdsV2::audio_fix(bool force) {
  // The first source that has an answer decides: the `force` argument, then the setting, then the
  // default for itunes with ironsource. A setting of false therefore keeps the fix off even on
  // itunes with ironsource.
  bool apply = false;
  const json& key = key_of(cfg(), "lib_ads_apply_audio_fix");
  if (force) {
    apply = true;
    print("AUDIO_FIX: forced");
  } else if (!key.is_null()) {
    apply = truthy(key);
    print(std::string("AUDIO_FIX: lib_ads_apply_audio_fix is ") + (apply ? "true" : "false"));
  } else {
    apply = str_of(cfg(), "targetPlatform") == "itunes" && provider_libs.count("ironsource");
    print(std::string("AUDIO_FIX: itunes with ironsource: ") + (apply ? "true" : "false"));
  }
  if (!apply) {
    print("AUDIO_FIX: audio fix NOT applied");
    return;
  }
  // The host function may be absent, so it is tested before the call; a false answer ends in the
  // same message as a missing function.
  if (host().set_audio_mix_ambient && host().set_audio_mix_ambient())
    print("AUDIO_FIX: audio mix mode set to ambient");
  else
    print("AUDIO_FIX: audio mix mode cannot be chosen on this platform");
}

void LibAdsV2::show_ad_loading_screen(bool show, bool force) {
  // This check covers hiding too: with the setting off, a screen opened with `force` is closed
  // through this method only if `force` is passed again.
  if (!runtime::setting_true("show_ad_loading_screen") && !force) {
    print("ad_loading_screen disabled");
    return;
  }
  print(std::string("ad_loading_screen: ") + (show ? "true" : "false"));
  // The member is emptied before close(), because close() runs the callback below, which looks at
  // that member. The local copy keeps the old screen alive meanwhile.
  if (auto old = ad_loading_screen) {
    ad_loading_screen.reset();
    old->close();
  }
  if (!show) return;
  auto w = weak();
  // The callback must recognise its own screen, whose address is unknown until open() returns, so
  // it shares a slot that is filled afterwards. The comparison stops an older screen that closes
  // late from clearing the pointer to a newer one.
  auto token = std::make_shared<const AdLoadingScreen*>(nullptr);
  auto screen = AdLoadingScreen::open([w, token] {
    auto c = w.lock();
    if (c && c->ad_loading_screen.get() == *token) c->ad_loading_screen.reset();
  });
  *token = screen.get();
  ad_loading_screen = screen;
}

void LibAdsV2::set_xp_counted_mode(const json& on) {
  // Stricter than truthy(): a JSON true switches the mode on, while 1, "true" and null switch it
  // off.
  xp_counted_mode = on.is_boolean() && on.get<bool>();
}

void LibAdsV2::set_ads_displayed_logging(const json& on) {
  ads_displayed_logging = on.is_boolean() && on.get<bool>();
}

bool LibAdsV2::resource_file_exists(const std::string& name) const {
  auto p = engine::files::path_in(engine::files::Base::Resource, name);
  bool found = p && engine::files::exists(*p);
  print("file exists: " + name + " " + (found ? "true" : "false"));
  return found;
}

// ---- the ad loading screen ----------------------------------------------------------------------

std::shared_ptr<AdLoadingScreen> AdLoadingScreen::open(std::function<void()> on_destroy) {
  // close() uses shared_from_this(), so the screen has to be owned by a shared_ptr. The callbacks
  // below hold it weakly, so the caller must keep the result or the screen vanishes at once.
  std::shared_ptr<AdLoadingScreen> s(new AdLoadingScreen());
  s->on_destroy_ = std::move(on_destroy);
  std::weak_ptr<AdLoadingScreen> w = s;
  auto& timers = engine::engine().timers();
  // Presses in the first 500 ms are ignored, so a tap meant for the scene below does not close the
  // screen. The next timer closes it after 2000 ms, which leaves about 1500 ms in which a press
  // works.
  s->add_touch_ = timers.after(500, [w] {
    if (auto p = w.lock()) p->can_close_ = true;
  });
  s->auto_close_ = timers.after(2000, [w] {
    if (auto p = w.lock()) p->close();
  });
  auto& ev = engine::engine().events();
  s->on_close_ = ev.add("interstitialClose", [w](const engine::Event&) {
    if (auto p = w.lock()) p->close();
    return false;
  });
  s->on_rewarded_ = ev.add("rewarded_video_event", [w](const engine::Event& e) {
    // Other rewarded events pass without effect; the screen goes when playback has ended, unless
    // the timer was quicker.
    if (str_of(e, "action") == "playback_ended")
      if (auto p = w.lock()) p->close();
    return false;
  });
  if (host().show_blocker)
    s->remove_layer_ = host().show_blocker([w] {
      if (auto p = w.lock()) p->press();
    });
  return s;
}

AdLoadingScreen::~AdLoadingScreen() {
  // Covers a screen dropped without close(): the blocker is taken away, but the destroy callback
  // is not run.
  if (!closed_ && remove_layer_) remove_layer_();
}

void AdLoadingScreen::press() {
  if (can_close_) close();
}

void AdLoadingScreen::close() {
  if (closed_) return;
  // Set before anything else runs, so a close() triggered from the removal or the callback returns
  // at once.
  closed_ = true;
  auto self = shared_from_this();  // the close callback may drop the last other holder
  if (runtime::setting_true("debug"))
    engine::log_line(std::string(kTag) + " (" +
                     std::to_string(static_cast<long long>(std::floor(now_epoch()))) +
                     "): destroy ad loading screen");
  engine::engine().timers().cancel(add_touch_);
  engine::engine().timers().cancel(auto_close_);
  engine::engine().events().remove(on_close_);
  engine::engine().events().remove(on_rewarded_);
  // The function is moved into a local before it is called, so the member no longer drives a
  // second removal, for instance from the destructor.
  if (auto remove = std::move(remove_layer_)) remove();
  if (auto cb = std::move(on_destroy_)) cb();
}

// ---- lifecycle
// ------------------------------------------------------------------------------------

void LibAdsV2::init() {
  print("init()");
  // With ads off the library still starts when rewarded videos are wanted. The checks run in
  // order, and the first that fails reports its own "info", so listeners learn one reason.
  if (!ads_on() && !show_rewarded) {
    print("ads disabled");
    dispatch_core_event({{"phase", "init"}, {"result", "ads_disabled"}, {"info", "ads_disabled"}});
    return;
  }
  if (is_simulator && !simulated_ads_enabled && !skip_simulator_check_) {
    engine::log_line(std::string(kTag) +
                     ": WARNING: LIB_ADS NOT AVAILABLE ON SIMULATOR! EXITING ...");
    dispatch_core_event({{"phase", "init"}, {"result", "ads_disabled"}, {"info", "is_simulator"}});
    return;
  }
  if (!provider_mode) {
    print("NO PROVIDER MODE SPECIFIED! EXITING ...");
    dispatch_core_event(
        {{"phase", "init"}, {"result", "ads_disabled"}, {"info", "no_provider_mode"}});
    return;
  }
  // A repeated call ends here without an event; restarting code has to clear `initialized` first.
  if (initialized) {
    print("lib_ads already initialized");
    return;
  }
  initialized = true;
  // Numbers the starts, so that a late answer from the ad quality plugin can be matched to the
  // start that asked.
  ++start_generation_;
  dispatch_core_event({{"phase", "pre_init"}});
  audio_fix();

  // The install id: the old file goes once per installation, then one id is made and kept.
  auto& utils = lib_ads_utils();
  json& session = runtime::globals().session;
  if (!session.is_object()) session = json::object();
  // The mark is kept in the session and saved where the host can, so later starts keep the id made
  // below.
  if (!truthy(key_of(session, "adid_removed"))) {
    utils.delete_adid();
    session["adid_removed"] = true;
    if (host().save_session) host().save_session();
  }
  // A saved id wins; a new one is made only when loading gives nothing and the native plugin
  // offers a generator.
  if (!utils.load_adid() && native_utils && native_utils->get_random_UUID) {
    if (auto id = native_utils->get_random_UUID(); id && !id->empty()) {
      utils.save_adid(*id, true);
      print("Advertising ID Mivoka (Random UUID): " + *id);
    }
  }

  if (!truthy(key_of(cfg(), "ironsource_adquality"))) {
    print("ad quality sdk disabled");
    start_library();
    return;
  }
  if (is_simulator || !truthy(key_of(cfg(), "nativeBuild"))) {
    print("ad quality sdk disabled on simulator");
    start_library();
    return;
  }
  auto aq = host().load_ad_quality ? host().load_ad_quality() : nullptr;
  if (!aq || !aq->init) {
    print("ad quality sdk not available");
    start_library();
    return;
  }
  // The debug switch is set before the plugin is initialised, so it is already in force during
  // that step.
  if (aq->set_debug) aq->set_debug(debug);
  if (aq->is_initialized && aq->is_initialized()) {
    print("ad quality sdk already initialized");
    start_library();
    return;
  }
  print("wait for ad quality sdk to initialize");
  json params = {{"app_key", key_of(cfg(), "ironsource_adquality_app_key")}};
  if (debug) params["log_level"] = "VERBOSE";
  // The start goes on at the plugin's answer, or after the time-out when it never answers.
  auto w = weak();
  // Shared by the plugin's answer and the time-out: whichever comes first sets it, and the other
  // then does nothing.
  auto done = std::make_shared<bool>(false);
  uint64_t gen = start_generation_;
  auto go_on = [w, done, gen](const std::string& why) {
    if (*done) return;
    *done = true;
    auto c = w.lock();
    if (!c) return;
    engine::engine().timers().cancel(c->ad_quality_timeout_);
    c->print(why);
    // While waiting, ads may have been removed or restarted. If this start was number 1 and a
    // restart made it 2, the late answer no longer matches and does not start the library a second
    // time.
    if (c->initialized && c->start_generation_ == gen) c->start_library();
  };
  aq->init(params, [go_on](const json& r) {
    go_on("Ad quality SDK init: " + text_form(key_of(r, "result")));
  });
  // The plugin may answer inside init() itself; then the start has already gone on and no time-out
  // is needed.
  if (!*done)
    ad_quality_timeout_ = engine::engine().timers().after(
        kAdQualityTimeoutMs, [go_on] { go_on("Ad quality SDK init: no answer, going on"); });
}

void LibAdsV2::start_library() {
  print("actual lib ads library init");
  // Both marks start at the present, so no interval is measured from before the start.
  double now = now_epoch();
  last_suspended = now;
  global_last_ad_shown = now;
  cancel_all_timers();
  // Left without a value until on_settings_updated() fills it in; a preload timer that fires in
  // between does nothing.
  can_serve_ads.reset();
  // The saved data and settings are loaded before the question whether an update is due. If none
  // is, the start continues directly with what was loaded.
  load_data_file();
  load_settings();
  if (should_update_settings())
    get_remote_settings();
  else
    on_settings_updated();
}

void LibAdsV2::on_settings_updated() {
  print("on_settings_updated()");
  // Invalid settings stop the start here: no listeners, no preload timers and no "initialized"
  // event.
  if (!validate_settings(settings)) return;
  // "tba" may be text, so "60" gives 60 seconds. A missing, unreadable, zero or negative value
  // falls back to the default, which also undoes a value from an earlier document.
  auto tba = to_number(key_of(settings, "tba"));
  if (tba && *tba > 0) {
    constants.MIN_TIME_BETWEEN_ADS = *tba;
    print("Setting MIN_TIME_BETWEEN_ADS to: " + text_form(*tba));
  } else {
    constants.MIN_TIME_BETWEEN_ADS = constants.DEFAULT_MIN_TIME_BETWEEN_ADS;
    print("Setting MIN_TIME_BETWEEN_ADS to default: " +
          text_form(constants.DEFAULT_MIN_TIME_BETWEEN_ADS));
  }
  // Must come before the listeners are registered, since those are chosen by the units found in
  // the road map.
  parse_settings();
  register_ad_listeners();
  if (ads_on() || show_rewarded) {
    auto [last_delay_ms, count, step] = init_providers();
    (void)count;
    (void)step;
    double delay = last_delay_ms / 1000.0;
    for (auto& [unit, seconds] : constants.PRELOAD_AFTER_TIME) seconds += delay;
    print("PRELOAD_AFTER_TIME delayed for (s): " + text_form(delay));
  }
  // From here the map exists but is empty; a unit is entered when its timer fires, so a scene
  // change before that shows nothing.
  can_serve_ads = std::map<std::string, bool>{};
  for (const auto& unit : kAdUnits) set_preload_timer(unit, constants.PRELOAD_AFTER_TIME[unit]);
  dispatch_core_event({{"phase", "init"}, {"result", "initialized"}});
}

void LibAdsV2::remove_ad_listeners() {
  auto& ev = engine::engine().events();
  for (auto& [name, id] : ad_listeners_) ev.remove(id);
  ad_listeners_.clear();
}

void LibAdsV2::register_ad_listeners() {
  // Makes the call repeatable: new settings replace the listeners instead of doubling them.
  remove_ad_listeners();
  auto& ev = engine::engine().events();
  auto w = weak();
  // Ties an event name to a member function. The handler gets a weak pointer and does nothing once
  // the core is gone.
  auto listen = [&](const std::string& name, bool (LibAdsV2::*fn)(const json&)) {
    ad_listeners_[name] = ev.add(name, [w, fn](const engine::Event& e) {
      if (auto c = w.lock()) ((*c).*fn)(e);
      return false;
    });
  };
  // A banner unit needs at least one hook, because the first one is read below to draw the border.
  if (auto it = road_map.find("banner"); it != road_map.end() && !it->second.hooks.empty()) {
    listen("banner_event", &LibAdsV2::on_banner_event);
    // A copy, so the border code works on its own hook and cannot change the one in the road map.
    json first = it->second.hooks.front();
    show_banner_border(true, &first);
  }
  if (road_map.count("interstitial"))
    listen("interstitial_event", &LibAdsV2::on_interstitial_event);
  if (road_map.count("video")) listen("video_event", &LibAdsV2::on_video_event);
  if (road_map.count("panel")) listen("panel_event", &LibAdsV2::on_panel_event);
  listen("ads_response", &LibAdsV2::on_ads_response);
}

void LibAdsV2::set_preload_timer(const std::string& unit, std::optional<double> seconds) {
  if (unit.empty()) return;
  auto& timers = engine::engine().timers();
  // A unit has at most one timer here. With no `seconds`, or with a disabled unit, the method does
  // no more than cancel the old one.
  if (auto it = preload_timers.find(unit); it != preload_timers.end()) {
    print("removing preload timer for: " + unit);
    timers.cancel(it->second);
    preload_timers.erase(it);
  }
  if (!ad_unit_enabled(unit) || !seconds) return;
  double s = *seconds;
  print("setting preload timer for: " + unit + " in " + text_form(s) + " sec");
  auto w = weak();
  // Timers count in milliseconds, so 10 seconds becomes 10000.
  preload_timers[unit] = timers.after(1000 * s, [w, unit, s] {
    auto c = w.lock();
    if (!c) return;
    c->print("preload_timer fired for: " + unit + " after " + text_form(s) + " sec");
    auto it = c->road_map.find(unit);
    // Checked when the timer fires and not when it is set, because ads may have been stopped or
    // the road map replaced in the meantime.
    if (!c->initialized || it == c->road_map.end() || it->second.hooks.empty() || !c->can_serve_ads)
      return;
    (*c->can_serve_ads)[unit] = true;
    if (unit == "interstitial")
      c->preload_interstitial();
    else if (unit == "panel")
      c->preload_panel();
    else if (unit == "video")
      c->preload_video();
    else if (unit == "banner")
      c->show_banner(false, true);
  });
}

void LibAdsV2::cancel_all_timers() {
  // The ad quality time-out is not among the timers cancelled here; its callback checks the start
  // number instead.
  auto& timers = engine::engine().timers();
  timers.cancel(autoinit_timer);
  autoinit_timer = {};
  cancel_provider_init_timers();
  for (auto& [unit, timer] : preload_timers) {
    print("cancel preload timer: " + unit);
    timers.cancel(timer);
  }
  preload_timers.clear();
}

void LibAdsV2::on_system_event(const json& event) {
  const std::string type = str_of(event, "type");
  print("-------- " + type + " -------------------------------");
  // The adapters are collected before they are called: a handler may lead back into code that
  // changes the provider records, and the copied pointers keep the adapters alive until the loop
  // ends.
  std::vector<AdapterPtr> libs;
  for (auto& [name, rec] : providers_data)
    if (rec.lib && rec.lib->onSystemEvent) libs.push_back(rec.lib);
  for (auto& lib : libs) engine::guarded("onSystemEvent", [&] { lib->onSystemEvent(event); });
  // The engine names them "start", "exit", "suspend" and "resume" (also with "application").
  if (type == "exit" || type == "applicationExit") {
    cancel_all_timers();
  } else if (type == "suspend" || type == "applicationSuspend") {
    last_suspended = now_epoch();
  } else if ((type == "resume" || type == "applicationResume") && (ads_on() || show_rewarded)) {
    // start_library() sets the suspend time as well, so a resume without a suspend counts from the
    // start. In debug the limit is 600: a gap of 700 seconds restarts the library, one of exactly
    // 600 does not.
    double since = now_epoch() - last_suspended.value_or(0);
    if (since > constants.REINIT_AFTER_SUSPEND) {
      print("Too long in suspend - REINIT LIB_ADS_V2");
      cancel_all_timers();
      hide_banner(true, true);
      hide_panel(true);
      // Without this, init() would stop at its "already initialized" check.
      initialized = false;
      init();
    }
  }
}

void LibAdsV2::drop_provider_libs() {
  // The records stay in the map and lose just their flag and adapter, so other data held in them
  // survives a restart.
  for (auto& [name, rec] : providers_data) {
    rec.initialized = false;
    rec.lib.reset();
  }
}

void LibAdsV2::remove_ads() {
  print("REMOVE ADS - STOP LIBRARY (begin)");
  // Timers go first so that no preload starts during the teardown. Banner and panel are hidden
  // while the adapters are still held, before drop_provider_libs() lets them go.
  cancel_all_timers();
  hide_banner(true);
  hide_panel();
  initialized = false;
  is_banner_shown = false;
  // Written to the settings in memory, so after this it is show_rewarded that lets init() pass its
  // first check.
  runtime::globals().mivoka_settings["showAds"] = false;
  drop_provider_libs();
  dispatch_core_event({{"phase", "ads_removed"}});
  print("REMOVE ADS - STOP LIBRARY (end)");
  if (show_rewarded) {
    print("RESTARTING LIBRARY DUE ENABLED REWARDED VIDEOS");
    init();
  }
}

void LibAdsV2::restart_ads() {
  print("RESTART ADS (begin)");
  // The same teardown as remove_ads(), but "showAds" is left alone and the start follows in any
  // case.
  cancel_all_timers();
  hide_banner(true);
  hide_panel();
  initialized = false;
  drop_provider_libs();
  init();
}

bool LibAdsV2::change_scene(const std::string& hook_name) {
  if (interstitials_disabled) {
    print("change scene - interstitials disabled");
    return false;
  }
  print("change scene()");
  auto it = road_map.find("interstitial");
  if (it == road_map.end() || it->second.hooks.empty() || !can_serve("interstitial")) {
    print("change scene() - interstitals not ready");
    return false;
  }
  // Counts only scene changes made while interstitials are ready. With a maximum of 3, calls one
  // and two return false and the third tries to show an ad; if none comes up the counter stays, so
  // the fourth tries again.
  ++change_scene_counter;
  print("Change scene " + std::to_string(change_scene_counter) + " / " +
        std::to_string(constants.CHANGE_SCENE_MAX_COUNTER));
  if (!ads_on() || !initialized || change_scene_counter < constants.CHANGE_SCENE_MAX_COUNTER)
    return false;
  if (!is_hook_name_valid(hook_name)) {
    print("change scene() - bad hook name: " + hook_name);
    return false;
  }
  // No hook at the current position means there is nothing to show now, so a preload is asked for
  // and the scene goes on without an ad.
  json* h = it->second.hook_at(it->second.counter);
  if (!h) {
    preload_interstitial();
    return false;
  }
  // A copy, because the calls that follow may change the road map the pointer leads into.
  json hook = *h;
  dump("Trying to show on change scene:", hook);
  if (!should_show_interstitial(hook)) return false;
  // The period starts again only when an ad really came up.
  bool shown = show_interstitial(hook_name, true);
  if (shown) change_scene_counter = 0;
  return shown;
}

void LibAdsV2::show_admob_banner(bool flag) {
  if (flag)
    show_banner();
  else
    hide_banner();
}

void LibAdsV2::set_debug_params(const json& params) {
  // Has no effect outside debug. Keys that are absent leave their values alone, and the two
  // switches below can be turned on here but not off again.
  if (!debug || !params.is_object()) return;
  dump("WARNING: lib_ads_v2 set_debug_params:", params);
  if (const json& v = key_of(params, "download_settings_url"); v.is_string())
    download_settings_url_ = v.get<std::string>();
  if (truthy(key_of(params, "get_remote_settings_disabled"))) remote_settings_disabled = true;
  if (truthy(key_of(params, "skip_simulator_check"))) skip_simulator_check_ = true;
  // Runs the setter only for a readable number, so a bad value keeps the present one.
  auto number = [&](const char* k, auto&& set) {
    if (auto n = to_number(key_of(params, k))) set(*n);
  };
  // A new preload time counts from the next set_preload_timer() that reads it; a timer already
  // running keeps its own.
  number("interstitial_preload_after_time",
         [&](double n) { constants.PRELOAD_AFTER_TIME["interstitial"] = n; });
  number("video_preload_after_time", [&](double n) { constants.PRELOAD_AFTER_TIME["video"] = n; });
  // Holds until on_settings_updated() next runs, which sets this value anew.
  number("min_time_between_ads", [&](double n) { constants.MIN_TIME_BETWEEN_ADS = n; });
  if (auto n = to_int<int>(key_of(params, "change_scene_max_counter")))
    constants.CHANGE_SCENE_MAX_COUNTER = *n;
  number("interstitial_preload_delay",
         [&](double n) { constants.PRELOAD_DELAY["interstitial"] = n; });
  number("video_preload_delay", [&](double n) { constants.PRELOAD_DELAY["video"] = n; });
}

}  // namespace lib_ads
