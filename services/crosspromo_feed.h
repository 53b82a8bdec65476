#pragma once
// The data side of the cross-promotion icon: the feed of the maker's other apps, fetched from
// the cross-promotion service, filtered (own app and installed apps out), ordered by position,
// kept in the documents folder with its pictures (subfolder "xpicon/"), refreshed once a day,
// and handed to the hub's icon when every picture is there.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/timers.h"
#include "engine/net/net.h"
#include "services/service_util.h"

namespace services::lib_crosspromo_icon {

using json = nlohmann::json;

inline constexpr const char* kLibVersion = "icon";
inline constexpr const char* kTag = "LIB CROSSPROMO ICON";
inline constexpr const char* kImageFolder = "cross_icon/";
inline constexpr const char* kFeedFile = "crosspromo_icon.json";
inline constexpr const char* kUpdateFile = "crosspromo_icon_local.json";
inline constexpr const char* kPictureFolder = "xpicon/";
inline constexpr const char* kFeedPath = "/mivoka_igxp.php";
inline constexpr double kRefreshPeriod = 86400;  // s
inline constexpr double kFeedDelay = 5000;       // ms
inline constexpr double kImageDelay = 100;       // ms
inline constexpr double kDefaultIconSize = 34;
inline constexpr double kDefaultDisplayTime = 60;  // s

class IconButton;
class Carousel;

// The module's state in the running engine.
struct State {
  json loaded_feed = json::object();
  bool initialized = false;
  bool reloading_creatives_data = false;
  engine::Timer download_data_delay_timer{};
  engine::Timer download_images_delay_timer{};
  engine::net::RequestId feed_request{};
  std::unique_ptr<ImageChain> chain;
  std::weak_ptr<IconButton> crosspromo_button_obj;
  std::optional<int> last_icon_id;
  std::weak_ptr<Carousel> crosspromo_obj;
};
State& state();

// "portrait" when the visible width is less than the visible height, else "landscape".
std::string orientation();
// True when pictures are taken at their high-resolution URLs ("-hd" image suffix).
bool hd();

// The two pictures of one entry: the file each is stored under (relative to the documents
// folder) and the name it is shown by.
struct EntryImages {
  ImageJob icon, creative;
  std::string icon_shown, creative_shown;
};
// The pictures of an entry, or none when the entry cannot be shown on this screen (no text
// `app_sku`, no icon record, no creative record of the orientation, sizes that are not finite
// and positive, no finite `position`, or a picture URL without a safe file name).
std::optional<EntryImages> entry_images(const json& entry);
// The name a stored picture is shown by: "-hd." turned into "." (the loader takes the "-hd"
// file back on high-resolution screens).
std::string shown_name(const std::string& file);
// Seconds an entry's icon stays: `display_time` when it is a number of at least 1, else 60.
double display_time(const json& entry);
// The icon's size before the icon scale: the icon record's `width` and `height`, else 34.
std::pair<double, double> icon_size(const json& entry);
// The entries of a feed object as a list (an object of numbered keys counts), or empty.
std::vector<json> entries_of(const json& feed);

// The feed request's URL: `crosspromo_feed_scheme` + `crosspromo_host` + the path + "?s=" +
// the store.
std::string feed_url();
// The stored feed: the feed file decoded (an empty object when missing, unreadable or not an
// object), `assets_data` as a list of the entries this screen can show, ordered by position.
json load_stored_feed();
// True when the feed file exists and decodes to an object.
bool feed_file_ok();

// Starts or resumes the feed for a newly built icon.
void init();
// Requests the feed 5000 ms later; refresh marks a refresh.
void download_creatives_data(bool refresh = false);
// The feed answer's handler.
void download_creatives_data_callback(const engine::net::Response& r);
// Downloads the next missing picture 100 ms later, or shows the icon when none is missing.
void download_images();
// True when the stored feed has a list of entries and every entry's pictures are present.
bool check_images_downloaded();
// Hands the feed to the icon (see lib_crosspromo_icon.h).
void show_icon(bool no_bounce = false);
// True when the refresh brought the same data as loaded (entries and control data).
bool same_feed(const json& loaded, const json& fresh);

void debug(const std::string& text);

}  // namespace services::lib_crosspromo_icon
