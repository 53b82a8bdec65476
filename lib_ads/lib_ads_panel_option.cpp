// Debug runs: the developer panels of the core and of one network adapter on a top layer, and
// the test parameter sets they read.
#include <algorithm>

#include "engine/display/display.h"
#include "engine/display/stage.h"
#include "engine/files/files.h"
#include "lib_ads/lib_ads_network.h"
#include "lib_ads/lib_ads_utils.h"
#include "lib_ads/lib_ads_v2.h"
#include "runtime/globals.h"

namespace lib_ads {

std::optional<json> test_params(const std::string& provider) {
  if (!runtime::setting_true("debug")) return std::nullopt;
  auto doc = engine::files::read_json(engine::files::resource_dir() / "lib_ads" /
                                      "lib_ads_settings_test.json");
  const std::string store = runtime::setting<std::string>("targetPlatform", "");
  if (!doc || !doc->is_object() || !doc->contains(store) || !(*doc)[store].is_object()) {
    debug_print("LIB_ADS", "no test settings for the store " + store);
    return std::nullopt;
  }
  const json& entry = (*doc)[store];
  auto it = entry.find(provider);
  return it != entry.end() && it->is_object() ? *it : json::object();
}

void open_ads_panel(const std::string& provider) {
  if (!runtime::setting_true("debug")) return;
  auto layer = engine::stage().layer("ads_panel");
  layer->to_front();
  const auto& sc = engine::screen();
  const double left = sc.origin_x + sc.safe_left + 5;
  if (auto core = runtime::globals().lib_ads) {
    auto column = core->test(left, sc.origin_y + 5);
    engine::display::adopt(layer.get(), column);
  }
  if (provider.empty()) return;
  auto a = network_adapter(provider);
  if (!a) {
    adapter_registry().load("lib_ads_" + provider);
    a = network_adapter(provider);
  }
  auto params = test_params(provider);
  if (!a || !params) {
    debug_print("LIB_ADS", "no developer panel for " + provider);
    return;
  }
  // A column whose first row sits at its top edge is moved down to the core column's first row.
  const double top = std::max(0.0, 15 - a->def().panel_first_row);
  engine::display::adopt(layer.get(), a->test(left + 160, sc.origin_y + top, *params));
}

}  // namespace lib_ads
