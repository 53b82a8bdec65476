// The grey filter: shades of grey from weighted colour channels and a gain, keeping the alpha.
#include "shaders/preload_shaders.h"

namespace shaders {

engine::render::EffectDef shader_grayscale() {
  engine::render::EffectDef d;
  d.category = "filter";
  d.group = "custom";
  d.name = "grayscale";
  // The default weights are the luma coefficients of ITU-R BT.709; the gain brightens them.
  d.params = {{"r", {0.2126f}, 0.0f, 1.0f},
              {"g", {0.7152f}, 0.0f, 1.0f},
              {"b", {0.0722f}, 0.0f, 1.0f},
              {"f", {1.5f}, 0.0f, 100.0f}};
  // On straight-alpha samples, with no gamma step; a grey above 1 saturates when drawn.
  d.passes = {{"",
               "vec4 kernel(vec2 uv) {\n"
               "  vec4 c = sample(uv);\n"
               "  float grey = (r * c.r + g * c.g + b * c.b) * f;\n"
               "  return vec4(grey, grey, grey, c.a);\n"
               "}\n"}};
  return d;
}

}  // namespace shaders
