// The Avocarrot network (Android only): started with the test-mode flag alone; every load names
// the hook's placement (`pid`), the banner also its alignment and size; shows ask the plugin's
// own readiness calls first, and a further question refreshes the rewarded flag asynchronously.
#include "lib_ads/lib_ads_avocarrot.h"
#include "lib_ads/lib_ads_utils.h"
#include "runtime/globals.h"

namespace lib_ads {

namespace {

json placement(const json& hook) { return arg_of(hook, "pid"); }

// The list is positional: placement, alignment, size. The hook must be an object, as value()
// throws on other types.
json banner_args(const json& hook) {
  json size = hook.value("size", json());
  // A size that is missing, not a string or empty becomes "small", so {"pid": "b1"} gives ["b1",
  // alignment, "small"].
  if (!size.is_string() || size.get<std::string>().empty()) size = "small";
  return json::array({hook.value("pid", json()), y_align(hook), size});
}

const char* word(bool b) { return b ? "true" : "false"; }

}  // namespace

AvocarrotAdapter::AvocarrotAdapter(NetworkDef def) : NetworkAdapter(std::move(def)) {
  // When there is no list, `test_devices` stays empty. Otherwise this is a copy, and later changes
  // to the source don't reach it.
  if (auto devices = lib_ads_utils().get_test_devices()) test_devices = *devices;
}

void AvocarrotAdapter::is_rewarded_video_ready_check_async(const json&) {
  // Without a plugin the flag keeps its earlier value.
  if (!plugin_) return;
  // The answer may come after the adapter is gone, so the callback holds a weak pointer and gives
  // up if it can't lock it.
  std::weak_ptr<NetworkAdapter> self = weak_from_this();
  plugin_.call("is_video_loaded", json::array(), [self](const json& answer) {
    auto a = self.lock();
    if (!a) return;
    // Just a JSON true counts as loaded; null or any other type counts as false.
    const bool loaded = answer == json(true);
    a->debug(std::string("is_rewarded_video_ready_check_native: ") + word(loaded));
    // Written for either answer, so a false clears an earlier true.
    a->rewarded_video_preloaded = loaded;
  });
}

NetworkDef avocarrot_def() {
  NetworkDef d;
  d.provider = "avocarrot";
  d.tag = "AVOCARROT";
  d.event_name = "AvocarrotEvent";
  d.android_module = "plugin.mivoka.lib_ads.avocarrot";  // no iOS plugin
  // Ignores the parameters; the setting is read when the arguments are built, not when the
  // definition is.
  d.init_args = [](const json&) { return json::array({runtime::setting_true("ads_test_mode")}); };
  find_row(d.rows, "interstitial", "opened")->status = "displayed";
  remove_row(d.rows, "rewardedVideo", "show_video_error");

  d.ops["load_interstitial"] = {Ids::pid, "interstitial_load", "load_interstitial", placement};
  // The last field names the plugin's readiness function for this show; the rewarded counterpart
  // is `ready_fn` below. No hook arguments are built, as the placement was named by the load.
  d.ops["show_interstitial"] = {Ids::none, "interstitial_show", "show_interstitial", nullptr,
                                false, "is_interstitial_ready"};
  // Needs `pid` because banner_args() puts it first; show and hide take no arguments and have no
  // log name.
  d.ops["load_banner"] = {Ids::pid, "banner_load", "load_banner", banner_args};
  d.ops["show_banner"] = {Ids::none, "", "show_banner", nullptr};
  d.ops["hide_banner"] = {Ids::none, "", "hide_banner", nullptr};
  d.ops["load_rewarded_video"] = {Ids::pid, "rewarded_load", "load_video", placement};
  d.ops["show_rewarded_video"] = {Ids::none, "rewarded_show", "show_video", nullptr};
  d.ready_fn = "is_video_ready";

  // The cast relies on avocarrot_adapter() building the adapter for this definition.
  auto devices = [](NetworkAdapter& a) -> AvocarrotAdapter& { return static_cast<AvocarrotAdapter&>(a); };
  // Makes a visibility test that asks the plugin for the function by name, so a row is hidden when
  // the plugin doesn't offer it.
  auto offered = [](const char* fn) {
    return [fn](const NetworkAdapter& a, const json&) { return a.plugin().has(fn); };
  };
  // The whole list travels as one argument: devices "d1" and "d2" are sent as [["d1", "d2"]].
  PanelRow set_devices{"Set Test Devices", [devices](NetworkAdapter& a, const json&) {
                         a.plugin().call("set_test_devices", json::array({devices(a).test_devices}));
                       }};
  set_devices.shown = offered("set_test_devices");
  PanelRow list_devices{"List Test Devices", [](NetworkAdapter& a, const json&) {
                          a.debug("test devices: " + text_form(a.plugin().call("list_test_devices")));
                        }};
  list_devices.shown = offered("list_test_devices");
  // Sends [[]], one argument that is an empty list, where a bare json::array() would pass no
  // argument at all. The adapter's own `test_devices` is left alone, so "Set Test Devices" can
  // send it again.
  PanelRow clear_devices{"Clear Test Devices", [](NetworkAdapter& a, const json&) {
                           a.plugin().call("set_test_devices", json::array({json::array()}));
                         }};
  clear_devices.shown = offered("set_test_devices");
  // "Show banner" runs load_banner, and no panel row runs show_banner.
  d.panel = {
      {"Init", panel_init("interstitial_params")},
      {"", nullptr},
      {"Show banner", panel_op("load_banner", "banner_params")},
      {"Hide banner", panel_op("hide_banner", "banner_params")},
      {"", nullptr},
      {"Load interstitial", panel_op("load_interstitial", "interstitial_params")},
      {"Show interstitial", panel_op("show_interstitial", "interstitial_params")},
      {"", nullptr},
      {"Load Rewarded", panel_op("load_rewarded_video", "rewarded_video_params")},
      {"Show Rewarded", panel_op("show_rewarded_video", "rewarded_video_params")},
      {"Rewarded Ready", panel_video_ready("rewarded_video_params")},
      {"", nullptr},
      set_devices,
      list_devices,
      clear_devices,
  };
  return d;
}

NetworkAdapterPtr avocarrot_adapter(NetworkDef def) {
  // Shared ownership is what lets the asynchronous check take a weak pointer to the adapter.
  return std::make_shared<AvocarrotAdapter>(std::move(def));
}

}  // namespace lib_ads
