#pragma once
// Shared helpers for tests: a fresh engine with the manual clock, a temporary documents folder,
// and a capture of the log.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace testenv {

// A clean engine (manual clock) and fresh temporary folders for one test.
class Fresh {
 public:
  Fresh();
  ~Fresh();
  std::filesystem::path docs;
  std::vector<std::string> log;
  // True when some logged line contains text.
  bool logged(const std::string& text) const;

 private:
  std::filesystem::path root_;
};

// Where tests write pictures for a person to look at.
std::filesystem::path output_dir();

}  // namespace testenv
