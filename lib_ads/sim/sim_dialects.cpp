// The dialect of each simulated ad plugin module, one row each.
#include <cctype>

#include "engine/plugins/plugins.h"
#include "lib_ads/sim/sim_network.h"

namespace lib_ads::sim {

namespace {

using Functions = std::map<std::string, SimFunction>;

// The load, readiness and show calls of one kind of full-screen ad under the names most plugins
// give them: "load_<name>", "is_<name>_loaded" (when the plugin has it) and "show_<name>". The
// load names the placement at argument `load_at`, the readiness question and the show at `at`
// (-1: none).
void add_fullscreen(Functions& f, const std::string& name, const std::string& type, int load_at,
                    int at, bool ready = true) {
  f["load_" + name] = {Call::load, type, load_at};
  if (ready) f["is_" + name + "_loaded"] = {Call::ready, type, at};
  f["show_" + name] = {Call::show, type, at};
}

// The banner calls: `load` as "load_banner", "show_banner", "hide_banner", and "destroy_banner"
// when the plugin has it.
void add_banner(Functions& f, SimFunction load, bool destroy = false) {
  f["load_banner"] = std::move(load);
  f["show_banner"] = {Call::show_banner, "banner"};
  f["hide_banner"] = {Call::hide_banner, "banner"};
  if (destroy) f["destroy_banner"] = {Call::destroy_banner, "banner"};
}

// A myTarget slot: a whole number of up to ten digits, as text or number.
bool mytarget_slot(const std::string&, const json& id) {
  if (id.is_number_unsigned() || (id.is_number_integer() && id.get<long long>() >= 0)) return true;
  if (!id.is_string()) return false;
  const std::string& s = id.get_ref<const std::string&>();
  if (s.empty() || s.size() > 10) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

Dialect mytarget() {
  Dialect d;
  d.module = "plugin.mivoka.lib_ads.mytarget";
  d.provider = "mytarget";
  d.event_name = "MyTargetEvent";
  d.functions = {{"init", {Call::init, ""}}};
  add_fullscreen(d.functions, "interstitial", "interstitial", 0, -1, false);
  add_banner(d.functions, {Call::load, "banner", 0, 1});
  add_fullscreen(d.functions, "video", "rewarded", 0, -1, false);
  d.id_ok = mytarget_slot;
  return d;
}

// OneMobile and Smaato (Android only): every load names the slot by both ids (pid, sid); shows
// take none. OneMobile serves interstitials and banners only.
Functions pid_sid_functions() {
  Functions f = {
      {"init", {Call::init, ""}},
      {"load_interstitial", {.call = Call::load, .type = "interstitial", .placement = 0, .second = 1}},
      {"show_interstitial", {Call::show, "interstitial"}},
  };
  add_banner(f, {.call = Call::load, .type = "banner", .placement = 0, .align = 2, .size = 3,
                 .second = 1});
  return f;
}

Dialect onemobile() {
  Dialect d;
  d.module = "plugin.mivoka.lib_ads.onemobile";
  d.provider = "onemobile";
  d.event_name = "OnemobileEvent";
  d.functions = pid_sid_functions();
  return d;
}

// Smaato adds skippable videos (answered as "interstitial") and rewarded videos.
Dialect smaato() {
  Dialect d;
  d.module = "plugin.mivoka.lib_ads.smaato";
  d.provider = "smaato";
  d.event_name = "SmaatoEvent";
  d.functions = pid_sid_functions();
  d.functions["load_skippable_video"] = {.call = Call::load, .type = "video", .placement = 0, .second = 1};
  d.functions["show_skippable_video"] = {Call::show, "video"};
  d.functions["load_video"] = {.call = Call::load, .type = "rewarded", .placement = 0, .second = 1};
  d.functions["show_video"] = {Call::show, "rewarded"};
  return d;
}

// StartApp (Android only): started with a 9-digit app id; one slot per type, no ids after that;
// the banner load takes only the alignment.
Dialect startapp() {
  Dialect d;
  d.module = "plugin.mivoka.lib_ads.startapp";
  d.provider = "startapp";
  d.event_name = "StartAppEvent";
  d.functions = {{"init", {Call::init, ""}}};
  add_fullscreen(d.functions, "interstitial", "interstitial", -1, -1);
  add_banner(d.functions, {.call = Call::load, .type = "banner", .align = 0});
  add_fullscreen(d.functions, "video", "rewarded", -1, -1);
  d.init_ok = [](const json& args) {
    const json id = engine::plugins::arg(args, 0);
    if (!id.is_string() || id.get_ref<const std::string&>().size() != 9) return false;
    for (char c : id.get_ref<const std::string&>())
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
  };
  return d;
}

bool digits(const std::string& s, size_t from, size_t n) {
  if (s.size() < from + n) return false;
  for (size_t i = from; i < from + n; ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// An AdMob id: "ca-app-pub-", a 16-digit publisher number, then `sep` and a 10-digit number
// ("~" for the app, "/" for an ad unit).
bool admob_id(const json& id, char sep) {
  static const std::string prefix = "ca-app-pub-";
  if (!id.is_string()) return false;
  const std::string& s = id.get_ref<const std::string&>();
  return s.size() == prefix.size() + 27 && s.compare(0, prefix.size(), prefix) == 0 &&
         digits(s, prefix.size(), 16) && s[prefix.size() + 16] == sep &&
         digits(s, prefix.size() + 17, 10);
}

std::map<std::string, BannerSize> admob_sizes() {
  return {{"BANNER", {320, 50}},           {"LARGE_BANNER", {320, 100}},
          {"MEDIUM_RECTANGLE", {300, 250}}, {"FULL_BANNER", {468, 60}},
          {"LEADERBOARD", {728, 90}},      {"SMART_BANNER", {0, 50}},
          {"FLUID", {0, 50}},              {"CALCULATED", {0, 50, true}},
          {"CUSTOM", {320, 50, true}}};
}

Dialect admob(const std::string& module) {
  Dialect d;
  d.module = module;
  d.provider = "admob";
  d.event_name = "AdmobEvent";
  d.functions = {
      {"init", {Call::init, ""}},
      {"set_test_devices", {Call::keep, "test_devices"}},
      {"list_test_devices", {Call::kept, "test_devices", 0}},
      {"set_test_mode", {Call::keep, "test_mode"}},
      {"set_auto_banner_sticker", {Call::keep, "sticker"}},
      {"get_auto_banner_sticker", {Call::kept, "sticker", 0}},
      {"show_banner_sticker", {Call::keep, "sticker_shown"}},
      {"get_banner_info", {Call::banner_info, "banner"}},
      {"open_ad_inspector", {Call::inspector, ""}},
  };
  add_fullscreen(d.functions, "interstitial", "interstitial", 0, -1);
  add_banner(d.functions, {Call::load, "banner", 0, 4, 6, 7, 8}, true);
  add_fullscreen(d.functions, "video", "rewarded", 0, -1);
  d.banner_sizes = admob_sizes();
  d.sticker_key = "sticker";
  d.id_ok = [](const std::string&, const json& id) { return admob_id(id, '/'); };
  d.init_ok = [](const json& args) { return admob_id(engine::plugins::arg(args, 0), '~'); };
  return d;
}

// The AdMob entry of the legacy bridge: no start-up, the command word first.
Dialect admob_bridge() {
  Dialect d;
  d.module = "mivokaLib.Admob";
  d.provider = "admob";
  d.event_name = "AdmobEvent";
  d.needs_init = false;
  d.functions = {
      {"load_interstitial", {Call::load, "interstitial", 1}},
      {"isLoaded", {Call::ready, "interstitial"}},
      {"show_interstitial", {Call::show, "interstitial"}},
      {"load_banner", {Call::load, "banner", 1, 6}},
      {"show_banner", {Call::show_banner, "banner"}},
      {"hide_banner", {Call::hide_banner, "banner"}},
      {"load_video", {Call::load, "rewarded", 1}},
      {"isVideoLoaded", {Call::ready, "rewarded"}},
      {"show_video", {Call::show, "rewarded"}},
      {"on_pause", {Call::keep, "lifecycle"}},
      {"on_resume", {Call::keep, "lifecycle"}},
      {"on_destroy", {Call::keep, "lifecycle"}},
  };
  d.id_ok = [](const std::string&, const json& id) { return admob_id(id, '/'); };
  return d;
}

// A Huawei slot: 10 lower-case letters and digits (14 for the network's test slots).
bool huawei_slot(const std::string&, const json& id) {
  if (!id.is_string()) return false;
  const std::string& s = id.get_ref<const std::string&>();
  if (s.size() != 10 && s.size() != 14) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c)) && !(c >= 'a' && c <= 'z')) return false;
  return true;
}

Dialect huawei() {
  Dialect d;
  d.module = "plugin.mivoka.huawei.ads";
  d.provider = "huawei";
  d.event_name = "HuaweiAdsEvent";
  d.opened = "displayed";
  d.abort = "show_video_cancelled";
  d.functions = {
      {"init", {Call::init, ""}},
      {"set_content_rating", {Call::keep, "content_rating"}},
  };
  add_fullscreen(d.functions, "interstitial", "interstitial", 0, -1);
  add_fullscreen(d.functions, "video", "rewarded", 0, -1);
  d.id_ok = huawei_slot;
  return d;
}

// Kidoz: no ids after the start-up; "failed", "displayed" and "reward"; a video ends with
// "closed" only; the plugin also reports its panel view and banner (see `report`).
Dialect kidoz() {
  Dialect d;
  d.module = "plugin.mivoka.lib_ads.kidoz";
  d.provider = "kidoz";
  d.event_name = "KidozEvent";
  d.types["panel"] = "panelView";
  d.nofill = "failed";
  d.opened = "displayed";
  d.rewarded_start = "displayed";
  d.reward = "reward";
  d.abort = "";
  d.rewarded_error = "";
  d.rewarded_close = "closed";
  d.functions = {{"init", {Call::init, ""}}};
  add_fullscreen(d.functions, "interstitial", "interstitial", -1, -1);
  add_fullscreen(d.functions, "video", "rewarded", -1, -1);
  return d;
}

Dialect superawesome() {
  Dialect d;
  d.module = "plugin.mivoka.lib_ads.superawesome";
  d.provider = "superawesome";
  d.event_name = "SuperawesomeEvent";
  d.opened = "displayed";
  d.abort = "";  // a video left early only closes
  d.rewarded_close = "closed";
  d.functions = {
      {"init", {Call::init, ""}},
      {"set_test_mode", {Call::set, ""}},
      {"set_parental_gate_mode", {Call::set, ""}},
      {"set_webview_check", {Call::set, ""}},
      {"check_webview", {Call::ignore, ""}},
  };
  add_fullscreen(d.functions, "interstitial", "interstitial", 0, 0);
  add_fullscreen(d.functions, "skippable_video", "video", 0, 0);
  add_fullscreen(d.functions, "video", "rewarded", 0, 0);
  return d;
}

Dialect unityads() {
  Dialect d;
  d.module = "plugin.mivoka.lib_ads.unityads";
  d.provider = "unityads";
  d.event_name = "UnityAdsEvent";
  d.opened = "displayed";
  d.closed = "finished";
  d.functions = {{"init", {Call::init, ""}}};
  add_fullscreen(d.functions, "skippable_video", "video", 0, 0);
  add_fullscreen(d.functions, "video", "rewarded", 0, 0);
  return d;
}

Dialect inmobi() {
  Dialect d;
  d.module = "plugin.mivoka.lib_ads.inmobi";
  d.provider = "inmobi";
  d.event_name = "InMobiEvent";
  d.functions = {{"init", {Call::init, ""}}};
  add_fullscreen(d.functions, "interstitial", "interstitial", 0, 0);
  add_banner(d.functions, {Call::load, "banner", 0, 1});
  add_fullscreen(d.functions, "video", "rewarded", 0, 0);
  return d;
}

Dialect ironsource() {
  Dialect d;
  d.module = "plugin.mivoka.lib_ads.ironsource";
  d.provider = "ironsource";
  d.event_name = "IronsourceEvent";
  d.rewarded_start = "opened";
  d.abort = "";  // a video left early only closes
  d.rewarded_close = "closed";
  d.functions = {
      {"init", {Call::init, ""}},
      {"set_rv_manual_mode", {Call::set, ""}},
      {"set_level_play_listeners", {Call::set, ""}},
      {"set_banners_enabled", {Call::set, ""}},
      {"set_auto_banner_sticker", {Call::keep, "sticker"}},
      {"get_auto_banner_sticker", {Call::kept, "sticker", 0}},
      {"show_banner_sticker", {Call::keep, "sticker_shown"}},
      {"check_integration", {Call::ignore, ""}},
  };
  add_fullscreen(d.functions, "interstitial", "interstitial", 0, 0);
  add_fullscreen(d.functions, "video", "rewarded", 0, 0);
  add_banner(d.functions, {Call::load, "banner", 0, 1, 2, 3, 4}, true);
  d.banner_sizes = {{"BANNER", {320, 50}},    {"LARGE", {320, 90}}, {"RECTANGLE", {300, 250}},
                    {"SMART", {0, 50}},       {"CUSTOM", {320, 50, true}}};
  d.sticker_key = "sticker";
  return d;
}

Dialect vungle() {
  Dialect d;
  d.module = "plugin.mivoka.lib_ads.vungle";
  d.provider = "vungle";
  d.event_name = "VungleEvent";
  d.functions = {
      {"init", {Call::init, ""}},
      {"SetSDKLogging", {Call::set, ""}},
      {"set_gdpr_status", {Call::keep, "gdpr_status"}},
      {"get_gdpr_status", {Call::kept, "gdpr_status", 0}},
  };
  add_fullscreen(d.functions, "interstitial", "interstitial", 0, 0);
  add_fullscreen(d.functions, "video", "rewarded", 0, 0);
  d.init_placements = 1;
  return d;
}

// Without the optional rewarded calls, as the plugin ships.
Dialect chartboost() {
  Dialect d;
  d.module = "plugin.mivoka.lib_ads.chartboost";
  d.provider = "chartboost";
  d.event_name = "ChartboostEvent";
  d.functions = {
      {"init", {Call::init, ""}},
      {"load", {Call::load, "interstitial"}},
      {"isLoaded", {Call::ready, "interstitial"}},
      {"show", {Call::show, "interstitial"}},
  };
  return d;
}

Dialect fyber() {
  Dialect d;
  d.module = "plugin.mivoka.lib_ads.fyber";
  d.provider = "fyber";
  d.event_name = "FyberEvent";
  d.opened = "displayed";
  d.closed = "show_interstitial_closed";
  d.interstitial_error = "show_interstitial_error";
  d.clicked = "show_interstitial_clicked";
  d.functions = {{"init", {Call::init, ""}}};
  add_fullscreen(d.functions, "interstitial", "interstitial", -1, -1, false);
  add_banner(d.functions, {Call::load, "banner", -1, 0}, true);
  add_fullscreen(d.functions, "video", "rewarded", -1, -1, false);
  return d;
}

// The Chartboost entry of the legacy bridge: no start-up of its own; "isLoaded" answers at once.
Dialect chartboost_bridge() {
  Dialect d;
  d.module = "mivokaLib.Chartboost";
  d.provider = "chartboost";
  d.event_name = "ChartboostEvent";
  d.needs_init = false;
  d.functions = {
      {"load", {Call::load, "interstitial"}},
      {"isLoaded", {Call::ready, "interstitial"}},
      {"show", {Call::show, "interstitial"}},
      {"on_pause", {Call::keep, "lifecycle"}},
      {"on_resume", {Call::keep, "lifecycle"}},
      {"destroy", {Call::keep, "lifecycle"}},
  };
  return d;
}

// The Fyber entry of the legacy library: the plugin's operations as commands (the banner load
// is "create_banner"), answered by FyberEvent records.
Dialect fyber_bridge() {
  Dialect d = fyber();
  d.module = "mivokaLib.Fyber";
  d.functions = {
      {"init", {Call::init, ""}},
      {"load_interstitial", {Call::load, "interstitial"}},
      {"show_interstitial", {Call::show, "interstitial"}},
      {"create_banner", {Call::load, "banner", -1, 1}},
      {"show_banner", {Call::show_banner, "banner"}},
      {"hide_banner", {Call::hide_banner, "banner"}},
      {"destroy_banner", {Call::destroy_banner, "banner"}},
      {"load_video", {Call::load, "rewarded"}},
      {"show_video", {Call::show, "rewarded"}},
  };
  return d;
}

// Text that starts with `prefix` and has more after it.
bool prefixed(const json& id, const std::string& prefix) {
  return id.is_string() && id.get_ref<const std::string&>().size() > prefix.size() &&
         id.get_ref<const std::string&>().compare(0, prefix.size(), prefix) == 0;
}

// AdColony: started with the app id ("app...") and its zones ("vz..."), which it reports done;
// a load of a zone outside the start-up's list fails.
Dialect adcolony() {
  Dialect d;
  d.module = "plugin.mivoka.lib_ads.adcolony";
  d.provider = "adcolony";
  d.event_name = "AdColonyEvent";
  d.types["init"] = "init";
  d.functions = {
      {"init", {Call::init, ""}},
      {"set_test_mode", {Call::set, ""}},
      {"load_interstitial", {Call::load, "interstitial", 0}},
      {"is_interstitial_loaded", {Call::ready, "interstitial"}},
      {"show_interstitial", {Call::show, "interstitial"}},
      {"load_video", {Call::load, "rewarded", 0}},
      {"is_video_loaded", {Call::ready, "rewarded"}},
      {"show_video", {Call::show, "rewarded", 0}},
  };
  d.init_event = true;
  d.init_placements = 1;
  d.init_ok = [](const json& args) {
    return prefixed(engine::plugins::arg(args, 0), "app") && engine::plugins::arg(args, 1).is_array();
  };
  d.id_ok = [](const std::string&, const json& id) { return prefixed(id, "vz"); };
  return d;
}

// AppLovin: one slot per zone, the default zone (no zone given) included.
Dialect applovin() {
  Dialect d;
  d.module = "plugin.mivoka.lib_ads.applovin";
  d.provider = "applovin";
  d.event_name = "ApplovinEvent";
  d.opened = "displayed";
  d.abort = "show_video_cancelled";
  d.functions = {
      {"init", {Call::init, ""}},
      {"set_test_mode", {Call::set, ""}},
      {"load_interstitial", {Call::load, "interstitial", 0}},
      {"is_interstitial_loaded", {Call::ready, "interstitial", 0}},
      {"show_interstitial", {Call::show, "interstitial", 0}},
      {"load_video", {Call::load, "rewarded", 0}},
      {"is_video_loaded", {Call::ready, "rewarded", 0}},
      {"show_video", {Call::show, "rewarded", 0}},
      {"show_mediation_debugger", {Call::inspector, ""}},
  };
  return d;
}

// A placement id in UUID form: 8-4-4-4-12 hexadecimal digits.
bool uuid(const std::string&, const json& id) {
  if (!id.is_string()) return false;
  const std::string& s = id.get_ref<const std::string&>();
  if (s.size() != 36) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash != (s[i] == '-')) return false;
    if (!dash && !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  }
  return true;
}

// Avocarrot: readiness calls of its own, and `is_video_loaded` answering through a callback.
Dialect avocarrot() {
  Dialect d;
  d.module = "plugin.mivoka.lib_ads.avocarrot";
  d.provider = "avocarrot";
  d.event_name = "AvocarrotEvent";
  d.opened = "displayed";
  d.functions = {
      {"init", {Call::init, ""}},
      {"load_interstitial", {Call::load, "interstitial", 0}},
      {"is_interstitial_ready", {Call::ready, "interstitial"}},
      {"show_interstitial", {Call::show, "interstitial"}},
      {"load_banner", {Call::load, "banner", 0, 1, 2}},
      {"show_banner", {Call::show_banner, "banner"}},
      {"hide_banner", {Call::hide_banner, "banner"}},
      {"load_video", {Call::load, "rewarded", 0}},
      {"is_video_ready", {Call::ready, "rewarded"}},
      {"is_video_loaded", {Call::ready, "rewarded"}},
      {"show_video", {Call::show, "rewarded"}},
      {"set_test_devices", {Call::keep, "test_devices"}},
      {"list_test_devices", {Call::kept, "test_devices", 0}},
  };
  d.banner_sizes = {{"small", {320, 50}}};
  d.id_ok = uuid;
  return d;
}

// Mobvista: one slot per unit; the interstitial and skippable shows show what is loaded, and a
// rewarded show needs the hook's `tid` before the unit. The app key is 32 lower-case hex digits.
Dialect mobvista() {
  Dialect d;
  d.module = "plugin.mivoka.lib_ads.mobvista";
  d.provider = "mobvista";
  d.event_name = "MobvistaEvent";
  d.functions = {
      {"init", {Call::init, ""}},
      {"load_interstitial", {Call::load, "interstitial", 0}},
      {"is_interstitial_loaded", {Call::ready, "interstitial"}},
      {"show_interstitial", {Call::show, "interstitial"}},
      {"load_skippable_video", {Call::load, "video", 0}},
      {"is_skippable_video_loaded", {Call::ready, "video"}},
      {"show_skippable_video", {Call::show, "video"}},
      {"load_video", {Call::load, "rewarded", 0}},
      {"is_video_loaded", {Call::ready, "rewarded", 0}},
      {"show_video", {Call::show, "rewarded", 1}},
  };
  d.init_ok = [](const json& args) {
    const json key = engine::plugins::arg(args, 1);
    if (!key.is_string() || key.get_ref<const std::string&>().size() != 32) return false;
    for (char c : key.get_ref<const std::string&>())
      if (!std::isdigit(static_cast<unsigned char>(c)) && !(c >= 'a' && c <= 'f')) return false;
    return true;
  };
  d.show_ok = [](const std::string& type, const json& args) {
    if (type != "rewarded") return true;
    const json tid = engine::plugins::arg(args, 0);
    return (tid.is_string() && !tid.get_ref<const std::string&>().empty()) || tid.is_number();
  };
  return d;
}

}  // namespace

const std::vector<Dialect>& dialects() {
  static const std::vector<Dialect> rows = {
      mytarget(),
      onemobile(),
      smaato(),
      startapp(),
      admob("plugin.mivoka.lib_ads.admob"),
      admob("plugin.mivoka.lib_ads.admob_mediation"),
      huawei(),
      kidoz(),
      superawesome(),
      unityads(),
      inmobi(),
      ironsource(),
      vungle(),
      chartboost(),
      fyber(),
      adcolony(),
      applovin(),
      avocarrot(),
      mobvista(),
  };
  return rows;
}

const std::vector<std::pair<std::string, Dialect>>& bridge_entries() {
  static const std::vector<std::pair<std::string, Dialect>> rows = {
      {"Admob", admob_bridge()},
      {"Chartboost", chartboost_bridge()},
      {"Fyber", fyber_bridge()},
  };
  return rows;
}

}  // namespace lib_ads::sim
