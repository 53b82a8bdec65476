// The ironSource adapter over its simulated plugin: the road through the core in mediation mode,
// the mode flags, the start-up that waits for the app key and the plugin, banner arguments and
// the rewarded words.
#include "net_env.h"

namespace plugins = engine::plugins;
namespace sim = lib_ads::sim;
using lib_ads::NetworkAdapter;

namespace {

// The key under which the simulator is asked for the plugin's recorded calls, its dialect and its
// state.
const char* kModule = "plugin.mivoka.lib_ads.ironsource";

// The pid is the app key and is the same for all hooks, as the plugin is started with it once; the
// sid is the placement that the load calls pass on. Both are written after the extra fields and so
// win over them.
json is_hook(const std::string& ty, const std::string& sid, int pr, json extra = json::object()) {
  json h = hook("ironsource", ty, pr, std::move(extra));
  h["pid"] = "a1b2c3d51";
  h["sid"] = sid;
  return h;
}

// The tests that change the configuration do so before they call this, so the adapter finds the
// wanted mode at whatever point it reads it.
std::shared_ptr<NetworkAdapter> iron() {
  return AdNetEnv::adapter(lib_ads::ironsource_def(), lib_ads::ironsource_adapter);
}

}  // namespace

// Interstitial, rewarded and a banner (mediation mode) through the core.
TEST(IronSource, RoadThroughTheCore) {
  AdRoad r;
  r.provider = "ironsource";
  r.module = kModule;
  // The banner part of the road depends on this flag: without mediation the adapter logs "banners
  // disabled" and makes no load_banner call.
  r.setup = [](AdNetEnv& env) { env.cfg()["ironsource_mediation"] = true; };
  r.hooks = json::array({is_hook("interstitial", "1", 1), is_hook("rewarded_video", "2", 1),
                         is_hook("banner", "3", 1)});
  // The first value is the app key from the hooks' pid. The last three are mediation, a constant
  // true and demand-only; mediation switches demand-only off.
  r.init_args = json::array({"a1b2c3d51", false, false, true, true, false});
  // The hooks give the banner no size or position, so "top", "BANNER", 320 and 50 are the
  // defaults.
  r.loads = {{"load_interstitial", json::array({"1"})},
             {"load_video", json::array({"2"})},
             {"load_banner", json::array({"3", "top", "BANNER", 320, 50})}};
  r.banner = true;
  // The network reports the start and the close of a rewarded video.
  r.rewarded_events = {"displayed", "playback_ended:true", "closed"};
  r.check_loads = [](AdNetEnv&) {
    EXPECT_EQ(plugins::calls_of(kModule, "SetDebugMode").at(0).args, json::array({true, false}));
    EXPECT_EQ(plugins::calls_of(kModule, "check_integration").size(), 1u);
  };
  run_road(r);
}

