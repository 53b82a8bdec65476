// The panel unit: the simplest walk of the four (no caps, no awaited provider, no timer at the
// end of a loop), and the two flags that decide whether a show goes ahead.
#include "lib_ads/lib_ads_v2_walk.h"

namespace lib_ads {

using namespace walk;

namespace {
// Moves the panel unit through loading, showing and hiding. preload_panel steps the unit's counter
// through its hooks until one with a started provider can be asked to load; show_panel shows the
// hook at that counter if it is filled, and otherwise moves the walk on. keep_panel_hidden, set by
// hide_panel and read by show_panel, links the two.
constexpr const char* kUnit = "panel";
}

void LibAdsV2::preload_panel(bool next) {
  print("preload_panel()");
  RoadMapUnit* road = served_road(*this, kUnit);
  if (!road) return;
  Depth depth(walk_depth_[kUnit]);
  if (depth.too_deep(road->hooks.size())) {
    print("panel walk nested too deep, stopping");
    return;
  }
  RoadMapUnit& r = *road;
  auto pos = step_position(*this, r, next, "stop load panel loop at counter: ",
                           "set show panel counter: ");
  if (!pos) return;
  json* hp = r.hook_at(*pos);
  if (!hp) return;
  const json hook = *hp;
  const std::string p = str_of(hook, "p");
  // A hook passed over sends the walk on by recursion. With 3 hooks and no position yet it tries
  // 1, 2 and 3; the next step meets starting_id 1 again and step_position ends the loop.
  if (failed_recently(hook, constants.NO_FILL_BACKOFF) || !is_provider_ready(p)) {
    preload_panel(true);
    return;
  }
  AdapterPtr lib = adapter_of(p);
  if (str_of(hook, "ty") == kUnit && lib && lib->load_panel)
    call(lib, &Adapter::load_panel, hook, "load_panel");
}

// False means that a flag held the panel back; true comes back even when nothing was shown and the
// walk was only moved on.
bool LibAdsV2::show_panel(std::optional<bool> disable, bool internal) {
  print("show_panel()");
  if (disable.value_or(false)) {
    keep_panel_hidden = true;
    return false;
  }
  // An outside call lifts an earlier hide, while an internal one respects it.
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
  // The loop runs over a copy, so it holds even if an adapter call changes the road map.
  std::vector<json> hooks = it->second.hooks;
  for (const json& hook : hooks)
    call(adapter_of(str_of(hook, "p")), &Adapter::hide_panel, hook, "hide_panel");
}

}  // namespace lib_ads
