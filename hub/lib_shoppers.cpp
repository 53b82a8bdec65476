// The shopper catalogue and the speech bubble.
#include "hub/lib_shoppers.h"

#include <cstdio>

#include "engine/core/engine.h"
#include "engine/display/display.h"
#include "runtime/ui_effects.h"

namespace hub::lib_shoppers {

namespace {

// "prefix01" .. "prefixNN" with the two-digit counter of the catalogue's ranges.
std::vector<std::string> range(const std::string& prefix, int from, int to) {
  // Both ends are included: range("yes_", 1, 4) gives yes_01 to yes_04. A from above to gives an
  // empty list, which animation_list treats as no list at all.
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) {
    // snprintf never writes past these eight bytes; a counter of more than seven characters would
    // be cut short.
    char n[8];
    std::snprintf(n, sizeof n, "%02d", i);
    out.push_back(prefix + n);
  }
  return out;
}

// Entries that repeat until something replaces them, with no follow-up action.
AnimationList loops(const std::vector<std::string>& names) {
  AnimationList out;
  for (const auto& n : names) out.push_back({n, true, std::nullopt});
  return out;
}

// Entries that play through a single time. next is an action, not an animation name: "bill" plays
// bill_start and then names the action "bill_idle", whose row holds bill_idle_01 and bill_idle_02.
// Without next, nothing is named to follow.
AnimationList once(const std::vector<std::string>& names,
                   std::optional<std::string> next = std::nullopt) {
  AnimationList out;
  for (const auto& n : names) out.push_back({n, false, next});
  return out;
}

AnimationList then_idle(const std::vector<std::string>& names) { return once(names, "idle"); }

}  // namespace

// ---- catalogue -------------------------------------------------------------------------------

const Table<Table<std::string>> skeleton_files = {
    {"boy", {{"front", "boy_front.json"}, {"side", "boy_side.json"}, {"back", "boy_back.json"}}},
    {"girl",
     {{"front", "girl_front.json"}, {"side", "girl_side.json"}, {"back", "girl_back.json"}}},
};

// The position is the id, so moving or inserting a row changes whom every later id means. Id 6,
// for example, is the girl with skin c_01. The length is part of the type declared in the header
// and must change with the rows.
const std::array<CharacterDef, 11> characters_def = {{
    {"boy", "c_01"},
    {"boy", "c_02"},
    {"boy", "c_03"},
    {"boy", "c_04"},
    {"boy", "c_05"},
    {"girl", "c_01"},
    {"girl", "c_02"},
    {"girl", "c_03"},
    {"girl", "c_04"},
    {"girl", "c_05"},
    {"boy", "c_06", true},
}};

// Order matters here and in the two lists below: outfit index 3 means the entry at offset 2,
// eyes_03.
const std::vector<OutfitDef> eyes_def = {{"eyes_01"}, {"eyes_02"}, {"eyes_03"}, {"eyes_04"}};
// The thief's fixed top, kThiefTop, is not among these, so no index into this list reaches it.
const std::vector<OutfitDef> tops_def = {
    {"top_01"}, {"top_02"}, {"top_03"}, {"top_04"}, {"top_05"}};
// bottom_01 is also the thief's fixed bottom, so renaming that skin means changing kThiefBottom
// too.
const std::vector<OutfitDef> bottoms_def = {
    {"bottom_01"}, {"bottom_02"}, {"bottom_03"}, {"bottom_04"}, {"bottom_05"}};

// Filling n is goods[n - 1]. The basket's hand slot and its first filling are both called
// basket_fill_01, but one names a place on the skeleton and the other the picture put there. A
// trolley has no floor slot.
const Table<BasketDef> baskets_def = {
    {"basket", {"basket_fill_01", "basket_floor_fill", range("basket_fill_", 1, 7)}},
    {"trolley", {"trolley_fill", std::nullopt, range("trolley_fill_", 1, 7)}},
};

