// The waterfalls of the four ad units and the handling of the adapters' answers. Until a unit's
// walk stands here, the unit refuses every request: nothing is loaded and nothing is shown.
#include "lib_ads/lib_ads_v2.h"

namespace lib_ads {

bool LibAdsV2::show_banner(bool, bool) { return false; }

void LibAdsV2::hide_banner(bool, bool internal) {
  if (!internal) keep_banner_hidden = true;
}

void LibAdsV2::show_banner_border(bool, const json*, bool) {}

void LibAdsV2::preload_interstitial() {}

bool LibAdsV2::show_interstitial(const std::string&, bool, bool, bool) { return false; }

bool LibAdsV2::check_will_show_interstitial(const std::string& hook_name) {
  return show_interstitial(hook_name, false, false, true);
}

bool LibAdsV2::is_interstitial_available() { return false; }

bool LibAdsV2::should_show_interstitial(const json&, bool) { return false; }

bool LibAdsV2::is_hook_name_valid(const std::string& hook_name) const {
  return hook_names.count(hook_name) > 0;
}

void LibAdsV2::preload_video() {}

void LibAdsV2::show_video(const std::string&) {}

std::pair<bool, std::string> LibAdsV2::is_video_ready(const std::string&, bool) {
  if (!initialized) return {false, "not_initialized"};
  return {false, "no_fill"};
}

void LibAdsV2::preload_panel(bool) {}

bool LibAdsV2::show_panel(std::optional<bool>, bool) { return false; }

void LibAdsV2::hide_panel(bool internal) {
  if (!internal) keep_panel_hidden = true;
}

bool LibAdsV2::on_banner_event(const json&) { return false; }
bool LibAdsV2::on_interstitial_event(const json&) { return false; }
bool LibAdsV2::on_video_event(const json&) { return false; }
bool LibAdsV2::on_panel_event(const json&) { return false; }
bool LibAdsV2::on_ads_response(const json&) { return false; }
void LibAdsV2::log_ads_displayed(const json&) {}

}  // namespace lib_ads
