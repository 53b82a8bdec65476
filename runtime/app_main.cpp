#include "runtime/app_main.h"

#include <charconv>
#include <cstdio>
#include <functional>

#include "runtime/render_demo.h"
#include "runtime/start.h"

namespace runtime {

namespace {

// One command-line option: its name, the value it takes (empty for a flag), its help line, and
// what it does to the parsed line (false with an error when the value is unusable).
struct Option {
  const char* name;
  const char* value;
  const char* help;
  std::function<bool(CommandLine&, const std::string&)> apply;
};

bool to_int(const std::string& s, int& out, int lo, int hi) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

const std::vector<Option>& options() {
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
         auto x = v.find('x');
         return x != std::string::npos && to_int(v.substr(0, x), c.app.width, 16, 8192) &&
                to_int(v.substr(x + 1), c.app.height, 16, 8192);
       }},
      {"--documents", "DIR", "the documents folder (state files)",
       [](CommandLine& c, const std::string& v) {
         c.app.documents = v;
         return !v.empty();
       }},
      {"--help", "", "list the options",
       [](CommandLine& c, const std::string&) { return c.help = true; }},
  };
  return table;
}

}  // namespace

std::string usage() {
  std::string out = "usage: mivoka_market [options]\n";
  for (const auto& o : options()) {
    std::string left = std::string("  ") + o.name + (*o.value ? std::string(" ") + o.value : "");
    if (left.size() < 24) left.resize(24, ' ');
    out += left + " " + o.help + "\n";
  }
  return out;
}

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine c;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i], value;
    // "--name=value" and "--name value" are the same.
    auto eq = arg.find('=');
    bool inline_value = eq != std::string::npos;
    if (inline_value) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
    }
    const Option* opt = nullptr;
    for (const auto& o : options())
      if (arg == o.name) opt = &o;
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
    if (!opt->apply(c, value)) {
      c.error = "bad value for " + arg + ": \"" + value + "\"";
      return c;
    }
  }
  return c;
}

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
  return engine::app::run_app(c.app, [] {
    start_app();
    show_render_demo_unless_app_has_scenes();
  });
}

}  // namespace runtime
