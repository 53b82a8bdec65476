#pragma once
// The shape every network adapter shares: one data row per network (`NetworkDef`) and the
// adapter that does what the row describes (`NetworkAdapter`): choosing and loading the native
// plugin, the one start-up per run, the native listener and its translation into ad events,
// logging and debug lines, the behaviour without a plugin, and the developer panel.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/events.h"
#include "engine/plugins/plugins.h"
#include "lib_ads/lib_ads_adapter.h"

namespace engine {
class Group;
}

namespace lib_ads {

// One row of the translation of a native (type, status) into an ad event.
struct TranslationRow {
  std::string type;    // native type: "interstitial", "rewardedVideo", "banner"
  std::string status;  // native status
  std::string log;     // log action, written first
  std::string action;  // ad event action; empty: the row only logs
  std::optional<bool> success;
  bool pass_info = false;               // `info` = the native `info`
  std::optional<bool> set_preloaded;    // new value of `rewarded_video_preloaded`
};

// The translation of the adapter shape: interstitial "opened", rewarded started / finished /
// error / aborted, banner loaded / noads, clicks only logged.
std::vector<TranslationRow> standard_rows();

// Which ids of the hook an operation needs before it does anything.
enum class Ids { none, pid, sid, pid_sid, tid_sid };
// What decides whether a rewarded video may be shown.
enum class Readiness { plugin, flag };
// How `SetDebugMode` is called on a loaded plugin.
enum class DebugMode { when_offered, with_false };

// One operation of the adapter that forwards to the plugin.
struct NetworkOp {
  Ids ids = Ids::none;
  std::string log;        // log action ("interstitial_load"); empty for none
  std::string plugin_fn;  // the plugin function called
  // The plugin arguments built from the hook; empty: no arguments.
  std::function<json(const json& hook)> args;
  // The plugin may lack the function: a debug line "<op> not implemented" instead.
  bool optional_in_plugin = false;
  // Shows: the plugin's readiness question asked before the show (empty: none) and its
  // arguments; an answer other than true means nothing is shown.
  std::string ready_fn{};
  std::function<json(const json& hook)> ready_args{};
  // The log action is written before the id check (and so also without the id).
  bool log_first = false;
};

// One button of the developer panel.
struct PanelRow {
  std::string label;  // empty: the gap between groups
  // What the button does on the adapter (given the panel's parameter sets).
  std::function<void(class NetworkAdapter& a, const json& params)> run;
  double width = 150;
  // The row is built only when this says so (e.g. when the plugin offers the call, or the
  // panel's parameters hold a set).
  std::function<bool(const class NetworkAdapter& a, const json& params)> shown{};
  // A toggle: the label while the panel's flag (starting false) is on; each press flips the
  // flag, relabels the button and calls `toggle` with the new value.
  std::string on_label{};
  std::function<void(class NetworkAdapter& a, bool on)> toggle{};
  // A button that names the state its press leaves: a press runs this (instead of `run`) and
  // the button then reads what it returns (empty: the label stays).
  std::function<std::string(class NetworkAdapter& a, const json& params)> press{};
  double rows = 1;  // the rows it takes (a gap of one and a half rows: 1.5)
};

struct NetworkDef {
  // Identity.
  std::string provider;    // "mytarget"
  std::string tag;         // "MYTARGET"; debug lines are "LIB_ADS_<tag>"
  std::string event_name;  // the plugin's native event name
  std::string dump_title;  // empty: "<tag> ADS EVENT:"
  // Plugin rule: the module on iOS (empty for Android-only networks) and on Android.
  std::string ios_module;
  std::string android_module;
  DebugMode debug_mode = DebugMode::when_offered;
  // Event filter by name and provider.
  bool filter = true;
  // Init rule: the ids `init_params` must hold for the plugin to be started, and the plugin's
  // start-up arguments.
  Ids init_ids = Ids::none;
  std::function<json(const json& init_params)> init_args;
  // "init" is logged only when the ids are there.
  bool init_log_needs_ids = false;
  // `initialized` is set and the listener registered only when the ids are there.
  bool init_mark_needs_ids = false;
  // The start-up with the plugin, when a plain `init(init_args)` does not say it.
  std::function<void(class NetworkAdapter& a, const json& init_params)> start;
  // Translation.
  std::vector<TranslationRow> rows = standard_rows();
  // Native types beyond interstitial, rewardedVideo and banner, with their ad event name.
  std::map<std::string, std::string> extra_types;
  // Operations by contract name ("load_interstitial", ...; also "show_banner").
  std::map<std::string, NetworkOp> ops;
  Readiness readiness = Readiness::plugin;
  std::string ready_fn = "is_video_loaded";
  // The hook's id the readiness question needs and names (none: asked without arguments).
  Ids ready_ids = Ids::none;
  std::function<json(const json& hook)> ready_args;
  // A rewarded show that found nothing ready prints this line first, followed by the placement
  // when the readiness question needs one.
  std::string not_ready_line;
  // The contract's readiness question prints its own name before the result line.
  bool ready_names_itself = true;
  bool system_event = true;  // standard `onSystemEvent`: a debug line only
  std::vector<PanelRow> panel;
  double panel_first_row = 15;
  // The parameter sets the panel prints first (debug builds).
  std::vector<std::string> panel_dump;
  // An id counts as present when its field is set at all, an empty text included; otherwise an
  // empty text or list counts as absent.
  bool empty_id_is_set = false;
};

class NetworkAdapter : public std::enable_shared_from_this<NetworkAdapter> {
 public:
  // Loads the plugin by the plugin rule and sets its debug mode.
  explicit NetworkAdapter(NetworkDef def);
  virtual ~NetworkAdapter();

