/*
 * Reads skeleton documents through SkeletonJson and checks what ends up in SkeletonData, from the
 * small rig, from documents built in place and from files split out of the rig. A read hands back
 * a result that is either true with a value or false with an error text, so the tests check it
 * before using the value. One animation can also be read into data that is already loaded, and
 * there the reader's scale must match the one the data was loaded with, or bones and keys would
 * differ in size. The last tests cover colour text, the entries of a Skin and the round trip
 * through split files.
 */
#include <gtest/gtest.h>

#include "engine/files/files.h"
#include "engine/skeleton/animation.h"
#include "engine/skeleton/skeleton_json.h"
#include "fixture.h"
#include "runtime/utils.h"
#include "support/test_env.h"

using namespace engine::skeleton;
using nlohmann::json;

TEST(SkeletonReader, ReadsTheRigAtAScale) {
  testenv::Fresh env;
  auto data = skeleton_fixture::load_rig(0.5);
  ASSERT_TRUE(data);
  ASSERT_EQ(data->bones().size(), 4u);
  // find_bone gives an index into bones(), the same kind of number a bone keeps as its parent.
  const BoneData& arm = data->bones()[data->find_bone("arm")];
  EXPECT_EQ(arm.parent, data->find_bone("torso"));
  // Positions and lengths are scaled; angles are not.
  EXPECT_DOUBLE_EQ(arm.x, 5);
  // At scale 1 the arm lies at (10, -30) from the torso, so 0.5 gives (5, -15).
  EXPECT_DOUBLE_EQ(arm.y, -15);
  EXPECT_DOUBLE_EQ(arm.length, 15);
  EXPECT_DOUBLE_EQ(arm.rotation, 90);

  ASSERT_EQ(data->slots().size(), 4u);
  EXPECT_EQ(data->slots()[0].name, "body");  // draw order as listed
  EXPECT_EQ(data->slots()[data->find_slot("basket_fill")].attachment, "");

  // A skin is asked by slot index and attachment name together, so the slot name has to be looked
  // up first.
  auto hand = data->default_skin()->get(data->find_slot("hand"), "hand");
  ASSERT_TRUE(hand);
  EXPECT_DOUBLE_EQ(hand->x, 15);
  EXPECT_DOUBLE_EQ(hand->width, 5);
  EXPECT_EQ(hand->image, "hand");
  auto head = data->find_skin("c_01")->get(data->find_slot("head"), "head");
  EXPECT_EQ(head->image, "head_c01");  // "name" names the image
  EXPECT_EQ(data->find_skin("missing"), nullptr);

  EXPECT_EQ(data->find_event("g_hello")->string_value, "free_channel");
  auto idle = data->find_animation("idle");
  ASSERT_TRUE(idle);
  EXPECT_DOUBLE_EQ(idle->duration(), 2);
  // At scale 1 this key is -10, which takes the torso from -20 to -30.
  EXPECT_DOUBLE_EQ(idle->translate[0].keys[1].y, -5);  // translations scaled too
  EXPECT_EQ(idle->events[0].int_value, 3);             // the event's declared default
  EXPECT_EQ(idle->events[1].int_value, 7);
  EXPECT_EQ(idle->events[1].string_value, "late");
  EXPECT_DOUBLE_EQ(data->find_animation("wave")->duration(), 1);
}

