// The medal store: counts in memory for the whole run, written back whole after every change.
#include "shell/lib_medals.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>

#include "engine/core/engine.h"
#include "engine/core/numbers.h"
#include "engine/files/files.h"
#include "runtime/utils.h"

namespace shell::lib_medals {

namespace {

// Keeps one JSON object per engine that maps a scene name to its entry {"cnt"}, and works out
// medals from it on demand; no medal is stored. Every read or change goes through get_data, which
// loads the file on first use and adds a missing entry, so even a plain count query can write the
// file. Medal ids are positions in the fixed row table, counted from 1, and tiers are positions in
// totals, also counted from 1.
constexpr const char* kTag = "LIB_MEDALS";

void debug(const std::string& text) { runtime::utils::debug_line(kTag, text); }

// The decoded file, absent until the first use of the run (of this engine).
struct Store {
  std::optional<json> minigames_data;
};
Store& store() { return engine::engine().service<Store>(); }

// A failed write is only logged: the counts in memory stay and go out with the next save.
void save() {
  auto& s = store();
  if (!s.minigames_data) return;
  if (runtime::utils::saveTable(*s.minigames_data, kDataFile))
    debug("minigames data file saved");
  else
    debug("minigames data file could not be saved");
}

// Reads the file once. A file that is there but does not decode to an object is set aside as
// "<name>.bad" so that the counts of later completions are still kept.
void load() {
  auto& s = store();
  using engine::files::Base;
  if (runtime::utils::fileExists(kDataFile)) {
    auto loaded = runtime::utils::loadTable(kDataFile);
    // An empty record may have been written as an empty list: that is no damage.
    if (loaded && loaded->is_array() && loaded->empty()) loaded = json::object();
    if (loaded && loaded->is_object()) {
      s.minigames_data = std::move(*loaded);
      debug("minigames data file loaded");
      return;
    }
    auto path = engine::files::path_in(Base::Documents, kDataFile);
    // Leaving without setting the data keeps the store absent: get_data then gives nullptr,
    // nothing overwrites the file, and the next call tries to load again. The failed rename below
    // ends the same way.
    if (!path) return;
    std::error_code ec;
    auto aside = *path;
    aside += ".bad";
    std::filesystem::rename(*path, aside, ec);
    if (ec) {
      debug("minigames data file unreadable and could not be set aside");
      return;
    }
    debug("minigames data file unreadable, kept as minigames_data.json.bad");
  } else {
    debug("minigames data file created");
  }
  // Reached when there was no file or the damaged one has been moved away, so this save cannot
  // destroy old counts.
  s.minigames_data = json::object();
  save();
}

ImageRecord medal_image(const char* tier, int k) {
  return {"images/medals/medal_" + std::string(tier) + "_" + std::to_string(k) + ".png", 37, 40};
}

// k only picks the medal pictures (1 gives medal_bronze_1.png and so on); the id comes from the
// row's place in the table, so the two must be kept equal.
MedalRow row(int k, const char* name, const char* minigame, std::string icon) {
  return {name,
          minigame,
          {std::move(icon), 72, 38},
          {medal_image("bronze", k), medal_image("silver", k), medal_image("gold", k)}};
}

}  // namespace

int cnt_of(const json* entry) { return entry ? engine::int_or<int>(*entry, "cnt", 0, 0) : 0; }

namespace {

}  // namespace

const std::vector<MedalRow>& medals_def() {
  // Built once and never changed, so pointers to its rows stay valid. Reordering the rows would
  // change the medal ids.
  static const std::vector<MedalRow> rows = {
      row(1, "CASHIER PRO", "minigame_cashier", "images/supermarket_screen_2/icons_1.png"),
      row(2, "CHEESE BUILDER", "minigame_cheese", "images/supermarket_screen_2/icons_2.png"),
      row(3, "GROCERY MERCHANT", "minigame_hidden", "images/supermarket_screen_2/icons_3.png"),
      row(4, "DAIRY FARMER", "minigame_milking", "images/supermarket_screen_2/icons_4.png"),
      row(5, "FISH BREAKER", "minigame_fish", "images/supermarket_screen_3/icons_5.png"),
      row(6, "GREENGROCER", "minigame_fruits", "images/supermarket_screen_3/icons_6.png"),
      row(7, "CAKE MAKER", "minigame_cakes", "images/supermarket_screen_3/icons_7.png"),
      row(8, "BAKER", "minigame_bakery", "images/supermarket_screen_3/icons_8.png"),
      row(9, "TOY MASTER", "minigame_toys", "images/supermarket_screen_3/icons_9.png"),
      row(10, "SECURITY GUARD", "minigame_thief", "images/medals/icons_thief.png"),
  };
  return rows;
}

const MedalRow* medal_row(int id) {
  const auto& rows = medals_def();
  // Ids are counted from 1: 0 and 11 give nullptr, 10 gives the last row.
  if (id < 1 || id > static_cast<int>(rows.size())) return nullptr;
  return &rows[static_cast<size_t>(id - 1)];
}

json* get_data(const std::string& scene_name) {
  if (scene_name.empty()) return nullptr;
  auto& s = store();
  if (!s.minigames_data) load();
  if (!s.minigames_data) return nullptr;
  json& data = *s.minigames_data;
  // An entry that is not an object is replaced too, so callers can index the result by "cnt".
  // Names without a medal row also get an entry.
  if (!data.contains(scene_name) || !data[scene_name].is_object()) {
    data[scene_name] = {{"cnt", 0}};
    save();
  }
  return &data[scene_name];
}

// The sum is made in 64 bits, so adding 1 to the largest int is clamped back to it instead of
// overflowing; a negative n can lower the count to 0 at most.
void add_score(const std::string& scene_name, int n) {
  json* entry = get_data(scene_name);
  if (!entry) return;
  // Counts stop at the largest whole number the file reads back, and never go below 0.
  const int64_t sum = int64_t{cnt_of(entry)} + n;
  (*entry)["cnt"] = std::clamp<int64_t>(sum, 0, std::numeric_limits<int>::max());
  save();
}

int count_of(const std::string& scene_name) { return cnt_of(get_data(scene_name)); }

std::optional<int> get_medal_id(const std::string& scene_name) {
  const auto& rows = medals_def();
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].minigame == scene_name) return static_cast<int>(i + 1);
  return std::nullopt;
}

