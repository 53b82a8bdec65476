// The banner unit: the walk over banner hooks with its no-fill back-off and loop end, the
// keep-hidden flag that lets the game's hiding win over the library's own re-shows, and the
// decorative border behind the banner.
#include "engine/display/display.h"
#include "engine/display/stage.h"
#include "lib_ads/lib_ads_v2_walk.h"

namespace lib_ads {

using namespace walk;

namespace {
constexpr const char* kUnit = "banner";
constexpr const char* kBorderImage = "lib_ads/lib_ads_banner.png";
}  // namespace

// A game call leaves `internal` false, while the timers, the walk and the event handler pass true.
// With `next` set, the walk steps on from the current hook instead of asking the same one again.
bool LibAdsV2::show_banner(bool next, bool internal) {
  if (!ad_unit_enabled(kUnit) || banners_disabled) {
    print("show_banner() - banners disabled");
    return false;
  }
  // The flag is cleared before it is tested, so a call from the game gets through and only the
  // library's own re-shows are turned away.
  if (!internal) keep_banner_hidden = false;
  if (keep_banner_hidden.value_or(false)) return false;
  {
    json first = road_map[kUnit].hooks.front();
    show_banner_border(true, &first);
  }
  // Before the unit's first timer the border alone shows; the timer asks again.
  if (!can_serve(kUnit)) return true;
  RoadMapUnit* road = served_road(*this, kUnit);
  if (!road) return false;
  // The walk nests: a skipped hook calls this method again, and an adapter that reports failure
  // from inside its load call comes back here through on_banner_event. The number of hooks bounds
  // that nesting, and the rest is left to the timer.
  Depth depth(walk_depth_[kUnit]);
  if (depth.too_deep(road->hooks.size())) {
    print("banner walk nested too deep, trying again later");
    set_preload_timer(kUnit, constants.LOOP_END_RETRY);
    return false;
  }
  RoadMapUnit& r = *road;
  auto pos = step_position(*this, r, next, "stop show banner loop at counter: ",
                           "set show banner counter: ");
  if (!pos) {
    set_preload_timer(kUnit, constants.LOOP_END_RETRY);
    return false;
  }
  json* hp = r.hook_at(*pos);
  if (!hp) return false;
  // Taken as a copy because an adapter may answer inside load_banner, and the handler then writes
  // to this same entry.
  const json hook = *hp;
  const std::string p = str_of(hook, "p");
  if (!failed_recently(hook, constants.NO_FILL_BACKOFF) && is_provider_ready(p)) {
    AdapterPtr lib = adapter_of(p);
    if (str_of(hook, "ty") == kUnit && lib && lib->load_banner)
      call(lib, &Adapter::load_banner, hook, "load_banner");
    return true;
  }
  // Passing `internal` as true keeps this step from clearing a hide the game asked for.
  return show_banner(true, true);
}

void LibAdsV2::hide_banner(bool destroy, bool internal) {
  print(std::string("hide_banner() ") + (destroy ? "true" : "false"));
  // show_interstitial hides with `internal` true, so this flag stays as it was and the banner
  // timer set when the ad closes can bring the banner back.
  if (!internal) keep_banner_hidden = true;
  if (auto it = road_map.find(kUnit); it != road_map.end()) {
    // A copy: an adapter's hide may lead the core to rebuild its road map.
    std::vector<json> hooks = it->second.hooks;
    for (const json& hook : hooks) {
      AdapterPtr lib = adapter_of(str_of(hook, "p"));
      if (!lib) continue;
      if (destroy && lib->destroy_banner)
        call(lib, &Adapter::destroy_banner, hook, "destroy_banner");
      else
        call(lib, &Adapter::hide_banner, hook, "hide_banner");
    }
  }
  show_banner_border(false, nullptr, destroy);
}

void LibAdsV2::show_banner_border(bool show, const json* hook, bool destroy) {
  if (!banner_border_enabled) return;
  if (banners_disabled) {
    print("show_banner_border - banners disabled");
    return;
  }
  if (show) {
    if (!ad_unit_enabled(kUnit)) {
      print("show_banner_border - banners disabled");
    } else {
      if (keep_banner_hidden.value_or(false)) return;
      // The image is built once and then only shown or hidden, so `yAlign` counts at creation;
      // another alignment takes effect only after a hide with `destroy`.
      if (!banner_bg.get()) {
        const engine::Screen& s = engine::screen();
        auto layer = engine::stage().layer("lib_ads");
        auto bg = engine::display::new_image(layer.get(), kBorderImage, 570, 60);
        bg->set_anchor(0.5, 0);
        bg->add_touch_listener([](const engine::TouchEvent&) { return true; });
        bg->set_x(s.centre_x);
        double offset = constants.BANNER_BORDER_OFFSET;
        if (hook && str_of(*hook, "yAlign") == "bottom") {
          // The anchor is the middle of the top edge, so after the half turn the image reaches
          // upwards from its y. With an origin of 0, a height of 480 and an offset of 50, that y
          // is 430.
          bg->set_rotation(180);
          bg->set_y(s.origin_y + s.actual_content_height - offset);
        } else {
          bg->set_y(s.origin_y + offset);
        }
        banner_bg = std::shared_ptr<engine::DisplayObject>(bg);
      }
    }
  } else if (destroy) {
    if (auto bg = banner_bg.get()) bg->remove_self();
    banner_bg.reset();
  }
  if (auto bg = banner_bg.get()) bg->set_visible(show);
}

}  // namespace lib_ads
