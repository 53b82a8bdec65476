// The market world: for now an empty floor with a mark at every screen's edge.
#include "hub/market.h"

#include "engine/display/display.h"
#include "runtime/utils.h"

namespace hub {

namespace sg = scene_game;

std::shared_ptr<Market> new_market(const MarketParams& params) {
  auto world = runtime::new_object_of<Market>({}, params.group);
  world->name = "market";
  world->opts = params;
  world->opts.group = nullptr;
  world->create();
  return world;
}

void Market::create() {
  namespace d = engine::display;
  auto floor = d::new_rect(this, sg::world_width / 2, 0, sg::world_width, 360);
  floor->set_fill_color(0.93, 0.86, 0.66);
  items["floor"] = floor;
  // Light lines every fifth of a screen, so a drag shows.
  for (int i = 1; i < 20; ++i) {
    if (i % 5 == 0) continue;
    const double x = 114.0 * i;
    auto tick = d::new_line(this, {{x, -180}, {x, 180}});
    tick->set_stroke_color(0.8, 0.72, 0.55);
    tick->set_stroke_width(1);
    items["tick_" + std::to_string(i)] = tick;
  }
  for (int i = 0; i <= 4; ++i) {
    const double x = 570.0 * i;
    auto mark = d::new_line(this, {{x, -180}, {x, 180}});
    mark->set_stroke_color(0.45, 0.33, 0.24);
    mark->set_stroke_width(3);
    items["mark_" + std::to_string(i)] = mark;
    auto label = d::new_text(this, std::to_string(static_cast<int>(x)), x + (i == 4 ? -30 : 30), 0,
                             {"FredokaOne-Regular", 20, 0, engine::TextAlign::Center});
    label->set_text_color(0.45, 0.33, 0.24);
    items["mark_label_" + std::to_string(i)] = label;
  }
  enable(true);
}

void Market::enable(bool flag) {
  enabled = flag;
  shell::enable_items(items, flag);
}

void Market::start(const nlohmann::json& params) {
  auto& visit = *opts.visit;
  visit.free_ids.clear();
  for (int id = 1; id <= 10; ++id) visit.free_ids.push_back(id);
  // A completed minigame is followed by the rate dialog when its rule allows.
  if (params.is_object() && params.value("success", nlohmann::json()) == true)
    visit.rate_after_win = true;
}

void Market::spawn_bad_boy() { runtime::utils::debug_line(sg::kTag, "spawn_bad_boy"); }

}  // namespace hub