  const NetworkDef& def() const { return def_; }
  const engine::plugins::Plugin& plugin() const { return plugin_; }

  // The contract operations.
  virtual void init(const json& init_params);
  // Runs the contract operation `op` on the hook; false when the network lacks it.
  virtual bool run(const std::string& op, const json& hook);
  virtual void show_interstitial(const std::string& op, const json& hook);
  // True when the plugin's show was called.
  virtual bool show_rewarded_video(const json& hook);
  virtual bool is_rewarded_video_ready(const json& hook);
  virtual void on_system_event(const json& event);
  // The native listener.
  virtual void on_ads_request(const json& native);

  // The contract's view: only the operations the network has.
  virtual AdapterPtr contract();
  // The developer panel at (x, y) with the parameter sets of `params` (a provider's entry of the
  // test settings).
  virtual std::shared_ptr<engine::Group> test(double x, double y, const json& params);

  // The module's fields.
  std::optional<bool> initialized;
  std::optional<bool> rewarded_video_preloaded;

  // A debug line "LIB_ADS_<tag> (<epoch>): <text>".
  void debug(const std::string& text) const;

 protected:
  void log(const std::string& action) const;
  bool has_ids(Ids ids, const json& rec) const;
  // Plain forwarding of op (after its id check and log).
  virtual void forward(const std::string& op, const json& hook);
  // Registers on_ads_request as the listener of the native event, once.
  void listen();
  // The translation of a native record by the rows (after the dump and the filter).
  virtual void translate(const json& native);
  // A show that cannot reach the plugin answers at once, so the core leaves full-screen mode.
  void answer_unshown(bool rewarded, const std::string& reason);
  void dispatch(json ev);
  // True when the plugin's answer to fn (no arguments) is true.
  bool plugin_says(const std::string& fn) const;

