// The popup layer: back key, darkness, buttons, the three kinds and the small utilities.
#include <gtest/gtest.h>

#include "lib_ads/lib_ads_v2.h"
#include "runtime/utils.h"
#include "shell/parental_gate.h"
#include "shell_env.h"

namespace {

using namespace shell::lib_popups;
using json = nlohmann::json;

// An ad core that answers the interstitial questions as a test says.
struct FakeAds : lib_ads::LibAdsV2 {
  // The answer to whether an interstitial will come; a test sets it before it opens the finished
  // popup.
  bool will_show = false;
  // Engine clock times in ms, one per request, so a test can check both how many requests came and
  // when.
  std::vector<double> shown_at;
  bool check_will_show_interstitial(const std::string&, bool) override { return will_show; }
  bool show_interstitial(const std::string&, bool, bool, bool) override {
    shown_at.push_back(engine::engine().now_ms());
    // Reports success but sends no interstitialClose. A test dispatches that event itself or lets
    // the popup's own timer run out.
    return true;
  }
};

// A fresh env per test, with one list for the events of the callbacks made by record(). The
// callbacks capture the fixture, and the list grows until a test clears it.
struct PopupsTest : ::testing::Test {
  ShellEnv env;
  std::vector<json> answers;
  Callback record() {
    return [this](const json& e) { answers.push_back(e); };
  }
  std::shared_ptr<Popup> popup() { return layer()->popup(); }
  bool back() { return on_back_button_pressed(); }
};

// Walks one layer through its states in order; each step starts from what the step before left
// behind, so the steps cannot be reordered.
TEST_F(PopupsTest, BackKeyDecisionTable) {
  // No popup: the scene hears the key.
  EXPECT_FALSE(back());
  KindOptions o;
  o.callback = record();
  show_popup("rate_dialog", o);
  // Opening: swallowed, nothing closes.
  env.advance(50);
  // 50 ms is still inside the 150 ms open animation. True with the popup still there means that
  // the key was taken and dropped.
  EXPECT_TRUE(back());
  EXPECT_TRUE(popup());
  env.advance(200);
  // Shown: closes as the close button (sound, bounce, then index 2).
  const int clicks = env.clicks();
  EXPECT_TRUE(back());
  EXPECT_EQ(env.clicks(), clicks + 1);
  // The click comes at once but the answer only after the bounce, so the list is still empty here.
  EXPECT_TRUE(answers.empty());
  env.advance(300);
  EXPECT_FALSE(popup());
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0]["index"], 2);
  EXPECT_FALSE(back());

  // The finished popup swallows the key until its OK button shows, then closes without sound.
  int finished = 0;
  KindOptions f;
  f.callback = [&](const json&) { ++finished; };
  auto ads = std::make_shared<FakeAds>();
  // With an interstitial expected, the OK button stays hidden until the ad closes, which gives the
  // test a stretch where the key is swallowed.
  ads->will_show = true;
  runtime::globals().lib_ads = ads;
  show_popup("minigame_finished", f);
  env.advance(1000);
  EXPECT_TRUE(back());
  EXPECT_TRUE(popup());
  engine::engine().events().dispatch({{"name", "interstitialClose"}});
  const int before = env.clicks();
  // The close event has shown the OK button, so this press closes the popup and runs its callback
  // within the call, with no bounce to wait for.
  EXPECT_TRUE(back());
  EXPECT_FALSE(popup());
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(env.clicks(), before);

  // Without a layer nothing takes the key.
  destroy();
  EXPECT_FALSE(back());
  show_popup("rate_dialog", o);
  EXPECT_TRUE(env.logged("popups_interface not initialized") || !layer());
}

