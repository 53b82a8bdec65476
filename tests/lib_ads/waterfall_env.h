#pragma once
// Network adapters with scripted answers for the waterfalls: each load answers at once (from
// inside the call) or when the test says, with the fill the script gives.
#include <deque>

#include "ads_env.h"

struct Scripted {
  std::string provider;
  bool fill = true;       // the answer when the queue is empty
  std::deque<bool> fills;  // answers in order, then `fill`
  bool sync = true;       // answer from inside the load call
  bool video_ready = true;
  std::vector<std::string> calls;  // "load_interstitial:<pid>", "show_interstitial:<pid>", ...
  std::vector<std::string> pending;  // event names of loads not yet answered
  std::vector<std::string>* shown = nullptr;  // the shows of every network, in order
  std::vector<std::string>* loaded = nullptr;  // the loads of every network, in order
  int loads = 0;

  bool next_fill() {
    if (fills.empty()) return fill;
    bool f = fills.front();
    fills.pop_front();
    return f;
  }
  void send(const std::string& name, const std::string& action, std::optional<bool> ok = {}) {
    json e = {{"name", name}, {"provider", provider}, {"action", action}};
    if (ok) e["success"] = *ok;
    engine::engine().events().dispatch(e);
  }
  // Answers the oldest load not yet answered.
  void answer() {
    ASSERT_FALSE(pending.empty());
    std::string n = pending.front();
    pending.erase(pending.begin());
    send(n, n == "banner_event" ? "show" : "preload", next_fill());
  }
  void show(const std::string& op, const json& h) {
    calls.push_back(op + ":" + h.value("pid", std::string()));
    if (shown) shown->push_back(h.value("pid", std::string()));
  }
  void load(const std::string& op, const json& h, const std::string& event) {
    calls.push_back(op + ":" + h.value("pid", std::string()));
    if (loaded) loaded->push_back(h.value("pid", std::string()));
    ++loads;
    if (sync)
      send(event, event == "banner_event" ? "show" : "preload", next_fill());
    else
      pending.push_back(event);
  }
};

struct WaterfallEnv : AdsEnv {
  std::map<std::string, std::shared_ptr<Scripted>> nets;
  std::vector<std::string> game_events;  // "interstitialClose", "rewarded:<action>:<success>"
  std::shared_ptr<lib_ads::LibAdsV2> c;
  std::vector<std::string> shows;  // pids shown, in order
  std::vector<std::string> loads;  // pids loaded, in order

  explicit WaterfallEnv(const std::string& store = "play", bool debug = false)
      : AdsEnv(store, debug) {
    auto& ev = engine::engine().events();
    ev.add("interstitialClose", [this](const json&) {
      game_events.push_back("interstitialClose");
      return false;
    });
    ev.add("rewarded_video_event", [this](const json& e) {
      game_events.push_back("rewarded:" + e.value("action", std::string()) + ":" +
                            (e.value("success", false) ? "true" : "false"));
      return false;
    });
  }

  Scripted& net(const std::string& provider) {
    if (auto it = nets.find(provider); it != nets.end()) return *it->second;
    auto s = std::make_shared<Scripted>();
    s->provider = provider;
    s->shown = &shows;
    s->loaded = &loads;
    nets[provider] = s;
    lib_ads::adapter_registry().add("lib_ads_" + provider, [s] {
      auto a = std::make_shared<lib_ads::Adapter>();
      a->init = [](const json&) {};
      a->load_interstitial = [s](const json& h) { s->load("load_interstitial", h, "interstitial_event"); };
      a->load_video = [s](const json& h) { s->load("load_video", h, "interstitial_event"); };
      a->show_interstitial = [s](const json& h) { s->show("show_interstitial", h); };
      a->show_video = [s](const json& h) { s->show("show_video", h); };
      a->load_rewarded_video = [s](const json& h) { s->load("load_rewarded_video", h, "video_event"); };
      a->show_rewarded_video = [s](const json& h) { s->show("show_rewarded_video", h); };
      a->is_rewarded_video_ready = [s](const json&) { return s->video_ready; };
      a->load_banner = [s](const json& h) { s->load("load_banner", h, "banner_event"); };
      a->hide_banner = [s](const json& h) { s->calls.push_back("hide_banner:" + h.value("pid", std::string())); };
      a->destroy_banner = [s](const json& h) { s->calls.push_back("destroy_banner:" + h.value("pid", std::string())); };
      a->load_panel = [s](const json& h) { s->load("load_panel", h, "panel_event"); };
      a->show_panel = [s](const json& h) { s->show("show_panel", h); };
      a->hide_panel = [s](const json& h) { s->calls.push_back("hide_panel:" + h.value("pid", std::string())); };
      return a;
    });
    return *s;
  }

  // Starts the library on these hooks (no download due) and runs the clock until every
  // provider has started, without letting any unit's first preload fire.
  lib_ads::LibAdsV2& start(json hooks, json extra = json::object(), const std::string& store = "play") {
    for (auto& h : hooks) net(h["p"].get<std::string>());
    write_doc(lib_ads::kSettingsFile, doc_with(store, std::move(hooks), std::move(extra)));
    write_doc(lib_ads::kDataFile, {{"last_update", static_cast<long long>(now())}});
    c = core();
    advance(1000);  // the start timer
    EXPECT_TRUE(c->initialized);
    for (int i = 0; i < 100; ++i) {
      bool ready = true;
      for (auto& [name, rec] : c->providers_data) ready = ready && c->is_provider_ready(name);
      if (ready) break;
      advance(100);
    }
    return *c;
  }
  // Runs until the unit's first preload timer has fired.
  void open_unit(const std::string& unit) {
    for (int i = 0; i < 400 && !c->can_serve(unit); ++i) advance(100);
  }
  // The full-screen ad just shown reports itself on screen and then closed.
  void display_and_close(const std::string& event = "interstitial_event") {
    ASSERT_FALSE(shows.empty());
    std::string pid = shows.back();
    for (auto& [p, s] : nets)
      if (pid.rfind(p, 0) == 0) {
        s->send(event, "displayed");
        s->send(event, "closed");
        return;
      }
  }
  // Shows n interstitials one after the other, each past the minimum time since the last, each
  // closed and followed by the walk that loads the next.
  void show_interstitials(size_t n) {
    for (size_t i = 0; i < n; ++i) {
      shift(61);
      ASSERT_TRUE(c->show_interstitial("change_scene")) << "show " << i;
      display_and_close();
      advance(2100);  // the walk 1 s after the close; a pass at its end resets, 1 s more
    }
  }
  // Shows the loaded rewarded video under a name, plays it to its end and lets the walk load
  // the next one.
  void play_video(const std::string& hook_name = "") {
    size_t before = shows.size();
    c->show_video(hook_name);
    ASSERT_EQ(shows.size(), before + 1) << "no video was loaded";
    for (auto& [p, s] : nets)
      if (shows.back().rfind(p, 0) == 0) {
        s->send("video_event", "displayed");
        s->send("video_event", "playback_ended", true);
        s->send("video_event", "closed");
      }
    advance(500);
  }
  int total_loads() const {
    int n = 0;
    for (auto& [p, s] : nets) n += s->loads;
    return n;
  }
  // A named hook: pid "<p><n>" so calls read by position.
  static json h(const std::string& p, const std::string& ty, int pr, json extra = {}) {
    json x = hook(p, ty, pr, extra);
    x["pid"] = p + std::to_string(pr);
    return x;
  }
};
