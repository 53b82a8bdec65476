#pragma once
// Reads skeleton data and single animations from our JSON form (FORMAT.md beside this file).
// Errors are values: a malformed document gives no data and a message naming what is wrong.
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/skeleton/animation.h"
#include "engine/skeleton/skeleton_data.h"

namespace engine::skeleton {

template <class T>
struct ReadResult {
  std::shared_ptr<T> value;  // nullptr on failure
  std::string error;         // why, on failure
  explicit operator bool() const { return value != nullptr; }
};

class SkeletonJson {
 public:
  // scale multiplies positions, lengths, translations and attachment sizes.
  explicit SkeletonJson(double scale = 1) : scale_(scale) {}
  double scale() const { return scale_; }

  // Skeleton data from a decoded document.
  ReadResult<SkeletonData> read(const nlohmann::json& doc) const;
  // Skeleton data from a JSON file.
  ReadResult<SkeletonData> read_file(const std::filesystem::path& path) const;
  // Skeleton data from a file of the resource folder (a relative path of safe names).
  ReadResult<SkeletonData> read_resource(std::string_view relative_path) const;

  // Reads one animation document into data already loaded and appends it to its list (an
  // animation of the same name is replaced). On failure the data is left as it was.
  ReadResult<const Animation> read_animation(SkeletonData& data, std::string_view name,
                                             const nlohmann::json& doc) const;

 private:
  double scale_;
};

}  // namespace engine::skeleton
