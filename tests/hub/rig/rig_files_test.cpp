// The shoppers' skeleton and animation files of the resource folder, read as the character view
// reads them (scale 0.25, one animation file at a time), against the catalogue's own tables; and a
// sheet of every kind and view for a person to check the layout by eye.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "engine/app/window.h"
#include "engine/display/display_object.h"
#include "engine/display/image.h"
#include "engine/display/shapes.h"
#include "engine/display/stage.h"
#include "engine/display/text.h"
#include "engine/files/files.h"
#include "engine/render/capture.h"
#include "engine/render/stage_renderer.h"
#include "engine/skeleton/animation.h"
#include "engine/skeleton/animation_state.h"
#include "engine/skeleton/skeleton.h"
#include "engine/skeleton/skeleton_json.h"
#include "hub/lib_shoppers.h"
#include "runtime/sounds.h"
#include "support/test_env.h"

namespace sk = engine::skeleton;
namespace shop = hub::lib_shoppers;
namespace files = engine::files;

namespace {

// One shopper kind seen from one side; the pair selects a skeleton file and, with a name, an
// animation file.
struct KindView {
  const char* kind;
  const char* view;
};
constexpr KindView kKindViews[] = {{"boy", "front"},  {"boy", "side"},  {"boy", "back"},
                                   {"girl", "front"}, {"girl", "side"}, {"girl", "back"}};

std::string where(const KindView& kv) { return std::string(kv.kind) + " " + kv.view; }

// Reports a failed read with EXPECT, because ASSERT needs a function returning void, and then
// hands back null. Each caller therefore asserts the pointer before using it.
std::shared_ptr<sk::SkeletonData> read_skeleton(const KindView& kv) {
  auto r = sk::SkeletonJson(0.25).read_resource(shop::skeleton_path(kv.kind, kv.view));
  EXPECT_TRUE(r) << where(kv) << ": " << r.error;
  return r.value;
}

// Every animation the catalogue names for a view, with its loop flag.
std::map<std::string, bool> catalogue_animations(std::string_view view) {
  // The same animation can be listed under several actions, moods or carries; the map keeps it
  // once, with the loop flag of the last entry met. An unknown view gives an empty map, which the
  // caller rejects.
  std::map<std::string, bool> out;
  auto v = shop::shopper_animations.find(view);
  if (v == shop::shopper_animations.end()) return out;
  for (const auto& [action, moods] : v->second)
    for (const auto& [mood, carries] : moods)
      for (const auto& [carry, list] : carries)
        for (const auto& entry : list) out[entry.name] = entry.loop;
  return out;
}

// Failures come back in the result, not as a test failure, so the caller can add which kind, view
// and animation it was reading. A path that cannot be resolved and a file that cannot be read give
// the same message.
sk::ReadResult<const sk::Animation> read_animation(sk::SkeletonData& data, const KindView& kv,
                                                   const std::string& name) {
  auto path = files::path_in(files::Base::Resource, shop::animation_file(kv.kind, kv.view, name));
  auto doc = path ? files::read_json(*path) : std::nullopt;
  if (!doc) return {nullptr, "cannot read " + shop::animation_file(kv.kind, kv.view, name)};
  // The scale has to equal the one in read_skeleton, or the keyed movements would not fit the size
  // of the bones.
  return sk::SkeletonJson(0.25).read_animation(data, name, *doc);
}

// The outfit a shopper of that kind wears: body skin, eyes, top and bottom, as one skin.
std::shared_ptr<sk::Skin> outfit(const sk::SkeletonData& data) {
  // A part that is missing is passed over without a word here; the comparison of shown slots in
  // the first test is what notices the gap.
  auto skin = std::make_shared<sk::Skin>("character_skin");
  for (const char* part : {"c_01", "eyes_01", "top_01", "bottom_01"})
    if (auto s = data.find_skin(part)) skin->add_all(*s);
  return skin;
}

// Tells whether a looping timeline closes without a jump. An empty one counts as closed, and
// testing that first keeps front() and back() off an empty list. The comparison is exact, with no
// tolerance.
template <class Keys>
bool ends_on_first(const Keys& keys) {
  return keys.empty() || (keys.front().x == keys.back().x && keys.front().y == keys.back().y);
}

}  // namespace

