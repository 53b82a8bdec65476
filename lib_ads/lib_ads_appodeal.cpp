// The Appodeal network, through the network's own plugin: loaded on every store, started with
// automatic caching, so a load only answers at once whether an ad of that type is cached. The
// plugin's listener is handed to its start-up; its records carry a `phase`.
#include "engine/core/engine.h"
#include "lib_ads/lib_ads_network.h"
#include "lib_ads/lib_ads_utils.h"
#include "runtime/globals.h"
#include "runtime/utils.h"

namespace lib_ads {

namespace {

constexpr const char* kModule = "plugin.appodeal";

const char* word(bool b) { return b ? "true" : "false"; }

json banner_options(const json& hook) { return {{"yAlign", y_align(hook)}}; }

}  // namespace

// Bypasses the shared translation rows: commands go out through forward() and the two show
// methods, and the plugin's records come back through on_ads_request(), the listener that init()
// registers. Readiness is asked of the plugin each time through cached(), so no loaded flag is
// kept here.
class AppodealAdapter : public NetworkAdapter {
 public:
  // The base is built first, so this assignment replaces whatever plugin handle it had set.
  explicit AppodealAdapter(NetworkDef def) : NetworkAdapter(std::move(def)) {
    // Every store, also without a native build; the network's plugin has no debug mode.
    plugin_ = engine::plugins::require(kModule);
  }

  void init(const json& init_params) override {
    debug("init");
    // `initialized` is optional, and unset counts as not started.
    if (initialized.value_or(false)) return;
    // Set before the id check, so a first call without `pid` also uses up the start, and later
    // calls return above.
    initialized = true;
    // Also guards the `pid` lookup below, since reading a missing key of a const json object is
    // undefined.
    if (!has_ids(Ids::pid, init_params)) return;
    log("init");
    json types = json::array();
    // Pairs each flag of the parameters with the plugin's name for the type, which differs for
    // rewarded: {"banner": true, "rewarded_video": true} gives ["banner", "rewardedVideo"]. The
    // first pair is spelled out so that the compiler can deduce the list's type.
    for (const auto& [flag, type] : {std::pair<const char*, const char*>{"banner", "banner"},
                                     {"interstitial", "interstitial"},
                                     {"rewarded_video", "rewardedVideo"}})
      if (init_params.value(flag, json()) == true) types.push_back(type);
    runtime::utils::print_r(types, "supported ad types:");
    json options = {{"appKey", init_params["pid"]},
                    {"testMode", runtime::setting("ads_test_mode", false)},
                    {"autoCacheAds", true}};
    // With no type chosen the key is left out altogether, rather than sent as an empty list.
    if (!types.empty()) options["supportedAdTypes"] = types;
    // The plugin may keep the listener longer than the adapter lives. A weak pointer doesn't
    // prolong that life, and records arriving afterwards are dropped.
    std::weak_ptr<NetworkAdapter> self = weak_from_this();
    plugin_.call("init", json::array({options}), [self](const json& native) {
      if (auto a = self.lock()) a->on_ads_request(native);
    });
  }

  // Whether the plugin has an ad of the type cached.
  bool cached(const std::string& type, const json& options = json()) const {
    if (!plugin_) return false;
    // Null options mean a call with the type alone, so ["banner"] and ["banner", {"yAlign": ...}]
    // are both possible.
    const json r = plugin_.call("isLoaded", options.is_null() ? json::array({type})
                                                              : json::array({type, options}));
    // An answer that isn't a boolean, null included, counts as not cached.
    return r.is_boolean() && r.get<bool>();
  }

  // Loads ask the plugin for nothing new: with no interstitial cached, load_interstitial
  // dispatches action "preload" with success false before it returns. The two full-screen shows
  // have their own overrides below and no branch here.
  void forward(const std::string& op, const json& hook) override {
    auto answer = [this](const char* name, const char* action, bool ok) {
      dispatch({{"name", name}, {"provider", "appodeal"}, {"action", action}, {"success", ok}});
    };
    if (op == "load_interstitial") {
      log("interstitial_load");
      answer("interstitial_event", "preload", cached("interstitial"));
    } else if (op == "load_rewarded_video") {
      log("rewarded_load");
      answer("video_event", "preload", cached("rewardedVideo"));
    } else if (op == "load_banner") {
      log("banner_load");
      // A banner load also shows the banner, so it is answered with action "show" instead of
      // "preload". The reported success is this first cache answer; show_banner asks again for
      // itself.
      const bool ok = cached("banner", banner_options(hook));
      if (ok)
        forward("show_banner", hook);
      else
        debug("banner not available - load");
      answer("banner_event", "show", ok);
    } else if (op == "show_banner") {
      if (cached("banner"))
        plugin_.call("show", json::array({"banner", banner_options(hook)}));
      else
        debug("banner not available - show");
    } else if (op == "hide_banner") {
      // Sent without asking the cache, since a banner on screen may need hiding whatever is
      // cached.
      plugin_.call("hide", json::array({"banner"}));
    }
  }

  // Answers here just when nothing is cached. After a real show the events come from the listener,
  // through its "displayed" and "closed" rows.
  void show_interstitial(const std::string&, const json&) override {
    log("interstitial_show");
    if (!cached("interstitial")) {
      debug("interstitial not available");
      return answer_unshown(false, "nothing cached");
    }
    plugin_.call("show", json::array({"interstitial"}));
  }

  // The result tells whether the plugin was asked to show, not whether the video was watched; that
  // arrives later as "playbackEnded" or "closed".
  bool show_rewarded_video(const json&) override {
    log("rewarded_show");
    if (!cached("rewardedVideo")) {
      debug("rewardedVideo not available");
      answer_unshown(true, "nothing cached");
      return false;
    }
    plugin_.call("show", json::array({"rewardedVideo"}));
    return true;
  }

