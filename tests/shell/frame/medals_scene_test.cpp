// The medals scene: grid cells, tier stars, the medals popping in, and the way back.
#include <gtest/gtest.h>

#include "engine/app/window.h"
#include "engine/render/stage_renderer.h"
#include "frame_env.h"
#include "shell/lib_medals.h"
#include "shell/scene_medals.h"
#include "shots.h"

using frame_test::FrameEnv;
using nlohmann::json;
namespace lm = shell::lib_medals;
namespace sm = shell::scene_medals;

namespace {

sm::MedalsScene* medals_scene() {
  return dynamic_cast<sm::MedalsScene*>(engine::scenes().current());
}

void complete_all(int n) {
  for (const auto& row : lm::medals_def()) lm::add_score(row.minigame, n);
}

}  // namespace

TEST(MedalsScene, BlocksFillTheCellsAroundTheLogo) {
  FrameEnv env;
  // Cells 1 to 12 row by row: 120 apart across, 87 down.
  const std::pair<int, engine::Vec2> cells[] = {
      {1, {60, 99}}, {4, {420, 99}}, {5, {60, 186}}, {12, {420, 273}}};
  for (auto [c, want] : cells) {
    EXPECT_DOUBLE_EQ(sm::cell_centre(c).x, want.x) << c;
    EXPECT_DOUBLE_EQ(sm::cell_centre(c).y, want.y) << c;
  }
  // Rows: 1, logo, logo, 8; then 2, 4, 6, 9; then 3, 5, 7, 10.
  const int cell_of_id[] = {0, 1, 5, 9, 6, 10, 7, 11, 4, 8, 12};
  sm::register_scene();
  env.open(sm::kSceneName);
  auto screen = medals_scene()->screen();
  ASSERT_TRUE(screen);
  for (int id = 1; id <= 10; ++id) {
    auto block = screen->block(id);
    ASSERT_TRUE(block) << id;
    auto want = sm::cell_centre(cell_of_id[id]);
    EXPECT_DOUBLE_EQ(block->x(), want.x) << id;
    EXPECT_DOUBLE_EQ(block->y(), want.y) << id;
    EXPECT_EQ(block->progress_bar()->title()->text(), "0/3");
  }
  // The logo's lower edge on the lower edge of the top row.
  auto stars = screen->stars_block();
  EXPECT_DOUBLE_EQ(stars->x(), 240);
  EXPECT_DOUBLE_EQ(stars->y() + 133 / 2.0, 99 + 86 / 2.0 - 1);
  EXPECT_TRUE(screen->new_medals.empty());
}

TEST(MedalsScene, StarsFillWithTheShareOfMinigamesAtEachTier) {
  struct Case {
    int minigames, count;
    double bronze, silver, gold;
  };
  const Case cases[] = {{0, 0, 0, 0, 0}, {5, 10, 50, 50, 0}, {10, 30, 100, 100, 100},
                        {3, 3, 30, 0, 0}};
  for (const auto& c : cases) {
    FrameEnv env;
    for (int i = 0; i < c.minigames; ++i) lm::add_score(lm::medals_def()[size_t(i)].minigame, c.count);
    EXPECT_DOUBLE_EQ(sm::star_value(1), c.bronze);
    EXPECT_DOUBLE_EQ(sm::star_value(2), c.silver);
    EXPECT_DOUBLE_EQ(sm::star_value(3), c.gold);
    sm::register_scene();
    env.open(sm::kSceneName);
    env.advance(1000);  // the stars fill in at most 780 ms
    auto stars = medals_scene()->screen()->stars_block();
    const double want[] = {c.bronze, c.silver, c.gold};
    for (int t = 1; t <= 3; ++t) {
      EXPECT_DOUBLE_EQ(stars->star(t)->value, want[t - 1]);
      EXPECT_NEAR(stars->star(t)->mask_offset(), 39 - 0.39 * want[t - 1], 1e-6);
    }
  }
}

TEST(MedalsScene, EveryMedalPopsInBlockAfterBlockAndTakesTapsOnceIn) {
  FrameEnv env;
  complete_all(30);
  sm::register_scene();
  engine::scenes().goto_scene(sm::kSceneName, {"", 0, json::object()});
  auto screen = medals_scene()->screen();
  ASSERT_EQ(screen->new_medals.size(), 10u);
  // The last block starts after 9 blocks of 3 medals at 50 ms each; its gold 300 ms later.
  auto last = std::dynamic_pointer_cast<lm::MedalsBlock>(screen->item(screen->new_medals[9].idx));
  auto gold = last->item("medal_3");
  ASSERT_TRUE(gold);
  env.advance(1600);
  EXPECT_FALSE(gold->is_visible());
  env.advance(200);
  EXPECT_TRUE(gold->is_visible());
  // During its pop-in a tap does nothing; after it, the medal bounces.
  env.tap(*gold);
  EXPECT_FALSE(gold->data.contains("bouncing"));
  env.advance(1400);
  env.tap(*gold);
  EXPECT_TRUE(gold->data.contains("bouncing"));
  EXPECT_EQ(env.audio->file_on(3).empty() && env.audio->file_on(4).empty(), false);
}

TEST(MedalsScene, CloseButtonAndBackKeyLeadToTheHub) {
  for (bool key : {false, true}) {
    FrameEnv env;
    sm::register_scene();
    engine::scenes().goto_scene(sm::kSceneName, {"fade", 300, json::object()});
    env.advance(100);
    // During the incoming fade the back key does nothing.
    medals_scene()->onBackButtonPressed();
    env.advance(600);
    EXPECT_TRUE(env.hub.visits.empty());
    auto screen = medals_scene()->screen();
    if (key) {
      medals_scene()->onBackButtonPressed();
      medals_scene()->onBackButtonPressed();  // the second does nothing
    } else {
      env.tap(*screen->interface()->button("button_back"));
    }
    EXPECT_FALSE(screen->enabled);
    env.advance(800);
    ASSERT_EQ(env.hub.visits.size(), 1u);
    EXPECT_EQ(env.hub.visits[0], json::object());
  }
}

TEST(MedalsScene, ScreenshotOfTheTrophyRoom) {
  FrameEnv env;
  frame_test::Shots shots;
  if (!shots.ok()) GTEST_SKIP() << "no GL ES context here";
  const int counts[] = {45, 12, 3, 0, 9, 30, 2, 10, 29, 1};
  for (size_t i = 0; i < 10; ++i) lm::add_score(lm::medals_def()[i].minigame, counts[i]);
  sm::register_scene();
  env.open(sm::kSceneName);
  env.advance(3000);
  EXPECT_TRUE(shots.take("scene_medals"));
}

// Blocks, stars, texts and medals batch: one frame of the scene at the app's default size.
TEST(MedalsScene, OneFrameTakesAtMostThirtyDrawCalls) {
  FrameEnv env;
  engine::app::WindowDef def;
  def.headless = true;
  def.width = 960;
  def.height = 640;
  auto window = engine::app::Window::open(def);
  if (!window) GTEST_SKIP() << "no GL ES context here";
  engine::render::Renderer r(window->gl_major());
  engine::render::StageRenderer stage(r);
  engine::render::install_display_providers();
  env.app->resize(960, 640);
  complete_all(12);
  sm::register_scene();
  env.open(sm::kSceneName);
  env.advance(3000);  // the stars have filled and the medals popped in
  for (int frame = 0; frame < 2; ++frame) {
    r.begin_frame(engine::render::StageRenderer::viewport_of(engine::screen()));
    stage.draw_stage();
    r.end_frame();
  }
  EXPECT_LE(r.stats().draw_calls, 30);
}