TEST(ShopperRigFiles, SkeletonsHoldTheSkinsAndTheGoodsSlotsEmpty) {
  testenv::Fresh env;
  std::set<std::string> goods_slots;
  for (const auto& [carry, row] : shop::baskets_def) {
    goods_slots.insert(row.slot);
    if (row.slot_floor) goods_slots.insert(*row.slot_floor);
  }
  // Pins the names the catalogue uses, because the next test writes the same three slots out by
  // hand. A new goods slot in the catalogue fails here and has to be added there too.
  ASSERT_EQ(goods_slots, (std::set<std::string>{"basket_fill_01", "basket_floor_fill",
                                                "trolley_fill"}));
  for (const auto& kv : kKindViews) {
    auto data = read_skeleton(kv);
    ASSERT_TRUE(data);
    const std::string at = where(kv);
    std::vector<std::string> skins = {"default"};
    // The boys have six bodies, c_01 to c_06, and the girls five.
    for (int i = 1; i <= (std::string(kv.kind) == "boy" ? 6 : 5); ++i)
      skins.push_back("c_0" + std::to_string(i));
    for (const auto* table : {&shop::eyes_def, &shop::tops_def, &shop::bottoms_def})
      for (const auto& o : *table) skins.push_back(o.skin);
    // The thief's top and bottom are not taken from the option tables, so they are added by name,
    // and they are expected in the girls' files as well.
    skins.insert(skins.end(), {shop::kThiefTop, shop::kThiefBottom});
    for (const auto& s : skins) EXPECT_TRUE(data->find_skin(s)) << at << ": skin " << s;

    // The goods slots start empty, so a new skin empties them; the default skin holds every
    // filling on the slots the catalogue puts it on.
    for (const auto& [carry, row] : shop::baskets_def) {
      // A carry can use a second slot for standing on the floor; its goods must then exist on both
      // slots.
      std::vector<std::string> slots = {row.slot};
      if (row.slot_floor) slots.push_back(*row.slot_floor);
      for (const auto& slot : slots) {
        int i = data->find_slot(slot);
        // Has to stop the test, not just report: the index is used as a subscript in the next
        // line.
        ASSERT_GE(i, 0) << at << ": slot " << slot;
        EXPECT_EQ(data->slots()[i].attachment, "") << at << ": " << slot;
        for (const auto& filling : row.goods)
          EXPECT_TRUE(data->default_skin()->get(i, filling)) << at << ": " << slot << " " << filling;
      }
    }

    // Dressed as the view dresses a shopper, every body slot shows a part in its setup pose;
    // the carry and goods slots stay empty (the animations and the rig fill them).
    sk::Skeleton s(data);
    // The skin goes on before the setup pose, so that the pose finds the body parts in it.
    s.set_skin(outfit(*data));
    s.set_to_setup_pose();
    std::set<std::string> shown;
    for (const auto& slot : s.slots())
      if (slot.attachment) shown.insert(slot.data->name);
    std::set<std::string> body = {"hair_back", "arm_upper_l", "arm_lower_l", "hand_l", "leg_l",
                                  "shoe_l",    "leg_r",       "shoe_r",      "pelvis", "torso",
                                  "neck",      "head",        "arm_upper_r", "arm_lower_r",
                                  "hand_r"};
    // Seen from behind there is no face or fringe, so the back view shows 15 slots and the others
    // 18. The sets must be equal: a part too many fails just like a missing one.
    if (std::string(kv.view) != "back") body.insert({"eyes", "mouth", "hair_front"});
    EXPECT_EQ(shown, body) << at;
  }
}

