/*
 * Builds colours, fills and strokes from code or from JSON data, samples gradient colours, and
 * maps blend-mode and corner-offset names to values. Paint::from_json checks the data and then
 * calls the same factories that code uses, so both routes yield gradient stops sorted by position,
 * which sample() depends on. Malformed data comes back as nullopt, while JSON null is a valid
 * paint of type None.
 */
#include "engine/display/paint.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// NaN and both infinities become 0, so positive infinity does not give 1; finite values are cut to
// the range, such as 1.7 to 1.
float clamp01(double v) {
  if (!std::isfinite(v)) return 0.f;
  return static_cast<float>(std::clamp(v, 0.0, 1.0));
}
// Does not clamp t; the Color constructor pulls an overshooting result back into 0..1.
Color lerp(const Color& a, const Color& b, double t) {
  return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
               a.a + (b.a - a.a) * t);
}
}  // namespace

Color::Color(double r_, double g_, double b_, double a_)
    : r(clamp01(r_)), g(clamp01(g_)), b(clamp01(b_)), a(clamp01(a_)) {}

std::optional<Color> Color::from_json(const nlohmann::json& v) {
  // A single number is an opaque grey: 0.5 gives (0.5, 0.5, 0.5, 1).
  if (v.is_number()) {
    double g = v.get<double>();
    return Color(g, g, g, 1);
  }
  if (!v.is_array() || v.size() < 3 || v.size() > 4) return std::nullopt;
  // Alpha starts at 1, so a three-number array yields an opaque colour. The size check above keeps
  // the loop within these four slots.
  double c[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) return std::nullopt;
    c[i] = v[i].get<double>();
  }
  return Color(c[0], c[1], c[2], c[3]);
}

Paint Paint::solid(Color c) {
  Paint p;
  p.type = PaintType::Solid;
  p.color = c;
  return p;
}

Paint Paint::image_fill(std::string file) {
  Paint p;
  p.type = PaintType::Image;
  p.image = std::move(file);
  return p;
}

Paint Paint::repeating(std::string file, double sx, double sy, double ox, double oy) {
  Paint p = image_fill(std::move(file));
  p.repeat = true;
  p.scale_x = sx;
  p.scale_y = sy;
  p.offset_x = ox;
  p.offset_y = oy;
  return p;
}

Paint Paint::linear(std::vector<GradientStop> stops, std::string_view direction) {
  Paint p;
  p.type = PaintType::LinearGradient;
  // sample() walks the stops in ascending order. The stable sort keeps stops that share a position
  // in the order given, so red then blue at 0.5 makes a hard edge: red at 0.5, blue just after it.
  std::stable_sort(stops.begin(), stops.end(),
                   [](const GradientStop& a, const GradientStop& b) { return a.position < b.position; });
  p.stops = std::move(stops);
  if (direction == "up") {
    p.x0 = 0.5, p.y0 = 1, p.x1 = 0.5, p.y1 = 0;
  } else if (direction == "left") {
    p.x0 = 1, p.y0 = 0.5, p.x1 = 0, p.y1 = 0.5;
  } else if (direction == "right") {
    p.x0 = 0, p.y0 = 0.5, p.x1 = 1, p.y1 = 0.5;
  } else {
    // Every name not matched above, "down" included, runs top to bottom.
    p.x0 = 0.5, p.y0 = 0, p.x1 = 0.5, p.y1 = 1;
  }
  return p;
}

Paint Paint::radial(std::vector<GradientStop> stops, double cx, double cy, double radius) {
  // linear() sorts the stops; its type and start point are replaced below, while x1 and y1 keep
  // the "down" values.
  Paint p = linear(std::move(stops));
  p.type = PaintType::RadialGradient;
  p.x0 = cx;
  p.y0 = cy;
  p.radius = radius;
  return p;
}

Color Paint::sample(double t) const {
  if (type == PaintType::Solid) return color;
  // A paint without stops, such as an image fill, samples as transparent black.
  if (stops.empty()) return Color(0, 0, 0, 0);
  // A non-finite t takes the first stop's colour. This check and the next leave t between the
  // outermost stops, so the loop can find the pair around it.
  if (!std::isfinite(t) || t <= stops.front().position) return stops.front().color;
  if (t >= stops.back().position) return stops.back().color;
  for (size_t i = 1; i < stops.size(); ++i) {
    const auto& a = stops[i - 1];
    const auto& b = stops[i];
    if (t <= b.position) {
      // With stops at 0.2 and 0.6, t = 0.3 gives (0.3 - 0.2) / 0.4 = 0.25, a quarter of the way
      // from a to b.
      double span = b.position - a.position;
      return span <= 0 ? b.color : lerp(a.color, b.color, (t - a.position) / span);
    }
  }
  return stops.back().color;
}

