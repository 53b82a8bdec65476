// The shoppers' attachment images of the built resource folder against the six skeleton files:
// every region image a skeleton names is there at 1x and "-hd" and decodes, and the folder holds
// no picture that no skeleton names.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "engine/files/files.h"
#include "engine/render/texture.h"
#include "hub/lib_shoppers.h"
#include "resource_folder.h"

namespace {

namespace fs = std::filesystem;
using assets_test::overrides;
using assets_test::resources;

struct KindView {
  const char* kind;
  const char* view;
};
constexpr KindView kKindViews[] = {{"boy", "front"},  {"boy", "side"},  {"boy", "back"},
                                   {"girl", "front"}, {"girl", "side"}, {"girl", "back"}};

// The region images of a skeleton file: each attachment's "name", or its key when it has none.
std::set<std::string> region_images(const KindView& kv) {
  std::set<std::string> out;
  auto doc = engine::files::read_json(resources() /
                                      hub::lib_shoppers::skeleton_path(kv.kind, kv.view));
  EXPECT_TRUE(doc && doc->contains("skins")) << kv.kind << " " << kv.view << ": unreadable";
  if (!doc || !doc->contains("skins")) return out;
  for (const auto& [skin, slots] : (*doc)["skins"].items())
    for (const auto& [slot, atts] : slots.items())
      for (const auto& [key, att] : atts.items())
        out.insert(att.value("name", key));
  return out;
}

std::string folder() { return hub::lib_shoppers::kAttachmentFolder; }

}  // namespace

TEST(ShopperArt, EveryRegionImageOfEverySkeletonIsDrawnAt1xAndHd) {
  const auto own = overrides();
  for (const auto& kv : kKindViews) {
    const auto names = region_images(kv);
    EXPECT_FALSE(names.empty()) << kv.kind << " " << kv.view;
    for (const auto& name : names) {
      const std::string rel = folder() + name + ".png", hd = folder() + name + "-hd.png";
      auto px = engine::render::load_pixels(resources() / rel);
      auto px_hd = engine::render::load_pixels(resources() / hd);
      ASSERT_TRUE(px) << kv.kind << " " << kv.view << ": " << rel << " missing or unreadable";
      ASSERT_TRUE(px_hd) << kv.kind << " " << kv.view << ": " << hd << " missing or unreadable";
      if (own.count(rel)) continue;  // a person's own picture may have any size
      EXPECT_EQ(px_hd->width, 2 * px->width) << hd;
      EXPECT_EQ(px_hd->height, 2 * px->height) << hd;
    }
  }
}

TEST(ShopperArt, TheAttachmentFolderHoldsOnlyImagesASkeletonNames) {
  std::set<std::string> named;
  for (const auto& kv : kKindViews)
    for (const auto& name : region_images(kv)) named.insert({name + ".png", name + "-hd.png"});
  ASSERT_FALSE(named.empty());
  const fs::path dir = resources() / folder();
  ASSERT_TRUE(fs::is_directory(dir)) << dir;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() != ".png") continue;
    EXPECT_TRUE(named.count(e.path().filename().string()))
        << e.path().filename() << " is named by no skeleton";
  }
}
