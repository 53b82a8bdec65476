// The OneMobile and Smaato adapters over their simulated plugins: the start-up that waits for a
// `pid`, loads that need both ids (an empty text counts), the banner's defaults, the translation,
// Smaato's own rewarded flag and skippable video, the roads through the core and the pictures.
#include "engine/widgets/button.h"
#include "net_env.h"

namespace plugins = engine::plugins;
namespace sim = lib_ads::sim;
using lib_ads::NetworkAdapter;

namespace {

// One adapter under test. `provider` fills hooks and events, `tag` follows "LIB_ADS_" in the log,
// `module` is the key under which the plugin's calls are recorded, and `event` is the name its
// native events carry.
struct Net {
  std::string provider, tag, module, event;
  // A factory, called again for each environment, so no adapter is shared between cases.
  std::function<lib_ads::NetworkDef()> def;
};

const Net kOneMobile = {"onemobile", "ONEMOBILE", "plugin.mivoka.lib_ads.onemobile",
                        "OnemobileEvent", lib_ads::onemobile_def};
const Net kSmaato = {"smaato", "SMAATO", "plugin.mivoka.lib_ads.smaato", "SmaatoEvent",
                     lib_ads::smaato_def};
// Holds copies of the two constants above. Globals of one source file are built in the order they
// are written, so this list must stay below them.
const std::vector<Net> kBoth = {kOneMobile, kSmaato};

// Overwrites the ids that `hook` gave, so the plugin arguments a test expects can be read straight
// from its own text.
json ids(const std::string& p, const std::string& ty, const std::string& pid,
         const std::string& sid, int pr = 1) {
  json h = hook(p, ty, pr);
  h["pid"] = pid;
  h["sid"] = sid;
  return h;
}

// Looks at direct children alone and leaves out whatever is not a push button. If two buttons
// share a label, the later child wins.
std::map<std::string, std::shared_ptr<engine::PushButton>> buttons_of(engine::Group& panel) {
  std::map<std::string, std::shared_ptr<engine::PushButton>> out;
  for (const auto& c : panel.children())
    if (auto b = std::dynamic_pointer_cast<engine::PushButton>(c)) out[b->label()] = b;
  return out;
}

// Keeps the order of the children and any repeated label, both of which the map of `buttons_of`
// would lose. That is why the panel test compares this list.
std::vector<std::string> labels_of(engine::Group& panel) {
  std::vector<std::string> out;
  for (const auto& c : panel.children())
    if (auto b = std::dynamic_pointer_cast<engine::PushButton>(c)) out.push_back(b->label());
  return out;
}

// An unknown label makes the map's `[]` return a null pointer, which the assertion catches before
// it is used. A failed ASSERT leaves this helper but not the calling test, which goes on to its
// next line.
void press(engine::Group& panel, const std::string& label) {
  auto b = buttons_of(panel)[label];
  ASSERT_TRUE(b) << label;
  // Calls the release handler directly with a default touch, so neither the button's position nor
  // its visibility plays a part.
  b->def().on_release(engine::TouchEvent{});
}

}  // namespace