TEST_F(PopupsTest, DarknessActsOnlyAfter300MsAndNeverOnTheFinishedPopup) {
  struct Case {
    const char* kind;
    double wait;
    bool closes;
  };
  // Waits count from show_popup: 200 ms is too early and 320 just late enough. The finished popup
  // gets 10000 to show that waiting longer does not make its darkness active.
  for (Case c : {Case{"rate_dialog", 200, false}, Case{"rate_dialog", 320, true},
                 Case{"minigame_quit", 320, true}, Case{"minigame_finished", 10000, false}}) {
    SCOPED_TRACE(std::string(c.kind) + " after " + std::to_string(c.wait));
    answers.clear();
    KindOptions o;
    o.callback = record();
    // The rate dialog answers through callback and the quit popup through resume_callback;
    // recording both in one list lets the same count check serve either kind.
    o.resume_callback = record();
    show_popup(c.kind, o);
    env.advance(c.wait);
    env.h.tap(20, 20);  // far from the popup: the darkness
    // Leaves time for the closing bounce, so a popup still there has really ignored the tap.
    env.advance(400);
    EXPECT_EQ(!popup(), c.closes);
    if (c.closes) {
      EXPECT_EQ(answers.size(), 1u);
    }
    show_popup("");
  }
}

TEST_F(PopupsTest, TapOnTheFrameNeverReachesTheDarkness) {
  show_popup("rate_dialog", {});
  // Past the 300 ms after which the darkness acts, so the popup can survive the tap only because
  // the frame takes it.
  env.advance(400);
  auto c = engine::app::Headless::centre_of(*popup()->frame()->item("center"));
  env.h.tap(c.x, c.y);
  env.advance(300);
  EXPECT_TRUE(popup());
}

// With the gate off the confirm button answers directly. With it on the popup closes first, and
// the answer waits until the sum has been solved.
TEST(RateDialog, AnswersWithTheGateOffAndOn) {
  for (bool gate : {false, true}) {
    SCOPED_TRACE(gate ? "gate on" : "gate off");
    ShellEnv e2;  // a new engine: the gate reads its setting once per engine
    e2.settings()["parental_gate"] = gate;
    std::vector<json> answers;
    KindOptions o;
    o.callback = [&](const json& e) { answers.push_back(e); };
    show_popup("rate_dialog", o);
    e2.advance(400);
    ASSERT_TRUE(e2.tap("button_rate_confirm"));
    e2.advance(300);
    EXPECT_FALSE(layer()->popup());
    auto dialog = shell::parental_gate::open_dialog();
    if (!gate) {
      EXPECT_FALSE(dialog);
      ASSERT_EQ(answers.size(), 1u);
      EXPECT_EQ(answers[0]["index"], 1);
      continue;
    }
    ASSERT_TRUE(dialog);
    // The popup is already gone here, yet nothing has been answered: the gate holds the callback
    // back.
    EXPECT_TRUE(answers.empty());
    for (char d : std::to_string(dialog->sum.s)) ASSERT_TRUE(e2.tap(std::string("button_") + d));
    ASSERT_TRUE(e2.tap("continue"));
    // Outlasts the second that the gate waits after a right answer.
    e2.advance(1100);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["index"], 1);
  }
}

