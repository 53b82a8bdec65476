#include "runtime/console.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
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
};

ConsoleState& st() { return engine::engine().service<ConsoleState>(); }

void make_once() {
  auto& s = st();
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

// Height of a text wrapped to the screen width in the console's bold font.
double wrapped_height(const std::string& text, double font_size, double width) {
  const double char_w = font_size * 0.6;
  const size_t per_line = std::max<size_t>(1, static_cast<size_t>(width / char_w));
  size_t rows = 0, run = 0;
  auto close_row = [&] {
    rows += std::max<size_t>(1, (run + per_line - 1) / per_line);
    run = 0;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      close_row();
    } else if ((c & 0xC0) != 0x80) {
      ++run;
    }
  }
  close_row();
  return static_cast<double>(rows) * std::ceil(font_size * 1.25);
}

std::array<double, 3> color_of(const json& c, const std::array<double, 3>& def) {
  if (!c.is_array() || c.size() < 3) return def;
  std::array<double, 3> out = def;
  for (size_t i = 0; i < 3; ++i)
    if (c[i].is_number()) out[i] = c[i].get<double>();
  return out;
}

}  // namespace

void start(const json& opts) {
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
  if (s.running) stop();
  s.lines.clear();
  s.group_y = 0;
  s.running = true;
  s.settings.enabled = true;
}

void stop() {
  auto& s = st();
  s.settings.enabled = false;
  s.lines.clear();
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
  l.height = wrapped_height(l.text, l.font_size, s.screen.width);
  l.top = s.lines.empty() ? s.screen.top : s.lines.back().top + s.lines.back().height;
  s.lines.push_back(l);
  // The bottom of the newest line sits on the bottom edge of the visible screen.
  const double bottom_edge = s.screen.top + s.screen.height;
  s.group_y = bottom_edge - (l.top + l.height);
  const double limit = bottom_edge - s.settings.console_height;
  auto first_kept = std::find_if(s.lines.begin(), s.lines.end(),
                                 [&](const Line& x) { return x.top + s.group_y >= limit; });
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
  for (const char* item : kItems) print(std::string(item) + ": " + "nil");
  print("---------------------------------------------------------");
}

bool running_or_made() { return st().made; }
const Settings& settings() { return st().settings; }
const std::vector<Line>& lines() { return st().lines; }
double group_y() { return st().group_y; }
const Screen& screen() { return st().screen; }

}  // namespace runtime::console
