#pragma once
// The shared utilities every module reaches: debug output, table files and the session, the
// analytics front, layout functions, the run-time error handler, the loading text, the rate
// dialog rule and the developer tools.
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/display/display.h"
#include "engine/files/files.h"

namespace engine {
class DisplayObject;
}

namespace runtime::utils {

using json = nlohmann::json;

// ---- text forms and debug output -------------------------------------------------------------

// The plain text of a value: texts as they are, "true"/"false", numbers in their shortest plain
// form (600, 1.43), "nil" for null, "table: <id>" for objects and arrays.
std::string text_form(const json& v);
// Seconds since the epoch, whole, as the debug lines show them.
long long epoch_now();
// One debug line "<TAG> (<epoch>): <message>" when the setting `debug` is true.
void debug_line(std::string_view tag, std::string_view message);

// The shared printer: "<tag> (<epoch>): " and a blank before each argument's text form, when
// the setting `print_debug` is true.
void print_debug_list(std::string_view tag, const std::vector<json>& args);
template <class... A>
void print_debug(std::string_view tag, const A&... args) {
  print_debug_list(tag, std::vector<json>{json(args)...});
}
// Dumps a value line by line (debug builds only); max_depth 0 means no limit.
void print_r(const json& value, const std::string& prefix = "", int max_depth = 0);

// A deep copy (values are copied whole in this representation).
json copy_table(const json& value);
// Colour components 0..255 to 0..1, starting from opaque white.
std::array<double, 4> rgb2unit(const json& rgb);
// A 0..255 colour [r, g, b(, a)] as 0..1 components, a missing one 1. The flag asks for one
// table of the four values; here both forms are the same array.
std::array<double, 4> rgb2lua(const json& rgb, bool table_flag = false);

// Cuts a text to at most max_bytes without splitting a UTF-8 character.
std::string utf8_cut(std::string_view text, size_t max_bytes);

// ---- table files (documents folder for writes) ----------------------------------------------

using Base = engine::files::Base;
// True when the name resolves in the folder and the file can be opened for reading.
bool fileExists(std::string_view name, Base base = Base::Documents);
// Writes the value as JSON to the name in the documents folder, whole and atomically.
bool saveTable(const json& value, std::string_view name);
// The decoded value of the file, or nothing when missing, unreadable or not JSON.
std::optional<json> loadTable(std::string_view name, Base base = Base::Documents);
// Saves the global session under the setting `session_data_file`.
void saveSession();
// Loads the session at start-up or makes a new one, and stamps `first_run`.
void load_or_create_session();

// ---- analytics -------------------------------------------------------------------------------

// Opens a URL through the device (browser, store).
void open_device_url(const std::string& url);
// A loaded analytics plugin, reached by the names of its calls ("init", "LogEvent", ...).
using PluginCall = std::function<void(const std::string& fn, const json& args)>;
// The analytics plugin of the build, or an empty call when the build lacks it.
PluginCall load_firebase_plugin();
bool init_firebase_analytics();
bool init_google_analytics();
bool init_gameanalytics(const std::string& mode = "");
bool log(const json& event, const std::string& kind = "design");
// Sends an analytics event; false only when category or params is missing (null).
bool logEvent(const json& category, const json& params, const json& extra = nullptr);
bool logScreen(const json& name);

// ---- layout ----------------------------------------------------------------------------------

// y below the top edge of the screen, and below the banner while ads show.
double calcY(double y);
double calcYBottom(double y);
struct Suffix {
  std::string suffix;
  double multiplier = 1;
  double scale = 1;
};
// The image suffix for the device scale (device pixels per content unit).
Suffix getSuffix();
Suffix suffix_for_scale(double device_scale);
double get_safe_offset(const std::string& orientation = "");
double get_left_safe_offset();
double get_right_safe_offset();
double get_safe_width();
double get_safe_origin();
// Content-coordinate bounds of an object.
struct Bounds {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};
bool off_screen(const Bounds& b);
bool off_screen(const engine::DisplayObject& object);
// Takes the device's screen (scale, actual size, origin, safe-area insets) from the stage into
// the utilities and the globals' screen origin.
void read_device_screen();

// ---- error handler ---------------------------------------------------------------------------

// Makes and starts the console when absent, then registers (or with remove, takes off) the
// unhandled-error handler.
void handleErrors(bool remove = false);
// The handler: reports the error; true when it is swallowed.
bool unhandledErrorListener(const json& event);

// ---- loading text and activity indicator -----------------------------------------------------

void show_loading(bool show);
void loading_screen(bool on);

// ---- rate dialog -----------------------------------------------------------------------------

// Shows the rate popup when the rule allows it; true when it showed it.
bool rateDialog();
// The answer handler of the rate popup (index 1: rate, 2: later).
void rate_dialog_answer(const json& event);

// ---- module state ----------------------------------------------------------------------------

struct State {
  PluginCall firebase;        // set once Firebase Analytics is loaded
  PluginCall google;          // set once Google Analytics is started
  PluginCall gameanalytics;   // set once GameAnalytics is started
  int error_budget = 9;
  engine::Handle<engine::Text> loading_img;  // the loading text while it is shown
  bool showRateDialog = false;
  // Installed by the banner policy when it is loaded; callers test it before calling.
  std::function<void(const std::string& kind, const std::string& action,
                     const std::string& overlay_name)>
      check_show_banner;
  // Loads the Firebase plugin (outside the simulator, native builds); empty: none to load.
  std::function<PluginCall()> firebase_loader = load_firebase_plugin;
  // Shows a popup of the popup layer; empty while the layer is not made.
  std::function<void(const std::string& kind, const json& opts,
                     std::function<void(const json&)> callback)>
      show_popup;
  // Opens a URL in the browser or store.
  std::function<void(const std::string& url)> open_url = open_device_url;
  // Device pixels per content unit and safe-area insets (top, left, bottom, right).
  double device_scale = 1;
  double inset_top = 0, inset_left = 0, inset_bottom = 0, inset_right = 0;
  // The screen's actual content size (letterbox margins included).
  double actual_width = 480, actual_height = 320;
  // Put here by the banner-aware positioning when it is loaded: the banner height in content
  // units, and the check that moves an object below the banner (absent until then).
  double banner_drag_offset = 50;
  std::function<void(engine::DisplayObject& obj, double offset_y)> check_object_position;
};
// The utilities' state of the running engine.
State& state();

// ---- developer tools -------------------------------------------------------------------------

std::string formatTime(long long seconds);
long long get_timezone();
json polygon2outline(const json& points);
json outline2polygon(const json& flat);
std::string base64_encode(std::string_view text);
std::string base64_decode(std::string_view text);
bool in_array(const json& value, const json& list);
std::string get_sfx_suffix();
bool testNetworkConnection();
// Shows (or only removes, while the settings `simulateAds` or `showAds` are off) the placeholder
// banner at the top of the screen; plain: a black strip instead of the banner image.
void simulateAds(engine::TouchFn touch_listener = {}, bool plain = false);
void removeSimulateAds();
engine::Handle<engine::DisplayObject> simulated_ad();
// A coordinate grid over the screen (steps of 20 when 0).
void grid(double x_step = 20, double y_step = 20);
// The 480 x 320 safe design area as a blue outline.
void safe_frame();
// Builds, prints and gives the memory line; a prefix goes in front.
std::string memUsage(const std::string& prefix = "");
// Prints memUsage every frame, or stops that.
void monitorMem(bool stop = false);
// Shows (or hides) the memory bar at the top of the screen, renewed every frame.
void displayMemUsage(bool hide = false);
bool mem_running();
// A nearly invisible strip at the top: each touch saves a picture in the documents folder
// (1: the screen, 2: the current scene, 3: the whole stage).
void screenshotButton(int mode = 1);
// Debug builds: makes the object draggable with a coordinate read-out; false otherwise.
bool show_coords(const std::shared_ptr<engine::DisplayObject>& object, double x_offset = 0,
                 double y_offset = 0);
// One line through the points of a flat list x1, y1, x2, y2 ...
std::shared_ptr<engine::Line> draw_outline(const json& flat);
struct PolygonRecorder {
  engine::Handle<engine::Group> group;
  std::array<double, 3> color{1, 0, 0};
  bool terminal = false;
  std::string filename;  // the points are saved as filename + ".json" after every tap
};
// Records a polygon from taps on the whole screen.
void create_polygon(const PolygonRecorder& opts);
// Shortens a text to the width one character at a time, keeping its left edge, centre or right
// edge in place, and appends the suffix when it dropped any.
void trim_new_text(engine::Text& text, double width, const std::string& suffix = "",
                   const std::string& align = "left");
void print_timers();
void list_timers();
// Splits a skeletal-animation document (read from the resource folder) into one file per
// animation in the documents folder, with the lists of names and events.
void skeleton_export_animations(const std::string& source, const std::string& skeleton_file = "",
                                const std::string& prefix = "");
// The same from a loaded document, writing into the documents folder.
void export_animations(json doc, const std::string& skeleton_file, const std::string& prefix);

}  // namespace runtime::utils
