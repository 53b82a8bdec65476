// The house-ad server's answers: the creative and its layout template, fetched by the app's loader
// from the loopback server, their images downloaded into the cache, and the creative shown as a
// full-screen view, its buttons tapped and closed. First byte even: the input is the creative
// answer (the template is a good one); odd: the input is the template answer (the creative is a
// good one). "{{HOST}}" in the input stands for the loopback server, so that image URLs reach it.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/files/files.h"
#include "fuzz_env.h"
#include "lib_ads/lib_ads_mivoka.h"
#include "lib_ads/xp_interstitial.h"

namespace {

using fuzzenv::json;

std::string fixture(const std::string& name) {
  std::ifstream in(std::filesystem::path(MIVOKA_SOURCE_DIR) / "tests/fixtures/house_ads" / name,
                   std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string with_host(std::string s, const std::string& host) {
  const std::string token = "{{HOST}}";
  for (size_t at = s.find(token); at != std::string::npos; at = s.find(token, at + host.size()))
    s.replace(at, token.size(), host);
  return s;
}

// The answers of this input, read by the server's thread.
struct Answers {
  std::string creative, tpl;
};
std::mutex answers_mutex;
Answers answers_now;
Answers answers() {
  std::lock_guard<std::mutex> lock(answers_mutex);
  return answers_now;
}
void set_answers(Answers a) {
  std::lock_guard<std::mutex> lock(answers_mutex);
  answers_now = std::move(a);
}

void route(testenv::HttpFixture& server) {
  static bool done = false;
  if (done) return;
  done = true;
  server.route("/mivoka_xp.php", [](const testenv::HttpHit& h) {
    if (h.query.count("cn")) return testenv::HttpReply{.status = 200, .body = R"({"success":true})"};
    return testenv::HttpReply{.status = 200,
                              .body = h.query.count("tpl") ? answers().tpl : answers().creative,
                              .content_type = "application/json"};
  });
  for (const char* img : {"xp_bg", "xp_icon", "xp_title", "xp_play", "xp_close"})
    for (const char* suffix : {"", "-hd"}) {
      const std::string name = std::string(img) + suffix + ".png";
      server.route("/house_ads/" + name,
                   testenv::HttpReply{.status = 200, .body = fixture(name), .content_type = "image/png"});
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::vector<std::string> statuses;  // outlives the engine, whose listener fills it
  fuzzenv::Fresh env({.sounds = true});
  auto& server = env.server();
  route(server);
  const std::string input = with_host(fuzzenv::text(data + 1, size - 1), server.host());
  if (data[0] % 2 == 0)
    set_answers({input, json{{"success", true}, {"template", json::parse(fixture("tpl_landscape.json"))}}.dump()});
  else
    set_answers({with_host(fixture("creative_ok.json"), server.host()), input});
  env.settings()["network_mode"] = "http://";
  env.settings()["xp_server_host"] = server.host();
  env.settings()["orientation"] = "landscape";
  engine::files::make_dir(env.docs / lib_ads::kXpCacheDir);
  engine::engine().events().add("MivokaAdsEvent", [&statuses](const json& e) {
    statuses.push_back(e.value("status", std::string()));
    return false;
  });
  auto values = lib_ads::xp_module_values();
  auto loader = lib_ads::new_xp_interstitial("app1", values);
  loader->load_creative(json::object());
  env.pump([&] { return !statuses.empty(); });
  if (loader->is_ready()) {
    loader->show_creative();
    env.advance(600);
    env.app().tap(240, 160);
    env.app().tap(470, 10);
    env.pump([] { return true; }, 500);
    engine::engine().events().dispatch({{"name", "debug_close_creative"}, {"clicked", false}});
    env.pump([] { return true; }, 300);
  }
  loader->destroy();
  return 0;
}
