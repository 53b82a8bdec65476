/*
 * Turns each ad request into one named event on the engine's dispatcher and keeps no state or
 * answer of its own.
 */
#include "lib_ads/lib_mivoka_win.h"

#include "engine/core/engine.h"

namespace lib_ads::lib_mivoka_win {

void remove_banner() { engine::engine().events().dispatch(nlohmann::json{{"name", "removeAdMobBanner"}}); }

void loadAdmob(const std::string& ad_unit_id, const nlohmann::json& ad_mode) {
  // Returns before the dispatch below, so "destroy" is never announced as an ad unit id.
  if (ad_unit_id == "destroy") return remove_banner();
  engine::engine().events().dispatch(
      nlohmann::json{{"name", "showAdMobBanner"}, {"ad_unit_id", ad_unit_id}, {"ad_mode", ad_mode}});
}

void loadAdmobInterstitial(const std::string& ad_unit_id, const nlohmann::json& ad_mode) {
  engine::engine().events().dispatch(nlohmann::json{
      {"name", "showAdMobInterstitial"}, {"ad_unit_id", ad_unit_id}, {"ad_mode", ad_mode}});
}

}  // namespace lib_ads::lib_mivoka_win
