#pragma once
// The core over real network adapters and the simulated plugins, for the per-network tests:
// ad events recorded as "<name>:<provider>:<action>[:<success>]", native records sent in a
// network's own dialect, a road through the core, and pictures of the simulated ads.
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/app/window.h"
#include "engine/display/display.h"
#include "engine/display/stage.h"
#include "engine/display/text.h"
#include "engine/input/input.h"
#include "engine/plugins/plugins.h"
#include "engine/render/capture.h"
#include "engine/render/stage_renderer.h"
#include "engine/render/texture.h"
#include "engine/widgets/button.h"
#include "lib_ads/lib_ads_network.h"
#include "lib_ads/sim/sim_network.h"
#include "net_picture.h"
#include "waterfall_env.h"

struct AdNetEnv : WaterfallEnv {
  std::vector<std::string> ad_events;  // "<name>:<provider>:<action>[:<success>]"
  std::vector<json> records;
  std::string store;

  // Records the ad events of these names.
  explicit AdNetEnv(const std::string& store_word = "play",
                    std::initializer_list<const char*> recorded = {"interstitial_event",
                                                                   "video_event", "banner_event"})
      : WaterfallEnv(store_word, true), store(store_word) {
    lib_ads::sim::register_plugins();
    engine::plugins::keep_journal(true);
    for (const char* n : recorded)
      engine::engine().events().add(n, [this](const json& e) {
        std::string s = e.value("name", "") + ":" + e.value("provider", "") + ":" +
                        e.value("action", "");
        if (e.contains("success")) s += e["success"].get<bool>() ? ":true" : ":false";
        ad_events.push_back(s);
        records.push_back(e);
        return false;
      });
  }
  // A fresh adapter of the network (its own subclass when it has one).
  static std::shared_ptr<lib_ads::NetworkAdapter> adapter(
      lib_ads::NetworkDef d,
      std::function<lib_ads::NetworkAdapterPtr(lib_ads::NetworkDef)> make = nullptr) {
    return make ? make(std::move(d)) : std::make_shared<lib_ads::NetworkAdapter>(std::move(d));
  }
  // A native record of the network's dialect.
  static void native(const std::string& event, const std::string& provider,
                     const std::string& type, const std::string& status,
                     json extra = json::object()) {
    json e = {{"name", event}, {"provider", provider}, {"type", type}, {"status", status}};
    for (auto& [k, v] : extra.items()) e[k] = v;
    engine::engine().events().dispatch(e);
  }
  // Starts the core over the real adapter of `provider` with these hooks.
  lib_ads::LibAdsV2& start_real(const std::string& provider, json hooks) {
    write_doc(lib_ads::kSettingsFile, doc_with(store, std::move(hooks)));
    write_doc(lib_ads::kDataFile, {{"last_update", static_cast<long long>(now())}});
    c = core();
    c->provider_libs[provider] = "lib_ads_" + provider;
    advance(1000);
    // Debug runs always ask for the settings: with no server the cached document holds.
    while (!pending.empty()) network_error();
    for (int i = 0; i < 100 && !c->is_provider_ready(provider); ++i) advance(100);
    return *c;
  }
  bool has_event(const std::string& e) const {
    return std::find(ad_events.begin(), ad_events.end(), e) != ad_events.end();
  }
  // The ad events of one record name, in order.
  std::vector<std::string> events_of(const std::string& name) const {
    std::vector<std::string> out;
    for (auto& e : ad_events)
      if (e.rfind(name + ":", 0) == 0) out.push_back(e);
    return out;
  }
  static std::vector<std::string> fns(const std::string& module) {
    std::vector<std::string> out;
    for (auto& e : engine::plugins::calls_of(module)) out.push_back(e.function);
    return out;
  }
};

// A road through the core for one network: start-up, the given units' loads fill, then an
// interstitial-unit show and a rewarded show, with the ad events in order.
struct AdRoad {
  std::string provider, module;
  json hooks;
  json init_args;                                    // what the plugin's start-up received
  std::vector<std::pair<std::string, json>> loads;   // plugin function, arguments
  bool interstitial = true, rewarded = true, banner = false;
  std::string store = "play";
  std::function<void(AdNetEnv&)> setup;  // before the core starts (configuration keys)
  std::vector<std::string> rewarded_events = {"displayed", "playback_ended:true"};
  std::function<void(AdNetEnv&)> check_loads;  // more checks once the loads have filled
  std::function<void(AdNetEnv&)> check_shows;  // more checks after the shows
  // The network is reached through this entry of the legacy native bridge: `module` is
  // ignored, and a plugin function is the entry's command word (its arguments follow it).
  std::string bridge_entry;
};

