/*
 * Builds a plain scene with a title, a home button, a medals button and one button for each listed
 * minigame whose scene is registered. Creation takes over the ads library's one-time panel flag;
 * the panel is then asked for once the scene is fully shown and hidden as soon as it starts to
 * leave. The buttons all go through goto_scene with the shared effect settings, and their handlers
 * hold no pointer to the scene. The scene itself keeps just a weak reference to the root it built.
 */
#include "shell/scene_game_placeholder.h"

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/scene/scene.h"
#include "engine/widgets/button.h"
#include "lib_ads/lib_ads_v2.h"
#include "runtime/globals.h"
#include "runtime/lib_object.h"

namespace shell::scene_game_placeholder {
namespace {

// The minigames the stand-in hub can open, in the order of its buttons, with their labels.
struct Entry {
  const char* scene;
  const char* label;
};
// The buttons keep this order, but an entry without a registered scene leaves no gap: with the
// cakes missing, the cheese takes the second place.
constexpr Entry kMinigames[] = {
    {"minigame_cashier", "Cashier"}, {"minigame_cakes", "Cakes"},   {"minigame_cheese", "Cheese"},
    {"minigame_fish", "Fish"},       {"minigame_fruits", "Fruits"}, {"minigame_bakery", "Bakery"},
    {"minigame_hidden", "Shopping"}, {"minigame_milking", "Milking"}, {"minigame_toys", "Toys"},
    {"minigame_thief", "Thief"},
};

void open_minigame(const std::string& scene) {
  engine::SceneOptions o;
  o.effect = runtime::globals().effect_next;
  o.time = runtime::globals().effect_time;
  // As a waiting shopper would send it; the thief comes with nobody.
  if (scene != "minigame_thief")
    o.params = {{"character_id", engine::engine().random().range(1, 10)}};
  engine::scenes().goto_scene(scene, o);
}

class PlaceholderScene : public engine::Scene {
 public:
  void on_create(const engine::SceneEvent&) override {
    // An interstitial before this visit may have asked to keep the panel ad off once.
    if (auto& ads = runtime::globals().lib_ads) {
      // The shared flag is read and cleared together, so it counts for one visit. on_show runs
      // later and needs this copy, as the shared flag is false by then.
      panel_disabled_ = ads->panel_disabled_on_next_show;
      ads->panel_disabled_on_next_show = false;
    }
    auto root = runtime::new_object({}, view());
    root->name = "scene_game";
    root_ = root;
    namespace d = engine::display;
    auto bg = d::new_rect(root.get(), 240, 160, 704, 360);
    bg->set_fill_color(0.93, 0.86, 0.66);
    root->items["background"] = bg;
    auto title = d::new_text(root.get(), "The shop opens soon", 240, 140,
                             {"FredokaOne-Regular", 24, 0, engine::TextAlign::Center});
    title->set_text_color(0.38, 0.16, 0.7);
    root->items["title"] = title;
    engine::ButtonDef home;
    home.label = "Home";
    home.width = 100;
    home.height = 36;
    home.corner_radius = 8;
    home.x = 240;
    home.y = 200;
    home.on_release = [](const engine::TouchEvent&) {
      engine::SceneOptions o;
      o.effect = runtime::globals().effect_next;
      o.time = runtime::globals().effect_time;
      engine::scenes().goto_scene("menu", o);
    };
    auto b = engine::new_button(root.get(), home);
    b->name = "button_home";
    root->items["button_home"] = b;
    // The copy carries over the size and corner radius. Label, place and handler must be replaced,
    // or this button would lead to the menu too.
    engine::ButtonDef medals = home;
    medals.label = "Medals";
    medals.x = 240;
    medals.y = 250;
    medals.on_release = [](const engine::TouchEvent&) {
      engine::SceneOptions o;
      o.effect = runtime::globals().effect_next;
      o.time = runtime::globals().effect_time;
      engine::scenes().goto_scene("scene_medals", o);
    };
    auto m = engine::new_button(root.get(), medals);
    m->name = "button_medals";
    root->items["button_medals"] = m;
    add_minigame_buttons(*root, home);
  }
  void on_show(const engine::SceneEvent& e) override {
    if (e.phase != engine::ScenePhase::Did) return;
    if (auto& ads = runtime::globals().lib_ads) ads->show_panel(panel_disabled_);
  }
  void on_hide(const engine::SceneEvent& e) override {
    if (e.phase != engine::ScenePhase::Will) return;
    if (auto& ads = runtime::globals().lib_ads) ads->hide_panel();
  }
  void on_destroy(const engine::SceneEvent&) override {
    if (auto r = root_.lock()) r->destroy();
  }

  // One button per registered minigame, in rows of five across the top.
  static void add_minigame_buttons(runtime::GameObject& root, const engine::ButtonDef& style) {
    constexpr int kPerRow = 5;
    constexpr double kWidth = 84, kHeight = 32, kGap = 8;
    // Filtered before the layout, so that the row lengths below count only buttons that will
    // exist.
    std::vector<const Entry*> shown;
    for (const auto& e : kMinigames)
      if (engine::scenes().has_scene(e.scene)) shown.push_back(&e);
    for (size_t i = 0; i < shown.size(); ++i) {
      const size_t row = i / kPerRow;
      // The last row may be short: with 7 buttons, row 0 has min(5, 7) = 5 and row 1 has min(5, 2)
      // = 2.
      const size_t in_row = std::min<size_t>(kPerRow, shown.size() - row * kPerRow);
      const size_t col = i % kPerRow;
      engine::ButtonDef d = style;
      d.label = shown[i]->label;
      d.width = kWidth;
      d.height = kHeight;
      // Centres each row on x 240 in steps of 92. A full row runs from 56 to 424; a row of two
      // stands at 194 and 286. Dividing by 2.0 keeps the half step that an even count needs.
      d.x = 240 + (col - (in_row - 1) / 2.0) * (kWidth + kGap);
      d.y = 45 + row * (kHeight + kGap);
      // The name is captured by value, because the list it is read from ends with this function
      // while the button lives on.
      d.on_release = [scene = std::string(shown[i]->scene)](const engine::TouchEvent&) {
        open_minigame(scene);
      };
      auto b = engine::new_button(&root, d);
      b->name = std::string("button_") + shown[i]->scene;
      root.items[b->name] = b;
    }
  }

 private:
  std::weak_ptr<runtime::GameObject> root_;
  bool panel_disabled_ = false;
};

}  // namespace

void register_scene() {
  auto& m = engine::scenes();
  if (m.has_scene("scene_game")) return;
  m.register_scene("scene_game", [] { return std::make_shared<PlaceholderScene>(); });
}

}  // namespace shell::scene_game_placeholder
