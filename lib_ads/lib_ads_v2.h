#pragma once
// The ad mediation core, held by the app in the global `lib_ads`: the settings document and its
// road map of hooks per ad unit, the provider start-up, the bookkeeping file, the start and stop
// of the library around the app's life, and the waterfalls of the four ad units.
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/events.h"
#include "engine/core/timers.h"
#include "engine/display/display_object.h"
#include "lib_ads/lib_ads_adapter.h"
#include "lib_ads/lib_ads_host.h"
#include "runtime/settings.h"

namespace lib_ads {

using json = nlohmann::json;

// The ad units, in the order their preload timers are armed.
inline const std::vector<std::string> kAdUnits = {"banner", "interstitial", "video", "panel"};
// The unit a hook type serves; empty for a type that serves none.
std::string unit_of_type(const std::string& ty);

// Timing and count constants (seconds unless said otherwise).
struct Constants {
  double DEFAULT_MIN_TIME_BETWEEN_ADS = 60;
  double MIN_TIME_BETWEEN_ADS = 60;
  double REINIT_AFTER_SUSPEND = 3600;
  double NO_FILL_BACKOFF = 60;
  double LOOP_END_RETRY = 45;
  std::map<std::string, double> PRELOAD_AFTER_TIME = {
      {"banner", 1}, {"interstitial", 7}, {"video", 5}, {"panel", 5}};
  std::map<std::string, double> PRELOAD_DELAY = {{"interstitial", 1}, {"video", 0.1}};
  std::map<std::string, int> DEFAULT_CAP = {{"interstitial", 1}, {"video", 1}};
  int CHANGE_SCENE_MAX_COUNTER = 7;
  double HOUSE_BANNER_REFRESH = 86400;
  double BANNER_BORDER_OFFSET = 0;  // units
};
// Settles the constants from a configuration table: defaults and keys, then the debug values,
// then the ironSource-mediation values (in that order: the last word wins).
Constants settle_constants(const json& config);

// The endpoints of the ad server (scheme from `network_mode`, host from `ads_server_host`).
struct Endpoints {
  std::string settings;             // the ad settings document
  std::string house_banner_data;    // dormant: the house banner stays off
  std::string house_banner_images;  // dormant
  std::string house_banner_link_scheme = "https://";
};
Endpoints make_endpoints(const json& config);
// The host of the ad server when a configuration table names none.
inline constexpr const char* kDefaultAdsHost = runtime::settings::kAdsServerHost;

// Provider name -> adapter unit name, by `ads_provider_mode` ("config" reads the provider list
// of the store).
std::map<std::string, std::string> build_provider_libs(const std::optional<std::string>& mode,
                                                       const std::string& store);

// The lifetime milestones of displayed ads: analytics event name and count, in order.
struct Milestone {
  const char* name;
  int count;
};
inline constexpr Milestone kAdsDisplayedMilestones[] = {
    {"ads_displayed_01", 1},  {"ads_displayed_05", 5},  {"ads_displayed_10", 10},
    {"ads_displayed_20", 20}, {"ads_displayed_30", 30}, {"ads_displayed_40", 40},
    {"ads_displayed_50", 50}};

// The waterfall state of one ad unit. Positions count from 1; 0 means none.
struct RoadMapUnit {
  std::vector<json> hooks;  // in ascending `pr`, `par` keys merged in
  int counter = 0;
  std::optional<int> starting_id;
  std::optional<std::string> listen_to;
  std::optional<std::string> last_provider_shown;
  std::vector<int> skipped;
  std::optional<std::string> mode;
  // The hook at a position, or nullptr.
  json* hook_at(int pos);
  json to_json() const;
};

// One ad network with at least one surviving hook.
struct ProviderRecord {
  std::string provider;
  AdapterPtr lib;
  json init_params;  // null when none
  bool initialized = false;
};

// The full-screen black layer shown while a full-screen ad comes up.
class AdLoadingScreen : public std::enable_shared_from_this<AdLoadingScreen> {
 public:
  // Opens the layer; on_destroy runs once when it closes.
  static std::shared_ptr<AdLoadingScreen> open(std::function<void()> on_destroy);
  ~AdLoadingScreen();
  // A press on the layer: closes it once 500 ms have passed since it opened.
  void press();
  void close();
  bool can_close() const { return can_close_; }
  bool closed() const { return closed_; }

