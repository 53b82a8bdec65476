/*
 * Answers what the app asks of its device: identity and system values, opening URLs, system UI
 * flags, memory figures, pictures and mail. What was asked or set is kept in a State obtained from
 * the running engine, while startup_info is process-wide and supplies the Info that a new State
 * begins with. Work that needs a renderer goes through PictureHooks, and a missing hook gives no
 * result rather than an error. Requests that can be refused return false, an empty optional or an
 * error text, and many of them also log the reason. URLs and mails are recorded in State, so
 * callers can read back what was requested.
 */
#include "engine/device/device.h"

#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <thread>

#include "engine/app/desktop.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/display/stage.h"
#include "engine/files/files.h"

extern char** environ;

namespace engine::device {
namespace {

// What the app asked of the device in this engine's life.
struct State {
  // Copied when the State is created; later changes to startup_info alone do not reach it.
  Info info = startup_info();
  // When set, it receives each permitted URL in place of xdg-open.
  std::function<bool(const std::string&)> launcher;
  // Permitted URLs in order of request, including those whose launch then failed.
  std::vector<std::string> opened;
  std::string system_ui = "default";
  bool status_bar_hidden = false;
  bool exit_requested = false;
  bool activity_indicator = false;
  PictureHooks pictures;
  std::vector<Mail> mails;
  // Last number tried for a picture's name.
  int picture_count = 0;
};

State& state() { return engine().service<State>(); }

std::string lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values, which a plain char above 0x7F can be, hence the cast
  // to unsigned char.
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Starts xdg-open with the URL as its one argument: no shell ever reads the URL.
bool launch_with_xdg_open(const std::string& url) {
  pid_t pid = 0;
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  // posix_spawnp returns the error number itself instead of setting errno, so anything but 0 is a
  // failure to start.
  int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv),
                        environ);
  if (rc != 0) {
    log_line("open_url: cannot start xdg-open");
    return false;
  }
  // Reap it in the background so no zombie is left; its outcome is the desktop's business.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

bool parse_double(std::string_view v, double& out) {
  auto r = std::from_chars(v.data(), v.data() + v.size(), out);
  // Requiring the parse to end at the last character rejects trailing text: "2x" fails although
  // its start is a number.
  return r.ec == std::errc() && r.ptr == v.data() + v.size();
}

bool parse_int(std::string_view v, int& out) {
  auto r = std::from_chars(v.data(), v.data() + v.size(), out);
  return r.ec == std::errc() && r.ptr == v.data() + v.size();
}

// Sets one option on i and returns an empty string, or an error text. Each branch checks the value
// before it writes, so a rejected option leaves i as it was.
std::string apply_to(Info& i, std::string_view name, std::string_view value) {
  if (name == "--platform") {
    static const std::pair<const char*, const char*> names[] = {
        {"android", "Android"}, {"ios", "iPhone OS"}, {"winphone", "WinPhone"},
        {"macos", "Mac OS X"}};
    for (auto& [k, v] : names)
      if (lower(value) == k) {
        i.platform = k;
        i.platform_name = v;
        // An API level means something on Android only. Order counts here: --api-level given
        // before --platform ios is wiped, given after it is kept.
        if (i.platform != "android") i.android_api = 0;
        return {};
      }
    return "--platform: one of android, ios, winphone, macos";
  }
  if (name == "--environment") {
    if (value != "device" && value != "simulator") return "--environment: device or simulator";
    i.environment = std::string(value);
    return {};
  }
  if (name == "--api-level") {
    int n = 0;
    if (!parse_int(value, n) || n < 0) return "--api-level: a whole number";
    i.android_api = n;
    return {};
  }
  if (name == "--device-scale") {
    double s = 0;
    if (!parse_double(value, s) || s <= 0) return "--device-scale: a number above 0";
    i.device_scale = s;
    // The inverse of the device scale, so the two must change together: a scale of 2 gives 0.5.
    i.content_scale_x = i.content_scale_y = 1.0 / s;
    return {};
  }
  if (name == "--safe-area") {
    double v[4];
    std::string_view rest = value;
    // Takes one number per round up to the next comma. The first three must be followed by a
    // comma, so "1,2,3" fails at the third, and a fifth number is still in rest after the loop and
    // is refused there.
    for (int k = 0; k < 4; ++k) {
      auto comma = rest.find(',');
      std::string_view part = rest.substr(0, comma);
      if (!parse_double(part, v[k]) || (k < 3 && comma == std::string_view::npos))
        return "--safe-area: four numbers top,left,bottom,right";
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    if (!rest.empty()) return "--safe-area: four numbers top,left,bottom,right";
    // Written only once all four numbers have parsed.
    i.safe_area = {v[0], v[1], v[2], v[3]};
    return {};
  }
  if (name == "--app-version") {
    i.app_version = std::string(value);
    return {};
  }
  if (name == "--build-number") {
    i.build_number = std::string(value);
    return {};
  }
  if (name == "--bundle-id") {
    i.bundle_id = std::string(value);
    return {};
  }
  return "unknown option";
}

// Encodes three bytes as four characters and pads a short last group with "=": the single byte "M"
// becomes "TQ==".
std::string base64(const std::string& data) {
  static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  int line = 0;
  while (i < data.size()) {
    // The cast to unsigned char keeps a byte above 0x7F from being sign-extended over the other
    // bits of the group.
    uint32_t n = static_cast<unsigned char>(data[i]) << 16;
    size_t have = data.size() - i;
    if (have > 1) n |= static_cast<unsigned char>(data[i + 1]) << 8;
    if (have > 2) n |= static_cast<unsigned char>(data[i + 2]);
    out.push_back(t[(n >> 18) & 63]);
    out.push_back(t[(n >> 12) & 63]);
    out.push_back(have > 1 ? t[(n >> 6) & 63] : '=');
    out.push_back(have > 2 ? t[n & 63] : '=');
    i += 3;
    // 19 groups of 4 characters make 76, the longest encoded line that MIME allows.
    if (++line == 19) {  // 76 characters a line
      out += "\r\n";
      line = 0;
    }
  }
  return out;
}

// Header values come from the game's texts: a line break would start another header.
std::string one_line(std::string s) {
  // Replaces instead of removing, so the words on both sides stay apart.
  for (auto& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  return s;
}

}  // namespace

Info& startup_info() {
  static Info i;
  return i;
}

Info& info() { return state().info; }

bool is_simulator() { return info().environment == "simulator"; }

const std::vector<Option>& options() {
  static const std::vector<Option> list = {
      {"--platform", "android|ios|winphone|macos", "the platform the app runs as (android)"},
      {"--environment", "device|simulator", "a device or the simulator (device)"},
      {"--api-level", "N", "Android API level (30)"},
      {"--device-scale", "S", "device pixels per content unit (2)"},
      {"--safe-area", "T,L,B,R", "safe-area insets in content units (0,0,0,0)"},
      {"--app-version", "TEXT", "the app's version string"},
      {"--build-number", "TEXT", "the app's build number"},
      {"--bundle-id", "TEXT", "the app's bundle id"},
  };
  return list;
}

std::string apply_option(std::string_view name, std::string_view value) {
  // Tries the option on a copy first, so an error changes neither the startup values nor the
  // running engine's.
  Info probe = startup_info();
  std::string err = apply_to(probe, name, value);
  if (!err.empty()) return err;
  startup_info() = probe;
  // The result can be ignored: acceptance depends on name and value alone, and the same pair has
  // just passed.
  apply_to(info(), name, value);
  return {};
}

// ---- system information ----------------------------------------------------------------------

namespace {

std::string number_text(double v) {
  char buf[32];
  // %g drops trailing zeros, so 320.0 is written as "320" and 3.375 stays as it is.
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Android's name of a density bucket, from its dots per inch.
std::string density_name(double dpi) {
  if (dpi < 140) return "ldpi";
  if (dpi < 200) return "mdpi";
  if (dpi < 280) return "hdpi";
  if (dpi < 400) return "xhdpi";
  if (dpi < 560) return "xxhdpi";
  return "xxxhdpi";
}

std::string uname_field(bool machine) {
  struct utsname u {};
  if (uname(&u) != 0) return "unknown";
  return machine ? u.machine : u.nodename;
}

}  // namespace

// Looks the item up by its exact name. Platform-specific names are matched only while the app runs
// as that platform, so an android item asked for on ios ends as nothing, just like an unknown
// name.
std::optional<std::string> system_info(std::string_view item) {
  const Info& i = info();
  const bool android = i.platform == "android", ios = i.platform == "ios";
  // Dots per inch of a phone screen of this scale (160 per device pixel per content unit).
  const double dpi = std::round(i.device_scale * 160);
  const Screen& scr = engine::screen();
  const PictureHooks& hooks = state().pictures;
  if (android) {
    if (item == "androidAppVersionCode") return i.build_number;
    if (item == "androidAppPackageName") return i.bundle_id;
    if (item == "androidDisplayApproximateDpi") return number_text(dpi);
    if (item == "androidDisplayDensityName") return density_name(dpi);
    if (item == "androidDisplayWidthInInches") return number_text(scr.window_width / dpi);
    if (item == "androidDisplayHeightInInches") return number_text(scr.window_height / dpi);
    if (item == "androidDisplayXDpi" || item == "androidDisplayYDpi") return number_text(dpi);
  }
  if (ios) {
    if (item == "iosAdvertisingIdentifier" || item == "iosIdentifierForVendor")
      return "00000000-0000-0000-0000-000000000000";
    if (item == "iosAdvertisingTrackingEnabled") return "false";
  }
  if (item == "appName") return i.app_name;
  if (item == "appVersionString") return i.app_version;
  if (item == "architectureInfo") return uname_field(true);
  if (item == "build" || item == "version") return i.engine_build;
  if (item == "deviceID") return i.device_id;
  if (item == "environment") return i.environment;
  if (item == "model") return i.model;
  if (item == "name") return uname_field(false);
  if (item == "platformName") return i.platform_name;
  if (item == "platformVersion") return i.platform_version;
  if (item == "targetAppStore") return android ? "google" : ios ? "apple" : "none";
  if (item == "textureMemoryUsed") return number_text(std::round(memory().texture_kb * 1024));
  // Without a hook the item falls through to the end and gives nothing, rather than a made-up
  // size.
  if (item == "maxTextureSize" && hooks.max_texture_size)
    return std::to_string(hooks.max_texture_size());
  if (item == "maxTextureUnits" && hooks.max_texture_units)
    return std::to_string(hooks.max_texture_units());
  return std::nullopt;
}

// ---- open URL --------------------------------------------------------------------------------

bool url_allowed(std::string_view url) {
  // Read as unsigned, bytes of non-ASCII text are above 0x7F and pass; as signed values they would
  // be negative and count as control characters.
  for (unsigned char c : url)
    if (c < 0x21 || c == 0x7F) return false;  // control characters and spaces
  auto colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme = lower(url.substr(0, colon));
  std::string_view rest = url.substr(colon + 1);
  if (scheme == "mailto") return !rest.empty();
  if (scheme == "http" || scheme == "https" || scheme == "market" || scheme == "itms-apps")
    return rest.starts_with("//") && rest.size() > 2;
  return false;
}

bool open_url(const std::string& url) {
  if (!url_allowed(url)) {
    log_line("open_url: refused " + url);
    return false;
  }
  State& s = state();
  // Recorded before any launch, so opened_urls shows the request whatever the launcher returns;
  // refused URLs never get here.
  s.opened.push_back(url);
  if (s.launcher) return s.launcher(url);
  // Under a manual clock the request counts as done without starting a program.
  if (engine().manual_clock()) return true;
  return launch_with_xdg_open(url);
}

void set_url_launcher(std::function<bool(const std::string& url)> fn) {
  // An empty function brings back the default handling in open_url.
  state().launcher = std::move(fn);
}

const std::vector<std::string>& opened_urls() { return state().opened; }

// ---- system UI, exit, activity indicator -----------------------------------------------------

void set_system_ui(const std::string& mode) { state().system_ui = mode; }
const std::string& system_ui() { return state().system_ui; }
void set_status_bar_hidden(bool hidden) { state().status_bar_hidden = hidden; }
bool status_bar_hidden() { return state().status_bar_hidden; }

void request_exit() {
  // The flag is set even when there is no app, so exit_requested still reports the request.
  state().exit_requested = true;
  if (auto* app = app::current_app()) app->request_exit();
}
bool exit_requested() { return state().exit_requested; }

void set_activity_indicator(bool shown) { state().activity_indicator = shown; }
bool activity_indicator_shown() { return state().activity_indicator; }

// ---- memory ----------------------------------------------------------------------------------

Memory memory() {
  Memory m;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    long size = 0, resident = 0;
    // The second field of statm counts resident pages, not bytes: 5000 pages of 4096 bytes make
    // 20000 kB. If the file cannot be opened or parsed, process_kb keeps its initial value.
    if (std::fscanf(f, "%ld %ld", &size, &resident) == 2)
      m.process_kb = static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
                     1024.0;
    std::fclose(f);
  }
  if (state().pictures.texture_kb) m.texture_kb = state().pictures.texture_kb();
  return m;
}

// ---- pictures --------------------------------------------------------------------------------

void set_picture_hooks(PictureHooks hooks) { state().pictures = std::move(hooks); }

std::optional<fs::path> capture_screen() {
  State& s = state();
  if (!s.pictures.capture_screen) {
    log_line("capture_screen: no renderer");
    return std::nullopt;
  }
  fs::path dir = files::documents_dir() / "pictures";
  if (!files::make_dir(dir)) return std::nullopt;
  fs::path file;
  do {
    // The counter begins at 0 with each State, so it steps past names that already exist on disk
    // instead of overwriting them.
    file = dir / ("Picture " + std::to_string(++s.picture_count) + ".png");
  } while (files::exists(file));
  if (!s.pictures.capture_screen(file)) return std::nullopt;
  return file;
}

std::optional<fs::path> save_object(const std::any& object, std::string_view name) {
  State& s = state();
  auto file = files::path_in(files::Base::Temporary, name);
  // Both checks must pass before the name is used: path_in has to yield a path and is_safe_name
  // has to accept the name.
  if (!file || !files::is_safe_name(name)) {
    log_line("save_object: bad file name " + std::string(name));
    return std::nullopt;
  }
  if (!s.pictures.save_object) {
    log_line("save_object: no renderer");
    return std::nullopt;
  }
  files::make_dir(file->parent_path());
  if (!s.pictures.save_object(object, *file)) return std::nullopt;
  return file;
}

// ---- mail ------------------------------------------------------------------------------------

std::optional<fs::path> compose_mail(const Mail& mail) {
  State& s = state();
  std::string boundary = "mivoka-mail-boundary";
  std::string to;
  for (auto& a : mail.to) to += (to.empty() ? "" : ", ") + one_line(a);
  // The empty line after each header block is required: it separates headers from content, once
  // for the whole message and again inside each part.
  std::string msg = "To: " + to + "\r\nSubject: " + one_line(mail.subject) +
                    "\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"" +
                    boundary + "\"\r\n\r\n--" + boundary +
                    "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + mail.body + "\r\n";
  if (!mail.attachment.empty()) {
    auto data = files::read_file(mail.attachment);
    if (!data) {
      log_line("compose_mail: cannot read the attachment " + mail.attachment.string());
      return std::nullopt;
    }
    std::string fname = one_line(mail.attachment.filename().string());
    // A double quote would end the quoted filename parameter early.
    for (auto& c : fname)
      if (c == '"') c = '_';
    msg += "--" + boundary + "\r\nContent-Type: application/octet-stream\r\n" +
           "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"" +
           fname + "\"\r\n\r\n" + base64(*data) + "\r\n";
  }
  // The two dashes after the boundary mark the end of the last part.
  msg += "--" + boundary + "--\r\n";
  fs::path dir = files::documents_dir() / "mail";
  if (!files::make_dir(dir)) return std::nullopt;
  fs::path file;
  // Starts from the number of mails composed so far; the loop then skips names already taken.
  int n = static_cast<int>(s.mails.size());
  do {
    file = dir / ("mail-" + std::to_string(++n) + ".eml");
  } while (files::exists(file));
  if (!files::write_file(file, msg)) return std::nullopt;
  // Recorded only after the write succeeded, so composed_mails lists only mails that reached a
  // file.
  s.mails.push_back(mail);
  return file;
}

const std::vector<Mail>& composed_mails() { return state().mails; }

}  // namespace engine::device