// Without a `pid` only "init" is logged: nothing is started or registered, so a later `init`
// with one starts the network, once.
TEST(PidSidNetworks, InitWaitsForThePid) {
  for (const Net& n : kBoth) {
    SCOPED_TRACE(n.provider);
    AdNetEnv env;
    auto a = AdNetEnv::adapter(n.def());
    // The call is already there before `init`, so building the adapter is what sets the debug
    // mode. `at(0)` throws, and so fails the test, if nothing was recorded.
    EXPECT_EQ(plugins::calls_of(n.module, "SetDebugMode").at(0).args, json::array({true}));
    a->init({{"sid", "130000421"}});
    EXPECT_EQ(env.count_logged("\"init\""), 1);
    // The flag must stay unset, which differs from holding false: the network was not tried at
    // all.
    EXPECT_FALSE(a->initialized.has_value());
    EXPECT_EQ(engine::engine().events().count(n.event), 0u);
    EXPECT_TRUE(plugins::calls_of(n.module, "init").empty());

    a->init({{"pid", "1100014205"}});
    // The network is running by now, so this other `pid` must be dropped. The single recorded call
    // below still carries "1100014205".
    a->init({{"pid", "9999"}});
    EXPECT_EQ(a->initialized, std::optional<bool>(true));
    EXPECT_EQ(engine::engine().events().count(n.event), 1u);
    auto inits = plugins::calls_of(n.module, "init");
    ASSERT_EQ(inits.size(), 1u);
    EXPECT_EQ(inits[0].args, json::array({"1100014205"}));
    // One line from the call with the `sid` alone and one from the first call with a `pid`. The
    // third call adds none, as the adapter returns before it logs.
    EXPECT_EQ(env.count_logged("\"init\""), 2);
    EXPECT_TRUE(env.logged("LIB_ADS_" + n.tag));
  }
}

TEST(PidSidNetworks, LoadsNeedBothIdsAndBannersHaveDefaults) {
  // One load: the operation run on the adapter, the hook it gets, and the plugin function and
  // arguments that should come out.
  struct Case {
    std::string name, op;
    json hook;
    std::string fn;
    json args;  // null: no call and no log
  };
  // The rows cover a missing id, an empty one and the banner's fallbacks. "bottom" is passed on,
  // while "middle" gives "top" just as a missing `yAlign` does. A missing size gives "small", and
  // "large" goes through unchanged.
  const std::vector<Case> cases = {
      {"interstitial without sid", "load_interstitial", {{"pid", "1"}}, "load_interstitial", nullptr},
      {"banner without pid", "load_banner", {{"sid", "2"}}, "load_banner", nullptr},
      {"empty texts are ids", "load_interstitial", {{"pid", ""}, {"sid", ""}}, "load_interstitial",
       json::array({"", ""})},
      {"banner without yAlign and size", "load_banner", {{"pid", "1"}, {"sid", "2"}},
       "load_banner", json::array({"1", "2", "top", "small"})},
      {"banner at the bottom, its own size", "load_banner",
       {{"pid", "1"}, {"sid", "2"}, {"yAlign", "bottom"}, {"size", "large"}}, "load_banner",
       json::array({"1", "2", "bottom", "large"})},
      {"banner with another alignment word", "load_banner",
       {{"pid", "1"}, {"sid", "2"}, {"yAlign", "middle"}}, "load_banner",
       json::array({"1", "2", "top", "small"})},
  };
  for (const Net& n : kBoth)
    for (const Case& k : cases) {
      SCOPED_TRACE(n.provider + ": " + k.name);
      // A new environment for each pairing: the check for exactly one call would fail if calls of
      // the previous pairing were still recorded.
      AdNetEnv env;
      auto a = AdNetEnv::adapter(n.def());
      // Starting the network first leaves the ids as the reason for a call that does not come.
      a->init({{"pid", "1"}});
      a->run(k.op, k.hook);
      auto calls = plugins::calls_of(n.module, k.fn);
      // The log turns the words round: `load_banner` is logged as "banner_load". Any other
      // operation is taken for an interstitial, so a row with a third kind of load needs its own
      // word here.
      const std::string log = k.op == "load_banner" ? "\"banner_load\"" : "\"interstitial_load\"";
      if (k.args.is_null()) {
        EXPECT_TRUE(calls.empty());
        EXPECT_FALSE(env.logged(log));
      } else {
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].args, k.args);
        EXPECT_TRUE(env.logged(log));
      }
    }
  // No destroy: the core hides instead. Show and hide forward without a log.
  AdNetEnv env;
  // This adapter is never given an `init`, yet show and hide still reach the plugin.
  auto a = AdNetEnv::adapter(kOneMobile.def());
  EXPECT_FALSE(a->contract()->destroy_banner);
  EXPECT_FALSE(a->contract()->load_rewarded_video);
  a->run("show_banner", json::object());
  a->run("hide_banner", json::object());
  // Compares the whole list of calls, so an extra call or a changed order fails as well. The first
  // entry comes from building the adapter.
  EXPECT_EQ(AdNetEnv::fns(kOneMobile.module),
            (std::vector<std::string>{"SetDebugMode", "show_banner", "hide_banner"}));
  EXPECT_FALSE(env.logged("\"ads_onemobile\""));
}