TEST(ShopperRigFiles, EveryCatalogueAnimationReadsAndKeepsTheRigsRules) {
  testenv::Fresh env;
  // An event of an animation is the name of a voice group to play, so every event name has to be a
  // key of this table.
  const auto voices = runtime::sounds::build_voice_groups();
  for (const auto& kv : kKindViews) {
    auto data = read_skeleton(kv);
    ASSERT_TRUE(data);
    const auto names = catalogue_animations(kv.view);
    ASSERT_FALSE(names.empty()) << kv.view;
    // Timelines refer to slots by index, and the index belongs to this skeleton, so the set is
    // built anew for each file.
    std::set<int> goods;
    for (const char* slot : {"basket_fill_01", "basket_floor_fill", "trolley_fill"})
      goods.insert(data->find_slot(slot));
    for (const auto& e : data->events())
      EXPECT_TRUE(voices.count(e.name)) << where(kv) << ": declared event " << e.name;

    for (const auto& [name, loop] : names) {
      const std::string at = where(kv) + " " + name;
      auto r = read_animation(*data, kv, name);
      ASSERT_TRUE(r) << at << ": " << r.error;
      const sk::Animation& a = *r.value;
      EXPECT_GT(a.duration(), 0) << at;
      // The rig fills the goods slots itself. A timeline on one of them would change or hide the
      // filling while the animation plays, so none of the three kinds that alter how a slot looks
      // may name one.
      for (const auto& tl : a.attachment) EXPECT_FALSE(goods.count(tl.slot)) << at;
      for (const auto& tl : a.color) EXPECT_FALSE(goods.count(tl.slot)) << at;
      for (const auto& tl : a.alpha) EXPECT_FALSE(goods.count(tl.slot)) << at;
      for (const auto& e : a.events) EXPECT_TRUE(voices.count(e.name)) << at << ": " << e.name;
      // An animation played once may end in any pose; the rest of the loop body holds only for
      // those that repeat.
      if (!loop) continue;
      for (const auto& tl : a.rotate) EXPECT_TRUE(ends_on_first(tl.keys)) << at;
      for (const auto& tl : a.translate) EXPECT_TRUE(ends_on_first(tl.keys)) << at;
      for (const auto& tl : a.scale) EXPECT_TRUE(ends_on_first(tl.keys)) << at;
      for (const auto& tl : a.attachment)
        EXPECT_EQ(tl.frames.front().name, tl.frames.back().name) << at;
    }
  }
}

