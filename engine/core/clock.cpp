/*
 * Measures real time from a steady clock, which never runs backwards, and reads the epoch from the
 * system clock, which the user can set.
 */
#include "engine/core/clock.h"

#include <chrono>

namespace engine {
namespace {
int64_t steady_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

RealClock::RealClock() : start_ns_(steady_ns()) {}

// 2,500,000 ns reads as 2.5 ms.
double RealClock::now_ms() const { return static_cast<double>(steady_ns() - start_ns_) / 1e6; }

double RealClock::epoch_seconds() const {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace engine