// Feeds native events to a started adapter and compares what the core would hear. "clicked" has no
// counterpart: the four interstitial natives give three events.
TEST(PidSidNetworks, Translation) {
  struct Case {
    std::string name;
    std::vector<json> natives;  // type, status, fields; "name"/"provider" override
    std::vector<std::string> onemobile, smaato;  // events, with "<p>" for the provider
  };
  // Builds a native event. The extra fields are written last, so they can replace or add to the
  // type and status.
  auto n = [](const char* type, const char* status, json extra = json::object()) {
    json e = {{"type", type}, {"status", status}};
    for (auto& [k, v] : extra.items()) e[k] = v;
    return e;
  };
  const std::vector<Case> cases = {
      {"interstitial rows",
       {n("interstitial", "loaded"), n("interstitial", "opened"), n("interstitial", "clicked"),
        n("interstitial", "closed")},
       {"interstitial_event:<p>:preload:true", "interstitial_event:<p>:displayed",
        "interstitial_event:<p>:closed"},
       {"interstitial_event:<p>:preload:true", "interstitial_event:<p>:displayed",
        "interstitial_event:<p>:closed"}},
      {"banner rows", {n("banner", "loaded"), n("banner", "noads"), n("banner", "clicked")},
       {"banner_event:<p>:show:true", "banner_event:<p>:show:false"},
       {"banner_event:<p>:show:true", "banner_event:<p>:show:false"}},
      {"rewarded only for smaato",
       {n("rewardedVideo", "loaded"), n("rewardedVideo", "show_video_started"),
        n("rewardedVideo", "show_video_finished"), n("rewardedVideo", "show_video_aborted")},
       {},
       {"video_event:<p>:preload:true", "video_event:<p>:displayed",
        "video_event:<p>:playback_ended:true", "video_event:<p>:playback_ended:false"}},
      {"another name or provider, or an unknown status",
       {n("interstitial", "loaded", {{"provider", "startapp"}}),
        n("interstitial", "loaded", {{"name", "StartAppEvent"}}),
        n("interstitial", "displayed")},
       {}, {}},
  };
  for (const Net& net : kBoth)
    for (const Case& k : cases) {
      SCOPED_TRACE(net.provider + ": " + k.name);
      AdNetEnv env;
      auto a = AdNetEnv::adapter(net.def());
      a->init({{"pid", "1"}});
      // Taken after `init`, which writes log lines of its own, so that the later comparison sees
      // just what the events added.
      const int logs = env.count_logged("\"ads_" + net.provider + "\"");
      // A copy, because the missing fields are filled in below and the table is used again for the
      // second network.
      for (json e : k.natives) {
        // Fills the name and provider only where the row left them out. The row with "startapp"
        // keeps that provider but gets the right event name, so it tests the provider check by
        // itself.
        if (!e.contains("name")) e["name"] = net.event;
        if (!e.contains("provider")) e["provider"] = net.provider;
        engine::engine().events().dispatch(e);
      }
      std::vector<std::string> want;
      // Also a copy, as the placeholder is replaced in place: "banner_event:<p>:show:true" becomes
      // "banner_event:smaato:show:true". An expected text without "<p>" would make `replace`
      // throw.
      for (std::string s : net.provider == "smaato" ? k.smaato : k.onemobile)
        want.push_back(s.replace(s.find("<p>"), 3, net.provider));
      EXPECT_EQ(env.ad_events, want);
      // Picks the row of foreign events by the start of its name, so renaming that row would
      // silently drop this check. OneMobile's rewarded row also expects no events, but its log is
      // not compared.
      if (want.empty() && k.name.rfind("another", 0) == 0) {
        EXPECT_EQ(env.count_logged("\"ads_" + net.provider + "\""), logs);
      }
    }

  for (const Net& net : kBoth) {
    SCOPED_TRACE(net.provider);
    AdNetEnv env;
    auto a = AdNetEnv::adapter(net.def());
    a->init({{"pid", "1"}});
    AdNetEnv::native(net.event, net.provider, "interstitial", "noads", {{"info", "No fill"}});
    AdNetEnv::native(net.event, net.provider, "banner", "noads", {{"info", "No fill"}});
    ASSERT_EQ(env.records.size(), 2u);
    // The reason for a failed load reaches the top level of the interstitial's event but not of
    // the banner's. The untouched native event travels along under "_event".
    EXPECT_EQ(env.records[0].value("info", ""), "No fill");
    EXPECT_FALSE(env.records[1].contains("info"));
    EXPECT_EQ(env.records[0]["_event"]["info"], "No fill");
    // A system event only gives its debug line.
    env.ad_events.clear();
    a->contract()->onSystemEvent({{"type", "applicationSuspend"}});
    EXPECT_TRUE(env.ad_events.empty());
    EXPECT_TRUE(env.logged("LIB_ADS_" + net.tag));
    EXPECT_TRUE(env.logged("applicationSuspend"));
  }
}

