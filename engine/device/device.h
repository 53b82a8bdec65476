#pragma once
// What the app asks of the device: who it is (platform, environment, versions, scales, safe
// area), opening a URL, the system UI, exit, the activity indicator, memory figures, pictures of
// the screen or of a display object, and the mail composer. On desktop each is either done for
// real (xdg-open, files) or recorded, so tests can read what the app asked for.
#include <any>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::device {

namespace fs = std::filesystem;

struct Insets {
  double top = 0, left = 0, bottom = 0, right = 0;
};

// The device as the app sees it. Every field is settable: by tests, and by the command line.
struct Info {
  std::string platform = "android";        // short name: "android", "ios", "winphone", "macos"
  std::string platform_name = "Android";   // "Android", "iPhone OS", "WinPhone", "Mac OS X"
  std::string environment = "device";      // "device" or "simulator"
  int android_api = 30;                    // 0 off Android
  std::string app_version = "1.43";
  std::string build_number = "1";
  std::string engine_build = "2026.1";
  std::string bundle_id = "com.mivoka.quintaro";
  std::string model = "desktop";
  std::string app_name = "Quintaro";       // the installed app's name
  std::string platform_version = "11";     // the system's version
  std::string device_id = "0000000000000000";
  double device_scale = 2.0;               // device pixels per content unit
  double content_scale_x = 0.5;            // content units per device pixel
  double content_scale_y = 0.5;
  Insets safe_area;                        // in content units
};

// The running engine's device (a copy of the start-up info, made on first use).
Info& info();
// What every new engine starts from; the command line writes here before the engine starts.
Info& startup_info();
bool is_simulator();

// One command-line option of the device.
struct Option {
  const char* name;  // "--platform"
  const char* arg;   // "android|ios|winphone|macos"
  const char* help;
};
const std::vector<Option>& options();
// Applies one option (name without "=value") to the start-up info and the running one.
// Returns an error text, empty when applied; "unknown option" when the name is not ours.
std::string apply_option(std::string_view name, std::string_view value);

// ---- system information ----------------------------------------------------------------------

// What the platform reports for one item of its system information ("model", "platformName",
// "maxTextureSize", "androidDisplayXDpi", ...); nothing for an item it does not know, or one that
// belongs to another platform.
std::optional<std::string> system_info(std::string_view item);

// ---- open URL --------------------------------------------------------------------------------

// True for the schemes the app may open: http, https, mailto, market, itms-apps.
bool url_allowed(std::string_view url);
// Opens url in the browser, mail program or store. Refused (false, one debug line) for other
// schemes or text with control characters. The desktop app starts xdg-open without a shell;
// on the manual clock (tests, headless runs) the call is only recorded.
bool open_url(const std::string& url);
// Replaces how an allowed URL is opened (tests); empty restores the default.
void set_url_launcher(std::function<bool(const std::string& url)> fn);
// The URLs the app opened (allowed ones), oldest first.
const std::vector<std::string>& opened_urls();

// ---- system UI, exit, activity indicator -----------------------------------------------------

// Android's system UI visibility ("immersiveSticky", "default", ...): recorded on desktop.
void set_system_ui(const std::string& mode);
const std::string& system_ui();
// The status bar: recorded on desktop.
void set_status_bar_hidden(bool hidden);
bool status_bar_hidden();
// Asks the system to end the app: the desktop loop ends after this frame.
void request_exit();
bool exit_requested();
void set_activity_indicator(bool shown);
bool activity_indicator_shown();

// ---- memory ----------------------------------------------------------------------------------

struct Memory {
  double process_kb = 0;  // resident memory of the process
  double texture_kb = 0;  // the renderer's textures (0 until the renderer reports it)
};
Memory memory();

// ---- pictures --------------------------------------------------------------------------------

// Filled by the renderer: writes the screen, or one display object, to a picture file.
// The display object arrives as the display layer's handle inside std::any.
struct PictureHooks {
  std::function<bool(const fs::path& file)> capture_screen;
  std::function<bool(const std::any& object, const fs::path& file)> save_object;
  std::function<double()> texture_kb;
  // The renderer's limits: largest texture side, number of texture units.
  std::function<int()> max_texture_size, max_texture_units;
};
void set_picture_hooks(PictureHooks hooks);
// Saves a picture of the screen in "pictures/" of the documents folder (the phone's photo
// library); the file written, or nothing (no renderer, or the write failed).
std::optional<fs::path> capture_screen();
// Saves a picture of a display object as name (a plain file name) in the temporary folder.
std::optional<fs::path> save_object(const std::any& object, std::string_view name);

// ---- mail ------------------------------------------------------------------------------------

struct Mail {
  std::vector<std::string> to;
  std::string subject;
  std::string body;
  fs::path attachment;  // optional: a file to attach
};
// Shows the mail composer. Desktop: the message with its attachment becomes one file (MIME) in
// "mail/" of the documents folder; the path, or nothing when it cannot be written.
std::optional<fs::path> compose_mail(const Mail& mail);
// The mails composed, oldest first.
const std::vector<Mail>& composed_mails();

}  // namespace engine::device
