/*
 * Holds one log sink and one error handler for the process, and turns exceptions from callbacks
 * into reports. guarded catches what a callback throws and passes it to report_error, which calls
 * the handler or falls back to the log.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <exception>

namespace engine {
namespace {
LogSink& sink() {
  static LogSink s;
  return s;
}
ErrorHandler& handler() {
  static ErrorHandler h;
  return h;
}
bool& in_handler() {
  static bool b = false;
  return b;
}
}  // namespace

LogSink set_log_sink(LogSink s) {
  LogSink old = std::move(sink());
  sink() = std::move(s);
  return old;
}

void log_line(std::string_view line) {
  if (sink()) {
    sink()(line);
    return;
  }
  // A string_view need not end in a null character, so its length is passed along.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

ErrorHandler set_error_handler(ErrorHandler h) {
  ErrorHandler old = std::move(handler());
  handler() = std::move(h);
  return old;
}

void report_error(std::string_view label, std::string_view message) {
  // A handler that itself fails must not recurse into itself.
  if (!handler() || in_handler()) {
    log_line(std::string("ERROR [") + std::string(label) + "]: " + std::string(message));
    return;
  }
  in_handler() = true;
  try {
    handler()(label, message);
  } catch (...) {
    log_line(std::string("ERROR in error handler [") + std::string(label) + "]");
  }
  // Reached after the handler throws too; with the flag left set, later errors would bypass the
  // handler.
  in_handler() = false;
}

bool guarded(std::string_view label, const std::function<void()>& fn) {
  try {
    fn();
    return true;
  } catch (const std::exception& e) {
    report_error(label, e.what());
  } catch (...) {
    report_error(label, "unknown error");
  }
  return false;
}

}  // namespace engine
