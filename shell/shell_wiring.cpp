/*
 * Joins modules that do not call each other directly by handing each one small functions that
 * forward to another. The functions are stored here and run later, when a popup, a medal block,
 * the rate mode or the banner state is asked for. They look up the popup layer and the ads library
 * on each call, so either may be absent or appear after the wiring.
 */
#include "shell/shell_wiring.h"

#include "engine/scene/scene.h"
#include "lib_ads/lib_ads_v2.h"
#include "lib_ads/lib_banners_logic.h"
#include "runtime/globals.h"
#include "runtime/lib_object_position.h"
#include "shell/lib_interface.h"
#include "shell/lib_medals.h"
#include "shell/lib_popups.h"
#include "shell/scene_medals.h"

namespace shell {

void wire() {
  // A scene registered before the start-up (a test's own) keeps its place.
  if (!engine::scenes().has_scene("scene_medals")) scene_medals::register_scene();
  lib_interface::set_popup_opener(
      [](const std::string& kind, const lib_interface::PopupCallbacks& cb) {
        lib_popups::KindOptions o;
        // The popup layer passes a JSON argument that the kit's callbacks do not take, so it is
        // dropped. An empty callback is left unset, since a wrapper around it would look callable
        // and throw when called.
        if (cb.callback) o.callback = [f = cb.callback](const nlohmann::json&) { f(); };
        if (cb.quit_callback) o.quit_callback = [f = cb.quit_callback](const nlohmann::json&) { f(); };
        if (cb.resume_callback)
          o.resume_callback = [f = cb.resume_callback](const nlohmann::json&) { f(); };
        lib_popups::show_popup(kind, o);
      });
  lib_interface::set_popup_closer([](const std::string& kind) {
    auto layer = lib_popups::layer();
    auto open = layer ? layer->popup() : nullptr;
    // A request to close one kind leaves a popup of another kind open.
    if (open && open->popup_kind == kind) layer->show_popup("");
  });
  lib_popups::set_medals_block_builder([](engine::Group* parent, const std::string& scene) {
    lib_medals::MedalsBlockParams p;
    p.scene_name = scene;
    p.popup_mode = true;
    p.group = parent;
    auto block = lib_medals::new_medals_block(p);
    lib_popups::MedalsBlock out;
    out.view = block;
    // The functions hold the block weakly, so they do not keep it alive once its view is let go.
    // After that the count is 0 and enabling does nothing.
    std::weak_ptr<lib_medals::MedalsBlock> weak = block;
    out.show_new_medals = [weak] {
      auto b = weak.lock();
      return b ? b->show_new_medals() : 0;
    };
    out.enable = [weak](bool flag) {
      if (auto b = weak.lock()) b->enable(flag);
    };
    return out;
  });
  lib_ads::banners_logic().rate_mode = [] { return lib_interface::rate_mode(); };
  runtime::lib_object_position::state().is_banner_shown = [] {
    auto& ads = runtime::globals().lib_ads;
    // Without an ads library the banner counts as not shown.
    return ads && ads->is_banner_shown;
  };
}

}  // namespace shell
