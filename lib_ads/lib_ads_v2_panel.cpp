// The panel unit: the simplest walk of the four (no caps, no awaited provider, no timer at the
// end of a loop), and the two flags that decide whether a show goes ahead.
#include "lib_ads/lib_ads_v2_walk.h"

namespace lib_ads {

using namespace walk;

namespace {
constexpr const char* kUnit = "panel";
}

void LibAdsV2::preload_panel(bool next) {
  print("preload_panel()");
  if (!can_serve(kUnit)) return;
  auto it = road_map.find(kUnit);
  if (it == road_map.end() || it->second.hooks.empty()) {
    print("no panel road_map");
    return;
  }
  Depth depth(walk_depth_[kUnit]);
  if (depth.too_deep(it->second.hooks.size())) {
    print("panel walk nested too deep, stopping");
    return;
  }
  RoadMapUnit& r = it->second;
  const int n = static_cast<int>(r.hooks.size());
  int pos = r.counter;
  if (pos == 0) next = true;
  if (next) {
    pos = pos + 1 > n ? 1 : pos + 1;
    if (r.starting_id && *r.starting_id == pos) {
      print("stop load panel loop at counter: " + std::to_string(pos));
      r.starting_id.reset();
      return;
    }
    r.counter = pos;
    if (!r.starting_id) {
      r.starting_id = pos;
      print("set show panel counter: " + std::to_string(pos));
    }
  }
  json* hp = r.hook_at(pos);
  if (!hp) return;
  const json hook = *hp;
  const std::string p = str_of(hook, "p");
  if (failed_recently(hook, constants.NO_FILL_BACKOFF) || !is_provider_ready(p)) {
    preload_panel(true);
    return;
  }
  AdapterPtr lib = adapter_of(p);
  if (str_of(hook, "ty") == kUnit && lib && lib->load_panel)
    call(lib, &Adapter::load_panel, hook, "load_panel");
}

bool LibAdsV2::show_panel(std::optional<bool> disable, bool internal) {
  print("show_panel()");
  if (disable.value_or(false)) {
    keep_panel_hidden = true;
    return false;
  }
  if (!internal) keep_panel_hidden = false;
  print(std::string("M.keep_panel_hidden: ") + (keep_panel_hidden ? "true" : "false"));
  if (keep_panel_hidden) return false;
  if (panel_disabled_on_next_show) {
    print("show_panel() - panel_disabled_on_next_show");
    panel_disabled_on_next_show = false;
    return false;
  }
  if (!can_serve(kUnit)) return true;
  auto it = road_map.find(kUnit);
  if (it == road_map.end() || it->second.hooks.empty()) {
    print("no panel road_map");
    return true;
  }
  json* hp = it->second.hook_at(it->second.counter);
  dump("Trying to show:", hp ? *hp : json());
  if (hp && filled(*hp)) {
    const json hook = *hp;
    const std::string p = str_of(hook, "p");
    AdapterPtr lib = adapter_of(p);
    if (is_provider_ready(p) && str_of(hook, "ty") == kUnit && lib && lib->show_panel) {
      call(lib, &Adapter::show_panel, hook, "show_panel");
      return true;
    }
  }
  preload_panel(true);
  return true;
}

void LibAdsV2::hide_panel(bool internal) {
  print("hide_panel()");
  if (!internal) keep_panel_hidden = true;
  auto it = road_map.find(kUnit);
  if (it == road_map.end()) return;
  std::vector<json> hooks = it->second.hooks;
  for (const json& hook : hooks)
    call(adapter_of(str_of(hook, "p")), &Adapter::hide_panel, hook, "hide_panel");
}

}  // namespace lib_ads
