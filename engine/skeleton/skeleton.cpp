/*
 * Keeps one poseable set of bones and slots over shared skeleton data, and computes where each
 * bone lies in skeleton space. Posing changes local values only; update_world_transform() has to
 * run afterwards for the world matrices to follow. Bones and slots share their indices with the
 * data, so a name looked up there leads straight to the live element.
 */
#include "engine/skeleton/skeleton.h"

#include <cmath>
#include <numbers>

namespace engine::skeleton {

void Bone::set_to_setup_pose() {
  x = data->x;
  y = data->y;
  rotation = data->rotation;
  scale_x = data->scale_x;
  scale_y = data->scale_y;
}

Skeleton::Skeleton(std::shared_ptr<SkeletonData> data) : data_(std::move(data)) {
  // Null data becomes an empty skeleton, so later code can use data_ unchecked.
  if (!data_) data_ = std::make_shared<SkeletonData>();
  bones_.reserve(data_->bones().size());
  for (const auto& bd : data_->bones()) {
    Bone b;
    // Points at the data's own element, so the data's bone list must not be rearranged while this
    // skeleton lives.
    b.data = &bd;
    b.parent = bd.parent;
    bones_.push_back(b);
  }
  slots_.reserve(data_->slots().size());
  for (const auto& sd : data_->slots()) {
    Slot s;
    s.data = &sd;
    s.bone = sd.bone;
    slots_.push_back(std::move(s));
  }
  make_group();
  // Fills in the local values that the world transform is then computed from, so it has to come
  // first.
  set_to_setup_pose();
  update_world_transform();
}

Skeleton::~Skeleton() { drop_group(); }

// Slots keep the attachments they already hold; the new skin counts from the next lookup on. An
// unknown name leaves the old skin in place.
bool Skeleton::set_skin(std::string_view name) {
  auto skin = data_->find_skin(name);
  if (!skin) return false;
  skin_ = std::move(skin);
  return true;
}

void Skeleton::set_to_setup_pose() {
  set_bones_to_setup_pose();
  set_slots_to_setup_pose();
}

void Skeleton::set_bones_to_setup_pose() {
  for (auto& b : bones_) b.set_to_setup_pose();
}

void Skeleton::set_slots_to_setup_pose() {
  for (size_t i = 0; i < slots_.size(); ++i) {
    Slot& s = slots_[i];
    s.color = s.data->color;
    s.attachment = s.data->attachment.empty()
                       ? nullptr
                       : get_attachment(static_cast<int>(i), s.data->attachment);
  }
}

Bone* Skeleton::find_bone(std::string_view name) {
  int i = data_->find_bone(name);
  return i < 0 ? nullptr : &bones_[i];
}

Slot* Skeleton::find_slot(std::string_view name) {
  int i = data_->find_slot(name);
  return i < 0 ? nullptr : &slots_[i];
}

std::shared_ptr<const Attachment> Skeleton::get_attachment(int slot, std::string_view name) const {
  // A skin need not be complete: what it lacks falls through to the default skin.
  if (skin_) {
    if (auto a = skin_->get(slot, name)) return a;
  }
  return data_->default_skin()->get(slot, name);
}

std::shared_ptr<const Attachment> Skeleton::get_attachment(std::string_view slot,
                                                           std::string_view name) const {
  int i = data_->find_slot(slot);
  return i < 0 ? nullptr : get_attachment(i, name);
}

bool Skeleton::set_attachment(std::string_view slot, std::string_view name) {
  int i = data_->find_slot(slot);
  if (i < 0) return false;
  // An empty name clears the slot and succeeds, while a name found in no skin returns false and
  // leaves the slot unchanged.
  if (name.empty()) {
    slots_[i].attachment = nullptr;
    return true;
  }
  auto a = get_attachment(i, name);
  if (!a) return false;
  slots_[i].attachment = std::move(a);
  return true;
}

void Skeleton::update_world_transform() {
  constexpr double kRad = std::numbers::pi / 180.0;
  for (auto& b : bones_) {
    double r = b.rotation * kRad;
    double cs = std::cos(r), sn = std::sin(r);
    // Scale is applied before rotation. At 90 degrees with scale_x 2, la is 0 and lc is 2, so the
    // bone's x axis points along y at double length.
    double la = cs * b.scale_x, lb = -sn * b.scale_y, lc = sn * b.scale_x, ld = cs * b.scale_y;
    if (b.parent < 0) {
      b.a = la, b.b = lb, b.c = lc, b.d = ld;
      b.world_x = b.x, b.world_y = b.y;
      continue;
    }
    const Bone& p = bones_[b.parent];  // parents come first, so p is already posed
    b.a = p.a * la + p.b * lc;
    b.b = p.a * lb + p.b * ld;
    b.c = p.c * la + p.d * lc;
    b.d = p.c * lb + p.d * ld;
    // The offset goes through the parent's matrix: under a parent at (10, 0) turned 90 degrees
    // with unit scale, a child at (5, 0) lands at (10, 5).
    b.world_x = p.a * b.x + p.b * b.y + p.world_x;
    b.world_y = p.c * b.x + p.d * b.y + p.world_y;
  }
}

}  // namespace engine::skeleton
