/*
 * Runs an httplib server on a thread of its own and answers GET requests from a table of handlers
 * keyed by path. Each request is copied into a HttpHit, recorded while recording is on, and
 * answered by the handler found for it or with 404. Tests add routes and read the record while
 * requests arrive, so one mutex guards both. pump_until keeps engine frames running while a test
 * waits for its answer.
 */
#include "support/http_fixture.h"

#include <httplib.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "engine/core/engine.h"

namespace testenv {

// `port` is set before the thread starts and only read afterwards, so it is used without the lock;
// the members below `mutex` are used under it.
struct HttpFixture::Impl {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  mutable std::mutex mutex;
  std::map<std::string, std::function<HttpReply(const HttpHit&)>> routes;
  std::vector<HttpHit> hits;
  bool keep_hits = true;
  bool stopped = false;

  void handle(const httplib::Request& req, httplib::Response& res) {
    HttpHit hit;
    hit.path = req.path;
    hit.target = req.target;
    for (auto& [k, v] : req.params) hit.query[k] = v;
    for (auto& [k, v] : req.headers) hit.headers[k] = v;
    std::function<HttpReply(const HttpHit&)> fn;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (keep_hits) hits.push_back(hit);
      auto it = routes.find(req.path);
      // The handler is copied out and called after the lock is released, since it may itself call
      // hits() or route(), which take the same non-recursive mutex.
      if (it != routes.end()) fn = it->second;
    }
    HttpReply reply;
    if (fn) {
      reply = fn(hit);
    } else {
      reply.status = 404;
      reply.body = "not found";
    }
    if (reply.delay_ms > 0) {
      // Wait in small steps so that stopping the server is not held up by a slow route.
      auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(reply.delay_ms);
      while (std::chrono::steady_clock::now() < until) {
        {
          std::lock_guard<std::mutex> lock(mutex);
          if (stopped) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    res.status = reply.status;
    for (auto& [k, v] : reply.headers) res.set_header(k, v);
    if (reply.status != 304 && reply.status != 204)
      res.set_content(reply.body, reply.content_type.c_str());
  }
};

HttpFixture::HttpFixture() : HttpFixture(0) {}

HttpFixture::HttpFixture(int port) : impl_(std::make_unique<Impl>()) {
  Impl* im = impl_.get();
  im->server.Get(".*", [im](const httplib::Request& req, httplib::Response& res) {
    im->handle(req, res);
  });
  // One request per connection: a kept-alive idle connection would hold up stop() for seconds.
  im->server.set_keep_alive_max_count(1);
  if (port > 0)
    im->port = im->server.bind_to_port("127.0.0.1", port) ? port : 0;
  else
    im->port = im->server.bind_to_any_port("127.0.0.1");
  if (im->port <= 0) {
    im->port = 0;
    return;
  }
  // Returning only once the server runs lets a caller send a request or stop it straight away.
  im->thread = std::thread([im] { im->server.listen_after_bind(); });
  while (!im->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HttpFixture::~HttpFixture() { stop(); }

void HttpFixture::stop() {
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->stopped = true;
  }
  // The flag is already set here, so a handler in a delayed reply leaves its wait within about 10
  // ms. The join must finish before impl_ is freed, because handlers reach it through a raw
  // pointer. A second call finds no thread to join.
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

void HttpFixture::route(const std::string& path, HttpReply reply) {
  route(path, [reply](const HttpHit&) { return reply; });
}

void HttpFixture::route(const std::string& path, std::function<HttpReply(const HttpHit&)> fn) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->routes[path] = std::move(fn);
}

int HttpFixture::port() const { return impl_->port; }

std::string HttpFixture::host() const { return "127.0.0.1:" + std::to_string(impl_->port); }

std::string HttpFixture::url(const std::string& path) const { return "http://" + host() + path; }

std::vector<HttpHit> HttpFixture::hits() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->hits;
}

int HttpFixture::hit_count(const std::string& path) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  int n = 0;
  for (auto& h : impl_->hits) n += h.path == path;
  return n;
}

void HttpFixture::keep_hits(bool on) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->keep_hits = on;
  // Swapping with an empty vector gives the memory back, which clear() need not do.
  if (!on) std::vector<HttpHit>().swap(impl_->hits);
}

bool pump_until(const std::function<bool()>& done, int real_ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(real_ms);
  auto& e = engine::engine();
  while (!done()) {
    // done() is asked before the deadline, so a condition that already holds returns true without
    // running a frame, even with real_ms 0.
    if (std::chrono::steady_clock::now() >= until) return false;
    if (e.manual_clock())
      e.advance(engine::Engine::kFrameMs);
    else
      e.run_frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace testenv
