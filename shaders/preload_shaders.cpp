/*
 * Registers the app's custom fill effects once per engine: the list fixes names and order, a map
 * leads from each name to the function that builds its definition, and the registry accepts or
 * refuses it.
 */
#include "shaders/preload_shaders.h"

#include <functional>
#include <map>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace shaders {

namespace {
struct Loaded {
  bool done = false;
};
}  // namespace

const std::vector<std::string>& preload_list() {
  static const std::vector<std::string> list = {"shaders.shader_grayscale",
                                                "shaders.shader_outline"};
  return list;
}

bool preload_shaders() {
  auto& loaded = engine::engine().service<Loaded>();
  if (loaded.done) return true;
  // Set before the work, so a later call returns true without registering again, whatever the
  // first one returned.
  loaded.done = true;
  static const std::map<std::string, std::function<engine::render::EffectDef()>> modules = {
      {"shaders.shader_grayscale", shader_grayscale}, {"shaders.shader_outline", shader_outline}};
  bool ok = true;
  for (const auto& name : preload_list()) {
    // A new effect needs an entry both in the list and in the map; one failure does not stop the
    // rest.
    auto it = modules.find(name);
    if (it == modules.end()) {
      engine::log_line("SHADERS: no effect module " + name);
      ok = false;
      continue;
    }
    std::string err;
    if (!engine::render::effects().define(it->second(), &err)) {
      engine::log_line("SHADERS: " + name + " refused: " + err);
      ok = false;
    }
  }
  return ok;
}

}  // namespace shaders
