/*
 * Turns scene, overlay and ad events into show or hide decisions for the banner and times each
 * state. Once `load` has run, the scene observer, a hook in the shared utilities and the
 * "interstitialClose" listener all lead to `check_show_banner`. That method weighs the event
 * against the current scene, the tracked overlays and the full-screen and rate flags. Each
 * decision then passes to `log_banner_duration`, which closes one time stamp and opens the other.
 */
#include "lib_ads/lib_banners_logic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/scene.h"
#include "lib_ads/lib_ads_host.h"
#include "lib_ads/lib_ads_v2.h"
#include "runtime/globals.h"
#include "runtime/utils.h"

namespace lib_ads {

// Returns the first row whose lower bound is reached, so the rows must stay in descending order:
// 90 gives "90-120" and 89 gives "60-90".
const char* duration_bucket(double seconds) {
  struct Row {
    double from;
    const char* label;
  };
  static constexpr Row rows[] = {{120, ">120"}, {90, "90-120"}, {60, "60-90"}, {50, "50-60"},
                                 {40, "40-50"}, {30, "30-40"},  {20, "20-30"}, {15, "15-20"},
                                 {10, "10-15"}, {5, "5-10"},    {0, "<5"}};
  for (const Row& r : rows)
    if (seconds >= r.from) return r.label;
  // Reached only by a negative or NaN value, since the last row takes everything from 0 up.
  return "<5";
}

BannersLogic& banners_logic() { return engine::engine().service<BannersLogic>(); }

void load_banners_logic() { banners_logic().load(); }

// The observer and the listeners go with the engine, as the policy does.
BannersLogic::~BannersLogic() { *alive_ = false; }

void BannersLogic::print(const std::string& text) const {
  if (runtime::setting_true("debug")) engine::log_line("LIB BANNERS LOGIC: " + text);
}

void BannersLogic::load() {
  if (loaded_) return;
  loaded_ = true;
  // Time counts as shown from here, so the first hide reports the time since loading, while a
  // first show has no hidden stamp and reports nothing.
  banner_shown_at = engine::engine().now_ms();
  banner_hidden_at.reset();
  // Every scene's show phases and every overlay's show and hide reach the check.
  std::weak_ptr<bool> alive = alive_;
  observer_ = engine::scenes().add_observer([this, alive](const engine::SceneEvent& e) {
    // The destructor clears the flag, so an event that comes later returns before it touches the
    // members.
    if (auto a = alive.lock(); !a || !*a) return;
    using T = engine::SceneEventType;
    using P = engine::ScenePhase;
    if (e.overlay) {
      if (e.type == T::Show && e.phase == P::Will) {
        overlays_.push_back(e.scene);
        check_show_banner("overlay", "show");
      } else if (e.type == T::Hide && e.phase == P::Will) {
        // The name leaves the list before the check, so it is passed along; with an empty list the
        // check would otherwise have no overlay name and decide nothing.
        overlays_.erase(std::remove(overlays_.begin(), overlays_.end(), e.scene), overlays_.end());
        check_show_banner("overlay", "hide", e.scene);
      }
      return;
    }
    if (e.type == T::Show) check_show_banner("show", e.phase == P::Will ? "will" : "did");
  });
  runtime::utils::state().check_show_banner = [](const std::string& kind,
                                                 const std::string& phase,
                                                 const std::string& overlay_name) {
    banners_logic().check_show_banner(kind, phase, overlay_name);
  };
  auto& ev = engine::engine().events();
  ev.remove(close_listener_);
  close_listener_ = ev.add("interstitialClose", [](const engine::Event&) {
    auto& p = banners_logic();
    p.print("WARNING: try show banner on interstitialClosed");
    // Posing as a finished scene show brings the banner back only in a banner scene, with no
    // overlay, full-screen ad or rate popup in the way.
    p.check_show_banner("show", "did");
    return false;
  });
}

void BannersLogic::check_show_banner(const std::string& kind, const std::string& phase,
                                     const std::string& overlay_name) {
  // A tracked overlay takes precedence over the name the caller passes.
  std::string overlay = overlays_.empty() ? overlay_name : overlays_.back();
  const std::string current = engine::scenes().current_name();
  bool in_hub = std::find(banner_scenes.begin(), banner_scenes.end(), current) !=
                banner_scenes.end();
  auto& ads = runtime::globals().lib_ads;
  bool fullscreen = ads && ads->fullscreen_adverisment_mode;
  bool rate = rate_mode && rate_mode();

  std::optional<bool> show;  // no decision while empty
  std::string reason;
  // The order of the branches sets the priority: the cross-promotion is decided even during a
  // full-screen ad, while every kind below gives way to the full-screen and rate states.
  if (kind == "crosspromo") {
    if (phase == "open") show = false, reason = "Open crosspromo";
    else if (phase == "close" && in_hub && overlay.empty()) show = true, reason = "Close crosspromo";
  } else if (fullscreen) {
    show = false, reason = "Fullscreen ad displayed";
  } else if (rate) {
    show = false, reason = "Rate mode";
  } else if (kind == "special_popup") {
    if (phase == "open") show = false, reason = "Open special popup";
    else if (phase == "close" && in_hub && overlay.empty())
      show = true, reason = "Close special popup";
  } else if (kind == "overlay" && !overlay.empty()) {
    if (phase == "show") show = false, reason = "Show overlay " + overlay;
    else if (phase == "hide" && in_hub) show = true, reason = "Hide overlay " + overlay;
  } else if (kind == "show" && overlay.empty()) {
    // Leaving for another scene hides at "will", but a banner scene shows only at "did"; the other
    // two combinations decide nothing.
    if (phase == "will" && !in_hub) show = false, reason = "Show scene " + current;
    else if (phase == "did" && in_hub) show = true, reason = "Show scene " + current;
  }
  if (!show) return;
  if (*show) {
    if (ads) ads->show_banner();
    if (ads) ads->is_banner_shown = true;
  } else {
    if (ads) ads->hide_banner(true);
    if (ads) ads->is_banner_shown = false;
  }
  log_banner_duration(*show, reason);
}

void BannersLogic::log_banner_duration(bool shown, const std::string& reason) {
  double now = engine::engine().now_ms();
  // Picks the stamp of the state that is ending. A repeated show or hide finds it empty and
  // returns, so the running time is neither logged twice nor restarted. Shown at 1000 ms and
  // hidden at 13400 ms gives 12 s, "banner_hide" and "10-15".
  std::optional<double>& since = shown ? banner_hidden_at : banner_shown_at;
  if (!since) return;
  const double seconds = std::round((now - *since) / 1000.0);
  if (seconds >= 0) {
    const long long whole = static_cast<long long>(seconds);
    print(std::string(shown ? "banner was hiden for " : "banner was shown for ") +
          std::to_string(whole));
    if (host().log_event)
      host().log_event(shown ? "banner_show" : "banner_hide",
                       {{"time", whole}, {"time_string", duration_bucket(seconds)},
                        {"reason", reason}});
  }
  since.reset();
  (shown ? banner_shown_at : banner_hidden_at) = now;
}

}  // namespace lib_ads
