/*
 * Turns the command line into a CommandLine and then takes one of three ways: prints the help,
 * splits an animation document, or runs the app. The parser looks each word up in a table of
 * options whose functions write into the CommandLine, while words that belong to the device layer
 * are applied there at once. Setting overrides are gathered along the way and checked against the
 * configuration table after the last word. The entry point looks at the error first, so nothing is
 * exported or started from a line that failed to parse.
 */
#include "runtime/app_main.h"

#include <charconv>
#include <cstdio>
#include <functional>

#include "engine/device/device.h"
#include "engine/display/stage.h"
#include "engine/files/files.h"
#include "runtime/settings.h"
#include "runtime/start.h"
#include "runtime/utils.h"

namespace runtime {

namespace {

// One command-line option: its name, the value it takes (empty for a flag), its help line, and
// what it does to the parsed line (false with an error when the value is unusable).
struct Option {
  const char* name;
  // Empty or not also decides the parsing: with a text here the parser takes the next word as the
  // value unless the option was written with "=".
  const char* value;
  const char* help;
  // May put its own message in the error field before returning false; otherwise the parser writes
  // a general one.
  std::function<bool(CommandLine&, const std::string&)> apply;
};

// Reads the whole text as a decimal number within lo to hi, both ends included. An empty text, a
// leading "+" or space, trailing characters ("12x") and an overflow all fail, and out then keeps
// its old value.
bool to_int(const std::string& s, int& out, int lo, int hi) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

// "KEY=JSON": the value must be JSON (a text in its quotes); the key is checked against the
// built table once the whole line is read, since the flavour decides which keys it has.
bool add_setting_override(CommandLine& c, const std::string& v) {
  // The first "=" divides key from value, so the JSON text may contain further ones; a missing "="
  // or an empty key is refused.
  auto eq = v.find('=');
  if (eq == std::string::npos || eq == 0) {
    c.error = "--setting needs KEY=JSON, got \"" + v + "\"";
    return false;
  }
  const std::string key = v.substr(0, eq);
  // The last argument turns exceptions off: bad JSON comes back as a discarded value, which the
  // next test turns into an error message.
  settings::json value = settings::json::parse(v.substr(eq + 1), nullptr, false);
  if (value.is_discarded()) {
    c.error = "--setting " + key + ": the value is not JSON: " + v.substr(eq + 1) +
              " (a text needs its quotes, e.g. '\"http://\"')";
    return false;
  }
  // A key given twice keeps the later value.
  c.start.setting_overrides[key] = std::move(value);
  return true;
}

// "HOST:PORT": every service host at that server, reached over plain http.
bool add_services_server(CommandLine& c, const std::string& v) {
  auto colon = v.rfind(':');
  int port = 0;
  const bool host_ok =
      colon != std::string::npos && colon > 0 &&
      v.find_first_of("/?#@ \t") == std::string::npos && to_int(v.substr(colon + 1), port, 1, 65535);
  if (!host_ok) {
    c.error = "--services-server needs HOST:PORT, got \"" + v + "\"";
    return false;
  }
  // These are ordinary overrides, applied in the order of the words: a later --setting for one of
  // the keys replaces what is written here, and an earlier one is replaced.
  auto& o = c.start.setting_overrides;
  for (const char* key : {"ads_server_host", "remote_config_host",
                          "crosspromo_host", "gdpr_host", "website_host", "xp_server_host"})
    o[key] = v;
  o["network_mode"] = "http://";
  o["crosspromo_feed_scheme"] = "http://";
  return true;
}

// Refuses an override of a key that the configuration table of the chosen flavour does not have.
void check_setting_overrides(CommandLine& c) {
  // Only what the command line put into the environment counts here; the platform name, Android
  // API and simulator flag are filled in later, when the app starts.
  const settings::json table = settings::build(c.start.env);
  for (const auto& [key, value] : c.start.setting_overrides.items())
    if (!table.contains(key)) {
      c.error = "--setting " + key + ": the configuration table of the flavour \"" +
                c.start.env.targetPlatform + "\" has no such key";
      return;
    }
}

const std::vector<Option>& options() {
  // Built on the first call and kept, so the parser can hold a pointer to an entry while it works.
  // In the flags' functions the assignment itself is the result: storing true also reports
  // success.
  static const std::vector<Option> table = {
      {"--headless", "", "run without a window (SDL's offscreen driver)",
       [](CommandLine& c, const std::string&) { return c.app.headless = true; }},
      {"--frames", "N", "stop after N frames",
       [](CommandLine& c, const std::string& v) { return to_int(v, c.app.frames, 0, 100000000); }},
      {"--screenshot", "FILE.png", "write the last frame to a PNG (or .jpg) file",
       [](CommandLine& c, const std::string& v) {
         c.app.screenshot = v;
         return !v.empty();
       }},
      {"--size", "WxH", "window or headless screen size in pixels (default 960x640)",
       [](CommandLine& c, const std::string& v) {
         // "960x640" splits at index 3 into 960 and 640, each of which must lie in 16 to 8192. The
         // width is already stored when a bad height is found, which does no harm since the error
         // ends the run.
         auto x = v.find('x');
         return x != std::string::npos && to_int(v.substr(0, x), c.app.width, 16, 8192) &&
                to_int(v.substr(x + 1), c.app.height, 16, 8192);
       }},
      {"--documents", "DIR", "the documents folder (state files)",
       [](CommandLine& c, const std::string& v) {
         c.app.documents = v;
         return !v.empty();
       }},
      {"--flavour", "NAME", "store flavour: play, itunes, amazon, windows, huawei, velcora",
       [](CommandLine& c, const std::string& v) {
         c.start.env.targetPlatform = v;
         return settings::is_flavour(v);
       }},
      {"--simulator", "", "run as the simulator (\"q\" is the back key, simulated ads)",
       [](CommandLine&, const std::string&) {
         // Passed on to the device layer, not kept in the CommandLine; an empty answer means that
         // it was accepted.
         return engine::device::apply_option("--environment", "simulator").empty();
       }},
      {"--debug", "", "a debug build: debug lines, test panels, the error console",
       [](CommandLine& c, const std::string&) { return c.start.env.debug = true; }},
      {"--start-scene", "NAME", "a developer option: open this scene instead of the menu",
       [](CommandLine& c, const std::string& v) {
         c.start.start_scene = v;
         return !v.empty();
       }},
      {"--export-animations", "FILE.json",
       "split a skeletal-animation document of the resource folder into per-animation files",
       [](CommandLine& c, const std::string& v) {
         c.export_animations = v;
         return engine::files::is_safe_relative_path(v);
       }},
      {"--skeleton-out", "FILE.json", "with --export-animations: the skeleton without animations",
       [](CommandLine& c, const std::string& v) {
         c.export_skeleton = v;
         return engine::files::is_safe_name(v);
       }},
      {"--animation-prefix", "PREFIX", "with --export-animations: file prefix (default anim_)",
       [](CommandLine& c, const std::string& v) {
         c.export_prefix = v;
         return true;
       }},
      {"--ads-panel", "", "with --debug: the ad developer panels (--ads-panel=PROVIDER adds a network's)",
       [](CommandLine& c, const std::string& v) {
         c.start.ads_panel = v;
         return true;
       }},
      {"--setting", "KEY=JSON",
       "give a key of the configuration table another value for this run (repeatable), "
       "e.g. network_mode='\"http://\"'",
       [](CommandLine& c, const std::string& v) { return add_setting_override(c, v); }},
      {"--services-server", "HOST:PORT",
       "point every web service (ads, configuration, privacy notice, cross-promotion, website) "
       "at one plain-http server, e.g. the local fixture server 127.0.0.1:8765",
       [](CommandLine& c, const std::string& v) { return add_services_server(c, v); }},
      {"--help", "", "list the options",
       [](CommandLine& c, const std::string&) { return c.help = true; }},
  };
  return table;
}

int export_animations(const CommandLine& c) {
  // The output goes to the documents folder, so a folder given on the command line must be set
  // before the folder is created and written to.
  if (!c.app.documents.empty()) engine::files::set_documents_dir(c.app.documents);
  engine::files::make_dir(engine::files::documents_dir());
  if (!utils::fileExists(c.export_animations, engine::files::Base::Resource)) {
    std::fprintf(stderr, "no such file in the resource folder: %s\n", c.export_animations.c_str());
    return 1;
  }
  utils::skeleton_export_animations(c.export_animations, c.export_skeleton, c.export_prefix);
  std::printf("written to %s\n", engine::files::documents_dir().c_str());
  return 0;
}

}  // namespace

std::string usage() {
  std::string out = "usage: mivoka_market [options]\n";
  for (const auto& o : options()) {
    std::string left = std::string("  ") + o.name + (*o.value ? std::string(" ") + o.value : "");
    // Pads the left column to 24 characters. "  --frames N" has 12 and is filled up, while "
    // --export-animations FILE.json" has 31 and stays as it is, followed by one space.
    if (left.size() < 24) left.resize(24, ' ');
    out += left + " " + o.help + "\n";
  }
  for (const auto& o : engine::device::options()) {
    std::string left = std::string("  ") + o.name + " " + o.arg;
    if (left.size() < 24) left.resize(24, ' ');
    out += left + " " + o.help + "\n";
  }
  return out;
}

// Stops at the first error and returns what was read so far with the error set. Device options
// before that point have already taken effect.
CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine c;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i], value;
    // "--name=value" and "--name value" are the same.
    auto eq = arg.find('=');
    // The split is at the first "=", so "--setting=KEY=JSON" leaves "KEY=JSON" whole as the value.
    bool inline_value = eq != std::string::npos;
    if (inline_value) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
    }
    const Option* opt = nullptr;
    for (const auto& o : options())
      if (arg == o.name) opt = &o;
    const engine::device::Option* dev = nullptr;
    for (const auto& o : engine::device::options())
      if (arg == o.name) dev = &o;
    // An option of the table above wins over a device option of the same name.
    if (!opt && dev) {
      if (!inline_value) {
        if (i + 1 >= args.size()) {
          c.error = arg + " needs a value (" + dev->arg + ")";
          return c;
        }
        value = args[++i];
      }
      std::string err = engine::device::apply_option(arg, value);
      if (!err.empty()) {
        c.error = "bad value for " + arg + ": " + err;
        return c;
      }
      continue;
    }
    if (!opt) {
      c.error = "unknown option " + args[i];
      return c;
    }
    if (*opt->value && !inline_value) {
      if (i + 1 >= args.size()) {
        c.error = arg + " needs a value (" + opt->value + ")";
        return c;
      }
      value = args[++i];
    }
    // The ad panel's provider may also follow as the next word.
    if (opt->name == std::string("--ads-panel") && !inline_value && i + 1 < args.size() &&
        !args[i + 1].empty() && args[i + 1][0] != '-')
      value = args[++i];
    // The general message is written only when the option left none of its own: "--size 960" has
    // no "x" and gives bad value for --size: "960".
    if (!opt->apply(c, value)) {
      if (c.error.empty()) c.error = "bad value for " + arg + ": \"" + value + "\"";
      return c;
    }
  }
  // Has to wait for the end of the loop, as --flavour may come after --setting on the line.
  check_setting_overrides(c);
  return c;
}

