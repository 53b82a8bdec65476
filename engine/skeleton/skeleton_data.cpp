/*
 * Turns colour text into components, keeps the attachment tables of skins and answers name lookups
 * over the shared setup data. A skin holds one name-ordered map per slot index in a list that
 * grows when an attachment is added, so reads check the index against the list. The searches by
 * name are linear scans that give the first match, and a miss is -1 or nullptr.
 */
#include "engine/skeleton/skeleton_data.h"

#include "engine/skeleton/animation.h"

namespace engine::skeleton {

namespace {
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

// Six digits leave alpha at its preset 1. "ff8000" gives 255/255, 128/255 and 0/255, so about (1,
// 0.502, 0, 1).
std::optional<Rgba> parse_rgba(std::string_view hex) {
  if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
  float parts[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < hex.size() / 2; ++i) {
    int hi = hex_digit(hex[2 * i]), lo = hex_digit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    parts[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return Rgba{parts[0], parts[1], parts[2], parts[3]};
}

void Skin::add(int slot, std::string name, std::shared_ptr<const Attachment> attachment) {
  if (slot < 0) return;
  // Adding to slot 4 of an empty skin makes five maps, the first four empty. A skin may thus cover
  // fewer slots than the rig has.
  if (static_cast<size_t>(slot) >= slots_.size()) slots_.resize(slot + 1);
  slots_[slot].insert_or_assign(std::move(name), std::move(attachment));
}

void Skin::add_all(const Skin& other) {
  if (&other == this) return;
  for (size_t s = 0; s < other.slots_.size(); ++s)
    for (const auto& [name, att] : other.slots_[s]) add(static_cast<int>(s), name, att);
}

std::shared_ptr<const Attachment> Skin::get(int slot, std::string_view name) const {
  if (slot < 0 || static_cast<size_t>(slot) >= slots_.size()) return nullptr;
  auto it = slots_[slot].find(name);
  return it == slots_[slot].end() ? nullptr : it->second;
}

std::vector<Skin::Entry> Skin::entries() const {
  std::vector<Entry> out;
  for (size_t s = 0; s < slots_.size(); ++s)
    for (const auto& [name, att] : slots_[s]) out.push_back({static_cast<int>(s), name, att});
  return out;
}

size_t Skin::size() const {
  size_t n = 0;
  for (const auto& m : slots_) n += m.size();
  return n;
}

int SkeletonData::find_bone(std::string_view name) const {
  for (const auto& b : bones_)
    if (b.name == name) return b.index;
  return -1;
}

int SkeletonData::find_slot(std::string_view name) const {
  for (const auto& s : slots_)
    if (s.name == name) return s.index;
  return -1;
}

const EventData* SkeletonData::find_event(std::string_view name) const {
  // The pointer goes into the vector itself, so it holds only until events_ is changed.
  for (const auto& e : events_)
    if (e.name == name) return &e;
  return nullptr;
}

std::shared_ptr<Skin> SkeletonData::find_skin(std::string_view name) const {
  for (const auto& s : skins_)
    if (s->name() == name) return s;
  return nullptr;
}

std::shared_ptr<const Animation> SkeletonData::find_animation(std::string_view name) const {
  for (const auto& a : animations_)
    if (a->name() == name) return a;
  return nullptr;
}

void SkeletonData::add_animation(std::shared_ptr<const Animation> animation) {
  if (!animation) return;
  for (auto& a : animations_)
    if (a->name() == animation->name()) {
      // The new animation takes the old one's position, so the order of the list stays. Holders of
      // the old pointer keep the old animation alive.
      a = std::move(animation);
      return;
    }
  animations_.push_back(std::move(animation));
}

}  // namespace engine::skeleton
