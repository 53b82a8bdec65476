// A picture of the props over a plain floor, for a person to look at: the door half open, the
// medal board with a few medals, and the street's vehicles facing both ways.
#include <gtest/gtest.h>

#include "engine/display/display.h"
#include "hub/market_items.h"
#include "props_env.h"
#include "shell/frame/shots.h"
#include "shell/lib_medals.h"

TEST(PropsPicture, DoorBoardAndVehicles) {
  PropsEnv env;
  frame_test::Shots shots;
  if (!shots.ok()) GTEST_SKIP() << "no GL ES context here";
  for (auto [scene, n] : {std::pair{"minigame_cheese", 3}, {"minigame_fish", 12}, {"minigame_thief", 30}})
    shell::lib_medals::add_score(scene, n);
  auto floor = engine::display::new_rect(nullptr, 240, 160, 480, 320);
  floor->set_fill_color(0.93, 0.9, 0.82);
  auto root = engine::display::new_group(nullptr);

  hub::DoorParams dp;
  dp.group = root.get();
  dp.x = 110;
  dp.y = 120;
  auto door = hub::new_door(dp);
  hub::ScoreboardParams bp;
  bp.group = root.get();
  bp.x = 270;
  bp.y = 235;
  auto board = hub::new_scoreboard(bp);
  struct Car {
    int id;
    double x, y, scale;
    int dir;
  } cars[] = {{3, 380, 60, 0.55, 1}, {8, 400, 150, 0.7, -1}, {2, 130, 300, 0.85, -1},
              {5, 390, 300, 1, 1}};
  for (const Car& c : cars) {
    hub::VehicleParams vp;
    vp.id = c.id;
    vp.group = root.get();
    vp.x = c.x;
    vp.y = c.y;
    auto v = hub::new_vehicle(vp);
    v->engine::DisplayObject::set_scale(c.scale, c.scale);
    v->set_direction(c.dir);
  }
  door->open(true);
  env.advance(200);
  board->give_medal("minigame_cheese");
  env.advance(1500);
  EXPECT_TRUE(shots.take("hub_props"));
}