// Three ways to the OK button. Without an interstitial it shows as soon as the popup is open. With
// one it waits for the close event, or for a timer: three medals put the ad at 3 * 100 + 1000 =
// 1300 ms, and the button follows 5000 later, at 6300.
TEST_F(PopupsTest, FinishedPopupTimingTable) {
  struct Case {
    int medals;
    bool interstitial;
    bool close_event;
    double ok_at;  // ms after the open animation when the OK button shows
    bool analytics;
  };
  const Case cases[] = {
      {0, false, false, 0, false}, {3, true, false, 6300, true}, {1, true, true, 2000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.medals);
    std::vector<std::string> sent;
    // Keeps the arguments of each analytics call as text, to be searched for the timer's report
    // further down.
    runtime::utils::state().firebase = [&](const std::string&, const json& args) {
      sent.push_back(args.dump());
    };
    auto ads = std::make_shared<FakeAds>();
    ads->will_show = c.interstitial;
    runtime::globals().lib_ads = ads;
    int enabled = 0;
    set_medals_block_builder([&](engine::Group* parent, const std::string&) {
      MedalsBlock b;
      b.view = engine::display::new_rect(parent, 0, 0, 150, 60);
      b.show_new_medals = [n = c.medals] { return n; };
      b.enable = [&](bool f) { enabled += f; };
      return b;
    });
    int done = 0;
    KindOptions o;
    o.callback = [&](const json&) { ++done; };
    show_popup("minigame_finished", o);
    env.advance(150);  // the open animation
    // The table's times start here, after the animation, and not at show_popup.
    const double opened = engine::engine().now_ms();
    auto ok = popup()->item("button_ok");
    if (c.close_event) {
      // Stops at 1980 ms; the ad was asked for at 1 * 100 + 1000 = 1100. The event must show the
      // button at once, as no time passes before the checks.
      env.advance(c.ok_at - 20);
      engine::engine().events().dispatch({{"name", "interstitialClose"}});
    } else if (c.ok_at > 0) {
      // Looks 20 ms before the due time and, after the next step of 40, 20 ms past it: hidden at
      // 6280, visible at 6320.
      env.advance(c.ok_at - 20);
      EXPECT_FALSE(ok->is_visible());
      EXPECT_TRUE(layer()->back_button_blocked);
      EXPECT_EQ(enabled, 0);  // medals ignore taps until the button shows
      env.advance(40);
    }
    EXPECT_TRUE(ok->is_visible());
    // The back key is freed together with the button, so the popup cannot be left by key while its
    // button is hidden.
    EXPECT_FALSE(layer()->back_button_blocked);
    EXPECT_EQ(enabled, 1);
    if (c.interstitial) {
      ASSERT_EQ(ads->shown_at.size(), 1u);
      // 1300 ms for three medals and 1100 for one, give or take 20.
      EXPECT_NEAR(ads->shown_at[0] - opened, c.medals * 100 + 1000, 20);
    } else {
      EXPECT_TRUE(ads->shown_at.empty());
    }
    bool reported = false;
    for (auto& s : sent)
      reported |= s.find("interstitial_failed_buttons_timer") != std::string::npos;
    // The report goes out only when the timer had to show the button, so the case with a close
    // event must not send it.
    EXPECT_EQ(reported, c.analytics);
    // The OK button closes it without a click sound; the callback runs once.
    env.advance(800);
    const int clicks = env.clicks();
    ASSERT_TRUE(env.tap("button_close_minigame"));
    env.advance(300);
    EXPECT_FALSE(popup());
    EXPECT_EQ(env.clicks(), clicks);
    EXPECT_EQ(done, 1);
    // Longer than the latest time in the table, so a timer left running would fire in this stretch
    // and could raise the count.
    env.advance(7000);  // no timer of the popup outlives it
    EXPECT_EQ(done, 1);
    // The recorder refers to this round's list, so it has to be removed before the list goes out
    // of scope.
    runtime::utils::state().firebase = nullptr;
  }
}

