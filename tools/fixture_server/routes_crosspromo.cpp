// The cross-promotion routes of the fixture server: the feed (/mivoka_igxp.php) from
// tests/fixtures/crosspromo and its pictures (/xp/<app>_<icon|land|port>[-hd].png), drawn once
// at start into a temporary folder. Scenario "broken": one picture answers 404, one an HTML
// page, and the feed carries one entry without an icon.
#include "routes_crosspromo.h"

#include <filesystem>

#include "engine/render/capture.h"
#include "fixture_files.h"
#include "support/xp_pictures.h"

namespace fixture_server {

// The handlers capture by copy, log_hit included, so they stay usable after this call returns;
// only what log_hit itself refers to has to outlive the server.
void add_crosspromo_routes(testenv::HttpFixture& server, const std::string& scenario,
                           const std::function<void(const testenv::HttpHit&, int)>& log_hit) {
  const std::string host = server.host();
  const std::filesystem::path docs = std::filesystem::path(MIVOKA_FIXTURE_DIR) / ".." / "crosspromo";
  // The port in the folder name keeps servers running on different ports from writing into each
  // other's pictures.
  const std::filesystem::path pictures =
      std::filesystem::temp_directory_path() / ("mivoka_fixture_xp_" + std::to_string(server.port()));
  std::filesystem::create_directories(pictures);
  // Four apps, three kinds and two scales give 24 files; "bakery", "icon" and scale 2 become
  // bakery_icon-hd.png.
  for (const char* app : {"bakery", "farm", "pizza", "vet"})
    for (const char* kind : {"icon", "land", "port"})
      for (int scale : {1, 2}) {
        const std::string name = std::string(app) + "_" + kind + (scale == 2 ? "-hd" : "") + ".png";
        engine::render::save_picture(testenv::xp_picture(app, kind, scale), pictures / name);
      }

  const std::string feed = scenario == "broken" ? "feed_broken.json" : "feed.json";
  server.route("/mivoka_igxp.php", [=](const testenv::HttpHit& hit) {
    // The feed is read and its {{BASE}} marks are replaced at request time, so an edited document
    // shows without a restart.
    std::string body = replace_all(read_file(docs / feed), "{{BASE}}", "http://" + host);
    testenv::HttpReply reply{.status = 200, .body = body, .content_type = "application/json"};
    log_hit(hit, reply.status);
    return reply;
  });
  // Routes come from the folder listing, so this loop must follow the drawing loop: a picture
  // saved later would get no route.
  for (const auto& entry : std::filesystem::directory_iterator(pictures)) {
    const std::string name = entry.path().filename().string();
    const std::filesystem::path file = entry.path();
    server.route("/xp/" + name, [=](const testenv::HttpHit& hit) {
      testenv::HttpReply reply;
      // rfind with position 0 tests for a prefix, so farm_land.png and farm_land-hd.png both
      // answer 404.
      if (scenario == "broken" && name.rfind("farm_land", 0) == 0)
        reply = {.status = 404, .body = "not found"};
      else if (scenario == "broken" && name.rfind("bakery_icon", 0) == 0)
        reply = {.status = 200, .body = "<html><body>moved</body></html>", .content_type = "text/html"};
      else
        reply = {.status = 200, .body = read_file(file), .content_type = "image/png"};
      log_hit(hit, reply.status);
      return reply;
    });
  }
}

}  // namespace fixture_server
