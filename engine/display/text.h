#pragma once
// Text objects, measured by the text layer through a small interface.
#include <memory>
#include <string>

#include "engine/display/display_object.h"
#include "engine/display/image.h"

namespace engine {

enum class TextAlign { Left, Center, Right };

struct TextStyle {
  std::string font;  // the app's font name ("" : the default font)
  double size = 14;
  double wrap_width = 0;  // 0: one line per "\n"; else lines wrap at this width
  TextAlign align = TextAlign::Left;
};

// Measures a text as it will be drawn.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual Size measure(const std::string& text, const TextStyle& style) = 0;
};
// Installs the measurer for the running engine; nullptr restores the stand-in.
void set_text_measurer(std::shared_ptr<TextMeasurer> m);
// The stand-in used when none is installed: each character is 0.6 x size wide, a line is
// 1.2 x size high; with a wrap width words wrap greedily and the width is the wrap width.
Size standin_measure(const std::string& text, const TextStyle& style);
Size measure_text(const std::string& text, const TextStyle& style);

class Text : public DisplayObject {
 public:
  Text(std::string text, TextStyle style);
  const std::string& text() const { return text_; }
  void set_text(std::string t);
  const TextStyle& style() const { return style_; }
  void set_font(std::string font);
  void set_font_size(double size);
  void set_wrap_width(double w);
  void set_align(TextAlign a);
  // The text's colour is its fill.
  void set_text_color(double r, double g, double b, double a = 1) { set_fill_color(r, g, b, a); }
  bool set(std::string_view name, const nlohmann::json& value) override;

 protected:
  std::optional<double> get_extra(std::string_view n) const override;
  bool set_extra(std::string_view n, double v) override;

 private:
  std::string text_;
  TextStyle style_;
  void remeasure();
};

}  // namespace engine