// Returns 2 for an unusable command line, 0 after the help, 1 when the document to export is not
// found, and otherwise the result of the export or of the app's run. An error goes before the
// help, so --help next to a bad option still returns 2.
int app_main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  CommandLine c = parse_command_line(args);
  if (!c.error.empty()) {
    std::fprintf(stderr, "%s\n%s", c.error.c_str(), usage().c_str());
    return 2;
  }
  if (c.help) {
    std::printf("%s", usage().c_str());
    return 0;
  }
  if (!c.export_animations.empty()) return export_animations(c);
  // The window is titled with the installed app's name, the one its player knows it by.
  c.app.title = engine::device::startup_info().app_name;
  // The start options are copied into the callback, and mutable lets it complete its own copy with
  // the device's values.
  return engine::app::run_app(c.app, [start = c.start]() mutable {
    // The device the app runs as comes from the device layer's options.
    const auto& dev = engine::device::info();
    start.env.platform_name = dev.platform_name;
    start.env.android_api = dev.android_api;
    start.env.simulator = engine::device::is_simulator();
    start.engine_build = dev.engine_build;
    // The screen's safe area is the device's (on the desktop, what --safe-area gave).
    engine::stage().set_safe_area(dev.safe_area.left, dev.safe_area.top, dev.safe_area.right,
                                  dev.safe_area.bottom);
    // Comes last, once the environment and the safe area are filled in.
    start_app(start);
  });
}

}  // namespace runtime
