/*
 * Keeps text objects measured: setters that affect the size store the new style or text and call
 * remeasure(), which writes the width and height and touches the revision. Measuring goes through
 * the installed measurer, or through a character-count estimate when there is none.
 */
#include "engine/display/text.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/display/providers.h"

namespace engine {

// This swaps the measurer and nothing else; a Text keeps its size until its next remeasure().
void set_text_measurer(std::shared_ptr<TextMeasurer> m) { detail::display_providers().text = std::move(m); }

namespace {
// Characters, not bytes: a UTF-8 continuation byte does not count.
size_t char_count(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Yields at least one line: an empty text gives one empty line, and "a\n" gives "a" and an empty
// line.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  lines.push_back(cur);
  return lines;
}
}  // namespace

Size standin_measure(const std::string& text, const TextStyle& style) {
  double cw = 0.6 * style.size, lh = 1.2 * style.size;
  size_t lines = 0;
  double widest = 0;
  for (const auto& para : split_lines(text)) {
    if (style.wrap_width <= 0) {
      ++lines;
      widest = std::max(widest, cw * char_count(para));
      continue;
    }
    // At least 1, so a wrap width narrower than a character still leaves room for one.
    size_t max_chars = std::max<size_t>(1, static_cast<size_t>(std::floor(style.wrap_width / cw)));
    std::istringstream words(para);
    std::string w;
    size_t cur = 0, in_para = 0;
    // Extraction skips whitespace, so runs of spaces count as one. At size 10 and wrap width 60 a
    // line holds 10 characters: "hello wide world" fills 5 + 1 + 4 = 10, then "world" starts a
    // second line, giving 60 x 24.
    while (words >> w) {
      size_t n = char_count(w);
      if (cur > 0 && cur + 1 + n > max_chars) {
        ++in_para;
        cur = 0;
      }
      // A word longer than a line is cut across lines.
      while (n > max_chars) {
        if (cur > 0) ++in_para;
        ++in_para;
        // With 10 characters to a line, a word of 25 leaves 15, then 5, which stay on the third
        // line for following words to join.
        n -= max_chars;
        cur = 0;
        if (n == 0) break;
      }
      cur += (cur > 0 ? 1 : 0) + n;
    }
    // in_para counts breaks, so the last line is added here; an empty paragraph still takes one
    // line.
    lines += in_para + 1;
  }
  double w = style.wrap_width > 0 ? style.wrap_width : widest;
  return {w, lh * static_cast<double>(std::max<size_t>(1, lines))};
}

Size measure_text(const std::string& text, const TextStyle& style) {
  auto& m = detail::display_providers().text;
  return m ? m->measure(text, style) : standin_measure(text, style);
}

Text::Text(std::string text, TextStyle style)
    : DisplayObject(DisplayKind::Text), text_(std::move(text)), style_(std::move(style)) {
  remeasure();
}

void Text::remeasure() {
  Size s = measure_text(text_, style_);
  width_ = s.w;
  height_ = s.h;
  touch_revision();
}

void Text::set_text(std::string t) {
  // An unchanged text skips both the measuring and the revision change.
  if (t == text_) return;
  text_ = std::move(t);
  remeasure();
}

void Text::set_font(std::string font) {
  style_.font = std::move(font);
  remeasure();
}

void Text::set_font_size(double size) {
  // Zero, negative and non-finite sizes are ignored and the old size stays.
  if (!std::isfinite(size) || size <= 0) return;
  style_.size = size;
  remeasure();
}

void Text::set_wrap_width(double w) {
  if (!std::isfinite(w)) return;
  // A negative width becomes 0, which turns wrapping off.
  style_.wrap_width = std::max(0.0, w);
  remeasure();
}

void Text::set_align(TextAlign a) {
  style_.align = a;
  // The box keeps its measured size; just the revision moves.
  touch_revision();
}

std::optional<double> Text::get_extra(std::string_view n) const {
  if (n == "size" || n == "fontSize") return style_.size;
  return std::nullopt;
}

bool Text::set_extra(std::string_view n, double v) {
  if (n != "size" && n != "fontSize") return false;
  set_font_size(v);
  return true;
}

// Handles the string properties, which set_extra() cannot carry because it takes a double. For
// these names a value that is not a string, or an unknown alignment, returns false and changes
// nothing; other names go to the base class.
bool Text::set(std::string_view n, const nlohmann::json& v) {
  if (n == "text" || n == "font" || n == "align") {
    if (!v.is_string()) return false;
    std::string s = v.get<std::string>();
    if (n == "text") set_text(s);
    else if (n == "font") set_font(s);
    else if (s == "left") set_align(TextAlign::Left);
    else if (s == "center") set_align(TextAlign::Center);
    else if (s == "right") set_align(TextAlign::Right);
    else return false;
    return true;
  }
  return DisplayObject::set(n, v);
}

}  // namespace engine
