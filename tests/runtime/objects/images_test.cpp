/*
 * Turns JSON definitions into display objects and checks what comes out: the kind of object, the
 * order in which keys win, shared sprite sheets, layers and groups, and shadow snapshots. Most
 * tests look at the properties of the objects and need no graphics. The last two draw a frame and
 * compare pixels, and they skip themselves where no GL ES context is available. Pictures for those
 * are generated by the test, so the expected colours can be worked out from the code.
 */
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "render_env.h"
#include "runtime/lib_object.h"
#include "shaders/preload_shaders.h"

using runtime::add_image;
using runtime::json;

namespace {
// The stage owns the layer; callers only borrow the pointer as a parent.
engine::Group* scene() { return &engine::stage().scenes_layer(); }
}  // namespace

TEST(ImageDefinitions, KeysAndTheirOrder) {
  ObjectsEnv env;
  // Keys compete here on purpose. tint counts from 0 to 255 and unit_tint from 0 to 1, so {255, 0,
  // 0} becomes the colour (1, 0, 0). scale sets both axes to 2 and scale_y then raises y to 3. The
  // entries of params come after the plain keys, and one that is no property of the object, like
  // my_field, ends up in its data.
  auto o = add_image({{"image", "images/a.png"},
                      {"width", 40},
                      {"height", 20},
                      {"tint", {255, 0, 0}},
                      {"unit_tint", {0, 1, 0}},
                      {"scale", 2},
                      {"scale_y", 3},
                      {"anchor_x", 1},
                      {"params", {{"alpha", 0.25}, {"x", 7}, {"my_field", "kept"}}},
                      {"filter", "filter.custom.grayscale"},
                      {"filter_params", {{"f", 1.0}}}},
                     scene())
               .object;
  EXPECT_EQ(o->fill().color, engine::Color(1, 0, 0, 1)) << "tint wins over unit_tint";
  EXPECT_EQ(o->x_scale(), 2);
  EXPECT_EQ(o->y_scale(), 3);
  EXPECT_EQ(o->alpha(), 0.25) << "params win over the plain keys";
  EXPECT_EQ(o->x(), 7);
  EXPECT_EQ(o->data["my_field"], "kept");
  EXPECT_EQ(o->fill_effect().name, "filter.custom.grayscale");
  EXPECT_EQ(o->fill_effect().params.at("f"), 1.0);
  EXPECT_EQ(o->parent(), scene());

  auto right = add_image({{"image", "images/a.png"}, {"width", 40}, {"height", 20},
                          {"anchor_x", 1}}).object;
  EXPECT_NEAR(right->content_bounds().x_max, 0, 1e-9) << "anchor_x 1 stands right of x 0";
  // Without a parent argument the image goes to the root of the stage.
  EXPECT_EQ(right->parent(), &engine::stage().root());

  auto hidden = add_image({{"image", "a.png"}, {"visible", false}}).object;
  EXPECT_FALSE(hidden->is_visible());
}

TEST(ImageDefinitions, KindByFirstRule) {
  ObjectsEnv env;
  // Several cases carry keys for more than one kind, which pins down the order of the rules:
  // sprite data beats both a fill and an image, and a path makes a rectangle only where no image
  // is given. An unknown shape is passed over, so the image next to it is used.
  struct Case {
    json def;
    engine::DisplayKind kind;
  } cases[] = {
      {{{"image", "a.png"}, {"sprite_data", {{"sheet", {{"width", 10}, {"height", 10}, {"numFrames", 3}}}}}, {"fill", {{"image", "t.png"}}}},
       engine::DisplayKind::Sprite},
      {{{"fill", {{"image", "t.png"}, {"grid_x", 4}}}, {"width", 100}, {"height", 20}},
       engine::DisplayKind::Rectangle},
      {{{"shape", "newCircle"}, {"shape_params", {0, 0, 10}}}, engine::DisplayKind::Circle},
      {{{"shape", "newNothing"}, {"shape_params", {1}}, {"image", "a.png"}},
       engine::DisplayKind::Image},
      {{{"path", {{"x1", -5}}}}, engine::DisplayKind::Rectangle},
      {{{"image", "a.png"}, {"path", {{"x1", -5}}}}, engine::DisplayKind::Image},
  };
  for (const auto& c : cases) {
    auto o = add_image(c.def).object;
    EXPECT_EQ(o->kind(), c.kind) << c.def.dump();
  }
  // This and the lookup of cases[4] go by position, so a new case belongs at the end of the table.
  auto fill = add_image(cases[1].def).object;
  EXPECT_TRUE(fill->fill().repeat);
  // The scale is one tile's share of the width: 1 / 4 = 0.25.
  EXPECT_DOUBLE_EQ(fill->fill().scale_x, 0.25) << "four tiles across";
  auto path = add_image(cases[4].def).object;
  EXPECT_EQ(path->corners().x1, -5);
}