// The names lack the kind and view prefix that animation_file adds, so b_random_01 under "back"
// and under "side" are two different files. Every action needs a "normal" row, because moods
// without a row of their own fall back to it. The table is filled during static initialisation, so
// static initialisers in other files cannot count on it.
const Table<ActionRows> shopper_animations = {
    {"front",
     {
         {"idle",
          {
              {"happy",
               {{"basket", loops({"b_idle_happy_01", "b_idle_happy_02"})},
                {"trolley", loops({"t_idle_happy_01", "t_idle_happy_02"})},
                {"none", loops({"idle_01", "idle_02"})}}},
              {"normal",
               {{"basket", loops({"b_idle_normal_01", "b_idle_normal_02"})},
                {"trolley", loops({"t_idle_01", "t_idle_02"})},
                {"none", loops({"idle_01", "idle_02"})}}},
              {"sad",
               {{"basket", loops({"b_idle_sad_01", "b_idle_sad_02"})},
                {"trolley", loops({"t_idle_sad_01", "t_idle_sad_02"})},
                {"none", loops({"idle_01", "idle_02"})}}},
              {"impatient",
               {{"basket", loops({"i_idle_01", "i_idle_02"})},
                {"trolley", loops({"t_idle_01", "t_idle_02"})},
                {"none", loops({"idle_01", "idle_02"})}}},
          }},
         {"random",
          {
              {"normal",
               {{"basket", then_idle({"b_random_nor_01"})},
                {"trolley", then_idle(range("t_random_nor_", 1, 7))},
                {"none", then_idle(range("random_", 1, 3))}}},
              {"impatient",
               {{"basket", then_idle(range("i_random_", 1, 5))},
                {"trolley", then_idle(range("t_random_imp_", 1, 4))},
                {"none", then_idle(range("random_", 1, 3))}}},
          }},
         {"win",
          {{"normal",
            {{"basket", once(range("b_winning_", 1, 2))},
             {"trolley", once(range("t_winning_", 1, 2))}}}}},
         {"lose",
          {{"normal",
            {{"basket", once(range("b_losing_", 1, 2))},
             {"trolley", once(range("t_losing_", 1, 2))}}}}},
         {"no", {{"normal", {{"none", then_idle({"no"})}}}}},
         {"yes",
          {
              {"normal",
               {{"basket", then_idle(range("b_yes_", 1, 4))},
                {"trolley", then_idle(range("t_yes_", 1, 4))},
                {"none", then_idle(range("yes_", 1, 4))}}},
              {"impatient",
               {{"basket", then_idle(range("i_yes_", 1, 4))},
                {"trolley", then_idle(range("t_yes_", 1, 4))}}},
          }},
         {"wave", {{"normal", {{"none", then_idle(range("hello_", 1, 2))}}}}},
         {"bill", {{"normal", {{"none", once({"bill_start"}, "bill_idle")}}}}},
         {"bill_idle", {{"normal", {{"none", loops(range("bill_idle_", 1, 2))}}}}},
         {"bill_collect", {{"normal", {{"none", once({"bill_end"})}}}}},
         {"pay", {{"normal", {{"none", then_idle({"bill_pay"})}}}}},
     }},
    {"back",
     {
         {"idle",
          {
              {"normal", {{"basket", loops({"b_idle"})}, {"trolley", loops({"t_idle"})}}},
              {"impatient", {{"basket", loops({"i_idle"})}, {"trolley", loops({"t_idle"})}}},
          }},
         {"random",
          {
              {"normal",
               {{"basket", then_idle(range("b_random_", 1, 4))},
                {"trolley", then_idle(range("t_random_", 1, 3))}}},
              {"impatient",
               {{"basket", then_idle(range("i_random_", 1, 2))},
                {"trolley", then_idle(range("t_random_", 1, 3))}}},
          }},
     }},
    {"side",
     {
         {"idle",
          {{"normal",
            {{"basket", loops(range("b_idle_", 1, 2))},
             {"trolley", loops(range("t_idle_", 1, 2))},
             {"none", loops({"idle"})}}}}},
         {"random",
          {{"normal",
            {{"basket", then_idle(range("b_random_", 1, 3))},
             {"trolley", then_idle(range("t_random_", 1, 3))}}}}},
         {"walk",
          {{"normal",
            {{"basket", loops({"b_walk"})},
             {"trolley", loops({"t_walk"})},
             {"none", loops({"walk"})}}}}},
         {"run", {{"normal", {{"none", loops({"r_run_01"})}}}}},
         {"caught", {{"normal", {{"none", once({"r_stop_start"})}}}}},
     }},
};

std::string skeleton_path(std::string_view kind, std::string_view view) {
  // Table compares with std::less<>, which lets find take the string_view without building a
  // string.
  auto k = skeleton_files.find(kind);
  if (k == skeleton_files.end()) return {};
  auto v = k->second.find(view);
  if (v == k->second.end()) return {};
  return kCharacterFolder + v->second;
}

const CharacterDef* character_def(int id) {
  // The test comes before the cast below: id 0 would otherwise turn into a huge offset. Id 11
  // reads offset 10, the last row.
  if (id < 1 || id > static_cast<int>(characters_def.size())) return nullptr;
  return &characters_def[static_cast<size_t>(id - 1)];
}

