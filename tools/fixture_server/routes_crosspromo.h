#pragma once
// The cross-promotion routes of the fixture server.
#include <functional>
#include <string>

#include "support/http_fixture.h"

namespace fixture_server {

void add_crosspromo_routes(testenv::HttpFixture& server, const std::string& scenario,
                           const std::function<void(const testenv::HttpHit&, int)>& log_hit);

}  // namespace fixture_server