TEST(ImageDefinitions, ALayoutWithoutSequencesPlaysEveryFrameAsEmptyAndIsShared) {
  ObjectsEnv env;
  runtime::register_sprite_layout("coins", {{"sheet", {{"width", 8}, {"height", 8}, {"numFrames", 4}}}});
  auto first = add_image({{"image", "coins.png"}, {"sprite_data", "coins"}});
  // A borrowed pointer into the object that `first` keeps alive. The cast gives null if the
  // definition produced another kind.
  auto* sp = dynamic_cast<engine::Sprite*>(first.object.get());
  ASSERT_NE(sp, nullptr);
  EXPECT_EQ(sp->sequence(), "empty");
  EXPECT_EQ(sp->num_frames(), 4);
  EXPECT_TRUE(sp->is_playing());
  ASSERT_NE(first.sheet, nullptr);
  // The made-up sequence is also found in the registered layout, where later sprites with the same
  // name can use it.
  EXPECT_EQ((*runtime::sprite_layout("coins"))["sequenceData"]["name"], "empty");
  // Handing over the sheet of the first sprite makes the second one reuse it, which the pointer
  // comparison confirms. no_autoplay leaves it standing still.
  auto second = add_image({{"image", "coins.png"}, {"sprite_data", "coins"}, {"no_autoplay", true}},
                          nullptr, first.sheet);
  EXPECT_EQ(second.sheet, first.sheet);
  EXPECT_FALSE(dynamic_cast<engine::Sprite*>(second.object.get())->is_playing());
}

TEST(ImageDefinitions, LoadDefBuildsLayersGroupsAndItems) {
  ObjectsEnv env;
  auto o = runtime::new_object();
  o->load_def(json::array({
      {{"layer", {{"idx", "back"}, {"x", 10}, {"y", 5}}}},
      {{"layer", {{"idx", "back"}, {"x", 99}}}, {"image", "bg.png"}},
      {{"group", "icons"}, {"layer", "front"}, {"image", "i.png"}, {"idx", "icon"}},
      {{"image", "loose.png"}},
  }));
  auto back = o->layer("back");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->x(), 10) << "an existing layer keeps its place";
  EXPECT_EQ(o->items.count("item_1"), 0u) << "a layer-only entry registers no item";
  // Items without an idx are named after their place in the list, counted from 1. The layer-only
  // entry uses up the 1, so the background is item_2 and the last picture item_4.
  EXPECT_EQ(o->item("item_2")->parent(), back.get());
  EXPECT_EQ(o->item("icon")->parent(), o->group("icons").get());
  // With both keys given, the group goes into the layer and the item into the group.
  EXPECT_EQ(o->group("icons")->parent(), o->layer("front").get());
  // With neither layer nor group, an item hangs directly on the object.
  EXPECT_EQ(o->item("item_4")->parent(), o.get());
  // An empty list has to be accepted without an error.
  o->load_def(json::array());
}

TEST(ImageDefinitions, ShadowSnapshotSizesAndPlace) {
  ObjectsEnv env;
  auto o = runtime::new_object();
  // For a rectangle of 100 x 40 the default adds 4 both ways, giving 104 x 44. A shadow offset of
  // 3 adds twice that to the height alone: 44 + 6 = 50. An outline of 2 enlarges both sides by 4
  // over the default, to 108 x 48.
  struct Case {
    runtime::ShadowOptions opts;
    double w, h;
  } cases[] = {{{}, 104, 44}, {{.shadow_offset = 3}, 104, 50}, {{.outline_size = 2}, 108, 48}};
  int i = 0;
  for (const auto& c : cases) {
    std::string name = "box" + std::to_string(i++);
    auto r = engine::display::new_rect(o.get(), 30, 40, 100, 40);
    // The shadow call finds its target by name in this table, so the rectangle must be entered
    // first.
    o->items[name] = r;
    auto snap = o->add_shadow_shader(name, "items", c.opts);
    ASSERT_NE(snap, nullptr);
    EXPECT_EQ(snap->width(), c.w);
    EXPECT_EQ(snap->height(), c.h);
    // The snapshot takes over the rectangle's place at (30, 40), and the rectangle becomes its
    // child at 0. The picture therefore stays where it was, but code that moves the item must now
    // move the snapshot.
    EXPECT_EQ(snap->x(), 30);
    EXPECT_EQ(snap->y(), 40);
    EXPECT_EQ(r->parent(), snap.get());
    EXPECT_EQ(r->x(), 0);
    EXPECT_EQ(snap->fill_effect().name, "filter.custom.outline");
    EXPECT_EQ(o->add_shadow_shader(name, "items"), nullptr) << "already shadowed";
  }
  EXPECT_EQ(o->add_shadow_shader("missing", "items"), nullptr);
  EXPECT_EQ(o->add_shadow_shader("", "items"), nullptr);
  // Three snapshots were made on this object, yet they share a single listener. Destroying the
  // object has to remove it, or the engine would go on calling into an object that is gone.
  EXPECT_EQ(engine::engine().events().count("system"), 1u) << "one resume listener per object";
  o->destroy();
  EXPECT_EQ(engine::engine().events().count("system"), 0u);
}