// Each case should hold a single fault, so that the read fails for the reason it names. The
// animation events named "e" are not declared, which is no fault in itself, as "land" in the next
// test shows; their int is what fails. 3e9 lies above the 32-bit maximum of 2147483647, and
// -2147483649 is one below the minimum.
TEST(SkeletonReader, MalformedDocumentsGiveAnErrorNotData) {
  testenv::Fresh env;
  // A valid root bone for the cases whose fault lies elsewhere. nlohmann::json makes an object of
  // a brace list when each element is a pair led by a string, and an array otherwise, so one pair
  // of braces more or less changes what a case tests.
  json bone = {{"name", "root"}};
  struct Case {
    const char* what;
    json doc;
  } cases[] = {
      {"not an object", json::array()},
      {"no bones", json::object()},
      {"parent declared later", {{"bones", {{{"name", "a"}, {"parent", "b"}}, {{"name", "b"}}}}}},
      {"twice the same bone", {{"bones", {bone, bone}}}},
      {"number as text", {{"bones", {{{"name", "root"}, {"x", "12"}}}}}},
      {"slot on no bone", {{"bones", {bone}}, {"slots", {{{"name", "s"}, {"bone", "x"}}}}}},
      {"bad colour",
       {{"bones", {bone}}, {"slots", {{{"name", "s"}, {"bone", "root"}, {"color", "red"}}}}}},
      {"skin of no slot", {{"bones", {bone}}, {"skins", {{"default", {{"s", json::object()}}}}}}},
      {"negative size",
       {{"bones", {bone}},
        {"slots", {{{"name", "s"}, {"bone", "root"}}}},
        {"skins", {{"default", {{"s", {{"a", {{"width", -1}}}}}}}}}}},
      {"animation of no bone",
       {{"bones", {bone}}, {"animations", {{"a", {{"bones", {{"x", json::object()}}}}}}}}},
      {"unknown curve",
       {{"bones", {bone}},
        {"animations",
         {{"a", {{"bones", {{"root", {{"rotate", {{{"time", 0}, {"curve", "bezier"}}}}}}}}}}}}}},
      {"negative time",
       {{"bones", {bone}},
        {"animations", {{"a", {{"bones", {{"root", {{"rotate", {{{"time", -1}}}}}}}}}}}}}},
      {"event without a name",
       {{"bones", {bone}}, {"animations", {{"a", {{"events", {{{"time", 0}}}}}}}}}},
      {"event int out of range",
       {{"bones", {bone}},
        {"animations", {{"a", {{"events", {{{"time", 0}, {"name", "e"}, {"int", 3e9}}}}}}}}}},
      {"event int not whole",
       {{"bones", {bone}},
        {"animations", {{"a", {{"events", {{{"time", 0}, {"name", "e"}, {"int", 1.5}}}}}}}}}},
      {"declared event int out of range",
       {{"bones", {bone}}, {"events", {{"e", {{"int", -2147483649LL}}}}}}},
  };
  for (const auto& c : cases) {
    auto r = SkeletonJson().read(c.doc);
    EXPECT_FALSE(r) << c.what;
    EXPECT_FALSE(r.error.empty()) << c.what;
  }
  // A file that is not there comes back as a failed result, and so does a resource path that
  // climbs with "..".
  auto missing = SkeletonJson().read_file(skeleton_fixture::data_dir() / "nothing.json");
  EXPECT_FALSE(missing);
  EXPECT_FALSE(SkeletonJson().read_resource("../etc/passwd"));
}

TEST(SkeletonReader, OneMoreAnimationIntoLoadedData) {
  testenv::Fresh env;
  auto data = skeleton_fixture::load_rig(0.5);
  auto doc = engine::files::read_json(skeleton_fixture::data_dir() / "anim_jump.json");
  ASSERT_TRUE(doc);
  SkeletonJson reader(0.5);
  auto r = reader.read_animation(*data, "jump", *doc);
  ASSERT_TRUE(r) << r.error;
  // The rig's own two, "wave" and "idle", plus the new one.
  EXPECT_EQ(data->animations().size(), 3u);
  EXPECT_EQ(data->find_animation("jump"), r.value);
  // The same key puts the root at x 8 when read at scale 1.
  EXPECT_DOUBLE_EQ(r.value->translate[0].keys[1].x, 4);  // the reader's scale
  EXPECT_EQ(r.value->events[0].name, "land");            // an event the skeleton never declared

  // Reading the name again replaces it; a bad document leaves the list as it was.
  auto again = reader.read_animation(*data, "jump", *doc);
  EXPECT_EQ(data->animations().size(), 3u);
  EXPECT_EQ(data->find_animation("jump"), again.value);
  // The rig has no bone "wing", so the read fails and "fly" is never listed.
  auto bad = reader.read_animation(*data, "fly", {{"bones", {{"wing", json::object()}}}});
  EXPECT_FALSE(bad);
  EXPECT_EQ(data->animations().size(), 3u);

  data->clear_animations();
  EXPECT_TRUE(data->animations().empty());
  EXPECT_EQ(data->find_animation("jump"), nullptr);
}

