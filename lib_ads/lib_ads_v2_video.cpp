// The rewarded video unit: the walk that keeps one video loaded, the show with its view record,
// and the readiness answer with the per-name limits of views per day and per hour.
#include <cmath>

#include "lib_ads/lib_ads_v2_walk.h"

namespace lib_ads {

using namespace walk;

namespace {
// Keeps a rewarded video loaded, shows it and answers whether one may be shown. preload_video
// steps the counter to a hook that qualifies and asks its adapter to load; is_video_ready and
// show_video then work on the hook at that counter. show_video records the time of each view in
// data under the hook name, and is_video_ready counts those times against the limits. After a show
// the counter is back at 0, so the walk has to run again before the next one.
constexpr const char* kUnit = "video";
constexpr double kDay = 86400, kHour = 3600;
}  // namespace

void LibAdsV2::preload_video() {
  print("preload_video()");
  RoadMapUnit* road = served_road(*this, kUnit);
  if (!road) return;
  Depth depth(walk_depth_[kUnit]);
  // With 3 hooks the bound is 4 * 3 + 16 = 28, so the 29th nested call stops and leaves the rest
  // to a timer.
  if (depth.too_deep(road->hooks.size())) {
    print("video walk nested too deep, trying again later");
    set_preload_timer(kUnit, constants.LOOP_END_RETRY);
    return;
  }
  RoadMapUnit& r = *road;
  const int cap_default = constants.DEFAULT_CAP["video"];
  int pos = next_position(r);

  // When the loop is over, the passed-over hooks get their turn. With skipped [1, 3] this call
  // takes 1, the next takes 3, as mode "skipped" makes loop_ended true each time, and the one
  // after finds none and resets.
  if (loop_ended(*this, r, pos) && !take_skipped(*this, r, pos)) {
    // Chosen before reset_roadmap, which zeroes the displayed counts that any_at_cap reads.
    double wait = any_at_cap(r, cap_default) ? constants.PRELOAD_DELAY["video"]
                                             : constants.LOOP_END_RETRY;
    reset_roadmap(kUnit);
    set_preload_timer(kUnit, wait);
    return;
  }

  mark_position(*this, r, pos, "set video preload counter: ");
  json* hp = r.hook_at(pos);
  if (!hp) return;
  json& h = *hp;
  const std::string p = str_of(h, "p");
  bool qualifies = true;
  // With a cap of 2, a hook displayed twice is passed over.
  if (at_cap(h, cap_default)) {
    print("video CAP for " + p + ": " + cap_text(h, cap_default));
    print("skipping rewarded_video due to reached CAP for provider: " + p);
    qualifies = false;
  } else if (failed_recently(h, constants.NO_FILL_BACKOFF)) {
    qualifies = false;
  } else if (first_provider_exclusive(h) && r.last_provider_shown == p) {
    // Only this case is remembered for a second try. take_skipped clears last_provider_shown, so
    // the hook is not passed over again for the same reason.
    r.skipped.push_back(pos);
    print("skipping rewarded video due to same last shown provider: " + p);
    qualifies = false;
  } else if (!is_provider_ready(p)) {
    qualifies = false;
  }
  if (!qualifies) {
    // The counter already stands at pos, so the nested call goes on from the hook after it.
    preload_video();
    return;
  }
  AdapterPtr lib = adapter_of(p);
  if (str_of(h, "ty") == "rewarded_video" && lib && lib->load_rewarded_video) {
    // Set before the call, since the adapter may answer from inside the load.
    r.listen_to = p;
    json hook = h;
    call(lib, &Adapter::load_rewarded_video, hook, "load_rewarded_video");
  }
}

void LibAdsV2::show_video(const std::string& hook_name) {
  print("show_video()");
  RoadMapUnit* road = served_road(*this, kUnit);
  if (!road) return;
  json* hp = road->hook_at(road->counter);
  dump("Trying to show RV:", hp ? *hp : json());
  if (!hp || !filled(*hp)) return;
  // A copy taken before record_show, so the adapter sees the displayed count from before this
  // show.
  const json hook = *hp;
  const std::string p = str_of(hook, "p");
  AdapterPtr lib = adapter_of(p);
  if (!is_provider_ready(p) || str_of(hook, "ty") != "rewarded_video" || !lib ||
      !lib->show_rewarded_video)
    return;

  hide_banner(false, true);
  // An internal hide, which leaves keep_panel_hidden alone so that a later internal show can bring
  // the panel back.
  hide_panel(true);
  // The view is recorded before the adapter is called, so it counts whatever comes of the show. An
  // entry that is not a list is replaced by a new one.
  if (!hook_name.empty() && !is_fixed_data_key(hook_name)) {
    if (!data.is_object()) data = json::object();
    json& views = data[hook_name];
    if (!views.is_array()) views = json::array();
    views.push_back(static_cast<long long>(now()));  // whole epoch seconds
    dump("LIB DATA", data);
    save_ads_data();
  }
  show_ad_loading_screen(true);
  fullscreen_adverisment_mode = true;
  fullscreen_adverisment_type = "rewarded";

  // The walk's bookkeeping before the show: the adapter may report the playback inside it.
  record_show(*this, *road, hook);
  call(lib, &Adapter::show_rewarded_video, hook, "show_rewarded_video");
}

std::pair<bool, std::string> LibAdsV2::is_video_ready(const std::string& hook_name,
                                                      bool check_only) {
  // This text also goes out with a positive answer: "unknown", or "videos_disabled" while
  // show_rewarded is off.
  std::string reason = "unknown";
  if (!initialized)
    reason = "not_initialized";
  else if (!show_rewarded)
    reason = "videos_disabled";
  auto answer = [&](bool ready, std::string why) {
    print(std::string("is_video_ready: ") + (ready ? "true" : "false"));
    return std::pair<bool, std::string>{ready, std::move(why)};
  };
  if (!can_serve(kUnit)) {
    print("is_video_ready - cant serve video");
    return answer(false, "not_initialized");
  }
  auto it = road_map.find(kUnit);
  if (it == road_map.end() || it->second.hooks.empty()) {
    print("is_video_ready - bad video roadmap");
    return answer(false, "bad_video_roadmap");
  }
  int pos = it->second.counter;
  print("is_video_ready for position: " + std::to_string(pos));
  // With no current hook, as after a show, the counter is 0 and the answer is
  // "bad_hook_settings_0".
  json* hp = it->second.hook_at(pos);
  if (!hp) {
    print("is_video_ready - bad hook_settings: " + std::to_string(pos));
    return answer(false, "bad_hook_settings_" + std::to_string(pos));
  }
  const json hook = *hp;
  const std::string p = str_of(hook, "p");
  if (!is_provider_ready(p)) {
    print("is_video_ready - bad provider");
    return answer(false, "bad_provider");
  }
  if (str_of(hook, "ty") != "rewarded_video") {
    print("is_video_ready - bad type");
    return answer(false, "bad_type");
  }
  AdapterPtr lib = adapter_of(p);
  if (!lib || !lib->is_rewarded_video_ready) {
    print("is_video_ready - missing check function");
    return answer(false, "missing_check_function");
  }
  // Starts as false, so a check that does not complete counts as no fill.
  bool ready = false;
  engine::guarded("is_rewarded_video_ready", [&] { ready = lib->is_rewarded_video_ready(hook); });
  print("is_video_ready - check provider lib: " + p + " - " + (ready ? "true" : "false") +
        " /pid: " + text_form(key_of(hook, "pid")) + " /sid: " + text_form(key_of(hook, "sid")));
  if (!ready) {
    if (check_only) {
      print("is_video_ready - check only");
    } else if (!auto_load_video) {
      // A new load is scheduled only when the caller wants more than a check, automatic loading is
      // on and no timer is pending, so repeated questions do not pile up timers.
      print("is_video_ready - autoload video is off");
    } else if (preload_timers.count(kUnit)) {
      print("video preload timer already active");
    } else {
      print("is_video_ready - no video, preload new one");
      set_preload_timer(kUnit, 1);
    }
    return answer(false, "no_fill");
  }
  if (hook_name.empty()) return answer(true, reason);

  print("checking availability for " + hook_name);
  // The limits sit in the hook under the hook name, for example {"shows_per_day": 5,
  // "shows_per_hour": 2}. Without a numeric limit the video is ready.
  const json& limits = key_of(hook, hook_name.c_str());
  if (!limits.is_object()) return answer(true, reason);
  auto per_day = to_number(key_of(limits, "shows_per_day"));
  auto per_hour = to_number(key_of(limits, "shows_per_hour"));
  if (!per_day && !per_hour) return answer(true, reason);
  // A limit of 0 or less switches the name off, whatever was viewed.
  if ((per_day && *per_day <= 0) || (per_hour && *per_hour <= 0)) {
    print("hookname disabled: " + hook_name);
    return answer(false, "hookname_disabled");
  }
  if (!data.is_object() || !data.contains(hook_name) || !data[hook_name].is_array())
    return answer(true, reason);
  json& views = data[hook_name];
  dump("view data for " + hook_name, views);
  // With now at 100000 the day begins at 13600 and the hour after 96400. Views at 13000, 13600,
  // 96400 and 99000 give day 3 and hour 1; the first is dropped.
  double now_s = now();
  json kept = json::array();
  int day = 0, hour = 0;
  for (const json& t : views) {
    auto v = to_number(t);
    if (!v || *v < now_s - kDay) continue;
    kept.push_back(t);
    ++day;
    if (*v > now_s - kHour) ++hour;
  }
  // Old and non-numeric entries leave the file here, even when check_only is set.
  views = kept;
  save_ads_data();
  print("rewarded views last day:  " + std::to_string(day));
  print("rewarded views last hour: " + std::to_string(hour));
  bool ok = true;
  // A limit of 5 lets a fifth view through at day 4 and refuses at day 5. If both limits are
  // reached, the hour's reason replaces the day's.
  if (per_day && !(*per_day > day)) {
    print("too many rewarded views last day");
    ok = false;
    reason = "day_cap_reached";
  }
  if (per_hour && !(*per_hour > hour)) {
    print("too many rewarded views last hour");
    ok = false;
    reason = "hour_cap_reached";
  }
  return answer(ok, reason);
}

std::pair<bool, std::string> LibAdsV2::check_is_video_ready(const std::string& hook_name) {
  return is_video_ready(hook_name, true);
}

}  // namespace lib_ads