// The four ways out of the quit popup. Only the quit button calls quit_callback; resume, the
// frame's close button and the back key all lead to resume_callback.
TEST_F(PopupsTest, QuitPopupCallbacks) {
  struct Case {
    const char* how;
    const char* expect;
  };
  for (Case c : {Case{"button_quit_minigame", "quit"}, Case{"button_resume_minigame", "resume"},
                 Case{"button_close_popup", "resume"}, Case{"back", "resume"}}) {
    SCOPED_TRACE(c.how);
    std::vector<std::string> calls;
    KindOptions o;
    o.quit_callback = [&](const json&) { calls.push_back("quit"); };
    o.resume_callback = [&](const json&) { calls.push_back("resume"); };
    show_popup("minigame_quit", o);
    // Before the pop-in the OK and X buttons are hidden and take no touches.
    ASSERT_TRUE(env.tap("button_quit_minigame"));
    // Covers the pop-in, and gives the early tap time to have an effect if it had been accepted.
    env.advance(1000);
    EXPECT_TRUE(calls.empty());
    const int clicks = env.clicks();
    if (std::string(c.how) == "back")
      EXPECT_TRUE(on_back_button_pressed());
    else
      ASSERT_TRUE(env.tap(c.how));
    env.advance(300);
    EXPECT_FALSE(popup());
    // Exactly one call in all, so quitting must not resume as well, nor the other way round.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], c.expect);
    // Only the frame's close button (the back key goes its way) clicks.
    const bool frame_close =
        std::string(c.how) == "button_close_popup" || std::string(c.how) == "back";
    EXPECT_EQ(env.clicks() - clicks, frame_close ? 1 : 0);
  }
}

TEST_F(PopupsTest, ReplacingAPopupRunsTheFirstOnesDestroyHookAtOnce) {
  int finished = 0;
  KindOptions f;
  f.callback = [&](const json&) { ++finished; };
  show_popup("minigame_finished", f);
  env.advance(400);
  show_popup("minigame_quit", {});
  // No time has passed since the replacement: the finished popup's callback has to run inside the
  // second show_popup.
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(popup()->popup_kind, "minigame_quit");
  // The darkness activation restarts: a tap 200 ms later does nothing.
  env.advance(200);
  // 600 ms after the first popup opened but only 200 after the second. The tap must do nothing, so
  // the delay counts from the popup now on screen.
  env.h.tap(20, 20);
  env.advance(300);
  EXPECT_TRUE(popup());
  // An unknown kind still closes the popup on screen and opens none, while the layer itself stays
  // enabled.
  show_popup("nonsense", {});
  EXPECT_FALSE(popup());
  EXPECT_TRUE(is_enabled());
}

TEST_F(PopupsTest, CancelledTouchGivesThePressedButtonItsSizeBack) {
  show_popup("rate_dialog", {});
  env.advance(400);
  auto like = env.find("button_rate_confirm");
  auto c = engine::app::Headless::centre_of(*like);
  engine::input().touch(engine::TouchPhase::Began, 0, c.x, c.y);
  env.advance(100);
  // A held button shrinks to 95 percent; the 100 ms before this check let the animation finish.
  EXPECT_NEAR(like->x_scale(), 0.95, 1e-9);
  engine::input().touch(engine::TouchPhase::Cancelled, 0, c.x, c.y);
  env.advance(100);
  EXPECT_NEAR(like->x_scale(), 1, 1e-9);
  // The cancelled touch must not count as a press, which would have closed the dialog.
  EXPECT_TRUE(popup());
}

TEST_F(PopupsTest, PopupSitsLowerWhileABannerShowsAndTheFrameHasALeastSize) {
  auto ads = std::make_shared<FakeAds>();
  runtime::globals().lib_ads = ads;
  show_popup("rate_dialog", {});
  EXPECT_EQ(popup()->y(), 0);
  // The flag is set between two popups because the position is chosen when a popup opens: 0
  // without a banner, 25 with one.
  ads->is_banner_shown = true;
  show_popup("minigame_quit", {});
  EXPECT_EQ(popup()->y(), 25);
  auto bare = new_popup_frame({nullptr, true, nullptr});
  bare->set_size(20, 30, true);
  // 20 by 30 was asked for, but the frame does not go below 110 either way.
  EXPECT_NEAR(bare->content_bounds().width(), 110, 1e-6);
  EXPECT_NEAR(bare->content_bounds().height(), 110, 1e-6);
  // Frames made directly belong to the test and not to the layer, so it destroys them itself.
  bare->destroy();
  auto frame = new_popup_frame({});
  frame->set_size(300, 200, true);
  // 300 - 110 = 190: the side pieces keep 110 between them and the centre takes the rest.
  EXPECT_NEAR(frame->item("center")->width(), 190, 1e-6);
  // The close button sits 11 in from the right edge and 10 down from the top edge.
  auto b = frame->close_button();
  // The frame is centred on its own origin, so 300 by 200 puts the right edge at 150 and the top
  // at -100; the button lands at (139, -90).
  EXPECT_NEAR(b->x(), 150 - 11, 1e-6);
  EXPECT_NEAR(b->y(), -100 + 10, 1e-6);
  frame->destroy();
}

