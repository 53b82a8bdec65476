/*
 * Owns the record through a replaceable pointer; references taken before a reset must be fetched
 * again.
 */
#include "runtime/globals.h"

namespace runtime {
namespace {
std::unique_ptr<Globals>& slot() {
  static std::unique_ptr<Globals> g = std::make_unique<Globals>();
  return g;
}
}  // namespace

Globals& globals() { return *slot(); }

void reset_globals() { slot() = std::make_unique<Globals>(); }

}  // namespace runtime
