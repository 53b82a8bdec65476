#include "runtime/app_main.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/engine.h"

namespace runtime {

int app_main(int argc, char** argv) {
  int frames = 60;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = std::stoi(argv[++i]);
  }
  auto& e = engine::Engine::reset(true);
  for (int i = 0; i < frames; ++i) e.advance(engine::Engine::kFrameMs);
  std::printf("ran %d frames\n", frames);
  return 0;
}

}  // namespace runtime
