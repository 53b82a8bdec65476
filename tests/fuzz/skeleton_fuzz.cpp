// The skeleton and animation documents, read by the engine's reader and then played the way a
// shopper's view plays them: every skin worn, every animation set, stepped, applied, posed and
// drawn. First byte even: the input is a skeleton document (read from a file, as the views read
// theirs). Odd: the input is an animation document read into the small test rig.
#include <cstddef>
#include <cstdint>

#include "engine/display/image.h"
#include "engine/display/stage.h"
#include "engine/skeleton/animation_state.h"
#include "engine/skeleton/skeleton.h"
#include "engine/skeleton/skeleton_json.h"
#include "fuzz_env.h"

namespace {

namespace sk = engine::skeleton;
constexpr double kScale = 0.25;

std::shared_ptr<sk::SkeletonData> rig() {
  auto r = sk::SkeletonJson(kScale).read_file(std::filesystem::path(MIVOKA_SOURCE_DIR) /
                                              "tests/engine/skeleton/data/rig.json");
  return r.value;
}

void play(const std::shared_ptr<sk::SkeletonData>& data) {
  auto skeleton = std::make_shared<sk::Skeleton>(data);
  skeleton->set_image_callback([](const std::string& name, double w, double h) {
    return std::make_shared<engine::Image>("images/characters/c/" + name + ".png", w, h);
  });
  engine::stage().root().insert(skeleton->group());
  auto state = std::make_shared<sk::AnimationState>(data);
  int events = 0;
  state->on_event([&events](sk::TrackEntry&, const sk::EventFired&) { ++events; });
  std::vector<std::string> skins;
  for (const auto& s : data->skins()) skins.push_back(s->name());
  skins.push_back("");
  size_t n = 0;
  for (const auto& anim : data->animations()) {
    if (n < skins.size()) skeleton->set_skin(skins[n]);
    skeleton->set_to_setup_pose();
    state->set_animation(0, anim, n % 2 == 0);
    state->add_animation(0, anim, false, 0.1);
    for (double dt : {0.0, 0.016, 0.3, anim->duration() / 2, 1.0, -1.0}) {
      state->update(dt);
      state->apply(*skeleton);
      skeleton->update_world_transform();
      skeleton->redraw();
    }
    if (++n >= 16) break;
  }
  for (const auto& slot : skeleton->slots()) skeleton->set_attachment(slot.data->name, "");
  state->clear_tracks();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzzenv::Fresh env;
  const std::string doc = fuzzenv::text(data + 1, size - 1);
  if (data[0] % 2 == 0) {
    env.write_doc("skeleton.json", doc);
    auto r = sk::SkeletonJson(kScale).read_file(env.docs / "skeleton.json");
    if (r) play(r.value);
  } else {
    auto skeleton = rig();
    if (!skeleton) return 0;
    auto parsed = nlohmann::json::parse(doc, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return 0;
    if (sk::SkeletonJson(kScale).read_animation(*skeleton, "fuzzed", parsed)) play(skeleton);
  }
  return 0;
}
