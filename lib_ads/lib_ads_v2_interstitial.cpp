// The interstitial unit: the walk that keeps one full-screen ad loaded, the house-ad positions
// and backfill, the gate of the first opportunity and of the time between ads, and the show.
#include <cmath>

#include "lib_ads/lib_ads_v2_walk.h"

namespace lib_ads {

using namespace walk;

namespace {
constexpr const char* kUnit = "interstitial";
}

// Gives null for an unknown provider, and the entry's own `lib` may be null too, so callers test
// the result before using it.
AdapterPtr LibAdsV2::adapter_of(const std::string& provider) const {
  auto it = providers_data.find(provider);
  return it == providers_data.end() ? nullptr : it->second.lib;
}

bool LibAdsV2::is_hook_name_valid(const std::string& hook_name) const {
  return hook_names.count(hook_name) > 0;
}

// Each call tries one position. A hook that does not qualify leads to a nested call for the next
// one, until a load is started, the pass ends or the depth limit is met.
void LibAdsV2::preload_interstitial() {
  if (interstitials_disabled) {
    print("preload_interstitial - interstitials disabled");
    return;
  }
  print(std::string("preload_interstitial()") +
        (xp_counted_mode ? std::string(" - xp_backfill_mode: ") + (xp_backfill_mode ? "true" : "false")
                         : std::string()));
  RoadMapUnit* road = served_road(*this, kUnit);
  if (!road) return;
  // Both skipped hooks and adapters that fail inside their load call nest here. Past the limit the
  // walk stops and a timer takes it up again with a fresh stack.
  Depth depth(walk_depth_[kUnit]);
  if (depth.too_deep(road->hooks.size())) {
    print("interstitial walk nested too deep, trying again later");
    set_preload_timer(kUnit, constants.LOOP_END_RETRY);
    return;
  }
  RoadMapUnit& r = *road;
  const int cap_default = constants.DEFAULT_CAP["interstitial"];
  const std::string& house = XP_PROVIDER;

  int pos = next_position(r);
  print("interstitial waterfall position: " + std::to_string(pos));

  // A house hook may serve only at the position after the ones the pass has used up.
  bool at_house_position = false;
  // Positions count from 1. With two positions used up, xp_pos is 3: if hook 3 belongs to the
  // house, the walk jumps there, otherwise it keeps its normal position.
  int xp_pos = xp_position_counter + 1;
  if (xp_counted_mode && !xp_backfill_mode) {
    if (json* h = r.hook_at(xp_pos); h && str_of(*h, "p") == house) {
      pos = xp_pos;
      at_house_position = true;
      print("WARNING: found xp position at: " + std::to_string(pos));
    }
  }

  // take_skipped is asked only once the loop has ended, so hooks passed over for repeating the
  // last provider get their turn after the others.
  if (loop_ended(*this, r, pos) && !take_skipped(*this, r, pos)) {
    bool capped = any_at_cap(r, cap_default);
    // The first pass that ends with nothing loaded and no hook at its cap is repeated in backfill
    // mode, where house hooks may serve at any position. If that pass ends empty too, the road map
    // is reset. A cap skips the repeat and waits the longer-term PRELOAD_DELAY instead of
    // LOOP_END_RETRY.
    if (!capped && !xp_backfill_mode) {
      print("WARNING: enabling xp backfill mode");
      xp_backfill_mode = true;
      r.counter = 0;
      preload_interstitial();
      return;
    }
    print("WARNING: reset interstitial road map");
    reset_roadmap(kUnit);
    xp_position_counter = 0;
    xp_backfill_mode = false;
    set_preload_timer(kUnit, capped ? constants.PRELOAD_DELAY["interstitial"] : constants.LOOP_END_RETRY);
    return;
  }

  // The position is recorded before the hook is judged, because the nested call below goes on from
  // it; without this the walk would try the same hook again.
  mark_position(*this, r, pos, "set interstitial preload counter: ");
  json* hp = r.hook_at(pos);
  if (!hp) return;
  json& h = *hp;
  const std::string p = str_of(h, "p");

  bool qualifies = true;
  // Outside backfill a house hook met in normal order is passed over, since it may serve only at
  // xp_pos.
  if (xp_counted_mode && !xp_backfill_mode && !at_house_position && p == house) {
    print("WARNING: skip xp ad on non xp position - hook id: " + std::to_string(pos) +
          " xp pos: " + std::to_string(xp_pos));
    qualifies = false;
  } else if (at_cap(h, cap_default)) {
    print("CAP for " + p + ": " + cap_text(h, cap_default));
    print("skipping interstitial due to reached CAP for provider: " + p);
    // A capped house hook gives up its position as a failed one does: the counter moves on and the
    // pass restarts, so the next house position is tried instead of this one again.
    if (xp_counted_mode && !xp_backfill_mode && p == house) {
      ++xp_position_counter;
      r.counter = 0;
      r.starting_id.reset();
    }
    qualifies = false;
  } else if (failed_recently(h, constants.NO_FILL_BACKOFF)) {
    auto last = to_number(key_of(h, "last_try")).value_or(0);
    print("skipping interstitial due to recent no fill: " + text_form(std::floor(now() - last)) +
          " / " + text_form(constants.NO_FILL_BACKOFF));
    qualifies = false;
  } else if (first_provider_exclusive(h) && !xp_counted_mode && r.last_provider_shown == p) {
    // Remembered so that take_skipped can offer it at the loop end; the other skip reasons leave
    // no such note.
    r.skipped.push_back(pos);
    print("skipping interstitial due to same last shown provider: " + p);
    qualifies = false;
  } else if (!is_provider_ready(p)) {
    qualifies = false;
  }
  if (!qualifies) {
    preload_interstitial();
    return;
  }

  // The answer may come inside the load call and move the walk on: nothing follows the call.
  AdapterPtr lib = adapter_of(p);
  const std::string ty = str_of(h, "ty");
  json hook = h;
  if (ty == "interstitial_video" && lib && lib->load_video) {
    // Set before the load call, because an answer from inside that call is compared with it and
    // would otherwise be dropped as a mismatch.
    r.listen_to = p;
    call(lib, &Adapter::load_video, hook, "load_video");
  } else if (ty == "interstitial" && lib && lib->load_interstitial) {
    r.listen_to = p;
    call(lib, &Adapter::load_interstitial, hook, "load_interstitial");
  }
}

// The gate has two stages: the first opportunity is decided by the hook's "s" alone, the later
// ones by the time since the last ad. An allowed real show stamps the time in memory and in the
// saved data.
bool LibAdsV2::should_show_interstitial(const json& hook, bool check_only) {
  double now_s = now();
  // The absolute value matters when the clock is set back: an hour backwards gives 3600 and not a
  // negative number, which would block ads until the clock caught up.
  double diff = std::fabs(now_s - global_last_ad_shown);
  print("global_last_ad_shown difference " + text_form(diff));
  bool allowed = false;
  if (!was_tried_before) {
    // Only a value of 1 lets the first opportunity show an ad, and then the time is not looked at.
    // A missing or non-numeric "s" counts as 0, so the ad is refused and the next call goes to the
    // time check.
    if (to_number(key_of(hook, "s")).value_or(0) == 1) {
      print("initial show is true, force show");
      allowed = true;
      if (!check_only) was_tried_before = true;
    } else {
      print("initial show is false, dont allow ad");
      was_tried_before = true;
    }
  } else {
    print("initial show was tried, check times");
    // With a minimum of 60, a difference of 45 is refused and exactly 60 is allowed.
    if (diff < constants.MIN_TIME_BETWEEN_ADS) {
      print("Not displaying: too small GLOBAL time difference: " + text_form(diff) + " / " +
            text_form(constants.MIN_TIME_BETWEEN_ADS));
    } else {
      allowed = true;
    }
  }
  const std::string line(60, '-');
  print(line);
  print(std::string("Should show (interstitial): ") + (allowed ? "true" : "false"));
  print(line);
  if (allowed && !check_only) {
    global_last_ad_shown = now_s;
    if (!data.is_object()) data = json::object();
    data["last_suspend"] = static_cast<long long>(now_s);  // whole epoch seconds
    save_ads_data();
  }
  return allowed;
}

// `force` skips the time gate but not the checks of hook name, fill and provider. `check_only`
// asks the same questions and returns before anything is hidden or shown.
bool LibAdsV2::show_interstitial(const std::string& hook_name, bool force,
                                 bool disable_panel_on_next_show, bool check_only) {
  if (interstitials_disabled) {
    print("show_interstitial - interstitials disabled");
    return false;
  }
  if (!is_hook_name_valid(hook_name)) {
    print("show_interstitial() - bad hook name: " + hook_name);
    return false;
  }
  print("show_interstitial(" + hook_name + ") - force show: " + (force ? "true" : "false"));
  if (force) print("trying to force show interstitial");
  if (!can_serve(kUnit)) return false;
  auto it = road_map.find(kUnit);
  if (it == road_map.end() || it->second.hooks.empty()) {
    print("no interstitial road_map");
    return false;
  }
  json* hp = it->second.hook_at(it->second.counter);
  dump("Trying to show:", hp ? *hp : json());
  // Nothing is loaded at the current position, so a real request starts a preload for a later
  // opportunity, while a mere check leaves the walk alone.
  if (!hp || !filled(*hp)) {
    if (!check_only) preload_interstitial();
    return false;
  }
  // A copy, because record_show and the events raised during the show may change the entry while
  // the adapter still needs the hook.
  json hook = *hp;
  // A real show passes the gate for good: it closes the first opportunity and stamps the time.
  if (!force && !should_show_interstitial(hook, check_only)) return false;
  const std::string p = str_of(hook, "p");
  if (!is_provider_ready(p)) return false;

  // The operation is looked up first, so a hook that cannot show hides nothing for nothing.
  AdapterPtr lib = adapter_of(p);
  const std::string ty = str_of(hook, "ty");
  auto op = ty == "interstitial_video" ? &Adapter::show_video
            : ty == "interstitial"     ? &Adapter::show_interstitial
                                       : nullptr;
  // The adapter's operations are optional, so the selected member is tested for being set before
  // it is used.
  if (!op || !lib || !((*lib).*op)) return false;
  if (check_only) return true;

  // Hidden as an internal call, so the game's own choice in keep_banner_hidden is kept. `destroy`
  // is false, so the border image is kept for reuse.
  hide_banner(false, true);
  hide_panel(true);
  panel_disabled_on_next_show = disable_panel_on_next_show;

  // The walk's bookkeeping is done before the show: an adapter may report "displayed" and
  // "closed" from inside the call, and those move the walk on from `counter` 0.
  record_show(*this, it->second, hook);

  show_ad_loading_screen(true);
  // Set before the call, since "closed" may arrive inside it and clear both fields; set
  // afterwards, they would stay on with no ad showing.
  fullscreen_adverisment_mode = true;
  fullscreen_adverisment_type = "interstitial";
  call(lib, op, hook, "show_interstitial");
  return true;
}

bool LibAdsV2::check_will_show_interstitial(const std::string& hook_name, bool force) {
  print("BEGIN check_will_show_interstitial()");
  bool r = show_interstitial(hook_name, force, false, true);
  print(std::string("END check_will_show_interstitial() = ") + (r ? "true" : "false"));
  return r;
}

// Tells only whether the current hook is filled. Unlike show_interstitial it neither applies the
// time gate nor starts a preload, so a true here can still be followed by a refused show.
bool LibAdsV2::is_interstitial_available() {
  if (interstitials_disabled) {
    print("is_interstitial_available - interstitials disabled");
    return false;
  }
  if (!can_serve(kUnit)) return false;
  auto it = road_map.find(kUnit);
  if (it == road_map.end()) return false;
  json* h = it->second.hook_at(it->second.counter);
  return h && filled(*h);
}

}  // namespace lib_ads
