#pragma once
// What every fuzz target runs on: one set-up per process (a quiet log, errors that abort, no
// request leaving the machine, a temporary root), and per input a fresh headless engine on the
// manual clock with the globals of the "play" flavour and an empty documents folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/app/headless.h"
#include "support/http_fixture.h"

namespace fuzzenv {

using json = nlohmann::json;

// The input as text.
inline std::string text(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// The process set-up; every Fresh runs it once. MIVOKA_FUZZ_LOG=1 shows the app's log.
void init_process();

// What a target's readers need besides the engine and the globals.
struct Needs {
  bool sounds = false;  // the sound module over a silent mixer
  bool popups = false;  // the popup layer on the stage (scenes need it)
};

// A fresh app state for one input: engine, globals, documents folder, and what it needs. The
// loopback server lives as long as the process.
class Fresh {
 public:
  explicit Fresh(Needs needs = {});
  ~Fresh();
  Fresh(const Fresh&) = delete;
  Fresh& operator=(const Fresh&) = delete;

  std::filesystem::path docs;
  engine::app::Headless& app() { return *app_; }
  json& settings();
  // The process's loopback server; each target routes the same paths for every input.
  testenv::HttpFixture& server();
  // Writes a file of the documents folder.
  void write_doc(const std::string& rel, std::string_view content) const;
  // Runs frames of the manual clock until done() holds and no web request runs, or until
  // max_ms of virtual time passed.
  void pump(const std::function<bool()>& done, double max_ms = 10000);
  // Runs frames for ms of virtual time.
  void advance(double ms);

 private:
  std::unique_ptr<engine::app::Headless> app_;
};

}  // namespace fuzzenv