// The pointer leads into the constant table and stays good while the program runs. "none" and
// unknown carry kinds give nullptr.
const BasketDef* basket_def(std::string_view carry) {
  auto it = baskets_def.find(carry);
  return it == baskets_def.end() ? nullptr : &it->second;
}

const AnimationList* animation_list(std::string_view view, std::string_view action,
                                    std::string_view mood, std::string_view carry) {
  auto v = shopper_animations.find(view);
  if (v == shopper_animations.end()) return nullptr;
  auto a = v->second.find(action);
  if (a == v->second.end()) return nullptr;
  auto m = a->second.find(mood);
  // In the front view "yes" has rows for "normal" and "impatient", so a sad shopper gets the
  // normal row while an impatient one gets its own.
  if (m == a->second.end()) m = a->second.find("normal");
  if (m == a->second.end()) return nullptr;
  // No second fall-back to "normal" for a carry kind the mood's row lacks.
  auto c = m->second.find(carry);
  // An empty list counts as missing, so a non-null result holds at least one entry. pick_animation
  // relies on this when it takes 1 from the size.
  if (c == m->second.end() || c->second.empty()) return nullptr;
  return &c->second;
}

std::optional<AnimationEntry> pick_animation(std::string_view view, std::string_view action,
                                             std::string_view mood, std::string_view carry) {
  const AnimationList* list = animation_list(view, action, mood, carry);
  if (!list) return std::nullopt;
  // Both bounds can be drawn: seven entries give 0 to 6, and a single entry leaves only 0.
  auto i = engine::engine().random().range(0, static_cast<int64_t>(list->size()) - 1);
  // The entry is copied out, so the caller can change or keep it without touching the catalogue.
  return (*list)[static_cast<size_t>(i)];
}

std::string animation_prefix(std::string_view kind, std::string_view view) {
  return "anim_" + std::string(kind) + "_" + std::string(view) + "_";
}

// For "girl", "side" and "b_walk" this gives
// images/characters/animations/anim_girl_side_b_walk.json.
std::string animation_file(std::string_view kind, std::string_view view, std::string_view name) {
  return kAnimationFolder + animation_prefix(kind, view) + std::string(name) + ".json";
}

// ---- speech bubble ---------------------------------------------------------------------------

std::shared_ptr<SpeechBubble> new_speech_bubble(const SpeechBubbleParams& params) {
  return build_in_group<SpeechBubble>(params);
}

void SpeechBubble::create() {
  auto back = add_layer("back");
  // The half size sits on the layer because show() sets the scale of the bubble object itself; a
  // 0.5 put there would be lost at the next show.
  back->set_scale(0.5, 0.5);
  auto bubble = engine::display::new_image(back.get(), "images/bubble.png", 131, 80);
  // The point on the left edge, 70 of the 80 units down, lies on the origin, so the pop-in grows
  // out of that point.
  bubble->set_anchor(0, 0.875);
  items["bubble"] = bubble;
  auto word =
      engine::display::new_image(back.get(), "images/supermarket_screen_1/sm_mark.png", 29, 44);
  // These are the layer's units before halving: (74, -30) ends up at (37, -15) in the bubble
  // object.
  word->set_position(74, -30);
  items["word"] = word;
  show(false);
  if (opts.x) set_x(*opts.x);
  if (opts.y) set_y(*opts.y);
}

void SpeechBubble::show(bool visible, bool instant) {
  // This comes before every branch: a pop-in left running would go on changing the scale after an
  // instant show, or work against a new one.
  cancel_transition();
  if (!visible) {
    set_visible(false);
    return;
  }
  set_visible(true);
  if (instant) {
    // A cancelled pop-in can leave the scale anywhere between its steps, so it is put back to full
    // size.
    set_scale(1);
    return;
  }
  set_scale(0.01);
  runtime::ui_effects::BounceParams p;
  // The name has to be the one that cancel_transition() without an argument stops, or show() could
  // not end a running pop-in.
  p.name = "transition";
  // Times and scales pair up by position: 100 ms to 1.2, then 50 ms each to 0.9, 1.1, 0.95 and 1.
  // The last scale must be 1, since the bubble rests at it.
  p.times = {100, 50, 50, 50, 50};
  p.scales = {1.2, 0.9, 1.1, 0.95, 1};
  runtime::ui_effects::bounce(shared(), p);
}

}  // namespace hub::lib_shoppers
