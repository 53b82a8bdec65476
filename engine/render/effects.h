#pragma once
// The registry of fill effects: full names such as "filter.custom.grayscale", a GLSL fragment body
// and named parameters with defaults. Needs no GL: programs are built when first drawn.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::render {

// One parameter: a number (1 component) or a vector (2 to 4), with its default.
struct EffectParam {
  std::string name;          // a GLSL identifier; "pass.name" scopes it to one pass
  std::vector<float> value;  // the default; its size is the parameter's component count
  float min = -1e30f;        // values are clamped to [min, max]
  float max = 1e30f;
};

// One drawing pass. The body defines `vec4 kernel(vec2 uv)` returning a straight-alpha colour;
// it may call `sample(uv)` (the fill's texture, straight alpha), read `u_texel` (the size of one
// texel in uv) and each parameter of the effect (those of its pass by their short name) as a
// uniform. The engine clamps the result, then applies the object's tint, alpha and mask.
struct EffectPass {
  std::string prefix;  // parameters named "<prefix>.x" reach this pass as "x"
  std::string body;
};

struct EffectDef {
  std::string category = "filter";
  std::string group = "custom";  // empty for the built-in effects ("filter.brightness")
  std::string name;
  std::vector<EffectParam> params;
  std::vector<EffectPass> passes;  // one or more
  // "category.group.name", or "category.name" without a group.
  std::string full_name() const;
};

// Fills an EffectDef with the defaults of a one-pass custom filter.
inline EffectDef default_effect_def() { return {}; }

class EffectRegistry {
 public:
  EffectRegistry();  // holds the built-in effects
  // Adds or replaces an effect. False (with a reason) when the name or a parameter is unusable.
  bool define(const EffectDef& def, std::string* error = nullptr);
  const EffectDef* find(std::string_view full_name) const;
  // The parameter values of an effect: the defaults overlaid by the given ones (clamped; unknown
  // names are left out, a shorter vector sets the first components).
  std::map<std::string, std::vector<float>> values(
      const EffectDef& def, const std::map<std::string, std::vector<float>>& given) const;
  // Bumped by every define, so that programs built from an older body are rebuilt.
  unsigned version() const { return version_; }

 private:
  std::map<std::string, EffectDef, std::less<>> effects_;
  unsigned version_ = 0;
};

// The running engine's registry.
EffectRegistry& effects();

}  // namespace engine::render
