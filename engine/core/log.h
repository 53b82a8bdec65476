#pragma once
// The engine's one log sink and its one unhandled-error hook.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Where debug lines go: stderr by default, a capture in tests.
using LogSink = std::function<void(std::string_view line)>;

// Replaces the log sink; an empty sink restores stderr. Returns the previous sink.
LogSink set_log_sink(LogSink sink);
// Writes one line to the log sink.
void log_line(std::string_view line);

// Receives what a callback threw: the callback's label and the error's message.
using ErrorHandler = std::function<void(std::string_view label, std::string_view message)>;
// Installs the unhandled-error handler (empty: errors are logged). Returns the previous one.
ErrorHandler set_error_handler(ErrorHandler handler);
// Hands an error to the handler (or the log when none is installed).
void report_error(std::string_view label, std::string_view message);

// Runs fn, catching anything it throws and reporting it under label. Returns false if it threw.
bool guarded(std::string_view label, const std::function<void()>& fn);

}  // namespace engine
