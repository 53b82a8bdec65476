#pragma once
// The house-ad server's routes of the local fixture server.
#include <string>

#include "support/http_fixture.h"

namespace fixture_server {

// Serves "/mivoka_xp.php" (creative, template, statistics and referrer answers) and the creative
// images under "/house_ads/", from the documents in tests/fixtures/house_ads. The scenario
// "broken" answers every house-ad request with a server error.
void add_house_ad_routes(testenv::HttpFixture& server, const std::string& host,
                         const std::string& scenario);

}  // namespace fixture_server