namespace {
// A missing key or a value that is not a number gives the default, so these optional numbers do
// not make a paint malformed.
double num(const nlohmann::json& o, const char* k, double def) {
  auto it = o.find(k);
  return it != o.end() && it->is_number() ? it->get<double>() : def;
}
std::optional<std::vector<GradientStop>> read_stops(const nlohmann::json& v) {
  std::vector<GradientStop> stops;
  // "stops" takes precedence over color1 and color2, and one bad entry rejects the whole list.
  if (v.contains("stops")) {
    const auto& s = v["stops"];
    if (!s.is_array() || s.empty()) return std::nullopt;
    for (const auto& e : s) {
      if (!e.is_array() || e.size() != 2 || !e[0].is_number()) return std::nullopt;
      auto c = Color::from_json(e[1]);
      if (!c) return std::nullopt;
      stops.push_back({e[0].get<double>(), *c});
    }
    return stops;
  }
  // contains() comes first because operator[] on a const JSON object must not be given an absent
  // key.
  auto c1 = v.contains("color1") ? Color::from_json(v["color1"]) : std::nullopt;
  auto c2 = v.contains("color2") ? Color::from_json(v["color2"]) : std::nullopt;
  if (!c1 || !c2) return std::nullopt;
  stops.push_back({0, *c1});
  stops.push_back({1, *c2});
  return stops;
}
}  // namespace

std::optional<Paint> Paint::from_json(const nlohmann::json& v) {
  if (v.is_null()) return Paint::none();
  if (v.is_array() || v.is_number()) {
    auto c = Color::from_json(v);
    if (!c) return std::nullopt;
    return Paint::solid(*c);
  }
  if (!v.is_object() || !v.contains("type") || !v["type"].is_string()) return std::nullopt;
  std::string type = v["type"];
  auto file = [&]() -> std::optional<std::string> {
    auto it = v.find("filename");
    if (it == v.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  if (type == "image" || type == "repeat") {
    auto f = file();
    if (!f) return std::nullopt;
    Paint p = type == "repeat" ? repeating(*f, num(v, "scaleX", 1), num(v, "scaleY", 1),
                                           num(v, "x", 0), num(v, "y", 0))
                               : image_fill(*f);
    p.rotation = num(v, "rotation", 0);
    return p;
  }
  if (type == "gradient" || type == "radial") {
    auto stops = read_stops(v);
    if (!stops) return std::nullopt;
    if (type == "radial")
      return radial(std::move(*stops), num(v, "centerX", 0.5), num(v, "centerY", 0.5),
                    num(v, "radius", 0.5));
    std::string dir = v.contains("direction") && v["direction"].is_string()
                          ? v["direction"].get<std::string>()
                          : "down";
    return linear(std::move(*stops), dir);
  }
  return std::nullopt;
}

// The match is exact, so "Add" gives nothing.
std::optional<BlendMode> blend_mode_from_name(std::string_view name) {
  if (name == "normal") return BlendMode::Normal;
  if (name == "add") return BlendMode::Add;
  if (name == "multiply") return BlendMode::Multiply;
  if (name == "screen") return BlendMode::Screen;
  return std::nullopt;
}

const char* blend_mode_name(BlendMode m) {
  switch (m) {
    case BlendMode::Add: return "add";
    case BlendMode::Multiply: return "multiply";
    case BlendMode::Screen: return "screen";
    default: return "normal";
  }
}

// Takes "x1" and "path.x1" alike. The pointer leads into this object and must not outlive it; null
// means the name is no corner offset.
double* CornerOffsets::slot(std::string_view n) {
  if (n.starts_with("path.")) n.remove_prefix(5);
  if (n == "x1") return &x1;
  if (n == "y1") return &y1;
  if (n == "x2") return &x2;
  if (n == "y2") return &y2;
  if (n == "x3") return &x3;
  if (n == "y3") return &y3;
  if (n == "x4") return &x4;
  if (n == "y4") return &y4;
  return nullptr;
}

}  // namespace engine
