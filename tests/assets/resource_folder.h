#pragma once
// The built resource folder as the asset tests read it.
#include <filesystem>
#include <set>
#include <string>

#include "engine/files/files.h"

namespace assets_test {

inline std::filesystem::path resources() { return engine::files::resource_dir(); }

// The files the asset step copied from assets/: a person's own, of any size, length or loudness.
inline std::set<std::string> overrides() {
  std::set<std::string> out;
  auto j = engine::files::read_json(resources() / ".overrides.json");
  if (j && j->is_object())
    for (const auto& [rel, _] : j->items()) out.insert(rel);
  return out;
}

}  // namespace assets_test