// The mode flags from the configuration: the init call's mode arguments and the banners.
TEST(IronSource, Modes) {
  struct Case {
    const char* name;
    json keys;
    bool mediation, demand_only, banners;
  };
  // Demand-only is on unless mediation is set or its key is false, and banners need mediation
  // without banners_disabled. With no keys this gives false, true, false; with only
  // ironsource_demandOnly false, all three are off.
  const std::vector<Case> cases = {
      {"none", json::object(), false, true, false},
      {"mediation, banners disabled", {{"ironsource_mediation", true}, {"banners_disabled", true}},
       true, false, false},
      {"demand-only off", {{"ironsource_demandOnly", false}}, false, false, false},
      {"mediation", {{"ironsource_mediation", true}}, true, false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    AdNetEnv env;
    // Removes whatever the environment may have set, so that the "none" row really tests missing
    // keys.
    env.cfg().erase("ironsource_mediation");
    env.cfg().erase("banners_disabled");
    for (auto& [key, v] : k.keys.items()) env.cfg()[key] = v;
    auto a = iron();
    a->init({{"pid", "a1b2c3d51"}});
    auto init = plugins::calls_of(kModule, "init").at(0).args;
    EXPECT_EQ(init[3], k.mediation);
    EXPECT_EQ(init[4], true);
    EXPECT_EQ(init[5], k.demand_only);
    EXPECT_EQ(plugins::calls_of(kModule, "set_banners_enabled").at(0).args,
              json::array({k.banners}));
    // The manual mode setter is called only when the configuration names a mode; InitRule covers
    // that side.
    EXPECT_TRUE(plugins::calls_of(kModule, "set_rv_manual_mode").empty());
    EXPECT_TRUE(plugins::calls_of(kModule, "set_level_play_listeners").empty());
    // The setters come before the start-up.
    auto order = AdNetEnv::fns(kModule);
    // If init were missing, find would return end() and the comparison would still hold. The at(0)
    // on the init calls above rules that out.
    EXPECT_LT(std::find(order.begin(), order.end(), "set_banners_enabled"),
              std::find(order.begin(), order.end(), "init"));
    // With banners off the load stops inside the adapter: the log line takes the place of the
    // plugin call. The two checks below are therefore opposites in all four rows.
    a->run("load_banner", {{"sid", "3"}});
    EXPECT_EQ(plugins::calls_of(kModule, "load_banner").size(), k.banners ? 1u : 0u);
    EXPECT_EQ(env.logged("banners disabled"), !k.banners);
  }
}

// The start-up waits for the app key and the plugin; the optional setters and the sticker.
TEST(IronSource, InitRule) {
  {
    AdNetEnv env;
    auto a = iron();
    // Without a pid the attempt is logged but leaves no trace in the state: initialized stays
    // empty and no listener is added. That is what lets the second init, with the key, go through
    // as a first one.
    a->init(json::object());
    EXPECT_TRUE(env.logged("init (demandOnly_mode = true, mediation = false)"));
    EXPECT_TRUE(env.logged("\"init\""));
    EXPECT_FALSE(a->initialized.has_value());
    EXPECT_EQ(engine::engine().events().count("IronsourceEvent"), 0u);
    a->init({{"pid", "a1b2c3d51"}});
    EXPECT_EQ(a->initialized, std::optional<bool>(true));
    EXPECT_EQ(plugins::calls_of(kModule, "init").size(), 1u);
    // Exactly one listener after two init calls; a second one would handle each plugin event
    // twice.
    EXPECT_EQ(engine::engine().events().count("IronsourceEvent"), 1u);
    EXPECT_EQ(plugins::calls_of(kModule, "set_auto_banner_sticker").at(0).args,
              json::array({true, 2}));
  }
  {
    AdNetEnv env;
    env.cfg()["banner_sticker"] = 0;
    env.cfg()["ironsource_rv_manual_mode"] = "manual";
    auto a = iron();
    a->init({{"pid", "a1b2c3d51"}});
    // The first argument says whether the sticker is on, the second is the configured number. A 0
    // gives false and 0, and no entry at all gives true and 2 as in the block above.
    EXPECT_EQ(plugins::calls_of(kModule, "set_auto_banner_sticker").at(0).args,
              json::array({false, 0}));
    EXPECT_EQ(plugins::calls_of(kModule, "set_rv_manual_mode").at(0).args, json::array({"manual"}));
  }
  {
    // A plugin without the optional calls still starts.
    AdNetEnv env;
    // This is a copy of the plugin's description, so erasing functions has no effect until the
    // variant is registered. That happens before the adapter is started.
    auto d = sim::dialect(kModule);
    for (const char* fn : {"set_rv_manual_mode", "set_level_play_listeners", "set_banners_enabled",
                           "set_auto_banner_sticker", "check_integration"})
      d.functions.erase(fn);
    sim::register_variant(d);
    // The mode is configured on purpose: the setter is wanted here, and it is left out only
    // because the plugin lacks it.
    env.cfg()["ironsource_rv_manual_mode"] = "manual";
    auto a = iron();
    a->init({{"pid", "a1b2c3d51"}});
    EXPECT_EQ(AdNetEnv::fns(kModule), (std::vector<std::string>{"SetDebugMode", "init"}));
  }
}

// Banner arguments: side numbers outside (0, 4096] count as absent; the size falls back to the
// configuration, then "BANNER".
TEST(IronSource, BannerArguments) {
  struct Case {
    json hook;
    json args;
  };
  // Width and height are judged separately. "abc" and 0 fall back to 320 and 50; the string "400"
  // is read as a number, while 5000 is over the limit and gives 50. An unknown yAlign such as
  // "middle" becomes "top".
  const std::vector<Case> cases = {
      {{{"sid", "3"}, {"banner_width", "abc"}, {"banner_height", 0}},
       json::array({"3", "top", "BANNER", 320, 50})},
      {{{"sid", "3"}, {"banner_width", "400"}, {"banner_height", 5000}, {"yAlign", "bottom"},
        {"banner_size", "LARGE"}},
       json::array({"3", "bottom", "LARGE", 400, 50})},
      {{{"sid", "3"}, {"banner_width", -1}, {"yAlign", "middle"}},
       json::array({"3", "top", "SMART", 320, 50})},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.hook.dump());
    AdNetEnv env;
    env.cfg()["ironsource_mediation"] = true;
    // Only the row that expects SMART gets a configured size. If all rows had one, the first could
    // not show the last fallback, "BANNER".
    if (k.args[2] == "SMART") env.cfg()["banner_size"] = "SMART";
    auto a = iron();
    a->init({{"pid", "a1b2c3d51"}});
    a->run("load_banner", k.hook);
    EXPECT_EQ(plugins::calls_of(kModule, "load_banner").at(0).args, k.args);
  }
  // A banner hook without a placement is ignored without a log.
  AdNetEnv env;
  env.cfg()["ironsource_mediation"] = true;
  auto a = iron();
  a->run("load_banner", json::object());
  EXPECT_FALSE(env.logged("\"banner_load\""));
}

