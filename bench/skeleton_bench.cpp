// Frame cost of animated rigs: ten skeletons of 20 bones and 25 region attachments each, every
// one updated, applied, posed and redrawn into its display group per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/display/display_object.h"
#include "engine/skeleton/animation_state.h"
#include "engine/skeleton/skeleton.h"
#include "engine/skeleton/skeleton_json.h"

namespace {

using nlohmann::json;
using namespace engine::skeleton;

constexpr int kBones = 20;
// Five more slots than bones, so the bone index wraps: s20 to s24 hang on b0 to b4, which already
// carry s0 to s4.
constexpr int kSlots = 25;

// A chain-and-branch rig with two looping animations keying every bone and a few slots.
json make_rig() {
  json bones = json::array({{{"name", "b0"}}});
  // b1 to b4 form a chain below b0; from b5 on the parent is i % 5, so b5 hangs on b0 and b19 on
  // b4. A parent's index is always lower than its child's, so the list names parents first.
  for (int i = 1; i < kBones; ++i)
    bones.push_back({{"name", "b" + std::to_string(i)},
                     {"parent", "b" + std::to_string(i < 5 ? i - 1 : (i % 5))},
                     {"length", 20},
                     {"x", 10},
                     {"y", -8},
                     {"rotation", 10 * i}});
  json slots = json::array();
  json skin = json::object();
  for (int i = 0; i < kSlots; ++i) {
    std::string s = "s" + std::to_string(i);
    slots.push_back({{"name", s}, {"bone", "b" + std::to_string(i % kBones)}, {"attachment", s}});
    skin[s][s] = {{"x", 4}, {"y", 2}, {"rotation", 5}, {"width", 24}, {"height", 16}};
    skin[s][s + "_b"] = {{"width", 20}, {"height", 20}};
  }
  // Key times scale with period, in seconds: walk (0.8) reaches its widest turn and its event at
  // 0.4, idle (2.0) at 1.0. Rotation ends where it began and loops smoothly, while translation and
  // scale end elsewhere and jump back at each loop.
  auto anim = [&](double period) {
    json a = {{"bones", json::object()}, {"slots", json::object()}, {"events", json::array()}};
    for (int i = 0; i < kBones; ++i) {
      std::string b = "b" + std::to_string(i);
      a["bones"][b]["rotate"] = {{{"time", 0}, {"angle", 0}},
                                 {{"time", period / 2}, {"angle", 30}},
                                 {{"time", period}, {"angle", 0}}};
      a["bones"][b]["translate"] = {{{"time", 0}, {"x", 0}}, {{"time", period}, {"x", 3}}};
      a["bones"][b]["scale"] = {{{"time", 0}, {"x", 1}}, {{"time", period}, {"x", 1.2}}};
    }
    for (int i = 0; i < 5; ++i) {
      std::string s = "s" + std::to_string(i);
      a["slots"][s]["attachment"] = {{{"time", 0}, {"name", s}},
                                     {{"time", period / 2}, {"name", s + "_b"}}};
      a["slots"][s]["color"] = {{{"time", 0}, {"color", "ffffffff"}},
                                {{"time", period}, {"color", "ff8080c0"}}};
    }
    a["events"].push_back({{"time", period / 2}, {"name", "step"}});
    return a;
  };
  return {{"bones", bones},
          {"slots", slots},
          {"skins", {{"default", skin}}},
          {"animations", {{"walk", anim(0.8)}, {"idle", anim(2.0)}}}};
}

// One iteration is one frame of all ten rigs. No renderer is involved, so the time holds no GL
// cost.
void BM_TenRigsFrame(benchmark::State& st) {
  engine::Engine::reset(true);
  auto data = SkeletonJson(0.25).read(make_rig()).value;
  auto stage = std::make_shared<engine::Group>();
  struct Rig {
    std::unique_ptr<Skeleton> skeleton;
    std::unique_ptr<AnimationState> state;
  };
  std::vector<Rig> rigs;
  int events = 0;
  for (int i = 0; i < 10; ++i) {
    Rig r{std::make_unique<Skeleton>(data), std::make_unique<AnimationState>(data)};
    stage->insert(r.skeleton->group());
    r.state->on_event([&](TrackEntry&, const EventFired&) { ++events; });
    r.state->set_animation(0, i % 2 ? "walk" : "idle", true);
    // Staggers the rigs by 0.1 s so that they do not share one pose: rig 9, a walk, starts at 0.9
    // s, which is 0.1 s into its second loop.
    r.state->update(0.1 * i);
    rigs.push_back(std::move(r));
  }
  for (auto _ : st) {
    for (auto& r : rigs) {
      // The order matters: the clock moves first, apply poses the bones from it, world transforms
      // follow from that pose, and redraw uses them.
      r.state->update(1.0 / 60);
      r.state->apply(*r.skeleton);
      r.skeleton->update_world_transform();
      r.skeleton->redraw();
    }
  }
  benchmark::DoNotOptimize(events);
  rigs.clear();
  engine::Engine::reset(true);
}
BENCHMARK(BM_TenRigsFrame)->Unit(benchmark::kMillisecond);

}  // namespace