// The calls of a plugin function, or (through a bridge entry) of a command, with their arguments.
inline std::vector<json> road_calls(const AdRoad& row, const std::string& fn) {
  std::vector<json> out;
  if (row.bridge_entry.empty()) {
    for (auto& e : engine::plugins::calls_of(row.module, fn)) out.push_back(e.args);
    return out;
  }
  for (auto& e : engine::plugins::calls_of(engine::plugins::kNativeLib, row.bridge_entry)) {
    if (!e.args.is_array() || e.args.empty() || e.args[0] != fn) continue;
    out.push_back(json(e.args.begin() + 1, e.args.end()));
  }
  return out;
}

inline void run_road(const AdRoad& row) {
  SCOPED_TRACE(row.provider);
  AdNetEnv env(row.store);
  if (row.setup) row.setup(env);
  auto& c = env.start_real(row.provider, row.hooks);
  auto inits = road_calls(row, "init");
  ASSERT_FALSE(inits.empty());
  EXPECT_EQ(inits.at(0), row.init_args);
  if (row.interstitial) env.open_unit("interstitial");
  if (row.rewarded) env.open_unit("video");
  if (row.banner) env.open_unit("banner");
  env.advance(2000);  // the simulator's fill delay
  for (auto& [fn, args] : row.loads) {
    auto calls = road_calls(row, fn);
    ASSERT_FALSE(calls.empty()) << fn;
    EXPECT_EQ(calls[0], args) << fn;
  }
  if (row.check_loads) row.check_loads(env);
  const std::string p = row.provider;
  if (row.banner) {
    EXPECT_TRUE(env.has_event("banner_event:" + p + ":show:true"));
  }
  if (row.rewarded) {
    EXPECT_TRUE(env.has_event("video_event:" + p + ":preload:true"));
  }
  if (row.interstitial) {
    EXPECT_TRUE(env.has_event("interstitial_event:" + p + ":preload:true"));
    env.ad_events.clear();
    env.shift(61);
    c.show_interstitial("change_scene");  // the first try of a run only counts as tried
    ASSERT_TRUE(c.show_interstitial("change_scene"));
    env.advance(3500);
    EXPECT_EQ(env.events_of("interstitial_event"),
              (std::vector<std::string>{"interstitial_event:" + p + ":displayed",
                                        "interstitial_event:" + p + ":closed"}));
    EXPECT_FALSE(c.fullscreen_adverisment_mode);
  }
  if (row.rewarded) {
    env.ad_events.clear();
    env.game_events.clear();
    c.show_video("");
    env.advance(3500);
    std::vector<std::string> want;
    for (auto& e : row.rewarded_events) want.push_back("video_event:" + p + ":" + e);
    EXPECT_EQ(env.events_of("video_event"), want);
    EXPECT_NE(std::find(env.game_events.begin(), env.game_events.end(),
                        "rewarded:playback_ended:true"),
              env.game_events.end());
  }
  if (row.check_shows) row.check_shows(env);
}

// The headless picture of the stage with the simulated ad overlay installed.
struct AdPicture : Picture {
  AdPicture() {
    if (window) lib_ads::sim::install_overlay();
  }
  // True when the pixel at content (x, y), y from the top, has the network's tint.
  bool tinted(int x, int y, const std::string& provider) const {
    return near_tint(at(x, y), provider);
  }
};

// The developer panel's button whose label starts with `prefix`; nullptr when there is none.
inline std::shared_ptr<engine::PushButton> panel_button(const engine::Group& panel,
                                                        const std::string& prefix) {
  for (const auto& c : panel.children())
    if (auto b = std::dynamic_pointer_cast<engine::PushButton>(c); b && b->label().rfind(prefix, 0) == 0)
      return b;
  return nullptr;
}

// A finger on the centre of the panel's button (label prefix), through the stage's hit test.
// The panel must be on the stage.
inline void panel_tap(const engine::Group& panel, const std::string& prefix) {
  auto b = panel_button(panel, prefix);
  ASSERT_TRUE(b) << prefix;
  auto box = b->content_bounds();
  const double x = (box.x_min + box.x_max) / 2, y = (box.y_min + box.y_max) / 2;
  engine::input().touch(engine::TouchPhase::Began, 1, x, y);
  engine::input().touch(engine::TouchPhase::Ended, 1, x, y);
}

// The texts on the simulated ad overlay's layer.
inline std::vector<std::string> overlay_texts() {
  std::vector<std::string> out;
  std::function<void(const engine::Group&)> walk = [&](const engine::Group& g) {
    for (const auto& c : g.children()) {
      if (auto t = std::dynamic_pointer_cast<engine::Text>(c)) out.push_back(t->text());
      if (auto sub = std::dynamic_pointer_cast<engine::Group>(c)) walk(*sub);
    }
  };
  walk(*engine::stage().layer("sim_native_ads"));
  return out;
}
