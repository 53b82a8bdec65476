#pragma once
// Simulated native ad plugins: one generic, scriptable network that speaks each plugin's dialect
// (its event name, type and status words, function table and id shapes), so the real adapters
// run over it on desktop and in tests.
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace lib_ads::sim {

using json = nlohmann::json;

// One scripted outcome of a load or a show.
struct Outcome {
  enum class Kind { fill, nofill, silent, expire, person, close_after, reward, abort, error, click };
  Kind kind = Kind::fill;
  std::string info;  // nofill: the network's reason
  double ms = 0;     // close_after: how long the ad stays on screen
  static Outcome make(Kind k, std::string info = {}, double ms = 0) {
    Outcome o;
    o.kind = k;
    o.info = std::move(info);
    o.ms = ms;
    return o;
  }
  static Outcome fill() { return make(Kind::fill); }
  static Outcome nofill(std::string info) { return make(Kind::nofill, std::move(info)); }
  static Outcome silent() { return make(Kind::silent); }
  static Outcome expire() { return make(Kind::expire); }
  static Outcome person() { return make(Kind::person); }
  static Outcome close_after(double ms) { return make(Kind::close_after, "", ms); }
  static Outcome reward() { return make(Kind::reward); }
  static Outcome abort() { return make(Kind::abort); }
  static Outcome error() { return make(Kind::error); }
  static Outcome click() { return make(Kind::click); }
};
// The outcome named by a word of the script file ("fill", "nofill", ...); nothing for others.
std::optional<Outcome> outcome_named(const std::string& word);

// What a plugin function does.
// `set` records its first argument under the function's name in the state's "settings"; keep:
// the arguments are kept under the name `type`; kept: gives argument `placement` of what was
// kept under `type`; banner_info: answers the listener with the banner's look; inspector: shows
// the network's inspector card.
enum class Call {
  init, load, show, ready, show_banner, hide_banner, destroy_banner, set, keep, kept, banner_info,
  inspector, ignore
};

struct SimFunction {
  Call call = Call::ignore;
  std::string type;     // "interstitial", "video" (skippable), "rewarded", "banner"
  int placement = -1;   // argument position of the placement id; -1 for none (a readiness
                        // question without one asks for any ready slot of the type)
  int align = -1;       // argument position of the banner's yAlign
  int size = -1;        // banner loads: argument positions of the size name, width and height
  int width = -1;
  int height = -1;
  int second = -1;      // argument position of a second id that names the slot with the
                        // placement ("<placement>/<second>"); -1 for none
};

// A banner size: its name's width and height; 0 for the full visible width, or (CUSTOM) the
// width and height the load passes.
struct BannerSize {
  double width = 320, height = 50;
  bool from_args = false;
};

// One plugin module's dialect.
struct Dialect {
  std::string module;
  std::string provider;
  std::string event_name;
  // Native type words by ad type.
  std::map<std::string, std::string> types = {{"interstitial", "interstitial"},
                                               {"video", "interstitial"},
                                               {"rewarded", "rewardedVideo"},
                                               {"banner", "banner"}};
  std::string loaded = "loaded", nofill = "noads", opened = "opened", closed = "closed";
  std::string interstitial_error;  // empty: a failed show says nothing
  std::string rewarded_start = "show_video_started", reward = "show_video_finished";
  std::string abort = "show_video_aborted", rewarded_error = "show_video_error";
  std::string rewarded_close;  // empty: no "closed" after a video
  std::string clicked = "clicked";
  std::map<std::string, SimFunction> functions;
  // Banner sizes by name; a load without a size name (or with one not here) is 320 x 50.
  std::map<std::string, BannerSize> banner_sizes;
  // What is kept under this name, when its first argument is true, puts a tag on the banner.
  std::string sticker_key;
  // A load before `init` fails; a bridge entry has no start-up of its own.
  bool needs_init = true;
  // True when the id is of the shape the network issues.
  std::function<bool(const std::string& type, const json& id)> id_ok;
  // True when the start-up's arguments are good; otherwise the network stays unstarted.
  std::function<bool(const json& args)> init_ok;
  // The position of the init argument listing every placement the run may load; a load of
  // another placement fails. -1: no such list.
  int init_placements = -1;
  // The start-up is reported done, one fill delay after `init`, by a native record of the
  // dialect's type "init" with the status "success".
  bool init_event = false;
  // True when a show's arguments are good (type, arguments); otherwise nothing is shown.
  std::function<bool(const std::string& type, const json& args)> show_ok;
};

// The dialects of the simulated modules.
const std::vector<Dialect>& dialects();
// The entries of the legacy native bridge (`mivokaLib`), by entry name; their functions are the
// command words, which come first in the arguments.
const std::vector<std::pair<std::string, Dialect>>& bridge_entries();

// The outcome queue of one simulated module, per ad type; an empty queue means fill (loads)
// and the default show outcome (shows).
class Script {
 public:
  Script& push(const std::string& type, Outcome o);
  std::optional<Outcome> take_load(const std::string& type);
  std::optional<Outcome> take_show(const std::string& type);
  void clear() { queues_.clear(); }
  double delay_ms = 1500;  // from a load to its answer

 private:
  std::map<std::string, std::deque<Outcome>> queues_;
};

Script& script(const std::string& module);
// Sends a native record of the module's dialect at once (a type the plugin reports by itself:
// Kidoz's "panel" view or "banner"); the type is the dialect's ad type, the status its word.
void report(const std::string& module, const std::string& type, const std::string& status);
// The simulator's state: initialized, init_args, debug (the first argument of SetDebugMode),
// debug_args (all of them), settings {function: value}, slots {"<type>/<placement>": state},
// banner {shown, y_align}, kept {setter: arguments}, timers (the handles of its answers it holds).
json state(const std::string& module);

// Registers every simulated module with the plugin bridge of the running engine.
void register_plugins();
// Registers the simulated "plugin.appodeal" (its own transport: the listener of its start-up).
void register_appodeal();
// Registers a variant of a module's dialect in its place (tests: a plugin lacking calls).
void register_variant(const Dialect& d);
// A module's dialect row.
const Dialect& dialect(const std::string& module);
// Reads "sim_ad_networks.json" of the documents folder (debug builds): per module, per type a
// list of outcome words, and "delay_ms".
void load_script_file();

// What the overlay needs to show and to answer.
struct ShowRequest {
  std::string provider;
  std::string kind;  // "interstitial", "video" (skippable), "rewarded", "inspector"
  std::string placement;
  bool interactive = true;  // wait for the person's buttons
  std::function<void()> on_close;  // X (interstitial) or X after the reward
  std::function<void()> on_abort;  // X before the reward
  std::function<void()> on_click;
  std::function<void()> on_reward;
};
// What the banner strip looks like.
struct BannerLook {
  std::string provider;
  bool shown = false;
  std::string y_align = "top";
  double width = 320, height = 50;  // width 0: the full visible width
  std::string size;                 // the size name the load gave ("" for none)
  bool sticker = false;             // the network's sticker tag on the strip
};
// The overlay hooks (set by the overlay; tests may leave them empty).
struct Overlay {
  std::function<void(const ShowRequest&)> show;
  std::function<void()> close;
  std::function<void(const BannerLook&)> banner;
};
Overlay& overlay();
// Shows the simulated ads on the stage layer "sim_native_ads".
void install_overlay();

}  // namespace lib_ads::sim
