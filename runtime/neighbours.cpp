#include "runtime/neighbours.h"

#include "lib_ads/lib_ads_v2.h"
#include "lib_ads/lib_banners_logic.h"
#include "runtime/globals.h"
#include "runtime/utils.h"

namespace runtime::neighbours {

void RemoteConfig::get_config() {
  utils::debug_line("LIB_REMOTE_CONFIG", "get_config: no request sent");
}

std::shared_ptr<RemoteConfig> new_config() {
  auto c = std::make_shared<RemoteConfig>();
  c->app_id = setting<std::string>("more_games_app_id", "");
  return c;
}

void load_banner_policy() { lib_ads::load_banners_logic(); }

void load_lib_ads() { globals().lib_ads = lib_ads::new_lib_ads(); }

}  // namespace runtime::neighbours
