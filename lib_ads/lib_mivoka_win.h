#pragma once
// The app's side of the Windows host application, which shows the ads the app asks for: each
// request becomes an event on the global dispatcher for the host to hear.
#include <string>

#include <nlohmann/json.hpp>

namespace lib_ads::lib_mivoka_win {

// Dispatches "removeAdMobBanner".
void remove_banner();
// "destroy" removes the banner; any other id dispatches "showAdMobBanner" with both values.
void loadAdmob(const std::string& ad_unit_id, const nlohmann::json& ad_mode = nullptr);
// Dispatches "showAdMobInterstitial" with both values.
void loadAdmobInterstitial(const std::string& ad_unit_id, const nlohmann::json& ad_mode = nullptr);

}  // namespace lib_ads::lib_mivoka_win
