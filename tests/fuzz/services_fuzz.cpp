// The web services' answers, fetched by the app's own modules from the loopback server and then
// used: pictures downloaded, strips, icons and screens shown and tapped. The first byte chooses
// the service (the rest is its answer):
//   0 remote configuration   1 privacy notice   2 cross-promotion feed   3 more-games list
// "{{HOST}}" in the input stands for the loopback server and "{{BASE}}" for "http://" and it, so
// that picture URLs reach it; it serves one PNG at /img/p1.png .. /img/p6.png (and -hd, and
// under /new_icons/ for the more-games list).
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/display/display.h"
#include "engine/display/stage.h"
#include "engine/scene/scene.h"
#include "fuzz_env.h"
#include "hub/scene_game.h"
#include "services/crosspromo_carousel.h"
#include "services/crosspromo_feed.h"
#include "services/lib_crosspromo_icon.h"
#include "services/lib_crosspromo_v3.h"
#include "services/lib_gdpr_notice.h"
#include "services/lib_remote_config.h"
#include "services/wire.h"
#include "shell/menu.h"

namespace {

using fuzzenv::json;
namespace rc = services::lib_remote_config;
namespace gdpr = services::lib_gdpr_notice;
namespace xp = services::lib_crosspromo_icon;
namespace mg = services::lib_crosspromo_v3;

// The path starts at the source tree, so the working directory does not matter. A file that cannot
// be opened gives an empty string, not an error.
std::string png() {
  std::ifstream in(std::filesystem::path(MIVOKA_SOURCE_DIR) / "tests/fixtures/house_ads/xp_icon.png",
                   std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The search resumes after the inserted text, so a replacement that contains the token is not
// expanded again. The token must not be empty: an empty one matches everywhere and the loop would
// not end.
std::string replace_all(std::string s, const std::string& token, const std::string& by) {
  for (size_t at = s.find(token); at != std::string::npos; at = s.find(token, at + by.size()))
    s.replace(at, token.size(), by);
  return s;
}

// The answer of this input; the server's thread reads it.
std::mutex answer_mutex;
std::string answer_text;
// Returns a copy made while the lock is held, so the server's thread never reads the string while
// set_answer() replaces it.
std::string answer() {
  std::lock_guard<std::mutex> lock(answer_mutex);
  return answer_text;
}
void set_answer(std::string a) {
  std::lock_guard<std::mutex> lock(answer_mutex);
  answer_text = std::move(a);
}

// The server outlives each input, so the routes are added only once. The handler calls answer() on
// every request, which is how later inputs get their own text through the same routes.
void route(testenv::HttpFixture& server) {
  static bool done = false;
  if (done) return;
  done = true;
  auto doc = [](const testenv::HttpHit& h) {
    // Requests with an "action" parameter get a fixed reply; the input goes only to the others.
    if (h.query.count("action")) return testenv::HttpReply{.status = 200, .body = "ok"};
    return testenv::HttpReply{.status = 200, .body = answer(), .content_type = "application/json"};
  };
  for (const char* path : {rc::kPath, gdpr::kPath, xp::kFeedPath, mg::kPath}) server.route(path, doc);
  const std::string picture = png();
  // 2 folders, 6 numbers and 3 suffixes make 36 routes, such as /img/p1-hd.png, all with the same
  // picture.
  for (const char* folder : {"/img/", "/new_icons/"})
    for (int i = 1; i <= 6; ++i)
      for (const char* suffix : {"", "-hd", "-xhd"})
        server.route(folder + ("p" + std::to_string(i)) + suffix + ".png",
                     testenv::HttpReply{.status = 200, .body = picture, .content_type = "image/png"});
}

void register_empty(const char* name) {
  engine::scenes().register_scene(name, [] { return std::make_shared<engine::Scene>(); });
}

void remote_config(fuzzenv::Fresh& env) {
  env.settings()["remote_config_host"] = env.server().host();
  rc::new_config()->get_config();
  // With a condition that always holds, pump() runs frames just while a web request is running,
  // and gives up after three seconds of real time. The event below therefore follows the answer.
  env.pump([] { return true; }, 100);
  engine::engine().events().dispatch({{"name", rc::kEventName}, {"status", "refresh"}});
}

void privacy(fuzzenv::Fresh& env) {
  env.settings()["gdpr_host"] = env.server().host();
  services::wire();
  shell::menu::register_scene();
  register_empty("other");
  engine::scenes().goto_scene("menu", {"", 0, {}});
  // The input may yield no notice; then the wait ends at 2000 ms of virtual time, once no request
  // runs, and the tap is skipped.
  env.pump([] { return static_cast<bool>(gdpr::notice()); }, 2000);
  env.advance(600);
  if (auto strip = gdpr::notice()) {
    auto c = engine::app::Headless::centre_of(*strip);
    env.app().tap(c.x, c.y);
    env.pump([] { return true; }, 300);
  }
  engine::scenes().goto_scene("other", {"", 0, {}});
  env.pump([] { return true; }, 300);
}

void crosspromo_feed(fuzzenv::Fresh& env) {
  env.settings()["crosspromo_feed_scheme"] = "http://";
  env.settings()["crosspromo_host"] = env.server().host();
  env.settings()["show_crosspromo_icon"] = true;
  auto parent = engine::display::new_group(nullptr);
  auto button = xp::new_crosspromo_button(parent.get(), {1.25});
  button->set_position(60, 134);
  env.advance(xp::kFeedDelay);
  // Between two downloads no request may be running while a delay timer or the chain is still
  // active, so an idle network alone does not mean that the feed is done.
  env.pump([&] {
    auto& s = xp::state();
    return !s.download_data_delay_timer.active() && !s.download_images_delay_timer.active() &&
           !(s.chain && s.chain->running());
  });
  if (button->is_visible()) {
    auto c = engine::app::Headless::centre_of(*button);
    env.app().tap(c.x, c.y);
    env.pump([] { return true; }, 1500);
    env.app().tap(240, 160);
    env.pump([] { return true; }, 500);
  }
  xp::destroy();
}

void more_games(fuzzenv::Fresh& env) {
  env.settings()["website_host"] = env.server().host();
  env.settings()["more_mivoka_games"] = true;
  mg::load_list();
  // The list request has to finish before the screen is opened. open_screen() may return nothing,
  // and then no tap is made.
  env.pump([] { return true; }, 200);
  if (auto screen = mg::open_screen()) {
    env.pump([] { return true; }, 2000);
    env.app().tap(100, 120);
    env.pump([] { return true; }, 300);
  }
  mg::destroy();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzzenv::Fresh env({.sounds = true, .popups = true});
  auto& server = env.server();
  route(server);
  std::string input = fuzzenv::text(data + 1, size - 1);
  input = replace_all(input, "{{BASE}}", "http://" + server.host());
  // The answer must be set before a service below sends its request. An input of one byte gives an
  // empty answer.
  set_answer(replace_all(input, "{{HOST}}", server.host()));
  env.settings()["network_mode"] = "http://";
  // The remainder picks the service: a first byte of 6 gives 2, the cross-promotion feed.
  switch (data[0] % 4) {
    case 0: remote_config(env); break;
    case 1: privacy(env); break;
    case 2: crosspromo_feed(env); break;
    case 3: more_games(env); break;
  }
  return 0;
}