// The rewarded words: "opened" is the start, "closed" an added row; no flag is kept; shows ask
// the plugin with the placement and answer at once when nothing is ready.
TEST(IronSource, RewardedWordsAndShows) {
  AdNetEnv env;
  auto a = iron();
  a->init({{"pid", "a1b2c3d51"}});
  // Three words go in and two events come out: "show_video_started" has no translation here, so
  // the start is not reported twice.
  for (const char* s : {"opened", "closed", "show_video_started"})
    AdNetEnv::native("IronsourceEvent", "ironsource", "rewardedVideo", s);
  // The same word under another provider's name is dropped, so the list below stays at two events.
  AdNetEnv::native("IronsourceEvent", "admob", "rewardedVideo", "opened");
  EXPECT_EQ(env.ad_events, (std::vector<std::string>{"video_event:ironsource:displayed",
                                                     "video_event:ironsource:closed"}));
  // The preload flag stays empty after "loaded". Whether a video is ready is asked of the plugin
  // at each show instead, as the is_video_loaded call below proves.
  AdNetEnv::native("IronsourceEvent", "ironsource", "rewardedVideo", "loaded");
  EXPECT_FALSE(a->rewarded_video_preloaded.has_value());

  // Drops the events of the words above, so that the last list holds only what the two shows
  // answer.
  env.ad_events.clear();
  a->run("show_interstitial", {{"sid", "1"}});
  // Called directly because the result matters here: false says that no video was started. The
  // adapter still sends playback_ended:false itself, so the core is not left waiting for an end.
  EXPECT_FALSE(a->show_rewarded_video({{"sid", "2"}}));
  EXPECT_EQ(plugins::calls_of(kModule, "is_interstitial_loaded").at(0).args, json::array({"1"}));
  EXPECT_EQ(plugins::calls_of(kModule, "is_video_loaded").at(0).args, json::array({"2"}));
  EXPECT_EQ(env.ad_events, (std::vector<std::string>{"interstitial_event:ironsource:closed",
                                                     "video_event:ironsource:playback_ended:false"}));
  EXPECT_TRUE(plugins::calls_of(kModule, "show_interstitial").empty());
  EXPECT_TRUE(plugins::calls_of(kModule, "show_video").empty());
}