 private:
  AdLoadingScreen() = default;
  bool can_close_ = false;
  bool closed_ = false;
  engine::Timer add_touch_, auto_close_;
  engine::ListenerId on_close_, on_rewarded_;
  std::function<void()> on_destroy_;
  std::function<void()> remove_layer_;
};

class LibAdsV2 : public std::enable_shared_from_this<LibAdsV2> {
 public:
  // Loads the core from the configuration of this moment (new_lib_ads also arms its start).
  LibAdsV2();
  virtual ~LibAdsV2();
  // Arms the one-shot start timer (1000 ms): it registers the system-event listener and inits.
  void arm_autoinit();

  // ---- settled at load ----------------------------------------------------------------------
  Constants constants;
  Endpoints endpoints;
  std::map<std::string, std::string> provider_libs;
  bool is_simulator = false;
  bool debug = false;
  bool simulated_ads_enabled = false;
  bool remote_settings_disabled = false;
  bool xp_counted_mode = true;
  const std::string XP_PROVIDER = "mivoka";
  bool ads_displayed_logging = true;
  int xp_position_counter = 0;
  std::shared_ptr<NativeUtilsPlugin> native_utils;

  // ---- public fields --------------------------------------------------------------------------
  json data = json::object();      // the bookkeeping record of "lib_ads_data.json"
  json settings = json::object();  // the ad settings document in force
  std::map<std::string, ProviderRecord> providers_data;
  std::map<std::string, RoadMapUnit> road_map;
  std::set<std::string> hook_names;
  json test_mode;
  std::optional<std::string> provider_mode;
  bool auto_load_video = true;
  bool banners_disabled = false;
  bool interstitials_disabled = false;
  bool keep_panel_hidden = true;
  bool mivoka_banner_disabled = true;
  bool banner_border_enabled = false;
  bool show_rewarded = false;
  bool is_eu = false;
  std::shared_ptr<AdLoadingScreen> ad_loading_screen;
  engine::Handle<engine::DisplayObject> banner_bg;  // the banner border while it exists

  // ---- lifecycle state ------------------------------------------------------------------------
  bool initialized = false;
  engine::Timer autoinit_timer;
  std::optional<double> last_suspended;
  std::optional<std::map<std::string, bool>> can_serve_ads;
  std::map<std::string, engine::Timer> preload_timers;
  std::map<std::string, engine::Timer> provider_init_timers;
  int change_scene_counter = 0;

  // ---- waterfall state ------------------------------------------------------------------------
  bool xp_backfill_mode = false;
  bool was_tried_before = false;
  double global_last_ad_shown = 0;
  bool panel_disabled_on_next_show = false;
  bool fullscreen_adverisment_mode = false;
  std::optional<std::string> fullscreen_adverisment_type;
  std::optional<bool> keep_banner_hidden;
  bool is_banner_shown = false;
  bool rewarded_video_success = false;

  // ---- small operations -----------------------------------------------------------------------
  void audio_fix(bool force = false);
  void show_ad_loading_screen(bool show, bool force = false);
  void set_xp_counted_mode(const json& on);
  bool get_xp_counted_mode() const { return xp_counted_mode; }
  void set_ads_displayed_logging(const json& on);
  bool get_ads_displayed_logging() const { return ads_displayed_logging; }
  bool resource_file_exists(const std::string& name) const;

  // ---- the settings document ------------------------------------------------------------------
  bool load_settings();
  // The validity test; turns each hook's `pr` into a number on the way.
  bool validate_settings(json& doc) const;
  json get_settings_version();
  bool should_update_settings();
  void get_remote_settings();
  // The settings request's URL; nothing when the store or the app id is unset.
  std::optional<std::string> settings_request_url();
  void on_remote_settings(const HttpAnswer& answer);

  // ---- road map and provider start-up ---------------------------------------------------------
  void parse_settings();
  // Schedules the start of every provider not yet started: last delay (ms), count, step (ms).
  std::tuple<double, int, double> init_providers();
  void cancel_provider_init_timers();
  void reset_roadmap(const std::string& unit);
  void disable_xp_backfill_mode();
  bool can_serve(const std::string& unit);
  bool is_provider_ready(const std::string& provider) const;
  bool ad_unit_enabled(const std::string& unit) const;

  // ---- bookkeeping file -----------------------------------------------------------------------
  void load_data_file();
  void save_ads_data();
  void set_data(const std::string& key, const json& value, const std::string& category = "");
  std::optional<json> get_data(const std::string& key, const std::string& category = "") const;
  // True for the file's own keys, which no rewarded placement may take as its name.
  static bool is_fixed_data_key(const std::string& key);

