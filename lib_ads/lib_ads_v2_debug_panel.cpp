// The developer's panel of the mediation core: one column of buttons that drives the library by
// hand (init, the four ad units, the bookkeeping times, the settings download). Nothing in the
// game builds it; a developer inserts the group where it suits a test build.
#include <functional>
#include <string>
#include <vector>

#include "engine/device/alerts.h"
#include "engine/display/display.h"
#include "engine/display/text.h"
#include "engine/widgets/button.h"
#include "lib_ads/lib_ads_v2.h"
#include "lib_ads/lib_ads_v2_walk.h"

namespace lib_ads {

namespace {

using engine::PushButton;

constexpr double kButtonWidth = 150;
constexpr double kButtonHeight = 30;
constexpr double kFontSize = 12;
constexpr double kStep = 25;      // from one button to the next
constexpr double kGroupGap = 10;  // added between two groups
constexpr double kLabelMargin = 4;  // kept free at either end of a label
// The rewarded placement the panel asks about.
constexpr const char* kVideoHook = "hookname_1";

constexpr const char* kVideoReady = "Show video";
constexpr const char* kVideoMissing = "Video not available";

std::string keep_banner_label(const LibAdsV2& c) {
  return std::string("Keep banner hidden ") +
         (c.keep_banner_hidden.value_or(false) ? "true" : "false");
}

// A label wider than its button is drawn at a smaller size, so that it stays inside the button.
void fit_label(PushButton& b) {
  for (const auto& child : b.children()) {
    auto text = std::dynamic_pointer_cast<engine::Text>(child);
    if (!text) continue;
    text->set_font_size(kFontSize);
    const double room = kButtonWidth - 2 * kLabelMargin;
    const double w = engine::measure_text(text->text(), text->style()).w;
    if (w > room) text->set_font_size(kFontSize * room / w);
  }
}

void relabel(PushButton& b, const std::string& label) {
  b.set_label(label);
  fit_label(b);
}

// What a button does: the core it drives and the button itself (for the ones that relabel).
using Action = std::function<void(LibAdsV2&, PushButton&)>;
struct Entry {
  std::string label;
  Action act;
};

// The column, group by group, top to bottom.
std::vector<std::vector<Entry>> panel_entries(const LibAdsV2& core) {
  return {
      {{"Init", [](LibAdsV2& c, PushButton&) { c.init(); }}},
      {{"Preload interstitial", [](LibAdsV2& c, PushButton&) { c.preload_interstitial(); }},
       {"Show interstitial", [](LibAdsV2& c, PushButton&) { c.show_interstitial("change_scene"); }},
       // A name outside hook_names: the library must refuse it.
       {"Interstitial BAD HOOK",
        [](LibAdsV2& c, PushButton&) { c.show_interstitial("i_am_a_bad_hook_name"); }}},
      {{"Show banner", [](LibAdsV2& c, PushButton&) { c.show_banner(); }},
       {"Hide banner", [](LibAdsV2& c, PushButton&) { c.hide_banner(); }},
       {"Show NEXT banner", [](LibAdsV2& c, PushButton&) { c.show_banner(true); }},
       {keep_banner_label(core),
        [](LibAdsV2& c, PushButton& b) {
          c.keep_banner_hidden = !c.keep_banner_hidden.value_or(false);
          relabel(b, keep_banner_label(c));
        }}},
      {{"Show Panel", [](LibAdsV2& c, PushButton&) { c.show_panel(); }},
       {"Hide Panel", [](LibAdsV2& c, PushButton&) { c.hide_panel(); }}},
      {{"Load video", [](LibAdsV2& c, PushButton&) { c.preload_video(); }},
       {kVideoMissing,
        [](LibAdsV2& c, PushButton&) {
          if (c.check_is_video_ready(kVideoHook).first) c.show_video("");
        }},
       {"Is video ready",
        [](LibAdsV2& c, PushButton&) {
          bool ready = c.is_video_ready(kVideoHook, true).first;
          c.print(std::string("VIDEO READY: ") + (ready ? "true" : "false"));
        }}},
      {{"Change scene", [](LibAdsV2& c, PushButton&) { c.change_scene("change_scene"); }},
       {"Reset times",
        [](LibAdsV2& c, PushButton&) {
          // The counters and view times only; the file follows with its next write.
          c.global_last_ad_shown = 0;
          if (!c.data.is_object()) return;
          for (auto it = c.data.begin(); it != c.data.end();) {
            if (it->is_object() || it->is_array())
              it = c.data.erase(it);
            else
              ++it;
          }
        }},
       {"Remove ads", [](LibAdsV2& c, PushButton&) { c.remove_ads(); }},
       {"Print roadmap",
        [](LibAdsV2& c, PushButton&) {
          json units = json::object();
          for (const auto& [unit, r] : c.road_map) units[unit] = r.to_json();
          c.dump("road_map", units);
        }}},
      {{"Download settings", [](LibAdsV2& c, PushButton&) { c.get_remote_settings(); }}},
      {{"Loading screen", [](LibAdsV2& c, PushButton&) { c.show_ad_loading_screen(true); }}},
  };
}

std::shared_ptr<PushButton> add_button(engine::Group* parent, double top, const std::string& label,
                                       std::weak_ptr<LibAdsV2> core, Action act) {
  engine::ButtonDef def;
  def.width = kButtonWidth;
  def.height = kButtonHeight;
  def.corner_radius = 2;
  def.fill_default = {0.88, 0.88, 0.88, 1};
  def.fill_over = {0.2, 0.6, 0.85, 1};
  def.label_default = {0, 0, 0, 1};
  def.label_over = {1, 1, 1, 1};
  def.font_size = kFontSize;
  def.label = label;
  // The button's position is its centre; the column's left and top edges sit at the origin.
  def.x = kButtonWidth / 2;
  def.y = top + kButtonHeight / 2;
  // The release needs the button it belongs to, which exists only once built.
  auto self = std::make_shared<engine::Handle<PushButton>>();
  def.on_release = [core, self, act = std::move(act)](const engine::TouchEvent&) {
    auto c = core.lock();
    auto b = self->get();
    if (c && b) act(*c, *b);
  };
  auto button = engine::new_button(parent, std::move(def));
  fit_label(*button);
  *self = button;
  return button;
}

// The answer of a watched video, and then the video button shows what is ready now.
void on_rewarded(const json& e, const std::weak_ptr<LibAdsV2>& core,
                 const engine::Handle<PushButton>& video) {
  const std::string action = walk::str_of(e, "action");
  const json& s = walk::key_of(e, "success");
  const bool ok = s.is_boolean() && s.get<bool>();
  if (action == "preload") {
    if (auto b = video.get()) relabel(*b, ok ? kVideoReady : kVideoMissing);
  } else if (action == "playback_ended") {
    if (ok)
      engine::device::show_alert("Thanks", "Thanks for watching.", {"No Problem"}, nullptr);
    else
      engine::device::show_alert("Huh", "No prize for you", {"Some other time"}, nullptr);
    auto c = core.lock();
    auto b = video.get();
    if (c && b) relabel(*b, c->is_video_ready(kVideoHook).first ? kVideoReady : kVideoMissing);
  }
}

}  // namespace

std::shared_ptr<engine::Group> LibAdsV2::test(double x, double y) {
  auto panel = engine::display::new_group(nullptr);
  panel->set_position(x, y);
  std::weak_ptr<LibAdsV2> core = weak();
  engine::Handle<PushButton> video;
  double top = 0;
  for (auto& group : panel_entries(*this)) {
    for (auto& entry : group) {
      auto b = add_button(panel.get(), top, entry.label, core, std::move(entry.act));
      if (entry.label == kVideoMissing) video = b;
      top += kStep;
    }
    top += kGroupGap;
  }
  // Heard for as long as the app runs; the panel and the core are held weakly, so answers that
  // come after either is gone change nothing of them.
  engine::engine().events().add("rewarded_video_event", [core, video](const engine::Event& e) {
    on_rewarded(e, core, video);
    return false;
  });
  return panel;
}

}  // namespace lib_ads
