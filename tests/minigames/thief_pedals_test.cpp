// The chase's controls: which pedal a touch presses, several fingers on one side, the engine
// sounds, the exhaust puffs, the jump, the keyboard, the speedometer and the take-over.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "minigame_env.h"
#include "minigames/minigame_thief.h"
#include "minigames/minigames.h"
#include "runtime/lib_particles.h"

namespace mt = minigames::minigame_thief;
namespace ph = engine::physics;
using minigame_test::MinigameEnv;

namespace {

struct Pedals {
  std::unique_ptr<MinigameEnv> env;
  std::shared_ptr<mt::ThiefGame> game;
  std::shared_ptr<mt::PedalUI> ui;
  Pedals() {
    env = std::make_unique<MinigameEnv>(1);
    minigames::register_minigames();
    env->open("minigame_thief");
    game = env->game<mt::ThiefGame>();
    ui = game->pedals();
    env->advance(600);  // settled on the first hill
  }
  int plays(const std::string& name) const {
    const auto& def = runtime::sounds::module()->sounds_def;
    auto it = def.find(name);
    int n = 0;
    if (it == def.end()) return 0;
    for (int c = 1; c <= runtime::sounds::kChannels; ++c)
      n += env->audio->file_on(c).find(it->second.filename) != std::string::npos ? 1 : 0;
    return n;
  }
  void speed(double m) {
    ph::set_motor_speed(game->car()->rear_joint(), m);
  }
  void key(const char* phase, const char* button) {
    engine::engine().events().dispatch({{"name", "keyboard_controll"}, {"phase", phase}, {"button", button}});
  }
};

constexpr double kGas = 400, kBrake = 80, kY = 200;

TEST(ThiefPedals, TouchAreasSplitTheScreen) {
  struct Case {
    double x;
    const char* state;
  };
  Pedals p;
  for (const auto& c : {Case{224, "backward"}, Case{240, "none"}, Case{256, "forward"}}) {
    p.env->press(c.x, kY, 1);
    EXPECT_EQ(p.game->pedal_state, c.state) << c.x;
    p.env->release(c.x, kY, 1);
    EXPECT_EQ(p.game->pedal_state, "none") << c.x;
  }
}

TEST(ThiefPedals, FingersOnBothSides) {
  Pedals p;
  // Gas, then brake as well, then the brake let go: back to gas, its sounds still on.
  p.env->press(kGas, kY, 1);
  p.env->press(kBrake, kY, 2);
  EXPECT_EQ(p.game->pedal_state, "backward");
  EXPECT_TRUE(p.ui->item("lever_right_active")->is_visible());
  EXPECT_TRUE(p.ui->item("lever_left_active")->is_visible());
  p.env->release(kBrake, kY, 2);
  EXPECT_EQ(p.game->pedal_state, "forward");
  EXPECT_FALSE(p.ui->item("lever_left_active")->is_visible());
  EXPECT_TRUE(p.ui->item("lever_right_active")->is_visible());
  EXPECT_TRUE(runtime::sounds::play_is_current(p.game->acc_loop));
  // A second finger on the gas: the first one's release keeps it held.
  p.env->press(kGas + 30, kY, 3);
  p.env->release(kGas, kY, 1);
  EXPECT_EQ(p.game->pedal_state, "forward");
  p.env->release(kGas + 30, kY, 3);
  EXPECT_EQ(p.game->pedal_state, "none");
  EXPECT_FALSE(p.ui->item("lever_right_active")->is_visible());
  // A release of an area that holds nothing changes nothing.
  p.game->pedal_state = "forward";
  p.env->release(kBrake, kY, 9);
  EXPECT_EQ(p.game->pedal_state, "forward");
}

TEST(ThiefPedals, EngineSounds) {
  {  // Gas held: "car_acc" at once, one drive loop from 2300 ms, even after two presses.
    Pedals p;
    p.env->press(kGas, kY, 1);
    EXPECT_EQ(p.plays("car_acc"), 1);
    // The press sound at the catalogue's volume, the drive loop (below) at full volume.
    auto& audio = runtime::sounds::audio();
    EXPECT_DOUBLE_EQ(audio.volume(p.game->acc_loop.channel), 0.5);
    p.env->advance(300);
    p.env->press(kGas + 20, kY, 2);
    p.env->advance(2400);
    EXPECT_EQ(p.plays("car_drive"), 1);
    EXPECT_DOUBLE_EQ(audio.volume(p.game->gas_loop.channel), 1);
    p.env->advance(3000);
    EXPECT_EQ(p.plays("car_drive"), 1);
  }
  {  // Released at 1000 ms: no drive loop.
    Pedals p;
    p.env->press(kGas, kY, 1);
    p.env->advance(1000);
    p.speed(0);
    p.env->release(kGas, kY, 1);
    EXPECT_EQ(p.plays("car_acc"), 0);
    p.env->advance(2000);
    EXPECT_EQ(p.plays("car_drive"), 0);
  }
  // Every pedal let go: "car_slowd" above 750 only.
  for (const auto& [m, heard] : {std::pair{800.0, 1}, std::pair{700.0, 0}}) {
    Pedals p;
    p.env->press(kGas, kY, 1);
    p.speed(m);
    p.env->release(kGas, kY, 1);
    EXPECT_EQ(p.plays("car_slowd"), heard) << m;
  }
  {  // The brake on the ground above 500: once in 3000 ms.
    Pedals p;
    ASSERT_TRUE(p.game->on_ground);
    p.speed(600);
    p.env->press(kBrake, kY, 1);
    EXPECT_EQ(p.plays("car_brake"), 1);
    p.env->release(kBrake, kY, 1);
    p.env->advance(500);
    p.speed(600);
    p.env->press(kBrake, kY, 1);
    EXPECT_EQ(p.plays("car_brake"), 0);
    p.env->release(kBrake, kY, 1);
  }
}

TEST(ThiefPedals, ExhaustPuffs) {
  Pedals p;
  auto& pkg = runtime::lib_particles::package();
  p.env->press(kGas, kY, 1);
  EXPECT_TRUE(pkg.is_active(mt::kSmokeEmitter));
  p.env->release(kGas, kY, 1);
  p.env->advance(1100);
  EXPECT_FALSE(pkg.is_active(mt::kSmokeEmitter));
  // Puffs go on after the release, every 2.5 to 4 s.
  int puffs = 0;
  bool was = false;
  for (int t = 0; t < 8000; t += 50) {
    p.env->advance(50);
    const bool now = pkg.is_active(mt::kSmokeEmitter);
    if (now && !was) ++puffs;
    was = now;
  }
  EXPECT_GE(puffs, 2);
  EXPECT_LE(puffs, 4);
  // A brake press stops them.
  p.env->press(kBrake, kY, 2);
  p.env->release(kBrake, kY, 2);
  p.env->advance(1100);
  for (int t = 0; t < 5000; t += 50) {
    p.env->advance(50);
    ASSERT_FALSE(pkg.is_active(mt::kSmokeEmitter)) << t;
  }
}

TEST(ThiefPedals, JumpAndKeyboard) {
  Pedals p;
  // Space twice within a second: one jump.
  p.key("down", "space");
  EXPECT_FALSE(p.game->on_ground);
  p.key("up", "space");
  p.env->advance(300);
  p.game->on_ground = true;
  p.key("down", "space");
  p.key("up", "space");
  EXPECT_TRUE(p.game->on_ground);
  p.env->advance(2000);
  // The right key held with auto-repeat: one press, one release.
  p.key("down", "right");
  EXPECT_EQ(p.game->pedal_state, "forward");
  EXPECT_EQ(p.plays("car_acc"), 1);
  p.key("down", "right");
  p.key("down", "right");
  EXPECT_EQ(p.plays("car_acc"), 1);
  p.key("up", "right");
  EXPECT_EQ(p.game->pedal_state, "none");
  p.key("down", "up");  // not ours
  EXPECT_EQ(p.game->pedal_state, "none");
}

TEST(ThiefPedals, SpeedometerAndDisable) {
  Pedals p;
  auto needle = p.ui->item("speed_indicator");
  for (const auto& [m, angle] : {std::pair{0.0, -130.0}, std::pair{1500.0, 0.0},
                                 std::pair{3000.0, 130.0}, std::pair{4000.0, 130.0}}) {
    p.ui->set_monitor(m);
    EXPECT_NEAR(needle->rotation(), angle, 1e-9) << m;
  }
  p.env->press(kGas, kY, 1);
  p.ui->disable();
  EXPECT_EQ(p.game->pedal_state, "none");
  EXPECT_FALSE(p.ui->item("lever_right_active")->is_visible());
  p.env->press(kBrake, kY, 2);
  EXPECT_EQ(p.game->pedal_state, "none");
  p.ui->touch({});
  EXPECT_TRUE(p.game->on_ground);
  p.env->advance(1100);
  EXPECT_NEAR(needle->rotation(), -140, 1e-6);
  EXPECT_NEAR(p.ui->alpha(), 0, 1e-6);
  p.env->release(kGas, kY, 1);
  p.env->release(kBrake, kY, 2);
}

TEST(ThiefPedals, ScreenshotWithGasAndShield) {
  Pedals p;
  minigame_test::Shots shots;
  p.env->press(kGas, kY, 1);
  p.env->advance(3000);
  p.game->car()->shield(true);
  p.env->advance(600);
  if (shots.ok()) {
    EXPECT_TRUE(shots.take("thief_pedals"));
  }
  p.env->release(kGas, kY, 1);
}

}  // namespace
