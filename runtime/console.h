#pragma once
// The debug console: a column of text lines at the left edge of the screen, newest at the
// bottom, scrolling upward; lines that start above its height are dropped.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/display/display.h"

namespace runtime::console {

using json = nlohmann::json;

struct Settings {
  double console_height = 0;  // 0: the height of the visible screen
  bool enabled = false;
  std::array<double, 3> font_color{0, 1, 0};
  double font_size = 8;
  bool terminal = false;
};

// One printed line as laid out in the console group.
struct Line {
  std::string text;  // with its "> " mark
  std::array<double, 3> color{0, 1, 0};
  double font_size = 8;
  double top = 0;     // in the group's coordinates
  double height = 0;  // as tall as its wrapped text
  engine::Handle<engine::Text> object;
};

// The visible screen in content coordinates, taken when the console is first made.
struct Screen {
  double left = 0, top = 0, width = 480, height = 320;
};

// Starts (or restarts) the console: opts may set height, font_color, font_size, terminal.
void start(const json& opts = nullptr);
// Stops it and removes every line.
void stop();
// Adds one line (a text or a number); color is an optional [r, g, b] of 0..1.
void print(const json& text, const json& color = nullptr);
// Prints the device's system information block.
void info();

// True once the console has been made (the global `console` exists).
bool running_or_made();
const Settings& settings();
// The lines shown now, oldest first (empty while stopped).
const std::vector<Line>& lines();
// The vertical offset of the console group.
double group_y();
// The console's display group while it runs.
engine::Handle<engine::Group> group();
const Screen& screen();

}  // namespace runtime::console
