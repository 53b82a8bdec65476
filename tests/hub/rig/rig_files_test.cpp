// The shoppers' skeleton and animation files of the resource folder, read as the character view
// reads them (scale 0.25, one animation file at a time), against the catalogue's own tables; and a
// sheet of every kind and view for a person to check the layout by eye.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "engine/app/window.h"
#include "engine/display/display_object.h"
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

struct KindView {
  const char* kind;
  const char* view;
};
constexpr KindView kKindViews[] = {{"boy", "front"},  {"boy", "side"},  {"boy", "back"},
                                   {"girl", "front"}, {"girl", "side"}, {"girl", "back"}};

std::string where(const KindView& kv) { return std::string(kv.kind) + " " + kv.view; }

std::shared_ptr<sk::SkeletonData> read_skeleton(const KindView& kv) {
  auto r = sk::SkeletonJson(0.25).read_resource(shop::skeleton_path(kv.kind, kv.view));
  EXPECT_TRUE(r) << where(kv) << ": " << r.error;
  return r.value;
}

// Every animation the catalogue names for a view, with its loop flag.
std::map<std::string, bool> catalogue_animations(std::string_view view) {
  std::map<std::string, bool> out;
  auto v = shop::shopper_animations.find(view);
  if (v == shop::shopper_animations.end()) return out;
  for (const auto& [action, moods] : v->second)
    for (const auto& [mood, carries] : moods)
      for (const auto& [carry, list] : carries)
        for (const auto& entry : list) out[entry.name] = entry.loop;
  return out;
}

sk::ReadResult<const sk::Animation> read_animation(sk::SkeletonData& data, const KindView& kv,
                                                   const std::string& name) {
  auto path = files::path_in(files::Base::Resource, shop::animation_file(kv.kind, kv.view, name));
  auto doc = path ? files::read_json(*path) : std::nullopt;
  if (!doc) return {nullptr, "cannot read " + shop::animation_file(kv.kind, kv.view, name)};
  return sk::SkeletonJson(0.25).read_animation(data, name, *doc);
}

// The outfit a shopper of that kind wears: body skin, eyes, top and bottom, as one skin.
std::shared_ptr<sk::Skin> outfit(const sk::SkeletonData& data) {
  auto skin = std::make_shared<sk::Skin>("character_skin");
  for (const char* part : {"c_01", "eyes_01", "top_01", "bottom_01"})
    if (auto s = data.find_skin(part)) skin->add_all(*s);
  return skin;
}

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
  ASSERT_EQ(goods_slots, (std::set<std::string>{"basket_fill_01", "basket_floor_fill",
                                                "trolley_fill"}));
  for (const auto& kv : kKindViews) {
    auto data = read_skeleton(kv);
    ASSERT_TRUE(data);
    const std::string at = where(kv);
    std::vector<std::string> skins = {"default"};
    for (int i = 1; i <= (std::string(kv.kind) == "boy" ? 6 : 5); ++i)
      skins.push_back("c_0" + std::to_string(i));
    for (const auto* table : {&shop::eyes_def, &shop::tops_def, &shop::bottoms_def})
      for (const auto& o : *table) skins.push_back(o.skin);
    skins.insert(skins.end(), {shop::kThiefTop, shop::kThiefBottom});
    for (const auto& s : skins) EXPECT_TRUE(data->find_skin(s)) << at << ": skin " << s;

    // The goods slots start empty, so a new skin empties them; the default skin holds every
    // filling on the slots the catalogue puts it on.
    for (const auto& [carry, row] : shop::baskets_def) {
      std::vector<std::string> slots = {row.slot};
      if (row.slot_floor) slots.push_back(*row.slot_floor);
      for (const auto& slot : slots) {
        int i = data->find_slot(slot);
        ASSERT_GE(i, 0) << at << ": slot " << slot;
        EXPECT_EQ(data->slots()[i].attachment, "") << at << ": " << slot;
        for (const auto& filling : row.goods)
          EXPECT_TRUE(data->default_skin()->get(i, filling)) << at << ": " << slot << " " << filling;
      }
    }

    // Dressed as the view dresses a shopper, every body slot shows a part in its setup pose;
    // the carry and goods slots stay empty (the animations and the rig fill them).
    sk::Skeleton s(data);
    s.set_skin(outfit(*data));
    s.set_to_setup_pose();
    std::set<std::string> shown;
    for (const auto& slot : s.slots())
      if (slot.attachment) shown.insert(slot.data->name);
    std::set<std::string> body = {"hair_back", "arm_upper_l", "arm_lower_l", "hand_l", "leg_l",
                                  "shoe_l",    "leg_r",       "shoe_r",      "pelvis", "torso",
                                  "neck",      "head",        "arm_upper_r", "arm_lower_r",
                                  "hand_r"};
    if (std::string(kv.view) != "back") body.insert({"eyes", "mouth", "hair_front"});
    EXPECT_EQ(shown, body) << at;
  }
}

