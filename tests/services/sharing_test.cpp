// Screenshot sharing with the headless renderer behind the device's picture hooks: the logo in
// the saved picture (and never left on screen), the alert and callback, and the mail.
#include "services/lib_sharing.h"

#include <gtest/gtest.h>

#include <any>
#include <fstream>

#include "engine/device/alerts.h"
#include "engine/device/device.h"
#include "engine/display/display.h"
#include "engine/render/texture.h"
#include "runtime/lib_system_ui.h"
#include "shell/popups/shell_env.h"

namespace share = services::lib_sharing;
namespace device = engine::device;

namespace {

// A GL window and the stage renderer behind the device's picture hooks.
struct Renderer {
  std::unique_ptr<engine::app::Window> window;
  std::unique_ptr<engine::render::Renderer> renderer;
  std::unique_ptr<engine::render::StageRenderer> stage;
  bool open() {
    if (!engine::app::gl_available()) return false;
    engine::app::WindowDef def;
    def.headless = true;
    def.width = 480;
    def.height = 320;
    window = engine::app::Window::open(def);
    if (!window) return false;
    engine::render::install_display_providers();
    renderer = std::make_unique<engine::render::Renderer>(window->gl_major());
    stage = std::make_unique<engine::render::StageRenderer>(*renderer);
    device::PictureHooks hooks;
    hooks.capture_screen = [this](const std::filesystem::path& f) {
      auto px = stage->capture_screen();
      return px && engine::render::save_picture(*px, f);
    };
    hooks.save_object = [this](const std::any& a, const std::filesystem::path& f) {
      auto o = std::any_cast<std::shared_ptr<engine::DisplayObject>>(a);
      auto px = o ? stage->capture_object(*o) : std::nullopt;
      return px && engine::render::save_picture(*px, f);
    };
    device::set_picture_hooks(hooks);
    return true;
  }
};

struct ShareEnv : ShellEnv {
  Renderer r;
  int callbacks = 0;
  ShareEnv() {
    auto bg = engine::display::new_rect(nullptr, 240, 160, 480, 320);
    bg->set_fill_color(0, 0, 0);
  }
  share::Options options(bool logo = true) {
    share::Options o;
    o.logo = logo;
    o.callback = [this] { ++callbacks; };
    return o;
  }
  // The newest picture of the photo library ("Picture 1.png", "Picture 2.png", ...).
  std::filesystem::path newest;
  std::optional<engine::render::Pixels> last_picture() {
    for (int i = 1; std::filesystem::exists(docs / "pictures" / ("Picture " + std::to_string(i) + ".png")); ++i)
      newest = docs / "pictures" / ("Picture " + std::to_string(i) + ".png");
    return engine::render::load_pixels(newest);
  }
};

bool dark(const engine::render::Pixels& px, int x, int y) {
  const uint8_t* p = &px.rgba[(static_cast<size_t>(y) * px.width + x) * 4];
  return p[0] < 20 && p[1] < 20 && p[2] < 20;
}

}  // namespace

TEST(Sharing, ScreenshotCarriesTheLogoOnlyInThePicture) {
  ShareEnv env;
  if (!env.r.open()) GTEST_SKIP() << "no GL";
  for (bool logo : {true, false, true}) {
    SCOPED_TRACE(logo);
    share::take_screenshot(env.options(logo));
    EXPECT_FALSE(share::logo()) << "never left on screen";
    EXPECT_FALSE(env.find("promo_logo"));
    auto px = env.last_picture();
    ASSERT_TRUE(px);
    EXPECT_EQ(!dark(*px, 50, 40), logo) << "the logo's middle (10 from the edges, 87 x 58)";
    EXPECT_TRUE(dark(*px, 300, 200)) << "the flash comes after the capture";
    ASSERT_TRUE(env.find("sharing_flash"));
    env.advance(850);
    EXPECT_FALSE(env.find("sharing_flash")) << "faded out and removed";
  }
  std::filesystem::copy_file(env.newest, testenv::output_dir() / "sharing_capture.png",
                             std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ(env.callbacks, 3);
  const auto alerts = device::open_alerts();
  ASSERT_EQ(alerts.size(), 3u) << "the callback ran while the alerts are up";
  EXPECT_EQ(alerts[0].title, "Success");
  EXPECT_EQ(alerts[0].message, "Image was saved to Photo library");
  EXPECT_EQ(env.audio->count("camera"), 3);
}

TEST(Sharing, AnsweringTheSavedAlertRestoresTheFullScreen) {
  ShareEnv env;
  if (!env.r.open()) GTEST_SKIP() << "no GL";
  runtime::lib_system_ui::load("Android", 30);
  share::take_screenshot(env.options());
  const auto alerts = device::open_alerts();
  ASSERT_EQ(alerts.size(), 1u);
  const int applied = runtime::lib_system_ui::state().applied;
  device::answer_alert(alerts[0].id, 1);
  env.advance(50);  // answers arrive on the next frame
  EXPECT_EQ(runtime::lib_system_ui::state().applied, applied + 1);
}

TEST(Sharing, NoRendererNoSuccess) {
  ShareEnv env;
  share::take_screenshot(env.options());
  EXPECT_EQ(env.callbacks, 1);
  EXPECT_TRUE(device::open_alerts().empty());
}

TEST(Sharing, Mail) {
  ShareEnv env;
  {
    SCOPED_TRACE("without a group nothing happens");
    share::send_email(env.options());
    EXPECT_EQ(env.callbacks, 0);
    EXPECT_TRUE(device::composed_mails().empty());
  }
  if (!env.r.open()) GTEST_SKIP() << "no GL";
  auto group = engine::display::new_group(nullptr);
  auto card = engine::display::new_rect(group.get(), 240, 160, 200, 120);
  card->set_fill_color(0.2, 0.5, 0.9);
  auto o = env.options();
  o.group = group;
  share::send_email(o);
  EXPECT_EQ(env.callbacks, 1);
  EXPECT_FALSE(share::logo());
  ASSERT_EQ(device::composed_mails().size(), 1u);
  const auto& mail = device::composed_mails()[0];
  EXPECT_TRUE(mail.to.empty());
  EXPECT_EQ(mail.subject, env.settings()["email_subject"].get<std::string>());
  EXPECT_EQ(mail.body, env.settings()["email_message"].get<std::string>());
  EXPECT_EQ(mail.attachment.filename(), "image.jpg");
  std::ifstream in(mail.attachment, std::ios::binary);
  unsigned char sig[3] = {};
  in.read(reinterpret_cast<char*>(sig), 3);
  EXPECT_EQ(sig[0], 0xFF);
  EXPECT_EQ(sig[1], 0xD8);
}
