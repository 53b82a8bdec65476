/*
 * Fills the service slots of the title menu and the hub with this build's modules; both scenes
 * share one notification_init, while the hub's cross-promotion button comes from
 * lib_crosspromo_icon and not from lib_crosspromo_v3.
 */
#include "services/wire.h"

#include "hub/scene_game.h"
#include "services/lib_crosspromo_icon.h"
#include "services/lib_gdpr_notice.h"
#include "services/lib_notification.h"
#include "services/more_games_screen.h"
#include "shell/menu.h"

namespace services {

void wire() {
  auto& s = shell::menu::services();
  s.load_gdpr_notice = [] { lib_gdpr_notice::load(); };
  lib_crosspromo_v3::install();
  hub::scene_game::services().new_crosspromo_button = lib_crosspromo_icon::hub_button;
  s.notification_set_schedule_delay = [](double ms) { lib_notification::set_schedule_delay(ms); };
  s.notification_init = hub::scene_game::services().notification_init = [] { lib_notification::init(); };
}

}  // namespace services
