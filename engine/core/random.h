#pragma once
// The seedable random source every module draws from.
#include <cstdint>
#include <random>

namespace engine {

class Random {
 public:
  explicit Random(uint64_t seed = 1) : gen_(seed) {}
  // Restarts the sequence from a seed.
  void seed(uint64_t s) { gen_.seed(s); }
  // An integer in [lo, hi], both inclusive; lo when hi < lo.
  int64_t range(int64_t lo, int64_t hi);
  // An integer in [1, n] (n < 1 gives 1).
  int64_t upto(int64_t n) { return range(1, n); }
  // A float in [0, 1).
  double unit();

 private:
  std::mt19937_64 gen_;
};

}  // namespace engine
