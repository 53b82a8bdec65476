// Stand-in minigames: the hub's road tests walk from the hub through a minigame and back without
// playing a real one.
#include "minigame_standins.h"

#include "engine/display/display.h"
#include "engine/widgets/button.h"
#include "minigames/minigames.h"
#include "runtime/globals.h"
#include "shell/def_minigames.h"
#include "shell/minigame_scene.h"

namespace hub::minigame_standins {

namespace {

class StandIn : public shell::MinigameGame {
 public:
  using shell::MinigameGame::MinigameGame;
  void create() override {
    namespace d = engine::display;
    create_frame({"back", "content"});
    auto back = layer("back");
    auto content = layer("content");
    auto bg = d::new_rect(back.get(), 240, 160, 704, 360);
    bg->set_fill_color(0.98, 0.93, 0.8);
    items["bg"] = bg;
    auto title = d::new_text(content.get(), scene_name, 240, 100,
                             {"FredokaOne-Regular", 24, 0, engine::TextAlign::Center});
    title->set_text_color(0.38, 0.16, 0.7);
    items["title"] = title;
    // The id as the scene hands it over (the glue fills it in after the build).
    const auto cid = params.find("character_id");
    const std::string who = cid != params.end() && cid->is_number_integer()
                                ? "character_id " + std::to_string(cid->get<int>())
                                : "no character";
    auto id = d::new_text(content.get(), who, 240, 135,
                          {"OpenSans-Bold", 14, 0, engine::TextAlign::Center});
    id->set_text_color(0.3, 0.3, 0.3);
    id->name = "character";
    items["character"] = id;
    engine::ButtonDef done;
    done.label = "Done";
    done.font = "FredokaOne-Regular";
    done.font_size = 18;
    done.width = 110;
    done.height = 40;
    done.corner_radius = 10;
    done.fill_default = {0.45, 0.75, 0.35, 1};
    done.fill_over = {0.35, 0.6, 0.28, 1};
    done.label_default = done.label_over = {1, 1, 1, 1};
    done.x = 240;
    done.y = 200;
    std::weak_ptr<StandIn> w = std::static_pointer_cast<StandIn>(shared());
    done.on_release = [w](const engine::TouchEvent&) {
      auto self = w.lock();
      if (self && self->enabled) self->game_completed(true);
    };
    auto b = engine::new_button(content.get(), done);
    b->name = "task";
    items["task"] = b;
  }
};

}  // namespace

void register_standins() {
  for (const auto& row : shell::def_minigames) {
    const std::string name(row.scene_name);
    if (engine::scenes().has_scene(name)) continue;
    auto def = minigames::minigame_def(name);
    // A stand-in has no start of its own to wait for: it plays once it is built.
    def.start_enable = shell::MinigameSceneDef::StartEnable::Enable;
    def.new_game = [name](engine::Group* view, const nlohmann::json& params) {
      auto game = shell::new_minigame<StandIn>(view, name, params);
      return game;
    };
    shell::register_minigame(std::move(def));
  }
}

}  // namespace hub::minigame_standins