  bool is_rewarded_video_ready(const json&) override {
    const bool ready = cached("rewardedVideo");
    debug(std::string("is_rewarded_video_ready: ") + word(ready));
    return ready;
  }

  // The plugin's listener: every record, whatever its name, by type and phase.
  void on_ads_request(const json& native) override {
    const std::string dashes(38, '-');
    debug(dashes);
    runtime::utils::print_r(native, def_.dump_title);
    debug(dashes);
    // The order matters: value() throws on anything but an object, and the conversions below need
    // strings. A record such as {"type": "banner"}, with no phase, is dumped and then dropped.
    if (!native.is_object() || !native.value("type", json()).is_string() ||
        !native.value("phase", json()).is_string())
      return;
    const std::string type = native["type"];
    const std::string phase = native["phase"];
    if (phase == "init") return;
    // `type` and `phase` are the key and `log` is set in every row. `name` and `action` are either
    // both set or both null, and null means the record is logged without an event.
    struct Row {
      const char *type, *phase, *log, *name, *action;
    };
    // The "loaded" and "failed" rows dispatch nothing because the load has already been answered
    // from the cache. Each type and phase pair appears once, so the order of rows doesn't matter;
    // keep it so when adding one.
    static const Row rows[] = {
        {"interstitial", "loaded", "interstitial_loaded", nullptr, nullptr},
        {"interstitial", "failed", "interstitial_noads", nullptr, nullptr},
        {"interstitial", "displayed", "interstitial_displayed", "interstitial_event", "displayed"},
        {"interstitial", "closed", "interstitial_closed", "interstitial_event", "closed"},
        {"interstitial", "clicked", "interstitial_clicked", nullptr, nullptr},
        {"rewardedVideo", "loaded", "rewarded_loaded", nullptr, nullptr},
        {"rewardedVideo", "failed", "rewarded_noads", nullptr, nullptr},
        {"rewardedVideo", "playbackEnded", "rewarded_finished", "video_event", "playback_ended"},
        {"rewardedVideo", "playbackBegan", "rewarded_displayed", "video_event", "displayed"},
        // A video left before its end only closes; the mediation turns a close without an
        // earned reward into a failed playback, so the show still gets its one answer.
        {"rewardedVideo", "closed", "rewarded_closed", "video_event", "closed"},
        {"rewardedVideo", "clicked", "rewarded_clicked", nullptr, nullptr},
        {"banner", "loaded", "banner_loaded", nullptr, nullptr},
        {"banner", "failed", "banner_noads", nullptr, nullptr},
        {"banner", "clicked", "banner_clicked", nullptr, nullptr},
    };
    // The std::string operands make these text comparisons. A pair without a row falls out of the
    // loop with no log line and no event.
    for (const Row& r : rows) {
      if (type != r.type || phase != r.phase) continue;
      log(r.log);
      if (!r.name) return;
      json ev = {{"name", r.name}, {"provider", "appodeal"}, {"action", r.action},
                 {"_event", native}};
      // Just the finished video carries `success`, and `data` is copied to the top level if the
      // record has it. The full record travels in `_event` for every dispatched row.
      if (phase == "playbackEnded") {
        ev["success"] = true;
        if (native.contains("data")) ev["data"] = native["data"];
      }
      dispatch(std::move(ev));
      return;
    }
  }
};

NetworkDef appodeal_def() {
  NetworkDef d;
  d.provider = "appodeal";
  d.tag = "APPODEAL";
  d.filter = false;
  // The adapter translates records with its own table, so the default rows are dropped.
  d.rows.clear();
  // The entries are left at their defaults because the log names and plugin calls sit in the
  // class's overrides.
  d.ops["load_interstitial"] = {};
  d.ops["show_interstitial"] = {};
  d.ops["load_banner"] = {};
  d.ops["show_banner"] = {};
  d.ops["hide_banner"] = {};
  d.ops["load_rewarded_video"] = {};
  d.ops["show_rewarded_video"] = {};
  d.system_event = false;

  // Captures the bare pointer, so pass string literals, which outlive the panel. The operation
  // gets an empty object as its hook.
  auto run = [](const char* name) {
    return [name](NetworkAdapter& a, const json&) { a.run(name, json::object()); };
  };
  auto cached_line = [](const char* type, const char* label) {
    return [type, label](NetworkAdapter& a, const json&) {
      // The cast holds only while this definition is paired with the adapter made by
      // appodeal_adapter().
      a.debug(std::string(label) + word(static_cast<AppodealAdapter&>(a).cached(type)));
    };
  };
  d.panel = {
      {"Init", panel_init("init_params")},
      {"", nullptr},
      {"Load banner", run("load_banner")},
      {"Show banner", run("show_banner")},
      {"Hide banner", run("hide_banner")},
      {"Banner ready", cached_line("banner", "banner ready: ")},
      {"", nullptr},
      {"Load interstitial", run("load_interstitial")},
      {"Show interstitial", run("show_interstitial")},
      {"Interstitial ready", cached_line("interstitial", "interstitial ready: ")},
      {"", nullptr},
      {"Load rewarded", run("load_rewarded_video")},
      {"Show rewarded", run("show_rewarded_video")},
      {"Rewarded ready",
       [](NetworkAdapter& a, const json&) { a.is_rewarded_video_ready(json::object()); }},
  };
  return d;
}

NetworkAdapterPtr appodeal_adapter(NetworkDef def) {
  // Shared ownership is required: init() calls weak_from_this(), and without it the listener would
  // drop every record.
  return std::make_shared<AppodealAdapter>(std::move(def));
}

}  // namespace lib_ads
