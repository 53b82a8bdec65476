#pragma once
// A skeleton instance: the pose of one rig over shared SkeletonData, and its drawing.
// The skeleton owns a display group; every visible region attachment is one image in it, made by
// a replaceable image callback and placed from its bone's world transform on each redraw.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/skeleton/skeleton_data.h"

namespace engine {
class DisplayObject;
class Group;
}  // namespace engine

namespace engine::skeleton {

struct Bone {
  const BoneData* data = nullptr;
  int parent = -1;
  // Local pose.
  double x = 0, y = 0, rotation = 0, scale_x = 1, scale_y = 1;
  // World transform in the skeleton's space: world = (a b; c d) * local + (world_x, world_y).
  double a = 1, b = 0, c = 0, d = 1, world_x = 0, world_y = 0;
  void set_to_setup_pose();
};

struct Slot {
  const SlotData* data = nullptr;
  int bone = 0;
  Rgba color;
  std::shared_ptr<const Attachment> attachment;  // nullptr: the slot is empty
  // Drawing: the image made for drawn_for (weak: the group owns it).
  std::weak_ptr<DisplayObject> image;
  std::shared_ptr<const Attachment> drawn_for;  // held, so its address is never reused
  bool image_made = false;                      // the callback was asked for drawn_for
  Rgba tint;                                    // the tint last given to the image
};

class Skeleton {
 public:
  // Makes the image of an attachment: its image name and its size (already scaled).
  using ImageFn =
      std::function<std::shared_ptr<DisplayObject>(const std::string& name, double w, double h)>;

  explicit Skeleton(std::shared_ptr<SkeletonData> data);
  ~Skeleton();
  Skeleton(const Skeleton&) = delete;
  Skeleton& operator=(const Skeleton&) = delete;

  const std::shared_ptr<SkeletonData>& data() const { return data_; }
  // The group the skeleton draws into; the caller places and inserts it.
  const std::shared_ptr<Group>& group() const { return group_; }
  // Replaces the image callback (the default draws the image file of the attachment's name).
  // The skeleton inserts what it gives into its group and places it by its anchor point, so
  // images keep the centre anchor. Images made by the old callback are made again.
  void set_image_callback(ImageFn fn);

  std::vector<Bone>& bones() { return bones_; }
  const std::vector<Bone>& bones() const { return bones_; }
  std::vector<Slot>& slots() { return slots_; }
  const std::vector<Slot>& slots() const { return slots_; }

  // Sets the skin as it is: slots keep what they show until the setup pose or a change.
  void set_skin(std::shared_ptr<const Skin> skin) { skin_ = std::move(skin); }
  // The same for a skin of the data by name; false (nothing changes) when the data has none.
  bool set_skin(std::string_view name);
  const std::shared_ptr<const Skin>& skin() const { return skin_; }

  // Bones and slots back to the setup; each slot then shows its setup attachment as found in
  // the current skin, else in the default skin.
  void set_to_setup_pose();
  void set_bones_to_setup_pose();
  void set_slots_to_setup_pose();

  // By name, or nullptr.
  Bone* find_bone(std::string_view name);
  Slot* find_slot(std::string_view name);
  // An attachment by slot and name: the current skin first, then the default skin.
  std::shared_ptr<const Attachment> get_attachment(int slot, std::string_view name) const;
  std::shared_ptr<const Attachment> get_attachment(std::string_view slot,
                                                   std::string_view name) const;
  // Shows the named attachment on the slot; an empty name empties it. False, with nothing
  // changed, when the slot or the attachment is not there.
  bool set_attachment(std::string_view slot, std::string_view name);

  // Computes every bone's world transform from the local poses.
  void update_world_transform();
  // Brings the group's images up to date with the slots and the world transforms.
  void redraw();

 private:
  std::shared_ptr<SkeletonData> data_;
  std::vector<Bone> bones_;
  std::vector<Slot> slots_;
  std::shared_ptr<const Skin> skin_;
  std::shared_ptr<Group> group_;
  ImageFn image_fn_;
  void make_group();
  void drop_group();
};

}  // namespace engine::skeleton
