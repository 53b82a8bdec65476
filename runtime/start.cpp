/*
 * Brings the app up in two halves and then answers its keys. start_app fills the empty hooks,
 * reads the screen, builds the settings and arms a timer; second_half then loads services, sounds
 * and popups, registers the scenes and goes to the first one. Most of the work goes through step,
 * which records its name in the shared StartState. Later steps read what earlier ones left in
 * globals(), so their order matters.
 */
#include "runtime/start.h"

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/device/device.h"
#include "engine/display/display.h"
#include "engine/input/input.h"
#include "engine/particles/particles.h"
#include "engine/scene/scene.h"
#include "hub/scene_demo.h"
#include "hub/scene_game.h"
#include "lib_ads/lib_ads_admob.h"
#include "lib_ads/lib_ads_network.h"
#include "lib_ads/sim/sim_network.h"
#include "runtime/globals.h"
#include "runtime/lib_overlay.h"
#include "runtime/lib_particles.h"
#include "runtime/lib_system_ui.h"
#include "runtime/neighbours.h"
#include "runtime/sounds.h"
#include "runtime/utils.h"
#include "services/lib_remote_config.h"
#include "services/wire.h"
#include "minigames/minigames.h"
#include "shaders/preload_shaders.h"
#include "shell/lib_popups.h"
#include "shell/menu.h"
#include "shell/shell_wiring.h"

