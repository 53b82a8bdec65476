/*
 * Keeps the banner's height in content units and moves objects down from under it. Banner events
 * and load feed set_banner_offset, which stores the height in this module and in the utilities;
 * check_object_position reads the utilities' copy. load must run first for the screen's edge and
 * scale, and events arrive only after listen_to_banner_changes(true).
 */
#include "runtime/lib_object_position.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "runtime/globals.h"
#include "runtime/utils.h"

namespace runtime::lib_object_position {

namespace {

void debug(const std::string& msg) {
  if (setting_true("debug")) engine::log_line("LIB_OBJECT_POSITION: " + msg);
}

// A hidden or failed banner, or one without a numeric pixel_height, gives the default 50; a height
// of 120 pixels at factor 0.5 gives 60.
bool on_banner_event(const engine::Event& e) {
  double offset = kDefaultOffset;
  if (e.value("action", std::string()) == "show" && e.value("success", json(false)) == json(true) &&
      e.contains("_event") && e["_event"].is_object() && e["_event"].contains("pixel_height") &&
      e["_event"]["pixel_height"].is_number())
    offset = e["_event"]["pixel_height"].get<double>() * state().pixel_factor;
  set_banner_offset(offset);
  debug("banner_drag_offset: " + utils::text_form(offset));
  if (setting_true("debug")) {
    debug("banner_event");
    utils::print_r(e);
  }
  if (state().dbg_show_drag_limit && setting_true("debug")) {
    if (auto old = state().limit_line.lock()) old->remove_self();
    double y = state().top_edge + offset;
    auto line = engine::display::new_line(nullptr, {{0, y}, {480, y}});
    line->set_stroke_color(1, 0, 0);
    line->set_stroke_width(1);
    state().limit_line = line;
  }
  return false;
}

}  // namespace

State& state() { return engine::engine().service<State>(); }

void load() {
  auto& s = state();
  s.loaded = true;
  const auto& scr = engine::screen();
  s.top_edge = scr.origin_y;
  s.pixel_factor = scr.scale > 0 ? 1 / scr.scale : 1;
  set_banner_offset(kDefaultOffset);
  utils::state().check_object_position = [](engine::DisplayObject& o, double off) {
    check_object_position(o, off);
  };
}

void set_banner_offset(double height) {
  state().banner_drag_offset = height;
  utils::state().banner_drag_offset = height;
}

void listen_to_banner_changes(bool flag) {
  auto& ev = engine::engine().events();
  // Removing the old listener first keeps repeated calls from adding a second one.
  ev.remove(state().listener);
  state().listener = {};
  if (flag) state().listener = ev.add("banner_event", on_banner_event);
}

void check_object_position(engine::DisplayObject& obj, double offset_y) {
  auto& s = state();
  bool shown = setting_true("showAds") && s.is_banner_shown && s.is_banner_shown();
  double height = shown ? utils::state().banner_drag_offset : 0;
  if (height == 0) return;
  double lower = s.top_edge + height;
  engine::Bounds b = obj.content_bounds();
  if (b.empty) return;
  // With top_edge 0 and height 50, an object whose top is 30 moves down by 20; an offset_y of 5
  // makes that 15.
  double top = b.y_min + offset_y;
  if (top < lower) obj.set_y(obj.y() + (lower - top));
}

}  // namespace runtime::lib_object_position
