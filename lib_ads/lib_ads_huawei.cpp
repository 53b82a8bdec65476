// The Huawei Ads network (Android only): start-up with the privacy flags only, the hook's slot
// (`pid`) for every load, the network's test slots in debug builds of the store, and shows that
// ask the plugin first.
#include "engine/core/engine.h"
#include "lib_ads/lib_ads_network.h"
#include "lib_ads/lib_ads_utils.h"
#include "runtime/globals.h"

namespace lib_ads {

namespace {

// A test slot id of the configuration's `huawei_ads_test_slots`.
json test_slot(const char* key) {
  const json& s = runtime::globals().mivoka_settings;
  auto it = s.find("huawei_ads_test_slots");
  // A missing or non-object table gives a null slot; value() would throw on anything but an
  // object.
  if (it == s.end() || !it->is_object()) return json();
  return it->value(key, json());
}

// Read again at every load, so the choice between test and real slots follows the current setting.
bool test_slots_on() { return runtime::setting_true("huawei_ads_test_ids"); }

json pid_of(const json& hook) { return hook.is_object() ? hook.value("pid", json()) : json(); }

}  // namespace

// Builds the record that drives the adapter: how to start, how native records are translated,
// which plugin function serves each operation, and the developer panel. The lambdas capture by
// value because the record outlives this call.
NetworkDef huawei_def() {
  NetworkDef d;
  d.provider = "huawei";
  d.tag = "HUAWEI";
  d.event_name = "HuaweiAdsEvent";
  d.android_module = "plugin.mivoka.huawei.ads";  // no iOS plugin
  // The start parameters are ignored. The privacy flags are read when the arguments are built, not
  // when this record is made.
  d.init_args = [](const json&) {
    auto& u = lib_ads_utils();
    return json::array({u.gdpr_consent, u.gdpr_request});
  };
  // A new NetworkDef already holds rows, so they are dropped before the adapted ones go in. The
  // loop works on copies and leaves the standard table alone.
  d.rows.clear();
  for (TranslationRow r : standard_rows()) {
    if (r.type == "banner") continue;
    // The row keeps its other fields and now answers to `displayed`. The aborted video below
    // changes its log name as well, to `rewarded_cancelled`.
    if (r.type == "interstitial" && r.status == "opened") r.status = "displayed";
    if (r.type == "rewardedVideo" && r.status == "show_video_aborted") {
      r.status = "show_video_cancelled";
      r.log = "rewarded_cancelled";
    }
    r.set_preloaded.reset();  // readiness is always the plugin's
    d.rows.push_back(r);
  }
  // Which interstitial test slot was used last: 1, 2, 1, ... for the rest of the run. The
  // slots are chosen only when the plugin is loaded (the arguments are built just before the
  // plugin call).
  auto test_pid_index = std::make_shared<int>(0);
  // The counter sits behind a shared_ptr, so copies of this function, and of the whole record,
  // continue one common sequence.
  d.ops["load_interstitial"] = {
      Ids::pid, "interstitial_load", "load_interstitial", [test_pid_index](const json& hook) {
        if (!test_slots_on()) return json::array({pid_of(hook)});
        *test_pid_index = 1 + *test_pid_index % 2;
        // Starting from 0, the step above gives 1 + 0 % 2 = 1, then 1 + 1 % 2 = 2, then 1 + 2 % 2
        // = 1. The counter moves only when test slots are on.
        const json slot = test_slot(*test_pid_index == 1 ? "interstitial_1" : "interstitial_2");
        debug_print("LIB_ADS_HUAWEI", "Warning: using test id for interstitial - " + text_form(slot));
        return json::array({slot});
      }};
  d.ops["show_interstitial"] = {Ids::none, "interstitial_show", "show_interstitial", nullptr,
                                false, "is_interstitial_loaded"};
  d.ops["load_rewarded_video"] = {
      Ids::pid, "rewarded_load", "load_video", [](const json& hook) {
        if (!test_slots_on()) return json::array({pid_of(hook)});
        // There is a single rewarded test slot, so nothing alternates here.
        const json slot = test_slot("rewarded");
        debug_print("LIB_ADS_HUAWEI", "Warning: using test id for rewarded video - " + text_form(slot));
        return json::array({slot});
      }};
  d.ops["show_rewarded_video"] = {Ids::none, "rewarded_show", "show_video", nullptr};
  d.system_event = false;

  // A missing parameter set becomes an empty object, so the operation still receives an object.
  auto set = [](const json& params, const char* key) {
    return params.is_object() ? params.value(key, json::object()) : json::object();
  };
  // The set is looked up when the row is pressed. Both pointers are kept as they are, so pass
  // string literals.
  auto op = [set](const char* name, const char* key) {
    return [set, name, key](NetworkAdapter& a, const json& params) { a.run(name, set(params, key)); };
  };
  // An empty code means clearing: the plugin is then called without arguments, while "W" is sent
  // as ["W"].
  auto rating = [](std::string code) {
    return [code](NetworkAdapter& a, const json&) {
      a.debug("Set ad content rating: " + (code.empty() ? std::string("UNKNOWN") : code));
      a.plugin().call("set_content_rating", code.empty() ? json::array() : json::array({code}));
    };
  };
  // The field name becomes a key of the event, for example {"name": "info_event", "provider":
  // "huawei", "interstitial_ready": true}.
  auto info = [](const char* field, bool ready) {
    engine::engine().events().dispatch(
        {{"name", "info_event"}, {"provider", "huawei"}, {field, ready}});
  };
  d.panel_first_row = 0;
  // A spacer has a height but neither label nor handler, and the height may be a fraction of a
  // row.
  auto gap = [](double rows) {
    PanelRow r;
    r.rows = rows;
    return r;
  };
  d.panel = {
      {"Init", [](NetworkAdapter& a, const json&) { a.init(json::object()); }},
      gap(1.5),
      {"Load interstitial image", op("load_interstitial", "interstitial_params_i")},
      {"Load interstitial video", op("load_interstitial", "interstitial_params_v")},
      {"Show interstitial", op("show_interstitial", "interstitial_params_i")},
      {"is Interstitial Ready",
       [info](NetworkAdapter& a, const json&) {
         const json r = a.plugin() ? a.plugin().call("is_interstitial_loaded") : json(false);
         // Comparing with json(true) needs no type test: null, a number or a text simply counts as
         // not ready.
         const bool ready = r == json(true);
         a.debug(std::string("interstitial ready: ") + (ready ? "true" : "false"));
         info("interstitial_ready", ready);
       }},
      gap(1.5),
      {"Load Rewarded", op("load_rewarded_video", "rewarded_video_params")},
      {"Show Rewarded", op("show_rewarded_video", "rewarded_video_params")},
      {"is Rewarded Ready",
       [set, info](NetworkAdapter& a, const json& p) {
         info("rewarded_ready", a.is_rewarded_video_ready(set(p, "rewarded_video_params")));
       }},
      gap(2),
      {"Set Content W", rating("W")},
      {"Set Content PI", rating("PI")},
      {"Set Content J", rating("J")},
      {"Set Content A", rating("A")},
      {"Clear Content Rating", rating("")},
  };
  return d;
}

}  // namespace lib_ads
