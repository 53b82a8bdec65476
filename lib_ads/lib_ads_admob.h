#pragma once
// The AdMob network: the ordinary or the mediation plugin, the legacy bridge where neither is
// loaded, banners sized from the hook and the screen, native ads, the pause / resume / exit
// handling and the ad inspector button of debug builds.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/widgets/button.h"
#include "lib_ads/lib_ads_network.h"

namespace lib_ads {

// Where the ad inspector button goes.
struct InspectorButtonParams {
  double x = 0, y = 0;
  engine::Group* group = nullptr;  // none: the button is only returned
};

class AdmobAdapter : public NetworkAdapter {
 public:
  AdmobAdapter();

  void init(const json& init_params) override;
  bool run(const std::string& op, const json& hook) override;
  void show_interstitial(const std::string& op, const json& hook) override;
  bool show_rewarded_video(const json& hook) override;
  bool is_rewarded_video_ready(const json& hook) override;
  void on_system_event(const json& event) override;
  std::shared_ptr<engine::Group> test(double x, double y, const json& params) override;

  void load_native_ad(const json& hook);
  void show_native_ad();
  // The flag `rewarded_video_preloaded` refreshed from the plugin, or from the bridge's answer.
  void is_rewarded_video_ready_check_async();
  void pause_admob(bool paused);
  void destroy_admob();
  // The "Ad Inspector" button; nothing unless the build is a debug one or `force` is set.
  std::shared_ptr<engine::PushButton> generate_ad_inspector_button(
      const InspectorButtonParams& params, bool force = false);
  // Flips the banner sticker (the developer panel).
  void toggle_banner_sticker();

  // The banner load's plugin arguments for this hook.
  json banner_args(const json& hook) const;

  bool mediation = false;
  std::vector<std::string> test_devices;
  int banner_sticker_image = 2;
  bool auto_banner_sticker = true;

 private:
  // The legacy bridge's entry, where no plugin is loaded and the bridge offers one.
  bool on_bridge() const;
  void bridge(json args, engine::plugins::Callback answer = {}) const;
  void open_ad_inspector();

  engine::plugins::Plugin bridge_;
  engine::Handle<engine::PushButton> sticker_button_;
};

// The AdMob adapter of this run, made on first use; nullptr when the build has none.
std::shared_ptr<AdmobAdapter> admob_adapter();
// Puts the menu's ad inspector button (debug builds with AdMob mediation) at x, y in parent.
void add_menu_ad_inspector_button(engine::Group* parent, double x, double y);

}  // namespace lib_ads
