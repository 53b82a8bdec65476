// The house-ad view's costs:
//   BM_XpCreate40Items      building a view from a template of 40 items (images, rectangles,
//                           rating widgets, controls, relative placing, effects) and tearing it
//                           down (only the building is timed).
//   BM_XpFrameBlurAndPulses one frame on the software GL renderer (advance, submit, draw): the
//                           570 x 360 background blurred (arg 1) or not (arg 0), two pulsing
//                           buttons, the rating widget. The CPU column is the submitting thread;
//                           the real time includes the software rasteriser's threads.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include <unistd.h>

#include "engine/app/headless.h"
#include "engine/core/engine.h"
#include "engine/files/files.h"
#include "lib_ads/xp_creative_view.h"
#include "runtime/globals.h"
#include "runtime/settings.h"
#include "tests/support/headless_view.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Two steps up from this source file's path as compiled, so the source tree must still be at that
// place when the benchmark runs.
const fs::path kFixtures = fs::path(__FILE__).parent_path().parent_path() / "tests/fixtures/house_ads";

// A documents folder with the sample images in the cache folder.
struct Docs {
  // The process id keeps runs going on at the same time out of each other's folder.
  fs::path root = fs::temp_directory_path() / ("mivoka_xp_bench_" + std::to_string(::getpid()));
  Docs() {
    // Clears what an earlier run with the same process id may have left; copy_file would fail on a
    // file that already exists.
    fs::remove_all(root);
    fs::create_directories(root / "xpcache");
    for (auto& f : fs::directory_iterator(kFixtures))
      if (f.path().extension() == ".png") fs::copy_file(f.path(), root / "xpcache" / f.path().filename());
    engine::files::set_documents_dir(root);
  }
  ~Docs() {
    // The engine lets go of the folder before it is deleted. The error code overload matters here:
    // an exception leaving a destructor would end the program, so a failed removal is simply
    // ignored.
    engine::files::set_documents_dir({});
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

void globals() {
  runtime::reset_globals();
  auto& cfg = runtime::globals().mivoka_settings;
  cfg = runtime::settings::build(runtime::settings::Environment{});
  cfg["orientation"] = "landscape";
  cfg["parental_gate"] = false;
}

// The ad's own data, used by both benchmarks. The keys under "assets" are the names that template
// items give in their "asset" field, so a renamed key must change in both places.
json creative() {
  return {{"url", "https://play.example/cakeparty"},
          {"rating_value", 4.26}, {"rating_show", true}, {"users_value", 1234567}, {"users_show", true},
          {"assets", {{"bg", "h/xp_bg.png"}, {"icon", "h/xp_icon.png"}, {"title", "h/xp_title.png"},
                      {"play", "h/xp_play.png"}, {"close", "h/xp_close.png"}}}};
}

// The background and item_1 to item_39 make the forty; the close button is added on top of them.
json forty_items() {
  const char* assets[] = {"icon", "title", "play", "close"};
  json items = json::object();
  items["bg"] = {{"z", 0}, {"layer", "back"}, {"asset", "bg"}, {"w", 570}, {"h", 360}, {"blur", 12}};
  for (int i = 1; i < 40; ++i) {
    json it;
    // The remainder picks the kind of item: 7 rectangles and 8 each of the other four kinds. Item
    // 6, for example, has 6 % 5 = 1 and is an image, with picture 6 % 4 = 2, "play".
    switch (i % 5) {
      case 0: it = {{"type", "rect"}, {"w", 40}, {"h", 20}, {"color", {0.2, 0.4, 0.6, 0.5}}}; break;
      case 1: it = {{"type", "image"}, {"asset", assets[i % 4]}, {"w", 60}, {"h", 30}, {"touch_id", "block"}}; break;
      case 2: it = {{"type", "rating"}, {"group", "g" + std::to_string(i % 3)}}; break;
      // Controls name the same three groups, g0 to g2, that the rating items are put in: item 3
      // refers to g0, which item 12 belongs to.
      case 3: it = {{"type", "control"}, {"object", "groups"}, {"object_id", "g" + std::to_string(i % 3)}}; break;
      default: it = {{"type", "image"}, {"asset", assets[i % 4]}, {"w", 50}, {"h", 50},
                     {"custom_params", {{"alpha", 0.9}, {"rotation", 5}}}}; break;
    }
    it["z"] = i;
    it["position"] = "relative";
    // Blocks are numbered from 1 here, and the result stays within 1 to 3 to match the three
    // blocks of the layout below. Item 4 goes to block 2.
    it["block"] = 1 + i % 3;
    it["block_align"] = i % 2;
    // Runs from 0 to 6/7. The divisor is a double because whole-number division would make every
    // value 0.
    it["align_y"] = (i % 7) / 7.0;
    it["fix_coords"] = 1;
    items["item_" + std::to_string(i)] = it;
  }
  // item_1 is one of the images, since 1 % 5 = 1, and the only item in this template that is
  // animated.
  items["item_1"]["animate"] = 1;
  items["close"] = {{"z", 50}, {"asset", "close"}, {"w", 36}, {"h", 36}, {"touch_id", "close"},
                    {"position", "relative"}, {"right", 1}, {"top", 1}, {"offset_x", -8}, {"offset_y", 8}};
  return {{"version", 1},
          {"layout", {{"type", "landscape"}, {"blocks", {{{"w", 200}}, {{"w", 200}}, {{"w", 0}}}}, {"items", items}}}};
}

// The parameters are built once, before the loop, so putting the JSON together is not timed. Each
// round then times only the making of the view.
void BM_XpCreate40Items(benchmark::State& state) {
  engine::app::Headless app(570, 320);
  globals();
  Docs docs;
  lib_ads::XpCreativeParams p{creative(), forty_items(), [](bool) {}};
  for (auto _ : state) {
    auto v = lib_ads::new_xp_creative_view(p);
    benchmark::DoNotOptimize(v.get());
    // Teardown and one frame run with the clock stopped, so that work left over from the old view
    // is not charged to the next build.
    state.PauseTiming();
    std::static_pointer_cast<lib_ads::XpCreativeView>(v)->destroy();
    v.reset();
    app.advance(1000.0 / 60);
    state.ResumeTiming();
  }
  runtime::reset_globals();
}
BENCHMARK(BM_XpCreate40Items)->Unit(benchmark::kMillisecond);

void BM_XpFrameBlurAndPulses(benchmark::State& state) {
  engine::Engine::reset(true);
  globals();
  // Declared before the headless view, so it is destroyed after it: the image folder stays in
  // place for as long as the renderer exists.
  Docs docs;
  // The last argument 0 leaves a driver already set in the environment as it is. This has to come
  // before the headless view is made.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  testenv::HeadlessView view(570, 320);
  if (!view.ok()) return state.SkipWithError("no GL ES context");
  // The stage gets the same size as the headless view, so the layout fills the picture drawn.
  engine::stage().set_window_size(570, 320);
  json items = {
      {"bg", {{"z", 1}, {"layer", "back"}, {"asset", "bg"}, {"w", 570}, {"h", 360}}},
      {"play", {{"z", 2}, {"asset", "play"}, {"w", 160}, {"h", 56}, {"x", 120}, {"animate", 1}}},
      {"icon", {{"z", 3}, {"asset", "icon"}, {"w", 96}, {"h", 96}, {"x", -120}, {"animate", 1}}},
      {"rating", {{"z", 4}, {"type", "rating"}, {"y", 100}}},
      {"close", {{"z", 5}, {"asset", "close"}, {"w", 36}, {"h", 36}, {"x", 255}, {"y", -130}, {"touch_id", "close"}}},
  };
  // With arg 0 the key is left out altogether instead of being set to 0; the rest of the template
  // is the same in both runs, so the difference in time comes from the blur.
  if (state.range(0)) items["bg"]["blur"] = 24;
  auto assets = creative();
  assets["assets"]["play"] = "h/xp_play.png";
  lib_ads::XpCreativeParams p{assets, {{"version", 1}, {"layout", {{"type", "landscape"}, {"items", items}}}}, [](bool) {}};
  auto v = std::static_pointer_cast<lib_ads::XpCreativeView>(lib_ads::new_xp_creative_view(p));
  auto frame = [&] {
    engine::engine().advance(1000.0 / 60);
    view.draw();
  };
  // The first frame is drawn untimed, which keeps one-time work such as loading pictures out of
  // the results.
  frame();
  for (auto _ : state) frame();
  state.counters["draw_calls"] = view.renderer->stats().draw_calls;
  // Shows how many transitions the view holds after the run, a check that the pulses were part of
  // the measured frames.
  state.counters["pulses"] = static_cast<double>(v->transitions.size());
  // The view goes first, then the renderers, and the globals last, so nothing is torn down while
  // the view still stands on it.
  v->destroy();
  view.drop_renderers();
  runtime::reset_globals();
}
// Arg 1: the background blurred; arg 0: the same frame without the blur, for comparison.
BENCHMARK(BM_XpFrameBlurAndPulses)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
