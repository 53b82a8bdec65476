// Cost of a view's first use of an animation: reading its file from the resource folder and
// its document into the skeleton data of a 27-slot rig, through the view's own lookup.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/engine.h"
#include "engine/files/files.h"
#include "hub/lib_shoppers.h"

namespace {

using nlohmann::json;
constexpr int kBones = 18;
constexpr int kSlots = 27;

json make_rig() {
  json bones = json::array({{{"name", "b0"}}});
  for (int i = 1; i < kBones; ++i)
    bones.push_back({{"name", "b" + std::to_string(i)},
                     {"parent", "b" + std::to_string(i < 4 ? i - 1 : i % 4)},
                     {"x", 10},
                     {"y", -40}});
  json slots = json::array(), skin = json::object();
  for (int i = 0; i < kSlots; ++i) {
    std::string s = "s" + std::to_string(i);
    slots.push_back({{"name", s}, {"bone", "b" + std::to_string(i % kBones)}, {"attachment", s}});
    skin[s][s] = {{"width", 40}, {"height", 40}};
    skin[s][s + "_b"] = {{"width", 40}, {"height", 40}};
  }
  return {{"bones", bones},
          {"slots", slots},
          {"skins", {{"default", skin}}},
          {"animations", json::object()}};
}

// About 12 KB: every bone keyed at nine times, every slot keyed, one event.
json make_animation() {
  json a = {{"bones", json::object()}, {"slots", json::object()}};
  for (int i = 0; i < kBones; ++i) {
    json rot = json::array(), tr = json::array();
    for (int k = 0; k <= 8; ++k) {
      rot.push_back({{"time", 0.125 * k}, {"angle", (k % 2) * 12.5 + i}});
      tr.push_back(
          {{"time", 0.125 * k}, {"x", (k % 2) * 2.25 + 0.125 * i}, {"y", -(k % 2) * 1.75 - 0.5}});
    }
    a["bones"]["b" + std::to_string(i)] = {{"rotate", rot}, {"translate", tr}};
  }
  for (int i = 0; i < kSlots; ++i) {
    std::string s = "s" + std::to_string(i);
    a["slots"][s]["attachment"] = {{{"time", 0}, {"name", s}}, {{"time", 0.5}, {"name", s + "_b"}}};
  }
  a["events"] = {{{"time", 0.2}, {"name", "step"}}};
  return a;
}

void BM_LazyAnimationLoad(benchmark::State& st) {
  engine::Engine::reset(true);
  auto res = std::filesystem::temp_directory_path() /
             ("mivoka_bench_shoppers_" + std::to_string(::getpid()));
  std::filesystem::create_directories(res / "images/characters/animations");
  std::ofstream(res / "images/characters/boy_front.json") << make_rig().dump();
  const std::string anim = make_animation().dump();
  // Four names in turn: with three kept, every lookup misses and reads its file.
  const char* names[] = {"a1", "a2", "a3", "a4"};
  for (const char* n : names)
    std::ofstream(res / (std::string("images/characters/animations/anim_boy_front_") + n + ".json"))
        << anim;
  engine::files::set_resource_dir(res);
  auto v = hub::lib_shoppers::new_character_view(
      {"images/characters/boy_front.json", "front", "boy", std::nullopt, std::nullopt, nullptr});
  size_t i = 0;
  for (auto _ : st) benchmark::DoNotOptimize(v->set_animation(names[i++ % 4], true));
  st.counters["file_bytes"] = static_cast<double>(anim.size());
  v->destroy();
  v.reset();
  engine::files::set_resource_dir({});
  std::filesystem::remove_all(res);
  engine::Engine::reset(true);
}
BENCHMARK(BM_LazyAnimationLoad)->Unit(benchmark::kMillisecond);

}  // namespace