TEST(ImageDefinitions, ShadowSnapshotsAreRedrawnWhenTheAppResumes) {
  for (const char* flavour : {"play", "itunes"}) {
    ObjectsEnv env;
    // Set before the shadow is added, so that creation and resume see the same flavour.
    runtime::globals().mivoka_settings["targetPlatform"] = flavour;
    auto o = runtime::new_object();
    o->items["box"] = engine::display::new_rect(o.get(), 30, 40, 100, 40);
    auto snap = o->add_shadow_shader("box", "items");
    ASSERT_NE(snap, nullptr);
    // The revision grows with each redraw. Comparing it before and after shows a redraw without
    // reading pixels, and the suspend alone must not cause one.
    const uint64_t drawn = snap->content_revision();
    engine::input().system("suspend");
    EXPECT_EQ(snap->content_revision(), drawn) << flavour;
    engine::input().system("resume");
    // Every flavour in the list except itunes redraws on resume.
    const bool redrawn = std::string(flavour) != "itunes";
    EXPECT_EQ(snap->content_revision() > drawn, redrawn) << flavour;
    o->destroy();
  }
}

// ---- pixels --------------------------------------------------------------------------------

TEST(GreyFilter, GreyValuesOnRenderedPixels) {
  RenderEnv env;
  if (!env.ok()) GTEST_SKIP() << "no GL ES context";
  // The tests above only compare the filter's name. Here it is really drawn, so its shader has to
  // be loaded first.
  shaders::preload_shaders();
  // Columns: white, mid grey, red, green, blue, transparent, half-transparent white.
  Rgba cols[] = {{255, 255, 255, 255}, {128, 128, 128, 255}, {255, 0, 0, 255}, {0, 255, 0, 255},
                 {0, 0, 255, 255},     {255, 0, 0, 0},       {255, 255, 255, 128}};
  // Four texels a colour, so that sampling at a colour's middle meets no neighbour.
  env.picture("images/swatch.png", 28, 1, [&](int x, int) { return cols[x / 4]; });
  // Stretching 28 texels over 70 units makes each of the seven colours 10 units wide. With both
  // anchors at 0 the picture starts at the corner, so colour c has its middle at x = c * 10 + 5.
  auto img = add_image({{"image", "images/swatch.png"}, {"width", 70}, {"height", 10},
                        {"anchor_x", 0}, {"anchor_y", 0}, {"filter", "filter.custom.grayscale"}},
                       scene());
  // The same swatch 20 units lower with a red tint. Grey first and tint second turns mid grey into
  // (192, 0, 0). The other order would first make it (128, 0, 0) and then a dark grey of about 41
  // in all channels.
  auto tinted = add_image({{"image", "images/swatch.png"}, {"width", 70}, {"height", 10},
                           {"anchor_x", 0}, {"anchor_y", 0}, {"y", 20}, {"tint", {255, 0, 0}},
                           {"filter", "filter.custom.grayscale"}},
                          scene());
  env.draw({0, 0, 0, 1});
  // The defaults: 0.2126, 0.7152, 0.0722 and a gain of 1.5 on straight-alpha samples.
  struct Case {
    int col;
    Rgba want;
  } cases[] = {{0, {255, 255, 255, 255}},  // 1.5 saturates
               {1, {192, 192, 192, 255}},  // 0.502 x 1.5
               {2, {81, 81, 81, 255}},     // 0.3189
               {3, {255, 255, 255, 255}},  // 1.0728 saturates
               {4, {28, 28, 28, 255}},     // 0.1083
               {5, {0, 0, 0, 255}},          // transparent stays transparent over black
               {6, {128, 128, 128, 255}}};  // grey 1 at alpha 0.5 over black
  // Column 5 holds red with alpha 0, so black there also proves that the hidden red does not leak
  // into the result.
  for (const auto& c : cases) EXPECT_TRUE(near(env.at(c.col * 10 + 5, 5), c.want)) << c.col;
  // A tinted image is greyed first and tinted afterwards.
  EXPECT_TRUE(near(env.at(15, 25), {192, 0, 0, 255}));
}

