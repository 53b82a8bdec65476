#pragma once
// A loopback HTTP server for network tests: starts on 127.0.0.1 at a free port, serves the
// routes a test adds (status, headers, body, delay), records what it was asked, stops when
// destroyed.
//
//   testenv::HttpFixture server;
//   server.route("/ads/get_settings_v3.php", {.status = 200, .body = R"({"a":1})",
//                                             .content_type = "application/json"});
//   engine::net::request(server.url("/ads/get_settings_v3.php?x=1"), ...);
//   testenv::pump_until([&] { return answered; });
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testenv {

// What a route answers.
struct HttpReply {
  int status = 200;
  std::string body{};
  std::string content_type = "text/plain";
  std::map<std::string, std::string> headers{};
  int delay_ms = 0;  // the server waits this long before answering
};

// What the server was asked (one entry per request, in arrival order).
struct HttpHit {
  std::string path;                            // without the query
  std::string target;                          // the path and query as sent
  std::map<std::string, std::string> query;    // decoded query values
  std::map<std::string, std::string> headers;  // request headers
};

class HttpFixture {
 public:
  HttpFixture();  // starts listening; the port is free and chosen by the system
  // Listens on 127.0.0.1 at port (0: chosen by the system); port() is 0 when it is taken.
  explicit HttpFixture(int port);
  ~HttpFixture();
  HttpFixture(const HttpFixture&) = delete;
  HttpFixture& operator=(const HttpFixture&) = delete;

  // Serves a fixed reply at path (GET); unknown paths answer 404.
  void route(const std::string& path, HttpReply reply);
  // Serves a reply made per request.
  void route(const std::string& path, std::function<HttpReply(const HttpHit&)> fn);

  int port() const;
  // "127.0.0.1:<port>", for settings that hold a host without scheme.
  std::string host() const;
  // "http://127.0.0.1:<port>" + path.
  std::string url(const std::string& path) const;

  // Requests seen so far (all paths, or one path).
  std::vector<HttpHit> hits() const;
  int hit_count(const std::string& path) const;
  // Whether requests are recorded (on at the start); a long run that never reads them turns it
  // off, so that the record does not grow with every request for as long as the run lasts.
  void keep_hits(bool on);

  // Stops the server (also done by the destructor); later requests are refused.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Runs engine frames (advancing the manual clock by one frame each, when there is one) until
// done() holds or real_ms of real time has passed. Returns done().
bool pump_until(const std::function<bool()>& done, int real_ms = 5000);

}  // namespace testenv
