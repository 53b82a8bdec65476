#pragma once
// What a display object is painted with: fills (colour, image, repeating image, gradients),
// stroke, blend mode, mask, a named fill effect and the four quad-corner offsets.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// An RGBA colour; every component lies in 0..1 (constructors and setters clamp).
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  Color() = default;
  Color(double r_, double g_, double b_, double a_ = 1);
  bool operator==(const Color&) const = default;
  // Reads [r, g, b] or [r, g, b, a] (or a single grey value); nothing on a malformed value.
  static std::optional<Color> from_json(const nlohmann::json& v);
};

// One colour stop of a gradient; positions may lie outside 0..1.
struct GradientStop {
  double position = 0;
  Color color;
};

enum class PaintType { None, Solid, Image, LinearGradient, RadialGradient };

// A fill or a stroke.
struct Paint {
  PaintType type = PaintType::None;
  Color color;  // Solid
  // Image and repeating image fills.
  std::string image;
  bool repeat = false;  // the image tiles the object
  double scale_x = 1, scale_y = 1, offset_x = 0, offset_y = 0, rotation = 0;
  // Gradients. Linear: from (x0, y0) to (x1, y1) in the object's box (0..1 each way, top-left
  // origin); radial: centre (x0, y0) and radius in the same units.
  std::vector<GradientStop> stops;
  double x0 = 0.5, y0 = 0, x1 = 0.5, y1 = 1;
  double radius = 0.5;

  static Paint none() { return {}; }
  static Paint solid(Color c);
  static Paint image_fill(std::string file);
  static Paint repeating(std::string file, double scale_x = 1, double scale_y = 1,
                         double offset_x = 0, double offset_y = 0);
  // A linear gradient in a direction: "down" (top to bottom), "up", "left", "right".
  static Paint linear(std::vector<GradientStop> stops, std::string_view direction = "down");
  static Paint radial(std::vector<GradientStop> stops, double cx = 0.5, double cy = 0.5,
                      double radius = 0.5);
  // The gradient's colour at t (0 at the first end, 1 at the other); beyond the outermost
  // stops the colour is that of the nearest stop.
  Color sample(double t) const;
  // Reads a data-driven paint: [r,g,b,a]; {"type":"image","filename":..}; {"type":"gradient",
  // "color1":..,"color2":..,"direction":..} or {"type":"gradient","stops":[[pos,[r,g,b,a]],..]};
  // {"type":"radial",..}; {"type":"repeat","filename":..,"scaleX":..}. Nothing when malformed.
  static std::optional<Paint> from_json(const nlohmann::json& v);
};

enum class BlendMode { Normal, Add, Multiply, Screen };
// "normal", "add", "multiply", "screen"; nothing for other names.
std::optional<BlendMode> blend_mode_from_name(std::string_view name);
const char* blend_mode_name(BlendMode m);

// A greyscale image that limits where the object shows; placed in the object's own space.
struct Mask {
  std::string image;  // empty: no mask
  double x = 0, y = 0, scale_x = 1, scale_y = 1, rotation = 0;
  bool active() const { return !image.empty(); }
};

// A shader effect on the fill, by name, with its numeric and vector parameters.
struct FillEffect {
  std::string name;  // empty: none
  std::map<std::string, double> params;
  std::map<std::string, std::vector<double>> vectors;
  bool active() const { return !name.empty(); }
};

// Offsets of a quad's corners from their place: 1 top-left, 2 bottom-left, 3 bottom-right,
// 4 top-right (the order of the path's x1..y4).
struct CornerOffsets {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;
  bool any() const { return x1 || y1 || x2 || y2 || x3 || y3 || x4 || y4; }
  double* slot(std::string_view name);
};

}  // namespace engine
