#pragma once
// The shopper rig: the catalogue every shopper is assembled from (skeleton files, body skins,
// outfits, goods, and the animation picked for an action by view, mood and carry kind), the
// speech bubble a shopper shows while it asks for a minigame, and the character view: one
// skeleton instance of one kind and view with its own animation state and per-frame step.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/events.h"
#include "engine/skeleton/animation_state.h"
#include "engine/skeleton/skeleton.h"
#include "engine/skeleton/skeleton_data.h"
#include "runtime/lib_object.h"

namespace hub::lib_shoppers {

// Tag of the module's debug lines.
inline constexpr const char* kTag = "LIB_SHOPPERS";
// Folders in the resource folder: skeletons, attachment images, per-animation files.
inline constexpr const char* kCharacterFolder = "images/characters/";
inline constexpr const char* kAttachmentFolder = "images/characters/c/";
inline constexpr const char* kAnimationFolder = "images/characters/animations/";

// ---- catalogue -------------------------------------------------------------------------------

template <class V>
using Table = std::map<std::string, V, std::less<>>;

// Skeleton file names in the character folder, by kind ("boy", "girl") then view.
extern const Table<Table<std::string>> skeleton_files;
// The skeleton file of a kind and view as a resource path, or "" when the catalogue has none.
std::string skeleton_path(std::string_view kind, std::string_view view);

struct CharacterDef {
  std::string kind;  // skeleton kind
  std::string skin;  // body skin inside that kind's skeletons
  bool bad_boy = false;
};
// Characters by id: characters_def[id - 1]; ids 1 to 10 are shoppers, 11 is the thief.
extern const std::array<CharacterDef, 11> characters_def;
// The record of an id, or nullptr outside 1 to 11.
const CharacterDef* character_def(int id);

struct OutfitDef {
  std::string skin;
};
// Outfit parts, indexed from 1 by a character's outfit indexes.
extern const std::vector<OutfitDef> eyes_def;
extern const std::vector<OutfitDef> tops_def;
extern const std::vector<OutfitDef> bottoms_def;
// What the thief wears whatever its indexes say.
inline constexpr const char* kThiefTop = "top_06";
inline constexpr const char* kThiefBottom = "bottom_01";

struct BasketDef {
  std::string slot;                       // goods while held or pushed
  std::optional<std::string> slot_floor;  // a basket's goods while it stands on the floor
  std::vector<std::string> goods;         // attachment names of fillings 1 to 7
};
// Carry kinds that hold goods ("basket", "trolley"); "none" has no row.
extern const Table<BasketDef> baskets_def;
const BasketDef* basket_def(std::string_view carry);

struct AnimationEntry {
  std::string name;
  bool loop = false;                     // false: plays once and holds its last pose
  std::optional<std::string> next_anim;  // the action queued to follow
};
using AnimationList = std::vector<AnimationEntry>;
// view -> action -> mood row -> carry kind -> entries.
using CarryLists = Table<AnimationList>;
using MoodRows = Table<CarryLists>;
using ActionRows = Table<MoodRows>;
extern const Table<ActionRows> shopper_animations;

// The entries for an action in a view: the mood's row when the action has one, else "normal";
// nullptr when the view, the action or the chosen row's carry list is missing.
const AnimationList* animation_list(std::string_view view, std::string_view action,
                                    std::string_view mood, std::string_view carry);
// One entry of that list, each equally likely (the engine's random source); none without a list.
std::optional<AnimationEntry> pick_animation(std::string_view view, std::string_view action,
                                             std::string_view mood, std::string_view carry);

// "anim_<kind>_<view>_": the prefix of a view's per-animation files.
std::string animation_prefix(std::string_view kind, std::string_view view);
// The resource path of one animation's file.
std::string animation_file(std::string_view kind, std::string_view view, std::string_view name);

// ---- speech bubble ---------------------------------------------------------------------------

struct SpeechBubbleParams {
  std::optional<double> x, y;
  engine::Group* group = nullptr;  // the parent the bubble inserts itself into
};

// A bubble with a mark that pops in over 300 ms, or shows or hides at once.
class SpeechBubble : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  SpeechBubbleParams opts;
  void create();
  // Shows (with the pop-in unless instant) or hides at once; a running pop-in stops first.
  void show(bool visible, bool instant = false);
};
std::shared_ptr<SpeechBubble> new_speech_bubble(const SpeechBubbleParams& params);

// ---- character view --------------------------------------------------------------------------

struct CharacterViewParams {
  std::string data_file;  // the skeleton file as a resource path
  std::string view_id;    // "front", "side" or "back"
  std::string kind;       // "boy" or "girl"
  std::optional<double> x, y;
  engine::Group* group = nullptr;
};

// Skin names a view is dressed in (not outfit indexes).
struct SkinParts {
  std::optional<std::string> body, eyes, top, bottom;
};

using AnimCallback = std::function<void()>;

class CharacterView : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  CharacterViewParams opts;
  std::string view_id;
  std::string animation_prefix;
  // The character's item key of this view ("view_front").
  std::string idx_name;
  std::shared_ptr<engine::skeleton::SkeletonData> data;
  std::shared_ptr<engine::skeleton::Skeleton> skeleton;
  std::shared_ptr<engine::skeleton::AnimationState> state;
  std::shared_ptr<engine::skeleton::Skin> skin;
  std::optional<SkinParts> skin_params;
  std::map<std::string, std::string> attachments;  // slot -> attachment put by add_attachment
  bool is_running = false;
  int direction = 1;
  std::optional<double> frame_clock;  // seconds of the last frame step

  void create();
  // False when the skeleton file could not be read (the view shows a placeholder instead).
  bool has_skeleton() const { return skeleton && state; }

  // Builds the composite skin from the parts and resets the skeleton to its setup pose.
  void set_skin(const std::optional<SkinParts>& parts);
  // Copies every attachment of the data's skin into the composite skin.
  void attach_skin(std::string_view name);
  // Builds the composite skin again and puts every recorded attachment back.
  void refresh_skin();
  // Shows the attachment on the slot (or empties it) and records it.
  void add_attachment(std::string_view slot, const std::optional<std::string>& attachment);

  // Replaces what plays on track 0; true when an entry was set. Without a name: clears track 0.
  bool set_animation(const std::optional<std::string>& name = std::nullopt, bool loop = false,
                     AnimCallback callback = {});
  // Queues the animation after the last entry of track 0; true when queued.
  bool add_animation(const std::string& name, bool loop = false);

  // One frame step at the event's time: advance, apply, pose and redraw.
  void enterFrame(const engine::FrameEvent& event);
  // Registers (true) or removes the per-frame listener.
  void start(bool running, bool force = false);
  // Mirrors the layer `front` (-1) or draws it as made (1).
  void set_direction(int dir);
  // Removes the trolley shadow, and makes it again when on.
  void trolley_shadow(bool on);
  // Debug aid: one line per entry of the data's "animations", "skins", "bones", "slots" or
  // "events".
  void print_data(std::string_view field);
  void on_destroy() override;

 private:
  engine::ListenerId frame_listener_;
  // The animation of a name, read from its file when the data lacks it.
  std::shared_ptr<const engine::skeleton::Animation> find_animation(const std::string& name);
  void install_listeners();
  void build_placeholder();
};
std::shared_ptr<CharacterView> new_character_view(const CharacterViewParams& params);

}  // namespace hub::lib_shoppers
