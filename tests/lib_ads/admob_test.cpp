// The AdMob adapter over its simulated plugins and the legacy bridge: the plugin choice, the
// banner arguments, start-up, shows that find nothing loaded, the resume re-check, the bridge's
// commands, native ads, the ad inspector button and the developer panel.
#include "engine/display/display.h"
#include "engine/display/text.h"
#include "engine/widgets/button.h"
#include "lib_ads/lib_ads_admob.h"
#include "core_net_env.h"
#include "net_picture.h"

using lib_ads::AdmobAdapter;

namespace {

const std::string kPlugin = "plugin.mivoka.lib_ads.admob";
const std::string kMediation = "plugin.mivoka.lib_ads.admob_mediation";
const std::string kApp = "ca-app-pub-5550001112223334~7000010000";
const std::string kUnit = "ca-app-pub-5550001112223334/7000010001";

json admob_hook(const std::string& ty, const std::string& unit, int pr, json extra = {}) {
  json h = hook("admob", ty, pr, extra);
  h["pid"] = unit;
  h["sid"] = kApp;
  return h;
}

std::shared_ptr<AdmobAdapter> admob() { return std::make_shared<AdmobAdapter>(); }

std::vector<json> bridge_calls() {
  std::vector<json> out;
  for (auto& e : plugins::calls_of(plugins::kNativeLib, "Admob")) out.push_back(e.args);
  return out;
}

}  // namespace

// First match: the mediation plugin only on play with mediation on; none on Windows, where the
// host bridge has no AdMob entry either.
TEST(Admob, PluginChoice) {
  struct Case {
    std::string store;
    bool mediation;
    std::string module;  // "" for none
  };
  const std::vector<Case> cases = {
      {"play", true, kMediation}, {"play", false, kPlugin}, {"amazon", true, kPlugin},
      {"itunes", true, kPlugin},  {"windows", true, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.store + (k.mediation ? " mediation" : ""));
    NetEnv env(k.store);
    env.cfg()["admob_mediation"] = k.mediation;
    auto a = admob();
    a->init({{"sid", kApp}});
    a->run("load_interstitial", {{"pid", kUnit}});
    if (k.module.empty()) {
      EXPECT_FALSE(a->plugin());
      EXPECT_TRUE(bridge_calls().empty());
      continue;
    }
    EXPECT_EQ(a->plugin().name(), k.module);
    const std::string other = k.module == kPlugin ? kMediation : kPlugin;
    EXPECT_TRUE(plugins::calls_of(other).empty());
    auto init = plugins::calls_of(k.module, "init");
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0].args, json::array({kApp, false, false, k.module == kMediation}));
    EXPECT_EQ(plugins::calls_of(k.module, "load_interstitial").at(0).args, json::array({kUnit}));
  }
}

// The banner load's arguments: unit, test mode, child-directed, dff, alignment, orientation, size,
// width, height and the top inset in device pixels.
TEST(Admob, BannerArguments) {
  struct Case {
    std::string name, store;
    json extra;                 // hook keys
    double safe_top = 0;        // content units
    double window_w = 960;      // 960 x 640: two pixels per content unit
    json size, width, height, inset;
    std::string align = "top";
  };
  const std::vector<Case> cases = {
      {"custom texts", "play",
       {{"banner_size", "CUSTOM"}, {"banner_width", "300"}, {"banner_height", "40"}}, 0, 960,
       "CUSTOM", 300, 40, 0},
      {"no keys: configured size, the visible width with its margins, 50", "play", json::object(),
       0, 1136, "BANNER", 568, 50, 0},
      {"width not a number", "play", {{"banner_width", "abc"}}, 0, 960, "BANNER", 480, 50, 0},
      {"width and height out of range", "play", {{"banner_width", -5}, {"banner_height", 5000}}, 0,
       960, "BANNER", 480, 50, 0},
      {"bottom", "play", {{"yAlign", "bottom"}}, 0, 960, "BANNER", 480, 50, 0, "bottom"},
      {"an alignment other than top or bottom", "play", {{"yAlign", "centre"}}, 0, 960, "BANNER",
       480, 50, 0, "top"},
      {"itunes: no inset", "itunes", json::object(), 13.3, 960, "BANNER", 480, 50, 0},
      {"android inset rounded up", "play", json::object(), 13.3, 960, "BANNER", 480, 50, 27},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    NetEnv env(k.store);
    engine::stage().set_window_size(k.window_w, 640);
    engine::stage().set_safe_area(0, k.safe_top, 0, 0);
    auto a = admob();
    a->init({{"sid", kApp}});
    json h = admob_hook("banner", kUnit, 1, k.extra);
    a->run("load_banner", h);
    auto calls = plugins::calls_of(kPlugin, "load_banner");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, json::array({kUnit, true, true, false, k.align, "landscape", k.size,
                                          k.width, k.height, k.inset}));
  }
}

