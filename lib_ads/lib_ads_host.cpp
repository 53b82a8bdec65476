/*
 * Gives the ad code its default access to the running app: device facts, analytics, session
 * saving, web requests, native plugins and a black blocking layer. These are functions stored in
 * one Host record that the engine keeps as a service, so callers reach them through host() and an
 * entry can be swapped without changing the callers. Plugins found on the native bridge are
 * wrapped as records of functions, and an absent plugin comes back as nullptr, which callers have
 * to test for.
 */
#include "lib_ads/lib_ads_host.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/device/device.h"
#include "engine/display/display.h"
#include "engine/display/stage.h"
#include "engine/files/files.h"
#include "engine/net/net.h"
#include "engine/plugins/plugins.h"
#include "runtime/globals.h"
#include "runtime/utils.h"

namespace lib_ads {

namespace {

// The plugins through the native bridge; a build without one gives nullptr.
std::shared_ptr<NativeUtilsPlugin> native_utils_from_bridge() {
  engine::plugins::Plugin p = engine::plugins::require(engine::plugins::kNativeUtils);
  if (!p) return nullptr;
  auto w = std::make_shared<NativeUtilsPlugin>();
  // The plugin handle is captured by value, so the wrapper keeps working after this function has
  // returned.
  w->set_debug = [p](bool on) { p.call("SetDebugMode", json::array({on})); };
  w->get_random_UUID = [p]() -> std::optional<std::string> {
    json id = p.call("get_random_UUID");
    // The bridge answers in untyped JSON. The type is tested before get(), which would throw on a
    // non-string; an empty text also counts as no UUID.
    if (id.is_string() && !id.get<std::string>().empty()) return id.get<std::string>();
    return std::nullopt;
  };
  return w;
}

std::shared_ptr<AdQualityPlugin> ad_quality_from_bridge() {
  engine::plugins::Plugin p = engine::plugins::require(kAdQualityPlugin);
  if (!p) return nullptr;
  auto w = std::make_shared<AdQualityPlugin>();
  w->set_debug = [p](bool on) { p.call("SetDebugMode", json::array({on})); };
  w->is_initialized = [p] {
    json r = p.call("is_initialized");
    // A null or non-boolean answer reads as not initialized instead of throwing in get<bool>().
    return r.is_boolean() && r.get<bool>();
  };
  w->init = [p](const json& params, std::function<void(const json&)> listener) {
    p.call("init", json::array({params}), listener);
  };
  return w;
}

// The device the engine reports.
DeviceInfo device_from_engine() {
  const auto& info = engine::device::info();
  DeviceInfo d;
  d.platform = info.platform;
  d.simulator = engine::device::is_simulator();
  // Off Android the level is forced to 0, whatever the engine reports.
  d.android_api = info.platform == "android" ? info.android_api : 0;
  d.app_version_string = info.app_version;
  d.build = info.engine_build;
  return d;
}

// A black layer over the whole visible screen, letterbox margins included, on top of what is
// shown now; it swallows every touch and hands presses on.
std::function<void()> black_layer(std::function<void()> on_press) {
  const auto& screen = engine::stage().screen();
  auto layer = engine::display::new_rect(nullptr, engine::Screen::kContentWidth / 2,
                                         engine::Screen::kContentHeight / 2,
                                         screen.actual_content_width, screen.actual_content_height);
  layer->set_fill_color(0, 0, 0);
  layer->add_touch_listener([on_press](const engine::TouchEvent& e) {
    // Only the Began phase reaches on_press, so one press calls it once, while the true below is
    // returned for every phase.
    if (e.phase == engine::TouchPhase::Began && on_press) on_press();
    return true;
  });
  // The remover holds a weak reference: it does not keep the layer alive, and does nothing once
  // the layer has been destroyed.
  std::weak_ptr<engine::DisplayObject> held = layer;
  return [held] {
    if (auto l = held.lock()) l->remove_self();
  };
}

struct HostService {
  Host h;
  HostService() {
    h.device = device_from_engine;
    h.log_event = [](const std::string& name, const json& params) {
      runtime::utils::logEvent(json(name), params);
    };
    h.save_session = [] { runtime::utils::saveSession(); };
    h.http_get = [](const std::string& url, double timeout_s, HttpCallback done) {
      engine::net::RequestParams params;
      // Zero or a negative value leaves the time-out that RequestParams starts with.
      if (timeout_s > 0) params.timeout_s = timeout_s;
      // The callback is moved into the response handler because the answer arrives after this
      // function has returned.
      engine::net::request(
          url,
          [done = std::move(done)](const engine::net::Response& r) {
            HttpAnswer a;
            a.is_error = r.is_error;
            a.status = r.status;
            a.body = r.body;
            done(a);
          },
          params);
    };
    h.url_encode = [](const std::string& v) { return engine::net::url_encode(v); };
    h.load_native_utils = native_utils_from_bridge;
    h.load_ad_quality = ad_quality_from_bridge;
    h.set_audio_mix_ambient = [] { return false; };
    h.show_blocker = black_layer;
  }
};

}  // namespace

// The reference points into the engine's service, so an entry replaced through it stays replaced
// for later callers.
Host& host() { return engine::engine().service<HostService>().h; }

}  // namespace lib_ads
