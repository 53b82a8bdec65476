/*
 * Holds the per-store provider switches as one JSON text fixed at compile time and hands it out
 * unparsed. Since the compiler sees just a string, a stray comma or misspelled key still builds
 * and shows up only when the text is parsed. A network can be false in a store or absent from it,
 * as avocarrot is under "itunes".
 */
#include "lib_ads/lib_ads_config.h"

namespace lib_ads {

namespace {
// Rows follow the "play" member; "huawei" serves only its own store.
constexpr std::string_view kProviderList = R"json({
  "play_admob_mediation": {
    "mivoka": true,
    "admob": true
  },
  "play_ironsource_mediation": {
    "mivoka": true,
    "ironsource": true,
    "kidoz": true,
    "superawesome": true
  },
  "play": {
    "mivoka": true,
    "adcolony": false,
    "admob": true,
    "applovin": false,
    "avocarrot": false,
    "chartboost": false,
    "fyber": false,
    "inmobi": false,
    "ironsource": false,
    "kidoz": true,
    "mobvista": false,
    "mytarget": false,
    "onemobile": false,
    "smaato": false,
    "startapp": false,
    "superawesome": true,
    "unityads": true,
    "vungle": false
  },
  "amazon": {
    "mivoka": true,
    "adcolony": false,
    "admob": true,
    "applovin": false,
    "avocarrot": false,
    "chartboost": false,
    "fyber": false,
    "inmobi": false,
    "ironsource": false,
    "kidoz": false,
    "mobvista": false,
    "mytarget": false,
    "onemobile": false,
    "smaato": false,
    "startapp": false,
    "superawesome": false,
    "unityads": false,
    "vungle": false
  },
  "itunes": {
    "mivoka": true,
    "adcolony": false,
    "admob": true,
    "applovin": false,
    "chartboost": false,
    "inmobi": true,
    "ironsource": true,
    "kidoz": true,
    "mobvista": false,
    "mytarget": false,
    "superawesome": true,
    "unityads": true,
    "vungle": true
  },
  "huawei": {
    "huawei": true
  }
})json";
}  // namespace

// The view points at static storage, so it stays valid for the whole run and nothing is copied or
// freed.
std::string_view lib_ads_config() { return kProviderList; }

}  // namespace lib_ads
