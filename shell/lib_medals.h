#pragma once
// The medal store: how often each minigame was completed, kept in "minigames_data.json" in the
// documents folder, and the medals those counts reach (bronze at 3, silver at 10, gold at 30).
#include <array>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace shell::lib_medals {

using json = nlohmann::json;

// Completions needed for tier 1 (bronze), 2 (silver) and 3 (gold).
inline constexpr std::array<int, 3> totals{3, 10, 30};
// The frame of a medal block; the medals scene lays its grid out by it.
inline constexpr double frame_w = 119;
inline constexpr double frame_h = 86;
inline constexpr const char* kDataFile = "minigames_data.json";
inline constexpr const char* kSilhouette = "images/medals/medal_silhouet.png";

// An image record: file, size.
struct ImageRecord {
  std::string image;
  double width = 0, height = 0;
};

// One medal row; ids run from 1 to 10.
struct MedalRow {
  std::string name;      // the title on its block
  std::string minigame;  // the scene whose completions count
  ImageRecord icon;      // shown on the block in the premium build
  std::array<ImageRecord, 3> images;  // bronze, silver, gold
};

// The ten rows; medals_def()[id - 1] is the row of medal id.
const std::vector<MedalRow>& medals_def();
// The row of medal id, or nullptr.
const MedalRow* medal_row(int id);

// The live entry {"cnt"} of a scene (created with 0 and saved when missing), or nullptr for an
// empty name or while the store cannot be read.
json* get_data(const std::string& scene_name);
// Adds n completions to the scene's count and saves at once.
void add_score(const std::string& scene_name, int n = 1);
// The scene's completion count (0 when none).
int count_of(const std::string& scene_name);
// The medal id whose row counts that scene, or nothing.
std::optional<int> get_medal_id(const std::string& scene_name);
// A new record {image, width, height, id}: the highest reached tier's medal with id = the tier,
// or the silhouette with id 0.
json get_medal_image(int id);
// How many of the ten minigames reached the tier (0 outside 1..3).
int count_medals(std::optional<int> tier);
// The count bar's total for a count: the threshold of the next tier, 30 once gold is reached.
int next_total(int count);

}  // namespace shell::lib_medals
