// The outline and shadow effect put on a snapshot by add_shadow_shader: an outline of a colour
// and a width around the snapshot's alpha, and a soft shadow below it, moved by an offset.
//   outline = (width, 0, 0, 0)   shadow = (softness, offset down, 0, 0)
//   size = (snapshot width, height, 0, 0) in content units   params = (ignore_holes, 0, 0, 0)
//   color = the outline's colour   shadow_color = the shadow's colour
// With ignore_holes set the shadow is left out under the silhouette (it never shows through
// half-transparent parts of the picture); without it, it shows through them.
#include "shaders/preload_shaders.h"

namespace shaders {

engine::render::EffectDef shader_outline() {
  engine::render::EffectDef d;
  d.category = "filter";
  d.group = "custom";
  d.name = "outline";
  d.params = {{"outline", {0, 0, 0, 0}, 0.0f, 64.0f},
              {"shadow", {2, 0, 0, 0}, -64.0f, 64.0f},
              {"size", {1, 1, 0, 0}, 0.0f, 8192.0f},
              {"params", {1, 0, 0, 0}, 0.0f, 1.0f},
              {"color", {1, 1, 1, 1}, 0.0f, 1.0f},
              {"shadow_color", {0, 0, 0, 0.5f}, 0.0f, 1.0f}};
  d.passes = {{"",
               "float alpha_at(vec2 p) {\n"
               "  if (p.x < 0.0 || p.y < 0.0 || p.x > 1.0 || p.y > 1.0) return 0.0;\n"
               "  return sample(p).a;\n"
               "}\n"
               // The largest alpha within a radius (in content units) of a point.
               "float reach_at(vec2 p, float radius, vec2 unit) {\n"
               "  float a = alpha_at(p);\n"
               "  if (radius <= 0.0) return a;\n"
               "  for (int i = 0; i < 16; ++i) {\n"
               "    float t = float(i) * 0.39269908;\n"
               "    vec2 d = vec2(cos(t), sin(t)) * radius * unit;\n"
               "    a = max(a, alpha_at(p + d));\n"
               "    a = max(a, alpha_at(p + d * 0.5));\n"
               "  }\n"
               "  return a;\n"
               "}\n"
               "vec4 over(vec4 top, vec4 bottom) {\n"
               "  float a = top.a + bottom.a * (1.0 - top.a);\n"
               "  if (a <= 0.0) return vec4(0.0);\n"
               "  return vec4((top.rgb * top.a + bottom.rgb * bottom.a * (1.0 - top.a)) / a, a);\n"
               "}\n"
               "vec4 kernel(vec2 uv) {\n"
               "  vec2 unit = 1.0 / max(size.xy, vec2(1.0));\n"
               "  vec4 c = sample(uv);\n"
               "  if (uv.x < 0.0 || uv.y < 0.0 || uv.x > 1.0 || uv.y > 1.0) c = vec4(0.0);\n"
               "  float width = outline.x;\n"
               "  float edge = width > 0.0 ? reach_at(uv, width, unit) : c.a;\n"
               "  float soft = max(shadow.x, 0.0);\n"
               "  vec2 suv = uv - vec2(0.0, shadow.y) * unit;\n"
               "  float sh = 0.0;\n"
               "  for (int i = -2; i <= 2; ++i)\n"
               "    for (int j = -2; j <= 2; ++j)\n"
               "      sh += reach_at(suv + vec2(float(i), float(j)) * soft * 0.5 * unit, width, unit);\n"
               "  sh /= 25.0;\n"
               "  if (params.x >= 0.5) sh *= 1.0 - edge;\n"
               "  vec4 result = vec4(shadow_color.rgb, sh * shadow_color.a);\n"
               "  if (width > 0.0) result = over(vec4(color.rgb, edge * color.a), result);\n"
               "  return over(c, result);\n"
               "}\n"}};
  return d;
}

}  // namespace shaders
