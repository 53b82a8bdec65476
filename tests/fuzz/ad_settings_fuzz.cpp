// The ad settings document, parsed and applied the way the app does it: the core starts, asks the
// ad server for its settings and gets the input as the answer (or finds the input as its cached
// copy), builds the road map, starts the networks over their simulated plugins and runs the
// preload timers. The first byte chooses how the document comes (bit 0: answer or cache) and the
// store flavour ((byte / 2) % 3: play, itunes, huawei); the rest is the document.
#include <cstddef>
#include <cstdint>

#include "fuzz_env.h"
#include "lib_ads/lib_ads_host.h"
#include "lib_ads/lib_ads_v2.h"
#include "runtime/globals.h"
#include "runtime/settings.h"

namespace {
const char* const kFlavours[] = {"play", "itunes", "huawei"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::vector<lib_ads::HttpCallback> pending;  // outlives the engine, whose host fills it
  fuzzenv::Fresh env;
  const bool cached = data[0] & 1;
  runtime::settings::Environment e;
  e.targetPlatform = kFlavours[(data[0] / 2) % 3];
  env.settings() = runtime::settings::build(e);
  const std::string doc = fuzzenv::text(data + 1, size - 1);
  if (cached) env.write_doc(lib_ads::kSettingsFile, doc);

  auto& h = lib_ads::host();
  h.http_get = [&pending](const std::string&, double, lib_ads::HttpCallback done) {
    pending.push_back(std::move(done));
  };
  auto core = lib_ads::new_lib_ads();
  runtime::globals().lib_ads = core;
  env.advance(1500);  // the start timer: init, the cached document, the request
  for (int round = 0; round < 2 && !pending.empty(); ++round) {
    auto cb = std::move(pending.front());
    pending.erase(pending.begin());
    lib_ads::HttpAnswer a;
    a.status = 200;
    a.body = cached ? "{}" : doc;
    cb(a);
  }
  if (!cached && !core->initialized) {
    lib_ads::HttpAnswer a;
    a.status = 200;
    a.body = doc;
    core->on_remote_settings(a);
  }
  env.advance(15000);  // network starts and preloads
  core->change_scene("change_scene");
  env.advance(2000);
  core->cancel_all_timers();
  return 0;
}
