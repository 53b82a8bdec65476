#pragma once
// What the start-up calls in the ad mediation: the banner policy and the mediation core.
#include <memory>
#include <string>

namespace runtime::neighbours {

// Loads the banner policy (`lib_banners_logic`): it installs check_show_banner.
void load_banner_policy();
// Loads the ad mediation core into the global `lib_ads`; it starts itself 1000 ms later.
void load_lib_ads();

}  // namespace runtime::neighbours
