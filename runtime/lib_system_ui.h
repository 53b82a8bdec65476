#pragma once
// Keeps Android's system bars hidden: immersive-sticky at start, after every return to the app
// and after every native alert, from the configured API level on.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace runtime::lib_system_ui {

using json = nlohmann::json;

// A native alert's answer listener.
using AlertListener = std::function<void(const json& event)>;
// Shows a native alert (title, message, button labels, listener).
using AlertFn = std::function<void(const std::string& title, const std::string& message,
                                   const std::vector<std::string>& buttons, AlertListener)>;

struct State {
  bool installed = false;     // listeners set and the alert wrapped
  std::string mode = "none";  // the system UI mode applied last ("immersiveSticky")
  int applied = 0;            // how many times the mode was applied
  int api_level = 0;
  int min_api = 29;
};
State& state();

// Runs once at start-up for the device's platform name and API level.
void load(const std::string& platform_name, int api_level);
// Shows a native alert through the wrapper when installed, else directly.
void show_alert(const std::string& title, const std::string& message,
                const std::vector<std::string>& buttons, AlertListener listener);
// The platform's alert that the wrapper passes to (the device's alert by default).
void set_native_alert(AlertFn fn);
// The app has come back to the foreground.
void on_resume();

}  // namespace runtime::lib_system_ui
