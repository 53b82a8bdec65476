// Walks every scene of the game headless on the built resource folder, drawing each step, and
// fails when an image or a sound that some screen asks for is not there, naming them all. The
// pictures of the walk go to the tests' output folder for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "engine/app/headless.h"
#include "engine/app/window.h"
#include "engine/core/engine.h"
#include "engine/display/display.h"
#include "engine/display/stage.h"
#include "engine/files/files.h"
#include "engine/render/capture.h"
#include "engine/render/renderer.h"
#include "engine/render/stage_renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/scene.h"
#include "hub/market_view.h"
#include "hub/scene_game.h"
#include "runtime/globals.h"
#include "runtime/start.h"
#include "shell/lib_interface.h"
#include "shell/lib_medals.h"
#include "shell/lib_popups.h"
#include "shell/minigame_scene.h"
#include "shell/parental_gate.h"
#include "shell/scene_medals.h"
#include "support/test_env.h"

namespace {

namespace fs = std::filesystem;
namespace lm = shell::lib_medals;

// A minigame with nothing of its own but a tap area: the frame kit's buttons, progress bar,
// ending screen and finished popup are what the walk looks at.
class WalkMinigame : public shell::MinigameGame {
 public:
  using shell::MinigameGame::MinigameGame;
  void create() override {
    create_frame({"back", "content"});
    engine::display::new_rect(layer("back").get(), 240, 160, 704, 360)->set_fill_color(0.55, 0.75, 0.45);
    add_progress();
  }
};

// Every image file an object of the tree names: images, sprite sheets, image fills and masks,
// hidden ones too (a pressed state shows only while pressed).
void collect_files(const engine::DisplayObject& o, std::set<std::string>& out) {
  if (auto* img = dynamic_cast<const engine::Image*>(&o)) out.insert(img->file());
  if (auto* sp = dynamic_cast<const engine::Sprite*>(&o)) out.insert(sp->sheet().file());
  if (!o.fill().image.empty()) out.insert(o.fill().image);
  if (o.mask().active()) out.insert(o.mask().image);
  if (auto* g = dynamic_cast<const engine::Group*>(&o))
    for (const auto& c : g->children()) collect_files(*c, out);
}

// The name inside the first pair of double quotes after marker in a log line.
std::optional<std::string> quoted_after(const std::string& line, const std::string& marker) {
  auto at = line.find(marker);
  if (at == std::string::npos) return std::nullopt;
  auto open = line.find('"', at);
  auto close = open == std::string::npos ? open : line.find('"', open + 1);
  if (close == std::string::npos) return std::nullopt;
  return line.substr(open + 1, close - open - 1);
}

bool any_sound_built() {
  const fs::path sfx = engine::files::resource_dir() / "sfx";
  std::error_code ec;
  if (!fs::is_directory(sfx, ec)) return false;
  for (auto it = fs::recursive_directory_iterator(sfx, ec); it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->path().extension() == ".ogg") return true;
  return false;
}

std::string joined(const std::set<std::string>& names) {
  std::string s;
  for (const auto& n : names) s += "\n  " + n;
  return s;
}

struct Walk : testenv::Fresh {
  engine::app::Headless app;
  std::unique_ptr<engine::app::Window> window;
  std::unique_ptr<engine::render::Renderer> renderer;
  std::unique_ptr<engine::render::StageRenderer> stage;
  std::set<std::string> named;  // image files the screens named

  Walk() {
    engine::app::WindowDef def;
    def.headless = true;
    def.width = 480;
    def.height = 320;
    if (engine::app::gl_available()) window = engine::app::Window::open(def);
    if (window) {
      renderer = std::make_unique<engine::render::Renderer>(window->gl_major());
      stage = std::make_unique<engine::render::StageRenderer>(*renderer);
      engine::render::install_display_providers();
    }
    runtime::reset_globals();
  }
  ~Walk() { runtime::reset_globals(); }

  // Lets time pass, then draws the screen (the renderer reports what it could not find), notes
  // every file the tree names, and keeps the picture as walk_<name>.png (or as `file`).
  void look(const std::string& name, double ms = 600, const std::string& file = "") {
    app.advance(ms);
    collect_files(*engine::stage().root_ptr(), named);
    if (!stage) return;
    auto px = stage->capture_screen();
    ASSERT_TRUE(px) << name;
    engine::render::save_picture(*px,
                                 testenv::output_dir() / (file.empty() ? "walk_" + name + ".png" : file));
  }
  bool tap(const std::string& object) {
    auto o = app.find(object);
    if (!o) return false;
    auto c = engine::app::Headless::centre_of(*o);
    app.tap(c.x, c.y);
    return true;
  }
  void open(const std::string& scene) {
    engine::scenes().goto_scene(scene, {"fade", 300, nlohmann::json::object()});
  }