json get_medal_image(int id) {
  if (const MedalRow* r = medal_row(id)) {
    const int c = count_of(r->minigame);
    // Searches from gold down, so the first hit is the highest tier: a count of 12 fails 30,
    // passes 10 and returns silver with id 2. An unknown id or a count below 3 falls through to
    // the silhouette.
    for (int t = 3; t >= 1; --t) {
      if (totals[static_cast<size_t>(t - 1)] <= c) {
        const ImageRecord& img = r->images[static_cast<size_t>(t - 1)];
        return {{"image", img.image}, {"width", img.width}, {"height", img.height}, {"id", t}};
      }
    }
  }
  return {{"image", kSilhouette}, {"width", 37}, {"height", 40}, {"id", 0}};
}

// Tiers are cumulative: a minigame with 30 completions is counted for bronze, silver and gold
// alike.
int count_medals(std::optional<int> tier) {
  if (!tier || *tier < 1 || *tier > 3) return 0;
  const int n = totals[static_cast<size_t>(*tier - 1)];
  int k = 0;
  for (const auto& r : medals_def())
    if (count_of(r.minigame) >= n) ++k;
  return k;
}

int next_total(int count) {
  // The comparison is strict, so reaching a threshold moves on to the next: 2 gives 3, 3 gives 10,
  // and 30 or more gives 30.
  for (int t : totals)
    if (count < t) return t;
  return totals.back();
}

}  // namespace shell::lib_medals
