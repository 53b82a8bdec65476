#pragma once
// The native plugin bridge: plugins found by name, called by function name with JSON arguments,
// answering with a JSON result, through a listener, or with events on the global dispatcher.
// On desktop the plugins are simulated in-process; a test may ask for a journal of the calls.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine::plugins {

using json = nlohmann::json;

// A callable argument: the listener a plugin calls with its answer records.
using Callback = std::function<void(const json& event)>;
// One function of a plugin: gets the arguments (a JSON array of positional arguments, or a
// single value) and the listener (may be empty); gives its result (null for none).
using Function = std::function<json(const json& args, const Callback& listener)>;

// What a plugin is: its name and its functions. State lives in what the functions capture.
struct PluginImpl {
  std::string name;
  std::map<std::string, Function> functions;
};
using Factory = std::function<std::shared_ptr<PluginImpl>()>;

// One row of the plugin table: adding a plugin to the desktop build is adding a row.
struct PluginRow {
  const char* name;
  Factory make;
};
// The plugins the desktop build carries.
const std::vector<PluginRow>& builtin_plugins();

// A handle on a loaded plugin, or an empty one (a plugin the build lacks).
class Plugin {
 public:
  Plugin() = default;
  explicit operator bool() const { return impl_ != nullptr; }
  // The name asked for (also for an empty handle).
  const std::string& name() const { return name_; }
  // True when the plugin offers fn.
  bool has(const std::string& fn) const;
  std::vector<std::string> functions() const;
  // Calls fn. A call on an empty handle or a missing function is skipped with a debug line and
  // gives null; what a function throws is reported to the error handler and gives null.
  json call(const std::string& fn, const json& args = json::array(),
            const Callback& listener = {}) const;

 private:
  friend Plugin require(std::string_view name);
  std::string name_;
  std::shared_ptr<PluginImpl> impl_;
};

// Loads a plugin by name: the same instance for every require of one engine; empty when the
// build has no plugin of that name.
Plugin require(std::string_view name);

// Adds or replaces a plugin of the running engine (tests, and modules with their own
// simulation). A plugin already loaded keeps running for the handles that hold it.
void register_plugin(const std::string& name, Factory make);
// Takes a plugin out of the running engine (tests: "the build lacks it").
void unregister_plugin(const std::string& name);

// One call, as the journal keeps it.
struct JournalEntry {
  std::string plugin;
  std::string function;
  json args;
  bool with_listener = false;
  bool skipped = false;  // the plugin or the function was missing
};
// Starts (or stops and clears) keeping the calls of the running engine. Off by default, so the
// app keeps no record of its calls; tests turn it on.
void keep_journal(bool on);
// Every call of the running engine since the journal was turned on, oldest first.
const std::vector<JournalEntry>& journal();
void clear_journal();
// The calls of one plugin (and one function, when given).
std::vector<JournalEntry> calls_of(const std::string& plugin, const std::string& function = "");

// The positional argument i of a call: element i of an array, or for i = 0 a single value that is
// not an array; null when absent.
json arg(const json& args, size_t i);

// Names of the desktop build's simulated plugins.
inline constexpr const char* kAnalytics = "plugin.firebase.analytics";
inline constexpr const char* kNativeUtils = "plugin.mivoka.nativeutils";
inline constexpr const char* kReminders = "plugin.mivoka.notifications_v2";
inline constexpr const char* kNativeLib = "mivokaLib";
// Files the simulated plugins keep in the documents folder.
inline constexpr const char* kAnalyticsLogFile = "analytics_log.jsonl";
inline constexpr const char* kRemindersFile = "notifications_v2.json";

}  // namespace engine::plugins
