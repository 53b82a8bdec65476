#pragma once
// Hands the title scene the service modules of this build.

namespace services {

// Fills shell::menu::services() with the modules that exist (called beside shell::wire()).
void wire();

}  // namespace services
