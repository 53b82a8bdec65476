#pragma once
// Sharing a picture of the game: a screenshot saved to the photo library, or a picture of a
// display group sent as a mail attachment. Both stamp the game's promotional logo into the
// picture without the player seeing it on screen.
#include <functional>
#include <memory>
#include <optional>

#include "engine/display/display_object.h"

namespace services::lib_sharing {

inline constexpr const char* kLogo = "images/menu/promo_logo.png";
inline constexpr double kLogoWidth = 87, kLogoHeight = 58;
inline constexpr double kFlashMs = 800;

struct Options {
  bool logo = true;  // false leaves the logo out
  std::optional<double> logo_x, logo_y;  // the logo's top-left corner
  std::shared_ptr<engine::Group> group;  // the logo's parent; for send_email the picture
  std::function<void()> callback;
};

void take_screenshot(const Options& options = {});
void send_email(const Options& options);
// The logo placed now, or nullptr.
std::shared_ptr<engine::DisplayObject> logo();

}  // namespace services::lib_sharing
