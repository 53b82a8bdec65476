/*
 * Lays printed text out in a display group as a growing column and slides the whole group so the
 * newest line ends at the bottom of the screen. One state record, held as an engine service,
 * carries the settings, the measured screen, the lines and the group. Printing does nothing until
 * start has enabled it, and stop disables it again, while the settings themselves last from one
 * run to the next.
 */
#include "runtime/console.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/device/device.h"
#include "runtime/globals.h"
#include "runtime/utils.h"

namespace runtime::console {
namespace {

struct ConsoleState {
  bool made = false;
  bool running = false;
  Settings settings;
  Screen screen;
  std::vector<Line> lines;
  double group_y = 0;
  engine::Handle<engine::Group> group;
};

ConsoleState& st() { return engine::engine().service<ConsoleState>(); }

void make_once() {
  auto& s = st();
  // The screen is measured once, so a later restart keeps these numbers and any console_height set
  // by an earlier start.
  if (s.made) return;
  s.made = true;
  auto& u = utils::state();
  // The whole device screen, letterbox margins included, as it is when the console is made.
  s.screen.left = globals().screenOriginX;
  s.screen.top = globals().screenOriginY;
  s.screen.width = u.actual_width;
  s.screen.height = u.actual_height;
  s.settings.console_height = s.screen.height;
}

engine::TextStyle style_for(double font_size, double width) {
  engine::TextStyle st;
  st.font = "native.systemFontBold";
  st.size = font_size;
  st.wrap_width = width;
  return st;
}

std::array<double, 3> color_of(const json& c, const std::array<double, 3>& def) {
  if (!c.is_array() || c.size() < 3) return def;
  // Each component falls back on its own: [1, "x", 0] with the default 0, 1, 0 gives 1, 1, 0.
  // Entries past the third are ignored.
  std::array<double, 3> out = def;
  for (size_t i = 0; i < 3; ++i)
    if (c[i].is_number()) out[i] = c[i].get<double>();
  return out;
}

}  // namespace

void start(const json& opts) {
  // This must come before the options are read, because the first call writes the default
  // console_height and would otherwise overwrite the height given in opts.
  make_once();
  auto& s = st();
  if (opts.is_object()) {
    if (opts.contains("height") && opts["height"].is_number())
      s.settings.console_height = opts["height"].get<double>();
    if (opts.contains("font_color"))
      s.settings.font_color = color_of(opts["font_color"], s.settings.font_color);
    if (opts.contains("font_size") && opts["font_size"].is_number())
      s.settings.font_size = opts["font_size"].get<double>();
    if (opts.value("terminal", json(false)) == json(true)) s.settings.terminal = true;
  }
  // Stopping clears the enabled flag, so the flag is set again only at the end, after the new
  // group exists.
  if (s.running) stop();
  s.lines.clear();
  s.group_y = 0;
  s.group = engine::display::new_group(nullptr);
  if (auto g = s.group.get()) g->name = "console";
  s.running = true;
  s.settings.enabled = true;
}

void stop() {
  auto& s = st();
  s.settings.enabled = false;
  for (auto& l : s.lines)
    if (auto t = l.object.get()) t->remove_self();
  s.lines.clear();
  if (auto g = s.group.get()) g->remove_self();
  s.group.reset();
  s.running = false;
}

void print(const json& text, const json& color) {
  auto& s = st();
  if (!s.settings.enabled) return;
  const std::string body = utils::text_form(text);
  if (s.settings.terminal)
    engine::log_line("> (" + std::to_string(utils::epoch_now()) + "): " + body);
  Line l;
  l.text = "> " + body;
  l.color = color_of(color, s.settings.font_color);
  l.font_size = s.settings.font_size;
  // Tops are never renumbered when old lines are dropped; each new line continues from the last
  // one kept, and the group's offset makes up for the growth.
  l.top = s.lines.empty() ? s.screen.top : s.lines.back().top + s.lines.back().height;
  auto group = s.group.get();
  if (group) {
    auto text = engine::display::new_text(group.get(), l.text, s.screen.left, l.top,
                                          style_for(l.font_size, s.screen.width));
    text->set_anchor(0, 0);
    text->set_fill_color(l.color[0], l.color[1], l.color[2]);
    l.height = text->height();
    l.object = text;
    group->to_front();
  } else {
    // With the group gone, the line is still measured and recorded, so the layout and the list of
    // lines go on without display objects.
    l.height = engine::measure_text(l.text, style_for(l.font_size, s.screen.width)).h;
  }
  s.lines.push_back(l);
  // The bottom of the newest line sits on the bottom edge of the visible screen.
  const double bottom_edge = s.screen.top + s.screen.height;
  s.group_y = bottom_edge - (l.top + l.height);
  if (group) group->set_y(s.group_y);
  const double limit = bottom_edge - s.settings.console_height;
  // Tops rise along the list, so the first line at or below the limit ends the part to drop. With
  // console_height 25 in the same example the limit is 295: after the third line the first stands
  // at 290 and goes, the second at 300 stays. A line taller than console_height is dropped as
  // well.
  auto first_kept = std::find_if(s.lines.begin(), s.lines.end(),
                                 [&](const Line& x) { return x.top + s.group_y >= limit; });
  for (auto it = s.lines.begin(); it != first_kept; ++it)
    if (auto t = it->object.get()) t->remove_self();
  s.lines.erase(s.lines.begin(), first_kept);
}

void info() {
  if (!st().settings.enabled) return;
  print("-- SYS INFO ---------------------------------------------");
  static const char* kItems[] = {
      "androidAppVersionCode", "androidAppPackageName", "androidDisplayApproximateDpi",
      "androidDisplayDensityName", "androidDisplayWidthInInches", "androidDisplayHeightInInches",
      "androidDisplayXDpi", "androidDisplayYDpi", "appName", "appVersionString",
      "architectureInfo", "build", "deviceID", "environment", "iosAdvertisingIdentifier",
      "iosAdvertisingTrackingEnabled", "iosIdentifierForVendor", "model", "name",
      "platformName", "platformVersion", "maxTextureSize", "maxTextureUnits", "targetAppStore",
      "textureMemoryUsed", "version"};
  for (const char* item : kItems)
    print(std::string(item) + ": " + engine::device::system_info(item).value_or("nil"));
  print("---------------------------------------------------------");
}

bool running_or_made() { return st().made; }
const Settings& settings() { return st().settings; }
const std::vector<Line>& lines() { return st().lines; }
double group_y() { return st().group_y; }
engine::Handle<engine::Group> group() { return st().group; }
const Screen& screen() { return st().screen; }

}  // namespace runtime::console
