// The medals scene: the grid of medal blocks, the logo with its tier stars, and the way back.
#include "shell/scene_medals.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "runtime/globals.h"
#include "runtime/sounds.h"
#include "runtime/ui_effects.h"
#include "runtime/utils.h"

namespace shell::scene_medals {

namespace {

constexpr const char* kTag = "SCENE_MEDALS";
const std::string kMedals = "images/medals/";
// One unit more than the block's frame, which leaves a thin gap between neighbours.
constexpr double kCellW = lib_medals::frame_w + 1;
constexpr double kCellH = lib_medals::frame_h + 1;

void debug(const std::string& text) { runtime::utils::debug_line(kTag, text); }

struct StarLook {
  const char* empty;
  const char* full;
};
// Indexed by tier minus one, as is kStarPos, so the two tables must keep the same order and
// length.
constexpr StarLook kStars[] = {{"medals_star_12.png", "star_bronze.png"},
                               {"medals_star_22.png", "star_silver.png"},
                               {"medals_star_32.png", "star_gold.png"}};
constexpr engine::Vec2 kStarPos[] = {{-50, 30.5}, {0, 25.5}, {48, 30.5}};

// The centre of the first column. Four columns lie 1.5 and 0.5 cells to either side of x 240, so
// the grid is centred across the screen.
double x0() { return 240 - 1.5 * kCellW; }
// The centre of the top row. One cell lower, the middle row lies at y 186, which is 26 below the
// screen's centre.
double y0() { return 160 - kCellH + 26; }

}  // namespace

engine::Vec2 cell_centre(int c) {
  // Cells count from 1, hence the c - 1. Cell 6 gives column 5 % 4 = 1 and row 5 / 4 = 1; the row
  // relies on integer division.
  return {x0() + ((c - 1) % 4) * kCellW, y0() + ((c - 1) / 4) * kCellH};
}

// Cells 2 and 3 are skipped for the logo: block 0 goes to cell 1, block 1 to cell 4 and block 9 to
// cell 12.
int cell_of_block(size_t i) { return i == 0 ? 1 : static_cast<int>(i) + 3; }

double star_value(int tier) {
  // The 100.0 comes first so that the division is done in floating point: 7 medals out of 10 give
  // 70, not 0.
  return 100.0 * lib_medals::count_medals(tier) /
         static_cast<double>(lib_medals::medals_def().size());
}

// ---- tier star ---------------------------------------------------------------------------------

void MedalStar::create(engine::Group* group, double x, double y, double start_value) {
  auto back = add_layer("back");
  auto front = add_layer("front");
  const StarLook& look = kStars[std::clamp(id, 1, 3) - 1];
  items["empty"] = engine::display::new_image(back.get(), kMedals + look.empty, 45, 41);
  items["full"] = engine::display::new_image(front.get(), kMedals + look.full, 40, 38);
  // The -hd mask is drawn at half scale, so that it covers the same area as the plain one.
  const bool hd = runtime::globals().suffix == "-hd";
  front->set_mask(kMedals + (hd ? "medals_star_mask-hd.png" : "medals_star_mask.png"));
  front->set_mask_transform(0, 39, hd ? 0.5 : 1, hd ? 0.5 : 1);
  set_value(start_value, true);
  set_position(x, y);
  if (group) group->insert(shared());
}

// Reads the mask as it stands now, so during a transition this differs from the offset that
// `value` will end at.
double MedalStar::mask_offset() const {
  auto front = layer("front");
  return front ? front->get_property("maskY").value_or(0) : 0;
}

// An absent value counts as 0, and others are clamped to 0 to 100. The running transition is
// cancelled first, or it would go on writing maskY against the new target.
void MedalStar::set_value(std::optional<double> v, bool instant) {
  value = std::clamp(v.value_or(0), 0.0, 100.0);
  cancel_transition("set_value");
  auto front = layer("front");
  if (!front) return;
  // The full star shows from below as the mask rises.
  const double target = 39 - 39 * value / 100;
  if (instant) {
    front->set_property("maskY", target);
    return;
  }
  engine::TweenParams p;
  p.props = {{"maskY", target}};
  // The time follows the distance still to go, so the mask moves at the same average speed for any
  // change. From empty to 70 the target is 11.7, the distance 27.3 and the time 27.3 / 0.05 = 546.
  p.time = std::abs(mask_offset() - target) / speed;
  p.easing = "outSine";
  transitions["set_value"] = engine::engine().tweens().to(front, p);
}

// ---- stars block -------------------------------------------------------------------------------

void StarsBlock::create() {
  auto back = add_layer("back");
  auto front = add_layer("front");
  auto logo = engine::display::new_image(back.get(), kMedals + "medals_logo.png", 230, 133);
  items["logo"] = logo;
  frame_h = 133;
  for (int t = 1; t <= 3; ++t) {
    auto star = runtime::new_object_of<MedalStar>({}, front.get());
    // Set before create, which chooses the tier's images by it. The name given next is the key
    // that star() looks up.
    star->id = t;
    star->name = "star_" + std::to_string(t);
    star->create(front.get(), kStarPos[t - 1].x, kStarPos[t - 1].y, 0);
    items[star->name] = star;
  }
}

std::shared_ptr<MedalStar> StarsBlock::star(int tier) const {
  return std::dynamic_pointer_cast<MedalStar>(item("star_" + std::to_string(tier)));
}

// Kept apart from create, which leaves the stars empty, so that they fill in view of the player.
void StarsBlock::show_progress() {
  for (int t = 1; t <= 3; ++t)
    if (auto s = star(t)) s->set_value(star_value(t));
}

// ---- screen ------------------------------------------------------------------------------------

void Screen::create(lib_interface::ButtonHandler handler) {
  auto back = add_layer("back");
  auto middle = add_layer("middle");
  add_layer("front");
  auto top = add_layer("interface");
  auto ui = lib_interface::new_interface(lib_interface::minigame_buttons(), std::move(handler));
  ui->show({{"button_back", true}, {"button_home", false}});
  top->insert(ui);
  items["interface"] = ui;
  const auto& g = runtime::globals();
  // The screen origin is zero or negative where the screen is larger than the content area, so
  // subtracting it twice widens the picture: an origin of -44 gives 480 + 88 = 568.
  auto bg = engine::display::new_image(back.get(), kMedals + "medals_bg.png",
                                       480 - 2 * g.screenOriginX, 320 - 2 * g.screenOriginY);
  bg->set_position(240, 160);
  items["bg"] = bg;

  // The index picks the cell and the table picks the medal block: index 1 is id 8, which lands in
  // cell 4, the top right corner.
  for (size_t i = 0; i < std::size(kBlockOrder); ++i) {
    const int id = kBlockOrder[i];
    const engine::Vec2 c = cell_centre(cell_of_block(i));
    lib_medals::MedalsBlockParams p;
    p.id = id;
    p.group = middle.get();
    p.x = c.x;
    p.y = c.y;
    auto block = lib_medals::new_medals_block(p);
    block->set_scale(1.0);
    block->name = "medals_block_" + std::to_string(id);
    items[block->name] = block;
    if (!block->new_medals.empty())
      new_medals.push_back({block->name, static_cast<int>(block->new_medals.size())});
  }
  auto stars = runtime::new_object_of<StarsBlock>({}, middle.get());
  stars->name = "stars_block";
  stars->create();
  // Midway between the second and third columns, over the two cells that the blocks leave free.
  stars->set_x(240);
  // The logo's lower edge on the lower edge of the top row.
  stars->set_y(y0() + (lib_medals::frame_h - stars->frame_h) * 0.5 - 1);
  items["stars_block"] = stars;
}

std::shared_ptr<lib_interface::Interface> Screen::interface() const {
  return std::dynamic_pointer_cast<lib_interface::Interface>(item("interface"));
}
std::shared_ptr<lib_medals::MedalsBlock> Screen::block(int id) const {
  return std::dynamic_pointer_cast<lib_medals::MedalsBlock>(
      item("medals_block_" + std::to_string(id)));
}
std::shared_ptr<StarsBlock> Screen::stars_block() const {
  return std::dynamic_pointer_cast<StarsBlock>(item("stars_block"));
}

// Each block's start value grows by 50 for every new medal in the blocks before it, so they follow
// one another. Counts of 2, 1 and 3 pass 0, 100 and 150. The tier stars do not wait for them.
void Screen::show_new_medals() {
  double d = 0;
  for (const auto& m : new_medals) {
    if (auto b = std::dynamic_pointer_cast<lib_medals::MedalsBlock>(item(m.idx)))
      b->show_new_medals(d);
    d += m.cnt * 50;
  }
  if (auto s = stars_block()) s->show_progress();
}

void Screen::enable(bool flag) {
  enable_items(items, flag);
  enabled = flag;
}

void Screen::on_destroy() {
  lib_medals::on_destroy();
  runtime::GameObject::on_destroy();
}

// ---- scene -------------------------------------------------------------------------------------

void MedalsScene::start_game() {
  // An earlier screen goes first, so that two never share the view. game_ is weak and does not
  // keep the screen alive.
  if (auto old = game_.lock()) old->destroy();
  auto screen = runtime::new_object_of<Screen>({}, view());
  screen->name = "medals_screen";
  MedalsScene* self = this;
  // The scene outlives its screen (it destroys it), so the handler may reach it.
  screen->create([self](const lib_interface::ButtonEvent& e) { return self->button_handler(e); });
  game_ = screen;
  screen->enable(true);
}

void MedalsScene::on_create(const engine::SceneEvent&) { start_game(); }

void MedalsScene::on_show(const engine::SceneEvent& e) {
  auto screen = game_.lock();
  if (e.phase == engine::ScenePhase::Will) {
    if (auto ui = screen ? screen->interface() : nullptr) ui->enable(true);
  } else if (e.phase == engine::ScenePhase::Did) {
    is_loaded = true;
    // Held back until the scene is fully shown, so the medals and stars do not play during the
    // change of scene.
    if (screen) screen->show_new_medals();
    runtime::utils::logScreen(engine::scenes().current_name());
  }
}

void MedalsScene::on_hide(const engine::SceneEvent& e) {
  // Cleared as the scene starts to leave, which makes the back key do nothing from then on.
  if (e.phase == engine::ScenePhase::Will) is_loaded = false;
}

void MedalsScene::on_destroy(const engine::SceneEvent&) {
  if (auto screen = game_.lock()) screen->destroy();
  game_.reset();
}

void MedalsScene::onBackButtonPressed() {
  debug("onBackButtonPressed scene_medals");
  auto screen = game_.lock();
  if (screen && !screen->enabled) return;
  if (!is_loaded) return;
  // Cleared before the press is handled, so a second back key press is dropped until the scene has
  // been shown again.
  is_loaded = false;
  button_handler(lib_interface::made_up_release("button_back", true));
}

// The path shared by touches and the back key. Events that take_release turns down are still
// reported as handled. A taken one disables the screen at once, so that no second button starts
// another change of scene during the bounce.
bool MedalsScene::button_handler(const lib_interface::ButtonEvent& e) {
  if (!lib_interface::take_release(e)) return true;
  auto& target = *e.target;
  const std::string name = target.name;
  debug("pressed: " + name);
  std::shared_ptr<engine::DisplayObject> obj = target.object.lock();
  if (auto screen = game_.lock()) {
    screen->enable(false);
    if (target.is_back_button) {
      auto ui = screen->interface();
      // For a back button target the bounce plays on the interface's button of the same name, if
      // there is one; otherwise the target's own object is kept.
      if (auto real = ui ? ui->button(name) : nullptr) obj = real;
    }
  }
  if (auto* s = runtime::sounds::module()) s->buttonSound();
  // Captures the name by value and nothing of the scene or the event, so it does not depend on
  // either still existing when it runs. Names other than the two buttons change no scene.
  auto go = [name] {
    if (name != "button_home" && name != "button_back") return;
    const auto& g = runtime::globals();
    engine::scenes().goto_scene("scene_game", {g.effect_next, static_cast<double>(g.effect_time),
                                               nlohmann::json::object()});
  };
  runtime::ui_effects::press_bounce(obj, go);
  return true;
}

void register_scene() {
  engine::scenes().register_scene(kSceneName, [] { return std::make_shared<MedalsScene>(); });
}

}  // namespace shell::scene_medals
