// The developer's panel of the mediation core: its column of buttons, a few buttons driving the
// library, and the video button and alerts that follow the rewarded-video answers.
#include <gtest/gtest.h>

#include "engine/device/alerts.h"
#include "engine/input/input.h"
#include "engine/widgets/button.h"
#include "runtime/lib_system_ui.h"
#include "shell/popups/shell_env.h"
#include "waterfall_env.h"

namespace {

using engine::PushButton;

std::vector<std::shared_ptr<PushButton>> buttons_of(const engine::Group& panel) {
  std::vector<std::shared_ptr<PushButton>> out;
  for (const auto& child : panel.children())
    if (auto b = std::dynamic_pointer_cast<PushButton>(child)) out.push_back(b);
  return out;
}

std::shared_ptr<PushButton> button(const engine::Group& panel, const std::string& label) {
  for (auto& b : buttons_of(panel))
    if (b->label() == label) return b;
  return nullptr;
}

// A finger on the button's centre, through the stage's hit test like a real tap.
void tap(const engine::Group& panel, const std::string& label) {
  auto b = button(panel, label);
  ASSERT_TRUE(b) << label;
  auto box = b->content_bounds();
  double x = (box.x_min + box.x_max) / 2, y = (box.y_min + box.y_max) / 2;
  engine::input().touch(engine::TouchPhase::Began, 1, x, y);
  engine::input().touch(engine::TouchPhase::Ended, 1, x, y);
}

bool called(const Scripted& net, const std::string& call) {
  return std::find(net.calls.begin(), net.calls.end(), call) != net.calls.end();
}

}  // namespace

TEST(AdsDebugPanel, OneColumnOfButtonsInItsGroups) {
  AdsEnv env;
  auto c = env.core();
  auto panel = c->test(12, 7);
  EXPECT_DOUBLE_EQ(panel->x(), 12);
  EXPECT_DOUBLE_EQ(panel->y(), 7);
  auto other = c->test();
  EXPECT_DOUBLE_EQ(other->x(), 0) << "a missing coordinate is 0";
  other->remove_self();

  // Label and top edge (in the group) of every button: 25 apart, 10 more between groups.
  const std::vector<std::pair<std::string, double>> column = {
      {"Init", 0},
      {"Preload interstitial", 35},
      {"Show interstitial", 60},
      {"Interstitial BAD HOOK", 85},
      {"Show banner", 120},
      {"Hide banner", 145},
      {"Show NEXT banner", 170},
      {"Keep banner hidden false", 195},
      {"Show Panel", 230},
      {"Hide Panel", 255},
      {"Load video", 290},
      {"Video not available", 315},
      {"Is video ready", 340},
      {"Change scene", 375},
      {"Reset times", 400},
      {"Remove ads", 425},
      {"Print roadmap", 450},
      {"Download settings", 485},
      {"Loading screen", 520},
  };
  auto bs = buttons_of(*panel);
  ASSERT_EQ(bs.size(), column.size());
  for (size_t i = 0; i < bs.size(); ++i) {
    SCOPED_TRACE(column[i].first);
    EXPECT_EQ(bs[i]->label(), column[i].first);
    auto box = bs[i]->child(0)->content_bounds();  // the button's face, without its label
    EXPECT_DOUBLE_EQ(box.x_min, 12);
    EXPECT_DOUBLE_EQ(box.y_min, 7 + column[i].second);
    EXPECT_DOUBLE_EQ(box.width(), 150);
    EXPECT_DOUBLE_EQ(box.height(), 30);
    EXPECT_DOUBLE_EQ(bs[i]->def().font_size, 12);
  }
  screenshot("ads_debug_panel.png");
}

