// The Huawei Ads adapter over its simulated plugin: the test slots of debug builds, the
// network's own words, shows that ask the plugin first, and the card a person sees.
#include "engine/display/text.h"
#include "engine/widgets/button.h"
#include "core_net_env.h"
#include "net_picture.h"

namespace {

const std::string kModule = "plugin.mivoka.huawei.ads";

std::shared_ptr<NetworkAdapter> huawei() {
  return std::make_shared<NetworkAdapter>(lib_ads::huawei_def());
}

// Sends the event the adapter listens for, as the plugin would. Extra fields are merged last, so a
// key such as info is added and a repeated name would replace the standard field.
void native(const std::string& type, const std::string& status, json extra = json::object()) {
  json e = {{"name", "HuaweiAdsEvent"}, {"provider", "huawei"}, {"type", type}, {"status", status}};
  for (auto& [k, v] : extra.items()) e[k] = v;
  engine::engine().events().dispatch(e);
}

// One entry per recorded call, in call order; comparing the whole list checks the number of calls
// as well as the slot each one used.
std::vector<json> first_args(const std::string& fn) {
  std::vector<json> out;
  for (auto& c : plugins::calls_of(kModule, fn)) out.push_back(plugins::arg(c.args, 0));
  return out;
}

}  // namespace

// With test ids on, the hook's pid is swapped for a test slot, and interstitials alternate between
// two slots. With them off the pid goes through unchanged. A hook without a pid loads nothing,
// even with test ids on.
TEST(Huawei, TestSlotsInDebugBuildsOfTheStore) {
  NetEnv probe("huawei");
  const json slots = probe.cfg()["huawei_ads_test_slots"];
  for (const char* k : {"interstitial_1", "interstitial_2", "rewarded"}) {
    ASSERT_TRUE(slots[k].is_string()) << k;
    const std::string s = slots[k];
    EXPECT_EQ(s.size(), 14u);
    EXPECT_EQ(s.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789"), std::string::npos);
  }
  struct Case {
    std::string name;
    bool test_ids;
    json pid;  // the hooks' pid; null: none
    std::vector<json> interstitials, rewarded;
  };
  const json i1 = slots["interstitial_1"], i2 = slots["interstitial_2"], rv = slots["rewarded"];
  const std::vector<Case> cases = {
      {"on", true, "q8mfw3nr6c", {i1, i2, i1}, {rv}},
      {"off", false, "q8mfw3nr6c", {"q8mfw3nr6c", "q8mfw3nr6c", "q8mfw3nr6c"}, {"q8mfw3nr6c"}},
      {"on, hook without pid", true, nullptr, {}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    NetEnv env("huawei");
    env.cfg()["huawei_ads_test_ids"] = k.test_ids;
    auto a = huawei();
    a->init(json::object());
    EXPECT_EQ(plugins::calls_of(kModule, "init").at(0).args, json::array({false, false}));
    json h = json::object();
    if (!k.pid.is_null()) h["pid"] = k.pid;
    // Three loads show the alternation turning round: slot 1, slot 2, then slot 1 again.
    for (int i = 0; i < 3; ++i) a->run("load_interstitial", h);
    a->run("load_rewarded_video", h);
    EXPECT_EQ(first_args("load_interstitial"), k.interstitials);
    EXPECT_EQ(first_args("load_video"), k.rewarded);
    // The warning names the slot in use, so it is the second load that logs this one; it may
    // appear only when a slot was really substituted.
    EXPECT_EQ(env.logged("Warning: using test id for interstitial - " + i2.get<std::string>()),
              k.test_ids && !k.pid.is_null());
    env.advance(2000);
    // The sim takes the test slots' shape as well as the hooks'.
    if (!k.pid.is_null()) {
      EXPECT_TRUE(env.has_event("interstitial_event:huawei:preload:true"));
    }
  }
}

// Each row compares the whole event list, so an empty list proves silence. In the third row three
// words go in and two events come out: one of the words must not report a further end of playback.
TEST(Huawei, Translation) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> natives;
    std::vector<std::string> events;
  };
  const std::vector<Case> cases = {
      {"opened says nothing", {{"interstitial", "opened"}}, {}},
      {"displayed", {{"interstitial", "displayed"}}, {"interstitial_event:huawei:displayed"}},
      {"cancelled or error end without reward",
       {{"rewardedVideo", "show_video_cancelled"}, {"rewardedVideo", "show_video_error"},
        {"rewardedVideo", "show_video_aborted"}},
       {"video_event:huawei:playback_ended:false", "video_event:huawei:playback_ended:false"}},
      {"no banner rows", {{"banner", "loaded"}}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    NetEnv env("huawei");
    auto a = huawei();
    a->init(json::object());
    for (auto& [t, st] : k.natives) native(t, st);
    EXPECT_EQ(env.ad_events, k.events);
  }
  NetEnv env("huawei");
  auto a = huawei();
  a->init(json::object());
  // The refusal's info is kept in the interstitial record but left out of the rewarded one. The
  // records are indexed below in the order the events are sent here.
  native("interstitial", "noads", {{"info", "no fill"}});
  native("rewardedVideo", "noads", {{"info", "no fill"}});
  native("rewardedVideo", "loaded");
  ASSERT_EQ(env.records.size(), 3u);
  EXPECT_EQ(env.records[0]["info"], "no fill");
  EXPECT_FALSE(env.records[1].contains("info"));
  EXPECT_TRUE(env.logged("\"rewarded_loaded\""));
  EXPECT_FALSE(a->rewarded_video_preloaded.has_value());  // readiness is the plugin's
  // Both contract entries are empty: this adapter offers no banner load and does not react to
  // system events such as suspend or exit.
  EXPECT_FALSE(a->contract()->onSystemEvent);
  EXPECT_FALSE(a->contract()->load_banner);
}

// Both shows ask the plugin first; with nothing loaded the core gets its answer at once.
TEST(Huawei, ShowsAskThePluginFirst) {
  NetEnv env("huawei");
  auto a = huawei();
  a->init(json::object());
  // Nothing is loaded yet, so the adapter makes up the closing events itself and the core is not
  // left without an answer.
  a->run("show_interstitial", json::object());
  a->run("show_rewarded_video", json::object());
  EXPECT_TRUE(plugins::calls_of(kModule, "show_interstitial").empty());
  EXPECT_TRUE(plugins::calls_of(kModule, "show_video").empty());
  EXPECT_EQ(plugins::calls_of(kModule, "is_interstitial_loaded").size(), 1u);
  EXPECT_EQ(env.ad_events, (std::vector<std::string>{"interstitial_event:huawei:closed",
                                                     "video_event:huawei:playback_ended:false"}));
  EXPECT_TRUE(env.logged("interstitial not ready"));
  EXPECT_TRUE(env.logged("rewarded not ready"));

  a->run("load_rewarded_video", {{"pid", "t4hbzs7kp2"}});
  env.advance(2000);
  env.ad_events.clear();
  // An aborted playback still reports displayed first, then the end without a reward.
  sim::script(kModule).push("rewarded", sim::Outcome::abort());
  a->run("show_rewarded_video", json::object());
  EXPECT_EQ(env.ad_events, (std::vector<std::string>{"video_event:huawei:displayed",
                                                     "video_event:huawei:playback_ended:false"}));
}

// The panel: first row at 0, gaps of one and a half rows after "Init" and the interstitial group,
// two after the rewarded group; the content rating rows reach the plugin.
TEST(Huawei, Panel) {
  NetEnv env("huawei");
  auto a = huawei();
  auto params = lib_ads::test_params("huawei");
  ASSERT_TRUE(params);
  auto panel = a->test(0, 0, *params);
  std::map<std::string, std::shared_ptr<engine::PushButton>> buttons;
  for (const auto& c : panel->children())
    if (auto b = std::dynamic_pointer_cast<engine::PushButton>(c)) buttons[b->label()] = b;
  // A row is 25 high. Init takes one and its gap is 37.5, giving 62.5; four interstitial rows and
  // 37.5 more give 200; three rewarded rows and a gap of 50 give 325.
  EXPECT_EQ(buttons["Init"]->y(), 0);
  EXPECT_EQ(buttons["Load interstitial image"]->y(), 62.5);
  EXPECT_EQ(buttons["Load Rewarded"]->y(), 62.5 + 4 * 25 + 37.5);
  EXPECT_EQ(buttons["Set Content W"]->y(), 62.5 + 4 * 25 + 37.5 + 3 * 25 + 50);
  // The release handlers are called directly, without a hit test. Init goes first because nothing
  // else in this test starts the adapter.
  buttons["Init"]->def().on_release(engine::TouchEvent{});
  buttons["Set Content PI"]->def().on_release(engine::TouchEvent{});
  buttons["Clear Content Rating"]->def().on_release(engine::TouchEvent{});
  // Clearing goes through the same plugin call with no arguments, not with an empty rating.
  auto calls = plugins::calls_of(kModule, "set_content_rating");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].args, json::array({"PI"}));
  EXPECT_EQ(calls[1].args, json::array());
  EXPECT_TRUE(env.logged("Set ad content rating: UNKNOWN"));
}

