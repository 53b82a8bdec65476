#pragma once
// Skeleton data: the read-only setup of a rig (bones, slots, skins, events) and its animations.
// One SkeletonData is shared by every Skeleton and AnimationState made over it. Animations are
// held by shared_ptr so that an entry that plays keeps its animation even when the list is
// emptied or replaced (the lazy loader of single-animation files does exactly that).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::skeleton {

class Animation;

// An RGBA colour with components in 0..1.
struct Rgba {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Rgba&) const = default;
};
// Reads "rrggbb" or "rrggbbaa" (hex digits, either case); nothing when malformed.
std::optional<Rgba> parse_rgba(std::string_view hex);

struct BoneData {
  int index = 0;
  std::string name;
  int parent = -1;  // always an earlier bone, or -1 for a root
  double length = 0;
  double x = 0, y = 0;
  double rotation = 0;  // degrees, clockwise (y grows downward)
  double scale_x = 1, scale_y = 1;
};

struct SlotData {
  int index = 0;
  std::string name;
  int bone = 0;
  std::string attachment;  // setup attachment name; empty: none
  Rgba color;
};

// A textured quad placed relative to its slot's bone. The only kind of attachment.
struct RegionAttachment {
  std::string name;   // the name it has in its skin
  std::string image;  // the name handed to the image callback (the attachment name unless set)
  double x = 0, y = 0, rotation = 0, scale_x = 1, scale_y = 1;
  double width = 0, height = 0;
  Rgba color;
};
using Attachment = RegionAttachment;

// A named set of attachments keyed by slot index and attachment name.
class Skin {
 public:
  explicit Skin(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }

  struct Entry {
    int slot;
    std::string name;
    std::shared_ptr<const Attachment> attachment;
  };
  // Adds an attachment; one already there for the same slot and name is replaced.
  void add(int slot, std::string name, std::shared_ptr<const Attachment> attachment);
  // Copies every entry of other into this skin (replacing entries of the same slot and name).
  void add_all(const Skin& other);
  // The attachment for a slot and name, or nullptr.
  std::shared_ptr<const Attachment> get(int slot, std::string_view name) const;
  // Every entry, by slot index, then by name.
  std::vector<Entry> entries() const;
  size_t size() const;

 private:
  std::string name_;
  std::vector<std::map<std::string, std::shared_ptr<const Attachment>, std::less<>>> slots_;
};

// A named event that animations key, with its default values.
struct EventData {
  std::string name;
  int int_value = 0;
  double float_value = 0;
  std::string string_value;
};

class SkeletonData {
 public:
  const std::vector<BoneData>& bones() const { return bones_; }
  const std::vector<SlotData>& slots() const { return slots_; }
  const std::vector<std::shared_ptr<Skin>>& skins() const { return skins_; }
  const std::vector<EventData>& events() const { return events_; }
  const std::vector<std::shared_ptr<const Animation>>& animations() const { return animations_; }

  // Index by name, or -1.
  int find_bone(std::string_view name) const;
  int find_slot(std::string_view name) const;
  const EventData* find_event(std::string_view name) const;
  // The skin of that name, or nullptr.
  std::shared_ptr<Skin> find_skin(std::string_view name) const;
  // The skin named "default" (always present, perhaps empty).
  const std::shared_ptr<Skin>& default_skin() const { return default_skin_; }
  // The animation of that name in the list, or nullptr.
  std::shared_ptr<const Animation> find_animation(std::string_view name) const;

  // Appends an animation; one of the same name already in the list is replaced in place.
  void add_animation(std::shared_ptr<const Animation> animation);
  // Replaces the list by an empty one. Entries that play or wait keep their animations.
  void clear_animations() { animations_.clear(); }

  // Scale the data was read at (positions, lengths, translations and sizes are already scaled).
  double scale() const { return scale_; }

 private:
  friend class SkeletonJson;
  std::vector<BoneData> bones_;
  std::vector<SlotData> slots_;
  std::vector<std::shared_ptr<Skin>> skins_;
  std::shared_ptr<Skin> default_skin_ = std::make_shared<Skin>("default");
  std::vector<EventData> events_;
  std::vector<std::shared_ptr<const Animation>> animations_;
  double scale_ = 1;
};

}  // namespace engine::skeleton