TEST(AdsDebugPanel, ButtonsDriveTheLibrary) {
  WaterfallEnv env;
  auto& c = env.start(json::array({WaterfallEnv::h("admob", "interstitial", 1, {{"s", 1}})}));
  auto panel = c.test();

  // The keep-banner flag flips and the button tells its new state.
  tap(*panel, "Keep banner hidden false");
  EXPECT_EQ(c.keep_banner_hidden, true);
  tap(*panel, "Keep banner hidden true");
  EXPECT_EQ(c.keep_banner_hidden, false);
  EXPECT_TRUE(button(*panel, "Keep banner hidden false"));

  // A placement name the settings do not know is refused; the known one shows.
  env.open_unit("interstitial");
  ASSERT_TRUE(c.is_interstitial_available());
  tap(*panel, "Interstitial BAD HOOK");
  EXPECT_TRUE(env.shows.empty());
  tap(*panel, "Show interstitial");
  EXPECT_EQ(env.shows, (std::vector<std::string>{"admob1"}));

  // The times go, in memory only: records and lists are dropped, plain values stay.
  json before = {{"last_update", 5},
                 {"last_suspend", 6},
                 {"ads_counter", {{"total", 3}}},
                 {"hookname_1", {100, 200}},
                 {"note", "x"}};
  c.data = before;
  c.save_ads_data();
  c.global_last_ad_shown = 1234;
  tap(*panel, "Reset times");
  EXPECT_EQ(c.data, (json{{"last_update", 5}, {"last_suspend", 6}, {"note", "x"}}));
  EXPECT_EQ(c.global_last_ad_shown, 0);
  EXPECT_EQ(env.doc_file(lib_ads::kDataFile), before);

  // Each press sends a request, whether or not the last one has been answered.
  env.urls.clear();
  tap(*panel, "Download settings");
  tap(*panel, "Download settings");
  EXPECT_EQ(env.urls.size(), 2u);

  c.debug = true;
  tap(*panel, "Is video ready");
  EXPECT_TRUE(env.logged("VIDEO READY: false"));
}

TEST(AdsDebugPanel, VideoButtonFollowsTheRewardedAnswers) {
  WaterfallEnv env;
  auto& net = env.net("admob");
  net.sync = false;
  auto& c = env.start(json::array({WaterfallEnv::h("admob", "rewarded_video", 1)}));
  auto panel = c.test();
  auto video = buttons_of(*panel)[11];
  ASSERT_EQ(video->label(), "Video not available");

  // Not ready: the press shows nothing.
  net.video_ready = false;
  engine::input().dispatch_touch(*video, engine::TouchPhase::Ended);
  EXPECT_FALSE(called(net, "show_rewarded_video:admob1"));

  env.open_unit("video");
  env.advance(500);
  net.fills = {false, true};
  net.answer();
  EXPECT_EQ(video->label(), "Video not available");
  for (int i = 0; i < 1200 && net.pending.empty(); ++i) env.advance(100);  // the next try
  net.answer();
  EXPECT_EQ(video->label(), "Show video");

  net.video_ready = true;
  tap(*panel, "Show video");
  EXPECT_TRUE(called(net, "show_rewarded_video:admob1"));
}

TEST(AdsDebugPanel, PlaybackEndAlertsAndOutlivesPanelAndCore) {
  WaterfallEnv env;
  auto& net = env.net("admob");
  auto& c = env.start(json::array({WaterfallEnv::h("admob", "rewarded_video", 1)}));
  env.open_unit("video");  // loaded at once: the hook is filled
  auto panel = c.test();
  auto video = buttons_of(*panel)[11];

  struct Case {
    const char* name;
    std::optional<bool> success;  // nothing: closed without a playback
    bool ready_after;             // what the network says of its next video
    std::string title, message, button, label;
  };
  const Case cases[] = {
      {"rewarded", true, true, "Thanks", "Thanks for watching.", "No Problem", "Show video"},
      {"not rewarded", false, false, "Huh", "No prize for you", "Some other time",
       "Video not available"},
      {"closed early", std::nullopt, true, "Huh", "No prize for you", "Some other time",
       "Show video"},
  };
  runtime::lib_system_ui::load("Android", 30);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    for (auto& a : engine::device::open_alerts()) engine::device::cancel_alert(a.id);
    net.video_ready = k.ready_after;
    video->set_label(k.ready_after ? "Video not available" : "Show video");
    if (k.success)
      net.send("video_event", "playback_ended", *k.success);
    else
      net.send("video_event", "closed");
    auto alerts = engine::device::open_alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, k.title);
    EXPECT_EQ(alerts[0].message, k.message);
    EXPECT_EQ(alerts[0].buttons, std::vector<std::string>{k.button});
    EXPECT_EQ(video->label(), k.label);
    const int applied = runtime::lib_system_ui::state().applied;
    engine::device::answer_alert(alerts[0].id, 1);
    env.advance(50);  // answers arrive on the next frame
    EXPECT_EQ(runtime::lib_system_ui::state().applied, applied + 1) << "full screen again";
  }

  // The listener stays after the panel and the core are gone, and touches neither.
  panel->remove_self();
  panel.reset();
  video.reset();
  runtime::globals().lib_ads.reset();
  env.c.reset();
  auto& ev = engine::engine().events();
  ev.dispatch(json{{"name", "rewarded_video_event"}, {"action", "preload"}, {"success", true}});
  ev.dispatch(
      json{{"name", "rewarded_video_event"}, {"action", "playback_ended"}, {"success", true}});
  EXPECT_EQ(engine::device::open_alerts().back().title, "Thanks");
}