// The built-in document's Huawei hooks through the core: the card names a test slot.
TEST(Huawei, InterstitialCardPicture) {
  NetEnv env("huawei");
  Picture pic;
  if (!pic.window) GTEST_SKIP() << "no GL window";
  sim::install_overlay();
  auto a = huawei();
  a->init(json::object());
  a->run("load_interstitial", {{"pid", "q8mfw3nr6c"}});
  env.advance(2000);
  // This outcome leaves the card up for a person to answer, so its pixels and texts can still be
  // read after the show.
  sim::script(kModule).push("interstitial", sim::Outcome::person());
  a->run("show_interstitial", json::object());
  pic.save("sim_huawei_interstitial.png");
  EXPECT_TRUE(near_tint(pic.at(240, 100), "huawei"));
  std::vector<std::string> texts;
  // The card is a group on the overlay's layer and its words are direct children of that group.
  // Other objects are skipped, and the order of the children gives the order of the texts.
  for (const auto& g : engine::stage().layer("sim_native_ads")->children())
    if (auto grp = std::dynamic_pointer_cast<engine::Group>(g))
      for (const auto& c : grp->children())
        if (auto t = std::dynamic_pointer_cast<engine::Text>(c)) texts.push_back(t->text());
  // The first load takes the first test slot, so the card names it instead of the hook's pid.
  const std::string slot = env.cfg()["huawei_ads_test_slots"]["interstitial_1"];
  EXPECT_EQ(texts, (std::vector<std::string>{"HUAWEI", "SIMULATED INTERSTITIAL", slot, ""}));
}
