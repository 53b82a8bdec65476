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

namespace {

constexpr double kMargin = 5;       // from the screen's edges, and between two columns
constexpr double kStripWidth = 10;  // the scroll strip of a column taller than the screen

// A column taller than the screen scrolls by a drag on a strip at its left edge, from `x` on.
void add_scroll_strip(engine::Group& layer, const std::shared_ptr<engine::Group>& column,
                      double x, double top, double tall) {
  const auto& sc = engine::screen();
  const double room = sc.actual_content_height;
  auto strip = engine::display::new_rect(&layer, x + kStripWidth / 2, sc.centre_y, kStripWidth, room);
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

}  // namespace

void open_ads_panel(const std::string& provider) {
  if (!runtime::setting_true("debug")) return;
  auto layer = engine::stage().layer("ads_panel");
  layer->to_front();
  const auto& sc = engine::screen();
  const double left = sc.origin_x + sc.safe_left + kMargin;
  // Where the network's column may begin: right of the core's, whatever its rows' widths.
  double free_x = left;
  if (auto core = runtime::globals().lib_ads) {
    auto column = core->test(left, sc.origin_y + kMargin);
    engine::display::adopt(layer.get(), column);
    const auto bounds = column->content_bounds();
    if (!bounds.empty) free_x = bounds.x_max + 2 * kMargin;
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
  const double top = sc.origin_y + first;
  auto column = a->test(free_x, top, *params);
  engine::display::adopt(layer.get(), column);
  const auto bounds = column->content_bounds();
  const double tall = bounds.height() + 15 + first;
  if (tall > sc.actual_content_height) {
    add_scroll_strip(*layer, column, free_x, top, tall);
    free_x += kStripWidth + kMargin;
  }
  // Its widest rows begin where the room does.
  if (!bounds.empty) column->set_position(column->x() + free_x - bounds.x_min, column->y());
}

}  // namespace lib_ads
