// The local fixture server: serves the app's web services from the documents in
// tests/fixtures/services on 127.0.0.1, so the running app can be watched against them
// (`mivoka_market --services-server 127.0.0.1:8765`). Every request is logged. The house-ad
// server's routes and documents (tests/fixtures/house_ads) are in routes_house_ads.cpp.
//
//   mivoka_fixture_server [--port 8765] [--scenario default|noneu|newgame|broken]
//
// Documents may hold {{BASE}} (http://127.0.0.1:PORT) and {{HOST}} (127.0.0.1:PORT).
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "fixture_files.h"
#include "routes_crosspromo.h"
#include "routes_house_ads.h"
#include "routes_more_games.h"
#include "support/http_fixture.h"

namespace {

// Written by the signal handlers and polled by main; volatile sig_atomic_t is a type that a
// handler may write.
volatile std::sig_atomic_t g_stop = 0;

// The file is read again on every call, so an edited document shows in the next reply without a
// restart. A file that cannot be read gives an empty body.
std::string read_document(const std::string& name, const std::string& host) {
  using namespace fixture_server;
  std::string body = replace_all(read_file(MIVOKA_FIXTURE_DIR "/" + name),
                                 "{{BASE}}", "http://" + host);
  return with_host(std::move(body), host);
}

int usage() {
  std::fprintf(stderr,
               "usage: mivoka_fixture_server [--port 8765] "
               "[--scenario default|noneu|newgame|broken]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 8765;
  std::string scenario = "default";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // An option without its value matches neither branch and ends in usage(): with `--port` as the
    // last argument, i + 1 equals argc.
    if (a == "--port" && i + 1 < argc) {
      try {
        port = std::stoi(argv[++i]);
      } catch (...) {
        return usage();
      }
      // 0 is refused here because the fixture would take it as a request for any free port.
      if (port < 1 || port > 65535) return usage();
    } else if (a == "--scenario" && i + 1 < argc) {
      scenario = argv[++i];
      if (scenario != "default" && scenario != "noneu" && scenario != "newgame" &&
          scenario != "broken")
        return usage();
    } else {
      return usage();
    }
  }

  testenv::HttpFixture server(port);
  if (server.port() == 0) {
    std::fprintf(stderr, "mivoka_fixture_server: port %d is not free\n", port);
    return 1;
  }
  const std::string host = server.host();
  auto log_hit = [](const testenv::HttpHit& hit, int status) {
    std::printf("%d GET %s\n", status, hit.target.c_str());
    std::fflush(stdout);
  };
  // This lambda holds host by reference, and the routes below keep copies of it, so host must live
  // as long as requests are served. Being declared after server, host is destroyed first; the
  // stop() at the end of main ends the serving before that.
  auto json_doc = [&](const std::string& name, int status = 200) {
    return testenv::HttpReply{.status = status, .body = read_document(name, host),
                              .content_type = "application/json"};
  };

  server.route("/c/mivoka_rc.php", [=](const testenv::HttpHit& hit) {
    auto reply = scenario == "broken"
                     ? testenv::HttpReply{.status = 500, .body = "server error"}
                     : json_doc("remote_config.json");
    log_hit(hit, reply.status);
    return reply;
  });
  server.route("/get_gdpr_config.php", [=](const testenv::HttpHit& hit) {
    testenv::HttpReply reply;
    // A request with an action parameter, whatever its value, is just acknowledged; the scenario
    // matters only for a request without one, which fetches the document.
    if (hit.query.count("action"))
      reply = {.status = 200, .body = "ok"};
    else
      reply = json_doc(scenario == "noneu" ? "gdpr_config_noneu.json" : "gdpr_config.json");
    log_hit(hit, reply.status);
    return reply;
  });
  server.route("/privacy-policy.shtml", [=](const testenv::HttpHit& hit) {
    log_hit(hit, 200);
    return testenv::HttpReply{.status = 200, .body = read_document("privacy-policy.shtml", host),
                              .content_type = "text/html"};
  });
  fixture_server::add_crosspromo_routes(server, scenario, log_hit);
  // The ad core keeps its built-in settings document: nothing leaves the machine.
  server.route("/ads/get_settings_v3.php", [=](const testenv::HttpHit& hit) {
    // A path without a route would get the same 404, but without this log line.
    log_hit(hit, 404);
    return testenv::HttpReply{.status = 404, .body = "not found"};
  });

  fixture_server::add_house_ad_routes(server, host, scenario);
  fixture_server::add_more_games_routes(server, host, scenario);

  // The handlers only set the flag, because stopping takes a lock and joins a thread, which a
  // signal handler must not do. The loop below sees the flag within about 100 ms, and main then
  // stops the server on its own thread.
  std::signal(SIGINT, [](int) { g_stop = 1; });
  std::signal(SIGTERM, [](int) { g_stop = 1; });
  std::printf("mivoka_fixture_server: http://%s (scenario %s)\n", host.c_str(), scenario.c_str());
  std::fflush(stdout);
  while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  server.stop();
  return 0;
}
