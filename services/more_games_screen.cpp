/*
 * Shows the promotion of other games: a button, and the full-screen scrolling grid it opens. The
 * button follows two events, one that shows or hides it and one that sets its badge. A tap plays a
 * bounce, then builds the screen, which asks for the list, draws state().shown_list and sends an
 * icon tap through the parental gate to the store. `enabled` shuts out touches while an animation
 * decides what happens next. Callbacks that outlive a call hold weak pointers and check them
 * first.
 */
#include "services/more_games_screen.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/display/display.h"
#include "engine/display/stage.h"
#include "engine/input/input.h"
#include "runtime/globals.h"
#include "runtime/settings.h"
#include "runtime/sounds.h"
#include "runtime/start.h"
#include "runtime/ui_effects.h"
#include "runtime/utils.h"
#include "services/lib_crosspromo_v3.h"
#include "services/lib_loading.h"
#include "services/service_util.h"
#include "shell/menu.h"
#include "shell/parental_gate.h"

namespace services::lib_crosspromo_v3 {

namespace {

constexpr double kFadeMs = 200;
constexpr double kIconW = 96, kIconH = 130;
constexpr double kBarH = 53;

void debug(const std::string& text) { runtime::utils::debug_line("MORE MIVOKA GAMES:", text); }

void button_sound() {
  if (auto* s = runtime::sounds::module()) s->buttonSound();
}

std::string pic(const std::string& name) { return std::string(kFolder) + name; }

// True when the touch lies on the object's bounds (edges included); a touch or bounds that
// cannot be read count as inside.
bool inside(const engine::DisplayObject& o, const engine::TouchEvent& e) {
  if (!e.has_position) return true;
  const auto b = o.content_bounds();
  if (b.empty) return true;
  return e.x >= b.x_min && e.x <= b.x_max && e.y >= b.y_min && e.y <= b.y_max;
}

// The caller keeps the returned tween in `transition`, where cancel_transition() can stop it
// before `done` runs.
engine::Tween fade_to(const std::shared_ptr<engine::DisplayObject>& o, double alpha,
                      std::function<void()> done) {
  engine::TweenParams p;
  p.props = {{"alpha", alpha}};
  p.time = kFadeMs;
  p.easing = "inSine";
  p.on_complete = std::move(done);
  return engine::engine().tweens().to(o, p);
}

}  // namespace

// The looks are function statics, so the returned reference stays valid. A variant other than
// Micro and Mini gets the default look.
const ButtonLook& look_of(Variant v) {
  static const ButtonLook kMicro{"more_mivoka_micro.png", 34, 34, 15, 11, -11};
  static const ButtonLook kMini{"more_mivoka_mini.png", 55, 33, 15, 21, -13};
  static const ButtonLook kDefault{"more_mivoka_games.png", 88, 83, 25, 35, -12};
  return v == Variant::Micro ? kMicro : v == Variant::Mini ? kMini : kDefault;
}

// ---- the button ------------------------------------------------------------------------------

void MoreGamesButton::create() {
  debug("Creating crosspromo button");
  const auto& look = look_of(variant);
  auto picture = engine::display::new_image(this, pic(look.picture), look.w, look.h);
  picture->name = "more_games_picture";
  // Weak, because the picture is a child of the button and stores the listener; a strong pointer
  // would close a circle of ownership.
  std::weak_ptr<GameObject> w = weak();
  picture->add_touch_listener([w](const engine::TouchEvent& e) {
    auto b = std::static_pointer_cast<MoreGamesButton>(w.lock());
    return b ? b->touch(e) : true;
  });
  items["button"] = picture;

  const auto& sc = engine::screen();
  const double right = sc.origin_x + sc.actual_content_width;
  const double bottom = sc.origin_y + sc.actual_content_height;
  const double margin = sc.actual_content_height > sc.actual_content_width ? 5 : 10;
  // Positions are centres. The default look, 88 wide, in landscape gets x = right - 44 - 10, so
  // its right edge is 10 from the screen's edge. The 12 pushes the lower edge of the picture 12
  // units past the bottom.
  set_position(right - look.w / 2 - margin, bottom - look.h / 2 + 12);

  enabled = true;
  // A button that is switched off is still built, hidden, so that its listener can show it when
  // the setting changes later.
  set_visible(runtime::setting_true("more_mivoka_games"));

  auto& ev = engine::engine().events();
  // Removes listeners of an earlier create(), which would otherwise handle each event twice.
  ev.remove(config_listener_);
  ev.remove(apps_listener_);
  config_listener_ = ev.add("remote_config_event", [w](const engine::Event& e) {
    if (auto b = std::static_pointer_cast<MoreGamesButton>(w.lock()); b && !b->is_destroyed())
      b->remote_config_event(e);
    return false;
  });
  // This kEventName belongs to the present namespace; create_cross_slider dispatches the same
  // event with status false.
  apps_listener_ = ev.add(kEventName, [w](const engine::Event& e) {
    if (auto b = std::static_pointer_cast<MoreGamesButton>(w.lock()); b && !b->is_destroyed())
      b->new_crosspromo_apps(e);
    return false;
  });
}

// The event's own fields are ignored and the setting is read again. When it agrees with what is
// visible, nothing happens.
void MoreGamesButton::remote_config_event(const nlohmann::json&) {
  const bool wanted = runtime::setting_true("more_mivoka_games");
  if (wanted && !is_visible()) {
    cancel_transition();
    set_visible(true);
    runtime::ui_effects::BounceParams p;
    p.name = "transition";
    p.times = {150, 70, 60};
    p.scales = {1.1, 0.9, 1};
    // Grows from almost nothing: to 1.1 in 150 ms, back to 0.9 in 70, to 1 in 60, together 280 ms.
    p.start_scale_x = p.start_scale_y = 0.01;
    runtime::ui_effects::bounce(shared(), p);
    // The list is brought up to date in the background: no icons, no spinner.
    auto& s = state();
    // The answer comes after this function has returned, so the flag must stay set while a request
    // is out. If the counter has not moved, no request will use the flag, and it is cleared again
    // lest it affect a later load.
    const int sent = s.requests_sent;
    s.skip_icon_download = true;
    load_list(nullptr);
    cancel_download_check();
    if (s.requests_sent == sent) s.skip_icon_download = false;
  } else if (!wanted && is_visible()) {
    cancel_transition();
    std::weak_ptr<GameObject> w = weak();
    engine::TweenParams p;
    p.props = {{"xScale", 0.01}, {"yScale", 0.01}};
    p.time = 150;
    // Hidden at the end of the shrink, so the button counts as visible during those 150 ms.
    p.on_complete = [w] {
      if (auto b = w.lock(); b && !b->is_destroyed()) b->set_visible(false);
    };
    transition = engine::engine().tweens().to(weak_from_this(), p);
  }
}

void MoreGamesButton::new_crosspromo_apps(const nlohmann::json& e) {
  // Just the boolean true counts; the text "true" or the number 1 does not. The object test comes
  // first because value() throws on other types.
  const bool status = e.is_object() && e.value("status", json(false)) == true;
  if (!status) {
    destroy_item("exclamation");
    return;
  }
  // A repeated event keeps the badge already shown instead of stacking a second one.
  if (item("exclamation")) return;
  const auto& look = look_of(variant);
  auto badge = engine::display::new_image(this, pic("new_mini.png"), look.badge_size, look.badge_size);
  badge->name = "exclamation";
  badge->set_position(look.badge_x, look.badge_y);
  items["exclamation"] = badge;
}

bool MoreGamesButton::touch(const engine::TouchEvent& e) {
  if (!enabled) return true;
  auto picture = item("button");
  if (!picture) return true;
  auto& in = engine::input();
  if (e.phase == engine::TouchPhase::Began) {
    // With the focus set, the later phases of this finger arrive here even if it has left the
    // picture; a release outside then gives up the focus without opening anything.
    in.set_focus(picture.get(), e.id);
    focus_id_ = e.id;
  } else if (e.phase == engine::TouchPhase::Ended || e.phase == engine::TouchPhase::Cancelled) {
    if (!inside(*picture, e)) {
      in.release_focus(e.id);
      focus_id_ = -1;
      return true;
    }
    // Stays false for the whole bounce (100 + 90 + 80 + 70 + 60 = 400 ms), so a second tap cannot
    // open a second screen. The two axes swing in opposite directions, 1.1 against 0.9, which
    // squashes and stretches the button.
    enabled = false;
    button_sound();
    runtime::ui_effects::BounceParams p;
    p.name = "transition";
    p.times = {100, 90, 80, 70, 60};
    p.scales_x = {1.1, 0.91, 1.08, 0.93, 1};
    p.scales_y = {0.9, 1.09, 0.92, 1.07, 1};
    std::weak_ptr<GameObject> w = weak();
    const int64_t id = e.id;
    p.callback = [w, id] {
      auto b = std::static_pointer_cast<MoreGamesButton>(w.lock());
      if (!b || b->is_destroyed()) return;
      // A screen that is already open is left alone.
      if (!open_screen()) state().crosspromo_obj = new_crosspromo();
      engine::input().release_focus(id);
      b->focus_id_ = -1;
      b->enabled = true;
    };
    runtime::ui_effects::bounce(shared(), p);
  }
  return true;
}

void MoreGamesButton::on_destroy() {
  debug("Destroying crosspromo button");
  auto& ev = engine::engine().events();
  ev.remove(config_listener_);
  ev.remove(apps_listener_);
  config_listener_ = apps_listener_ = {};
  // Destroyed during the bounce, the button gets no further than the early return of its callback,
  // so the focus has to be released here.
  if (!enabled && focus_id_ >= 0) engine::input().release_focus(focus_id_);
}

std::shared_ptr<MoreGamesButton> new_crosspromo_button(engine::Group* parent,
                                                       const nlohmann::json& params) {
  auto b = runtime::new_object_of<MoreGamesButton>({}, parent);
  b->params = params.is_object() ? params : json::object();
  // Micro wins if both are set. The variant must be known before create(), which takes picture,
  // size and position from it.
  if (b->params.value("micro", false) == true) b->variant = Variant::Micro;
  else if (b->params.value("mini", false) == true) b->variant = Variant::Mini;
  b->create();
  return b;
}

// ---- the screen ------------------------------------------------------------------------------

void MoreGamesScreen::create() {
  debug("Creating crosspromo");
  // Stays set for the life of the screen; on_destroy() clears it.
  runtime::globals().KEY_EVENT_BLOCKED = true;
  std::weak_ptr<GameObject> w = weak();
  key_listener_ = engine::input().add_key_listener([w](const engine::KeyEvent& e) {
    auto s = std::static_pointer_cast<MoreGamesScreen>(w.lock());
    return s && !s->is_destroyed() ? s->key(e) : false;
  });

  const auto& sc = engine::screen();
  const auto& m = metrics();
  const double L = sc.origin_x, T = sc.origin_y;
  const double W = sc.actual_content_width, H = sc.actual_content_height;
  namespace d = engine::display;

  // The layers are added from back to front, so the bar covers the icons that scroll beneath it.
  auto back = add_layer("back");
  auto middle = add_layer("middle");
  auto front = add_layer("front");

  auto pattern = d::new_rect(back.get(), L + W / 2, T + H / 2, W, H);
  // The tile is given as a fraction of the rectangle: at a width of 640, 128 / 640 = 0.2, five
  // tiles across.
  pattern->set_fill(engine::Paint::repeating(pic("pattern.png"), 128 / W, 128 / H));
  // Takes the touches that nothing above it wants, so they do not reach what lies under the
  // screen.
  pattern->add_touch_listener([](const engine::TouchEvent&) { return true; });
  pattern->name = "more_games_pattern";
  items["pattern"] = pattern;

  auto bar = d::new_image(front.get(), pic("white_bg.png"), W, kBarH);
  bar->set_position(L + W / 2, T + kBarH / 2);
  bar->name = "more_games_bar";
  items["white_bg"] = bar;
  auto logo = d::new_image(front.get(), pic("mivoka.png"), 70, 40);
  logo->set_position(L + 35 + m.first_x - m.col_step / 2 + 6, T + 20);
  logo->name = "more_games_logo";
  items["logo"] = logo;
  auto close = d::new_image(front.get(), pic("close_button.png"), 38, 38);
  close->set_position(L + W - runtime::utils::get_safe_offset() - 10 - 19, T + kBarH / 2 - 3);
  close->name = "more_games_close";
  close->add_touch_listener([w](const engine::TouchEvent& e) {
    auto s = std::static_pointer_cast<MoreGamesScreen>(w.lock());
    return s ? s->close_touch(e) : true;
  });
  items["close"] = close;

  engine::ScrollViewDef def;
  def.x = L + W / 2;
  // The view starts at 48, 5 units under the lower edge of the bar (kBarH). For H = 320 it is 272
  // high with its centre at T + 48 + 136.
  def.y = T + 48 + (H - 48) / 2;
  def.width = W;
  def.height = H - 48;
  def.scroll_height = H;
  auto scroll = engine::new_scroll_view(middle.get(), def);
  scroll->id = "icons_menu";
  scroll->name = "icons_menu";
  scroll_ = scroll;
  items["crosspromo_group"] = scroll;

  auto& content = scroll->content();
  auto console = d::new_image(&content, pic("console_icon.png"), 30, 28);
  console->set_position(m.first_x - m.col_step / 2 + 23, 40);
  items["console_icon"] = console;
  // Starts 20 from the centre of the icon, which is 30 wide, leaving a gap of 5; the left anchor
  // makes the text grow to the right.
  auto title = d::new_text(&content, "More Mivoka games!", console->x() + 20, 40,
                           {"FredokaOne-Regular", 13, 0, engine::TextAlign::Left});
  title->set_anchor(0, 0.5);
  title->set_text_color(0.42, 0.25, 0.16);
  title->name = "more_games_title";
  items["title"] = title;

  generate();

  set_alpha(0.01);
  // Touches on the icons and the close button are accepted once this fade has finished.
  transition = fade_to(shared(), 1, [w] {
    if (auto s = std::static_pointer_cast<MoreGamesScreen>(w.lock()); s && !s->is_destroyed())
      s->enabled = true;
  });
}

void MoreGamesScreen::generate() {
  // The load is started first, then whatever list is already held is drawn at once, without
  // waiting for the answer.
  load_list(std::static_pointer_cast<MoreGamesScreen>(shared()));
  create_cross_slider(false);
}

void MoreGamesScreen::show_spinner() {
  auto scroll = scroll_.get();
  if (!scroll || item("loading_image")) return;
  const auto& m = metrics();
  auto dots = lib_loading::new_loading_dots(&scroll->content(),
                                            {{"cnt", 5}, {"time", 1000}, {"offset_x", 0}});
  dots->name = "loading_image";
  dots->set_position(m.spinner_x(), m.first_y);
  items["loading_image"] = dots;
}

// Rebuilds the grid from state().shown_list and can run again whenever that list changes.
// `resource_folder` takes the icons from the bundled folder instead of kIconDir. An empty list
// keeps the present icons and spinner, but the scroll size is still updated and the event sent.
void MoreGamesScreen::create_cross_slider(bool resource_folder) {
  auto scroll = scroll_.get();
  if (!scroll) {
    debug("exiting - group missing");
    return;
  }
  if (resource_folder) debug("using resource images from local cross dir");
  auto& s = state();
  List& list = s.shown_list;
  debug("#games:" + std::to_string(list.entries.size()));
  const auto& m = metrics();
  if (!list.entries.empty()) {
    debug("create_cross_slider");
    destroy_item("loading_image");
    for (auto it = groups.begin(); it != groups.end();) {
      if (it->first.rfind("icon_", 0) == 0) {
        if (auto g = it->second.lock()) g->remove_self();
        // erase() invalidates the iterator and returns the next one, so the loop advances in just
        // one of its two branches.
        it = groups.erase(it);
      } else {
        ++it;
      }
    }
    std::weak_ptr<GameObject> w = weak();
    for (size_t k = 0; k < list.entries.size(); ++k) {
      json& e = list.entries[k];
      const int i = static_cast<int>(k) + 1;
      // Fills row by row: with 4 columns, k = 5 is the sixth game (i = 6) and lands in column 1,
      // row 1, both counted from 0.
      const int col = static_cast<int>(k) % m.columns, row = static_cast<int>(k) / m.columns;
      auto g = engine::display::new_group(&scroll->content());
      g->name = "icon_" + std::to_string(i);
      g->set_position(m.first_x + col * m.col_step, m.first_y + row * m.row_step);
      g->set_scale(m.s, m.s);
      // Counted from 1, as open_store() expects.
      g->data["crosspromo_index"] = i;
      g->data["app_name"] = e.value("app_name", json(""));
      g->add_touch_listener([w](const engine::TouchEvent& ev) {
        auto sc = std::static_pointer_cast<MoreGamesScreen>(w.lock());
        return sc ? sc->touch(ev) : true;
      });
      groups[g->name] = g;

      std::string file;
      if (resource_folder) {
        // Fetched as json, not as a string, so an entry of another type does not throw and falls
        // back to an empty name.
        auto url = e.value("url_icon", json(""));
        file = pic(image_name(url.is_string() ? url.get<std::string>() : "").value_or(""));
      } else {
        file = std::string(kIconDir) + shown_icon(icon_file(e).value_or(""));
      }
      auto icon = engine::display::new_image(g.get(), file, kIconW, kIconH);
      icon->name = "icon_" + std::to_string(i);
      items[icon->name] = icon;
      const bool is_new = e.value("new", false) == true;
      auto marker = is_new ? engine::display::new_image(g.get(), pic("new_big.png"), 36, 36)
                           : engine::display::new_image(g.get(), pic("download_button.png"), 30, 30);
      // The icon reaches 48 to the side and 65 up from its centre; 43.2 and -58.5 put the marker
      // at its upper right corner.
      marker->set_position(kIconW * 0.45, -kIconH * 0.45);
      marker->name = "icon_download_" + std::to_string(i);
      marker->data["new"] = is_new;
      items[marker->name] = marker;
      // Dropped once the marker is chosen, so the next pass shows the plain one. The list is
      // stored after the loop and therefore without these flags.
      e.erase("new");
    }
    if (list.from_web) store_list(list);
  }
  const double content_h = scroll->content().height() + 35;
  scroll->set_scroll_height(content_h);
  // Locked when everything fits: on a screen 320 high, content of 250 gives 285 and stays still,
  // content of 300 gives 335 and scrolls.
  scroll->set_locked(content_h < engine::screen().actual_content_height);
  // Drawing the grid also takes the badge off the button, through new_crosspromo_apps().
  engine::engine().events().dispatch(json{{"name", kEventName}, {"status", false}});
}

// Takes no focus. The finger and the icon's name are remembered at the start, and a tap counts
// when the same finger ends on the same icon, inside its bounds.
bool MoreGamesScreen::touch(const engine::TouchEvent& e) {
  if (!enabled) return true;
  auto g = e.target.lock();
  if (!g) return true;
  switch (e.phase) {
    case engine::TouchPhase::Began:
      icon_touch_ = e.id;
      icon_began_ = g->name;
      break;
    case engine::TouchPhase::Cancelled:
      if (e.id == icon_touch_) icon_touch_ = -1;
      break;
    case engine::TouchPhase::Moved:
      break;
    case engine::TouchPhase::Ended: {
      const bool same = e.id == icon_touch_ && icon_began_ == g->name;
      if (e.id == icon_touch_) icon_touch_ = -1;
      if (!same || game_selected || !inside(*g, e)) break;
      // Blocks further picks until the bounce callback resets it.
      game_selected = true;
      button_sound();
      const double s = metrics().s;
      runtime::ui_effects::BounceParams p;
      p.times = {80, 100, 80};
      // The group rests at scale s, not 1, so the steps are multiplied by it: s = 0.8 gives 0.72,
      // 0.84 and 0.8.
      p.scales = {0.9 * s, 1.05 * s, s};
      std::weak_ptr<GameObject> w = weak();
      std::weak_ptr<engine::DisplayObject> wg = g;
      p.callback = [w, wg] {
        auto sc = std::static_pointer_cast<MoreGamesScreen>(w.lock());
        // The group may have been replaced by a rebuilt grid in the meantime; the selection flag
        // is reset even then.
        auto grp = wg.lock();
        if (!sc || sc->is_destroyed()) return;
        if (grp && grp->data.contains("crosspromo_index")) {
          runtime::utils::logEvent("crosspromo_v3", {{"app_name", grp->data.value("app_name", json(""))}});
          sc->open_store(grp->data["crosspromo_index"].get<int>());
        }
        sc->game_selected = false;
      };
      runtime::ui_effects::bounce(g, p);
      break;
    }
  }
  return true;
}

void MoreGamesScreen::open_store(int index) {
  shell::parental_gate::show_dialog({[index] {
                                       const auto& list = state().shown_list.entries;
                                       if (index < 1 || index > static_cast<int>(list.size())) return;
                                       const json& e = list[static_cast<size_t>(index - 1)];
                                       auto it = e.find("url_store");
                                       if (it == e.end() || !it->is_string() ||
                                           it->get<std::string>().empty())
                                         return;
                                       const std::string url = "https://" + it->get<std::string>();
                                       if (!link_allowed(url, {"https"})) return;
                                       runtime::utils::state().open_url(url);
                                     },
                                     nullptr});
}

bool MoreGamesScreen::close_touch(const engine::TouchEvent& e) {
  if (!enabled) return true;
  auto close = item("close");
  if (!close) return true;
  auto& in = engine::input();
  if (e.phase == engine::TouchPhase::Began) {
    in.set_focus(close.get(), e.id);
    close_focus_ = e.id;
    return true;
  }
  if (e.phase != engine::TouchPhase::Ended && e.phase != engine::TouchPhase::Cancelled) return true;
  if (!inside(*close, e)) {
    in.release_focus(e.id);
    close_focus_ = -1;
    return true;
  }
  // Not set back until the screen has faded out, so the closing cannot be started twice by touch.
  enabled = false;
  button_sound();
  runtime::ui_effects::BounceParams p;
  // The steps get shorter, from 100 ms down to about 67, together about 427 ms.
  p.times = {100, 100 * 14 / 15.0, 100 * 13 / 15.0, 100 * 12 / 15.0, 100 * 10 / 15.0};
  p.scales_x = {1.05 * 1.05, 0.96 / 1.05, 1.03 * 1.05, 0.98 / 1.05, 1};
  p.scales_y = {0.95 / 1.05, 1.04 * 1.05, 0.97 / 1.05, 1.02 * 1.05, 1};
  std::weak_ptr<GameObject> w = weak();
  p.callback = [w] {
    auto s = std::static_pointer_cast<MoreGamesScreen>(w.lock());
    if (s && !s->is_destroyed()) s->close_screen(false);
  };
  runtime::ui_effects::bounce(close, p);
  return true;
}

void MoreGamesScreen::close_screen(bool from_key) {
  if (from_key) enabled = false;
  // Stops a fade-in that is still running; its completion would set `enabled` to true in the
  // middle of the closing.
  cancel_transition();
  std::weak_ptr<GameObject> w = weak();
  transition = fade_to(shared(), 0, [w] {
    auto s = std::static_pointer_cast<MoreGamesScreen>(w.lock());
    if (!s || s->is_destroyed()) return;
    // Focus and `enabled` are put in order before destroy(), so on_destroy() finds no focus left
    // to release.
    if (s->close_focus_ >= 0) engine::input().release_focus(s->close_focus_);
    s->close_focus_ = -1;
    s->enabled = true;
    s->destroy();
  });
}

bool MoreGamesScreen::key(const engine::KeyEvent& e) {
  debug(std::string("key pressed - phase: ") + e.phase() + ", keyName: " + e.name);
  if (!runtime::is_back_key(e.name)) return false;
  // Press and release of the back key both return true, but the press alone closes the screen.
  if (e.down) close_screen(true);
  return true;
}

void MoreGamesScreen::on_destroy() {
  debug("Destroying crosspromo");
  auto& s = state();
  // Cleared only if it still points to this screen, so a newer one stays registered.
  if (s.crosspromo_obj.lock().get() == this) s.crosspromo_obj.reset();
  cancel_download_check();
  runtime::globals().KEY_EVENT_BLOCKED = false;
  engine::input().remove_key_listener(key_listener_);
  key_listener_ = {};
  // Covers a screen destroyed from elsewhere while its close animation holds the focus.
  if (!enabled && close_focus_ >= 0) engine::input().release_focus(close_focus_);
}

std::shared_ptr<MoreGamesScreen> new_crosspromo() {
  auto screen = runtime::new_object_of<MoreGamesScreen>({}, nullptr);
  screen->name = "more_games_screen";
  // Registered before create(), so code that create() calls can already find the screen in
  // state().
  state().crosspromo_obj = screen;
  screen->create();
  return screen;
}

// Hands the menu its two hooks. The list is loaded before the button is built, and destroy() here
// is the function of this namespace, not a method of the screen.
void install() {
  auto& s = shell::menu::services();
  s.new_crosspromo_button = [](engine::Group* parent) -> std::shared_ptr<engine::DisplayObject> {
    load();
    return new_crosspromo_button(parent);
  };
  s.crosspromo_destroy = [] { destroy(); };
}

}  // namespace services::lib_crosspromo_v3
