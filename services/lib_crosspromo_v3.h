#pragma once
// The more-games list: the maker's other apps as the list service gives them, kept in the
// documents folder with their version, refreshed once a day (at most 20 times a run), with
// marks on apps that are new in the list, the icons fetched one at a time, and the list that
// ships with the app for when nothing can be fetched. The button and the screen that show it
// are in more_games_screen.h.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/timers.h"
#include "engine/display/display.h"
#include "engine/net/net.h"

namespace services {
class ImageChain;
}

namespace services::lib_crosspromo_v3 {

using json = nlohmann::json;

class MoreGamesScreen;

inline constexpr const char* kLibVersion = "v3";
inline constexpr const char* kFolder = "cross_v3/";  // pictures and fallback lists (resources)
inline constexpr const char* kListFile = "crosspromo_v3.json";
inline constexpr const char* kVersionFile = "crosspromo_v3_version_local.json";
inline constexpr const char* kIconDir = "xpgames/";  // downloaded icons (documents)
inline constexpr const char* kPath = "/cooking_games/list.php";
inline constexpr const char* kEventName = "new_crosspromo_apps";
inline constexpr double kRefreshPeriod = 86400;  // s
inline constexpr int kMaxRefreshes = 20;
inline constexpr double kCheckMs = 500;
inline constexpr int kCheckRetries = 20;

// A list of game entries in display order; from_web: it came from the list service.
struct List {
  std::vector<json> entries;
  bool from_web = false;
};

// The layout of the grid on one screen.
struct Metrics {
  double W = 480, H = 320;  // the visible area
  int columns = 6;
  double U = 480;            // usable width
  double w = 0, h = 0;       // cell
  double s = 1;              // icon scale
  double col_step = 0, row_step = 0;
  double first_x = 0, first_y = 0;  // first cell centre (x from the visible area's left edge,
                                    // y from the top of the scroll content)
  double spinner_x() const { return first_x + col_step * (columns / 2.0 - 0.5); }
};
// W, H: the visible area; safe_actual: the platform's safe content width; safe_width: the
// utilities' get_safe_width().
Metrics compute_metrics(double W, double H, double safe_actual, double safe_width);
// The metrics of the current screen (worked out again when the screen changed).
const Metrics& metrics();

// The module's state for the life of the engine.
struct State {
  bool loaded = false;
  std::optional<List> data;  // the list stored last in this run
  List shown_list;           // what the open grid is built from and its taps index
  bool skip_icon_download = false;
  int refresh_count = 0;
  engine::Timer downloadCheckTimer;
  int currentCheck = 0;
  int checkRetries = kCheckRetries;
  std::weak_ptr<MoreGamesScreen> check_owner;
  std::weak_ptr<MoreGamesScreen> crosspromo_obj;
  engine::net::RequestId list_request{};
  int requests_sent = 0;
  std::string suffix;  // the image suffix when the module was loaded
  std::shared_ptr<ImageChain> icons;
  Metrics metrics;
  uint64_t metrics_revision = 0;
};
State& state();

// ---- module operations ----
// The module's load: runs init() the first time on this engine.
void load();
// Works out the grid metrics.
void init();
// The open screen, if any.
std::shared_ptr<MoreGamesScreen> open_screen();
// Closes the open screen and stops the check loop.
void destroy();

// ---- the list ----
void load_list(const std::shared_ptr<MoreGamesScreen>& screen = nullptr);
void askForDownload(int mode, const std::shared_ptr<MoreGamesScreen>& screen = nullptr);
// The list request's URL with the given local version.
std::string list_url(const json& version);
// The version of the version file (0 when missing; the file is written with 0 then).
json get_local_version();
void write_version(const json& version);
void on_list_reply(const engine::net::Response& r);
List read_stored_list();
void store_list(const List& list);
bool icons_downloaded();
void download_next_icon();
void cancel_download_check();
// The fallback list of the store flavour from the resources, if it exists.
std::optional<List> fallback_list();

// ---- entries ----
// The stored file name of an entry's icon (url_icon_hd on "-hd" screens, else url_icon), when
// it is an acceptable picture name.
std::optional<std::string> icon_file(const json& entry);
// The picture the grid asks for: the tested file with "-hd." taken out.
std::string shown_icon(const std::string& file);
// The entries that can be shown: objects whose icon has an acceptable name.
std::vector<json> usable_entries(const std::vector<json>& entries);

}  // namespace services::lib_crosspromo_v3