// Start-up without the app id still sets devices, test mode and the sticker; once per run.
TEST(Admob, InitWithoutAppIdAndOnce) {
  NetEnv env;
  auto a = admob();
  a->init(json::object());
  a->init({{"sid", kApp}});
  EXPECT_TRUE(plugins::calls_of(kPlugin, "init").empty());
  EXPECT_EQ(env.fns(kPlugin),
            (std::vector<std::string>{"SetDebugMode", "set_test_devices", "set_test_mode",
                                      "set_auto_banner_sticker", "get_auto_banner_sticker"}));
  EXPECT_EQ(plugins::calls_of(kPlugin, "set_test_mode")[0].args, json::array({true}));
  EXPECT_EQ(plugins::calls_of(kPlugin, "set_auto_banner_sticker")[0].args, json::array({true, 2}));
  auto devices = plugins::calls_of(kPlugin, "set_test_devices")[0].args[0];
  EXPECT_FALSE(devices.empty());
  EXPECT_TRUE(env.logged("auto_banner_sticker: true"));
  EXPECT_EQ(engine::engine().events().count("AdmobEvent"), 1u);
  // A hook without an ad unit loads nothing and logs nothing.
  a->run("load_interstitial", {{"sid", kApp}});
  a->run("load_rewarded_video", json::object());
  EXPECT_TRUE(plugins::calls_of(kPlugin, "load_interstitial").empty());
  EXPECT_TRUE(plugins::calls_of(kPlugin, "load_video").empty());
  EXPECT_FALSE(env.logged("\"interstitial_load\""));
}

// An interstitial that expired in the plugin after its "loaded": no plugin show, "closed" at once
// and the core leaves full-screen mode.
TEST(Admob, ShowWhileNotLoadedAnswersClosed) {
  NetEnv env;
  sim::script(kPlugin).push("interstitial", sim::Outcome::expire());
  auto& c = env.start_real("admob", json::array({admob_hook("interstitial", kUnit, 1)}));
  env.open_unit("interstitial");
  env.advance(2000);
  ASSERT_TRUE(env.has_event("interstitial_event:admob:preload:true"));
  env.shift(61);
  env.ad_events.clear();
  c.show_interstitial("change_scene");  // the first try of a run only counts as tried
  ASSERT_TRUE(c.show_interstitial("change_scene"));
  EXPECT_TRUE(plugins::calls_of(kPlugin, "show_interstitial").empty());
  EXPECT_EQ(env.ad_events, (std::vector<std::string>{"interstitial_event:admob:closed"}));
  EXPECT_FALSE(c.fullscreen_adverisment_mode);
}

// After a return from the background the flag is the plugin's is_video_loaded().
TEST(Admob, ResumeRechecksTheRewardedVideo) {
  NetEnv env;
  auto a = admob();
  a->init({{"sid", kApp}});
  sim::script(kPlugin).push("rewarded", sim::Outcome::expire());
  a->run("load_rewarded_video", {{"pid", kUnit}});
  env.advance(2000);
  EXPECT_EQ(a->rewarded_video_preloaded, std::optional<bool>(true));  // the "loaded" answer
  a->on_system_event({{"type", "applicationResume"}});
  EXPECT_EQ(a->rewarded_video_preloaded, std::optional<bool>(false));
  a->run("load_rewarded_video", {{"pid", kUnit}});
  env.advance(2000);
  a->rewarded_video_preloaded = false;
  a->on_system_event({{"type", "resume"}});
  EXPECT_EQ(a->rewarded_video_preloaded, std::optional<bool>(true));
  EXPECT_TRUE(bridge_calls().empty());  // pause and resume go to the bridge only
}

