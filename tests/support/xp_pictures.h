#pragma once
// Pictures of the cross-promotion fixtures, drawn by code: an app's icon (a rounded tile with an
// emblem) and its promotional card (sky, hills and the emblem), in the app's own colour.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/render/texture.h"

namespace testenv {

struct Rgb {
  double r, g, b;
};

inline Rgb xp_colour(const std::string& app) {
  if (app == "bakery") return {0.95, 0.66, 0.33};
  if (app == "farm") return {0.45, 0.74, 0.35};
  if (app == "pizza") return {0.90, 0.36, 0.28};
  if (app == "vet") return {0.42, 0.62, 0.88};
  return {0.70, 0.50, 0.85};
}

// kind: "icon", "land" or "port"; scale 1 or 2 (the -hd picture).
inline engine::render::Pixels xp_picture(const std::string& app, const std::string& kind, int scale) {
  engine::render::Pixels px;
  const bool icon = kind == "icon";
  px.width = (icon ? 34 : kind == "land" ? 480 : 320) * scale;
  px.height = (icon ? 34 : kind == "land" ? 320 : 480) * scale;
  px.rgba.assign(static_cast<size_t>(px.width) * px.height * 4, 0);
  const Rgb c = xp_colour(app);
  const double w = px.width, h = px.height, m = std::min(w, h);
  const double ex = icon ? w / 2 : w * 0.5, ey = icon ? h / 2 : h * 0.42, er = m * (icon ? 0.3 : 0.22);
  for (int y = 0; y < px.height; ++y) {
    for (int x = 0; x < px.width; ++x) {
      const double fx = x + 0.5, fy = y + 0.5;
      double r, g, b, a = 1;
      if (icon) {
        // A rounded tile with a soft top-left light.
        const double rad = m * 0.22;
        const double qx = std::max({rad - fx, fx - (w - rad), 0.0});
        const double qy = std::max({rad - fy, fy - (h - rad), 0.0});
        if (qx * qx + qy * qy > rad * rad) a = 0;
        const double light = 1.15 - 0.3 * (fx + fy) / (w + h);
        r = c.r * light, g = c.g * light, b = c.b * light;
      } else {
        // Sky above two rolling hills.
        const double t = fy / h;
        r = 0.62 + 0.25 * t, g = 0.82 + 0.1 * t, b = 0.98;
        const double hill1 = h * (0.72 + 0.05 * std::sin(fx / w * 6.28));
        const double hill2 = h * (0.82 + 0.04 * std::sin(fx / w * 9.0 + 1));
        if (fy > hill1) r = c.r * 0.85, g = c.g * 0.85, b = c.b * 0.85;
        if (fy > hill2) r = c.r * 0.65, g = c.g * 0.65, b = c.b * 0.65;
      }
      const double d = std::hypot(fx - ex, fy - ey);
      if (a > 0 && d < er) {
        // The emblem: a white disc with a coloured heart of the app's colour.
        r = g = b = 1;
        if (d < er * 0.6) r = c.r * 0.8, g = c.g * 0.8, b = c.b * 0.8;
      } else if (a > 0 && d < er * 1.08) {
        r = c.r * 0.5, g = c.g * 0.5, b = c.b * 0.5;
      }
      auto to8 = [](double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 1.0) * 255 + 0.5); };
      uint8_t* p = &px.rgba[(static_cast<size_t>(y) * px.width + x) * 4];
      p[0] = to8(r), p[1] = to8(g), p[2] = to8(b), p[3] = to8(a);
    }
  }
  return px;
}

}  // namespace testenv
