// The house-ad creative view: bands, items and their placing, touch roles, the back key, the
// fallback close, effects and display properties, the pulse, and the rating widget; with the
// sample creative drawn into pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/app/headless.h"
#include "engine/app/window.h"
#include "engine/core/engine.h"
#include "engine/device/device.h"
#include "engine/display/display.h"
#include "engine/input/input.h"
#include "engine/render/capture.h"
#include "engine/render/renderer.h"
#include "engine/render/stage_renderer.h"
#include "engine/net/net.h"
#include "lib_ads/lib_ads_host.h"
#include "lib_ads/lib_ads_mivoka.h"
#include "lib_ads/xp_interstitial.h"
#include "lib_ads/xp_creative_view.h"
#include "lib_ads/xp_rating_widget.h"
#include "runtime/globals.h"
#include "runtime/settings.h"
#include "shell/parental_gate.h"
#include "support/http_fixture.h"
#include "support/screenshot.h"
#include "support/test_env.h"

namespace {

using lib_ads::json;
using lib_ads::XpBand;
using lib_ads::XpCreativeView;

const std::filesystem::path kFixtures = std::filesystem::path(MIVOKA_SOURCE_DIR) / "tests/fixtures/house_ads";

// A name with no file behind it leaves the stream unreadable and the parse throws, so a wrong
// fixture name stops the test here instead of giving an empty creative.
json fixture(const std::string& name) {
  std::ifstream in(kFixtures / name);
  return json::parse(in);
}

// A headless screen of w x h pixels with the sample images in the cache folder.
struct XpEnv : testenv::Fresh {
  engine::app::Headless h;
  std::vector<bool> closes;  // on_close's argument, call by call
  double w, ht;

  // The parental gate is off unless asked for, so a tap on an action item acts at once. A width of
  // 570 gives a visible area wider than the default 480, which the placing tests use.
  explicit XpEnv(double width = 480, double height = 320, bool gate = false)
      : h(width, height), w(width), ht(height) {
    // One test puts its own device function into the host. The old one is kept here and put back
    // by the destructor, or later tests would run as a simulator.
    saved_device = lib_ads::host().device;
    runtime::reset_globals();
    runtime::settings::Environment e;
    e.targetPlatform = "play";
    e.debug = true;
    auto& cfg = runtime::globals().mivoka_settings;
    // cfg is a reference to the global settings, so the keys set after the build are what the
    // library reads. They have to follow the build, because the assignment replaces the whole
    // object.
    cfg = runtime::settings::build(e);
    cfg["debug"] = true;
    cfg["orientation"] = "landscape";
    cfg["parental_gate"] = gate;
    // The view draws its images from this cache folder, so they must be there before a view is
    // made. copy_file throws when the target exists, so the documents folder has to start without
    // them.
    std::filesystem::create_directories(docs / "xpcache");
    for (auto& f : std::filesystem::directory_iterator(kFixtures))
      if (f.path().extension() == ".png")
        std::filesystem::copy_file(f.path(), docs / "xpcache" / f.path().filename());
  }
  ~XpEnv() {
    lib_ads::host().device = saved_device;
    runtime::reset_globals();
  }
  std::function<lib_ads::DeviceInfo()> saved_device;

  // Reads the file again on each call, so a test may change its copy, as the URL test does,
  // without touching the others.
  static json creative() { return fixture("creative_ok.json")["assets"]; }

  // Gives null when the library makes no view, because casting a null pointer yields null. The
  // close callback writes into this XpEnv, which therefore has to outlive the view; the tests
  // declare env first for that reason.
  std::shared_ptr<XpCreativeView> view(const json& layout, json assets = creative()) {
    lib_ads::XpCreativeParams p;
    p.assets_data = std::move(assets);
    p.template_data = {{"version", 1}, {"layout", layout}};
    p.on_close = [this](bool clicked) { closes.push_back(clicked); };
    return std::dynamic_pointer_cast<XpCreativeView>(lib_ads::new_xp_creative_view(p));
  }
  // The fixture is the complete template data here, version and layout included, while view()
  // wraps a bare layout itself.
  std::shared_ptr<XpCreativeView> view_of_template(const std::string& file) {
    lib_ads::XpCreativeParams p;
    p.assets_data = creative();
    p.template_data = fixture(file);
    p.on_close = [this](bool clicked) { closes.push_back(clicked); };
    return std::dynamic_pointer_cast<XpCreativeView>(lib_ads::new_xp_creative_view(p));
  }
  // The tap goes to a screen position and not to the object, so a test that uses it also checks
  // that the input reaches the item through whatever lies there.
  void tap(const engine::DisplayObject& o) {
    auto c = engine::app::Headless::centre_of(o);
    h.tap(c.x, c.y);
  }

  // A black backdrop of the visible screen under the view, as the loader puts it.
  void backdrop(XpCreativeView& v) {
    // The new rectangle lands above what is already on the stage, hence the to_front() at the end.
    // It takes the view's W and H, so the side areas of a wide screen are black as well.
    const auto& sc = engine::screen();
    auto bd = engine::display::new_rect(nullptr, sc.centre_x, sc.centre_y, v.W, v.H);
    bd->set_fill_color(0, 0, 0);
    v.to_front();
  }

  // The screen into the tests' output folder (skipped where no GL context can be made).
  void screenshot(const std::string& name) {
    testenv::save_screenshot(name, static_cast<int>(w), static_cast<int>(ht));
  }
};

// Bounds of an object in the view's coordinates (the view stands at the content centre).
engine::Bounds in_view(const engine::DisplayObject& o) {
  // Only the origin moves; width and height stay. An object 100 wide, centred on the content,
  // starts at centre_x - 50 and comes out as -50, the form the expected numbers below are written
  // in.
  auto b = o.content_bounds();
  const auto& sc = engine::screen();
  return engine::Bounds::of(b.x_min - sc.centre_x, b.y_min - sc.centre_y, b.width(), b.height());
}

// Keys in extra are merged last, so they replace the defaults of the same name, w and h included.
json image(const std::string& asset, double w, double h, json extra = json::object()) {
  json it = {{"type", "image"}, {"asset", asset}, {"w", w}, {"h", h}};
  it.update(extra);
  return it;
}

}  // namespace

