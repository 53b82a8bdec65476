#include "fuzz_env.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/files/files.h"
#include "engine/net/net.h"
#include "runtime/globals.h"
#include "runtime/settings.h"
#include "runtime/sounds.h"
#include "shell/lib_popups.h"

namespace fuzzenv {

namespace fs = std::filesystem;

namespace {

fs::path& root() {
  static fs::path p;
  return p;
}

bool verbose() {
  const char* v = std::getenv("MIVOKA_FUZZ_LOG");
  return v && *v == '1';
}

}  // namespace

void init_process() {
  static bool done = false;
  if (done) return;
  done = true;
  // Whatever URL an input names, only the loopback server is reached: every other request goes
  // to a proxy on a port nobody listens on and fails at once.
  setenv("http_proxy", "http://127.0.0.1:9", 1);
  setenv("https_proxy", "http://127.0.0.1:9", 1);
  setenv("HTTPS_PROXY", "http://127.0.0.1:9", 1);
  setenv("ALL_PROXY", "http://127.0.0.1:9", 1);
  setenv("no_proxy", "127.0.0.1,localhost", 1);
  setenv("NO_PROXY", "127.0.0.1,localhost", 1);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // In memory where there is such a folder: the writers' fsync would otherwise wait on the disk.
  std::error_code ec;
  const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
  root() = base / ("mivoka_fuzz_" + std::to_string(::getpid()));
  fs::remove_all(root(), ec);
  fs::create_directories(root() / "tmp");
  std::atexit([] {
    std::error_code e;
    fs::remove_all(root(), e);
  });
}

Fresh::Fresh(Needs needs) {
  init_process();
  docs = root() / "documents";
  std::error_code ec;
  fs::remove_all(docs, ec);
  fs::create_directories(docs);
  engine::files::set_documents_dir(docs);
  engine::files::set_temp_dir(root() / "tmp");
  if (verbose())
    engine::set_log_sink([](std::string_view l) { std::fprintf(stderr, "%.*s\n", int(l.size()), l.data()); });
  else
    engine::set_log_sink([](std::string_view) {});
  // A callback that throws on outside input is a fault of the reader it ran in.
  engine::set_error_handler([](std::string_view label, std::string_view message) {
    std::fprintf(stderr, "unhandled error in %.*s: %.*s\n", int(label.size()), label.data(),
                 int(message.size()), message.data());
    std::abort();
  });
  app_ = std::make_unique<engine::app::Headless>(480, 320);
  runtime::reset_globals();
  runtime::settings::Environment e;
  runtime::globals().mivoka_settings = runtime::settings::build(e);
  runtime::globals().mivoka_settings["parental_gate"] = false;
  runtime::globals().session = {{"sound", true}, {"music", true}};
  if (needs.sounds) {
    auto audio = std::make_shared<runtime::sounds::VirtualAudio>();
    audio->length_of = [](const std::string&) { return 100.0; };
    runtime::sounds::set_audio(audio);
    runtime::sounds::load();
  }
  if (needs.popups) shell::lib_popups::init({engine::stage().layer("popups").get(), {}, {}});
}

Fresh::~Fresh() {
  runtime::reset_globals();
  app_.reset();
  engine::Engine::reset(true);
  engine::set_error_handler(nullptr);
}

json& Fresh::settings() { return runtime::globals().mivoka_settings; }

testenv::HttpFixture& Fresh::server() {
  static testenv::HttpFixture* s = new testenv::HttpFixture();  // lives until the process ends
  return *s;
}

void Fresh::write_doc(const std::string& rel, std::string_view content) const {
  fs::path p = docs / rel;
  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

void Fresh::pump(const std::function<bool()>& done, double max_ms) {
  const double frame = engine::Engine::kFrameMs;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  for (double t = 0;; t += frame) {
    const bool busy = engine::net::running_count() > 0;
    if (!busy && (t >= max_ms || done())) return;
    if (std::chrono::steady_clock::now() > give_up) return;
    app_->advance(frame);
    // A request on its way: give the loopback server and the transfer a moment of real time.
    if (busy) std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

void Fresh::advance(double ms) { app_->advance(ms); }

}  // namespace fuzzenv
