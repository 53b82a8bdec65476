/*
 * Swaps the ad host's device, analytics and web hooks for ones that serve or record into the
 * fixture, so a test decides when each settings request is answered. A request sent through the
 * replaced hook waits in a queue until the test answers or fails it, and its callback then runs
 * inside that call. Fake adapters enter the shared registry and write to records the test holds.
 * The builders at the end make settings documents and hooks to feed in as answers.
 */
#pragma once
// A fresh engine and globals with one store's configuration, analytics and web requests
// recorded, and fake network adapters that note every call.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/files/files.h"
#include "lib_ads/lib_ads_adapter.h"
#include "lib_ads/lib_ads_host.h"
#include "lib_ads/lib_ads_v2.h"
#include "runtime/globals.h"
#include "runtime/settings.h"
#include "support/test_env.h"

using lib_ads::json;

// What one fake adapter was asked.
struct FakeCalls {
  std::vector<std::string> calls;  // operation names in order
  std::vector<json> init_params;
  std::vector<double> init_times_ms;
};

struct AdsEnv : testenv::Fresh {
  std::vector<std::pair<std::string, json>> analytics;
  std::vector<json> core_events;  // "lib_ads_v2_event" records
  std::vector<std::string> urls;  // settings requests sent
  std::vector<lib_ads::HttpCallback> pending;
  std::map<std::string, std::shared_ptr<FakeCalls>> fakes;
  lib_ads::DeviceInfo device;
  // The host's own web function, saved before the constructor replaces it; without it
  // use_real_web() would have nothing to restore.
  std::function<void(const std::string&, double, lib_ads::HttpCallback)> real_http;

  explicit AdsEnv(const std::string& flavour = "play", bool debug = true) {
    runtime::reset_globals();
    runtime::settings::Environment e;
    e.targetPlatform = flavour;
    e.debug = debug;
    cfg() = runtime::settings::build(e);
    cfg()["debug"] = debug;
    auto& h = lib_ads::host();
    real_http = h.http_get;
    // Reads the field at call time, so a test may change device after construction and later
    // queries see the new value.
    h.device = [this] { return device; };
    h.log_event = [this](const std::string& n, const json& p) { analytics.emplace_back(n, p); };
    // The callback is only stored. urls keeps every request while pending shrinks with each
    // answer, so their indexes stop matching after the first one.
    h.http_get = [this](const std::string& url, double, lib_ads::HttpCallback done) {
      urls.push_back(url);
      pending.push_back(std::move(done));
    };
    engine::engine().events().add("lib_ads_v2_event", [this](const json& ev) {
      core_events.push_back(ev);
      return false;
    });
  }
  ~AdsEnv() { runtime::reset_globals(); }

  // Sends the settings requests over the engine's web client instead of recording them.
  void use_real_web() { lib_ads::host().http_get = real_http; }
  json& cfg() { return runtime::globals().mivoka_settings; }
  json& session() { return runtime::globals().session; }

  // Enters a fake adapter unit "lib_ads_<provider>" into the registry.
  std::shared_ptr<FakeCalls> fake(const std::string& provider) {
    // The factory and every adapter it builds share this one record. Faking the same provider
    // again puts a new record into fakes.
    auto rec = std::make_shared<FakeCalls>();
    fakes[provider] = rec;
    lib_ads::adapter_registry().add("lib_ads_" + provider, [rec] {
      auto a = std::make_shared<lib_ads::Adapter>();
      // init_params and init_times_ms grow together, but calls also holds system events: an init
      // followed by a resume leaves two calls and one parameter entry.
      a->init = [rec](const json& p) {
        rec->calls.push_back("init");
        rec->init_params.push_back(p);
        rec->init_times_ms.push_back(engine::engine().now_ms());
      };
      a->onSystemEvent = [rec](const json& e) {
        rec->calls.push_back("system:" + e.value("type", std::string()));
      };
      return a;
    });
    return rec;
  }
  void fake_all(const std::vector<std::string>& providers) {
    for (auto& p : providers) fake(p);
  }

  // Answers the oldest pending request.
  void answer(int status, const std::string& body) {
    ASSERT_FALSE(pending.empty());
    // The callback leaves the queue before it runs, since it may send another request and so
    // change pending.
    auto cb = std::move(pending.front());
    pending.erase(pending.begin());
    lib_ads::HttpAnswer a;
    a.status = status;
    a.body = body;
    cb(a);
  }
  void network_error() {
    ASSERT_FALSE(pending.empty());
    auto cb = std::move(pending.front());
    pending.erase(pending.begin());
    lib_ads::HttpAnswer a;
    a.is_error = true;
    cb(a);
  }

  std::shared_ptr<lib_ads::LibAdsV2> core() {
    auto c = lib_ads::new_lib_ads();
    runtime::globals().lib_ads = c;
    return c;
  }
  void advance(double ms) { engine::engine().advance(ms); }
  // Takes seconds where advance() takes milliseconds: shift(61) moves the epoch clock by about a
  // minute, advance(2000) runs two seconds.
  void shift(double seconds) { engine::engine().manual_clock()->shift_epoch(seconds); }
  double now() { return engine::engine().epoch_seconds(); }

  std::optional<json> doc_file(const std::string& name) {
    return engine::files::read_json(docs / name);
  }
  void write_doc(const std::string& name, const json& v) {
    engine::files::write_json(docs / name, v);
  }
  bool event_seen(const json& fields) const {
    // An event matches when it holds all the given fields with equal values; its other fields are
    // ignored.
    for (auto& e : core_events) {
      bool all = true;
      for (auto& [k, v] : fields.items()) all = all && e.contains(k) && e[k] == v;
      if (all) return true;
    }
    return false;
  }
  int count_logged(const std::string& text) const {
    int n = 0;
    for (auto& l : log)
      if (l.find(text) != std::string::npos) ++n;
    return n;
  }
};

// A settings document for the app "quintaro" with the given hooks under one store.
inline json doc_with(const std::string& store, json hooks, json extra = json::object()) {
  json d = {{"a", "quintaro"}, {"uh", "6"}, {"h", "change_scene"}, {"tba", "60"}, {"eu", "0"}};
  d["s"] = json::object();
  d["s"][store] = std::move(hooks);
  // Applied last, so an extra key replaces a default, even the whole "s" table.
  for (auto& [k, v] : extra.items()) d[k] = v;
  return d;
}

inline json hook(const std::string& p, const std::string& ty, json pr, json extra = {}) {
  json h = {{"p", p},   {"pid", p + "_pid"}, {"sid", p + "_sid"}, {"tid", ""},
            {"pr", pr}, {"ty", ty},          {"v", "7"},          {"par", ""}};
  // The default extra is null, not an object, and is skipped. Given keys override the defaults,
  // such as "admob_pid" for provider "admob".
  if (extra.is_object())
    for (auto& [k, v] : extra.items()) h[k] = v;
  return h;
}