  // ---- lifecycle ------------------------------------------------------------------------------
  void init();
  void on_settings_updated();
  void set_preload_timer(const std::string& unit, std::optional<double> seconds = std::nullopt);
  void on_system_event(const json& event);
  void remove_ads();
  void remove_banner() { remove_ads(); }
  void restart_ads();
  bool change_scene(const std::string& hook_name);
  void show_admob_banner(bool flag);
  void set_debug_params(const json& params);
  void cancel_all_timers();

  // ---- the waterfalls and the ad events ------------------------------------------------------
  // The walks of the four ad units and the core's hearing of the adapters' answers. Virtual so
  // that a test can stand in for a walk.
  virtual bool show_banner(bool next = false, bool internal = false);
  virtual void hide_banner(bool destroy = false, bool internal = false);
  virtual void show_banner_border(bool show, const json* hook = nullptr, bool destroy = false);
  virtual void preload_interstitial();
  virtual bool show_interstitial(const std::string& hook_name, bool force = false,
                                 bool disable_panel_on_next_show = false, bool check_only = false);
  virtual bool check_will_show_interstitial(const std::string& hook_name, bool force = false);
  virtual bool is_interstitial_available();
  // The gate of full-screen ads; outside check-only mode an allowed ad stamps the time.
  virtual bool should_show_interstitial(const json& hook, bool check_only = false);
  virtual bool is_hook_name_valid(const std::string& hook_name) const;
  virtual void preload_video();
  virtual void show_video(const std::string& hook_name);
  // Ready, and the reason when not.
  virtual std::pair<bool, std::string> is_video_ready(const std::string& hook_name,
                                                      bool check_only = false);
  // The readiness answer without arming a preload.
  std::pair<bool, std::string> check_is_video_ready(const std::string& hook_name);
  virtual void preload_panel(bool next = false);
  virtual bool show_panel(std::optional<bool> hide = std::nullopt, bool internal = false);
  virtual void hide_panel(bool internal = false);
  bool load_kidoz_panel(std::optional<bool> hide = std::nullopt, bool internal = false) {
    return show_panel(hide, internal);
  }
  void hide_kidoz_panel(bool internal = false) { hide_panel(internal); }
  virtual bool on_banner_event(const json& event);
  virtual bool on_interstitial_event(const json& event);
  virtual bool on_video_event(const json& event);
  virtual bool on_panel_event(const json& event);
  virtual bool on_ads_response(const json& event);
  virtual void log_ads_displayed(const json& event);
  // On iOS: mutes the game's audio while a full-screen ad is up (`mode` false) and brings it
  // back 1000 ms after the ad left (`mode` true).
  void on_ios_ads_event(const json& record);
  // The adapter of a provider, or nullptr.
  AdapterPtr adapter_of(const std::string& provider) const;

  // The developer's panel: a column of buttons that drives the library by hand, placed at
  // (x, y) for the caller to insert where it wants. Nothing in the game builds it.
  std::shared_ptr<engine::Group> test(double x = 0, double y = 0);

  // The core's debug line (tag "LIB_ADS_V2").
  void print(const std::string& text) const;
  void dump(const std::string& label, const json& value) const;
  // Dispatches "lib_ads_v2_event" with the given fields.
  void dispatch_core_event(json fields);

 private:
  std::weak_ptr<LibAdsV2> weak() { return weak_from_this(); }
  void start_library();
  void register_ad_listeners();
  void remove_ad_listeners();
  void drop_provider_libs();
  void start_provider(const std::string& name);

  bool skip_simulator_check_ = false;
  std::optional<std::string> download_settings_url_;
  engine::ListenerId system_listener_;
  std::map<std::string, engine::ListenerId> ad_listeners_;
  engine::Timer ad_quality_timeout_;
  uint64_t start_generation_ = 0;
  std::map<std::string, int> walk_depth_;  // nesting of each unit's walk
  engine::Timer audio_restore_timer_;
  std::set<int> muted_channels_;  // the channels the iOS mute paused
};

// Loads the core and arms its start timer (1000 ms); the app keeps it in the global `lib_ads`.
std::shared_ptr<LibAdsV2> new_lib_ads();

// The file names the core keeps in the documents folder.
inline constexpr const char* kSettingsFile = "lib_ads_settings.json";
inline constexpr const char* kDataFile = "lib_ads_data.json";
// The settings request waits this long for an answer (seconds).
inline constexpr double kSettingsTimeout = 30;
// The ad-quality plugin gets this long to report its start before the library goes on (ms).
inline constexpr double kAdQualityTimeoutMs = 10000;

}  // namespace lib_ads
