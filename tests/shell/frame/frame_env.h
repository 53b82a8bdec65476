#pragma once
// A headless app for the frame kit: fresh engine and globals of the "play" flavour, a silent
// mixer, the sound module, a "scene_game" that records the parameters it was opened with, and
// a popup recorder in place of the popup layer (the test answers the popups itself).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/headless.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/scene/scene.h"
#include "lib_ads/lib_ads_v2.h"
#include "runtime/globals.h"
#include "runtime/settings.h"
#include "runtime/sounds.h"
#include "shell/lib_interface.h"
#include "support/test_env.h"

namespace frame_test {

// "scene_game" of the tests: it keeps the parameters of each visit.
struct HubRecord {
  std::vector<nlohmann::json> visits;
};
class RecordingHub : public engine::Scene {
 public:
  explicit RecordingHub(HubRecord* r) : record_(r) {}
  void on_create(const engine::SceneEvent& e) override { record_->visits.push_back(e.params); }

 private:
  HubRecord* record_;
};

// The ad mediation as the frame kit sees it: an interstitial at a placement, shown or not.
class AdsStub : public lib_ads::LibAdsV2 {
 public:
  bool answer = false;
  std::vector<std::string> asked;
  bool show_interstitial(const std::string& hook, bool, bool, bool) override {
    asked.push_back(hook);
    return answer;
  }
};

struct PopupRecord {
  std::string kind;
  shell::lib_interface::PopupCallbacks callbacks;
};

struct FrameEnv : testenv::Fresh {
  std::unique_ptr<engine::app::Headless> app;
  std::shared_ptr<runtime::sounds::VirtualAudio> audio;
  HubRecord hub;
  std::vector<PopupRecord> popups;
  std::vector<std::string> closed;  // kinds the kit asked to close
  // Runs when a popup opens (what the popup would show at that moment).
  std::function<void(const PopupRecord&)> on_popup;

  explicit FrameEnv(bool record_popups = true) {
    app = std::make_unique<engine::app::Headless>(480, 320);
    runtime::reset_globals();
    runtime::settings::Environment e;
    runtime::globals().mivoka_settings = runtime::settings::build(e);
    runtime::globals().session = {{"sound", true}, {"music", true}};
    audio = std::make_shared<runtime::sounds::VirtualAudio>();
    audio->length_of = [](const std::string&) { return 400.0; };
    runtime::sounds::set_audio(audio);
    runtime::sounds::load();
    engine::scenes().register_scene("scene_game",
                                    [this] { return std::make_shared<RecordingHub>(&hub); });
    if (record_popups)
      shell::lib_interface::set_popup_opener(
          [this](const std::string& kind, const shell::lib_interface::PopupCallbacks& cb) {
            popups.push_back({kind, cb});
            if (on_popup) on_popup(popups.back());
          });
    if (record_popups)
      shell::lib_interface::set_popup_closer([this](const std::string& kind) { closed.push_back(kind); });
  }
  ~FrameEnv() {
    app.reset();
    runtime::reset_globals();
  }
  std::shared_ptr<AdsStub> install_ads(bool answer) {
    auto ads = std::make_shared<AdsStub>();
    ads->answer = answer;
    runtime::globals().lib_ads = ads;
    return ads;
  }
  // Opens a scene and lets its fade in end.
  void open(const std::string& scene, nlohmann::json params = nlohmann::json::object()) {
    engine::scenes().goto_scene(scene, {"fade", 300, std::move(params)});
    advance(400);
  }
  void advance(double ms) { app->advance(ms); }
  void tap(const engine::DisplayObject& obj) {
    auto c = engine::app::Headless::centre_of(obj);
    app->tap(c.x, c.y);
  }
};

}  // namespace frame_test
