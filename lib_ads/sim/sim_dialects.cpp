// The dialect of each simulated ad plugin module, one row each.
#include <cctype>

#include "lib_ads/sim/sim_network.h"

namespace lib_ads::sim {

namespace {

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
  d.functions = {
      {"init", {Call::init, "", -1, -1}},
      {"load_interstitial", {Call::load, "interstitial", 0, -1}},
      {"show_interstitial", {Call::show, "interstitial", -1, -1}},
      {"load_banner", {Call::load, "banner", 0, 1}},
      {"show_banner", {Call::show_banner, "banner", -1, -1}},
      {"hide_banner", {Call::hide_banner, "banner", -1, -1}},
      {"load_video", {Call::load, "rewarded", 0, -1}},
      {"show_video", {Call::show, "rewarded", -1, -1}},
  };
  d.id_ok = mytarget_slot;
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
      {"init", {Call::init, "", -1, -1}},
      {"set_test_mode", {Call::set, "", -1, -1}},
      {"set_parental_gate_mode", {Call::set, "", -1, -1}},
      {"set_webview_check", {Call::set, "", -1, -1}},
      {"check_webview", {Call::ignore, "", -1, -1}},
      {"load_interstitial", {Call::load, "interstitial", 0, -1}},
      {"show_interstitial", {Call::show, "interstitial", 0, -1}},
      {"is_interstitial_loaded", {Call::ready, "interstitial", 0, -1}},
      {"load_skippable_video", {Call::load, "video", 0, -1}},
      {"show_skippable_video", {Call::show, "video", 0, -1}},
      {"is_skippable_video_loaded", {Call::ready, "video", 0, -1}},
      {"load_video", {Call::load, "rewarded", 0, -1}},
      {"show_video", {Call::show, "rewarded", 0, -1}},
      {"is_video_loaded", {Call::ready, "rewarded", 0, -1}},
  };
  return d;
}

Dialect unityads() {
  Dialect d;
  d.module = "plugin.mivoka.lib_ads.unityads";
  d.provider = "unityads";
  d.event_name = "UnityAdsEvent";
  d.opened = "displayed";
  d.closed = "finished";
  d.functions = {
      {"init", {Call::init, "", -1, -1}},
      {"load_skippable_video", {Call::load, "video", 0, -1}},
      {"show_skippable_video", {Call::show, "video", 0, -1}},
      {"is_skippable_video_loaded", {Call::ready, "video", 0, -1}},
      {"load_video", {Call::load, "rewarded", 0, -1}},
      {"show_video", {Call::show, "rewarded", 0, -1}},
      {"is_video_loaded", {Call::ready, "rewarded", 0, -1}},
  };
  return d;
}

Dialect inmobi() {
  Dialect d;
  d.module = "plugin.mivoka.lib_ads.inmobi";
  d.provider = "inmobi";
  d.event_name = "InMobiEvent";
  d.functions = {
      {"init", {Call::init, "", -1, -1}},
      {"load_interstitial", {Call::load, "interstitial", 0, -1}},
      {"show_interstitial", {Call::show, "interstitial", 0, -1}},
      {"is_interstitial_loaded", {Call::ready, "interstitial", 0, -1}},
      {"load_banner", {Call::load, "banner", 0, 1}},
      {"show_banner", {Call::show_banner, "banner", -1, -1}},
      {"hide_banner", {Call::hide_banner, "banner", -1, -1}},
      {"load_video", {Call::load, "rewarded", 0, -1}},
      {"show_video", {Call::show, "rewarded", 0, -1}},
      {"is_video_loaded", {Call::ready, "rewarded", 0, -1}},
  };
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
      {"init", {Call::init, "", -1, -1}},
      {"set_rv_manual_mode", {Call::set, "", -1, -1}},
      {"set_level_play_listeners", {Call::set, "", -1, -1}},
      {"set_banners_enabled", {Call::set, "", -1, -1}},
      {"set_auto_banner_sticker", {Call::set, "", -1, -1}},
      {"get_auto_banner_sticker", {Call::ignore, "", -1, -1}},
      {"show_banner_sticker", {Call::set, "", -1, -1}},
      {"check_integration", {Call::ignore, "", -1, -1}},
      {"load_interstitial", {Call::load, "interstitial", 0, -1}},
      {"is_interstitial_loaded", {Call::ready, "interstitial", 0, -1}},
      {"show_interstitial", {Call::show, "interstitial", 0, -1}},
      {"load_video", {Call::load, "rewarded", 0, -1}},
      {"is_video_loaded", {Call::ready, "rewarded", 0, -1}},
      {"show_video", {Call::show, "rewarded", 0, -1}},
      {"load_banner", {Call::load, "banner", 0, 1}},
      {"show_banner", {Call::show_banner, "banner", -1, -1}},
      {"hide_banner", {Call::hide_banner, "banner", -1, -1}},
      {"destroy_banner", {Call::destroy_banner, "banner", -1, -1}},
  };
  return d;
}

Dialect vungle() {
  Dialect d;
  d.module = "plugin.mivoka.lib_ads.vungle";
  d.provider = "vungle";
  d.event_name = "VungleEvent";
  d.functions = {
      {"init", {Call::init, "", -1, -1}},
      {"load_interstitial", {Call::load, "interstitial", 0, -1}},
      {"is_interstitial_loaded", {Call::ready, "interstitial", 0, -1}},
      {"show_interstitial", {Call::show, "interstitial", 0, -1}},
      {"load_video", {Call::load, "rewarded", 0, -1}},
      {"is_video_loaded", {Call::ready, "rewarded", 0, -1}},
      {"show_video", {Call::show, "rewarded", 0, -1}},
  };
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
      {"init", {Call::init, "", -1, -1}},
      {"load", {Call::load, "interstitial", -1, -1}},
      {"isLoaded", {Call::ready, "interstitial", -1, -1}},
      {"show", {Call::show, "interstitial", -1, -1}},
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
  d.functions = {
      {"init", {Call::init, "", -1, -1}},
      {"load_interstitial", {Call::load, "interstitial", -1, -1}},
      {"show_interstitial", {Call::show, "interstitial", -1, -1}},
      {"load_banner", {Call::load, "banner", -1, 0}},
      {"show_banner", {Call::show_banner, "banner", -1, -1}},
      {"hide_banner", {Call::hide_banner, "banner", -1, -1}},
      {"destroy_banner", {Call::destroy_banner, "banner", -1, -1}},
      {"load_video", {Call::load, "rewarded", -1, -1}},
      {"show_video", {Call::show, "rewarded", -1, -1}},
  };
  return d;
}

}  // namespace

const std::vector<Dialect>& dialects() {
  static const std::vector<Dialect> rows = {
      mytarget(),
      superawesome(),
      unityads(),
      inmobi(),
      ironsource(),
      vungle(),
      chartboost(),
      fyber(),
  };
  return rows;
}

}  // namespace lib_ads::sim
