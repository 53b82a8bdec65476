/*
 * Drives one engine event, "setAndroidSystemUiVisibility", whose listener puts the device into
 * immersive sticky mode. load decides once whether that listener is registered, and
 * state.installed records the answer. From then on on_resume and the alert wrapper merely dispatch
 * the event, and apply does the work. Until load has installed the listener, on_resume does
 * nothing and alerts go straight to the native function.
 */
#include "runtime/lib_system_ui.h"

#include "engine/core/engine.h"
#include "engine/device/alerts.h"
#include "engine/device/device.h"
#include "runtime/globals.h"
#include "runtime/utils.h"

namespace runtime::lib_system_ui {
namespace {

// The device's own alert.
void device_alert(const std::string& title, const std::string& message,
                  const std::vector<std::string>& buttons, AlertListener listener) {
  engine::device::show_alert(title, message, buttons, std::move(listener));
}

struct Module {
  State state;
  AlertFn native = device_alert;
  bool android = false;
  engine::ListenerId listener;
};
Module& mod() { return engine::engine().service<Module>(); }

void line(const std::string& text) { utils::debug_line("LIB_SYSTEM_UI", text); }

// Tests platform and API level again before touching the device. When the test fails it only logs,
// so state.mode and state.applied keep their earlier values.
void apply() {
  auto& m = mod();
  line(std::string("setAndroidSystemUiVisibility: ") + (m.android ? "true" : "false"));
  const std::string api = std::to_string(m.state.api_level);
  if (m.android && m.state.api_level >= m.state.min_api) {
    m.state.mode = "immersiveSticky";
    ++m.state.applied;
    engine::device::set_system_ui(m.state.mode);
    line("setAndroidSystemUiVisibility: immersiveSticky (API " + api + ")");
  } else {
    line("setAndroidSystemUiVisibility: none (API " + api + ")");
  }
}

}  // namespace

State& state() { return mod().state; }

// An empty function turns alerts off: show_alert then returns without calling the listener.
void set_native_alert(AlertFn fn) { mod().native = std::move(fn); }

void load(const std::string& platform_name, int api_level) {
  auto& m = mod();
  m.state.min_api = setting<int>("lib_system_ui_min_api", 29);
  line("min_android_api: " + std::to_string(m.state.min_api));
  m.android = platform_name == "Android";
  if (!m.android) {
    line("init: not setting setAndroidSystemUiVisibility listeners - not android platform: " +
         platform_name);
    return;
  }
  // Stored only on Android, so on other platforms the level stays at its initial 0.
  m.state.api_level = api_level;
  const std::string api = std::to_string(api_level);
  if (api_level < m.state.min_api) {
    line("init: not setting setAndroidSystemUiVisibility listeners - android api: " + api);
    return;
  }
  m.listener = engine::engine().events().add("setAndroidSystemUiVisibility",
                                             [](const json&) {
                                               apply();
                                               return false;
                                             });
  // Both early returns above leave this false, which keeps on_resume and the alert wrapper
  // inactive.
  m.state.installed = true;
  apply();
  line("init: setting setAndroidSystemUiVisibility listeners - android api: " + api);
}

void on_resume() {
  if (!mod().state.installed) return;
  engine::engine().events().dispatch({{"name", "setAndroidSystemUiVisibility"}});
}

void show_alert(const std::string& title, const std::string& message,
                const std::vector<std::string>& buttons, AlertListener listener) {
  auto& m = mod();
  if (!m.native) return;
  if (!m.state.installed) {
    m.native(title, message, buttons, std::move(listener));
    return;
  }
  // The caller's listener runs first and the event follows, so the mode is applied after whatever
  // the listener did. The check is needed because calling an empty std::function throws.
  m.native(title, message, buttons, [listener = std::move(listener)](const json& event) {
    if (listener) listener(event);
    engine::engine().events().dispatch({{"name", "setAndroidSystemUiVisibility"}});
  });
}

}  // namespace runtime::lib_system_ui