TEST(ShopperRigFiles, RigSheetShowsEveryShopperInEveryViewAndEveryCarry) {
  testenv::Fresh env;
  engine::app::WindowDef def;
  def.headless = true;
  def.width = 960;
  def.height = 640;
  auto window = engine::app::Window::open(def);
  if (!window) GTEST_SKIP() << "no GL context here";
  auto renderer = std::make_unique<engine::render::Renderer>(window->gl_major());
  auto stage = std::make_unique<engine::render::StageRenderer>(*renderer);
  engine::render::install_display_providers();

  // The stage measures 480 by 320 units and the window twice that in pixels. The floor goes in
  // first, so that the figures are drawn over it.
  auto bg = std::make_shared<engine::Rectangle>(480, 320);
  bg->set_position(240, 160);
  bg->set_fill_color(0.93, 0.91, 0.85);
  engine::stage().scenes_layer().insert(bg);

  // One column per shopper (the five boys, the thief, the five girls), one row per view, each
  // in its own outfit; a last row carries the hand basket, the floor basket and the trolley,
  // each loaded with goods.
  struct Figure {
    const char* kind;
    const char* view;
    const char* animation;
    int body, eyes, top, bottom;
    const char* goods;  // slot, filled with the body's goods number
    double x, y, scale;
  };
  std::vector<Figure> figures;
  const char* kRowAnim[] = {"idle_01", "idle", "b_idle"};
  const char* kViews[] = {"front", "side", "back"};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 11; ++col) {
      // Columns 0 to 5 are the boys' bodies 1 to 6, the last being the thief; columns 6 to 10 are
      // the girls' bodies 1 to 5, so column 8 is girl 3.
      const bool boy = col < 6;
      const int body = boy ? col + 1 : col - 5;
      const bool thief = boy && body == 6;
      // The remainders mix the clothes so that neighbours differ. Row 1, column 7 is girl 2 from
      // the side with eyes 4, top 3 and bottom 4, at x 22 + 7 * 43.6 = 327.2 and y 78 + 74 = 152.
      // The thief keeps his top 6 and bottom 1 in every row, and only the back row carries a
      // basket.
      figures.push_back({boy ? "boy" : "girl", kViews[row], kRowAnim[row], body, 1 + col % 4,
                         thief ? 6 : 1 + col % 5, thief ? 1 : 1 + (col + row) % 5,
                         row == 2 ? "basket_fill_01" : nullptr, 22.0 + col * 43.6,
                         78.0 + row * 74, 0.32});
    }
  const Figure carries[] = {
      {"boy", "front", "b_idle_normal_01", 1, 1, 1, 1, "basket_fill_01", 30, 312, 0.36},
      {"girl", "front", "i_idle_01", 2, 2, 2, 3, "basket_floor_fill", 90, 312, 0.36},
      {"boy", "front", "t_idle_01", 3, 3, 3, 4, "trolley_fill", 140, 312, 0.36},
      {"girl", "side", "t_walk", 4, 4, 4, 5, "trolley_fill", 225, 312, 0.36},
      {"boy", "back", "t_idle", 5, 2, 5, 2, "trolley_fill", 305, 312, 0.36},
      {"girl", "side", "b_walk", 5, 1, 1, 4, "basket_fill_01", 390, 312, 0.36},
      {"boy", "side", "r_run_01", 6, 3, 6, 1, nullptr, 440, 312, 0.36},
  };
  figures.insert(figures.end(), std::begin(carries), std::end(carries));

  // Owns the skeletons until the frame is drawn; the loop's own pointer would end with each turn.
  std::vector<std::unique_ptr<sk::Skeleton>> keep;
  int filling = 0;
  for (const auto& f : figures) {
    KindView kv{f.kind, f.view};
    auto data = read_skeleton(kv);
    ASSERT_TRUE(data);
    auto anim = read_animation(*data, kv, f.animation);
    ASSERT_TRUE(anim) << f.animation << ": " << anim.error;
    auto s = std::make_unique<sk::Skeleton>(data);
    // Turns an attachment's name into the image file of that name in the attachment folder. It is
    // set before the skin and the pose, so it is in place when parts are first attached.
    s->set_image_callback([](const std::string& name, double w, double h) {
      return std::make_shared<engine::Image>(shop::kAttachmentFolder + name + ".png", w, h);
    });
    // The same mixing as outfit(), but with the numbers of this figure instead of 01 for each
    // part.
    auto skin = std::make_shared<sk::Skin>("character_skin");
    const std::string parts[] = {"c_0" + std::to_string(f.body), "eyes_0" + std::to_string(f.eyes),
                                 "top_0" + std::to_string(f.top),
                                 "bottom_0" + std::to_string(f.bottom)};
    for (const auto& part : parts)
      if (auto found = data->find_skin(part)) skin->add_all(*found);
    s->set_skin(skin);
    s->set_to_setup_pose();
    sk::AnimationState state(data);
    state.set_animation(0, anim.value, true);
    // Moves 0.2 s into the animation, so the sheet shows a pose from its course and not its first
    // frame.
    state.update(0.2);
    state.apply(*s);
    // Has to come after the setup pose, which leaves the goods slots empty. Both basket slots
    // share one set of fillings and the trolley has its own. The running count goes through 1 to 7
    // and starts over: the eighth loaded figure gets 1 again.
    if (f.goods) {
      const std::string prefix = std::string(f.goods) == "trolley_fill" ? "trolley_fill_0"
                                                                         : "basket_fill_0";
      EXPECT_TRUE(s->set_attachment(f.goods, prefix + std::to_string(1 + filling++ % 7)));
    }
    // Comes after the pose and the filling are settled: the bones' places are worked out first,
    // and the images are then laid out from them.
    s->update_world_transform();
    s->redraw();
    s->group()->set_position(f.x, f.y);
    s->group()->set_scale(f.scale, f.scale);
    engine::stage().scenes_layer().insert(s->group());
    keep.push_back(std::move(s));
  }

  engine::stage().set_window_size(960, 640);
  renderer->begin_frame(engine::render::StageRenderer::viewport_of(engine::screen()),
                        {0, 0, 0, 1});
  stage->draw_stage();
  renderer->end_frame();
  // Read back at the window's full size, once the frame has ended.
  auto px = renderer->read_pixels(0, 0, 960, 640);
  ASSERT_TRUE(px);
  // The picture is not compared with a stored one; the test asks only that it could be drawn and
  // saved, and leaves the layout to the eye.
  EXPECT_TRUE(engine::render::save_picture(*px, testenv::output_dir() / "rig_sheet.png"));
  // Taken down in reverse order of making: the figures first, then the stage renderer, which was
  // built on the renderer, then the renderer itself. The window with its GL context outlives them,
  // until the end of the test.
  keep.clear();
  stage.reset();
  renderer.reset();
}
