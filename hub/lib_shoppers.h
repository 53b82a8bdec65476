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

// Makes a T in params.group, keeps the parameters without that reference (the parent owns the
// object now) and calls its create(): the builders of the bubble, the view and the character.
template <class T, class P>
std::shared_ptr<T> build_in_group(const P& params) {
  auto obj = runtime::new_object_of<T>({}, params.group);
  obj->opts = params;
  obj->opts.group = nullptr;
  obj->create();
  return obj;
}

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

// ---- character -------------------------------------------------------------------------------

// Outfit indexes into eyes_def, tops_def and bottoms_def (from 1).
struct OutfitIndexes {
  std::optional<int> eyes, top, bottom;
};

struct CharacterParams {
  int id = 1;                        // 1 to 11, the index into characters_def
  std::optional<std::string> kind;   // role tag for the owner; "shopper" when absent
  std::optional<std::string> mode;   // "market": views drawn at 0.75
  OutfitIndexes skin;                // a missing index is drawn at random
  std::optional<std::string> mood;   // "normal" when absent
  std::optional<double> x, y;
  engine::Group* group = nullptr;    // the parent the character inserts itself into
  std::optional<std::string> animation;  // carry kind: "basket", "trolley", "none"
  bool goods = false;                // the basket or trolley starts filled
  std::optional<int> goods_id;       // filling 1 to 7; drawn when goods and absent
  std::optional<std::string> start_view;
  std::optional<int> direction;
  std::optional<double> speed;       // units per second, read at every walk; not positive: drawn
};

// Fields the hub's crowd keeps on a shopper.
struct CrowdFields {
  std::optional<int> lane;      // shopping lane 1 to 3
  std::optional<int> minigame;  // the station 1 to 9 it walks to, looks at or asks at
  bool browsing = false;
  bool stay_still = false;
  bool touch_enabled = false;
  bool success = false;
};

// A shopper (ids 1 to 10) or the thief (11): up to three body views, an outfit, a carry kind,
// goods, a mood and a speech bubble; it picks every animation from shopper_animations.
class Character : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  CharacterParams opts;
  int id = 1;
  const CharacterDef* data = nullptr;
  std::string kind;
  bool bad_boy = false;
  double char_scale = 1;
  std::optional<OutfitIndexes> skin_params;  // the outfit used, every index set
  std::string mood = "normal";
  std::string basket_kind = "none";
  std::optional<int> goods_id;
  std::string active_view;
  int direction = 1;
  bool is_walking = false;
  bool random_behaviour = false;

  // Owners' fields. While `state` is "entering" or "leaving" a turn starts no random behaviour.
  std::string state;
  CrowdFields crowd;
  int wave_cnt = 0;  // the cashier's wave counter

  void create();
  // The view of a name ("front", "side", "back"), or nullptr when the character lacks it.
  std::shared_ptr<CharacterView> view(std::string_view name) const;
  // Dresses every view in the parts of these indexes (the thief's top and bottom are fixed).
  void set_skin(const OutfitIndexes& indexes);
  // Shows the attachment on the slot of every view, or empties it.
  void add_attachment(std::string_view slot, const std::optional<std::string>& attachment);
  // Adds that view once, in a layer of its name.
  void create_view(const std::string& name);
  // True: the views whose layer is visible run; false: every view stops.
  void start(bool running);
  // Empties every goods slot and removes the trolley shadows.
  void remove_basket();
  // Changes the carry kind; goods_id stays as it is.
  void set_basket(const std::string& carry);
  // Fills (with the filling given or a drawn one) or empties the basket or trolley.
  void load_basket(bool goods, std::optional<int> filling = std::nullopt);
  // A basket's goods in the hand, or on the floor while impatient outside the side view.
  void fix_basket_slot();
  // Shows the speech bubble with its pop-in, or hides it.
  void speak(bool visible);
  // Shows one view, turns every view, and plays "idle" unless no_idle.
  void set_view(const std::string& name, std::optional<int> dir = std::nullopt,
                bool no_idle = false);
  // An entry of shopper_animations for the action in the view (the shown one by default).
  std::optional<AnimationEntry> get_animation(std::string_view action,
                                              std::optional<std::string> view_name = {}) const;
  // Plays the action on the shown view and queues its follow-up; true when an entry started.
  // Without an action, or when it has no entry, the shown view's track is cleared.
  bool play_animation(const std::optional<std::string>& action, AnimCallback callback = {});
  // Arms (true) or cancels the random animations.
  void start_random_behaviour(bool on);
  // Walks to x in the side view, then turns to the end view; without x, stops a walk.
  void walk_to(std::optional<double> x, std::optional<std::string> end_view = {},
               std::optional<int> end_direction = {}, AnimCallback callback = {},
               std::optional<double> y = {}, std::optional<double> scale = {});
  void set_mood(const std::string& next);
  // Facial expressions are not drawn: returns at once.
  void expression(std::string_view, std::string_view, AnimCallback) {}
  void on_destroy() override;

 private:
  void finish_walk(std::optional<std::string> end_view, std::optional<int> dir,
                   AnimCallback callback);
};
std::shared_ptr<Character> new_character(const CharacterParams& params);

}  // namespace hub::lib_shoppers
