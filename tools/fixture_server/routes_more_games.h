#pragma once
// The more-games list service's routes of the local fixture server.
#include <string>

#include "support/http_fixture.h"

namespace fixture_server {

// Serves "/cooking_games/list.php" (version 7 with eight games; asked with version 7, no change;
// the scenario "newgame" gives version 8 with a ninth game) and the icons under "/new_icons/"
// from the resource folder and tests/fixtures/more_games; "/icons/" always answers 404.
void add_more_games_routes(testenv::HttpFixture& server, const std::string& host,
                           const std::string& scenario);

}  // namespace fixture_server