TEST(SkeletonReader, ColoursAndSkinEntries) {
  auto c = parse_rgba("ff800040");
  ASSERT_TRUE(c);
  // Two hex digits make a channel: 80 is 128 and 40 is 64, each over 255. Six digits leave alpha
  // at 1, while three digits or a letter past f give no colour.
  EXPECT_FLOAT_EQ(c->g, 128 / 255.0f);
  EXPECT_FLOAT_EQ(c->a, 64 / 255.0f);
  EXPECT_FLOAT_EQ(parse_rgba("000000")->a, 1);
  EXPECT_FALSE(parse_rgba("fff"));
  EXPECT_FALSE(parse_rgba("gg0000"));

  Skin skin("character_skin");
  auto a = std::make_shared<Attachment>();
  auto b = std::make_shared<Attachment>();
  // An entry is keyed by slot and name together, so three adds with one repeated key leave two
  // entries.
  skin.add(2, "x", a);
  skin.add(0, "y", a);
  skin.add(2, "x", b);  // same slot and name: replaced
  EXPECT_EQ(skin.size(), 2u);
  auto entries = skin.entries();
  ASSERT_EQ(entries.size(), 2u);
  // Slot 0 is listed first although slot 2 was added before it.
  EXPECT_EQ(entries[0].slot, 0);
  EXPECT_EQ(entries[1].name, "x");
  EXPECT_EQ(entries[1].attachment, b);
  Skin copy("copy");
  copy.add(2, "x", a);
  // Entries copied in win over those already there: (2, "x") goes from a to b.
  copy.add_all(skin);
  EXPECT_EQ(copy.get(2, "x"), b);
  EXPECT_EQ(copy.get(1, "x"), nullptr);
  // A negative slot gives null, just like a slot without the entry.
  EXPECT_EQ(copy.get(-1, "x"), nullptr);
}

// The splitter's files (a skeleton without animations, one file per animation) read back into
// the same data as the whole document.
TEST(SkeletonReader, SplitFilesReadBackAsTheWholeDocument) {
  testenv::Fresh env;
  auto doc = engine::files::read_json(skeleton_fixture::data_dir() / "rig.json");
  ASSERT_TRUE(doc);
  // Writes into the test's docs folder: the skeleton under the first name, and each animation
  // under the prefix plus its name, as in anim_rig_front_wave.json.
  runtime::utils::export_animations(*doc, "rig_bare.json", "anim_rig_front_");
  // The bare skeleton, its parts and the whole rig are all read at 0.5; the -5 at the end holds at
  // that scale alone.
  SkeletonJson reader(0.5);
  auto bare = reader.read_file(env.docs / "rig_bare.json");
  ASSERT_TRUE(bare) << bare.error;
  EXPECT_TRUE(bare.value->animations().empty());
  auto whole = skeleton_fixture::load_rig(0.5);
  for (const auto& name : {"wave", "idle"}) {
    auto part =
        engine::files::read_json(env.docs / (std::string("anim_rig_front_") + name + ".json"));
    ASSERT_TRUE(part) << name;
    auto a = reader.read_animation(*bare.value, name, *part);
    ASSERT_TRUE(a) << a.error;
    auto b = whole->find_animation(name);
    EXPECT_DOUBLE_EQ(a.value->duration(), b->duration()) << name;
    EXPECT_EQ(a.value->events.size(), b->events.size()) << name;
  }
  EXPECT_DOUBLE_EQ(bare.value->find_animation("idle")->translate[0].keys[1].y, -5);
}