// Smaato's readiness is its own flag: unset, true after "loaded", false after "noads", and false
// again once a show took it. A show without it answers at once and calls nothing.
TEST(Smaato, RewardedFlagAndSkippableVideo) {
  AdNetEnv env;
  auto a = AdNetEnv::adapter(kSmaato.def());
  a->init({{"pid", "1100014205"}});
  const json rv = {{"pid", "1100014205"}, {"sid", "130000423"}};
  // Before any load the flag is unset, and the readiness question treats that like false.
  EXPECT_FALSE(a->rewarded_video_preloaded.has_value());
  EXPECT_FALSE(a->is_rewarded_video_ready(rv));

  a->run("show_rewarded_video", rv);
  EXPECT_TRUE(plugins::calls_of(kSmaato.module, "show_video").empty());
  EXPECT_EQ(env.ad_events, (std::vector<std::string>{"video_event:smaato:playback_ended:false"}));

  // The scripted outcome serves one load. The first load below fails with it, and the second, with
  // nothing left in the script, is filled.
  sim::script(kSmaato.module).push("rewarded", sim::Outcome::nofill("No fill"));
  a->run("load_rewarded_video", rv);
  EXPECT_EQ(plugins::calls_of(kSmaato.module, "load_video").at(0).args, json::array({"1100014205", "130000423"}));
  env.advance(2000);
  EXPECT_EQ(a->rewarded_video_preloaded, std::optional<bool>(false));
  a->run("load_rewarded_video", rv);
  env.advance(2000);
  EXPECT_TRUE(a->is_rewarded_video_ready(rv));
  EXPECT_TRUE(env.logged("is_rewarded_video_ready: true"));

  // Drops the refused show and the two load results, so the list below holds the events of this
  // show alone.
  env.ad_events.clear();
  a->run("show_rewarded_video", rv);
  // Checked before the clock moves: the flag falls when the show begins, not when the video ends,
  // so one load cannot serve two shows.
  EXPECT_EQ(a->rewarded_video_preloaded, std::optional<bool>(false));
  EXPECT_EQ(plugins::calls_of(kSmaato.module, "show_video").size(), 1u);
  env.advance(3500);
  EXPECT_EQ(env.ad_events, (std::vector<std::string>{"video_event:smaato:displayed",
                                                     "video_event:smaato:playback_ended:true"}));

  // The skippable video: its own plugin calls and log words, answered as an interstitial; its
  // show does not ask first.
  env.ad_events.clear();
  // The names shift between the layers. The adapter's `load_rewarded_video` calls the plugin's
  // `load_video`, while the adapter's `load_video` calls `load_skippable_video`.
  a->run("load_video", {{"pid", "1100014205"}, {"sid", "130000422"}});
  EXPECT_EQ(plugins::calls_of(kSmaato.module, "load_skippable_video").at(0).args,
            json::array({"1100014205", "130000422"}));
  EXPECT_TRUE(env.logged("\"video_load\""));
  // Shown before the clock has moved, so the load is still pending. The call is passed to the
  // plugin all the same, and no event comes back.
  a->run("show_video", json::object());
  EXPECT_TRUE(env.logged("\"video_show\""));
  EXPECT_EQ(plugins::calls_of(kSmaato.module, "show_skippable_video").size(), 1u);
  EXPECT_EQ(env.ad_events.size(), 0u);  // nothing was loaded yet: the plugin says nothing
  env.advance(2000);
  // The second show comes after the fill delay. The three events below are the load's result
  // followed by the opening and closing of this one show.
  a->run("show_video", json::object());
  env.advance(3500);
  EXPECT_EQ(env.ad_events, (std::vector<std::string>{"interstitial_event:smaato:preload:true",
                                                     "interstitial_event:smaato:displayed",
                                                     "interstitial_event:smaato:closed"}));
}

