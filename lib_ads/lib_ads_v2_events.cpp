// The core's hearing of its adapters: the four ad events move the walks on, the full-screen
// mode ends, the game hears "rewarded_video_event" and "interstitialClose", the lifetime count
// of displayed ads sends its milestones, and on iOS the game's audio is muted around an ad.
#include "engine/audio/audio.h"
#include "lib_ads/lib_ads_v2_walk.h"

namespace lib_ads {

using namespace walk;

namespace {

void debug_block(const LibAdsV2& core, const char* title, const json& event) {
  const std::string line(59, '-');
  core.print(line);
  core.print(title);
  core.print("***** " + event.dump());
  core.print(line);
}

// Only a JSON true counts as success; a missing key, the number 1 or the text "true" is taken as a
// failure.
bool success_of(const json& event) {
  const json& s = key_of(event, "success");
  return s.is_boolean() && s.get<bool>();
}

}  // namespace

// Only "show" answers matter here. The result is written to the hook the counter points at, and a
// failure moves the walk on to the next hook.
bool LibAdsV2::on_banner_event(const json& event) {
  debug_block(*this, "-- BANNER EVENT", event);
  if (str_of(event, "action") != "show") return false;
  bool ok = success_of(event);
  auto it = road_map.find("banner");
  if (it != road_map.end())
    if (json* h = it->second.hook_at(it->second.counter)) {
      (*h)["last_try"] = now();
      (*h)["success"] = ok;
    }
  // Set before the walk goes on, so that when show_banner reaches the loop end its own
  // LOOP_END_RETRY timer is the last one set.
  set_preload_timer("banner");
  if (!ok) {
    show_banner(true, true);
  } else {
    if (it != road_map.end()) it->second.starting_id.reset();
    constants.PRELOAD_AFTER_TIME["banner"] = 5;
  }
  return false;
}

// A "preload" answer settles the load the walk is waiting for, "displayed" does the counting and
// muting, and "closed" undoes the full-screen state and restarts the timers.
bool LibAdsV2::on_interstitial_event(const json& event) {
  debug_block(*this, "-- INTERSTITIAL EVENT", event);
  const std::string action = str_of(event, "action");
  const std::string provider = str_of(event, "provider");
  if (action == "preload") {
    auto it = road_map.find("interstitial");
    // A counter of 0 or less means that no hook is being waited for, so a late answer has no entry
    // to be written to.
    if (it == road_map.end() || it->second.counter <= 0) {
      print("interstitial counter not set, exiting listener");
      return false;
    }
    RoadMapUnit& r = it->second;
    print("interstitial provider - expected: " + r.listen_to.value_or("nil") +
          ", got: " + provider);
    // Only the provider that was asked last may answer. If "a" was asked and "b" reports, the
    // event is dropped and `listen_to` stays set, so the answer of "a" still counts.
    if (!r.listen_to || *r.listen_to != provider) {
      print("interstitial providers dont match, ignoring preload event");
      return false;
    }
    bool ok = success_of(event);
    if (!ok && event.contains("info")) print("preload failed: " + text_form(event["info"]));
    // Cleared before the walk goes on: preload_interstitial below may set it for the next
    // provider, and clearing it later would lose that. It also makes a second answer to the same
    // load be ignored.
    r.listen_to.reset();
    if (json* h = r.hook_at(r.counter)) {
      (*h)["last_try"] = now();
      (*h)["success"] = ok;
    }
    set_preload_timer("interstitial");
    if (!ok) {
      // A house ad that fails uses up its position. With xp_position_counter going from 0 to 1,
      // the next pass looks for a house hook at position 2, and it starts afresh because the
      // counter and the starting id are cleared.
      if (xp_counted_mode && !xp_backfill_mode && provider == XP_PROVIDER) {
        ++xp_position_counter;
        r.counter = 0;
        r.starting_id.reset();
      }
      preload_interstitial();
    } else {
      // Another provider has filled again, so the backfill is no longer needed.
      if (xp_counted_mode && xp_backfill_mode && provider != XP_PROVIDER)
        disable_xp_backfill_mode();
      print("reset interstitial preload counter");
      // Looked up anew instead of through `r`, so this step does not depend on the entry having
      // outlived the calls above.
      if (auto again = road_map.find("interstitial"); again != road_map.end())
        again->second.starting_id.reset();
    }
  } else if (action == "closed") {
    // The state is cleared and the time stamped before "interstitialClose" goes out, so a listener
    // in the game already finds the ad finished. The stamp also makes the minimum time between ads
    // run from the close, not from the show.
    fullscreen_adverisment_mode = false;
    fullscreen_adverisment_type.reset();
    global_last_ad_shown = now();
    // show_interstitial hid the banner as an internal hide, and this short timer is what lets it
    // return.
    set_preload_timer("banner", 1);
    set_preload_timer("interstitial", constants.PRELOAD_DELAY["interstitial"]);
    engine::engine().events().dispatch(json{{"name", "interstitialClose"}});
    on_ios_ads_event({{"name", "ios_ads_event"}, {"mode", true}});
  } else if (action == "displayed") {
    if (xp_counted_mode && !xp_backfill_mode) {
      // Ads of other providers move the house position on: after two of them a counter that began
      // at 0 is 2, and the house hook is looked for at position 3.
      if (provider != XP_PROVIDER) ++xp_position_counter;
      print("xp_position_counter: " + std::to_string(xp_position_counter));
    }
    log_ads_displayed(event);
    // A house ad leaves the game's audio playing.
    if (provider != XP_PROVIDER) on_ios_ads_event({{"name", "ios_ads_event"}, {"mode", false}});
  }
  return false;
}

// Works like the interstitial handler, but a failed preload does not step to the next hook at
// once; it waits for the timer, and only when auto_load_video is on.
bool LibAdsV2::on_video_event(const json& event) {
  debug_block(*this, "-- VIDEO EVENT", event);
  const std::string action = str_of(event, "action");
  const std::string provider = str_of(event, "provider");
  auto& ev = engine::engine().events();
  if (action == "preload") {
    auto it = road_map.find("video");
    if (it == road_map.end() || it->second.counter <= 0) {
      print("rewarded video counter not set, exiting listener");
      return false;
    }
    RoadMapUnit& r = it->second;
    print("rewarded video provider - expected: " + r.listen_to.value_or("nil") +
          ", got: " + provider);
    if (!r.listen_to || *r.listen_to != provider) {
      print("rewarded video providers dont match, ignoring preload event");
      return false;
    }
    bool ok = success_of(event);
    r.listen_to.reset();
    if (json* h = r.hook_at(r.counter)) {
      (*h)["last_try"] = now();
      (*h)["success"] = ok;
    }
    // The game is told before the timers are set, and its listener may call back into the core.
    // The road map entry is therefore searched again below before it is used.
    ev.dispatch(json{{"name", "rewarded_video_event"}, {"action", "preload"}, {"success", ok}});
    set_preload_timer("video");
    if (!ok) {
      if (auto_load_video) set_preload_timer("video", constants.PRELOAD_DELAY["video"]);
    } else if (auto again = road_map.find("video"); again != road_map.end()) {
      again->second.starting_id.reset();
    }
  } else if (action == "playback_ended") {
    bool ok = success_of(event);
    fullscreen_adverisment_mode = false;
    fullscreen_adverisment_type.reset();
    global_last_ad_shown = now();
    // A watched video also closes the first interstitial opportunity, so the next interstitial is
    // judged by the time between ads.
    was_tried_before = true;
    // Kept for the "closed" event, which uses it to tell whether the reward was already reported.
    rewarded_video_success = ok;
    ev.dispatch(
        json{{"name", "rewarded_video_event"}, {"action", "playback_ended"}, {"success", ok}});
    if (auto_load_video) set_preload_timer("video", constants.PRELOAD_DELAY["video"]);
    set_preload_timer("banner", 1);
    on_ios_ads_event({{"name", "ios_ads_event"}, {"mode", true}});
  } else if (action == "closed") {
    fullscreen_adverisment_mode = false;
    fullscreen_adverisment_type.reset();
    // A video closed early may bring no "playback_ended", so the game is sent a failed one here.
    // After a successful playback this block is skipped, and the reward is not followed by a false
    // failure.
    if (!rewarded_video_success) {
      ev.dispatch(json{
          {"name", "rewarded_video_event"}, {"action", "playback_ended"}, {"success", false}});
      if (auto_load_video) set_preload_timer("video", constants.PRELOAD_DELAY["video"]);
      set_preload_timer("banner", 1);
    }
    rewarded_video_success = false;
    on_ios_ads_event({{"name", "ios_ads_event"}, {"mode", true}});
  } else if (action == "displayed") {
    // Each video starts without a reward, so a success left from an earlier one cannot hide an
    // early close.
    rewarded_video_success = false;
    log_ads_displayed(event);
    on_ios_ads_event({{"name", "ios_ads_event"}, {"mode", false}});
  }
  return false;
}

// Unlike the interstitial handler, it does not compare providers: a "preload" answer is credited
// to the hook at the current counter.
bool LibAdsV2::on_panel_event(const json& event) {
  debug_block(*this, "-- PANEL EVENT", event);
  if (str_of(event, "action") != "preload") return false;
  auto it = road_map.find("panel");
  if (it == road_map.end() || it->second.counter <= 0) return false;
  bool ok = success_of(event);
  if (json* h = it->second.hook_at(it->second.counter)) {
    (*h)["last_try"] = now();
    (*h)["success"] = ok;
  }
  if (!ok) {
    preload_panel(true);
  } else {
    print("reset panel preload counter");
    // The pass is closed before show_panel runs, so whatever that call starts begins with a fresh
    // starting id.
    it->second.starting_id.reset();
    show_panel(std::nullopt, true);
  }
  return false;
}

bool LibAdsV2::on_ads_response(const json& event) {
  debug_block(*this, "-- ADS RESPONSE EVENT", event);
  return false;
}

void LibAdsV2::log_ads_displayed(const json& event) {
  if (!ads_displayed_logging) {
    print("WARNING: log_ads_displayed logging is disabled !!!");
    return;
  }
  const std::string name = str_of(event, "name");
  // Only full-screen ads of outside providers are counted; house ads are left out.
  if ((name != "video_event" && name != "interstitial_event") ||
      str_of(event, "action") != "displayed" || str_of(event, "provider") == XP_PROVIDER)
    return;
  json counter = get_data("ads_counter").value_or(json::object());
  if (!counter.is_object()) counter = json::object();
  // A count, kept whole in the file; a stored value that is no usable count starts again.
  const auto stored = to_int<int64_t>(key_of(counter, "cnt"));
  // A stored 41 becomes 42. A missing, negative or too large value counts as 0 and becomes 1, so
  // the sum stays within kMaxStoredId.
  const int64_t cnt = (stored && *stored >= 0 && *stored < engine::kMaxStoredId ? *stored : 0) + 1;
  counter["cnt"] = cnt;
  print("log_ads_displayed ads_counter: " + text_form(cnt));
  for (const Milestone& m : kAdsDisplayedMilestones) {
    // Reached means at or past the count, so a milestone that was jumped over is still sent at the
    // next ad. Its name is then stored as true beside "cnt", which keeps it from being sent again.
    if (truthy(key_of(counter, m.name)) || m.count > cnt) continue;
    print(std::string("WARNING: ads_displayed milestone reached: ") + m.name);
    if (host().log_event) host().log_event(m.name, json::object());
    counter[m.name] = true;
  }
  // Written once after the loop, so the count and the new marks are stored together.
  set_data("ads_counter", counter);
}

void LibAdsV2::on_ios_ads_event(const json& record) {
  if (walk::str_of(runtime::globals().mivoka_settings, "targetPlatform") != "itunes") return;
  if (!record.is_object()) return;
  const json& m = key_of(record, "mode");
  // Only an explicit false mutes; a record without a usable `mode` restores the sound.
  bool mode = !(m.is_boolean() && !m.get<bool>());
  print(std::string("on_ios_ads_event ") + (mode ? "true" : "false"));
  auto& timers = engine::engine().timers();
  if (!mode) {
    // A new mute wins over a restore still pending; the channels it found playing are kept.
    timers.cancel(audio_restore_timer_);
    for (int ch = 1; ch <= engine::audio::kChannels; ++ch)
      if (engine::audio::is_playing(ch)) {
        engine::audio::pause(ch);
        // Channels paused by an earlier mute are no longer playing and are not found again, but
        // they stay in the set and are resumed with the rest.
        muted_channels_.insert(ch);
      }
    engine::audio::set_master_volume(0.0001);
    print("on_ios_ads_event - volume set to: 0.0001");
    return;
  }
  auto w = weak();
  // Two restores in a row leave one timer, the later one.
  timers.cancel(audio_restore_timer_);
  audio_restore_timer_ = timers.after(1000, [w] {
    auto c = w.lock();
    if (!c) return;
    c->print("timer : on_ios_ads_event");
    std::set<int> channels;
    // The swap empties the member first, so these channels are resumed once and the next mute
    // starts with an empty set.
    channels.swap(c->muted_channels_);
    for (int ch : channels) engine::audio::resume(ch);
    const json& music = key_of(runtime::globals().session, "music");
    int bg = host().music_channel ? host().music_channel() : 0;
    // The loop above may have resumed the background music although the session has music switched
    // off. It is paused again before the volume goes up; a channel of 0 means there is none.
    if (music.is_boolean() && !music.get<bool>() && bg > 0) {
      engine::audio::pause(bg);
      c->print("re-pause bg music on channel " + std::to_string(bg));
    }
    engine::audio::set_master_volume(1);
    c->print("on_ios_ads_event - volume set to: 1");
  });
}

}  // namespace lib_ads