TEST_F(PopupsTest, SmallUtilities) {
  // Digits are grouped by threes leftwards from the decimal point. The sign and the fraction are
  // left as they are, and a number given as text is accepted too.
  for (auto [in, out] : std::vector<std::pair<json, std::string>>{
           {1234567, "1 234 567"}, {-1234, "-1 234"}, {999, "999"}, {"1234.56", "1 234.56"}})
    EXPECT_EQ(comma_value(in), out) << in.dump();

  auto r = engine::display::new_rect(nullptr, 0, 0, 200, 50);
  // 200 already fits into 300, so the scale stays 1; the function does not enlarge.
  set_max_width(r.get(), 300);
  EXPECT_EQ(r->x_scale(), 1);
  // The third argument limits the height. The width asks for 100 / 200 = 0.5 and the height for 10
  // / 50 = 0.2, and the smaller scale wins.
  set_max_width(r.get(), 100, 10);
  EXPECT_NEAR(r->x_scale(), 0.2, 1e-9);
  r->remove_self();

  block_touch(true);
  // A second request while blocked does not stack another rect. Its 1000 ms then end the block
  // without a call to block_touch(false).
  block_touch(true, 1000);
  EXPECT_TRUE(runtime::globals().KEY_EVENT_BLOCKED);
  EXPECT_EQ(env.h.find_all("block_touch_rect").size(), 1u);
  env.advance(1100);
  EXPECT_FALSE(runtime::globals().KEY_EVENT_BLOCKED);
  EXPECT_FALSE(env.find("block_touch_rect"));
}

TEST_F(PopupsTest, ScreenshotsOfEachKind) {
  // will_show stays false, so the finished popup is not pictured waiting for an interstitial.
  auto ads = std::make_shared<FakeAds>();
  runtime::globals().lib_ads = ads;
  for (const char* kind : {"rate_dialog", "minigame_finished", "minigame_quit"}) {
    show_popup(kind, {});
    env.advance(1500);
    screenshot(std::string("popup_") + kind + ".png");
  }
}

}  // namespace

namespace {

TEST(OwnButton, ToggleFlipsOnlyOnAReleaseInsideAndADisabledButtonLetsTouchesPass) {
  ShellEnv env;
  using namespace shell::lib_popups;
  int released = 0, below = 0;
  auto under = engine::display::new_rect(nullptr, 240, 160, 200, 200);
  // Lies under the button and counts what reaches it, each phase separately; returning true takes
  // the touch.
  under->add_touch_listener([&](const engine::TouchEvent&) { return ++below, true; });
  OwnButtonOptions o;
  o.defaultFile = "images/popups/b.png";
  o.width = 60;
  o.height = 40;
  o.x = 240;
  o.y = 160;
  o.is_toggle = true;
  o.onRelease = [&](const engine::TouchEvent&) { ++released; };
  auto b = new_button(o);
  // The button covers x 210 to 270 and y 140 to 180, so the drag ends well outside it.
  env.h.drag({{240, 160}, {400, 300}}, 50);  // released outside: keeps its state
  EXPECT_FALSE(b->get_toggle_state());
  env.h.tap(240, 160);
  EXPECT_TRUE(b->get_toggle_state());
  EXPECT_EQ(b->state, "over");
  engine::input().touch(engine::TouchPhase::Began, 0, 240, 160);
  engine::input().touch(engine::TouchPhase::Cancelled, 0, 240, 160);
  EXPECT_FALSE(b->get_toggle_state());  // a cancel inside flips, but runs no release
  EXPECT_EQ(released, 1);
  // While enabled, the button takes all of these touches, the cancelled and the dragged-off ones
  // included.
  EXPECT_EQ(below, 0);
  b->setEnabled(false);
  env.h.tap(240, 160);
  EXPECT_GT(below, 0);

  OwnButtonOptions s;
  // The right slice is left empty, so the left one serves again, mirrored: hence the x scale of -1
  // below. No width is set, and the middle comes out 50 wide.
  s.default3 = ThreeSlices{{"images/popups/l.png", 10, 40}, {"images/popups/m.png", 5, 40}, {}};
  auto three = new_button(s);
  EXPECT_NEAR(three->item("default_middle")->width(), 50, 1e-9);
  EXPECT_NEAR(three->item("default_right")->x() - three->item("default_left")->x(), 50, 1e-9);
  EXPECT_EQ(three->item("default_right")->x_scale(), -1);
}

}  // namespace

