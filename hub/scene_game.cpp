// The hub scene: its screen, the button handler, the launcher and the scene's life cycle.
#include "hub/scene_game.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/display/display.h"
#include "engine/widgets/button.h"
#include "hub/lib_shoppers.h"
#include "hub/market.h"
#include "hub/market_view.h"
#include "lib_ads/lib_ads_v2.h"
#include "runtime/globals.h"
#include "runtime/sounds.h"
#include "runtime/ui_effects.h"
#include "runtime/utils.h"
#include "shell/lib_popups.h"

namespace hub::scene_game {

namespace li = shell::lib_interface;

namespace {

void debug(const std::string& text) { runtime::utils::debug_line(kTag, text); }

// The engine's answer comes back only through refused, which turns true when goto_scene returns
// false. A caller that passes no pointer, as the home button does, does not learn of a refusal.
// The effect and its time are read from the globals at the moment of the call.
void change_scene(const std::string& name, const json& params, bool* refused = nullptr) {
  const auto& g = runtime::globals();
  const bool ok = engine::scenes().goto_scene(
      name, {g.effect_next, static_cast<double>(g.effect_time), params});
  if (refused) *refused = !ok;
}

std::string text_of(const std::optional<int>& v) { return v ? std::to_string(*v) : "nil"; }

}  // namespace

// The layout space is 480 by 320, and the screen origin moves its edges. An origin x of -44 gives
// left -44, right 524 and a visible width of 568, while the centre stays at 240.
Metrics take_metrics() {
  const auto& g = runtime::globals();
  Metrics m;
  m.left = g.screenOriginX;
  m.right = 480 - g.screenOriginX;
  m.top = g.screenOriginY;
  m.bottom = 320 - g.screenOriginY;
  m.centre_x = 240;
  m.centre_y = 160;
  m.visible_width = 480 - 2 * g.screenOriginX;
  m.visible_height = 320 - 2 * g.screenOriginY;
  m.inset = runtime::utils::get_safe_offset();
  return m;
}

// ---- stations ----------------------------------------------------------------------------------

const std::array<StationDef, 10>& stations_def() {
  // Built once, on the first call, and kept for the rest of the run, so the pointers that
  // station() hands out stay valid.
  static const std::array<StationDef, 10> rows = [] {
    constexpr const char* kScreen2 = "images/supermarket_screen_2/";
    constexpr const char* kScreen3 = "images/supermarket_screen_3/";
    struct Row {
      const char* scene;
      const char* folder;
      const char* icon;
      const char* active;
      double x;
    };
    constexpr Row in_store[] = {
        {"minigame_cashier", kScreen2, "icons_1.png", "icons_active_1.png", 631},
        {"minigame_cheese", kScreen2, "icons_2.png", "icons_active_2.png", 754},
        {"minigame_hidden", kScreen2, "icons_3.png", "icons_active_3.png", 916},
        {"minigame_milking", kScreen2, "icons_4.png", "icons_active_4.png", 1081},
        {"minigame_fish", kScreen3, "icons_5.png", "icons_active_5.png", 1207},
        {"minigame_fruits", kScreen3, "icons_6.png", "icons_active_6.png", 1320},
        {"minigame_cakes", kScreen3, "icons_7.png", "icons_active_7.png", 1438},
        {"minigame_bakery", kScreen3, "icons_8.png", "icons_active_8.png", 1544},
        {"minigame_toys", kScreen3, "icons_9.png", "icons_active_9.png", 1656},
    };
    std::array<StationDef, 10> out;
    for (size_t i = 0; i < out.size(); ++i) {
      out[i].name = "minigame_" + std::to_string(i + 1);
      // in_store has nine rows for ten entries. Indexes 0 to 8 take a row each, and index 9,
      // station 10, falls to the else branch with no folder or icons. A row added or removed here
      // shifts the numbers of the stations after it.
      if (i < std::size(in_store)) {
        const Row& r = in_store[i];
        out[i].scene_name = r.scene;
        out[i].in_store = true;
        out[i].folder = r.folder;
        out[i].icons = {{r.icon, r.active, r.x}};
      } else {
        out[i].scene_name = "minigame_thief";
      }
    }
    return out;
  }();
  return rows;
}

// Numbers start at 1 while the array starts at 0: station 4 is index 3, "minigame_milking". 0 and
// 11 both give nullptr, so callers must test the result.
const StationDef* station(int i) {
  if (i < 1 || i > static_cast<int>(stations_def().size())) return nullptr;
  return &stations_def()[static_cast<size_t>(i - 1)];
}

TapTarget tap_target(const engine::DisplayObject& target) {
  TapTarget t;
  // A character answers from its own fields and returns early, so its data is not looked at.
  if (auto* c = dynamic_cast<const lib_shoppers::Character*>(&target)) {
    t.kind = c->kind;
    t.minigame = c->crowd.minigame;
    return t;
  }
  const json& d = target.data;
  // The type is tested before each get, because json throws on a mismatch. A missing or wrongly
  // typed entry leaves kind empty or minigame unset, and a float such as 3.0 does not count as a
  // station number.
  if (auto k = d.find("kind"); k != d.end() && k->is_string()) t.kind = k->get<std::string>();
  if (auto m = d.find("minigame"); m != d.end() && m->is_number_integer()) t.minigame = m->get<int>();
  return t;
}

Services& services() { return engine::engine().service<Services>(); }

// ---- the screen --------------------------------------------------------------------------------

std::shared_ptr<Screen> new_game(engine::Group* parent, ScreenParams params) {
  auto screen = runtime::new_object_of<Screen>({}, parent);
  screen->name = "game";
  // opts must be filled before create(), which reads the visit's metrics and the callbacks
  // straight away.
  screen->opts = std::move(params);
  screen->create();
  return screen;
}

// Needs a visit whose metrics are already taken. What goes into items here is what interface(),
// view() and enable() work with later, so the keys "interface" and "market" must match the ones
// used there.
void Screen::create() {
  const Metrics& m = opts.visit->metrics;
  auto back = add_layer("back");
  add_layer("middle");
  add_layer("front");
  add_layer("quick_icons");
  auto top = add_layer("interface");

  li::ButtonDefs defs;
  defs["button_home"] = {m.left + m.inset + 30, runtime::utils::calcY(30), 47, 47,
                         std::string(kInterfaceFolder) + "button_home_11.png",
                         std::string(kInterfaceFolder) + "button_home_12.png", ""};
  auto ui = li::new_interface(defs, opts.button_handler);
  top->insert(ui);
  ui->show({{"button_home", true}});
  items["interface"] = ui;

  const auto& s = runtime::globals().mivoka_settings;
  // Only an explicit false hides the icon. A missing key or a value of another type leaves it on.
  const bool icon_off = s.contains("show_crosspromo_icon") && s["show_crosspromo_icon"] == false;
  if (runtime::setting<std::string>("ui_direction", "") == "vertical" && !icon_off) {
    // Both the hook and the object it makes can be empty. Either way the screen goes on without
    // the icon and nothing is entered in items.
    if (auto& make = services().new_crosspromo_button) {
      if (auto icon = make(top.get(), 1.25)) {
        icon->set_position(m.left + m.inset + 30, runtime::utils::calcY(134));
        items["button_crosspromo"] = icon;
      }
    }
  }

  MarketViewParams vp;
  vp.visit = opts.visit;
  vp.began_callback = opts.began_callback;
  vp.ended_callback = opts.ended_callback;
  vp.group = back.get();
  auto view = new_market_view(vp);
  // Naming the base class picks its set_position, whatever MarketView declares under the same
  // name. It puts the view's origin at the left edge of the visible area, halfway down.
  view->engine::DisplayObject::set_position(m.left, m.centre_y);
  items["market"] = view;
  view->enable(true);

  if (runtime::setting_true("debug")) add_thief_button();
}

void Screen::add_thief_button() {
  const Metrics& m = opts.visit->metrics;
  auto g = add_group("bad_boy", "interface");
  g->set_position(m.right - 30 - m.inset, m.bottom - 12);
  auto r = engine::display::new_rect(g.get(), 0, 0, 50, 20);
  r->set_stroke_color(0, 0, 0);
  r->set_stroke_width(2);
  auto t = engine::display::new_text(g.get(), "Thief!", 0, 0,
                                     {"native.systemFont", 14, 0, engine::TextAlign::Center});
  t->set_text_color(0, 0, 0);
  // The listener hangs on a group inside this screen, so it holds the screen weakly. A shared
  // pointer would let the screen keep itself alive.
  std::weak_ptr<GameObject> w = weak();
  g->add_touch_listener([w](const engine::TouchEvent& e) {
    auto self = std::static_pointer_cast<Screen>(w.lock());
    // Only the start of a touch counts, so moving and lifting the finger do not bring out more
    // thieves.
    if (!self || e.phase != engine::TouchPhase::Began) return true;
    if (auto world = self->market()) world->spawn_bad_boy();
    return true;
  });
}

void Screen::add_zoom_buttons() {
  const Metrics& m = opts.visit->metrics;
  std::weak_ptr<GameObject> w = weak();
  // The metrics are copied into the closure and the screen is held weakly, because the buttons
  // call it long after this method has returned.
  auto zoom = [w, m](double step) {
    auto self = std::static_pointer_cast<Screen>(w.lock());
    auto view = self ? self->view() : nullptr;
    if (!view) return;
    // The lower limit is the scale at which the whole world just fits the visible width: 480 /
    // 2280 is about 0.21. From 0.25 a press of "-" would give 0.2 and is held at 0.21. The upper
    // limit is natural size.
    const double s = std::clamp(view->x_scale() + step, m.visible_width / world_width, 1.0);
    view->engine::DisplayObject::set_scale(s, s);
  };
  auto top = layer("interface");
  const std::pair<const char*, double> buttons[] = {{"-", -0.05}, {"+", 0.05}};
  for (size_t i = 0; i < 2; ++i) {
    engine::ButtonDef d;
    d.width = d.height = 20;
    // The centres lie 23 apart for buttons 20 wide, which leaves a gap of 3. With left at 0 they
    // are at 11 and 34.
    d.x = m.left + 1 + 23 * static_cast<double>(i) + 10;
    d.y = m.bottom - 23 + 10;
    d.label = buttons[i].first;
    d.font = "native.systemFontBold";
    d.font_size = 18;
    d.label_default = {0, 0, 0, 1};
    d.label_over = {1, 1, 0, 1};
    d.fill_default = {1, 1, 0, 1};
    d.fill_over = {0, 0, 0, 1};
    d.stroke_default = {0, 0, 0, 1};
    d.stroke_over = {1, 1, 0, 1};
    d.stroke_width = 2;
    // step is copied out of the local array, which is gone by the time a button is released.
    d.on_release = [zoom, step = buttons[i].second](const engine::TouchEvent&) { zoom(step); };
    auto b = engine::new_button(top.get(), d);
    b->name = i == 0 ? "zoom_out" : "zoom_in";
    items[b->name] = b;
  }
}

// The flag is kept as well as passed on, because the back key reads it to tell whether the hub
// takes input.
void Screen::enable(bool flag) {
  enabled = flag;
  shell::enable_items(items, flag);
}

// Without a market view there is no world, and the parameters are dropped.
void Screen::start(const json& params) {
  if (auto world = market()) world->start(params);
}

// Gives null when the item is missing or of another type, so callers test the result.
std::shared_ptr<li::Interface> Screen::interface() const {
  return std::dynamic_pointer_cast<li::Interface>(item("interface"));
}
std::shared_ptr<MarketView> Screen::view() const {
  return std::dynamic_pointer_cast<MarketView>(item("market"));
}
std::shared_ptr<Market> Screen::market() const {
  auto v = view();
  return v ? v->market() : nullptr;
}

// ---- the scene ---------------------------------------------------------------------------------

HubScene::HubScene() : visit_(std::make_shared<Visit>()) {}

void HubScene::on_create(const engine::SceneEvent& e) {
  // The metrics come first, since start_game builds a screen that lays itself out by them.
  visit_->metrics = take_metrics();
  reminders_ = runtime::setting_true("push_notifications");
  start_game(e.params.is_object() ? e.params : json::object());
  // An interstitial before this visit may have asked to keep the panel ad off once.
  if (auto& ads = runtime::globals().lib_ads) {
    // The flag is copied and then cleared, so it holds for this visit alone. The copy waits in the
    // visit until on_show passes it to show_panel.
    visit_->panel_disabled = ads->panel_disabled_on_next_show;
    ads->panel_disabled_on_next_show = false;
  }
}

void HubScene::start_game(const json& params) {
  // A screen left from an earlier start goes before the new one is built, so there are not two
  // under the same scene view. On the first call game() is null.
  if (auto old = game()) old->destroy();
  visit_->chosen_minigame.reset();
  ScreenParams p;
  p.visit = visit_;
  // The scene outlives its screen (it destroys it), so the hooks may reach it.
  HubScene* self = this;
  p.button_handler = [self](const li::ButtonEvent& e) { return self->hub_button_handler(e); };
  p.began_callback = [self](const auto& t) { return self->began_callback(t); };
  p.ended_callback = [self](const auto& t) { return self->ended_callback(t); };
  auto screen = new_game(view(), std::move(p));
  // The visit holds the screen weakly while the screen's opts hold the visit strongly. Two strong
  // pointers would keep both alive for good. It is set before start() so that the hooks can
  // already find the screen through game().
  visit_->game = screen;
  screen->enable(true);
  screen->start(params);
  if (runtime::setting_true("debug")) screen->add_zoom_buttons();
}

void HubScene::on_show(const engine::SceneEvent& e) {
  auto screen = game();
  if (e.phase == engine::ScenePhase::Will) {
    if (auto ui = screen ? screen->interface() : nullptr) ui->enable(true);
    // Must run before the reminders' start below: it may set notifications_init_blocked, which
    // would come too late in the other order.
    rate_dialog_after_win();
    if (reminders_ && services().notification_init) services().notification_init();
  } else if (e.phase == engine::ScenePhase::Did) {
    if (auto& ads = runtime::globals().lib_ads) ads->show_panel(visit_->panel_disabled);
    // The back key is ignored until this point, so it cannot start another change while the hub is
    // still coming in.
    is_loaded = true;
    runtime::utils::logScreen(engine::scenes().current_name());
  }
}

void HubScene::rate_dialog_after_win() {
  // The order of the tests matters: rateDialog() is called only after a win, and a false result
  // leaves everything below untouched.
  if (!visit_->rate_after_win || !runtime::utils::rateDialog()) return;
  // The reminders' start that follows declines to ask for its permission now.
  runtime::globals().notifications_init_blocked = true;
  auto layer = shell::lib_popups::layer();
  auto popup = layer ? layer->popup() : nullptr;
  // With no popup there is nothing whose closing would switch rate mode off again, so it is not
  // switched on.
  if (!popup) return;
  li::rate_mode() = true;
  if (auto& banner = runtime::utils::state().check_show_banner) banner("special_popup", "open", "");
  // The popup's earlier handler is kept in the closure and runs first, otherwise setting this one
  // would lose it. The closure holds nothing of the scene, so it still works if the popup outlives
  // the hub.
  popup->on_destroy_self = [before = popup->on_destroy_self] {
    if (before) before();
    li::rate_mode() = false;
    if (auto& banner = runtime::utils::state().check_show_banner)
      banner("special_popup", "close", "");
  };
}

void HubScene::on_hide(const engine::SceneEvent& e) {
  if (e.phase == engine::ScenePhase::Will) {
    // Shuts out the back key from the first moment of leaving, before the screen itself is
    // disabled.
    is_loaded = false;
    if (auto screen = game()) screen->enable(false);
    // It comes at the start of every change, the change to a minigame included.
    if (auto& ads = runtime::globals().lib_ads) ads->hide_panel();
  } else if (e.phase == engine::ScenePhase::Did) {
    runtime::utils::state().showRateDialog = true;
  }
}

void HubScene::on_destroy(const engine::SceneEvent&) {
  if (auto screen = game()) screen->destroy();
  // Cleared by hand, so game() gives null from here on even if something still holds the destroyed
  // screen.
  visit_->game.reset();
}

// Two guards: the screen must take input, and the scene must have finished showing. After a button
// press the first one stops the key, because hub_button_handler has disabled the screen.
void HubScene::onBackButtonPressed() {
  auto screen = game();
  if (screen && !screen->enabled) {
    debug("game not enabled");
    return;
  }
  if (!is_loaded) {
    debug("scene not loaded");
    return;
  }
  // Cleared before the handler runs, so a second press of the key is turned away while the change
  // is on its way.
  is_loaded = false;
  hub_button_handler(li::made_up_release("button_home", true));
}

bool HubScene::hub_button_handler(const li::ButtonEvent& e) {
  if (!li::take_release(e)) return true;
  const std::string name = e.target->name;
  debug("pressed: " + name);
  std::shared_ptr<engine::DisplayObject> obj = e.target->object.lock();
  if (auto screen = game()) {
    // Disabled before the bounce starts, so no second press can land between this one and the
    // scene change.
    screen->enable(false);
    if (e.target->is_back_button) {
      auto ui = screen->interface();
      // The back key's release was made up, so the button on the screen is looked up by name to be
      // the one that bounces. If it is not found, obj stays as it was.
      if (auto real = ui ? ui->button(name) : nullptr) obj = real;
    }
  }
  if (auto* s = runtime::sounds::module()) s->buttonSound();
  // Only a copy of the name is captured, since the event may be gone when press_bounce runs this.
  auto go = [name] {
    if (name == "button_home") change_scene("menu", json::object());
  };
  runtime::ui_effects::press_bounce(obj, go);
  return true;
}

bool HubScene::began_callback(const std::shared_ptr<engine::DisplayObject>& target) {
  // Station icons sound as the touch begins. The launch itself waits for ended_callback.
  if (target && tap_target(*target).kind == "icon")
    if (auto* s = runtime::sounds::module()) s->play_sound("button_sound");
  return true;
}

// Works in three steps: choose a number from the tapped object, open the scene for it, and undo
// the choice if the engine refuses. A shopper with station 4 sets chosen to 4, fills params with
// its id and skin, and opens "minigame_milking". A null target or one without a number chooses
// nothing and returns true.
bool HubScene::ended_callback(const std::shared_ptr<engine::DisplayObject>& target) {
  const TapTarget t = target ? tap_target(*target) : TapTarget{};
  debug("kind: " + t.kind);
  debug("minigame: " + text_of(t.minigame));
  // A reference into the visit, so whoever shares the visit sees the choice as soon as it is made.
  auto& chosen = visit_->chosen_minigame;
  chosen.reset();
  json params = json::object();
  auto shopper = std::dynamic_pointer_cast<lib_shoppers::Character>(target);
  bool refused = false;
  std::string destination;
  if (t.kind == "shopper" && t.minigame && shopper) {
    chosen = t.minigame;
    // Saved as the shopper who went to play.
    shopper->state = "active";
    params["character_id"] = shopper->id;
    // A skin part that is not set goes out as 1. A shopper without a skin sends no
    // "character_skin" at all.
    if (const auto& skin = shopper->skin_params)
      params["character_skin"] = {{"eyes", skin->eyes.value_or(1)},
                                  {"top", skin->top.value_or(1)},
                                  {"bottom", skin->bottom.value_or(1)}};
  } else if (t.kind == "bad_boy" && t.minigame) {
    chosen = t.minigame;
  } else if (t.kind == "scoreboard") {
    destination = "scene_medals";
    change_scene(destination, json::object(), &refused);
    // Set only once the change is accepted. 0 marks the medals scene and fails the test for 1 or
    // more below, so no second change is tried.
    if (!refused) chosen = 0;
  } else if (t.minigame) {
    chosen = t.minigame;
  }
  // 1 to 10 find a row. A number such as 11 has none and counts as a refusal, with "minigame 11"
  // in the debug line.
  if (chosen && *chosen >= 1) {
    const StationDef* row = station(*chosen);
    destination = row ? row->scene_name : "minigame " + text_of(chosen);
    if (row)
      change_scene(row->scene_name, params, &refused);
    else
      refused = true;
  }
  if (!refused) return true;
  // A change the engine refuses would leave the hub disabled for good: it plays on instead.
  debug("scene change refused: " + destination);
  chosen.reset();
  if (shopper && t.kind == "shopper") {
    // Takes back what marked the shopper as gone to play, so it waits at its station and can be
    // tapped again.
    shopper->crowd.stay_still = false;
    shopper->state = "waiting";
    shopper->crowd.touch_enabled = true;
    shopper->speak(true);
  }
  if (auto screen = game()) screen->enable(true);
  return false;
}

void register_scene() {
  // The factory makes a new HubScene on every call, and with it a new Visit, so nothing chosen in
  // one visit carries over through the scene.
  engine::scenes().register_scene(kSceneName, [] { return std::make_shared<HubScene>(); });
}

}  // namespace hub::scene_game