// With no plugin the legacy bridge takes the commands, the command word first.
TEST(Admob, LegacyBridgeCommands) {
  for (const std::string store : {"play", "itunes"}) {
    SCOPED_TRACE(store);
    NetEnv env(store);
    plugins::unregister_plugin(kPlugin);
    auto a = admob();
    ASSERT_FALSE(a->plugin());
    a->init({{"sid", kApp}});
    a->run("load_interstitial", {{"pid", kUnit}});
    a->run("load_banner", {{"pid", kUnit}});
    a->run("load_rewarded_video", {{"pid", kUnit}});
    a->run("hide_banner", json::object());
    const json null;
    const json banner = store == "itunes"
                            ? json::array({"load_banner", kUnit, "test", "child_directed", "smart_l", 0, 0})
                            : json::array({"load_banner", kUnit, "test", "child_directed", null, null, "top"});
    EXPECT_EQ(bridge_calls(),
              (std::vector<json>{json::array({"load_interstitial", kUnit, "test", "child_directed", null}),
                                 banner,
                                 json::array({"load_video", kUnit, "test", "child_directed", null}),
                                 json::array({"hide_banner"})}));
    env.advance(2000);
    EXPECT_TRUE(env.has_event("interstitial_event:admob:preload:true"));
    EXPECT_TRUE(env.has_event("video_event:admob:preload:true"));

    // "isLoaded" answers true, so the interstitial is shown.
    plugins::clear_journal();
    env.ad_events.clear();
    a->run("show_interstitial", json::object());
    auto calls = bridge_calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], json::array({"isLoaded", null, null, null, null}));
    EXPECT_TRUE(plugins::journal()[0].with_listener);
    EXPECT_EQ(calls[1], json::array({"show_interstitial"}));
    env.advance(3500);
    EXPECT_EQ(env.ad_events, (std::vector<std::string>{"interstitial_event:admob:displayed",
                                                       "interstitial_event:admob:closed"}));
    // Nothing loaded any more: no show, "closed" at once.
    plugins::clear_journal();
    env.ad_events.clear();
    a->run("show_interstitial", json::object());
    EXPECT_EQ(bridge_calls().size(), 1u);
    EXPECT_EQ(env.ad_events, (std::vector<std::string>{"interstitial_event:admob:closed"}));

    // Readiness is the flag; the resume re-check asks the bridge.
    EXPECT_TRUE(a->is_rewarded_video_ready(json::object()));
    plugins::clear_journal();
    a->on_system_event({{"type", "suspend"}});
    a->on_system_event({{"type", "resume"}});
    a->on_system_event({{"type", "exit"}});
    std::vector<json> lifecycle = {json::array({"isVideoLoaded", null, null, null, null}),
                                   json::array({"on_destroy"})};
    if (store != "itunes") {
      lifecycle.insert(lifecycle.begin(), json::array({"on_resume"}));
      lifecycle.insert(lifecycle.begin(), json::array({"on_pause"}));
    }
    EXPECT_EQ(bridge_calls(), lifecycle);
    EXPECT_TRUE(a->rewarded_video_preloaded.value_or(false));
  }
}

// Native ads: the plugin lacks them here; its records still become native_ad_event, unlogged.
TEST(Admob, NativeAds) {
  NetEnv env;
  auto a = admob();
  a->init({{"sid", kApp}});
  a->load_native_ad({{"pid", kUnit}});
  a->show_native_ad();
  EXPECT_TRUE(env.logged("load_native_ad: no native ads implementation"));
  EXPECT_TRUE(env.logged("show_native_ad: no native ads implementation"));
  auto native = [](const std::string& status, json extra = json::object()) {
    json e = {{"name", "AdmobEvent"}, {"provider", "admob"}, {"type", "native_ad"},
              {"status", status}};
    for (auto& [k, v] : extra.items()) e[k] = v;
    engine::engine().events().dispatch(e);
  };
  native("loaded");
  native("noads", {{"info", "no fill"}});
  native("clicked");
  EXPECT_EQ(env.ad_events, (std::vector<std::string>{"native_ad_event:admob:preload:true",
                                                     "native_ad_event:admob:preload:false"}));
  EXPECT_EQ(env.records[1]["info"], "no fill");
  EXPECT_TRUE(env.logged("\"native_ad_load\""));
}

// The button exists only in debug builds or when forced; its release opens the inspector.
TEST(Admob, AdInspectorButton) {
  NetEnv env;
  env.cfg()["admob_mediation"] = true;
  auto a = admob();
  auto group = engine::display::new_group(nullptr);
  env.cfg()["debug"] = false;
  EXPECT_EQ(a->generate_ad_inspector_button({10, 20, group.get()}), nullptr);
  EXPECT_TRUE(group->children().empty());
  auto b = a->generate_ad_inspector_button({10, 20, group.get()}, true);
  ASSERT_TRUE(b);
  EXPECT_EQ(group->children().size(), 1u);
  EXPECT_EQ(b->label(), "Ad Inspector");
  EXPECT_EQ(b->x(), 10);
  EXPECT_EQ(b->y(), 20);
  b->def().on_release(engine::TouchEvent{});
  EXPECT_EQ(plugins::calls_of(kMediation, "open_ad_inspector").size(), 1u);
  EXPECT_EQ(sim::state(kMediation)["kept"]["inspector_opened"], true);

  env.cfg()["debug"] = true;
  plugins::unregister_plugin(kPlugin);
  env.cfg()["admob_mediation"] = false;
  auto bare = admob();
  auto b2 = bare->generate_ad_inspector_button({});
  ASSERT_TRUE(b2);
  b2->def().on_release(engine::TouchEvent{});
  EXPECT_TRUE(env.logged("ad inspector not available"));
}

