/*
 * Supplies the runtime's shared helpers: text and debug output, JSON table files, the session
 * record, analytics forwarding, screen layout figures, the error handler and the loading text.
 * Most of them meet in two shared places, the State service reached through state() and the
 * globals(). read_device_screen() fills in the screen figures that the layout helpers read, so it
 * has to run before their results mean anything for the device. Analytics calls go through
 * function slots in State, and an empty slot makes a send a quiet no-op. The error handler joins
 * these parts, passing each error to logEvent() and, in debug mode, to the console.
 */
#include "runtime/utils.h"

#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/device/device.h"
#include "engine/plugins/plugins.h"
#include "runtime/console.h"
#include "runtime/globals.h"
#include "runtime/start.h"

namespace runtime::utils {

State& state() { return engine::engine().service<State>(); }

// ---- text forms and debug output -------------------------------------------------------------

std::string text_form(const json& v) {
  switch (v.type()) {
    case json::value_t::string:
      return v.get<std::string>();
    case json::value_t::boolean:
      return v.get<bool>() ? "true" : "false";
    case json::value_t::null:
    case json::value_t::discarded:
      return "nil";
    case json::value_t::number_integer:
      return std::to_string(v.get<long long>());
    case json::value_t::number_unsigned:
      return std::to_string(v.get<unsigned long long>());
    case json::value_t::number_float: {
      double d = v.get<double>();
      char buf[64];
      // Fourteen significant digits hide binary rounding and drop a trailing ".0": 0.1 + 0.2 gives
      // "0.3" and 2.0 gives "2".
      std::snprintf(buf, sizeof buf, "%.14g", d);
      return buf;
    }
    default: {
      char buf[48];
      // Objects and arrays are shown by the address of their json node, not their content, so this
      // text identifies a value within one run and is no use as a stable key.
      std::snprintf(buf, sizeof buf, "table: %p", static_cast<const void*>(&v));
      return buf;
    }
  }
}

long long epoch_now() {
  return static_cast<long long>(std::floor(engine::engine().epoch_seconds()));
}

void debug_line(std::string_view tag, std::string_view message) {
  if (!setting_true("debug")) return;
  engine::log_line(std::string(tag) + " (" + std::to_string(epoch_now()) + "): " +
                   std::string(message));
}

// Gated by the "print_debug" setting, separate from the "debug" setting that governs debug_line()
// and print_r().
void print_debug_list(std::string_view tag, const std::vector<json>& args) {
  if (!setting_true("print_debug")) return;
  std::string line = std::string(tag) + " (" + std::to_string(epoch_now()) + "): ";
  for (auto& a : args) line += " " + text_form(a);
  engine::log_line(line);
}

namespace {
// A prefix counts as given when it is passed on from an outer level, even an empty one.
void dump(const json& value, const std::string* prefix, int max_depth, int level,
          std::unordered_set<const json*>& printed) {
  // A null prefix means the outermost level with no indent. Nested calls pass the address of this
  // string, so level two gets 4 spaces even though the outer indent is empty, and level three gets
  // 8. A caller's own prefix is repeated on every line in the same way.
  std::string indent = prefix ? *prefix + "    " : std::string();
  if (!value.is_structured()) {
    engine::log_line(indent + text_form(value));
    return;
  }
  auto line_for = [&](const std::string& key, const json& v) {
    std::string head = indent + "[" + key + "] => ";
    // A max_depth of 0 or less means no limit. With max_depth 1 only the top entries are listed,
    // and nested values fall through to the last line as a bare "table:" address.
    if (v.is_structured() && (max_depth <= 0 || level < max_depth)) {
      if (printed.count(&v)) {
        engine::log_line(head + "ALREADY PRINTED " + text_form(v));
        return;
      }
      printed.insert(&v);
      engine::log_line(head + text_form(v) + " {");
      dump(v, &indent, max_depth, level + 1, printed);
      engine::log_line(indent + "}");
      return;
    }
    engine::log_line(head + text_form(v));
  };
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) line_for(it.key(), it.value());
  } else {
    // Lists count from 1, as their readers do.
    for (size_t i = 0; i < value.size(); ++i) line_for(std::to_string(i + 1), value[i]);
  }
}
}  // namespace

void print_r(const json& value, const std::string& prefix, int max_depth) {
  if (!setting_true("debug")) return;
  std::unordered_set<const json*> printed;
  dump(value, prefix.empty() ? nullptr : &prefix, max_depth, 1, printed);
}

// A json value owns its children, so returning by value makes a deep copy that can be changed
// without touching the source.
json copy_table(const json& value) { return value; }

