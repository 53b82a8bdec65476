// The scene glue shared by the minigames and the common shape of their game objects.
#include "shell/minigame_scene.h"

#include <cctype>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "runtime/globals.h"
#include "runtime/utils.h"
#include "shell/def_minigames.h"

namespace shell {

namespace li = lib_interface;

// ---- game object -------------------------------------------------------------------------------

void MinigameGame::create_frame(const std::vector<std::string>& own_layers) {
  for (const auto& l : own_layers) add_layer(l);
  auto top = add_layer("interface");
  auto ui = li::new_interface(li::minigame_buttons(), nullptr,
                              std::static_pointer_cast<MinigameGame>(shared()));
  // This item and the layer share the name "interface" but are looked up apart: item() finds the
  // buttons, layer() the group that holds them.
  items["interface"] = ui;
  ui->show({{"button_back", true}, {"button_home", false}});
  top->insert(ui);
}

void MinigameGame::add_progress(std::optional<double> y) {
  auto top = layer("interface");
  // Without create_frame there is no such layer; then no bar is made and progress() returns null.
  if (!top) return;
  const auto& g = runtime::globals();
  li::ProgressBarParams p;
  p.x = g.screenOriginX + 20 + runtime::utils::get_safe_offset();
  p.y = y.value_or(160);
  p.group = top.get();
  auto bar = li::new_progressbar(p);
  bar->name = "progress";
  items["progress"] = bar;
}

std::shared_ptr<li::Interface> MinigameGame::interface() const {
  return std::dynamic_pointer_cast<li::Interface>(item("interface"));
}

std::shared_ptr<li::ProgressBar> MinigameGame::progress() const {
  return std::dynamic_pointer_cast<li::ProgressBar>(item("progress"));
}

void MinigameGame::enable(bool flag) {
  // Only items registered by now are switched, so one added later keeps its own state until the
  // next call. onBackButtonPressed reads the flag.
  enable_items(items, flag);
  enabled = flag;
}

void MinigameGame::hint_timer(bool on, std::optional<double> delay) {
  // Cancelled first in both cases, so turning the timer on again restarts the wait instead of
  // running two. A given delay holds for this run only; hint_delay is unchanged.
  cancel_timer("hint_timer");
  if (!on) return;
  std::weak_ptr<MinigameGame> weak = std::static_pointer_cast<MinigameGame>(shared());
  timers["hint_timer"] = engine::engine().timers().schedule(
      delay.value_or(hint_delay),
      [weak](engine::TimerEvent&) {
        if (auto self = weak.lock()) self->hint();
      },
      0);
}

void MinigameGame::game_completed(bool done) {
  if (completed_) {
    runtime::utils::debug_line(tag, "game_completed again: ignored");
    return;
  }
  // Set before any other work, so a call that comes back in through the steps below is already
  // ignored.
  completed_ = true;
  runtime::utils::debug_line(tag, finished_text);
  success = done;
  engine::input().release_all_focus();
  hint_timer(false);
  // A completion wins over a pending quit: the quit question closes as a resume would.
  if (auto ui = interface()) ui->close_quit_popup();
  auto top = layer("interface");
  li::EndingScreenParams p;
  p.x = 240;
  p.y = 160;
  p.group = top.get();
  p.animate = true;
  std::weak_ptr<MinigameGame> weak = std::static_pointer_cast<MinigameGame>(shared());
  p.callback = [weak] {
    auto self = weak.lock();
    // A quit answered during the fade has begun to leave: nothing to count or show.
    auto& scenes = engine::scenes();
    if (!self || scenes.changing() || scenes.current_name() != self->scene_name) return;
    if (auto ui = self->interface()) ui->pop_button("button_home");
  };
  auto screen = li::new_ending_screen(p);
  items["ending_screen"] = screen;
  // Above the game's content, below the corner buttons and the progress bar.
  if (top) top->insert(0, screen);
  // Both corner buttons go away while the ending screen comes in; the callback above brings back
  // only the home button.
  if (auto ui = interface()) ui->show({{"button_back", false}, {"button_home", false}});
}

std::string minigame_tag(const std::string& scene_name) {
  constexpr std::string_view prefix = "minigame_";
  std::string rest = scene_name.starts_with(prefix) ? scene_name.substr(prefix.size()) : scene_name;
  // toupper is undefined for most negative values, so each char goes through unsigned char first.
  // A name without the prefix is kept whole: "shop" gives "MINIGAME_SHOP".
  for (auto& c : rest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return "MINIGAME_" + rest;
}

namespace {
// A whole number from 1 to 10 (7 or 7.0; not 3.5, "3" or 11).
bool is_character_id(const json& v) {
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  return std::isfinite(d) && std::floor(d) == d && d >= 1 && d <= 10;
}
}  // namespace

json entry_params(const json& params, bool random_character) {
  json out = params.is_object() ? params : json::object();
  auto id = out.find("character_id");
  // A valid id is stored again as an integer, since start_game takes only integers: 7.0 becomes 7.
  // With random_character an id of 11 is replaced by a draw; without it the key is dropped.
  if (id != out.end() && is_character_id(*id))
    out["character_id"] = id->get<int>();
  else if (random_character)
    out["character_id"] = engine::engine().random().range(1, 10);
  else
    out.erase("character_id");
  if (out.contains("character_skin") && !out["character_skin"].is_object())
    out.erase("character_skin");
  auto scene = out.find("scene");
  if (scene != out.end() && !(scene->is_string() && find_minigame(scene->get<std::string>())))
    out.erase("scene");
  return out;
}

// ---- scene glue --------------------------------------------------------------------------------

MinigameScene::MinigameScene(MinigameSceneDef def) : def_(std::move(def)) {
  if (def_.tag.empty()) def_.tag = minigame_tag(def_.name);
}

void MinigameScene::on_create(const engine::SceneEvent& e) {
  start_game(entry_params(e.params, def_.random_character));
}

void MinigameScene::start_game(const json& params) {
  // A game from an earlier start is destroyed first, so the view does not hold two.
  if (auto old = game_.lock()) old->destroy();
  game_.reset();
  if (!def_.new_game) return;
  auto game = def_.new_game(view(), params);
  if (!game) return;
  game_ = game;
  game->tag = def_.tag;
  if (view() && game->parent() != view()) view()->insert(game);
  // new_game has already run create by now, so code in create must read the id from params; this
  // field, previous_scene and a tag given in the def are set only here.
  auto id = params.find("character_id");
  if (id != params.end() && id->is_number_integer()) game->character_id = id->get<int>();
  if (def_.is_cashier) {
    auto s = params.find("scene");
    if (s != params.end() && s->is_string()) game->previous_scene = s->get<std::string>();
    runtime::utils::print_r(params);
  }
  // Comes last so that it reaches the items create has registered. None leaves enabled as the game
  // set it, false by default.
  switch (def_.start_enable) {
    case MinigameSceneDef::StartEnable::Enable: game->enable(true); break;
    case MinigameSceneDef::StartEnable::Disable: game->enable(false); break;
    case MinigameSceneDef::StartEnable::None: break;
  }
}

void MinigameScene::on_show(const engine::SceneEvent& e) {
  auto game = game_.lock();
  if (e.phase == engine::ScenePhase::Will) {
    if (!game) return;
    if (auto ui = game->interface()) ui->enable(true);
    if (def_.on_show_will) def_.on_show_will(*game);
  } else if (e.phase == engine::ScenePhase::Did) {
    is_loaded = true;
    runtime::utils::logScreen(engine::scenes().current_name());
    if (def_.multitouch) engine::input().set_multitouch(true);
    if (game && def_.on_show_did) def_.on_show_did(*game);
  }
}

void MinigameScene::on_hide(const engine::SceneEvent& e) {
  // The scene manager removes a hidden scene by itself, so each visit is built anew.
  if (e.phase == engine::ScenePhase::Will) is_loaded = false;
}

void MinigameScene::on_destroy(const engine::SceneEvent&) {
  // Done even when the game is already gone, so the setting does not carry over to the next scene.
  if (def_.multitouch) engine::input().set_multitouch(false);
  auto game = game_.lock();
  // The hook runs first, while the game is still whole.
  if (game && def_.on_destroy) def_.on_destroy(*game);
  if (game) game->destroy();
  game_.reset();
}

void MinigameScene::onBackButtonPressed() {
  runtime::utils::debug_line(def_.tag, "onBackButtonPressed " + name());
  auto game = game_.lock();
  // A disabled game also blocks the back key. With no game at all the press goes on but finds no
  // interface and only clears is_loaded.
  if (game && !game->enabled) return;
  if (!is_loaded) return;
  // Cleared before the handler runs, so a second press is ignored; on_show sets it again in its
  // Did phase.
  is_loaded = false;
  auto ui = game ? game->interface() : nullptr;
  if (ui) ui->button_handler(li::made_up_release("button_back", true));
}

void register_minigame(MinigameSceneDef def) {
  // Copied before def is moved into the factory, because the order in which call arguments are
  // evaluated is not fixed. The factory keeps its def and copies it into each scene, so it can be
  // run again.
  const std::string name = def.name;
  engine::scenes().register_scene(
      name, [def = std::move(def)] { return std::make_shared<MinigameScene>(def); });
}

}  // namespace shell