// The panel's size rows destroy, then load a copy of the banner parameters; the sticker row flips
// the sticker and relabels itself. Pictures of the strips and of the card.
TEST(Admob, PanelAndPictures) {
  NetEnv env;
  Picture pic;
  if (!pic.window) GTEST_SKIP() << "no GL window";
  sim::install_overlay();
  auto params = lib_ads::test_params("admob");
  ASSERT_TRUE(params);
  auto a = admob();
  auto panel = a->test(160, 0, *params);
  auto press = [&](const std::string& label) {
    auto b = panel_button(*panel, label);
    ASSERT_TRUE(b) << label;
    b->def().on_release(engine::TouchEvent{});
  };
  EXPECT_EQ(panel_button(*panel, "Show banner (MEDIUM_RECTANGLE)")->def().width, 250);
  press("Init");
  EXPECT_EQ(plugins::calls_of(kPlugin, "init").at(0).args[0], (*params)["init_params"]["sid"]);
  press("Show banner (CUSTOM)");
  auto fns = env.fns(kPlugin);
  ASSERT_GE(fns.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(fns.end() - 2, fns.end()),
            (std::vector<std::string>{"destroy_banner", "load_banner"}));
  auto load = plugins::calls_of(kPlugin, "load_banner").back().args;
  EXPECT_EQ(load[6], "CUSTOM");
  EXPECT_EQ(load[7], 300);
  EXPECT_EQ(load[8], 40);
  EXPECT_FALSE((*params)["banner_params"].contains("banner_size"));  // a copy was changed
  env.advance(2000);
  EXPECT_EQ(sim::state(kPlugin)["banner"]["width"], 300);

  press("Banner sticker");
  EXPECT_TRUE(panel_button(*panel, "Banner sticker: OFF"));
  EXPECT_EQ(plugins::calls_of(kPlugin, "set_auto_banner_sticker").back().args,
            json::array({false, 2}));
  press("Banner sticker");
  EXPECT_TRUE(panel_button(*panel, "Banner sticker: ON"));

  press("Show banner (LARGE_BANNER)");
  env.advance(2000);
  panel->set_position(330, 0);
  engine::display::adopt(nullptr, panel);
  pic.save("sim_admob_banner_sizes.png");
  EXPECT_TRUE(near_tint(pic.at(100, 80), "admob")) << "a 320 x 100 strip at the top";
  EXPECT_FALSE(near_tint(pic.at(100, 140), "admob"));
  panel->set_visible(false);

  // A leaderboard is wider than the visible screen: its strip is cut to that width.
  press("Show banner (LEADERBOARD)");
  env.advance(2000);
  std::shared_ptr<engine::DisplayObject> strip;
  for (const auto& g : engine::stage().layer("sim_native_ads")->children())
    if (auto grp = std::dynamic_pointer_cast<engine::Group>(g); grp && grp->id == "sim_ad_banner")
      for (const auto& c : grp->children())
        if (c->id == "sim_ad_strip") strip = c;
  ASSERT_TRUE(strip);
  EXPECT_EQ(strip->width(), engine::screen().actual_content_width);

  press("Load interstitial");
  env.advance(2000);
  sim::script(kPlugin).push("interstitial", sim::Outcome::person());
  press("Show interstitial");
  pic.save("sim_admob_interstitial.png");
  EXPECT_TRUE(near_tint(pic.at(240, 100), "admob")) << "the card";
  std::vector<std::string> texts;
  for (const auto& g : engine::stage().layer("sim_native_ads")->children())
    if (auto grp = std::dynamic_pointer_cast<engine::Group>(g))
      for (const auto& c : grp->children())
        if (auto t = std::dynamic_pointer_cast<engine::Text>(c)) texts.push_back(t->text());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "SIMULATED INTERSTITIAL"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), (*params)["interstitial_params"]["pid"]),
            texts.end());
}
