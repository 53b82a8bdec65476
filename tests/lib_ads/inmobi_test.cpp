// The InMobi adapter over its simulated plugin: the road through the core, the start-up with the
// configured account id, the placement every call needs and the banner calls a plugin may lack.
#include "lib_ads/lib_ads_utils.h"
#include "net_env.h"

namespace plugins = engine::plugins;
namespace sim = lib_ads::sim;
using lib_ads::NetworkAdapter;

namespace {

const char* kModule = "plugin.mivoka.lib_ads.inmobi";

json im_hook(const std::string& ty, const std::string& pid, int pr) {
  json h = hook("inmobi", ty, pr);
  h["pid"] = pid;
  h["sid"] = "";
  return h;
}

std::shared_ptr<NetworkAdapter> inmobi() { return AdNetEnv::adapter(lib_ads::inmobi_def()); }

}  // namespace

TEST(InMobi, RoadThroughTheCore) {
  AdRoad r;
  r.provider = "inmobi";
  r.module = kModule;
  r.hooks = json::array({im_hook("interstitial", "5100000000001", 1),
                         im_hook("rewarded_video", "5100000000002", 1),
                         im_hook("banner", "5100000000003", 1)});
  r.init_args = json::array({"4f1c9a7e2b6d4e0f8a3c5b7d9e1f2a4c", false, 0, true});
  r.loads = {{"load_interstitial", json::array({"5100000000001"})},
             {"load_video", json::array({"5100000000002"})},
             {"load_banner", json::array({"5100000000003", "top"})}};
  r.banner = true;
  run_road(r);
}

// Start-up: with no parameters at all, the account id of the configuration; the privacy
// request as 1 or 0 and the age restriction always on.
TEST(InMobi, InitArguments) {
  for (bool request : {true, false}) {
    SCOPED_TRACE(request);
    AdNetEnv env;
    env.cfg()["inmobi_account_id"] = "0123456789abcdef0123456789abcdef";
    lib_ads::lib_ads_utils().gdpr_request = request;
    lib_ads::lib_ads_utils().gdpr_consent = true;
    auto a = inmobi();
    a->init(json::object());
    a->init(json::object());
    EXPECT_EQ(plugins::calls_of(kModule, "init").size(), 1u);
    EXPECT_EQ(plugins::calls_of(kModule, "init").at(0).args,
              json::array({"0123456789abcdef0123456789abcdef", true, request ? 1 : 0, true}));
    EXPECT_TRUE(env.logged(std::string("gdpr: ") + (request ? "1" : "0")));
    EXPECT_TRUE(env.logged("age restricted: true"));
  }
}

// Without a placement nothing reaches the plugin, but both shows log and answer at once; a
// plugin without banner calls says so.
TEST(InMobi, PlacementAndBanners) {
  {
  AdNetEnv env;
  auto a = inmobi();
  a->init(json::object());
  a->run("load_interstitial", {{"sid", "x"}});
  a->run("show_interstitial", {{"sid", "x"}});
  a->run("show_rewarded_video", {{"sid", "x"}});
  EXPECT_EQ(AdNetEnv::fns(kModule), (std::vector<std::string>{"SetDebugMode", "init"}));
  EXPECT_FALSE(env.logged("\"interstitial_load\""));
  EXPECT_TRUE(env.logged("\"interstitial_show\""));
  EXPECT_TRUE(env.logged("\"rewarded_show\""));
  EXPECT_EQ(env.ad_events, (std::vector<std::string>{"interstitial_event:inmobi:closed",
                                                     "video_event:inmobi:playback_ended:false"}));
  }
  AdNetEnv bare;
  auto d = sim::dialect(kModule);
  for (const char* fn : {"load_banner", "show_banner", "hide_banner"}) d.functions.erase(fn);
  sim::register_variant(d);
  auto b = inmobi();
  b->init(json::object());
  b->run("load_banner", {{"pid", "5100000000003"}});
  b->run("hide_banner", json::object());
  EXPECT_TRUE(bare.logged("load_banner not implemented"));
  EXPECT_TRUE(bare.logged("hide_banner not implemented"));
  EXPECT_FALSE(b->contract()->destroy_banner);
}

// The panel's second parameter sets add their rows.
TEST(InMobi, PanelSecondSets) {
  AdNetEnv env;
  auto a = inmobi();
  auto labels = [&](const json& params) {
    std::vector<std::string> got;
    for (const auto& child : a->test(0, 0, params)->children())
      if (auto b = std::dynamic_pointer_cast<engine::PushButton>(child)) got.push_back(b->label());
    return got;
  };
  auto one = labels(json::object());
  auto two = labels({{"interstitial_params_2", {{"pid", "2"}}}});
  EXPECT_EQ(std::count(one.begin(), one.end(), "Load interstitial 2"), 0);
  EXPECT_EQ(two.size(), one.size() + 3);
  EXPECT_EQ(two[4], "Load interstitial 2");
}
