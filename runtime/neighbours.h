#pragma once
// What the start-up calls in the ad mediation and the services: until those modules are in the
// build, these stand-ins answer as "ads off / nothing loaded" and send no request.
#include <memory>
#include <string>

namespace runtime::neighbours {

// The remote-configuration client (`lib_remote_config.new_config()`).
struct RemoteConfig {
  std::string app_id;
  std::string mode = "remote";
  // Sends the request; the stand-in sends nothing. Nobody waits for the answer.
  virtual void get_config();
  virtual ~RemoteConfig() = default;
};
std::shared_ptr<RemoteConfig> new_config();

// Loads the banner policy (`lib_banners_logic`): it installs check_show_banner.
void load_banner_policy();
// Loads the ad mediation core into the global `lib_ads`; it starts itself 1000 ms later.
void load_lib_ads();

}  // namespace runtime::neighbours