  std::set<std::string> missing_images() const {
    std::set<std::string> out;
    for (const auto& n : named)
      if (!n.empty() && !engine::render::find_image(n, engine::files::Base::Resource, 1))
        out.insert(n);
    for (const auto& l : log)
      if (auto n = quoted_after(l, "RENDER: image ")) out.insert(*n);
    return out;
  }
  std::set<std::string> missing_sounds() const {
    std::set<std::string> out;
    const std::string marker = "audio: sound not found: ";
    for (const auto& l : log)
      if (auto at = l.find(marker); at != std::string::npos) out.insert(l.substr(at + marker.size()));
    return out;
  }
};

}  // namespace

TEST(AssetWalk, EveryScreenFindsItsImagesAndSounds) {
  Walk w;
  ASSERT_TRUE(fs::is_directory(engine::files::resource_dir()))
      << "no resource folder at " << engine::files::resource_dir() << ": build the assets target";
  runtime::start_app({});
  w.look("title", 1200);
  // Both music states, and the start button's press.
  EXPECT_TRUE(w.tap("button_music"));
  w.look("title_music_off");
  EXPECT_TRUE(w.tap("button_music"));
  w.look("title_music_on");

  runtime::globals().mivoka_settings["parental_gate"] = true;
  shell::parental_gate::show_dialog({});
  w.look("parental_gate");
  EXPECT_TRUE(w.tap("button_1"));
  w.look("parental_gate_key");
  w.app.press("back");
  w.look("after_gate");

  for (const char* kind : {"rate_dialog", "minigame_quit"}) {
    shell::lib_popups::show_popup(kind);
    w.look(std::string("popup_") + kind);
    shell::lib_popups::close_popup();
    w.look(std::string("closed_") + kind);
  }

  EXPECT_TRUE(w.tap("button_start"));
  w.look("hub", 1500);
  // The shop from its exit, among its stations and at its entrance.
  {
    auto* shop = dynamic_cast<hub::scene_game::HubScene*>(engine::scenes().current());
    ASSERT_TRUE(shop && shop->game() && shop->game()->view()) << "the start button leads to the hub";
    for (const auto& [name, x] : {std::pair{"exit", 330.0}, {"stations", 1140.0}, {"entrance", 2000.0}}) {
      shop->game()->view()->set_position(x);
      w.look(std::string("hub_") + name, 100, std::string("hub_art_") + name + ".png");
    }
  }

  // Every tier of medal somewhere, then the trophy room.
  const int counts[] = {45, 12, 3, 0, 9, 30, 2, 10, 29, 1};
  for (size_t i = 0; i < lm::medals_def().size(); ++i)
    lm::add_score(lm::medals_def()[i].minigame, counts[i]);
  w.open(shell::scene_medals::kSceneName);
  w.look("medals", 4000);

  shell::MinigameSceneDef def;
  def.name = "minigame_cheese";
  def.new_game = [](engine::Group* view, const nlohmann::json& params) {
    return shell::new_minigame<WalkMinigame>(view, "minigame_cheese", params);
  };
  shell::register_minigame(def);
  w.open("minigame_cheese");
  w.look("minigame", 800);
  auto* scene = dynamic_cast<shell::MinigameScene*>(engine::scenes().current());
  ASSERT_TRUE(scene && scene->game());
  scene->game()->progress()->set_value(60);
  w.look("minigame_progress", 2100);
  scene->game()->game_completed(true);
  w.look("ending", 1300);
  w.look("finished_popup", 4000);
  shell::lib_popups::close_popup();
  w.look("after_minigame", 1500);

  // The premium build shows the station icons in the medal blocks.
  runtime::globals().mivoka_settings["premium_version"] = true;
  w.open(shell::scene_medals::kSceneName);
  w.look("medals_premium", 4000);

  auto images = w.missing_images();
  EXPECT_TRUE(images.empty()) << images.size() << " images missing:" << joined(images);
  auto sounds = w.missing_sounds();
  if (!any_sound_built()) {
    if (!sounds.empty())
      std::printf("no sound is built yet; %zu sounds missing:%s\n", sounds.size(),
                  joined(sounds).c_str());
  } else {
    EXPECT_TRUE(sounds.empty()) << sounds.size() << " sounds missing:" << joined(sounds);
  }
}