// The view's origin is its centre, so the area runs from -240 to 240 and from -160 to 160.
// Portrait layouts cut it along y by each block's h, landscape ones along x by each block's w.
TEST(XpBands, BlocksWalkedInOrder) {
  const double W = 480, H = 320;
  struct Case {
    const char* what;
    json layout;
    std::vector<XpBand> bands;
  };
  // Traced for the first row: h 60 gives -160 to -100, h 0 gives the rest, -100 to 160, and the
  // third block gets no band. The text "abc" acts like 0. In the row with 200 and 300, the second
  // band would run from 40 to 340 and is cut at 160.
  const std::vector<Case> cases = {
      {"portrait 60, 0, 50: the 0 takes the rest and ends the walk",
       {{"type", "portrait"}, {"blocks", {{{"h", 60}}, {{"h", 0}}, {{"h", 50}}}}},
       {{-240, 240, -160, -100}, {-240, 240, -100, 160}}},
      {"portrait is the default; sizes may be numeric text",
       {{"blocks", {{{"h", "60"}}, {{"h", "abc"}}}}},
       {{-240, 240, -160, -100}, {-240, 240, -100, 160}}},
      {"landscape 100 then a block without w",
       {{"type", "landscape"}, {"blocks", {{{"w", 100}}, json::object(), {{"w", 50}}}}},
       {{-240, -140, -160, 160}, {-140, 240, -160, 160}}},
      {"a block taller than the rest is cut at the edge and ends the walk",
       {{"type", "portrait"}, {"blocks", {{{"h", 200}}, {{"h", 300}}, {{"h", 10}}}}},
       {{-240, 240, -160, 40}, {-240, 240, 40, 160}}},
      {"blocks that fill the extent exactly end the walk",
       {{"type", "landscape"}, {"blocks", {{{"w", 480}}, {{"w", 10}}}}},
       {{-240, 240, -160, 160}}},
      {"no blocks: one band", {{"type", "landscape"}}, {{-240, 240, -160, 160}}},
      {"another type: no bands", {{"type", "diagonal"}, {"blocks", {{{"h", 60}}}}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto got = lib_ads::xp_bands(c.layout, W, H);
    // The count has to match before the loop, which indexes both lists by the size of one.
    ASSERT_EQ(got.size(), c.bands.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_DOUBLE_EQ(got[i].x_min, c.bands[i].x_min) << i;
      EXPECT_DOUBLE_EQ(got[i].x_max, c.bands[i].x_max) << i;
      EXPECT_DOUBLE_EQ(got[i].y_min, c.bands[i].y_min) << i;
      EXPECT_DOUBLE_EQ(got[i].y_max, c.bands[i].y_max) << i;
    }
  }
  // At most 32 blocks are read.
  json many = json::array();
  // Forty blocks of 1 fill only 40 of the 320 units, so space cannot be what ends the walk; the
  // limit on the count does.
  for (int i = 0; i < 40; ++i) many.push_back({{"h", 1}});
  EXPECT_EQ(lib_ads::xp_bands({{"blocks", many}}, W, H).size(), 32u);
}

// Layout and assets are taken away in turn, and each lack alone gives null. An empty layout object
// is enough for a view, but assets holding nothing except a URL are not.
TEST(XpCreativeView, NoViewWithoutLayoutOrAssets) {
  XpEnv env;
  lib_ads::XpCreativeParams p;
  p.assets_data = XpEnv::creative();
  p.template_data = {{"version", 1}};
  EXPECT_EQ(lib_ads::new_xp_creative_view(p), nullptr);
  p.template_data = {{"version", 1}, {"layout", json::object()}};
  p.assets_data = {{"url", "https://play.example/x"}};
  EXPECT_EQ(lib_ads::new_xp_creative_view(p), nullptr);
  p.assets_data = XpEnv::creative();
  auto v = lib_ads::new_xp_creative_view(p);
  ASSERT_NE(v, nullptr);
  // The view measures two units more than the 480 x 320 screen each way.
  EXPECT_DOUBLE_EQ(v->width(), 482);
  EXPECT_DOUBLE_EQ(v->height(), 322);
}

TEST(XpCreativeView, ItemsPlacedByTheirRules) {
  // A letterboxed screen: W 570, H 320.
  XpEnv env(570, 320);
  json items = json::object();
  items["a_relative"] = image("icon", 100, 50, {{"z", 1}, {"position", "relative"}});
  // Block 2 starts at x = -85, so a width of 100 ends at 15; the top is -160 and a height of 50
  // ends at -110.
  items["b_left_top"] = image("icon", 100, 50, {{"z", 2}, {"position", "relative"}, {"block", 2}, {"left", 1}, {"top", 1}});
  // Block 1 ends at x = -85 and the area at y = 160, so the image covers -185 to -85 and 110 to
  // 160.
  items["c_right_bottom"] = image("icon", 100, 50, {{"z", 3}, {"position", "relative"}, {"block", 1}, {"right", 1}, {"bottom", 1}});
  // In its group the item spans x from 5 - 10 = -5 to 15 and y from -4 to 16. Its "relative" and
  // "right" are ignored because it belongs to a group.
  items["d_in_group"] = image("icon", 20, 20, {{"z", 4}, {"group", "g"}, {"group_x", 30}, {"group_y", 40}, {"x", 5}, {"y", 6}, {"position", "relative"}, {"right", 1}});
  // Without an align_y the group's content is centred in y: 20 high, it ends at -10 to 10. In x,
  // align_x 0 leaves all the free space on the right.
  items["e_control"] = {{"z", 5}, {"type", "control"}, {"object", "groups"}, {"object_id", "g"}, {"position", "relative"}, {"block", 2}, {"align_x", 0}, {"align_mode", "space"}};
  // Centred at 270, a width of 100 reaches 320, 35 past the edge at 285, so it moves left to 185.
  // In y it starts at -195 and moves down to -160.
  items["f_overhang"] = image("icon", 100, 50, {{"z", 6}, {"x", 270}, {"y", -170}, {"fix_coords", 1}});
  // anchor_y 7 is held to 1, so y is the lower edge: 10 - 5 = 5, and the top is -35. With anchor_x
  // 0, x is the left edge: 10 + 5 = 15.
  items["g_offset_anchor"] = image("icon", 40, 40, {{"z", 7}, {"x", 10}, {"y", 10}, {"anchor_x", 0}, {"anchor_y", 7}, {"offset_x", 5}, {"offset_y", -5}});
  // Block 1 has its centre at x = -185, giving -215 to -155. In y the centre lies a quarter of the
  // way down, -160 + 0.25 * 320 = -80, giving -110 to -50.
  items["h_block_align"] = image("icon", 60, 60, {{"z", 8}, {"position", "relative"}, {"block", 1}, {"block_align", 1}, {"align_y", 0.25}});
  // On a width of 570 these blocks give two bands, -285 to -85 and -85 to 285. The expected
  // positions below are computed from these edges.
  json layout = {{"type", "landscape"}, {"blocks", {{{"w", 200}}, {{"w", 0}}}}, {"items", items}};
  auto v = env.view(layout);
  ASSERT_TRUE(v);
  ASSERT_DOUBLE_EQ(v->W, 570);
  ASSERT_DOUBLE_EQ(v->H, 320);

  struct Want {
    const char* index;
    const char* what;
    double x_min, y_min, x_max, y_max;
  };
  const std::vector<Want> wants = {
      {"1", "relative without block: centred on the view", -50, -25, 50, 25},
      {"2", "left, top of block 2", -85, -160, 15, -110},
      {"3", "right, bottom of block 1", -185, 110, -85, 160},
      // The group's item stays fixed in the group; the control then moves the group so that its
      // content's left edge is at block 2's left edge and its free space is split in y.
      {"4", "group item fixed, its group aligned by the control", -85, -10, -65, 10},
      {"6", "fix_coords moves the overhang back inside", 185, -160, 285, -110},
      {"7", "anchor held to 0..1, then the offset", 15, -35, 55, 5},
      {"8", "block_align: content centred in the band at align_y", -215, -110, -155, -50},
  };
  for (const auto& w : wants) {
    SCOPED_TRACE(w.what);
    // Items are found by their place in z order, counted from 1 and given as text. The control
    // uses up number 5 although it makes no item, so the image after it is "6".
    auto o = v->item(w.index);
    ASSERT_TRUE(o);
    auto b = in_view(*o);
    EXPECT_NEAR(b.x_min, w.x_min, 1e-9);
    EXPECT_NEAR(b.y_min, w.y_min, 1e-9);
    EXPECT_NEAR(b.x_max, w.x_max, 1e-9);
    EXPECT_NEAR(b.y_max, w.y_max, 1e-9);
  }
  // Controls are not registered again; layers are made in order, named ones on top.
  EXPECT_FALSE(v->item("5"));
  // At its given x of 30 the group's content begins at 30 - 5 = 25. Reaching block 2's left edge
  // at -85 takes a move of -110.
  EXPECT_NEAR(v->group("g")->x(), 30 - 110, 1e-9);
  EXPECT_EQ(v->layer("main")->index(), v->layer("back")->index() + 1);
  EXPECT_EQ(v->layer("front")->index(), v->layer("main")->index() + 1);
}

// Two numberings meet here. item() counts places after sorting by z, while an object's name
// carries its place in the list as written.
TEST(XpCreativeView, OrderLayersAndSkippedItems) {
  XpEnv env;
  // The z of "2" is text and still sorts as a number, between the missing image at 1 and the icon
  // at 3.
  json items = json::array({
      image("icon", 10, 10, {{"z", 3}, {"layer", "top"}, {"layer_x", 7}}),
      image("missing_asset", 10, 10, {{"z", 1}}),
      image("title", 10, 10, {{"z", "2"}, {"layer", "top"}, {"layer_x", 9}}),
      {{"type", "control"}, {"object", "items"}, {"object_id", 99}, {"z", 4}},
      {{"type", "control"}, {"object", "files"}, {"object_id", 1}, {"z", 4}},
      {{"type", "video"}, {"z", 0}},
      {{"type", "rect"}, {"z", 5}, {"w", 1e9}, {"h", -4}, {"color", {2, -1, 0.5}}},
      {{"type", "rect"}, {"z", 5}, {"w", 30}, {"h", 20}, {"color", "red"}},
  });
  auto v = env.view({{"items", items}});
  ASSERT_TRUE(v);
  // Sorted by z, stable: video (0), missing (1), title (2), icon (3), controls (4), rects (5).
  EXPECT_FALSE(v->item("1")) << "the unknown type makes nothing";
  EXPECT_FALSE(v->item("2")) << "an asset the creative lacks is skipped";
  ASSERT_TRUE(v->item("3"));
  EXPECT_EQ(v->item("3")->name, "xp_item_3");  // the title, third in the list
  ASSERT_TRUE(v->item("4"));
  // The icon is first in the list but fourth after sorting, so its name and its item number
  // differ.
  EXPECT_EQ(v->item("4")->name, "xp_item_1");
  // Neither control has anything to move: one names item 99, which does not exist, the other a
  // kind of object that is not known. The view is made all the same.
  EXPECT_FALSE(v->item("5"));
  EXPECT_FALSE(v->item("6"));
  // The last item of a layer sets its place; the layer was made on top of "front".
  EXPECT_DOUBLE_EQ(v->layer("top")->x(), 7);
  EXPECT_GT(v->layer("top")->index(), v->layer("front")->index());
  // Sizes out of range take the visible size; colours are held to 0..1, other shapes are white.
  auto r1 = v->item("7"), r2 = v->item("8");
  ASSERT_TRUE(r1 && r2);
  EXPECT_DOUBLE_EQ(r1->width(), 480);
  EXPECT_DOUBLE_EQ(r1->height(), 320);
  // The red of 2 comes down to 1 and the green of -1 goes up to 0; 0.5 is in range and stays.
  EXPECT_EQ(r1->fill().color, engine::Color(1, 0, 0.5));
  EXPECT_EQ(r2->fill().color, engine::Color(1, 1, 1));
  // An image whose cached file cannot be read is skipped.
  std::ofstream(env.docs / "xpcache" / "xp_icon.png") << "not a png";
  // The -hd copy has to go as well, or a readable picture of the icon would still be in the cache.
  std::filesystem::remove(env.docs / "xpcache" / "xp_icon-hd.png");
  // One unreadable image drops only itself. The second keeps its number, so an item number can be
  // looked up with nothing behind it.
  auto v2 = env.view({{"items", json::array({image("icon", 10, 10), image("play", 10, 10)})}});
  EXPECT_FALSE(v2->item("1"));
  EXPECT_TRUE(v2->item("2"));
}

// The view ignores the back key for its first 1000 ms, so the press that comes straight after
// opening does not close it. The clock is stepped to 999 and then to 1001 to pin both sides of the
// limit.
TEST(XpCreativeView, BackKeyAfterTheFirstSecond) {
  XpEnv env;
  auto v = env.view({{"items", json::object()}});
  ASSERT_TRUE(v);
  runtime::globals().KEY_EVENT_BLOCKED = false;  // as the gate leaves it when it closes
  env.h.press("back");
  EXPECT_TRUE(env.closes.empty());
  EXPECT_FALSE(v->is_destroyed());
  EXPECT_TRUE(runtime::globals().KEY_EVENT_BLOCKED) << "the view sets the flag again";
  EXPECT_TRUE(env.logged("back button not enabled"));
  env.h.advance(999);
  EXPECT_FALSE(v->back_button_enabled);
  env.h.advance(2);
  EXPECT_TRUE(v->back_button_enabled);
  // Other keys go on to the other listeners now.
  EXPECT_FALSE(v->key({"space", true}));
  EXPECT_FALSE(v->key({"q", true})) << "q closes only in the simulator";
  env.h.press("back");
  // false means closed without an action; true is passed only when a store page was opened.
  EXPECT_EQ(env.closes, std::vector<bool>{false});
  EXPECT_TRUE(v->is_destroyed());
  // Closing clears the flag the view had set, so keys work again for whatever is underneath.
  EXPECT_FALSE(runtime::globals().KEY_EVENT_BLOCKED);
  env.h.press("back");
  EXPECT_EQ(env.closes.size(), 1u) << "a closed view hears no more keys";
}

// The device function is replaced before the view is made, and ~XpEnv restores it. Only the key
// down closes; the key up returns true as well, so it reaches no other listener.
TEST(XpCreativeView, SimulatorQuitsWithQ) {
  XpEnv env;
  lib_ads::host().device = [] {
    lib_ads::DeviceInfo d;
    d.simulator = true;
    return d;
  };
  auto v = env.view({{"items", json::object()}});
  // Moves past the first second, in which the back key does not work yet.
  env.h.advance(1001);
  EXPECT_TRUE(v->key({"q", false})) << "the key up is swallowed too";
  EXPECT_TRUE(env.closes.empty());
  EXPECT_TRUE(v->key({"q", true}));
  EXPECT_EQ(env.closes, std::vector<bool>{false});
}

// A tap on an action item closes the view whether or not the address is accepted; the argument of
// on_close tells the two apart. "https:no-slashes" shows that a known scheme alone is not enough.
TEST(XpCreativeView, ActionOpensOnlyStorePages) {
  struct Case {
    json url;
    bool opened;
  };
  const std::vector<Case> cases = {
      {"https://play.example/cakeparty", true}, {"market://details?id=com.mivoka.cakeparty", true},
      {"itms-apps://apps.example/id1", true},   {"javascript:alert(1)", false},
      {"mailto:a@example.org", false},          {"https:no-slashes", false},
      {nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url.dump());
    XpEnv env;
    json assets = XpEnv::creative();
    // A null in the table stands for a creative without the url key, not for a key whose value is
    // null.
    if (c.url.is_null()) assets.erase("url");
    else assets["url"] = c.url;
    auto v = env.view({{"items", {{"play", image("play", 160, 56, {{"touch_id", "action"}})}}}}, assets);
    ASSERT_TRUE(v);
    env.tap(*v->item("1"));
    // A refused address is reported as a plain close: false, and nothing opened.
    EXPECT_EQ(env.closes, std::vector<bool>{c.opened});
    EXPECT_EQ(engine::device::opened_urls().size(), c.opened ? 1u : 0u);
    if (c.opened) {
      EXPECT_EQ(engine::device::opened_urls()[0], c.url.get<std::string>());
    }
    EXPECT_TRUE(v->is_destroyed());
  }
}

// With the gate on, a tap on the play button only opens the dialog. Closing the view and opening
// the page both wait for the success callback.
TEST(XpCreativeView, ActionAsksTheGateFirst) {
  XpEnv env(480, 320, true);
  auto v = env.view_of_template("tpl_landscape.json");
  ASSERT_TRUE(v);
  auto play = v->item("6");
  ASSERT_TRUE(play);
  env.tap(*play);
  auto gate = shell::parental_gate::open_dialog();
  ASSERT_TRUE(gate);
  // While the dialog is open the view has not reported a close, so a person who gives up has left
  // nothing half done.
  EXPECT_TRUE(env.closes.empty());
  EXPECT_TRUE(engine::device::opened_urls().empty());
  // The right sum lets the action through.
  gate->options.success_callback();
  // The test runs the dialog's callback itself instead of solving the sum, then expects the same
  // result as a tap without a gate.
  EXPECT_EQ(env.closes, std::vector<bool>{true});
  EXPECT_EQ(engine::device::opened_urls(), std::vector<std::string>{"https://play.example/cakeparty"});
}

// "block" swallows a touch and does nothing, "close" closes, and an unknown role such as "other"
// still swallows the touch.
TEST(XpCreativeView, TouchRoles) {
  XpEnv env;
  json items = {
      {"a", {{"z", 1}, {"type", "rect"}, {"w", 200}, {"h", 200}, {"touch_id", "block"}}},
      {"b", {{"z", 2}, {"type", "rect"}, {"w", 40}, {"h", 40}, {"x", 150}, {"touch_id", "close"}}},
      {"c", {{"z", 3}, {"type", "rect"}, {"w", 40}, {"h", 40}, {"x", -150}, {"touch_id", "other"}}},
  };
  auto v = env.view({{"items", items}});
  bool under = false;
  // The single = is an assignment: the listener notes that a touch got through to the stage and
  // returns true in one expression.
  engine::input().add_stage_listener([&](const engine::TouchEvent&) { return under = true; });
  env.tap(*v->item("1"));
  env.tap(*v->item("3"));
  EXPECT_FALSE(under) << "touches on touchable items are swallowed";
  EXPECT_TRUE(env.closes.empty());
  // A press takes the focus: the release acts wherever it ends.
  auto c = engine::app::Headless::centre_of(*v->item("2"));
  // The three phases share touch id 3. The press starts on the close item, and the point 10, 10
  // lies outside all three rectangles, so only the focus can bring the release back to it.
  engine::input().touch(engine::TouchPhase::Began, 3, c.x, c.y);
  engine::input().touch(engine::TouchPhase::Moved, 3, 10, 10);
  // Neither the press nor the move closes; the action waits for the release.
  EXPECT_TRUE(env.closes.empty());
  engine::input().touch(engine::TouchPhase::Ended, 3, 10, 10);
  EXPECT_EQ(env.closes, std::vector<bool>{false});
}

// A creative could hide its own close button, so the view judges the finished item and adds a
// close of its own when that one cannot be used. Each row spoils a good button in one way.
TEST(XpCreativeView, FallbackCloseWhenNoneIsUsable) {
  struct Case {
    const char* what;
    json items;
    bool fallback;
  };
  // The base button is 36 x 36 around 200, -120, well inside the 480 x 320 area, and alone it
  // counts as usable. extra then replaces single keys.
  auto close_item = [](json extra) {
    json it = image("close", 36, 36, {{"touch_id", "close"}, {"x", 200}, {"y", -120}});
    it.update(extra);
    return json{{"close", it}};
  };
  // At x = 250 the button runs from 232 to 268, but the screen ends at 240, so 8 of its 36 units
  // show. The last row has only keys that are not applied, so the button stays usable and no
  // second one appears.
  const std::vector<Case> cases = {
      {"empty layout", json::object(), true},
      {"a usable close", close_item(json::object()), false},
      {"alpha 0", close_item({{"custom_params", {{"alpha", 0}}}}), true},
      {"invisible", close_item({{"custom_params", {{"isVisible", false}}}}), true},
      {"moved away", close_item({{"custom_params", {{"x", 2000}}}}), true},
      {"mostly off the screen", close_item({{"x", 250}}), true},
      {"too small", close_item({{"w", 12}, {"h", 12}}), true},
      {"not touchable", json{{"close", image("close", 36, 36)}}, true},
      {"an unknown key does not hide it", close_item({{"custom_params", {{"isHitTestable", true}, {"width", 1}}}}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    XpEnv env;
    auto v = env.view({{"items", c.items}});
    ASSERT_TRUE(v);
    EXPECT_EQ(v->fallback_close, c.fallback);
    auto b = v->item("close_fallback");
    EXPECT_EQ(b != nullptr, c.fallback);
    // Without a fallback there is no button to measure or tap.
    if (!b) continue;
    auto box = in_view(*b);
    EXPECT_DOUBLE_EQ(box.width(), 40);
    // The button keeps 4 units from the corner: its right edge is 240 - 4 = 236 and its top -160 +
    // 4 = -156.
    EXPECT_NEAR(box.x_max, 236, 1e-9);
    EXPECT_NEAR(box.y_min, -156, 1e-9);
    // In the front layer it lies above the creative's items in "main" and "back", so they cannot
    // cover it.
    EXPECT_EQ(b->parent(), v->layer("front").get());
    env.tap(*b);
    EXPECT_EQ(env.closes, std::vector<bool>{false});
  }
}

// No item has a z, so the stable sort keeps the list order and item numbers follow the rows.
// Effects from the layout are checked first, then the display properties in custom_params, then
// the rating widget.
TEST(XpCreativeView, EffectsAndDisplayProperties) {
  XpEnv env;
  json items = json::array({
      {{"type", "rect"}, {"w", 10}, {"h", 10}, {"blur", 20}},
      {{"type", "rect"}, {"w", 10}, {"h", 10}, {"blur", "strong"}},
      {{"type", "rect"}, {"w", 10}, {"h", 10}, {"blur", 500}, {"effect", {{"name", "filter.brightness"}}}},
      {{"type", "rect"}, {"w", 10}, {"h", 10},
       {"effect", {{"name", "filter.blurGaussian"}, {"params", {{"horizontal", {{"blurSize", 9}}}, {"bad", "x"}}}}}},
      {{"type", "rect"}, {"w", 10}, {"h", 10}, {"effect", {{"name", "filter.no_such_effect"}}}},
      {{"type", "rect"}, {"w", 10}, {"h", 10},
       {"custom_params", {{"color", {0, 0, 1}}, {"alpha", 0.5}, {"rotation", 30}, {"xScale", 2}, {"anchorX", 3},
                          {"blendMode", "add"}, {"isHitTestable", true}, {"name", "renamed"}, {"fill.effect", "filter.grayscale"}}}},
      {{"type", "rating"}, {"custom_params", {{"color", {1, 0, 0}}, {"alpha", 0.25}}}, {"blur", 10}},
  });
  auto v = env.view({{"items", items}});
  ASSERT_TRUE(v);
  auto effect = [&](const char* i) { return v->item(i)->fill_effect(); };
  EXPECT_EQ(effect("1").name, "filter.blurGaussian");
  // A single blur number sets both directions of the Gaussian filter.
  EXPECT_DOUBLE_EQ(effect("1").params.at("horizontal.blurSize"), 20);
  EXPECT_DOUBLE_EQ(effect("1").params.at("vertical.blurSize"), 20);
  // Text in place of the number falls back to 64 instead of dropping the blur.
  EXPECT_DOUBLE_EQ(effect("2").params.at("vertical.blurSize"), 64) << "blur that is not a number";
  EXPECT_EQ(effect("3").name, "filter.blurGaussian") << "blur wins over effect";
  // The 500 asked for is held at 128, and the brightness effect beside it is not used.
  EXPECT_DOUBLE_EQ(effect("3").params.at("horizontal.blurSize"), 128);
  // Nested parameters are flattened into dotted names: blurSize inside horizontal becomes
  // horizontal.blurSize.
  EXPECT_DOUBLE_EQ(effect("4").params.at("horizontal.blurSize"), 9);
  EXPECT_FALSE(effect("5").active()) << "an effect the registry does not know is ignored";
  auto o = v->item("6");
  EXPECT_EQ(o->fill().color, engine::Color(0, 0, 1));
  EXPECT_DOUBLE_EQ(o->alpha(), 0.5);
  EXPECT_DOUBLE_EQ(o->rotation(), 30);
  EXPECT_DOUBLE_EQ(o->x_scale(), 2);
  // The anchor of 3 is held to 1, as the anchors in an item's own keys are.
  EXPECT_DOUBLE_EQ(o->anchor_x(), 1);
  EXPECT_EQ(o->blend_mode(), engine::BlendMode::Add);
  EXPECT_FALSE(o->is_hit_testable()) << "keys off the list are ignored";
  EXPECT_NE(o->name, "renamed");
  // "fill.effect" is not taken from custom_params, so the filter named there stays off.
  EXPECT_FALSE(o->fill_effect().active());
  // The widget has no fill: only its display properties apply.
  auto w = v->item("7");
  EXPECT_DOUBLE_EQ(w->alpha(), 0.25);
  EXPECT_FALSE(w->fill_effect().active());
}

// The pulse moves the four corners of an object's path outward and back, by a share of its size
// that depends on the screen. The 3:2 screens get 0.03 and the two close to 16:9 get 0.04,
// whichever side is longer.
TEST(XpCreativeView, PulseOfTheActionButton) {
  EXPECT_DOUBLE_EQ(lib_ads::xp_pulse_factor(480, 320), 0.03);
  EXPECT_DOUBLE_EQ(lib_ads::xp_pulse_factor(570, 320), 0.04);
  EXPECT_DOUBLE_EQ(lib_ads::xp_pulse_factor(320, 480), 0.03);
  EXPECT_DOUBLE_EQ(lib_ads::xp_pulse_factor(360, 640), 0.04);

  XpEnv env(570, 320);
  json items = json::array({image("play", 100, 50), {{"type", "rect"}, {"w", 10}, {"h", 10}}});
  // A list item's key is its position: asset "1" names the first item, which asks for the pulse.
  items[0]["animate"] = 1;
  // The animate flag is looked up under the item's asset name among the item keys. The rectangle's
  // asset "1" finds the first item's flag, so the rectangle pulses although the flag is written on
  // the image.
  items[1]["asset"] = "1";
  items[1]["type"] = "rect";
  auto v = env.view({{"items", items}});
  auto play = v->item("1"), rect = v->item("2");
  ASSERT_TRUE(play && rect);
  EXPECT_FALSE(play->corners().any()) << "the image's own asset key is \"play\": no pulse";
  // 750 ms out, 750 ms back, again: 600 ms into each.
  env.h.advance(600);
  // The full move is 4% of 10, that is 0.4. After 600 of 750 ms it has come 0.8 of the way: 0.32.
  EXPECT_NEAR(rect->corners().x1, -0.32, 0.01);
  EXPECT_NEAR(rect->corners().y2, 0.32, 0.01);
  env.h.advance(750);
  // At 1350 ms the corner is 600 ms into its way back, so 0.2 of the 0.4 is left: 0.08.
  EXPECT_NEAR(rect->corners().x3, 0.08, 0.01);
  env.h.advance(750);
  EXPECT_NEAR(rect->corners().y4, -0.32, 0.01) << "the pulse starts again";

  // Pulsing again replaces the running pulse; the image pulses by 4% of its size on W 570.
  v->animate_action_button(*play);
  v->animate_action_button(*play);
  // One entry is the rectangle's and one the image's, although the image was started twice.
  // Without the replacement two pulses would pull at the same corners.
  EXPECT_EQ(v->transitions.size(), 2u);
  env.h.advance(600);
  // The image is 100 x 50, so the full move is 4 by 2, and 0.8 of that is 3.2 by 1.6.
  EXPECT_NEAR(play->corners().x1, -3.2, 0.05);
  EXPECT_NEAR(play->corners().y1, -1.6, 0.05);
  // Groups have no corners to pulse.
  auto g = v->add_group("g", std::string("main"));
  v->animate_action_button(*g);
  EXPECT_EQ(v->transitions.size(), 2u);

  // The tweens are copied before close(), so their state can still be asked whatever closing does
  // to the map.
  std::vector<engine::Tween> running;
  for (auto& [k, t] : v->transitions) running.push_back(t);
  for (auto& t : running) EXPECT_TRUE(t.active());
  v->close();
  for (auto& t : running) EXPECT_FALSE(t.active()) << "closing cancels the pulses";
}

TEST(XpRatingWidget, StarsFromTheRating) {
  using Frames = std::array<int, 5>;
  // A star has frames 1 (empty) to 11 (full), one for each tenth. 4.26 rounds to 4.3: four full
  // stars and 1 + 3 = frame 4. 0.05 rounds up to one tenth, frame 2, and 4.96 to a full 5. Values
  // outside 0 to 5 are held to that range; text that is no number gives no stars.
  const std::vector<std::pair<json, std::optional<Frames>>> cases = {
      {4.26, Frames{11, 11, 11, 11, 4}}, {7, Frames{11, 11, 11, 11, 11}}, {-1, Frames{1, 1, 1, 1, 1}},
      {"abc", std::nullopt},             {"3", Frames{11, 11, 11, 1, 1}}, {0.05, Frames{2, 1, 1, 1, 1}},
      {4.96, Frames{11, 11, 11, 11, 11}}, {nullptr, std::nullopt},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(lib_ads::xp_star_frames(in), want) << in.dump();

  // Digits are grouped in threes from the right, and a minus sign or words after the number stay
  // in place. Of the 24 digits in the last row only the first 20 are kept.
  const std::vector<std::pair<json, std::string>> counts = {
      {1234567, "1 234 567"}, {999, "999"}, {"-12345", "-12 345"}, {"1000 users", "1 000 users"},
      {"123456789012345678901234", "12 345 678 901 234 567 890"},
  };
  for (const auto& [in, want] : counts) EXPECT_EQ(lib_ads::xp_users_text(in), want) << in.dump();
  EXPECT_EQ(lib_ads::xp_users_text(nullptr), std::nullopt);
}

TEST(XpRatingWidget, GeometryAndShowFlags) {
  XpEnv env;
  auto w = lib_ads::new_rating_widget(
      {{"rating_value", 4.26}, {"rating_show", true}, {"users_value", 1234567}, {"users_show", true}}, nullptr);
  // The stars stand 13.97 apart, a little more than their width of 13.9, so neighbours do not
  // touch.
  const double xs[] = {-89.94, -75.97, -62, -48.03, -34.06};
  for (int i = 1; i <= 5; ++i) {
    auto s = std::dynamic_pointer_cast<engine::Sprite>(w->item("star_" + std::to_string(i)));
    ASSERT_TRUE(s) << i;
    EXPECT_NEAR(s->x(), xs[i - 1], 0.005);
    EXPECT_NEAR(s->y(), -5.56, 1e-9);
    EXPECT_NEAR(s->width(), 13.9, 1e-9);
    // 4.26 again: four full stars, then frame 4 for the remaining three tenths.
    EXPECT_EQ(s->sheet_frame(), i < 5 ? 11 : 4);
  }
  auto icon = w->item("person_icon");
  ASSERT_TRUE(icon);
  EXPECT_DOUBLE_EQ(icon->x(), -21.5);
  EXPECT_DOUBLE_EQ(icon->width(), 11);
  auto count = std::dynamic_pointer_cast<engine::Text>(w->item("users"));
  ASSERT_TRUE(count);
  EXPECT_EQ(count->text(), "1 234 567");
  EXPECT_DOUBLE_EQ(count->x(), -7.5);
  EXPECT_DOUBLE_EQ(count->y(), 3);
  EXPECT_EQ(count->style().font, "open_sans_regular_64");
  EXPECT_DOUBLE_EQ(count->style().size, 15);
  EXPECT_EQ(count->fill().color, engine::Color(191 / 255.0, 191 / 255.0, 191 / 255.0));

  struct Case {
    json params;
    bool stars, users;
  };
  // Only a missing flag, false or null hides a part; 0 and "yes" both show it. The last row has
  // both flags on but no usable values: a rating that is no number and no user count, so neither
  // part is made.
  const std::vector<Case> cases = {
      {{{"rating_value", 3}, {"users_value", 5}}, false, false},
      {{{"rating_value", 3}, {"rating_show", 0}, {"users_value", 5}, {"users_show", "yes"}}, true, true},
      {{{"rating_value", 3}, {"rating_show", false}, {"users_value", 5}, {"users_show", nullptr}}, false, false},
      {{{"rating_value", "abc"}, {"rating_show", true}, {"users_show", true}}, false, false},
  };
  for (const auto& c : cases) {
    auto x = lib_ads::new_rating_widget(c.params, nullptr);
    EXPECT_EQ(x->item("star_1") != nullptr, c.stars) << c.params.dump();
    EXPECT_EQ(x->item("users") != nullptr, c.users) << c.params.dump();
  }
  // Geometry from the server is held to its ranges.
  auto big = lib_ads::new_rating_widget({{"rating_value", 1}, {"rating_show", true}, {"users_value", 1}, {"users_show", true},
                                         {"font_size", 10000}, {"stars_scale", 50}, {"item_width", -3}}, nullptr);
  // The asked size of 10000 is cut to 64, so a creative cannot make the text grow without limit.
  EXPECT_DOUBLE_EQ(std::dynamic_pointer_cast<engine::Text>(big->item("users"))->style().size, 64);
  EXPECT_DOUBLE_EQ(big->item("star_1")->width(), 100);
  EXPECT_DOUBLE_EQ(big->item("person_icon")->x(), -0.5 + 81);
}

// Each block builds its own screen and picture. The checks on items and positions run even where
// no picture can be taken.
TEST(XpCreativeView, SampleCreativePictures) {
  {
    XpEnv env(570, 320);
    auto v = env.view_of_template("tpl_landscape.json");
    ASSERT_TRUE(v);
    env.backdrop(*v);
    EXPECT_FALSE(v->fallback_close);
    for (const char* i : {"1", "2", "3", "4", "5", "6", "7"}) EXPECT_TRUE(v->item(i)) << i;
    EXPECT_EQ(v->transitions.size(), 1u) << "the play button pulses";
    // 600 ms into the pulse the play button is 0.8 of the way out, so the picture shows it
    // enlarged.
    env.h.advance(600);
    env.screenshot("xp_landscape.png");
    // Item 7 is this template's close button, hence the false.
    env.tap(*v->item("7"));
    EXPECT_EQ(env.closes, std::vector<bool>{false});
  }
  {
    XpEnv env(480, 320);
    auto v = env.view_of_template("tpl_portrait.json");
    ASSERT_TRUE(v);
    env.backdrop(*v);
    EXPECT_EQ(v->bands.size(), 2u);
    // The header fills band 1; the icon sits at the top left of band 2.
    EXPECT_NEAR(in_view(*v->item("1")).y_max, -100, 1e-9);
    // The icon stands 24 units inside band 2 both ways: -240 + 24 = -216 and -100 + 24 = -76.
    EXPECT_NEAR(in_view(*v->item("4")).x_min, -216, 1e-9);
    EXPECT_NEAR(in_view(*v->item("4")).y_min, -76, 1e-9);
    EXPECT_FALSE(v->fallback_close) << "block 3 does not exist: the close is placed on the whole area";
    env.screenshot("xp_portrait_bands.png");
  }
  {
    XpEnv env(480, 320);
    // Made first, so it lies under both widgets. This block checks no values; its result is the
    // picture, with one widget on default sizes and one on sizes from its parameters.
    auto bg = engine::display::new_rect(nullptr, 240, 160, 480, 320);
    bg->set_fill_color(0.15, 0.1, 0.08);
    auto w = lib_ads::new_rating_widget(
        {{"rating_value", 4.26}, {"rating_show", true}, {"users_value", 1234567}, {"users_show", true}}, nullptr);
    w->set_position(240, 120);
    w->set_x_scale(2);
    w->set_y_scale(2);
    auto big = lib_ads::new_rating_widget({{"rating_value", 2.5}, {"rating_show", true}, {"users_value", 999},
                                           {"users_show", true}, {"stars_scale", 1.5}, {"stars_max_x", 150},
                                           {"text_min_x", 160}, {"item_width", 300}, {"font_size", 24}},
                                          nullptr);
    big->set_position(240, 230);
    env.screenshot("xp_rating.png");
  }
  {
    XpEnv env(570, 320);
    auto v = env.view({{"items", json::object()}});
    env.backdrop(*v);
    EXPECT_TRUE(v->fallback_close);
    env.screenshot("xp_empty_layout_fallback_close.png");
  }
}

// The sample creative as the house server serves it (the fixture folder's files), loaded by the
// loader into an empty cache, shown with the view and closed by its X, then by its PLAY button.
TEST(XpCreativeView, SampleCreativeThroughTheLoader) {
  XpEnv env(570, 320);
  // XpEnv has just filled this folder. Without the removal the loader could find the images there
  // and the download would go untested.
  std::filesystem::remove_all(env.docs / "xpcache");
  std::string creative;  // declared before the server whose handler reads it, so it outlives it
  testenv::HttpFixture server;
  // Binary mode matters for the PNG files, whose bytes must reach the loader unchanged.
  auto read = [](const std::string& name) {
    std::ifstream in(kFixtures / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  creative = read("creative_ok.json");
  // Each {{HOST}} mark, 8 characters long, gives way to the test server's address, so the image
  // links in the creative lead back to this server.
  for (size_t at; (at = creative.find("{{HOST}}")) != std::string::npos;) creative.replace(at, 8, server.host());
  // One address answers three kinds of request: with tpl it returns the named template, with cn a
  // bare success, otherwise the creative. The tpl test comes last, so it decides when both are
  // present.
  server.route("/mivoka_xp.php", [&](const testenv::HttpHit& h) {
    testenv::HttpReply r{.status = 200, .body = creative, .content_type = "application/json"};
    if (h.query.count("cn")) r.body = R"({"success":true})";
    if (h.query.count("tpl"))
      r.body = json{{"success", true}, {"template", fixture(h.query.at("tpl"))}}.dump();
    return r;
  });
  for (auto& f : std::filesystem::directory_iterator(kFixtures))
    if (f.path().extension() == ".png")
      server.route("/house_ads/" + f.path().filename().string(),
                   testenv::HttpReply{.status = 200, .body = read(f.path().filename()), .content_type = "image/png"});
  auto& cfg = runtime::globals().mivoka_settings;
  cfg["network_mode"] = "http://";
  cfg["xp_server_host"] = server.host();
  std::vector<std::string> statuses;
  // Collects the loader's statuses in order. Returning false leaves the event to other listeners.
  engine::engine().events().add("MivokaAdsEvent", [&](const json& e) {
    statuses.push_back(e.value("status", ""));
    return false;
  });
  auto values = lib_ads::xp_module_values();
  values.suffix = "";
  auto loader = lib_ads::new_xp_interstitial("app1", values);
  // Loads, waits and shows, and is used twice below. A failed ASSERT inside a lambda leaves only
  // the lambda, so the test goes on and checks the view pointer itself after each call.
  auto load_and_show = [&] {
    statuses.clear();
    loader->load_creative(json());
    // The download runs over a real local connection, so the test pumps until a status arrives
    // instead of stepping the headless clock.
    testenv::pump_until([&] { return !statuses.empty(); });
    ASSERT_EQ(statuses, std::vector<std::string>{"loaded"});
    loader->show_creative();
    ASSERT_EQ(statuses.back(), "displayed");
  };

  load_and_show();
  // This pointer keeps the view object alive after it closes, which lets the test ask
  // is_destroyed() afterwards.
  auto v = std::dynamic_pointer_cast<XpCreativeView>(loader->view);
  ASSERT_TRUE(v);
  EXPECT_FALSE(v->fallback_close);
  for (const char* i : {"1", "2", "3", "6", "7"})
    EXPECT_EQ(v->item(i)->kind(), engine::DisplayKind::Image) << i;
  env.h.advance(600);
  env.screenshot("xp_loader_sample.png");
  env.tap(*v->item("7"));
  EXPECT_EQ(statuses.back(), "closed");
  EXPECT_TRUE(v->is_destroyed());
  EXPECT_FALSE(runtime::globals().KEY_EVENT_BLOCKED);

  // The images are cached now; PLAY (gate off) opens the store page: "clicked", then "closed".
  load_and_show();
  v = std::dynamic_pointer_cast<XpCreativeView>(loader->view);
  ASSERT_TRUE(v);
  // Cleared after "displayed", so the list below holds only what the tap causes.
  statuses.clear();
  env.tap(*v->item("6"));
  EXPECT_EQ(statuses, (std::vector<std::string>{"clicked", "closed"}));
  // A single entry also proves that closing by the X in the first round opened no page.
  EXPECT_EQ(engine::device::opened_urls(), std::vector<std::string>{"https://play.example/cakeparty"});
  // Waits until no request is running, because the server and the text its handler reads go away
  // at the end of this test.
  testenv::pump_until([] { return engine::net::running_count() == 0; });
}