namespace {

TEST(OwnButton, IconsInEveryFormTheLabelsOptionsAndParamsOnTheButton) {
  using namespace shell::lib_popups;
  const json def1 = {{"image", "images/popups/ic_a.png"}, {"width", 20}, {"height", 10}};
  const json def2 = {{"image", "images/popups/ic_b.png"}, {"width", 8}, {"height", 8}, {"x", 30}};
  struct Case {
    const char* name;
    json icon;
    // The default look's icons come first and the over look's after them, so the entry at half the
    // list's size is the first over icon: index 1 of 2, or 2 of 4.
    std::vector<std::string> items;
    // A plain path takes the button's icon_width of 16, while a definition brings its own width of
    // 20.
    double first_icon_width;
  };
  const Case cases[] = {
      {"a path", "images/popups/ic.png", {"ic_default", "ic_over"}, 16},
      {"one definition", def1, {"ic_default", "ic_over"}, 20},
      {"a list", json::array({def1, def2}), {"ic_default_1", "ic_default_2", "ic_over_1", "ic_over_2"}, 20},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ShellEnv env;
    OwnButtonOptions o;
    o.defaultFile = "images/popups/b.png";
    o.width = 60;
    o.height = 40;
    o.icon_width = 16;
    o.label = "Go";
    o.align_icon = "right";
    o.default_icon = k.icon;
    auto b = new_button(o);
    for (const auto& n : k.items) EXPECT_TRUE(b->item(n)) << n;
    auto icon = b->item(k.items.front());
    ASSERT_TRUE(icon);
    EXPECT_DOUBLE_EQ(icon->width(), k.first_icon_width);
    // Aligned to the right of the label: the label right of the centre, the icon left of it.
    EXPECT_GT(b->item("default_label")->x(), 0);
    EXPECT_LT(icon->x(), 0);
    EXPECT_DOUBLE_EQ(b->item(k.items[k.items.size() / 2])->x(), icon->x()) << "the over icon";
  }

  ShellEnv env;
  OwnButtonOptions o;
  o.defaultFile = "images/popups/b.png";
  o.label = "Left";
  o.label_align = engine::TextAlign::Left;
  o.label_anchor_x = 0;
  o.label_anchor_y = 1;
  // alpha is a property of the button, so it is applied there and does not show up in data. kind
  // is in both, and the params' "shop" replaces "data", while n is kept.
  o.params = {{"alpha", 0.5}, {"kind", "shop"}};
  o.data = {{"kind", "data"}, {"n", 1}};
  auto b = new_button(o);
  // Read from the over look, so the label options are seen to reach more than the default one.
  auto label = std::dynamic_pointer_cast<engine::Text>(b->item("over_label"));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->style().align, engine::TextAlign::Left);
  EXPECT_EQ(label->anchor_x(), 0);
  EXPECT_EQ(label->anchor_y(), 1);
  EXPECT_DOUBLE_EQ(b->alpha(), 0.5);
  EXPECT_EQ(b->data, (json{{"kind", "shop"}, {"n", 1}})) << "params come after data";
}