// Each road names the hooks to put in the settings, the arguments expected at start-up and the
// plugin loads expected in return; `run_road` does the rest.
TEST(PidSidNetworks, RoadsThroughTheCore) {
  AdRoad om;
  om.provider = "onemobile";
  om.module = kOneMobile.module;
  om.hooks = json::array({ids("onemobile", "interstitial", "5e0b7c2a", "100411"),
                          ids("onemobile", "banner", "5e0b7c2a", "100412")});
  om.init_args = json::array({"5e0b7c2a"});
  om.loads = {{"load_interstitial", json::array({"5e0b7c2a", "100411"})},
              {"load_banner", json::array({"5e0b7c2a", "100412", "top", "small"})}};
  // Switched off because OneMobile has no rewarded video. Smaato's first road, which has one,
  // leaves the field at its default.
  om.rewarded = false;
  om.banner = true;
  run_road(om);

  // Smaato with the banner's alignment from the hook's `par`.
  json banner = ids("smaato", "banner", "1100014205", "130000424");
  // `par` is a text that itself holds JSON. Its alignment has to arrive in the plugin call, hence
  // "bottom" in this road's banner load and "top" in the OneMobile one.
  banner["par"] = "{\"yAlign\":\"bottom\"}";
  AdRoad sm;
  sm.provider = "smaato";
  sm.module = kSmaato.module;
  sm.hooks = json::array({ids("smaato", "interstitial", "1100014205", "130000421"),
                          ids("smaato", "rewarded_video", "1100014205", "130000423"), banner});
  sm.init_args = json::array({"1100014205"});
  // The rewarded hook is expected as the plugin's `load_video`, and the skippable one of the next
  // road as `load_skippable_video`.
  sm.loads = {{"load_interstitial", json::array({"1100014205", "130000421"})},
              {"load_video", json::array({"1100014205", "130000423"})},
              {"load_banner", json::array({"1100014205", "130000424", "bottom", "small"})}};
  sm.banner = true;
  run_road(sm);

  AdRoad v;
  v.provider = "smaato";
  v.module = kSmaato.module;
  v.hooks = json::array({ids("smaato", "interstitial_video", "1100014205", "130000422")});
  v.init_args = json::array({"1100014205"});
  v.loads = {{"load_skippable_video", json::array({"1100014205", "130000422"})}};
  v.rewarded = false;
  run_road(v);
}

