/*
 * Gives start-up its two calls into the ad library and keeps the created object in the globals.
 */
#include "runtime/neighbours.h"

#include "lib_ads/lib_ads_v2.h"
#include "lib_ads/lib_banners_logic.h"
#include "runtime/globals.h"
#include "runtime/utils.h"

namespace runtime::neighbours {

void load_banner_policy() { lib_ads::load_banners_logic(); }

void load_lib_ads() { globals().lib_ads = lib_ads::new_lib_ads(); }

}  // namespace runtime::neighbours
