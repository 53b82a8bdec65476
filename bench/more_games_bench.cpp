// The more-games screen with 40 icons at "-hd" (960 x 640 at content scale 2, the icons' files
// 192 x 260 pixels in the documents folder):
//   BM_MoreGamesScrollSubmit  one scroll step of the grid (the finger moved by one unit) drawn:
//                             the CPU time of advancing and submitting (GL work finished outside
//                             it). Budget 0.5 ms.
//   BM_MoreGamesFirstGrid     the screen opened and its grid drawn the first time (the 40 icons
//                             decoded and uploaded) in a context that drew it before; real time, with the main thread's
//                             CPU in cpu_ms and the wall time of building the screen, submitting
//                             the frame and finishing it. Budget 33 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>

#include <unistd.h>

#include "engine/core/engine.h"
#include "engine/files/files.h"
#include "engine/input/input.h"
#include "runtime/globals.h"
#include "runtime/settings.h"
#include "runtime/sounds.h"
#include "runtime/utils.h"
#include "services/lib_crosspromo_v3.h"
#include "services/more_games_screen.h"
#include "tests/support/headless_view.h"

namespace {

namespace fs = std::filesystem;
namespace mg = services::lib_crosspromo_v3;
using json = nlohmann::json;
constexpr int kIcons = 40;

const fs::path kFixtures =
    fs::path(__FILE__).parent_path().parent_path() / "tests/fixtures/more_games";

using Clock = std::chrono::steady_clock;
double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double thread_cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// A documents folder with a fresh stored list of 40 games and each game's "-hd" icon, the
// globals of the play flavour at device scale 2 and a GL context of 960 x 640.
struct World {
  fs::path docs = fs::temp_directory_path() / ("mivoka_more_games_bench_" + std::to_string(::getpid()));
  std::optional<testenv::HeadlessView> view;

  bool open() {
    engine::Engine::reset(true);
    fs::remove_all(docs);
    fs::create_directories(docs / mg::kIconDir);
    engine::files::set_documents_dir(docs);
    view.emplace(960, 640);
    if (!view->ok()) return false;
    engine::stage().set_window_size(960, 640);

    runtime::reset_globals();
    runtime::globals().mivoka_settings = runtime::settings::build(runtime::settings::Environment{});
    runtime::globals().mivoka_settings["parental_gate"] = false;
    runtime::globals().session = {{"sound", false}, {"music", false}};
    runtime::sounds::set_audio(std::make_shared<runtime::sounds::VirtualAudio>());
    runtime::sounds::load();
    runtime::utils::state().device_scale = 2;
    mg::load();
    mg::state().suffix = "-hd";

    store_list("g");
    return true;
  }
  // Stores a fresh list of 40 games whose icons are new files named <prefix>1 .. <prefix>40.
  void store_list(const std::string& prefix) {
    const char* pictures[] = {"xp_zoo-hd.png", "xp_garden-hd.png", "xp_train-hd.png"};
    json list = json::object();
    for (int i = 1; i <= kIcons; ++i) {
      const std::string g = prefix + std::to_string(i);
      list[std::to_string(i)] = {{"app_id", g},
                                 {"app_name", "Game " + std::to_string(i)},
                                 {"url_icon", "http://x/new_icons/" + g + ".png"},
                                 {"url_icon_hd", "http://x/new_icons/" + g + "-hd.png"},
                                 {"url_store", "play.google.com/store/apps/details?id=" + g}};
      fs::copy_file(kFixtures / pictures[i % 3], docs / mg::kIconDir / (g + "-hd.png"),
                    fs::copy_options::overwrite_existing);
    }
    list["from_web"] = true;
    runtime::utils::saveTable(list, mg::kListFile);
    runtime::utils::saveTable({{"version", 7}, {"last_update", runtime::utils::epoch_now()}},
                              mg::kVersionFile);
  }
  void draw() { view->draw(); }
  ~World() {
    mg::destroy();
    if (view) view->drop_renderers();
    runtime::reset_globals();
    engine::files::set_documents_dir({});
    std::error_code ec;
    fs::remove_all(docs, ec);
  }
};

void BM_MoreGamesScrollSubmit(benchmark::State& st) {
  World w;
  if (!w.open()) return st.SkipWithError("no GL ES context");
  auto screen = mg::new_crosspromo();
  engine::engine().advance(300);  // the opening fade
  w.draw();
  glFinish();
  if (!screen->item("icon_" + std::to_string(kIcons))) return st.SkipWithError("no full grid");
  // A finger on the grid, moved up and down by one unit each frame.
  double y = 200;
  int step = 0;
  engine::input().touch(engine::TouchPhase::Began, 0, 240, y);
  for (auto _ : st) {
    y += (step++ % 2) ? -1 : 1;
    engine::input().touch(engine::TouchPhase::Moved, 0, 240, y);
    engine::engine().advance(1000.0 / 60);
    w.draw();
    st.PauseTiming();
    glFinish();
    st.ResumeTiming();
  }
  engine::input().touch(engine::TouchPhase::Ended, 0, 240, y);
  st.counters["draw_calls"] = w.view->renderer->stats().draw_calls;
  st.counters["vertices"] = w.view->renderer->stats().vertices;
}
BENCHMARK(BM_MoreGamesScrollSubmit)->Iterations(300)->Unit(benchmark::kMicrosecond);

// Each iteration opens the screen over icons never loaded before, in a context that has drawn
// the screen once already (as the title scene has when its button is tapped), and closes it.
void BM_MoreGamesFirstGrid(benchmark::State& st) {
  World w;
  if (!w.open()) return st.SkipWithError("no GL ES context");
  auto close = [&] {
    mg::destroy();
    for (int i = 0; i < 30; ++i) {
      engine::engine().advance(1000.0 / 60);
      w.draw();
    }
    glFinish();
  };
  mg::new_crosspromo();
  engine::engine().advance(1000.0 / 60);
  w.draw();
  close();
  double cpu = 0, build = 0, submit = 0, finish = 0;
  int runs = 0;
  for (auto _ : st) {
    st.PauseTiming();
    w.store_list("r" + std::to_string(runs) + "_");
    st.ResumeTiming();
    const double c0 = thread_cpu_ms();
    const auto t0 = Clock::now();
    auto screen = mg::new_crosspromo();
    engine::engine().advance(1000.0 / 60);
    const auto t1 = Clock::now();
    w.draw();
    const auto t2 = Clock::now();
    glFinish();
    const auto t3 = Clock::now();
    cpu += thread_cpu_ms() - c0;
    build += ms(t1 - t0);
    submit += ms(t2 - t1);
    finish += ms(t3 - t2);
    ++runs;
    st.PauseTiming();
    if (!screen->item("icon_" + std::to_string(kIcons))) return st.SkipWithError("no full grid");
    screen.reset();
    close();
    st.ResumeTiming();
  }
  const double n = runs ? runs : 1;
  st.counters["cpu_ms"] = cpu / n;
  st.counters["build_ms"] = build / n;
  st.counters["submit_ms"] = submit / n;
  st.counters["finish_ms"] = finish / n;
}
BENCHMARK(BM_MoreGamesFirstGrid)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
