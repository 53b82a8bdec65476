// The developer panels of the networks that no store's list enables, as a developer uses them
// through the app's panel layer: each load and show button brings that network's card or banner.
#include "net_env.h"

namespace {

// The button of the panel layer with this label (the network's column comes after the core's).
std::shared_ptr<engine::PushButton> panel_button(const std::string& label) {
  std::shared_ptr<engine::PushButton> found;
  std::function<void(const engine::Group&)> walk = [&](const engine::Group& g) {
    for (const auto& c : g.children()) {
      if (auto b = std::dynamic_pointer_cast<engine::PushButton>(c); b && b->label() == label)
        found = b;
      else if (auto sub = std::dynamic_pointer_cast<engine::Group>(c))
        walk(*sub);
    }
  };
  walk(*engine::stage().layer("ads_panel"));
  return found;
}

void press(const std::string& label) {
  auto b = panel_button(label);
  ASSERT_TRUE(b) << label;
  b->def().on_release(engine::TouchEvent{});
}

bool overlay_says(const std::string& text) {
  for (const auto& t : overlay_texts())
    if (t.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(NetworkPanels, LoadsAndShowsBringTheCards) {
  struct Step {
    std::string load, show, says;  // load empty: the show button loads (banners)
  };
  struct Case {
    std::string provider;
    std::vector<Step> steps;
  };
  const std::vector<Step> standard = {
      {"Load interstitial", "Show interstitial", "SIMULATED INTERSTITIAL"},
      {"Load Rewarded", "Show Rewarded", "REWARDED VIDEO"}};
  auto with = [&](std::vector<Step> more) {
    auto s = standard;
    s.insert(s.end(), more.begin(), more.end());
    return s;
  };
  const std::vector<Case> cases = {
      {"adcolony", standard},
      {"applovin", standard},
      {"avocarrot", with({{"", "Show banner", "AVOCARROT BANNER small"}})},
      {"mobvista", with({{"Load Video", "Show Video", "SIMULATED VIDEO"}})},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.provider);
    AdNetEnv env;
    AdPicture pic;
    lib_ads::open_ads_panel(k.provider);
    press("Init");
    for (const Step& s : k.steps) {
      SCOPED_TRACE(s.show);
      if (!s.load.empty()) {
        press(s.load);
        env.advance(2000);  // the simulator's fill delay
        press(s.show);
      } else {
        press(s.show);
        env.advance(2000);
      }
      EXPECT_TRUE(overlay_says(s.says));
      EXPECT_TRUE(overlay_says(lib_ads::network_adapter(k.provider)->def().tag));
      if (pic.window && k.provider == "applovin" && s.show == "Show Rewarded")
        pic.save("sim_applovin_panel_rewarded.png");
      env.advance(6000);  // the card closes by itself under the test clock
    }
  }
}
