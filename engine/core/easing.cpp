/*
 * Builds the named easing curves and looks them up. For most families only the accelerating form
 * is written out; templates derive the out and inOut forms from it at compile time, and a table
 * maps names to plain function pointers. Both public functions go through the same lookup.
 */
#include "engine/core/easing.h"

#include <cmath>
#include <numbers>
#include <string>
#include <utility>

namespace engine {
namespace {
constexpr double kPi = std::numbers::pi;

double linear(double p) { return p; }
double in_quad(double p) { return p * p; }
double in_cubic(double p) { return p * p * p; }
double in_quart(double p) { return p * p * p * p; }
double in_quint(double p) { return p * p * p * p * p; }
double in_sine(double p) { return 1 - std::cos(p * kPi / 2); }
// 2^-10 is about 0.001, so p = 0 needs its own case to start exactly at 0.
double in_expo(double p) { return p == 0 ? 0 : std::pow(2, 10 * (p - 1)); }
double in_circ(double p) { return 1 - std::sqrt(1 - p * p); }
double in_back(double p) {
  constexpr double s = 1.70158;
  return p * p * ((s + 1) * p - s);
}
double in_elastic(double p) {
  if (p == 0 || p == 1) return p;
  // The shift s is a quarter period, which brings the sine to -1 and the result to 1 as p nears 1.
  constexpr double period = 0.3, s = period / 4;
  double q = p - 1;
  return -(std::pow(2, 10 * q) * std::sin((q - s) * (2 * kPi) / period));
}
// Four parabolas that meet at height 1; p = 0.5 falls in the second and gives 0.765625.
double out_bounce(double p) {
  if (p < 1 / 2.75) return 7.5625 * p * p;
  if (p < 2 / 2.75) {
    p -= 1.5 / 2.75;
    return 7.5625 * p * p + 0.75;
  }
  if (p < 2.5 / 2.75) {
    p -= 2.25 / 2.75;
    return 7.5625 * p * p + 0.9375;
  }
  p -= 2.625 / 2.75;
  return 7.5625 * p * p + 0.984375;
}
double in_bounce(double p) { return 1 - out_bounce(1 - p); }
double continuous_loop(double p) { return p < 0.5 ? 2 * p : 2 - 2 * p; }

template <EasingFn F>
double out_of(double p) {
  return 1 - F(1 - p);
}
// inOutQuad at 0.75 takes the second half: 1 - 0.5 * 0.5 / 2 = 0.875.
template <EasingFn F>
double in_out_of(double p) {
  return p < 0.5 ? F(2 * p) / 2 : 1 - F(2 - 2 * p) / 2;
}

struct Entry {
  const char* name;
  EasingFn fn;
};

// The outIn names carry no curve: find skips them, so they count as unknown and play as linear.
#define MIVOKA_EASE(Name, In)                                                        \
  {"in" Name, In}, {"out" Name, out_of<In>}, {"inOut" Name, in_out_of<In>},         \
  {"outIn" Name, nullptr}

const Entry kTable[] = {
    {"linear", linear},
    MIVOKA_EASE("Quad", in_quad),
    MIVOKA_EASE("Cubic", in_cubic),
    MIVOKA_EASE("Quart", in_quart),
    MIVOKA_EASE("Quint", in_quint),
    MIVOKA_EASE("Sine", in_sine),
    MIVOKA_EASE("Expo", in_expo),
    MIVOKA_EASE("Circ", in_circ),
    MIVOKA_EASE("Back", in_back),
    MIVOKA_EASE("Elastic", in_elastic),
    {"inBounce", in_bounce},
    {"outBounce", out_bounce},
    {"inOutBounce", in_out_of<in_bounce>},
    {"continuousLoop", continuous_loop},
};
#undef MIVOKA_EASE

const Entry* find(std::string_view name) {
  // Accept "easing.outQuad" as well as "outQuad".
  if (name.starts_with("easing.")) name.remove_prefix(7);
  for (const auto& e : kTable)
    if (e.fn && name == e.name) return &e;
  return nullptr;
}
}  // namespace

EasingFn easing_by_name(std::string_view name) {
  const Entry* e = find(name);
  return e ? e->fn : linear;
}

bool easing_known(std::string_view name) { return find(name) != nullptr; }

}  // namespace engine
