// Debug runs: the developer panels of the core and of one network adapter on a top layer, and
// the test parameter sets they read.
#include <algorithm>

#include "engine/display/display.h"
#include "engine/input/input.h"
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
  // The column's first row lines up with the core column's (5 below the top, its first row 15
  // further down), also for a column whose first row sits at its top edge.
  const double first = std::max(0.0, 20 - a->def().panel_first_row);
  auto column = a->test(left + 160, sc.origin_y + first, *params);
  engine::display::adopt(layer.get(), column);
  // Rows wider than the column's own keep clear of the core's column.
  const auto bounds = column->content_bounds();
  if (!bounds.empty && bounds.x_min < left + 155)
    column->set_position(column->x() + left + 155 - bounds.x_min, column->y());
  // A column taller than the screen scrolls by a drag on the strip at its left edge.
  const double tall = column->content_bounds().height() + 15 + first;
  const double room = sc.actual_content_height;
  if (tall <= room) return;
  const double top = sc.origin_y + first;
  auto strip = engine::display::new_rect(layer.get(), left + 155 + 6, sc.centre_y, 10, room);
  strip->id = "ads_panel_scroll";
  strip->set_fill_color(0.3, 0.6, 0.85, 0.6);
  engine::Handle<engine::Group> col = column;
  auto grab = std::make_shared<double>(0);
  strip->add_touch_listener([col, grab, top, tall, room, raw = strip.get()](const engine::TouchEvent& e) {
    auto c = col.get();
    if (!c) return true;
    if (e.phase == engine::TouchPhase::Began) {
      engine::input().set_focus(raw, e.id);
      *grab = c->y() - e.y;
    } else if (e.phase == engine::TouchPhase::Moved) {
      c->set_position(c->x(), std::clamp(*grab + e.y, top + room - tall, top));
    } else {
      engine::input().release_focus(e.id);
    }
    return true;
  });
}

}  // namespace lib_ads