TEST(ToggleFromPushButton, FlipsOnAnEndInsideKeepsOnAnEndOutsideAndSwallowsWhileDisabled) {
  using namespace shell::lib_popups;
  ShellEnv env;
  int pressed = 0, released = 0, below = 0;
  auto under = engine::display::new_rect(nullptr, 240, 160, 200, 200);
  under->add_touch_listener([&](const engine::TouchEvent&) { return ++below, true; });
  engine::ButtonDef d;
  d.width = 60;
  d.height = 40;
  d.x = 240;
  d.y = 160;
  d.on_press = [&](const engine::TouchEvent&) { ++pressed; };
  d.on_release = [&](const engine::TouchEvent&) { ++released; };
  auto push = engine::new_button(nullptr, d);
  // A null button is refused with an empty result, not a toggle around nothing.
  EXPECT_FALSE(create_toggle_button(nullptr));
  auto t = create_toggle_button(push);
  EXPECT_FALSE(t->get_toggle_state());

  engine::input().touch(engine::TouchPhase::Began, 0, 240, 160);
  // At touch-down the button already looks as it will once flipped, though the state itself
  // changes only when the touch ends.
  EXPECT_TRUE(push->is_pressed()) << "the look after the flip";
  engine::input().touch(engine::TouchPhase::Ended, 0, 240, 160);
  EXPECT_TRUE(t->get_toggle_state());
  EXPECT_TRUE(push->is_pressed()) << "over is on";
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(released, 1);

  // This drag still counts as a press, the second one, although it neither flips nor releases.
  env.h.drag({{240, 160}, {400, 300}}, 50);  // released outside: stays on, no release
  EXPECT_TRUE(t->get_toggle_state());
  EXPECT_TRUE(push->is_pressed());
  EXPECT_EQ(released, 1);
  engine::input().touch(engine::TouchPhase::Began, 0, 240, 160);
  engine::input().touch(engine::TouchPhase::Cancelled, 0, 240, 160);  // an end inside flips
  EXPECT_FALSE(t->get_toggle_state());
  // Here a cancel inside runs the release callback, unlike the own button's toggle, so the count
  // goes to 2.
  EXPECT_EQ(released, 2);
  EXPECT_EQ(below, 0);

  push->set_enabled(false);
  env.h.tap(240, 160);
  EXPECT_FALSE(t->get_toggle_state());
  EXPECT_EQ(below, 0) << "swallowed";
  // The tap, the drag and the cancelled touch make three presses; the tap on the disabled button
  // adds none.
  EXPECT_EQ(pressed, 3);

  // With only an event callback it hears every phase, a release outside as "cancelled".
  std::vector<engine::TouchPhase> heard;
  engine::ButtonDef e;
  e.width = 60;
  e.height = 40;
  e.x = 100;
  e.y = 100;
  // No on_press or on_release is set, so all that the toggle reports has to come through this one
  // callback.
  e.on_event = [&](const engine::TouchEvent& ev) { heard.push_back(ev.phase); };
  auto only_event = create_toggle_button(engine::new_button(nullptr, e));
  engine::input().touch(engine::TouchPhase::Began, 1, 100, 100);
  // (300, 300) is outside the 60 by 40 button at (100, 100), so this Ended is heard as Cancelled
  // and the state stays off.
  engine::input().touch(engine::TouchPhase::Ended, 1, 300, 300);
  EXPECT_EQ(heard, (std::vector<engine::TouchPhase>{engine::TouchPhase::Began,
                                                     engine::TouchPhase::Cancelled}));
  EXPECT_FALSE(only_event->get_toggle_state());
}

}  // namespace
