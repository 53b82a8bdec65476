#pragma once
// The custom fill effects of the app, registered with the renderer's effect registry before the
// first scene: "filter.custom.grayscale" and "filter.custom.outline".
#include <string>
#include <vector>

#include "engine/render/effects.h"

namespace shaders {

// The effect definitions by module name.
engine::render::EffectDef shader_grayscale();
engine::render::EffectDef shader_outline();

// The modules registered, in order.
const std::vector<std::string>& preload_list();
// Registers every effect of the list with the running engine (once per engine); false when one
// was refused (its reason is logged).
bool preload_shaders();

}  // namespace shaders
