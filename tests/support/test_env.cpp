/*
 * Gives each test its own engine state and temporary folders, and undoes both afterwards. The log
 * sink writes into the Fresh object itself, so the destructor must disconnect it.
 */
#include "support/test_env.h"

#include <unistd.h>

#include <atomic>

#include "engine/core/log.h"
#include "engine/files/files.h"

namespace testenv {

Fresh::Fresh() {
  static std::atomic<int> n{0};
  // Process id plus counter keeps parallel runs and several objects apart: process 4120 gets
  // mivoka_test_4120_0, then mivoka_test_4120_1.
  root_ = std::filesystem::temp_directory_path() /
          ("mivoka_test_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
  std::filesystem::remove_all(root_);
  docs = root_ / "documents";
  std::filesystem::create_directories(docs);
  std::filesystem::create_directories(root_ / "tmp");
  engine::files::set_documents_dir(docs);
  engine::files::set_temp_dir(root_ / "tmp");
  engine::set_log_sink([this](std::string_view l) { log.emplace_back(l); });
  engine::set_error_handler(nullptr);
  engine::Engine::reset(true);
}

Fresh::~Fresh() {
  // The reset comes first, while the log sink and the folders are still in place.
  engine::Engine::reset(true);
  engine::set_log_sink(nullptr);
  engine::set_error_handler(nullptr);
  engine::files::set_documents_dir({});
  engine::files::set_temp_dir({});
  // With an error_code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

bool Fresh::logged(const std::string& text) const {
  for (auto& l : log)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

std::filesystem::path output_dir() {
#ifdef MIVOKA_TEST_OUTPUT_DIR
  std::filesystem::path p = MIVOKA_TEST_OUTPUT_DIR;
#else
  std::filesystem::path p = "test_output";
#endif
  std::filesystem::create_directories(p);
  return p;
}

}  // namespace testenv
