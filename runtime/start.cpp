#include "runtime/start.h"

namespace runtime {
void start_app() {}
}  // namespace runtime
