#pragma once
// The cross-promotion module on a loopback server: a feed of three promoted apps and the own app
// (positions 2, 1, 3, 4; display times 5, 20, 8, 10 s), the pictures drawn by code, and the
// icon built on a plain group of the stage.
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/net/net.h"
#include "engine/plugins/plugins.h"
#include "engine/render/capture.h"
#include "engine/scene/scene.h"
#include "hub/scene_game.h"
#include "runtime/utils.h"
#include "services/crosspromo_carousel.h"
#include "services/crosspromo_feed.h"
#include "services/lib_crosspromo_icon.h"
#include "services/wire.h"
#include "shell/popups/shell_env.h"
#include "support/http_fixture.h"
#include "support/xp_pictures.h"

namespace xp = services::lib_crosspromo_icon;
using nlohmann::json;

// The PNG bytes of a fixture picture (drawn once per process).
inline const std::string& xp_png(const std::string& app, const std::string& kind, int scale) {
  static std::map<std::string, std::string> cache;
  const std::string key = app + kind + std::to_string(scale);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  auto file = std::filesystem::temp_directory_path() /
              ("mivoka_xp_test_" + std::to_string(::getpid()) + "_" + key + ".png");
  engine::render::save_picture(testenv::xp_picture(app, kind, scale), file);
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::filesystem::remove(file);
  return cache[key] = ss.str();
}

struct XpEnv : ShellEnv {
  testenv::HttpFixture server;
  json feed;
  int feed_status = 200;
  std::string feed_body;  // when set, sent instead of feed
  std::map<std::string, testenv::HttpReply> picture_override;  // by file name
  std::string installed;  // the native bridge's answer
  std::shared_ptr<engine::Group> parent;

  XpEnv() {
    settings()["crosspromo_feed_scheme"] = "http://";
    settings()["crosspromo_host"] = server.host();
    settings()["show_crosspromo_icon"] = true;
    feed = default_feed();
    server.route(xp::kFeedPath, [this](const testenv::HttpHit&) {
      return testenv::HttpReply{.status = feed_status,
                                .body = feed_body.empty() ? feed.dump() : feed_body,
                                .content_type = "application/json"};
    });
    for (const char* app : {"bakery", "farm", "pizza", "quintaro", "vet"})
      for (const char* kind : {"icon", "land", "port"})
        for (int scale : {1, 2}) {
          const std::string app_s = app, kind_s = kind;
          const std::string name = app_s + "_" + kind_s + (scale == 2 ? "-hd" : "") + ".png";
          server.route("/xp/" + name, [this, app_s, kind_s, scale, name](const testenv::HttpHit&) {
            auto o = picture_override.find(name);
            if (o != picture_override.end()) return o->second;
            return testenv::HttpReply{.status = 200, .body = xp_png(app_s, kind_s, scale),
                                      .content_type = "image/png"};
          });
        }
    engine::plugins::register_plugin(engine::plugins::kNativeLib, [this] {
      auto impl = std::make_shared<engine::plugins::PluginImpl>();
      impl->name = engine::plugins::kNativeLib;
      impl->functions["Packages"] = [this](const json&, const engine::plugins::Callback&) {
        return json(installed);
      };
      return impl;
    });
    parent = engine::display::new_group(nullptr);
  }
  // The server's handlers read members declared after it: stop it before they go.
  ~XpEnv() { server.stop(); }

  json entry(const std::string& app, double position, double display_time) const {
    auto rec = [&](const std::string& kind, double w, double h) {
      return json{{"image", server.url("/xp/" + app + "_" + kind + ".png")},
                  {"image_hd", server.url("/xp/" + app + "_" + kind + "-hd.png")},
                  {"width", w},
                  {"height", h}};
    };
    return {{"app_sku", "com.mivoka." + app},
            {"app_name", "Mivoka " + app},
            {"app_url", "https://play.google.com/store/apps/details?id=com.mivoka." + app},
            {"position", position},
            {"display_time", display_time},
            {"icon", rec("icon", 34, 34)},
            {"image_landscape", rec("land", 480, 320)},
            {"image_portrait", rec("port", 320, 480)}};
  }
  json default_feed() const {
    return {{"assets_data",
             {entry("bakery", 2, 5), entry("farm", 1, 20), entry("pizza", 3, 8),
              entry("quintaro", 4, 10)}},
            {"control_data", {{"feed_version", "1"}}}};
  }

  int feed_hits() const { return server.hit_count(xp::kFeedPath); }
  int picture_hits() const {
    int n = 0;
    for (const auto& h : server.hits()) n += h.path.rfind("/xp/", 0) == 0;
    return n;
  }
  std::vector<std::string> stored_skus() const {
    std::vector<std::string> out;
    for (const auto& e : xp::entries_of(xp::load_stored_feed())) out.push_back(e["app_sku"]);
    return out;
  }
  bool stored() const { return runtime::utils::fileExists(xp::kFeedFile); }

  std::shared_ptr<xp::IconButton> build(double scale = 1.25) {
    auto b = xp::new_crosspromo_button(parent.get(), {scale});
    b->set_position(60, 134);
    return b;
  }
  // Lets virtual time pass in frames while the network works, until done() holds.
  bool run_until(const std::function<bool()>& done, int real_ms = 8000) {
    return testenv::pump_until(done, real_ms);
  }
  // Builds the first icon of a run and waits until the feed and its pictures have come.
  std::shared_ptr<xp::IconButton> first_visit() {
    auto b = build();
    advance(xp::kFeedDelay);
    run_until([&] { return b->is_visible(); });
    return b;
  }
  // Waits until nothing is in flight and no download is pending.
  void settle(double extra_ms = 600) {
    run_until([&] {
      auto& s = xp::state();
      return engine::net::running_count() == 0 && !s.download_data_delay_timer.active() &&
             !s.download_images_delay_timer.active() && !(s.chain && s.chain->running());
    });
    advance(extra_ms);
    run_until([] { return engine::net::running_count() == 0; });
  }
  // Opens the hub (the scenes it leads to are empty), with the services wired in.
  void open_hub() {
    services::wire();
    for (auto* n : {"menu", "scene_medals"})
      engine::scenes().register_scene(n, [] { return std::make_shared<engine::Scene>(); });
    hub::scene_game::register_scene();
    engine::scenes().goto_scene("scene_game", {"", 0, json::object()});
    advance(20);
  }
  // A new run of the app: the module forgets everything but its files.
  void restart() { xp::state() = xp::State{}; }
};
