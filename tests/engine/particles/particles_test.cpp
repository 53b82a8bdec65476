/*
 * Drives particle types and emitters through simulated time and checks how many particles appear,
 * where they go and when they end. Most tests build a type from JSON, create an emitter, attach
 * the type with a rate, duration and delay, start it and then advance the engine. Types and
 * emitters are found by name, so attaching refers to a type that can be deleted and created again.
 * Results come from live_count and from the display objects that the particles draw.
 */
#include "engine/particles/particles.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/display/display.h"
#include "support/test_env.h"

using namespace engine;
namespace pt = engine::particles;
using json = nlohmann::json;

namespace {

// The environment is the first member, so it exists before the constructor body asks for the
// stage. With auto update started, advancing the engine is enough to move the particles on.
struct Scene {
  testenv::Fresh env;
  std::shared_ptr<Group> layer;
  Scene() {
    layer = display::new_group(&stage().scenes_layer());
    pt::start_auto_update();
  }
  void run(double ms) { Engine::get().advance(ms); }
  // Positions of the particles drawn in g.
  static std::vector<Vec2> spots(const Group& g) {
    // Positions are in g's own coordinates. The name filter matters because a group may hold other
    // objects, such as its emitters.
    std::vector<Vec2> out;
    for (auto& c : g.children())
      if (c->name == "particle") out.push_back({c->x(), c->y()});
    return out;
  }
};

// A plain type: one image, straight out at speed, long-lived.
json plain(double speed = 0, double life = 1000) {
  return {{"imagePath", {"a.png", "b.png"}},
          {"imageWidth", 10},
          {"imageHeight", 10},
          {"velocityStart", speed},
          {"lifeTime", life}};
}

}  // namespace

TEST(Particles, OneShotBurstEmitsItsCountAndDiesOut) {
  Scene s;
  ASSERT_TRUE(pt::create_type("P", plain(50, 500)));
  auto em = pt::create_emitter("E", 100, 100, 0, false, false, s.layer.get());
  ASSERT_TRUE(pt::attach("E", "P", 15, 1000, 0));
  // The true argument asks for a burst: the rate of 15 is then a count, all sent out in one frame
  // instead of over 1000 ms. With a life of 500 ms, all are there after 300 and none after 600.
  ASSERT_TRUE(pt::start("E", true));
  EXPECT_TRUE(pt::is_active("E"));
  s.run(Engine::kFrameMs);
  EXPECT_EQ(pt::live_count("E"), 15u);
  EXPECT_EQ(Scene::spots(*s.layer).size(), 15u);
  EXPECT_FALSE(pt::is_active("E"));  // the burst is out: a new start may follow at once
  s.run(300);
  EXPECT_EQ(pt::live_count("E"), 15u);
  s.run(300);
  EXPECT_EQ(pt::live_count("E"), 0u);
  EXPECT_TRUE(Scene::spots(*s.layer).empty());
}

