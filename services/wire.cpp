#include "services/wire.h"

#include "hub/scene_game.h"
#include "services/lib_crosspromo_icon.h"
#include "services/lib_gdpr_notice.h"
#include "services/more_games_screen.h"
#include "shell/menu.h"

namespace services {

void wire() {
  auto& s = shell::menu::services();
  s.load_gdpr_notice = [] { lib_gdpr_notice::load(); };
  lib_crosspromo_v3::install();
  hub::scene_game::services().new_crosspromo_button = lib_crosspromo_icon::hub_button;
}

}  // namespace services
