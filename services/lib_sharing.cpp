/*
 * Produces a picture of the screen or of one display group and passes it to the gallery or the
 * mail form. Both functions follow one order: place the logo, let the device write the picture,
 * remove the logo, report, run the callback. The logo is a real display object while the picture
 * is made, and its handle lives in a State held by the engine, shared by both functions. A failed
 * save still reaches the callback.
 */
#include "services/lib_sharing.h"

#include <any>

#include "engine/core/engine.h"
#include "engine/device/device.h"
#include "engine/display/display.h"
#include "runtime/globals.h"
#include "runtime/lib_system_ui.h"
#include "runtime/sounds.h"
#include "runtime/utils.h"

namespace services::lib_sharing {

namespace {

constexpr const char* kTag = "LIB_SHARING";

void debug(const std::string& text) { runtime::utils::debug_line(kTag, text); }

struct State {
  engine::Handle<engine::DisplayObject> logo;
};
State& state() { return engine::engine().service<State>(); }

// Places the logo (removing the one placed before), or only removes it.
void set_logo(bool on, const Options& o = {}) {
  debug(std::string("set_logo (") + (on ? "true" : "false") + ")");
  auto& s = state();
  // The old logo goes first in either case, so two calls with `on` set leave one logo, not two.
  if (auto old = s.logo.get()) old->remove_self();
  s.logo.reset();
  if (!on) return;
  const auto& screen = engine::screen();
  auto img = engine::display::new_image(o.group.get(), kLogo, kLogoWidth, kLogoHeight);
  img->name = "promo_logo";
  img->set_anchor(0, 0);
  // With the anchor at 0, 0 the position is the top-left corner. The default lies 10 units inside
  // the screen: an origin_x of -20 gives x = -10.
  img->set_position(o.logo_x.value_or(screen.origin_x + 10), o.logo_y.value_or(screen.origin_y + 10));
  s.logo = img;
}

}  // namespace

std::shared_ptr<engine::DisplayObject> logo() { return state().logo.get(); }

void take_screenshot(const Options& options) {
  debug("take_screenshot");
  if (options.logo) set_logo(true, options);
  const auto saved = engine::device::capture_screen();
  if (auto* snd = runtime::sounds::module()) snd->play_sound("camera");
  // The flash comes after the capture, so the picture does not hold it.
  const auto& screen = engine::screen();
  auto flash = engine::display::new_rect(nullptr, screen.centre_x, screen.centre_y,
                                         screen.actual_content_width, screen.actual_content_height);
  flash->name = "sharing_flash";
  flash->set_fill_color(1, 1, 1);
  // The callback takes a handle and tests it, as the flash may already be gone when the fade of
  // kFlashMs ends.
  engine::Handle<engine::DisplayObject> fh = flash;
  engine::TweenParams t;
  t.props = {{"alpha", 0}};
  t.time = kFlashMs;
  t.on_complete = [fh] {
    if (auto f = fh.get()) f->remove_self();
  };
  flash->transition = engine::engine().tweens().to(std::weak_ptr<engine::DisplayObject>(flash), t);
  if (options.logo) set_logo(false);
  // Only a picture that was written is reported as saved.
  if (saved)
    runtime::lib_system_ui::show_alert("Success",
                                       runtime::setting<std::string>("gallery_save_message", ""),
                                       {"OK"}, [](const runtime::lib_system_ui::json&) {});
  else
    debug("the screen could not be saved");
  // Runs without waiting for the flash to fade, and also when nothing was saved.
  if (options.callback) options.callback();
}

void send_email(const Options& options) {
  debug("send_email");
  // The group is the picture itself, so without it the call ends here, before the logo and without
  // the callback.
  if (!options.group) {
    debug("WARNING: group parameter is required !!!");
    return;
  }
  if (options.logo) set_logo(true, options);
  // std::any gives its content back only under the exact type stored, hence the cast from Group to
  // a DisplayObject pointer. The logo is a child of this group and so becomes part of the picture.
  const auto file = engine::device::save_object(
      std::any(std::static_pointer_cast<engine::DisplayObject>(options.group)),
      runtime::setting<std::string>("attachment_filename", "image.jpg"));
  if (options.logo) set_logo(false);
  if (file) {
    engine::device::Mail mail;
    mail.subject = runtime::setting<std::string>("email_subject", "");
    mail.body = runtime::setting<std::string>("email_message", "");
    mail.attachment = *file;
    if (!engine::device::compose_mail(mail)) debug("the mail form could not be opened");
  } else {
    debug("the picture could not be saved");
  }
  if (options.callback) options.callback();
}

}  // namespace services::lib_sharing
