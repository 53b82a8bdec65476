/*
 * Works out which part of the screen the design area leaves over and covers it with black bars.
 * load takes the sizes and origin from the utilities and globals, lets compute do the arithmetic,
 * writes the clamped origin back and draws the bars. Both sources must therefore be filled in
 * before load, and layout code that reads the origin must run after it.
 */
#include "runtime/lib_overlay.h"

#include "engine/core/engine.h"
#include "engine/display/display.h"
#include "runtime/globals.h"
#include "runtime/utils.h"

namespace runtime::lib_overlay {

Letterbox compute(const Screen& s) {
  Letterbox l;
  const double longer = setting<double>("design_game_height", 570);
  const double shorter = setting<double>("design_game_width", 360);
  const bool landscape = s.content_width > s.content_height;
  l.design_width = landscape ? longer : shorter;
  l.design_height = landscape ? shorter : longer;
  // The design area is centred on the content: with the default settings, 480 by 320 gives 570 by
  // 360 at -45, -20.
  l.design_x = -(l.design_width - s.content_width) / 2;
  l.design_y = -(l.design_height - s.content_height) / 2;
  l.origin_x = s.origin_x < l.design_x ? l.design_x : s.origin_x;
  l.origin_y = s.origin_y < l.design_y ? l.design_y : s.origin_y;
  const double right = l.design_width + l.design_x;
  const double bottom = l.design_height + l.design_y;
  // With an actual width of 640 each side bar is (640 - 570) / 2 = 35 wide, at x -80 and 525.
  if (s.actual_width > l.design_width) {
    const double side = (s.actual_width - l.design_width) / 2;
    const double top = s.content_height / 2 - s.actual_height / 2;
    l.bars.push_back({l.design_x - side, top, side, s.actual_height});
    l.bars.push_back({right, top, side, s.actual_height});
  }
  if (s.actual_height > l.design_height) {
    const double v = (s.actual_height - l.design_height) / 2;
    const double left = s.content_width / 2 - s.actual_width / 2;
    l.bars.push_back({left, bottom, s.actual_width, v});
    l.bars.push_back({left, l.design_y - v, s.actual_width, v});
  }
  return l;
}

namespace {
struct Module {
  Letterbox letterbox;
  bool loaded = false;
};
Module& mod() { return engine::engine().service<Module>(); }
}  // namespace

void load() {
  auto& m = mod();
  // A second run would draw the bars again.
  if (m.loaded) return;
  m.loaded = true;
  auto& g = globals();
  auto& u = utils::state();
  Screen s;
  s.actual_width = u.actual_width;
  s.actual_height = u.actual_height;
  s.origin_x = g.screenOriginX;
  s.origin_y = g.screenOriginY;
  m.letterbox = compute(s);
  g.screenOriginX = m.letterbox.origin_x;
  g.screenOriginY = m.letterbox.origin_y;
  if (m.letterbox.bars.empty()) return;
  // A layer above the scenes' layer; the popup layer, made later, lies above it.
  auto layer = engine::stage().layer("letterbox");
  for (const auto& b : m.letterbox.bars) {
    // new_rect places by the centre, hence the half sizes.
    auto bar = engine::display::new_rect(layer.get(), b.x + b.width / 2, b.y + b.height / 2,
                                         b.width, b.height);
    bar->set_fill_color(0, 0, 0);
    bar->name = "letterbox_bar";
  }
}

const Letterbox& current() { return mod().letterbox; }

}  // namespace runtime::lib_overlay
