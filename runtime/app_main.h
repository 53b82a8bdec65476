#pragma once

namespace runtime {
// Parses the command line, starts the engine and the app, runs until exit; returns the exit code.
int app_main(int argc, char** argv);
}  // namespace runtime
