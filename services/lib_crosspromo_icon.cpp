/*
 * Shows one promoted app's icon at a time on a small button, rotates through the feed on a timer
 * and opens the carousel at the tapped app. new_crosspromo_button builds the button hidden,
 * records it in state() and starts the feed; show_icon then builds the images and reveals the
 * button. From there change_crosspromo_icon drives the rotation, called by its timer, by an event
 * or after a rebuild. Events on the engine's hub can hide or reveal the button meanwhile. state()
 * holds the button weakly and keeps the last icon number, so the next button built carries on from
 * it.
 */
#include "services/lib_crosspromo_icon.h"

#include "engine/core/engine.h"
#include "engine/display/display.h"
#include "engine/input/input.h"
#include "runtime/globals.h"
#include "runtime/ui_effects.h"
#include "runtime/utils.h"
#include "services/crosspromo_carousel.h"

namespace services::lib_crosspromo_icon {

namespace {

// create and on_destroy both walk this list, so a name added here is registered and removed alike;
// on_event needs a branch for it too.
constexpr const char* kEvents[] = {"remote_config_event", "change_crosspromo_icon",
                                   "show_crosspromo_icon"};

// A missing key, a value that is not a boolean and settings that are not an object all count as
// false.
bool config_true(const char* key) {
  const json& s = runtime::globals().mivoka_settings;
  return s.is_object() && s.contains(key) && s[key].is_boolean() && s[key].get<bool>();
}

void check_show_banner(const std::string& action) {
  auto& f = runtime::utils::state().check_show_banner;
  if (f) f("crosspromo", action, "");
}

// Starts at 1% size and overshoots: 1.1 after 150 ms, 0.9 after 70 more, then 1 after 60 more, 280
// ms in all. The running transition is cancelled first because it may be changing the same scale.
void pop_in(const std::shared_ptr<IconButton>& b) {
  b->cancel_transition();
  b->engine::DisplayObject::set_scale(0.01, 0.01);
  runtime::ui_effects::BounceParams p;
  p.name = "transition";
  p.times = {150, 70, 60};
  p.scales = {1.1, 0.9, 1};
  runtime::ui_effects::bounce(b, p);
}

}  // namespace

std::shared_ptr<IconButton> button() { return state().crosspromo_button_obj.lock(); }

void IconButton::create(const ButtonParams& params) {
  add_layer("icons");
  enabled = true;
  set_visible(false);
  icon_scale = params.icon_scale.value_or(1);
  auto& ev = engine::engine().events();
  std::weak_ptr<engine::EventListener> self =
      std::static_pointer_cast<IconButton>(shared());
  // Removing before adding keeps a repeated create() from registering the same button twice.
  for (const char* name : kEvents) {
    ev.remove(name, static_cast<const void*>(static_cast<engine::EventListener*>(this)));
    ev.add(name, self);
  }
}

bool IconButton::on_event(const engine::Event& e) {
  const std::string name = e.value("name", "");
  if (name == "remote_config_event") remote_config_event(e);
  else if (name == "change_crosspromo_icon") change_crosspromo_icon();
  else if (name == "show_crosspromo_icon") show_crosspromo_icon(e);
  return false;
}

void IconButton::load_icons() {
  // Images already on screen are not swapped at once: the newer feed is only marked, and the next
  // change_crosspromo_icon reads it.
  if (icons_loaded) {
    debug("Set to reload icons on icon change");
    reload_on_icon_change = true;
    return;
  }
  debug("Load icons");
  icons_loaded = true;
  std::vector<std::string> names;
  // The names are copied first so that no item is destroyed while the loop is still walking items.
  for (const auto& [n, _] : items) names.push_back(n);
  for (const auto& n : names) destroy_item(n);
  icon_count_ = 0;
  auto icons = layer("icons");
  std::weak_ptr<IconButton> self = std::static_pointer_cast<IconButton>(shared());
  int i = 0;
  for (const auto& entry : entries_of(state().loaded_feed)) {
    auto im = entry_images(entry);
    if (!im) continue;
    // Counts only the entries that get an image, so the names run icon_1, icon_2 and so on without
    // gaps, as the rotation expects.
    ++i;
    debug("Adding icon " + std::to_string(i) + " " + entry["app_sku"].get<std::string>());
    auto [w, h] = icon_size(entry);
    auto img = engine::display::new_image(icons.get(), im->icon_shown, w * icon_scale,
                                          h * icon_scale);
    img->name = "icon_" + std::to_string(i);
    img->data["sku"] = entry["app_sku"];
    img->set_visible(false);
    // The image owns this listener, so a strong pointer to the image in it would keep the image
    // alive for good.
    std::weak_ptr<engine::DisplayObject> wimg = img;
    img->add_touch_listener([self, wimg](const engine::TouchEvent& e) {
      auto b = self.lock();
      auto im = wimg.lock();
      return b && im ? b->touch(e, im) : true;
    });
    items[img->name] = img;
  }
  icon_count_ = i;
  // Takes over the number left by the previous button, once. The call below moves on from it:
  // after icon 2 of 3, the new button opens with icon 3.
  if (auto& s = state(); s.last_icon_id) {
    icon_id = s.last_icon_id;
    s.last_icon_id.reset();
  }
  change_crosspromo_icon();
}

void IconButton::change_crosspromo_icon() {
  auto& s = state();
  // load_icons calls back into this method, so both flags must be cleared before it runs;
  // otherwise it would only mark another reload.
  if (reload_on_icon_change) {
    debug("Change crosspromo icon - reload icons");
    s.loaded_feed = load_stored_feed();
    reload_on_icon_change = false;
    icons_loaded = false;
    load_icons();
    return;
  }
  const auto entries = entries_of(s.loaded_feed);
  if (icon_count_ > 0) {
    debug("Change crosspromo icon to next one");
    // The first call gives 1, and 3 of 3 goes to 4 and wraps to 1. A number left over from a
    // longer feed wraps the same way.
    icon_id = icon_id ? *icon_id + 1 : 1;
    if (*icon_id > icon_count_) icon_id = 1;
    for (int i = 1; i <= icon_count_; ++i)
      if (auto img = item("icon_" + std::to_string(i))) img->set_visible(i == *icon_id);
    // An event can get here before the timer fires; dropping the old timer gives the new icon its
    // full time.
    cancel_timer(kAutoIconChange);
  }
  if (icon_count_ > 1) {
    const size_t k = static_cast<size_t>(*icon_id - 1);
    // icon_id counts from 1 and entries from 0. A display time of 5 s becomes a delay of 5000 ms.
    const double delay = (k < entries.size() ? display_time(entries[k]) : kDefaultDisplayTime) * 1000;
    debug("Set auto refresh timer to " + runtime::utils::text_form(delay) + "ms");
    std::weak_ptr<IconButton> self = std::static_pointer_cast<IconButton>(shared());
    timers[kAutoIconChange] = engine::engine().timers().after(delay, [self] {
      if (auto b = self.lock()) b->change_crosspromo_icon();
    });
  }
}

void IconButton::show(bool no_bounce) {
  const bool hidden = !is_visible();
  debug(std::string("Show icon ") + (hidden ? "true" : "false") +
        (no_bounce ? " and dont bounce" : " and bounce"));
  if (!hidden) return;
  set_visible(true);
  if (!no_bounce) pop_in(std::static_pointer_cast<IconButton>(shared()));
}

void IconButton::remote_config_event(const json&) {
  if (config_true("show_crosspromo_icon") && !is_visible()) {
    // can_be_visible is set only when show_icon was held back by this switch, so a button whose
    // pictures are not ready stays hidden.
    if (can_be_visible) show_icon();
    return;
  }
  if (!config_true("show_crosspromo_icon") && is_visible()) {
    cancel_transition();
    std::weak_ptr<IconButton> self = std::static_pointer_cast<IconButton>(shared());
    engine::TweenParams t;
    t.props = {{"xScale", 0.01}, {"yScale", 0.01}};
    t.time = 150;
    // Hidden only after the 150 ms shrink, so is_visible() stays true until then.
    t.on_complete = [self] {
      if (auto b = self.lock()) b->set_visible(false);
    };
    transition = engine::engine().tweens().to(weak_from_this(), t);
  }
}

void IconButton::show_crosspromo_icon(const json& event) {
  // Only a boolean true shows the icons; a missing mode hides them. This switches the layer, not
  // the button, so the rotation goes on underneath.
  const bool mode = event.value("mode", json()) == json(true);
  if (auto icons = layer("icons")) icons->set_visible(mode);
  if (is_visible() && mode && event.value("bounce", json()) == json(true))
    pop_in(std::static_pointer_cast<IconButton>(shared()));
}

bool IconButton::touch(const engine::TouchEvent& e,
                       const std::shared_ptr<engine::DisplayObject>& image) {
  if (!enabled) return true;
  if (e.phase == engine::TouchPhase::Began) {
    engine::input().set_focus(image.get(), e.id);
    touch_id_ = e.id;
    return true;
  }
  if (e.phase != engine::TouchPhase::Ended && e.phase != engine::TouchPhase::Cancelled) return true;
  // Only the finger whose press began on an icon can finish the tap; other touch ids are ignored.
  if (!touch_id_ || *touch_id_ != e.id) return true;
  const auto b = image->content_bounds();
  // An event without a position, or an image with empty bounds, counts as inside.
  const bool inside = !e.has_position || b.empty || b.contains({e.x, e.y});
  if (!inside) {
    engine::input().release_focus(e.id);
    touch_id_.reset();
    return true;
  }
  // Blocks further touches until the callback below, after 80 + 70 + 60 = 210 ms. touch_id_ stays
  // set so that on_destroy can release the focus if the button goes first.
  enabled = false;
  play_sound("button_sound");
  const std::string sku = runtime::utils::text_form(image->data.value("sku", json("")));
  const int64_t id = e.id;
  std::weak_ptr<IconButton> self = std::static_pointer_cast<IconButton>(shared());
  runtime::ui_effects::BounceParams p;
  p.name = "transition";
  p.times = {80, 70, 60};
  p.scales = {0.9, 1.1, 1};
  p.callback = [self, sku, id] {
    auto btn = self.lock();
    if (!btn) return;
    auto& s = state();
    // A carousel that still exists is not opened twice; the button is just made usable again.
    const bool opened = s.crosspromo_obj.expired();
    if (opened) {
      s.crosspromo_obj = new_crosspromo(sku);
      // Stops the rotation while the carousel is up; the next change_crosspromo_icon starts it
      // again.
      btn->cancel_timer(kAutoIconChange);
    }
    engine::input().release_focus(id);
    btn->touch_id_.reset();
    btn->enabled = true;
    if (!opened) return;
    runtime::utils::logEvent("crosspromo_opened", {{"opened", true}});
    check_show_banner("open");
    engine::engine().events().dispatch({{"name", "on_crosspromo_open"}, {"mode", true}});
  };
  cancel_transition();
  runtime::ui_effects::bounce(std::static_pointer_cast<IconButton>(shared()), p);
  return true;
}

void IconButton::on_destroy() {
  debug("Destroying crosspromo button");
  auto& ev = engine::engine().events();
  for (const char* name : kEvents)
    ev.remove(name, static_cast<const void*>(static_cast<engine::EventListener*>(this)));
  auto& s = state();
  // If a newer button has already taken the slot, it must stay there.
  if (s.crosspromo_button_obj.lock().get() == this || s.crosspromo_button_obj.expired())
    s.crosspromo_button_obj.reset();
  // Disabled with a touch id means a tap's bounce was still running, and its callback will no
  // longer find the button to release the focus.
  if (!enabled && touch_id_) engine::input().release_focus(*touch_id_);
  if (icon_id) s.last_icon_id = icon_id;
  GameObject::on_destroy();
}

std::shared_ptr<IconButton> new_crosspromo_button(engine::Group* parent, const ButtonParams& params) {
  auto b = runtime::new_object_of<IconButton>({}, parent);
  b->name = "button_crosspromo";
  b->create(params);
  // Must be set before init(), since show_icon finds the button through state() and does nothing
  // without one.
  state().crosspromo_button_obj = b;
  init();
  return b;
}

std::shared_ptr<engine::DisplayObject> hub_button(engine::Group* parent, double icon_scale) {
  return new_crosspromo_button(parent, {icon_scale});
}

void show_icon(bool no_bounce) {
  auto b = button();
  debug(std::string("Show icon ") + (b ? "button" : "nil"));
  if (!b) return;
  // Cleared first, so that with showAds off a later config event does not reveal the button
  // either.
  b->can_be_visible = false;
  if (!config_true("showAds")) return;
  if (config_true("show_crosspromo_icon")) {
    b->load_icons();
    b->show(no_bounce);
  } else {
    b->can_be_visible = true;
  }
}

}  // namespace services::lib_crosspromo_icon
