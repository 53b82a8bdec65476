#pragma once
// The medal store: how often each minigame was completed, kept in "minigames_data.json" in the
// documents folder, and the medals those counts reach (bronze at 3, silver at 10, gold at 30).
#include <array>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/display/display.h"
#include "runtime/lib_object.h"
#include "shell/lib_interface.h"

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
// The count of an entry from get_data: 0 for none, and for a count that is not a whole number
// from 0 up within range (a damaged file).
int cnt_of(const json* entry);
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

// ---- count bar and medal blocks ----------------------------------------------------------------

struct CountBarParams {
  double x = 0, y = 0;
  engine::Group* group = nullptr;
  std::optional<double> value;
  std::optional<double> total;
  double speed = 0.1;
  std::optional<engine::Color> font_color;  // 0..1
};

// The bar of a block: how far the count is toward the next medal, with "value/total" over it.
class CountBar : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  CountBarParams opts;
  double total = 0, value_orig = 0, value_cnt = 0, value = 0, value_percent = 0;
  void create();
  void set_value_calc(std::optional<double> value, std::optional<double> total,
                      bool instant = false);
  void set_value_percent(std::optional<double> percent, bool instant = false);
  std::shared_ptr<engine::Text> title() const;
  std::shared_ptr<engine::DisplayObject> fill() const { return item("fill"); }
};
std::shared_ptr<CountBar> new_progressbar(const CountBarParams& params);

struct MedalsBlockParams {
  std::optional<int> id;
  std::string scene_name;  // turned into its medal id when id is absent
  bool popup_mode = false;
  double x = 0, y = 0;
  engine::Group* group = nullptr;
};

// A minigame's three medal slots, its reached medals (hidden until shown) and its count bar.
class MedalsBlock : public runtime::GameObject, public Enableable {
 public:
  using runtime::GameObject::GameObject;
  MedalsBlockParams opts;
  bool popup_mode = false;
  std::optional<int> id;
  int value = 0;
  std::vector<std::string> new_medals;
  std::optional<bool> is_enabled;
  void create();
  // Pops every reached medal in, from delay ms on, 150 ms apart; returns their number.
  int show_new_medals(std::optional<double> delay = std::nullopt);
  void enable(bool flag) override { is_enabled = flag; }
  void bounce(const std::shared_ptr<engine::DisplayObject>& medal);
  bool touch(const std::shared_ptr<engine::DisplayObject>& medal, const engine::TouchEvent& e);
  void on_destroy() override;
  std::shared_ptr<CountBar> progress_bar() const;
};
std::shared_ptr<MedalsBlock> new_medals_block(const MedalsBlockParams& params);

// Destroys the star emitter the blocks share.
void on_destroy();

}  // namespace shell::lib_medals
