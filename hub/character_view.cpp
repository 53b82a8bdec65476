// The character view: one body view of a shopper (one skeleton kind and view) with its own
// skeleton data, animation state, composite skin and per-frame step. Animations live in files
// of their own and are read on first use; a view keeps at most three of them at a time.
#include <any>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/display/display.h"
#include "engine/display/image.h"
#include "engine/skeleton/skeleton_json.h"
#include "hub/lib_shoppers.h"
#include "runtime/globals.h"
#include "runtime/osd.h"
#include "runtime/sounds.h"
#include "runtime/utils.h"

namespace hub::lib_shoppers {

namespace {

constexpr double kDataScale = 0.25;
// The character's size at view scale 1, for the box drawn when its skeleton is missing.
constexpr double kBodyWidth = 86, kBodyHeight = 205;
// Animations a view keeps in its data before the next load empties the list.
constexpr size_t kCachedAnimations = 3;

void debug(const std::string& msg) { runtime::utils::debug_line(kTag, msg); }

void osd_notice(const std::string& text, std::array<double, 4> color) {
  if (!runtime::setting_true("debug_osd")) return;
  runtime::osd::Params p;
  p.text = text;
  p.x = 340;
  p.y = 160;
  p.size = 10;
  p.color = color;
  p.fadeout_delay = 3000;
  p.distance = 160;
  runtime::osd::show(p);
}

}  // namespace

std::shared_ptr<CharacterView> new_character_view(const CharacterViewParams& params) {
  return build_in_group<CharacterView>(params);
}

void CharacterView::create() {
  view_id = opts.view_id;
  animation_prefix = lib_shoppers::animation_prefix(opts.kind, view_id);
  auto back = add_layer("back");
  auto front = add_layer("front");
  auto shadow = engine::display::new_image(back.get(), "images/shadow.png", 260.0 / 3, 32.0 / 3);
  items["shadow"] = shadow;

  auto read = engine::skeleton::SkeletonJson(kDataScale).read_resource(opts.data_file);
  if (!read) {
    // A missing or broken skeleton must not take the hub down: the view stands as a box.
    engine::log_line(std::string(kTag) + ": skeleton file " + opts.data_file +
                     " not read: " + read.error);
    build_placeholder();
  } else {
    data = read.value;
    skeleton = std::make_shared<engine::skeleton::Skeleton>(data);
    skeleton->set_image_callback([](const std::string& name, double w, double h) {
      return std::make_shared<engine::Image>(kAttachmentFolder + name + ".png", w, h);
    });
    skeleton->group()->set_position(0, 0);
    front->insert(skeleton->group());
    state = std::make_shared<engine::skeleton::AnimationState>(data);
    install_listeners();
  }
  if (opts.x) set_x(*opts.x);
  if (opts.y) set_y(*opts.y);
}

void CharacterView::build_placeholder() {
  auto front = layer("front");
  auto box = engine::display::new_rounded_rect(front.get(), 0, 0, kBodyWidth, kBodyHeight, 12);
  box->set_anchor(0.5, 1);  // stands on the view's origin like the rig
  box->set_fill_color(0.86, 0.82, 0.76, 0.9);
  box->set_stroke_color(0.55, 0.45, 0.38);
  box->set_stroke_width(2);
  items["placeholder"] = box;
}

void CharacterView::install_listeners() {
  state->on_end([](engine::skeleton::TrackEntry& entry) {
    // Cleared before the call: a callback runs once and may set the next animation itself.
    auto* fn = std::any_cast<AnimCallback>(&entry.user_data);
    if (!fn || !*fn) return;
    AnimCallback cb = std::move(*fn);
    entry.user_data.reset();
    cb();
  });
  state->on_start([](engine::skeleton::TrackEntry& entry) {
    if (entry.animation()) osd_notice(entry.animation()->name(), {1, 0, 0, 1});
  });
  state->on_event([](engine::skeleton::TrackEntry&, const engine::skeleton::EventFired& e) {
    if (auto* s = runtime::sounds::module())
      s->play_event_sound(e.name, e.string_value == "free_channel");
    osd_notice(e.name + " (" + std::to_string(e.int_value) + ")", {0, 1, 0, 1});
  });
}

// ---- skin and attachments ------------------------------------------------------------------

void CharacterView::set_skin(const std::optional<SkinParts>& parts) {
  if (!parts) return;
  skin = std::make_shared<engine::skeleton::Skin>("character_skin");
  if (data) {
    for (const auto& part : {parts->body, parts->eyes, parts->top, parts->bottom}) {
      if (!part) continue;
      if (auto s = data->find_skin(*part)) skin->add_all(*s);
    }
  }
  if (skeleton) {
    // Set as it is, then the setup pose: attachments put on slots before are gone.
    skeleton->set_skin(skin);
    skeleton->set_to_setup_pose();
  }
  skin_params = parts;
}

void CharacterView::attach_skin(std::string_view name) {
  if (!data || !skin) return;
  if (auto s = data->find_skin(name)) skin->add_all(*s);
}

void CharacterView::refresh_skin() {
  set_skin(skin_params);
  if (attachments.empty()) return;
  runtime::json dump = runtime::json::object();
  for (const auto& [slot, name] : attachments) dump[slot] = name;
  runtime::utils::print_r(dump);
  auto recorded = attachments;  // add_attachment writes into the record
  for (const auto& [slot, name] : recorded) add_attachment(slot, name);
}

void CharacterView::add_attachment(std::string_view slot,
                                   const std::optional<std::string>& attachment) {
  if (!skeleton) return;
  if (!skeleton->find_slot(slot)) {
    debug(view_id + " Slot not found: " + std::string(slot));
    return;
  }
  if (!attachment) {
    skeleton->set_attachment(slot, "");
    attachments.erase(std::string(slot));
    return;
  }
  // Looked up in the composite skin, then in the default skin.
  if (!skeleton->set_attachment(slot, *attachment)) {
    debug("Attachment not found: " + *attachment);
    return;
  }
  attachments[std::string(slot)] = *attachment;
}

// ---- animations ------------------------------------------------------------------------------

std::shared_ptr<const engine::skeleton::Animation> CharacterView::find_animation(
    const std::string& name) {
  if (auto a = data->find_animation(name)) return a;
  if (data->animations().size() >= kCachedAnimations) data->clear_animations();
  const std::string path = kAnimationFolder + animation_prefix + name + ".json";
  auto doc = runtime::utils::loadTable(path, runtime::utils::Base::Resource);
  if (doc && doc->is_object()) {
    auto r = engine::skeleton::SkeletonJson(kDataScale).read_animation(*data, name, *doc);
    if (!r) debug(view_id + " animation " + path + " not read: " + r.error);
  }
  return data->find_animation(name);
}

bool CharacterView::set_animation(const std::optional<std::string>& name, bool loop,
                                  AnimCallback callback) {
  auto st = state;  // a callback may destroy the view while the state works
  if (!skeleton || !st) return false;
  auto keep = shared();
  if (!name) {
    st->clear_track(0);
    return false;
  }
  // A replaced entry never runs its callback.
  if (auto cur = st->current(0)) cur->user_data.reset();
  auto anim = find_animation(*name);
  if (!anim) return false;
  auto entry = st->set_animation(0, anim, loop);
  if (!entry) return false;
  if (callback) entry->user_data = std::move(callback);
  return true;
}

bool CharacterView::add_animation(const std::string& name, bool loop) {
  if (!skeleton || !state) return false;
  auto anim = find_animation(name);
  if (!anim) return false;
  return state->add_animation(0, anim, loop, 0) != nullptr;
}

// ---- frame step ------------------------------------------------------------------------------

void CharacterView::enterFrame(const engine::FrameEvent& event) {
  // Held for the step: an animation's callback may destroy the view in the middle of it.
  auto sk = skeleton;
  auto st = state;
  if (!sk || !st) return;
  auto keep = shared();
  const double now = event.time_ms / 1000;
  if (!frame_clock) frame_clock = now;
  const double step = now - *frame_clock;
  frame_clock = now;
  st->update(step);
  st->apply(*sk);
  sk->update_world_transform();
  sk->redraw();
}

void CharacterView::start(bool running, bool force) {
  if (running == is_running && !force) return;
  engine::engine().frames().remove(frame_listener_);
  frame_listener_ = {};
  if (running) {
    std::weak_ptr<CharacterView> self = std::static_pointer_cast<CharacterView>(shared());
    frame_listener_ = engine::engine().frames().add(
        [self](const engine::FrameEvent& e) {
          if (auto v = self.lock(); v && !v->is_destroyed()) v->enterFrame(e);
        },
        nullptr, "character_view");
  }
  is_running = running;
}

// ---- direction and shadows -------------------------------------------------------------------

void CharacterView::set_direction(int dir) {
  if (auto front = layer("front")) front->set_x_scale(dir);
  direction = dir;
}

void CharacterView::trolley_shadow(bool on) {
  destroy_item("trolley_shadow");
  if (!on) return;
  auto front = layer("front");
  if (!front) return;
  auto s = std::make_shared<engine::Image>("images/shadow.png", 97, 8.8);
  s->set_position(109, 0);
  front->insert(0, s);  // under the skeleton, mirrored with it
  items["trolley_shadow"] = s;
}

void CharacterView::print_data(std::string_view field) {
  if (!data) return;
  auto line = [this](size_t i, const std::string& name) {
    debug(view_id + " " + std::to_string(i + 1) + " " + name);
  };
  if (field == "animations")
    for (size_t i = 0; i < data->animations().size(); ++i) line(i, data->animations()[i]->name());
  else if (field == "skins")
    for (size_t i = 0; i < data->skins().size(); ++i) line(i, data->skins()[i]->name());
  else if (field == "bones")
    for (size_t i = 0; i < data->bones().size(); ++i) line(i, data->bones()[i].name);
  else if (field == "slots")
    for (size_t i = 0; i < data->slots().size(); ++i) line(i, data->slots()[i].name);
  else if (field == "events")
    for (size_t i = 0; i < data->events().size(); ++i) line(i, data->events()[i].name);
}

void CharacterView::on_destroy() {
  start(false, true);
  skin.reset();
  skeleton.reset();
  state.reset();
  runtime::GameObject::on_destroy();
}

}  // namespace hub::lib_shoppers