  NetworkDef def_;
  engine::plugins::Plugin plugin_;
  engine::ListenerId listener_;
};
using NetworkAdapterPtr = std::shared_ptr<NetworkAdapter>;

// The network adapters made in this run, by provider word (for the developer panel).
NetworkAdapterPtr network_adapter(const std::string& provider);
// Enters a network into the adapter registry as unit "lib_ads_<provider>"; `make_adapter` makes
// a network's own subclass (empty: the plain adapter).
void add_network(AdapterRegistry& registry, std::function<NetworkDef()> make_def,
                 std::function<NetworkAdapterPtr(NetworkDef)> make_adapter = nullptr);
// The same for a network whose adapter is a subclass made by `make` alone.
void add_network_adapter(AdapterRegistry& registry, const std::string& provider,
                         std::function<NetworkAdapterPtr()> make);

// Row helpers for the network files.
TranslationRow translation_row(std::string type, std::string status, std::string log,
                               std::string action, std::optional<bool> success = std::nullopt,
                               bool info = false,
                               std::optional<bool> preloaded = std::nullopt);
// Removes the row of (type, status).
void remove_row(std::vector<TranslationRow>& rows, const std::string& type,
                const std::string& status);
// The row of (type, status); nullptr when there is none.
TranslationRow* find_row(std::vector<TranslationRow>& rows, const std::string& type,
                         const std::string& status);
// The hook's field as the single plugin argument ([value], null when absent).
json arg_of(const json& hook, const char* key);
// The hook's fields as the plugin arguments, in order (null for an absent one).
json args_of(const json& hook, std::initializer_list<const char*> keys);
// True when the configuration's key is present and neither false nor null.
bool config_flag(const std::string& key);
// The hook's `yAlign`: "bottom", or "top" for anything else.
std::string y_align(const json& hook);
// The parameter set `set` of a panel's parameters (an empty record when missing).
json param_set(const json& params, const char* set);

// Developer panel buttons: one that runs the contract operation `op` on the panel's parameter
// set `set`, and one that starts the adapter with that set.
using PanelRun = std::function<void(NetworkAdapter& a, const json& params)>;
PanelRun panel_op(const char* op, const char* set);
PanelRun panel_init(const char* set);
// A button that asks whether a rewarded video of the parameter set `set` is ready and prints
// "video ready: true" or "video ready: false".
PanelRun panel_video_ready(const char* set);
// A button that asks the plugin `fn` (no arguments) and prints `text` followed by "true" when the
// answer is true, else "false" (also without a plugin).
PanelRun panel_plugin_line(const char* text, const char* fn);

// An operation that logs first, then needs the plugin and the hook's placement (`sid`), which it
// names as its one argument; a show with `ready_fn` first asks the plugin that question about
// the placement.
NetworkOp placement_op(std::string log, std::string plugin_fn, std::string ready_fn = {});

// The plugin module chosen by the plugin rule for this configuration; empty for none.
std::string plugin_module_for(const NetworkDef& def);

// The longest `info` text passed on to the core.
inline constexpr size_t kMaxInfoBytes = 256;
// A native `info` as text of at most kMaxInfoBytes (cut at a character boundary).
std::string info_text(const json& info);

// Debug runs: a provider's entry of the test settings for the running store (an empty record
// when the store has no entry for it); nothing when the store has no entry at all.
std::optional<json> test_params(const std::string& provider);
// Debug runs: the core's developer panel and that provider's (when given) on a top layer.
void open_ads_panel(const std::string& provider);

// Network rows (one file each).
NetworkDef mytarget_def();
NetworkDef huawei_def();
NetworkDef kidoz_def();
// Networks whose adapter is a subclass enter the registry themselves.
void register_admob(AdapterRegistry& registry);
NetworkDef superawesome_def();
NetworkDef unityads_def();
NetworkAdapterPtr unityads_adapter(NetworkDef def);
NetworkDef inmobi_def();
NetworkDef ironsource_def();
NetworkAdapterPtr ironsource_adapter(NetworkDef def);
NetworkDef vungle_def();
NetworkAdapterPtr vungle_adapter(NetworkDef def);
NetworkDef appodeal_def();
NetworkAdapterPtr appodeal_adapter(NetworkDef def);
NetworkDef chartboost_def();
NetworkAdapterPtr chartboost_adapter(NetworkDef def);
NetworkDef fyber_def();
NetworkAdapterPtr fyber_adapter(NetworkDef def);
NetworkDef adcolony_def();
NetworkAdapterPtr adcolony_adapter(NetworkDef def);
NetworkDef applovin_def();
NetworkDef avocarrot_def();
NetworkAdapterPtr avocarrot_adapter(NetworkDef def);
NetworkDef mobvista_def();
NetworkAdapterPtr mobvista_adapter(NetworkDef def);
NetworkDef onemobile_def();
NetworkDef smaato_def();
// The networks that name both ids of the hook (`pid`, `sid`) on every load (Android only):
// started with the `pid` of the start parameters, and only once one is there; shows name no id;
// interstitials and banners, with the panel's Init, banner and interstitial buttons.
NetworkDef pid_sid_network(std::string provider, std::string tag, std::string event_name,
                           std::string android_module);
// Their load arguments: pid and sid; for a banner also the alignment ("top" unless "bottom") and
// the size word ("small" when the hook has none).
json pid_sid_args(const json& hook);
json pid_sid_banner_args(const json& hook);
NetworkDef startapp_def();

}  // namespace lib_ads