TEST(Particles, EmissionFollowsRateDurationDelayAndLoop) {
  // Rates are per second and times in ms. The first particle leaves as the delay ends: at 20 per
  // second, 520 ms covers 0, 50 and so on to 500, which makes 11. A loop repeats its delay too: it
  // emits 5 from 500 to 1000, then 3 more at 1500, 1600 and 1700, so 8 by 1750. At 5 per second, 1
  // ms works out at 0.005 particles and still gives one. An emitter waiting out its delay counts
  // as active.
  struct Case {
    const char* name;
    double rate, duration, delay;
    bool loop;
    double at_ms;
    size_t want;
    bool active;
  } cases[] = {
      {"nothing before the delay", 30, 500, 100, false, 90, 0, true},
      {"rate times duration", 30, 500, 100, false, 1000, 15, false},
      {"half way", 20, 1000, 0, false, 520, 11, true},
      {"a loop starts again after its delay", 10, 500, 500, true, 1750, 8, true},
      {"a very short emission still gives one", 5, 1, 0, false, 100, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    // The long life keeps every particle alive, so live_count equals the number emitted so far.
    pt::create_type("P", plain(0, 100000));
    pt::create_emitter("E", 0, 0, 0, false, c.loop, s.layer.get());
    pt::attach("E", "P", c.rate, c.duration, c.delay);
    pt::start("E");
    s.run(c.at_ms);
    EXPECT_EQ(pt::live_count("E"), c.want);
    EXPECT_EQ(pt::is_active("E"), c.active);
  }
}

TEST(Particles, StopEndsEmissionAndLeavesParticlesClearRemovesThem) {
  Scene s;
  pt::create_type("P", plain(0, 100000));
  pt::create_emitter("E", 0, 0, 0, false, true, s.layer.get());
  pt::attach("E", "P", 60, 1000, 0);
  pt::start("E");
  s.run(500);
  size_t n = pt::live_count("E");
  EXPECT_GT(n, 25u);
  pt::stop("E");
  EXPECT_FALSE(pt::is_active("E"));
  // The emitter loops, so without the stop this half second would add about 30 particles.
  s.run(500);
  EXPECT_EQ(pt::live_count("E"), n);
  pt::clear("E");
  EXPECT_EQ(pt::live_count("E"), 0u);
  EXPECT_TRUE(Scene::spots(*s.layer).empty());
}

TEST(Particles, DirectionShapesAndWeightPlaceAndMoveParticles) {
  // y grows downward, so a particle flying up at 40 units per second ends at -40. Weight 1 falls
  // half of kGravity in the first second, with 3 percent allowed for stepping by frames. A 90
  // degree spread means 45 to each side, hence |x| no larger than the rise. The shapes use speed
  // 0, so the particle still sits where it was emitted: on the ring, inside the disc, or on a line
  // at right angles to the direction.
  struct Case {
    const char* name;
    json extra;
    double direction;
    // Checks a particle's position after 1 s, relative to the emitter at (200, 200).
    std::function<bool(Vec2)> ok;
  } cases[] = {
      {"straight up",
       {},
       0,
       [](Vec2 p) { return std::abs(p.x) < 1e-6 && std::abs(p.y + 40) < 1e-6; }},
      {"180 points down", {}, 180, [](Vec2 p) { return std::abs(p.y - 40) < 1e-6; }},
      {"90 points right", {}, 90, [](Vec2 p) { return std::abs(p.x - 40) < 1e-6; }},
      {"weight 1 pulls one g",
       {{"velocityStart", 0}, {"weight", 1}},
       0,
       [](Vec2 p) { return std::abs(p.y - pt::kGravity / 2) < pt::kGravity * 0.03; }},
      {"ring of radius 15",
       {{"velocityStart", 0}, {"emissionShape", 2}, {"emissionRadius", 15}},
       0,
       [](Vec2 p) { return std::abs(std::hypot(p.x, p.y) - 15) < 1e-6; }},
      {"disc of radius 10",
       {{"velocityStart", 0}, {"emissionShape", 3}, {"emissionRadius", 10}},
       0,
       [](Vec2 p) { return std::hypot(p.x, p.y) <= 10 + 1e-6; }},
      {"line across the direction",
       {{"velocityStart", 0}, {"emissionShape", 1}, {"emissionRadius", 33}},
       180,
       [](Vec2 p) { return std::abs(p.y) < 1e-6 && std::abs(p.x) <= 33 + 1e-6; }},
      {"spread of 90 degrees",
       {{"directionVariation", 90}},
       0,
       [](Vec2 p) { return p.y < 0 && std::abs(p.x) <= -p.y + 1e-6; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    json props = plain(40, 5000);
    for (auto it = c.extra.begin(); it != c.extra.end(); ++it) props[it.key()] = it.value();
    pt::create_type("P", props);
    pt::create_emitter("E", 200, 200, c.direction, false, false, s.layer.get());
    pt::attach("E", "P", 20, 1, 0);
    pt::start("E", true);
    // This frame only places the burst. The 40 units expected above come entirely from the 1000 ms
    // that follow.
    s.run(Engine::kFrameMs);
    s.run(1000);
    auto spots = Scene::spots(*s.layer);
    ASSERT_EQ(spots.size(), 20u);
    for (Vec2 p : spots) EXPECT_TRUE(c.ok({p.x - 200, p.y - 200})) << p.x << "," << p.y;
  }
}

TEST(Particles, FadingScalingLifeAndScreenEndParticles) {
  // Each pair of times brackets the expected end. Fading at -2 per second from 1 takes 500 ms
  // after the 500 ms delay, so 1000. Scaling at -1.2 takes 833 ms after 100, so about 933. From y
  // 200, a speed of 400 reaches the top of the screen after 500 ms, and a speed of 100 reaches the
  // draw area's edge at 150 after 500 ms as well.
  struct Case {
    const char* name;
    json extra;
    double alive_at, dead_at;  // ms after the burst
  } cases[] = {
      {"life time", {{"lifeTime", 800}}, 750, 850},
      {"fade-out after its delay", {{"fadeOutDelay", 500}, {"fadeOutSpeed", -2}}, 950, 1050},
      {"scale-out after its delay", {{"scaleOutDelay", 100}, {"scaleOutSpeed", -1.2}}, 850, 950},
      {"leaving the screen", {{"velocityStart", 400}, {"killOutsideScreen", true}}, 200, 600},
      {"leaving the draw area",
       {{"velocityStart", 100}, {"drawArea", {0, 150, 480, 320}}},
       400,
       600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    json props = plain(0, 100000);
    for (auto it = c.extra.begin(); it != c.extra.end(); ++it) props[it.key()] = it.value();
    pt::create_type("P", props);
    pt::create_emitter("E", 240, 200, 0, false, false, s.layer.get());
    pt::attach("E", "P", 1, 1, 0);
    pt::start("E", true);
    s.run(Engine::kFrameMs);
    s.run(c.alive_at);
    EXPECT_EQ(pt::live_count("E"), 1u);
    s.run(c.dead_at - c.alive_at);
    EXPECT_EQ(pt::live_count("E"), 0u);
  }
}

TEST(Particles, FadeInAndScaleInStopAtTheirMaximum) {
  Scene s;
  pt::create_type("P", json{{"imagePath", "a.png"},
                            {"alphaStart", 0.2},
                            {"fadeInSpeed", 0.5},
                            {"alphaMax", 0.8},
                            {"scaleStart", 0.3},
                            {"scaleInSpeed", 0.2},
                            {"scaleMax", 0.5},
                            {"rotationChange", 90},
                            {"lifeTime", 10000}});
  pt::create_emitter("E", 0, 0, 0, false, false, s.layer.get());
  pt::attach("E", "P", 1, 1, 0);
  pt::start("E", true);
  s.run(Engine::kFrameMs);
  s.run(1000);
  // With one particle just emitted, the layer's last child is its image. After one second alpha is
  // 0.2 + 0.5 = 0.7, still rising, while scale has reached 0.3 + 0.2 = 0.5, its maximum. Another
  // second would take alpha to 1.2 without the cap at 0.8.
  auto img = s.layer->children().back();
  EXPECT_NEAR(img->alpha(), 0.7, 0.02);
  EXPECT_NEAR(img->x_scale(), 0.5, 0.02);
  EXPECT_NEAR(img->rotation(), 90, 2);
  s.run(1000);
  EXPECT_NEAR(img->alpha(), 0.8, 1e-9);
  EXPECT_NEAR(img->x_scale(), 0.5, 1e-9);
}

TEST(Particles, FollowKeepsTheOffset) {
  Scene s;
  auto other = display::new_group(&stage().scenes_layer());
  other->set_position(50, 20);  // the target lives in a moved group
  auto target = display::new_rect(other.get(), 100, 100, 20, 20);
  pt::create_type("P", plain());
  auto em = pt::create_emitter("E", 0, 0, 0, false, false, s.layer.get());
  pt::attach("E", "P", 1, 1, 0);
  // The target's place is converted out of its own group: 50 + 100 and 20 + 100, then the offset
  // of -10, gives 150, 110. The emitter moves on the next frame, not inside this call.
  pt::follow("E", Handle<DisplayObject>(target), 0, -10);
  s.run(Engine::kFrameMs);
  EXPECT_DOUBLE_EQ(em->x(), 150);
  EXPECT_DOUBLE_EQ(em->y(), 110);
  target->set_position(200, 50);
  s.run(Engine::kFrameMs);
  EXPECT_DOUBLE_EQ(em->x(), 250);
  EXPECT_DOUBLE_EQ(em->y(), 60);
  // Particles leave from where the target is.
  pt::start("E", true);
  s.run(Engine::kFrameMs);
  auto spots = Scene::spots(*s.layer);
  ASSERT_EQ(spots.size(), 1u);
  EXPECT_DOUBLE_EQ(spots[0].x, 250);
  // Following nothing leaves the emitter where it is; a removed target is let go.
  pt::follow("E", {});
  target->set_position(0, 0);
  s.run(Engine::kFrameMs);
  EXPECT_DOUBLE_EQ(em->x(), 250);
  pt::follow("E", Handle<DisplayObject>(target), 5, 5);
  // The test still holds the object, so it is leaving the tree that ends the following. A target
  // still followed would put the emitter at 50 + 0 + 5 = 55.
  target->remove_self();
  s.run(Engine::kFrameMs);
  EXPECT_DOUBLE_EQ(em->x(), 250);
}

TEST(Particles, ChangedPropertyHoldsUntilTheTypeIsDeleted) {
  Scene s;
  json props = plain(10, 100000);
  pt::create_type("P", props);
  pt::create_emitter("E", 100, 200, 0, false, false, s.layer.get());
  pt::attach("E", "P", 1, 1, 0);
  // Clearing first makes the new particle the one at index 0. In one second its rise from y 200
  // equals the start speed, so the result reads back velocityStart.
  auto burst_rise = [&] {
    pt::clear("E");
    pt::start("E", true);
    s.run(Engine::kFrameMs);
    s.run(1000);
    return 200 - Scene::spots(*s.layer).at(0).y;
  };
  EXPECT_NEAR(burst_rise(), 10, 1e-6);
  ASSERT_TRUE(pt::set_type_property("P", "velocityStart", 15));
  EXPECT_NEAR(burst_rise(), 15, 1e-6);
  EXPECT_NEAR(burst_rise(), 15, 1e-6);  // a later burst without changes keeps it
  EXPECT_FALSE(pt::set_type_property("P", "velocityStart", "fast"));
  EXPECT_FALSE(pt::set_type_property("P", "noSuchThing", 1));
  // The emitter stays attached to the name P, so it picks up the new type and its original speed
  // of 10 without a second attach.
  pt::delete_type("P");
  pt::create_type("P", props);
  EXPECT_NEAR(burst_rise(), 10, 1e-6);
}

TEST(Particles, DeletingTwiceAndEmittersThatLeftTheTreeAreSafe) {
  Scene s;
  pt::create_type("P", plain(0, 100000));
  pt::create_emitter("E", 0, 0, 0, false, false, s.layer.get());
  pt::attach("E", "P", 5, 1, 0);
  pt::start("E", true);
  s.run(Engine::kFrameMs);
  EXPECT_TRUE(pt::delete_emitter("E"));
  EXPECT_FALSE(pt::delete_emitter("E"));
  EXPECT_TRUE(pt::delete_type("P"));
  EXPECT_FALSE(pt::delete_type("P"));
  EXPECT_FALSE(pt::start("E"));
  EXPECT_FALSE(pt::clear("E"));
  EXPECT_FALSE(pt::is_active("E"));
  EXPECT_TRUE(Scene::spots(*s.layer).empty());

  // A scene that goes takes its emitter along; the name is free for a new one.
  pt::create_type("P", plain(0, 100000));
  auto scene = display::new_group(&stage().scenes_layer());
  pt::create_emitter("E", 0, 0, 0, false, false, scene.get());
  pt::attach("E", "P", 5, 1, 0);
  pt::start("E", true);
  s.run(Engine::kFrameMs);
  EXPECT_EQ(pt::live_count(), 5u);
  scene->remove_self();
  // Dropping the test's own reference lets the group and its emitter die. The name is free at
  // once, while the orphaned particles are counted out on the next frame.
  scene.reset();
  EXPECT_EQ(pt::find_emitter("E"), nullptr);
  s.run(Engine::kFrameMs);
  EXPECT_EQ(pt::live_count(), 0u);
  EXPECT_TRUE(pt::create_emitter("E", 0, 0, 0, false, false, s.layer.get()));

  // A deleted type emits nothing; clean-up ends everything.
  pt::attach("E", "Gone", 5, 1, 0);
  pt::start("E", true);
  s.run(Engine::kFrameMs);
  EXPECT_EQ(pt::live_count("E"), 0u);
  pt::clean_up();
  EXPECT_EQ(pt::find_emitter("E"), nullptr);
  EXPECT_FALSE(pt::type_exists("P"));
}

TEST(Particles, ParticlesDrawInTheTypesGroupAndStayBehind) {
  Scene s;
  auto world = display::new_group(&stage().scenes_layer());
  auto car = display::new_group(world.get());
  car->set_position(100, 100);
  car->set_rotation(0);
  pt::create_type("P", plain(0, 100000));
  // The emitter sits at -20, 5 inside the car, which is 80, 105 in world. Because the particle is
  // drawn in world, moving the car to 300 leaves it at 80.
  pt::set_type_group("P", world);
  pt::create_emitter("E", -20, 5, -90, false, false, car.get());
  pt::attach("E", "P", 1, 1, 0);
  pt::start("E", true);
  s.run(Engine::kFrameMs);
  auto spots = Scene::spots(*world);
  ASSERT_EQ(spots.size(), 1u);
  EXPECT_DOUBLE_EQ(spots[0].x, 80);
  EXPECT_DOUBLE_EQ(spots[0].y, 105);
  car->set_position(300, 100);
  s.run(500);
  EXPECT_DOUBLE_EQ(Scene::spots(*world)[0].x, 80);
}

TEST(Particles, PropertySetsRejectWrongValues) {
  // Values must have the right kind as well as range: a shape is a whole number up to 3, an image
  // list is non-empty and all strings, and 1 is no substitute for true.
  struct Case {
    const char* name;
    json value;
    bool ok;
  } cases[] = {
      {"emissionShape", 3, true},          {"emissionShape", 4, false},
      {"emissionShape", 1.5, false},       {"blendMode", "add", true},
      {"blendMode", "glow", false},        {"imagePath", json::array(), false},
      {"imagePath", {"a", 1}, false},      {"drawArea", {0, 0, 10}, false},
      {"drawArea", {10, 0, 0, 10}, false}, {"colorStart", {200, 200, 200}, true},
      {"lifeTime", "long", false},         {"killOutsideScreen", 1, false},
  };
  for (const auto& c : cases) {
    pt::ParticleProps p;
    EXPECT_EQ(pt::set_property(p, c.name, c.value), c.ok) << c.name << " " << c.value.dump();
  }
  testenv::Fresh env;
  // An unknown key is logged and passed over, and the known ones still take effect.
  auto p = pt::props_from_json({{"weight", 0.5}, {"sparkle", true}});
  EXPECT_DOUBLE_EQ(p.weight, 0.5);
  EXPECT_TRUE(env.logged("sparkle"));
}