TEST(ImageDefinitions, ScreenshotOfAFewDefinitions) {
  RenderEnv env;
  if (!env.ok()) GTEST_SKIP() << "no GL ES context";
  shaders::preload_shaders();
  // A chequered pattern of squares 4 texels wide: the two quotients add up to an even number for
  // blue and an odd one for orange. The top left square is blue.
  env.picture("images/demo/stripes.png", 16, 16, [](int x, int y) {
    return ((x / 4 + y / 4) % 2) ? Rgba{250, 180, 40, 255} : Rgba{60, 140, 230, 255};
  });
  // A disc of radius 14 (14 x 14 = 196) round texel (16, 16), with clear texels outside. The
  // outline and shadow need that transparent margin to show up.
  env.picture("images/demo/ball.png", 32, 32, [](int x, int y) {
    int dx = x - 16, dy = y - 16;
    return dx * dx + dy * dy < 196 ? Rgba{230, 60, 60, 255} : Rgba{0, 0, 0, 0};
  });
  auto o = runtime::new_object({}, scene());
  // missing.png is not among the pictures made above, so the placeholder entry also shows that an
  // absent file does not stop the rest from loading.
  o->load_def(json::array({
      {{"layer", "back"}, {"shape", "newRect"}, {"shape_params", {0, 0, 480, 320}}, {"x", 240}, {"y", 160},
       {"unit_tint", {0.93, 0.9, 0.8}}, {"idx", "bg"}},
      {{"layer", "front"}, {"image", "images/demo/stripes.png"}, {"x", 70}, {"y", 80},
       {"width", 96}, {"height", 96}, {"idx", "plain"}},
      {{"layer", "front"}, {"image", "images/demo/stripes.png"}, {"x", 190}, {"y", 80},
       {"width", 96}, {"height", 96}, {"filter", "filter.custom.grayscale"}, {"idx", "grey"}},
      {{"layer", "front"}, {"fill", {{"image", "images/demo/stripes.png"}, {"grid_x", 4}}},
       {"x", 360}, {"y", 80}, {"width", 160}, {"height", 40}, {"idx", "tiles"}},
      {{"layer", "front"}, {"image", "images/demo/ball.png"}, {"x", 80}, {"y", 230},
       {"width", 64}, {"height", 64}, {"idx", "ball"}},
      {{"layer", "front"}, {"image", "images/demo/ball.png"}, {"x", 200}, {"y", 230},
       {"width", 64}, {"height", 64}, {"path", {{"x1", 16}, {"x4", -16}}}, {"idx", "quad"}},
      {{"layer", "front"}, {"image", "images/demo/missing.png"}, {"x", 330}, {"y", 230},
       {"width", 90}, {"height", 50}, {"rotation", -8}, {"idx", "placeholder"}},
      {{"layer", "front"}, {"shape", "newCircle"}, {"shape_params", {0, 0, 24}}, {"x", 430}, {"y", 230},
       {"tint", {40, 170, 90}}, {"idx", "dot"}},
  }));
  runtime::ShadowOptions sh;
  sh.outline_size = 3;
  sh.shadow_size = 4;
  sh.shadow_offset = 4;
  // Has to come after load_def, which creates the "ball" item that is looked up here.
  ASSERT_NE(o->add_shadow_shader("ball", "items", sh), nullptr);
  // Drawing fills env.frame, which both the saved picture and the pixel checks below read.
  env.draw({0, 0, 0, 1});
  ASSERT_TRUE(env.frame);
  auto file = testenv::output_dir() / "image_definitions.png";
  ASSERT_TRUE(engine::render::save_picture(*env.frame, file));
  EXPECT_TRUE(std::filesystem::exists(file));
  // The grey copy of the stripes has equal channels where the plain one is coloured.
  Rgba plain = env.at(70 - 44, 80 - 44), grey = env.at(190 - 44, 80 - 44);
  EXPECT_NE(plain.r, plain.b);
  EXPECT_EQ(grey.r, grey.g);
  EXPECT_EQ(grey.g, grey.b);
  // The outline shows white just outside the ball's edge.
  EXPECT_TRUE(near(env.at(80, 230 - 28), {255, 255, 255, 255}, 40));
}
