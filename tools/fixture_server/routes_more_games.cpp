// The more-games list service of the fixture server: the list (version 7, eight games; asked
// with version 7 it answers that nothing changed; the scenario "newgame" adds a ninth game as
// version 8) and the icons under /new_icons/ (the old folder /icons/ always answers 404).
#include <cstdio>
#include <string>

#include "fixture_files.h"
#include "routes_more_games.h"

namespace fixture_server {

void add_more_games_routes(testenv::HttpFixture& server, const std::string& host,
                           const std::string& scenario) {
  const std::string dir = MIVOKA_FIXTURE_DIR "/../more_games/";
  const std::string resources = MIVOKA_RESOURCE_DIR "/cross_v3/";
  server.route("/cooking_games/list.php", [=](const testenv::HttpHit& hit) {
    std::string doc = "list.json";
    if (scenario == "newgame") doc = hit.query.count("version") && hit.query.at("version") == "8"
                                         ? "list_unchanged.json"
                                         : "list_newgame.json";
    else if (hit.query.count("version") && hit.query.at("version") == "7")
      doc = "list_unchanged.json";
    std::printf("200 GET %s\n", hit.target.c_str());
    std::fflush(stdout);
    return testenv::HttpReply{.status = 200, .body = with_host(read_file(dir + doc), host),
                              .content_type = "application/json"};
  });
  for (const char* game :
       {"bakery", "farm", "pizza", "vet", "icecream", "toyshop", "garden", "train", "zoo"}) {
    for (const char* suffix : {"", "-hd"}) {
      const std::string name = std::string("xp_") + game + suffix + ".png";
      server.route("/new_icons/" + name, [=](const testenv::HttpHit& hit) {
        std::string body = read_file(resources + name);
        if (body.empty()) body = read_file(dir + name);
        const int status = body.empty() ? 404 : 200;
        std::printf("%d GET %s\n", status, hit.target.c_str());
        std::fflush(stdout);
        return testenv::HttpReply{.status = status, .body = body, .content_type = "image/png"};
      });
    }
  }
}

}  // namespace fixture_server
