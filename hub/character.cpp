// The shopper character: a shopper or the thief over its body views. It dresses them, fills
// the basket or trolley, picks every animation by view, mood and carry kind, turns sideways to
// walk, and fills idle time with random animations.
#include "engine/core/engine.h"
#include "hub/lib_shoppers.h"
#include "runtime/utils.h"

namespace hub::lib_shoppers {

namespace {

// Every operation that visits the views goes through them in this order.
constexpr const char* kViewOrder[] = {"back", "front", "side"};

void debug(const std::string& msg) { runtime::utils::debug_line(kTag, msg); }

// Callers use draw(1, n) as a 1-based row number, so a result outside lo..hi would index past a
// table.
int draw(int lo, int hi) { return static_cast<int>(engine::engine().random().range(lo, hi)); }

// The index when it lies in 1..n, else a drawn one (with a debug line for a bad index).
int index_or_draw(std::optional<int> index, int n, const char* what) {
  if (index && *index >= 1 && *index <= n) return *index;
  if (index) debug(std::string("outfit index ") + what + " " + std::to_string(*index) +
                   " out of range, drawn at random");
  return draw(1, n);
}

// The skin of an outfit index, or nothing outside the table.
std::optional<std::string> outfit_skin(const std::vector<OutfitDef>& table, std::optional<int> i) {
  if (!i || *i < 1 || *i > static_cast<int>(table.size())) return std::nullopt;
  // Indexes are 1-based: 1 reads table[0], and the table's size is the last valid value.
  return table[static_cast<size_t>(*i - 1)].skin;
}

}  // namespace

std::shared_ptr<Character> new_character(const CharacterParams& params) {
  return build_in_group<Character>(params);
}

// The order matters. Views come first, because skins, moods and goods are applied to them. The
// skin precedes the basket, since setting a skin returns the skeleton to its setup pose and drops
// attachments. The mood and carry kind precede load_basket, which picks its slot by both. set_view
// comes last and starts the first idle animation with all of these in place.
void Character::create() {
  id = opts.id;
  data = character_def(id);
  if (!data) {
    debug("character id " + std::to_string(id) + " out of range, using 1");
    id = 1;
    data = character_def(id);
  }
  kind = opts.kind.value_or("shopper");
  bad_boy = data->bad_boy;
  char_scale = opts.mode == "market" ? 0.75 : 1;

  create_view("side");
  if (!bad_boy) {
    create_view("back");
    create_view("front");
  }
  OutfitIndexes outfit;
  outfit.eyes = index_or_draw(opts.skin.eyes, static_cast<int>(eyes_def.size()), "eyes");
  outfit.top = index_or_draw(opts.skin.top, static_cast<int>(tops_def.size()), "top");
  outfit.bottom = index_or_draw(opts.skin.bottom, static_cast<int>(bottoms_def.size()), "bottom");
  // Keeps the indexes actually used, including drawn ones, rather than those requested.
  skin_params = outfit;
  set_skin(outfit);
  set_mood(opts.mood.value_or("normal"));
  if (opts.x) set_x(*opts.x);
  if (opts.y) set_y(*opts.y);
  start(true);
  set_basket(opts.animation.value_or("none"));
  load_basket(opts.goods, opts.goods_id);
  if (!bad_boy) {
    SpeechBubbleParams bp;
    // The scale is applied to the view layers and not to the character itself, so the bubble's
    // offset is scaled by hand: in market mode 30 becomes 22.5 and -213 becomes -159.75.
    bp.x = 30 * char_scale;
    bp.y = -213 * char_scale;
    bp.group = this;
    items["speech_bubble"] = new_speech_bubble(bp);
  }
  // The thief has only a side view, so a requested start view is ignored for him.
  const std::string first = bad_boy ? "side" : opts.start_view.value_or("front");
  set_view(first, opts.direction.value_or(1));
}

// Returns null for a view that was not created, such as the thief's back and front; the loops over
// kViewOrder rely on this to skip it.
std::shared_ptr<CharacterView> Character::view(std::string_view name) const {
  return std::dynamic_pointer_cast<CharacterView>(item("view_" + std::string(name)));
}

void Character::create_view(const std::string& name) {
  const std::string key = "view_" + name;
  // A second call for the same name changes nothing.
  if (item(key)) return;
  auto l = add_layer(name);
  CharacterViewParams vp;
  vp.data_file = skeleton_path(data->kind, name);
  vp.view_id = name;
  vp.kind = data->kind;
  vp.group = l.get();
  auto v = new_character_view(vp);
  // Scaling the layer leaves the view free to mirror itself: set_direction writes the x scale of a
  // layer inside the view.
  if (char_scale != 1) l->set_scale(char_scale, char_scale);
  v->idx_name = key;
  items[key] = v;
}

void Character::set_skin(const OutfitIndexes& indexes) {
  SkinParts parts;
  parts.body = data->skin;
  parts.eyes = outfit_skin(eyes_def, indexes.eyes);
  // The thief wears a fixed top and bottom whatever the indexes say; his eyes still follow the
  // index.
  parts.top = bad_boy ? std::optional<std::string>(kThiefTop) : outfit_skin(tops_def, indexes.top);
  parts.bottom =
      bad_boy ? std::optional<std::string>(kThiefBottom) : outfit_skin(bottoms_def, indexes.bottom);
  for (const char* n : kViewOrder)
    if (auto v = view(n)) v->set_skin(parts);
}

void Character::add_attachment(std::string_view slot,
                               const std::optional<std::string>& attachment) {
  for (const char* n : kViewOrder)
    if (auto v = view(n)) v->add_attachment(slot, attachment);
}

void Character::start(bool running) {
  for (const char* n : kViewOrder) {
    auto v = view(n);
    if (!v) continue;
    auto l = layer(n);
    // Only a view on a visible layer gets frame steps; running = false stops every view.
    v->start(running ? l && l->is_visible() : false);
  }
}

// ---- carrying --------------------------------------------------------------------------------

void Character::remove_basket() {
  // Clears the slots of every carry kind, not just the current one, so nothing of an earlier kind
  // stays attached.
  for (const auto& [carry, row] : baskets_def) {
    add_attachment(row.slot, std::nullopt);
    if (row.slot_floor) add_attachment(*row.slot_floor, std::nullopt);
  }
  for (const char* n : kViewOrder)
    if (auto v = view(n)) v->trolley_shadow(false);
}

void Character::set_basket(const std::string& carry) {
  // An unchanged kind returns before remove_basket, so the goods already carried stay in place.
  if (carry == basket_kind) return;
  remove_basket();
  if (carry == "trolley")
    for (const char* n : kViewOrder)
      if (auto v = view(n)) v->trolley_shadow(true);
  // No animation changes here; the new kind takes effect when get_animation next reads it.
  basket_kind = carry;
}

void Character::load_basket(bool goods, std::optional<int> filling) {
  const BasketDef* row = basket_def(basket_kind);
  // A carry kind without a table row holds no goods, so there is nothing to fill or empty.
  if (!row) return;
  const bool floor = basket_kind == "basket" && mood == "impatient";
  // The floor slot is used only for a hand basket in the impatient mood and only if the row has
  // one. The view is not considered here; fix_basket_slot corrects that before the next animation.
  const std::string& target = floor && row->slot_floor ? *row->slot_floor : row->slot;
  if (!goods) {
    goods_id.reset();
    // Both places: an impatient carrier may hold its goods in the hand in the side view.
    add_attachment(row->slot, std::nullopt);
    if (row->slot_floor) add_attachment(*row->slot_floor, std::nullopt);
    return;
  }
  const int n = static_cast<int>(row->goods.size());
  // With 4 fillings, a request for 6 is dropped and a number from 1 to 4 is drawn instead.
  if (filling && (*filling < 1 || *filling > n)) {
    debug("goods_id " + std::to_string(*filling) + " out of range, drawn at random");
    filling.reset();
  }
  goods_id = filling ? *filling : draw(1, n);
  add_attachment(target, row->goods[static_cast<size_t>(*goods_id - 1)]);
}

// Moves the goods between floor and hand slot to suit the pose about to play: an impatient shopper
// seen from the front or back has the basket on the floor, but in the side view or any other mood
// in the hand. Clearing the other slot keeps the goods from showing twice.
void Character::fix_basket_slot() {
  if (basket_kind != "basket" || !goods_id) return;
  const BasketDef* row = basket_def("basket");
  if (!row || !row->slot_floor || *goods_id < 1 || *goods_id > static_cast<int>(row->goods.size()))
    return;
  const std::string& filling = row->goods[static_cast<size_t>(*goods_id - 1)];
  if (mood == "impatient" && active_view != "side") {
    add_attachment(*row->slot_floor, filling);
    add_attachment(row->slot, std::nullopt);
  } else {
    add_attachment(*row->slot_floor, std::nullopt);
    add_attachment(row->slot, filling);
  }
}

void Character::speak(bool visible) {
  // The thief is given no bubble, so for him this does nothing.
  if (auto b = std::dynamic_pointer_cast<SpeechBubble>(item("speech_bubble"))) b->show(visible);
}

// ---- views and animations --------------------------------------------------------------------

void Character::set_view(const std::string& name, std::optional<int> dir, bool no_idle) {
  const int d = dir.value_or(direction);
  for (const char* n : kViewOrder) {
    if (auto l = layer(n)) l->set_visible(name == n);
    auto v = view(n);
    if (!v) continue;
    v->set_direction(d);
    if (name != n) {
      // A hidden view stands in an idle pose, drawn once.
      if (auto idle = get_animation("idle", std::string(n))) {
        v->set_animation(idle->name);
        engine::FrameEvent e;
        // The current frame time keeps the view's clock in step with the real frames, as
        // enterFrame works out its step from the previous time.
        e.time_ms = engine::engine().frame_time_ms();
        v->enterFrame(e);
      }
    }
    v->start(name == n);
  }
  direction = d;
  active_view = name;
  // walk_to passes no_idle because it picks the walking animation itself; an idle here would
  // replace one already playing.
  if (no_idle) return;
  play_animation("idle");
  if (state != "entering" && state != "leaving") start_random_behaviour(true);
}

std::optional<AnimationEntry> Character::get_animation(std::string_view action,
                                                       std::optional<std::string> view_name) const {
  return pick_animation(view_name.value_or(active_view), action, mood, basket_kind);
}

bool Character::play_animation(const std::optional<std::string>& action, AnimCallback callback) {
  auto v = view(active_view);
  if (!v) return false;
  auto keep = shared();  // a callback run by the view may destroy the character
  auto entry = action ? get_animation(*action) : std::nullopt;
  if (!entry) {
    // The character holds its last pose; the callback of this call is not kept.
    v->set_animation();
    return false;
  }
  // Done before the animation is set, because mood or view may have changed since the goods were
  // attached.
  fix_basket_slot();
  if (!v->set_animation(entry->name, entry->loop, std::move(callback))) return false;
  // The follow-up is looked up with the same view, mood and carry kind, then queued behind the
  // entry just set.
  if (entry->next_anim)
    if (auto next = get_animation(*entry->next_anim)) v->add_animation(next->name, next->loop);
  return true;
}

// Restarts the wait, replacing any pending timer. The front view waits 3 to 5 seconds and rearms
// after each firing; the other views wait 1 to 2 seconds and fire once. A firing plays a random
// animation in about 60 of 100 cases.
void Character::start_random_behaviour(bool on) {
  cancel_timer("random_action");
  random_behaviour = on;
  if (!on) return;
  const bool front = active_view == "front";
  const int delay = front ? draw(3000, 5000) : draw(1000, 2000);
  std::weak_ptr<GameObject> w = weak();
  timers["random_action"] = engine::engine().timers().after(delay, [w] {
    auto self = std::static_pointer_cast<Character>(w.lock());
    if (!self || self->is_destroyed()) return;
    // The fired timer is forgotten first, so the restart below does not cancel a timer that has
    // already run.
    self->timers.erase("random_action");
    if (draw(1, 100) <= 60) self->play_animation("random");
    if (self->active_view == "front") self->start_random_behaviour(true);
  });
}

void Character::set_mood(const std::string& next) {
  if (next == mood) return;
  mood = next;
  // A walk in progress keeps its animation; the new mood shows when the next animation is picked.
  if (is_walking) return;
  play_animation("idle");
  start_random_behaviour(random_behaviour);
}

// ---- walking ---------------------------------------------------------------------------------

void Character::walk_to(std::optional<double> x, std::optional<std::string> end_view,
                        std::optional<int> end_direction, AnimCallback callback,
                        std::optional<double> y, std::optional<double> scale) {
  speak(false);
  // A new walk replaces the running one, whose callback is then not called by its completion.
  cancel_transition("walk_to");
  if (!x) {
    // Without a target the character stops where it stands and finishes at once, callback
    // included.
    finish_walk(end_view, end_direction, std::move(callback));
    return;
  }
  const double speed = opts.speed && *opts.speed > 0 ? *opts.speed : draw(80, 100);
  const double dx = *x - this->x();
  // Time follows distance, so speed is in units per second: 180 units to the left at speed 90 take
  // 2000 ms, with walking = -1.
  const double duration = 1000 * std::abs(dx) / speed;
  const int walking = dx > 0 ? 1 : -1;
  auto side = view("side");
  if (active_view != "side" || !side || side->direction != walking)
    set_view("side", walking, true);
  // A walk redirected midway keeps its animation running instead of starting it again.
  if (!is_walking) {
    is_walking = true;
    start_random_behaviour(false);
    play_animation(bad_boy ? "run" : "walk");
  }
  engine::TweenParams tp;
  tp.props = {{"x", *x}};
  if (y) tp.props.push_back({"y", *y});
  if (scale) {
    tp.props.push_back({"xScale", *scale});
    tp.props.push_back({"yScale", *scale});
  }
  tp.time = duration;
  tp.easing = "linear";
  std::weak_ptr<GameObject> w = weak();
  // The end direction defaults to the walking direction, so the character keeps facing the way it
  // went. The weak reference lets it be destroyed during the walk.
  tp.on_complete = [w, end_view, dir = end_direction.value_or(walking),
                    cb = std::move(callback)]() mutable {
    auto self = std::static_pointer_cast<Character>(w.lock());
    if (!self || self->is_destroyed()) return;
    self->transitions.erase("walk_to");
    self->finish_walk(end_view, dir, std::move(cb));
  };
  transitions["walk_to"] = engine::engine().tweens().to(weak().lock(), tp);
}

void Character::finish_walk(std::optional<std::string> end_view, std::optional<int> dir,
                            AnimCallback callback) {
  // Holds the character through the callback, which may destroy it.
  auto keep = shared();
  // Cleared before set_view and the callback, so a mood set from the callback plays its idle
  // animation at once.
  is_walking = false;
  if (bad_boy) end_view = "side";
  // set_view plays the idle that ends the walk animation; without an end view, the shopper's
  // current animation is left as it is.
  if (end_view) set_view(*end_view, dir);
  if (callback) callback();
}

void Character::on_destroy() {
  skin_params.reset();
  runtime::GameObject::on_destroy();
}

}  // namespace hub::lib_shoppers
