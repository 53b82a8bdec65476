// The cross-promotion carousel with ten pages of high-resolution pictures (960 x 640 files on a
// 960 x 640 screen): one drag step (the pages moved and the neighbours re-placed), the same step
// drawn (submit only, and finished), and the opening frame, which loads only the pictures of the
// middle page and its two neighbours.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "engine/app/headless.h"
#include "engine/core/engine.h"
#include "engine/files/files.h"
#include "engine/input/input.h"
#include "engine/render/capture.h"
#include "runtime/globals.h"
#include "runtime/settings.h"
#include "runtime/sounds.h"
#include "runtime/utils.h"
#include "services/crosspromo_carousel.h"
#include "services/crosspromo_feed.h"
#include "tests/support/headless_view.h"
#include "tests/support/xp_pictures.h"

namespace {

namespace xp = services::lib_crosspromo_icon;
using json = nlohmann::json;
constexpr int kPages = 10;

// A documents folder with the ten pictures, the globals of the play flavour at device scale 2,
// and the feed loaded.
struct CarouselWorld {
  std::filesystem::path docs;
  CarouselWorld() {
    docs = std::filesystem::temp_directory_path() / "mivoka_bench_crosspromo";
    std::filesystem::create_directories(docs / "xpicon");
    engine::files::set_documents_dir(docs);
    engine::stage().set_window_size(960, 640);
    runtime::reset_globals();
    runtime::globals().mivoka_settings = runtime::settings::build(runtime::settings::Environment{});
    runtime::globals().session = {{"sound", false}, {"music", false}};
    runtime::sounds::set_audio(std::make_shared<runtime::sounds::VirtualAudio>());
    runtime::sounds::load();
    runtime::utils::state().device_scale = 2;
    const char* apps[] = {"bakery", "farm", "pizza", "vet", "toys"};
    json entries = json::array();
    for (int i = 1; i <= kPages; ++i) {
      const std::string name = "page" + std::to_string(i);
      const auto file = docs / "xpicon" / (name + "_land-hd.png");
      if (!std::filesystem::exists(file))
        engine::render::save_picture(testenv::xp_picture(apps[i % 5], "land", 2), file);
      auto rec = [&](const std::string& kind, double w, double h) {
        return json{{"image", "http://x/" + name + "_" + kind + ".png"},
                    {"image_hd", "http://x/" + name + "_" + kind + "-hd.png"},
                    {"width", w},
                    {"height", h}};
      };
      entries.push_back({{"app_sku", "com.mivoka." + name},
                         {"app_name", name},
                         {"position", i},
                         {"icon", rec("icon", 34, 34)},
                         {"image_landscape", rec("land", 480, 320)},
                         {"image_portrait", rec("port", 320, 480)}});
    }
    xp::state().loaded_feed = {{"assets_data", entries}};
  }
  ~CarouselWorld() {
    xp::destroy();
    runtime::reset_globals();
    engine::files::set_documents_dir({});
  }
  std::shared_ptr<xp::Carousel> open() {
    auto c = xp::new_crosspromo("com.mivoka.page1");
    engine::engine().advance(300);  // the opening fade
    engine::input().touch(engine::TouchPhase::Began, 0, 240, 160);
    return c;
  }
};

// Alternates the finger by one unit, so the pages stay about the middle.
struct Finger {
  double x = 240;
  int step = 0;
  void move() {
    x += (step++ % 2) ? -1 : 1;
    engine::input().touch(engine::TouchPhase::Moved, 0, x, 160);
  }
};

void BM_CarouselDragLogic(benchmark::State& st) {
  engine::app::Headless app(960, 640);
  CarouselWorld world;
  auto c = world.open();
  Finger f;
  for (auto _ : st) f.move();
  st.counters["pages"] = c->page_count();
}
BENCHMARK(BM_CarouselDragLogic)->Unit(benchmark::kMicrosecond);

// The drag step drawn: the CPU time of the submission (the GL work is finished outside it).
void BM_CarouselDragSubmit(benchmark::State& st) {
  engine::Engine::reset(true);
  testenv::HeadlessView view(960, 640);
  if (!view.ok()) return st.SkipWithError("no GL ES context");
  CarouselWorld world;
  world.open();
  view.draw();
  glFinish();
  Finger f;
  for (auto _ : st) {
    f.move();
    view.draw();
    st.PauseTiming();
    glFinish();
    st.ResumeTiming();
  }
  st.counters["draw_calls"] = view.renderer->stats().draw_calls;
}
BENCHMARK(BM_CarouselDragSubmit)->Iterations(300)->Unit(benchmark::kMicrosecond);

// The opening frame: the carousel built and drawn the first time (its pictures loaded).
void BM_CarouselOpeningFrame(benchmark::State& st) {
  engine::Engine::reset(true);
  testenv::HeadlessView view(960, 640);
  if (!view.ok()) return st.SkipWithError("no GL ES context");
  CarouselWorld world;
  size_t loaded = 0;
  for (auto _ : st) {
    const size_t before = view.renderer->textures().live_count();
    auto c = xp::new_crosspromo("com.mivoka.page1");
    view.draw();
    glFinish();
    loaded = std::max(loaded, view.renderer->textures().live_count() - before);
    st.PauseTiming();
    c->destroy();
    c.reset();
    engine::engine().advance(1000.0 / 60);
    view.draw();
    st.ResumeTiming();
  }
  // The textures the first opening frame made: the pictures of the pages drawn and the controls
  // (later openings find them still cached).
  st.counters["textures"] = static_cast<double>(loaded);
}
BENCHMARK(BM_CarouselOpeningFrame)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