// Maps 0-255 channels to 0-1, the fourth included. Missing or non-numeric entries stay 1, so [255,
// 0, 51] gives 1, 0, 0.2, 1, and anything but an array gives opaque white. Values are not clamped.
std::array<double, 4> rgb2unit(const json& rgb) {
  std::array<double, 4> c{1, 1, 1, 1};
  if (!rgb.is_array()) return c;
  for (size_t i = 0; i < 4 && i < rgb.size(); ++i)
    if (rgb[i].is_number()) c[i] = rgb[i].get<double>() / 255.0;
  return c;
}

std::array<double, 4> rgb2lua(const json& rgb, bool /*table_flag*/) { return rgb2unit(rgb); }

std::string utf8_cut(std::string_view text, size_t max_bytes) {
  if (text.size() <= max_bytes) return std::string(text);
  // text[end] is the first byte left out, and it exists because the text is longer than max_bytes.
  // For "aé" (3 bytes) cut at 2, that byte is a continuation byte, so the cut moves back to 1 and
  // leaves "a".
  size_t end = max_bytes;
  // Step back over continuation bytes so the cut lands before a character's lead byte.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

// ---- table files -----------------------------------------------------------------------------

bool fileExists(std::string_view name, Base base) {
  auto p = engine::files::path_in(base, name);
  if (!p) return false;
  // The error_code overload reports file system failures as false instead of throwing; the fopen
  // below then proves that the file can be opened for reading too.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(*p, ec)) return false;
  std::FILE* f = std::fopen(p->c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// Writes go to Documents whatever the table, while loadTable() can read from another base.
bool saveTable(const json& value, std::string_view name) {
  auto p = engine::files::path_in(Base::Documents, name);
  if (!p) return false;
  return engine::files::write_json(*p, value);
}

std::optional<json> loadTable(std::string_view name, Base base) {
  auto p = engine::files::path_in(base, name);
  if (!p) return std::nullopt;
  return engine::files::read_json(*p);
}

void saveSession() {
  // The key and fallback name must match those in load_or_create_session(), or the record would be
  // saved in one file and looked for in another.
  const std::string name = setting<std::string>("session_data_file", "session.dat");
  const bool ok = saveTable(globals().session, name);
  print_debug("UTILS", "saveSession:", name, ok);
}

// Leaves globals().session as an object in every case. A file that is absent, unreadable or holds
// something other than an object leads to the default record, which is saved at once under the
// same name.
void load_or_create_session() {
  auto& g = globals();
  const std::string name = setting<std::string>("session_data_file", "session.dat");
  std::optional<json> loaded;
  if (fileExists(name)) loaded = loadTable(name);
  // Older writers stored an empty record as an empty list.
  if (loaded && loaded->is_array() && loaded->empty()) loaded = json::object();
  if (loaded && loaded->is_object()) {
    g.session = std::move(*loaded);
    // Dropped from memory on each load; the file itself loses the key at the next save.
    g.session.erase("last_bad_boy_time");
  } else {
    // Each item is a pair that starts with a string, so the json initializer builds an object
    // rather than an array.
    g.session = {{"music", true},
                 {"sound", true},
                 {"notifications", setting<bool>("push_notifications", false)}};
    saveSession();
  }
  // Stamped once and then kept across launches. A null counts as missing, and contains() is tested
  // first so that the lookup does not insert a key.
  if (!g.session.contains("first_run") || g.session["first_run"].is_null()) {
    g.session["first_run"] = epoch_now();
    saveSession();
  }
  print_r(g.session);
}

// ---- analytics -------------------------------------------------------------------------------

PluginCall load_firebase_plugin() {
  auto plugin = engine::plugins::require(engine::plugins::kAnalytics);
  // An empty function stands for "no plugin"; callers test the slot before calling it.
  if (!plugin) return {};
  return [plugin](const std::string& fn, const json& args) { plugin.call(fn, args); };
}

// The result says whether the service is switched on in the settings, not whether a plugin was
// loaded. The !s.firebase test keeps a repeated call from loading and initialising it twice.
bool init_firebase_analytics() {
  if (!setting_true("google_firebase")) return false;
  auto& s = state();
  const bool simulator = start_state().options.env.simulator;
  if (!simulator && setting_true("nativeBuild") && s.firebase_loader && !s.firebase) {
    s.firebase = s.firebase_loader();
    if (s.firebase) {
      s.firebase("init", json::array());
      s.firebase("SetDebugMode", json::array({setting_true("debug")}));
    }
  }
  return true;
}

bool init_google_analytics() {
  if (!setting<bool>("showAds", false)) return false;
  std::string id = setting<std::string>("gaId", "");
  if (id.empty() || !setting_true("google_analytics")) return false;
  // No Google Analytics plugin is carried by any build; the start is a no-op beyond the checks.
  return true;
}

bool init_gameanalytics(const std::string&) {
  std::string game = setting<std::string>("gameanalytics_game_key", "");
  std::string secret = setting<std::string>("gameanalytics_secret_key", "");
  if (game.empty() || secret.empty()) return false;
  return true;
}

bool log(const json& event, const std::string& kind) {
  auto& s = state();
  // False here means nothing was sent: either the slot is empty or the event lacks the "event_id"
  // key.
  if (!s.gameanalytics) return false;
  if (!event.is_object() || !event.contains("event_id")) return false;
  s.gameanalytics("addEvent", json::array({kind, event}));
  return true;
}

namespace {
// Swaps each newline for a space, which keeps the byte length unchanged.
std::string one_line(std::string t) {
  for (auto& c : t)
    if (c == '\n') c = ' ';
  return t;
}
}  // namespace

// False is returned only for a null category or null params. True does not promise a send: it also
// covers an empty firebase slot and params that are not an object.
bool logEvent(const json& category, const json& params, const json& extra) {
  if (category.is_null() || params.is_null()) return false;
  const std::string cat = text_form(category);
  if (setting_true("debug")) {
    print_debug("UTILS", "logEvent:", cat, params, extra);
    if (params.is_object()) print_r(params, "## logEvent: " + cat);
  }
  auto& s = state();
  if (!s.firebase) return true;
  // Errors take a separate path because their params are plain text, as unhandledErrorListener()
  // passes them; the object check below would drop them.
  if (cat == "errors") {
    std::string text = text_form(params);
    if (!extra.is_null()) text += " " + text_form(extra);
    s.firebase("LogError", json::array({text}));
    return true;
  }
  if (!params.is_object()) return true;
  json out = json::object();
  bool typed = false;
  for (auto it = params.begin(); it != params.end(); ++it) {
    // Keys are limited to 40 bytes and text values to 100. Two keys that agree in their first 40
    // bytes become one, and the later value wins.
    std::string key = utf8_cut(one_line(it.key()), 40);
    const json& v = it.value();
    if (v.is_boolean() || v.is_number()) {
      out[key] = v;
    } else if (v.is_object() && v.contains("value") && v.contains("kind")) {
      out[key] = v;
      // A single value/kind object switches the whole event to the typed call, with its plain
      // entries sent alongside. Without one, {"level": 3, "note": "a\nb"} goes out through
      // LogEvent with level 3 and note "a b".
      typed = true;
    } else {
      out[key] = utf8_cut(one_line(text_form(v)), 100);
    }
  }
  if (setting_true("debug")) print_r(out, "logEvent: " + cat);
  s.firebase(typed ? "LogEvent_typed" : "LogEvent", json::array({cat, out}));
  return true;
}

bool logScreen(const json& name) {
  if (name.is_null()) return false;
  auto& s = state();
  if (s.google) s.google("logScreenName", json::array({text_form(name)}));
  if (s.firebase) s.firebase("logScreen", json::array({text_form(name)}));
  return true;
}

// ---- layout ----------------------------------------------------------------------------------

double calcY(double y) {
  // The origin is negative when the visible area reaches above the design area. With an origin of
  // -20, y = 10 gives -10, or 40 once an ads offset of 50 is added.
  double v = y + globals().screenOriginY;
  if (setting<bool>("showAds", false)) v += setting<double>("ads_offset", 50);
  return v;
}

// Mirrors the shift for items tied to the bottom edge: with an origin of -20, y = 310 gives 330.
// The ads offset plays no part here.
double calcYBottom(double y) { return y - globals().screenOriginY; }

Suffix suffix_for_scale(double device_scale) {
  Suffix s;
  // Rounding to ten decimals keeps float noise from missing the threshold: 1.74999999999 becomes
  // 1.75 and still gets "-hd".
  s.scale = std::round(device_scale * 1e10) / 1e10;
  if (s.scale >= 1.75) {
    s.suffix = "-hd";
    s.multiplier = 0.5;
  }
  return s;
}

Suffix getSuffix() { return suffix_for_scale(state().device_scale); }

// Takes the larger inset of the two opposite sides, so content stays centred when only one side
// has a cutout. Negative insets count as 0.
double get_safe_offset(const std::string& orientation) {
  auto& s = state();
  if (orientation == "portrait") return std::max({0.0, s.inset_top, s.inset_bottom});
  return std::max({0.0, s.inset_left, s.inset_right});
}

double get_left_safe_offset() { return std::max(0.0, state().inset_left); }
double get_right_safe_offset() { return std::max(0.0, state().inset_right); }
// The offset comes off both sides: a width of 568 with an offset of 44 leaves 480.
double get_safe_width() { return state().actual_width - 2 * get_safe_offset(); }
double get_safe_origin() { return globals().screenOriginX + get_safe_offset(); }

bool off_screen(const Bounds& b) {
  auto& g = globals();
  // The design area, assumed to overflow equally on opposite sides. With screenOriginX at -44 the
  // visible range is -44 to 524; bounds that just touch an edge still count as on screen.
  const double cw = 480, ch = 320;
  return b.xMax < g.screenOriginX || b.yMax < g.screenOriginY || b.xMin > cw - g.screenOriginX ||
         b.yMin > ch - g.screenOriginY;
}

bool off_screen(const engine::DisplayObject& object) {
  auto b = object.content_bounds();
  return off_screen(Bounds{b.x_min, b.y_min, b.x_max, b.y_max});
}

// Takes a snapshot, so the layout helpers keep the old figures after a screen change until this
// runs again. The origin goes to globals(), the rest to State.
void read_device_screen() {
  const auto& sc = engine::screen();
  auto& s = state();
  s.device_scale = sc.scale;
  s.actual_width = sc.actual_content_width;
  s.actual_height = sc.actual_content_height;
  s.inset_left = sc.safe_left;
  s.inset_top = sc.safe_top;
  s.inset_right = sc.safe_right;
  s.inset_bottom = sc.safe_bottom;
  globals().screenOriginX = sc.origin_x;
  globals().screenOriginY = sc.origin_y;
}

// ---- error handler ---------------------------------------------------------------------------

void handleErrors(bool remove) {
  if (!console::running_or_made()) console::start({{"font_size", 6}});
  if (remove) {
    engine::set_error_handler(nullptr);
    return;
  }
  engine::set_error_handler([](std::string_view label, std::string_view message) {
    // The handler's label takes the place of the stack trace in the event.
    bool swallowed = unhandledErrorListener(
        {{"errorMessage", std::string(message)}, {"stackTrace", std::string(label)}});
    // Left to the platform: the engine's own report of an error, and the app goes on.
    if (!swallowed)
      engine::log_line("ERROR [" + std::string(label) + "]: " + std::string(message));
  });
}

// Returns true when the error is dealt with, and false to have the handler log it through the
// engine. Outside debug mode it reports to analytics and returns true without touching the
// console.
bool unhandledErrorListener(const json& event) {
  // value() throws on anything but an object, hence the check before it.
  std::string message = event.is_object() ? text_form(event.value("errorMessage", json(""))) : "";
  std::string trace = event.is_object() ? text_form(event.value("stackTrace", json(""))) : "";
  logEvent("errors", "errorMessage: " + message, "stackTrace: " + trace);
  if (!setting_true("debug")) return true;
  auto& s = state();
  const json red = {1, 0, 0};
  console::print("-- RUNTIME ERROR ( " + std::to_string(s.error_budget) + " ) " +
                     std::string(43, '-'),
                 red);
  console::print(message, red);
  console::print(trace, red);
  console::print(std::string(63, '-'), red);
  // The budget limits how many errors are swallowed in debug mode. Starting from 2, the errors
  // numbered 2, 1 and 0 return true; from -1 on each is still printed but returns false.
  if (s.error_budget >= 0) {
    --s.error_budget;
    return true;
  }
  return false;
}

// ---- loading text ----------------------------------------------------------------------------

void show_loading(bool show) {
  auto& s = state();
  // The old text is removed before anything else, so repeated calls with true never stack two
  // texts, and a call with false is harmless when none is shown.
  if (auto shown = s.loading_img.get()) shown->remove_self();
  s.loading_img.reset();
  if (!show) return;
  engine::TextStyle st;
  st.font = "FredokaOne-Regular";
  st.size = 22;
  // 240, 160 is the centre of the 480 by 320 design area.
  s.loading_img = engine::display::new_text(nullptr, "Loading...", 240, 160, st);
}

void loading_screen(bool on) { engine::device::set_activity_indicator(on); }

void open_device_url(const std::string& url) { engine::device::open_url(url); }

}  // namespace runtime::utils