namespace runtime {
namespace {

// The name is recorded before fn runs, so a step that fails still shows up in steps.
void step(const std::string& name, const std::function<void()>& fn) {
  start_state().steps.push_back(name);
  // A failing step is reported and the start goes on, so the menu and the key listener come.
  engine::guarded("main: " + name, fn);
}

void call(const std::function<void()>& f) {
  if (f) f();
}

void end_app() { engine::device::request_exit(); }

// The first scene while the app registers no title scene of its own: an empty "menu".
// It shows a plain ground and the app's name, so a window is never left black.
class EmptyMenu : public engine::Scene {
 public:
  void on_create(const engine::SceneEvent&) override {
    auto* v = view();
    if (!v) return;
    auto ground = engine::display::new_rect(v, 240, 160, 704, 360);
    ground->set_fill(engine::Paint::linear({{0, {0.45, 0.72, 0.95}}, {1, {0.2, 0.45, 0.75}}}));
    auto title = engine::display::new_text(v, setting<std::string>("appName", ""), 240, 160,
                                           {"FredokaOne-Regular", 30});
    title->set_text_color(1, 1, 1);
  }
};

// Hooks left empty fall back to what the engine offers itself.
void default_hooks(AppHooks& h) {
  // Hooks set on start_state().hooks before start_app are kept. load_sounds and register_filters
  // get no default here, as their steps choose the fallback themselves.
  if (!h.exit_app) h.exit_app = end_app;
  // The popup layer lies on the stage above the scenes and the letterbox bars.
  if (!h.init_popups)
    h.init_popups = [] { shell::lib_popups::init({engine::stage().layer("popups").get(), {}, {}}); };
  if (!h.popups_back) h.popups_back = [] { return shell::lib_popups::on_back_button_pressed(); };
  if (!h.current_scene) h.current_scene = [] { return engine::scenes().current_name(); };
  if (!h.scene_back)
    h.scene_back = [] {
      // Only a scene that derives from BackButtonHandler is asked. Otherwise the cast gives null,
      // and false lets back_key_down go on to its own rule.
      auto* handler = dynamic_cast<BackButtonHandler*>(engine::scenes().current());
      if (!handler) return false;
      handler->onBackButtonPressed();
      return true;
    };
  if (!h.goto_scene)
    h.goto_scene = [](const std::string& name, const std::string& effect, int time) {
      engine::SceneOptions o;
      o.effect = effect;
      o.time = time;
      engine::scenes().goto_scene(name, o);
    };
  if (!h.start_particles) h.start_particles = [] { engine::particles::start_auto_update(); };
  if (!h.get_master_volume) h.get_master_volume = [] { return engine::audio::master_volume(); };
  if (!h.set_master_volume) h.set_master_volume = [](double v) { engine::audio::set_master_volume(v); };
  engine::input().add_system_listener([](const std::string& type) {
    if (type == "resume") lib_system_ui::on_resume();
  });
}

void second_half() {
  auto& st = start_state();
  auto& h = st.hooks;
  step("session", [] { utils::load_or_create_session(); });
  step("remote_config", [] {
    if (setting_true("disable_remote_config")) return;
    services::lib_remote_config::new_config()->get_config();
  });
  utils::debug_line("MAIN", "EXECUTE_MAIN");
  step("analytics", [] { utils::init_firebase_analytics(); });
  step("banner_policy", [] {
    if (setting<bool>("showAds", false) && !setting_true("banners_disabled"))
      neighbours::load_banner_policy();
  });
  step("lib_ads", [] {
    lib_ads::sim::register_plugins();
    lib_ads::sim::install_overlay();
    lib_ads::sim::load_script_file();
    shell::menu::services().ad_inspector_button = lib_ads::add_menu_ad_inspector_button;
    neighbours::load_lib_ads();
  });
  step("sounds", [&h] {
    if (h.load_sounds) h.load_sounds();
    else sounds::load();
  });
  step("suffix", [] { globals().suffix = utils::getSuffix().suffix; });
  step("overlay", [] { lib_overlay::load(); });
  step("popups", [&h] { call(h.init_popups); });
  step("effects", [] {
    // The scene change in the menu step and the one made by the back key read these two, so they
    // must be set first.
    globals().effect_next = "fade";
    globals().effect_time = 300;
  });
  step("menu", [&st, &h] {
    shell::menu::register_scene();
    minigames::register_minigames();
    // The has_scene tests let a scene registered earlier under the same name win. EmptyMenu comes
    // last, so it is used only when nothing before it registered "menu".
    if (!engine::scenes().has_scene(hub::scene_game::kSceneName)) hub::scene_game::register_scene();
    shell::wire();
    services::wire();
    if (!engine::scenes().has_scene(hub::scene_demo::kSceneName)) hub::scene_demo::register_scene();
    if (!engine::scenes().has_scene("menu"))
      engine::scenes().register_scene("menu", [] { return std::make_shared<EmptyMenu>(); });
    std::string first = "menu";
    // Must follow the registrations above, or a valid name would count as unknown. An empty name
    // goes to menu without a log line.
    if (const auto& asked = st.options.start_scene; !asked.empty()) {
      if (engine::scenes().has_scene(asked))
        first = asked;
      else
        engine::log_line("start: no scene named \"" + asked + "\", going to menu");
    }
    if (h.goto_scene) h.goto_scene(first, globals().effect_next, globals().effect_time);
  });
  step("ads_panel", [&st] {
    if (st.options.ads_panel && st.options.env.debug) lib_ads::open_ads_panel(*st.options.ads_panel);
  });
  step("key_listener", [&st] {
    st.key_listener = true;
    engine::input().add_key_listener(
        [](const engine::KeyEvent& e) { return key_listener(e.phase(), e.name); });
  });
  // Tells that the course has come to its end, not that its steps succeeded.
  st.second_half_done = true;
}

}  // namespace

// The platform must fit the key: "back" is true on Android and false on a platform not named here,
// while "q" counts in the simulator whatever the platform name.
bool is_back_key(const std::string& key) {
  const auto& env = start_state().options.env;
  if (key == "back" && (env.platform_name == "Android" || env.platform_name == "WinPhone"))
    return true;
  return env.simulator && key == "q";
}

namespace {

// The first taker ends the search: a popup, then the scene's own handler, then the way to "menu".
// The exit question comes up only when the scene is already "menu".
void back_key_down() {
  auto& h = start_state().hooks;
  // While this is set the press does nothing, yet key_listener still reports the key as consumed.
  if (utils::state().loading_img) return;
  if (h.popups_back && h.popups_back()) return;
  if (h.scene_back && h.scene_back()) return;
  const std::string scene = h.current_scene ? h.current_scene() : std::string("menu");
  if (scene != "menu") {
    if (h.goto_scene) h.goto_scene("menu", globals().effect_next, globals().effect_time);
    return;
  }
  lib_system_ui::show_alert("Confirmation", "Do you really want to exit?", {"Yes", "No"},
                            [](const json& event) {
                              // An event without these fields reads as "" and 0, so it cannot end
                              // the app.
                              if (event.value("action", "") == "clicked" &&
                                  event.value("index", 0) == 1) {
                                auto& hooks = start_state().hooks;
                                if (hooks.exit_app) hooks.exit_app();
                              }
                            });
}

}  // namespace

StartState& start_state() { return engine::engine().service<StartState>(); }

// With appName "Demo", version "1.2", platform "android" and build "2026.1" the middle reads "Demo
// 1.2.a - 2026.1". An empty platform just leaves out the letter, as substr(0, 1) of an empty
// string is empty.
std::string start_banner(const std::string& engine_build) {
  const std::string platform = setting<std::string>("targetPlatform", "");
  return "X" + std::string(12, 'x') + " " + setting<std::string>("appName", "") + " " +
         setting<std::string>("app_version", "") + "." + platform.substr(0, 1) + " - " +
         engine_build + " " + std::string(13, 'x') + "X";
}

void start_app(const StartOptions& options) {
  auto& st = start_state();
  st.options = options;
  auto& h = st.hooks;
  default_hooks(h);
  step("status_bar", [] { engine::device::set_status_bar_hidden(true); });
  // Must come before the settings step, which takes the width and the insets from utils::state().
  utils::read_device_screen();
  step("settings", [&] {
    settings::Environment env = options.env;
    env.actual_content_width = utils::state().actual_width;
    // The width between the side insets: 480 with insets of 20 and 10 leaves 450.
    env.safe_width = env.actual_content_width - utils::state().inset_left -
                     utils::state().inset_right;
    globals().mivoka_settings = settings::build(env);
    // Applied after the build, so a value that the build derived from an overridden key keeps its
    // built form.
    for (const auto& [key, value] : options.setting_overrides.items())
      globals().mivoka_settings[key] = value;
  });
  engine::log_line(start_banner(options.engine_build));
  step("particles", [&h] {
    if (h.start_particles) h.start_particles();
    else lib_particles::package().start_auto_update();
  });
  step("errors", [] { utils::handleErrors(); });
  step("random", [] { engine::engine().random().seed(static_cast<uint64_t>(utils::epoch_now())); });
  step("filters", [&h] {
    if (h.register_filters) h.register_filters();
    else shaders::preload_shaders();
  });
  step("system_ui", [&] {
    lib_system_ui::load(options.env.platform_name, options.env.android_api);
  });
  st.first_half_done = true;
  engine::engine().timers().schedule(
      250, [](engine::TimerEvent&) { second_half(); }, 1, "", "main: second half");
}

bool key_listener(const std::string& phase, const std::string& key) {
  auto& st = start_state();
  if (!st.key_listener) return false;
  // Comes before the back key test, so a block stops the back key too; the key is reported as not
  // consumed.
  if (globals().KEY_EVENT_BLOCKED) {
    if (setting_true("debug")) engine::log_line("MAIN: KEY_EVENT_BLOCKED");
    return false;
  }
  const bool debug = setting_true("debug");
  if (debug)
    engine::engine().events().dispatch(
        {{"name", "keyboard_controll"}, {"phase", phase}, {"button", key}});
  // The up phase is consumed as well but does nothing, so one press goes back one level.
  if (is_back_key(key)) {
    if (phase == "down") back_key_down();
    return true;
  }
  // Here a key going down is consumed whichever it is. "m" turns a volume of 0.6 to 0, and the
  // next press sets 1, not 0.6.
  if (debug && st.options.env.simulator && phase == "down") {
    auto& h = st.hooks;
    if (key == "m" && h.get_master_volume && h.set_master_volume)
      h.set_master_volume(h.get_master_volume() != 0 ? 0 : 1);
    return true;
  }
  return false;
}

}  // namespace runtime
