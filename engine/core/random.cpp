/*
 * Each draw takes from the one generator of its Random, so equal seeds and equal calls give equal
 * sequences.
 */
#include "engine/core/random.h"

namespace engine {

int64_t Random::range(int64_t lo, int64_t hi) {
  if (hi <= lo) return lo;
  std::uniform_int_distribution<int64_t> d(lo, hi);
  return d(gen_);
}

double Random::unit() {
  std::uniform_real_distribution<double> d(0.0, 1.0);
  return d(gen_);
}

}  // namespace engine