// What a person sees in mediation mode: the network's banner strip at the top, with the
// sticker the configuration asks for by default.
TEST(IronSource, PictureOfTheBanner) {
  AdNetEnv env;
  AdPicture pic;
  // Without a window there are no pixels to read, so the test is skipped rather than failed.
  if (!pic.window) GTEST_SKIP() << "no GL window";
  env.cfg()["ironsource_mediation"] = true;
  auto a = iron();
  a->init({{"pid", "a1b2c3d51"}});
  a->run("load_banner", {{"sid", "3"}});
  // Gives the simulated load time to finish, so that the strip is on screen when the picture is
  // taken.
  env.advance(2000);
  pic.save("sim_ironsource_banner.png");
  // The first point lies inside the strip at the top. The second lies below it and proves that the
  // tint does not cover the whole screen.
  EXPECT_TRUE(pic.tinted(240, 40, "ironsource"));
  EXPECT_FALSE(pic.tinted(100, 200, "ironsource"));
  EXPECT_EQ(sim::state(kModule)["banner"]["sticker"], true);
}

// The panel's rows: the demand-only lists in demand-only mode, the banner rows in mediation
// mode. A tap reaches the plugin with the row's placement, size and position; the position and
// sticker rows name the state they leave.
TEST(IronSource, PanelRows) {
  // One set of parameters serves both modes, so a difference in the rows comes from the mode
  // alone. The second entry of rewarded_params_do has no name and must add nothing.
  const json params = {
      {"interstitial_params", {{"pid", "a1b2c3d51"}, {"sid", "0"}}},
      {"rewarded_video_params", {{"pid", "a1b2c3d51"}, {"sid", "0"}}},
      {"banner_params", {{"pid", "a1b2c3d51"}, {"sid", "9"}, {"yAlign", "top"}}},
      {"interstitial_params_do", {{{"name", "Home"}, {"sid", "5"}}}},
      {"rewarded_params_do", {{{"name", "Shop"}, {"sid", "6"}}, {{"sid", "7"}}}}};
  // Counts the buttons whose label starts with the prefix: rfind with position 0 can match only at
  // the very beginning. Children that are not buttons are passed over.
  auto count = [](const engine::Group& panel, const std::string& prefix) {
    int n = 0;
    for (const auto& c : panel.children())
      if (auto b = std::dynamic_pointer_cast<engine::PushButton>(c); b && b->label().rfind(prefix, 0) == 0)
        ++n;
    return n;
  };
  {
    SCOPED_TRACE("demand-only");
    AdNetEnv env;
    auto a = iron();
    auto panel = a->test(0, 0, params);
    engine::display::adopt(nullptr, panel);
    // The one named set, Home, gives three rows: Load, Ready and Show.
    EXPECT_EQ(count(*panel, "Int "), 3);
    EXPECT_EQ(count(*panel, "RV "), 3) << "a set without a name has no rows";
    EXPECT_FALSE(panel_button(*panel, "Banner pos"));
    panel_tap(*panel, "Init");
    panel_tap(*panel, "Int Load: Home");
    EXPECT_EQ(plugins::calls_of(kModule, "load_interstitial").back().args, json::array({"5"}));
    // The load needs time in the simulator; after 2 s the Ready row reports true.
    env.advance(2000);
    panel_tap(*panel, "Int Ready: Home");
    EXPECT_EQ(plugins::calls_of(kModule, "is_interstitial_loaded").back().args, json::array({"5"}));
    EXPECT_TRUE(env.logged("interstitial ready: true"));
    // Asked before the rewarded load below, so the answer must be false.
    panel_tap(*panel, "RV Ready: Shop");
    EXPECT_EQ(plugins::calls_of(kModule, "is_video_loaded").back().args, json::array({"6"}));
    EXPECT_TRUE(env.logged("rewarded ready: false"));
    panel_tap(*panel, "RV Load: Shop");
    EXPECT_EQ(plugins::calls_of(kModule, "load_video").back().args, json::array({"6"}));
    panel_tap(*panel, "Int Show: Home");
    EXPECT_EQ(plugins::calls_of(kModule, "show_interstitial").back().args, json::array({"5"}));
  }
  SCOPED_TRACE("mediation");
  AdNetEnv env;
  env.cfg()["ironsource_mediation"] = true;
  auto a = iron();
  auto panel = a->test(0, 0, params);
  engine::display::adopt(nullptr, panel);
  EXPECT_EQ(count(*panel, "Int "), 0);
  panel_tap(*panel, "Init");
  // The label names the position being left, so this tap switches to "bottom". The loads below
  // then use "bottom" although banner_params says "top".
  panel_tap(*panel, "Banner pos: top");
  EXPECT_TRUE(panel_button(*panel, "Banner pos: bottom"));
  EXPECT_TRUE(env.logged("set banner pos: bottom"));

  struct Case {
    const char* row;
    json args;
  };
  // The placement 9 comes from banner_params. Only the CUSTOM row brings its own measures, 400 by
  // 40; the others keep 320 by 50, and the row RECT sends the word RECTANGLE.
  const std::vector<Case> cases = {
      {"Show banner LARGE", json::array({"9", "bottom", "LARGE", 320, 50})},
      {"Show banner RECT", json::array({"9", "bottom", "RECTANGLE", 320, 50})},
      {"Show banner SMART", json::array({"9", "bottom", "SMART", 320, 50})},
      {"Show banner CUSTOM", json::array({"9", "bottom", "CUSTOM", 400, 40})},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.row);
    // Earlier rows leave their loads in the record, so the check compares with the count before
    // the tap.
    const size_t loads = plugins::calls_of(kModule, "load_banner").size();
    panel_tap(*panel, k.row);
    // A tap first removes the old banner and loads the new one 100 ms later: nothing yet at 99 ms,
    // the call at 100.
    EXPECT_EQ(AdNetEnv::fns(kModule).back(), "destroy_banner");
    env.advance(99);
    EXPECT_EQ(plugins::calls_of(kModule, "load_banner").size(), loads) << "a moment later";
    env.advance(1);
    EXPECT_EQ(plugins::calls_of(kModule, "load_banner").back().args, k.args);
  }
  env.advance(2000);
  const json banner = sim::state(kModule)["banner"];
  // The last row tapped was CUSTOM, so the banner on screen has its measures and the switched
  // position.
  EXPECT_EQ(banner["shown"], true);
  EXPECT_EQ(banner["y_align"], "bottom");
  EXPECT_EQ(banner["width"], 400);
  EXPECT_EQ(banner["height"], 40);

  // Switching off sends false but keeps the configured number 2. The separate show_banner_sticker
  // call takes the sticker off the banner already on screen, as the simulator's state confirms
  // below.
  panel_tap(*panel, "Banner sticker: ON");
  EXPECT_TRUE(panel_button(*panel, "Banner sticker: OFF"));
  EXPECT_EQ(plugins::calls_of(kModule, "set_auto_banner_sticker").back().args,
            json::array({false, 2}));
  EXPECT_EQ(plugins::calls_of(kModule, "show_banner_sticker").back().args, json::array({false}));
  EXPECT_TRUE(env.logged("get_auto_banner_sticker: false"));
  EXPECT_EQ(sim::state(kModule)["banner"]["sticker"], false);
  panel_tap(*panel, "Banner sticker: OFF");
  EXPECT_TRUE(panel_button(*panel, "Banner sticker: ON"));
}
