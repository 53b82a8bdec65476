/*
 * Holds the shader effects an engine can use, each a set of parameters and one or more passes of
 * kernel source. Definitions, the built-in ones included, enter through define, which checks them
 * and stores them under their full name. For drawing, values merges the caller's settings with a
 * definition's defaults and brings them into range.
 */
#include "engine/render/effects.h"

#include <algorithm>
#include <cctype>

#include "engine/core/engine.h"

namespace engine::render {

namespace {

bool is_identifier(std::string_view s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  // gl_ is reserved by GLSL, and kernels read names such as u_texel, which a parameter must not
  // shadow.
  if (s.rfind("gl_", 0) == 0 || s.rfind("u_", 0) == 0 || s.rfind("v_", 0) == 0) return false;
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// A parameter name: an identifier, or "pass.identifier".
bool is_param_name(std::string_view s) {
  // Splits at the first dot: "horizontal.sigma" passes, while "a.b.c" fails because "b.c" is no
  // identifier.
  auto dot = s.find('.');
  if (dot == std::string_view::npos) return is_identifier(s);
  return is_identifier(s.substr(0, dot)) && is_identifier(s.substr(dot + 1));
}

EffectDef brightness() {
  EffectDef d;
  d.group = "";
  d.name = "brightness";
  // A row holds name, default, minimum and maximum; the kernel reads the parameter by its name.
  d.params = {{"intensity", {0.0f}, -1.0f, 1.0f}};
  d.passes = {{"", "vec4 kernel(vec2 uv) { vec4 c = sample(uv); return vec4(c.rgb + intensity, c.a); }"}};
  return d;
}

EffectDef grayscale() {
  EffectDef d;
  d.group = "";
  d.name = "grayscale";
  // The weights add up to 1, so white stays white; pure green becomes a grey of 0.587.
  d.passes = {{"",
               "vec4 kernel(vec2 uv) { vec4 c = sample(uv);"
               " float g = dot(c.rgb, vec3(0.299, 0.587, 0.114)); return vec4(g, g, g, c.a); }"}};
  return d;
}

// One direction of the Gaussian blur: up to 33 taps reaching blurSize texels on each side; sigma
// sets the spread, the default 140 giving a Gaussian of half the blur size.
std::string blur_pass(const char* axis) {
  // With blurSize 5 and sigma 140 the spread is 2.5 and the step 1, so 11 taps count; at 128 the
  // step is 8 and all 33 do. Colours are weighted by alpha and divided by it at the end, so
  // transparent texels do not tint their neighbours. The centre tap weighs 1, which keeps total
  // above zero.
  return std::string(
             "vec4 kernel(vec2 uv) {\n"
             "  float radius = clamp(blurSize, 0.0, 128.0);\n"
             "  if (radius < 0.5) return sample(uv);\n"
             "  float spread = max(0.5, radius * clamp(sigma, 1.0, 1000.0) / 280.0);\n"
             "  float step = max(1.0, radius / 16.0);\n"
             "  vec2 dir = ") +
         axis +
         ";\n"
         "  vec4 acc = vec4(0.0); float total = 0.0;\n"
         "  for (int i = -16; i <= 16; ++i) {\n"
         "    float x = float(i) * step;\n"
         "    if (abs(x) > radius) continue;\n"
         "    float w = exp(-(x * x) / (2.0 * spread * spread));\n"
         "    vec4 c = sample(uv + dir * x * u_texel);\n"
         "    acc += vec4(c.rgb * c.a, c.a) * w; total += w;\n"
         "  }\n"
         "  acc /= total;\n"
         "  return acc.a > 0.0 ? vec4(acc.rgb / acc.a, acc.a) : vec4(0.0);\n"
         "}\n";
}

EffectDef blur_gaussian() {
  EffectDef d;
  d.group = "";
  d.name = "blurGaussian";
  d.params = {{"horizontal.blurSize", {5.0f}, 0.0f, 128.0f},
              {"horizontal.sigma", {140.0f}, 1.0f, 1000.0f},
              {"vertical.blurSize", {5.0f}, 0.0f, 128.0f},
              {"vertical.sigma", {140.0f}, 1.0f, 1000.0f}};
  // A Gaussian splits into a row pass and a column pass, at most 33 taps each instead of 33 x 33
  // in one. The pass names match the prefixes of the parameters above, so each direction has its
  // own size and sigma.
  d.passes = {{"horizontal", blur_pass("vec2(1.0, 0.0)")}, {"vertical", blur_pass("vec2(0.0, 1.0)")}};
  return d;
}

}  // namespace

std::string EffectDef::full_name() const {
  return group.empty() ? category + "." + name : category + "." + group + "." + name;
}

EffectRegistry::EffectRegistry() {
  for (const auto& d : {brightness(), grayscale(), blur_gaussian()}) define(d);
}

// Every check comes before the store, so a refused definition leaves the registry and its version
// as they were. A definition with a full name already present replaces the old one.
bool EffectRegistry::define(const EffectDef& def, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (def.category != "filter" && def.category != "generator" && def.category != "composite")
    return fail("unknown effect category \"" + def.category + "\"");
  if (!is_identifier(def.name) || (!def.group.empty() && !is_identifier(def.group)))
    return fail("effect names are identifiers: \"" + def.full_name() + "\"");
  if (def.passes.empty()) return fail("effect \"" + def.full_name() + "\" has no pass");
  for (const auto& p : def.params) {
    if (!is_param_name(p.name)) return fail("unusable parameter name \"" + p.name + "\"");
    if (p.value.empty() || p.value.size() > 4)
      return fail("parameter \"" + p.name + "\" needs 1 to 4 components");
  }
  for (const auto& pass : def.passes)
    if (pass.body.find("kernel") == std::string::npos)
      return fail("effect \"" + def.full_name() + "\" has a pass without a kernel");
  effects_[def.full_name()] = def;
  // Counts redefinitions as well as new names, so a changed number means the definitions may
  // differ.
  ++version_;
  if (error) error->clear();
  return true;
}

const EffectDef* EffectRegistry::find(std::string_view full_name) const {
  auto it = effects_.find(full_name);
  return it == effects_.end() ? nullptr : &it->second;
}

std::map<std::string, std::vector<float>> EffectRegistry::values(
    const EffectDef& def, const std::map<std::string, std::vector<float>>& given) const {
  std::map<std::string, std::vector<float>> out;
  // Walks the declared parameters, so given names the effect does not declare are ignored and
  // every declared one gets a value.
  for (const auto& p : def.params) {
    std::vector<float> v = p.value;
    auto it = given.find(p.name);
    if (it != given.end()) {
      // A shorter vector sets the first components; a longer one is cut.
      for (size_t i = 0; i < v.size() && i < it->second.size(); ++i) v[i] = it->second[i];
    }
    // The range applies to each component: an intensity given as 3 becomes 1.
    for (auto& x : v) x = std::clamp(x, p.min, p.max);
    out[p.name] = std::move(v);
  }
  return out;
}

EffectRegistry& effects() { return engine::engine().service<EffectRegistry>(); }

}  // namespace engine::render