TEST(PidSidNetworks, Panels) {
  AdNetEnv env;
  auto om = AdNetEnv::adapter(kOneMobile.def());
  auto params = lib_ads::test_params("onemobile");
  ASSERT_TRUE(params);
  auto panel = om->test(0, 0, *params);
  EXPECT_EQ(labels_of(*panel), (std::vector<std::string>{"Init", "Show banner", "Hide banner",
                                                         "Load interstitial", "Show interstitial"}));
  // The first and the last of five buttons are at 15 and 115, which makes a step of 25 if the rows
  // are even.
  EXPECT_EQ(buttons_of(*panel)["Init"]->y(), 15);
  EXPECT_EQ(buttons_of(*panel)["Show interstitial"]->y(), 115);
  EXPECT_TRUE(env.logged("banner_params:"));
  press(*panel, "Init");
  // The Init button takes its `pid` from the interstitial's parameters, so those must be present
  // for the panel to start the network.
  EXPECT_EQ(plugins::calls_of(kOneMobile.module, "init").at(0).args,
            json::array({(*params)["interstitial_params"]["pid"]}));

  auto sm = AdNetEnv::adapter(kSmaato.def());
  auto sp = lib_ads::test_params("smaato");
  ASSERT_TRUE(sp);
  // The panel is a temporary that lives until the end of this statement. That is enough, since
  // `labels_of` returns copies of the texts.
  EXPECT_EQ(labels_of(*sm->test(0, 0, *sp)),
            (std::vector<std::string>{"Init", "Show banner", "Hide banner", "Load interstitial",
                                      "Show interstitial", "Load video", "Show video",
                                      "Load Rewarded", "Show Rewarded", "Rewarded Ready"}));
  EXPECT_TRUE(env.logged("rewarded_video_params:"));
}

// What a person sees through the Smaato panel: the banner strip at the top, then the skippable
// video's card with its countdown.
TEST(Smaato, PanelPictures) {
  AdNetEnv env;
  AdPicture pic;
  // The pictures need a real window. Without one the test counts as skipped, not failed.
  if (!pic.window) GTEST_SKIP() << "no GL window";
  auto a = AdNetEnv::adapter(kSmaato.def());
  auto params = lib_ads::test_params("smaato");
  ASSERT_TRUE(params);
  auto panel = a->test(0, 0, *params);
  press(*panel, "Init");
  press(*panel, "Show banner");
  env.advance(2000);
  pic.save("sim_smaato_banner.png");
  // Two points inside the strip, then one to its left and one below it. A strip 320 wide that
  // covers x 90 and 390 but not 70 has to begin between 70 and 90.
  EXPECT_TRUE(pic.tinted(90, 10, "smaato"));
  EXPECT_TRUE(pic.tinted(390, 45, "smaato"));
  EXPECT_FALSE(pic.tinted(70, 10, "smaato"));
  EXPECT_FALSE(pic.tinted(90, 56, "smaato"));
  auto texts = overlay_texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "SMAATO BANNER small 320x50"), texts.end());
  EXPECT_EQ(env.events_of("banner_event"), (std::vector<std::string>{"banner_event:smaato:show:true"}));

  press(*panel, "Hide banner");
  press(*panel, "Load video");
  env.advance(2000);
  // Pushed after the load was filled and before the show, so it is the show that meets this
  // outcome.
  sim::script(kSmaato.module).push("video", sim::Outcome::person());
  // The clock is not moved after this press, so the countdown still stands at its first number, 3.
  press(*panel, "Show video");
  pic.save("sim_smaato_video.png");
  // The earlier list was a snapshot taken under the banner, so the texts have to be read again.
  texts = overlay_texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "SIMULATED VIDEO"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Skip in 3"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "1100014205/131000422"), texts.end());
}
