#pragma once
#include <string>
#include <vector>

#include "engine/app/desktop.h"
#include "runtime/start.h"

namespace runtime {

// The parsed command line: the app's run options, or a message to print and an exit code.
struct CommandLine {
  engine::app::AppOptions app;
  bool help = false;
  // The store flavour and the device the app runs as.
  StartOptions start;
  // The developers' animation splitter: a skeletal-animation document in the resource folder
  // split into per-animation files in the documents folder, instead of running the app.
  std::string export_animations, export_skeleton, export_prefix;
  std::string error;  // set when the line cannot be used
};

// Reads the command line (argv[0] excluded).
CommandLine parse_command_line(const std::vector<std::string>& args);
// The text of --help.
std::string usage();

// Parses the command line, starts the engine and the app, runs until exit; returns the exit code.
int app_main(int argc, char** argv);

}  // namespace runtime