TEST(ShopperRigFiles, EveryCatalogueAnimationReadsAndKeepsTheRigsRules) {
  testenv::Fresh env;
  const auto voices = runtime::sounds::build_voice_groups();
  for (const auto& kv : kKindViews) {
    auto data = read_skeleton(kv);
    ASSERT_TRUE(data);
    const auto names = catalogue_animations(kv.view);
    ASSERT_FALSE(names.empty()) << kv.view;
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
      for (const auto& tl : a.attachment) EXPECT_FALSE(goods.count(tl.slot)) << at;
      for (const auto& tl : a.color) EXPECT_FALSE(goods.count(tl.slot)) << at;
      for (const auto& tl : a.alpha) EXPECT_FALSE(goods.count(tl.slot)) << at;
      for (const auto& e : a.events) EXPECT_TRUE(voices.count(e.name)) << at << ": " << e.name;
      if (!loop) continue;
      for (const auto& tl : a.rotate) EXPECT_TRUE(ends_on_first(tl.keys)) << at;
      for (const auto& tl : a.translate) EXPECT_TRUE(ends_on_first(tl.keys)) << at;
      for (const auto& tl : a.scale) EXPECT_TRUE(ends_on_first(tl.keys)) << at;
      for (const auto& tl : a.attachment)
        EXPECT_EQ(tl.frames.front().name, tl.frames.back().name) << at;
    }
  }
}

namespace {

// A labelled box of the attachment's size, coloured by what the part is.
std::shared_ptr<engine::DisplayObject> part_box(const std::string& image, double w, double h) {
  struct Look {
    const char* part;
    engine::Color colour;
  };
  static const Look looks[] = {
      {"eyes_closed", {0.2, 0.2, 0.3, 1}}, {"eyes", {0.95, 0.95, 1, 1}},
      {"mouth", {0.8, 0.25, 0.3, 1}},      {"hair", {0.55, 0.35, 0.2, 1}},
      {"head", {0.96, 0.8, 0.66, 1}},      {"neck", {0.92, 0.74, 0.6, 1}},
      {"hand", {0.96, 0.8, 0.66, 1}},      {"arm_lower", {0.94, 0.77, 0.63, 1}},
      {"torso", {0.85, 0.3, 0.3, 1}},      {"arm_upper", {0.78, 0.26, 0.26, 1}},
      {"pelvis", {0.3, 0.4, 0.75, 1}},     {"leg", {0.35, 0.45, 0.8, 1}},
      {"shoe", {0.2, 0.2, 0.25, 1}},       {"basket", {0.9, 0.2, 0.15, 1}},
      {"trolley", {0.65, 0.68, 0.72, 1}},
  };
  const Look* look = nullptr;
  for (const auto& l : looks)
    if (image.find(l.part) != std::string::npos) {
      look = &l;
      break;
    }
  engine::Color c = look ? look->colour : engine::Color{0.6, 0.6, 0.6, 1};
  auto g = std::make_shared<engine::Group>();
  auto box = std::make_shared<engine::Rectangle>(w, h);
  box->set_fill_color(c.r, c.g, c.b, 0.85);
  box->set_stroke_color(0.1, 0.1, 0.1, 1);
  box->set_stroke_width(0.5);
  g->insert(box);
  // The label is the part's own name, the tail of the image name.
  std::string label = image;
  if (look) label = image.substr(image.find(look->part));
  engine::TextStyle style;
  style.size = std::max(2.5, std::min(6.0, h * 0.3));
  auto text = std::make_shared<engine::Text>(label, style);
  text->set_text_color(0, 0, 0);
  g->insert(text);
  return g;
}

}  // namespace

TEST(ShopperRigFiles, RigSheetShowsEveryKindAndViewIdleAndWalking) {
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

  auto bg = std::make_shared<engine::Rectangle>(480, 320);
  bg->set_position(240, 160);
  bg->set_fill_color(0.93, 0.91, 0.85);
  engine::stage().scenes_layer().insert(bg);

  // Per kind one row: front idle, side idle, back idle, side walk (a stride).
  struct Pose {
    const char* view;
    const char* animation;
    double time;
  };
  const Pose poses[] = {{"front", "idle_01", 0},
                        {"side", "idle", 0},
                        {"back", "b_idle", 0},
                        {"side", "walk", 0}};
  std::vector<std::unique_ptr<sk::Skeleton>> keep;
  const double scale = 0.6;
  int row = 0;
  for (const char* kind : {"boy", "girl"}) {
    int col = 0;
    for (const auto& p : poses) {
      KindView kv{kind, p.view};
      auto data = read_skeleton(kv);
      ASSERT_TRUE(data);
      auto anim = read_animation(*data, kv, p.animation);
      ASSERT_TRUE(anim) << anim.error;
      auto s = std::make_unique<sk::Skeleton>(data);
      s->set_image_callback(part_box);
      s->set_skin(outfit(*data));
      s->set_to_setup_pose();
      sk::AnimationState state(data);
      state.set_animation(0, anim.value, true);
      state.update(p.time);
      state.apply(*s);
      s->update_world_transform();
      s->redraw();
      const double x = 60 + col * 120, y = 140 + row * 158;
      s->group()->set_position(x, y);
      s->group()->set_scale(scale, scale);
      engine::stage().scenes_layer().insert(s->group());
      engine::TextStyle style;
      style.size = 8;
      auto label = std::make_shared<engine::Text>(
          std::string(kind) + " " + p.view + " " + p.animation, style);
      label->set_position(x, y + 8);
      label->set_text_color(0.1, 0.1, 0.1);
      engine::stage().scenes_layer().insert(label);
      keep.push_back(std::move(s));
      ++col;
    }
    ++row;
  }

  engine::stage().set_window_size(960, 640);
  renderer->begin_frame(engine::render::StageRenderer::viewport_of(engine::screen()),
                        {0, 0, 0, 1});
  stage->draw_stage();
  renderer->end_frame();
  auto px = renderer->read_pixels(0, 0, 960, 640);
  ASSERT_TRUE(px);
  EXPECT_TRUE(engine::render::save_picture(*px, testenv::output_dir() / "rig_sheet.png"));
  keep.clear();
  stage.reset();
  renderer.reset();
}
