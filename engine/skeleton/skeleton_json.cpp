/*
 * Builds skeleton data and animations from decoded JSON, checking each value as it is read. Small
 * typed readers fetch one member each, apply a default when it is absent, and throw through fail()
 * with the place of the error; the public read methods catch that and return a message. A skeleton
 * is read in dependency order: bones, slots, skins, events, then animations, because later
 * sections look up names that earlier ones declared. Names become indices here, so a reference to
 * an unknown bone or slot ends the read.
 */
#include "engine/skeleton/skeleton_json.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/files/files.h"

namespace engine::skeleton {

using nlohmann::json;

namespace {

// Thrown inside the reader only; read() turns it into an error value.
struct BadData : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Being noreturn lets callers such as curve_of end in a call to it without a return value.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw BadData(where + ": " + what);
}

// An absent key yields a shared null, so absent and explicit null are the same to the readers
// below. The null is static because a reference to it leaves the function.
const json& member(const json& o, const char* key) {
  static const json none;
  auto it = o.find(key);
  return it == o.end() ? none : *it;
}

double number(const json& o, const char* key, double def, const std::string& where) {
  const json& v = member(o, key);
  if (v.is_null()) return def;
  if (!v.is_number()) fail(where, std::string("\"") + key + "\" must be a number");
  double d = v.get<double>();
  // A NaN or infinity could come from a document built in memory; it would spread through every
  // transform computed from it.
  if (!std::isfinite(d)) fail(where, std::string("\"") + key + "\" must be finite");
  return d;
}

int integer(const json& o, const char* key, int def, const std::string& where) {
  const json& v = member(o, key);
  if (v.is_null()) return def;
  auto n = checked_int<int>(v);
  if (!n) fail(where, std::string("\"") + key + "\" must be a whole number within range");
  return *n;
}

// Missing and empty text look alike to the caller, so required names are tested with empty()
// afterwards.
std::string text(const json& o, const char* key, const std::string& where) {
  const json& v = member(o, key);
  if (v.is_null()) return {};
  if (!v.is_string()) fail(where, std::string("\"") + key + "\" must be a text");
  return v.get<std::string>();
}

// The fallback must be static: callers loop over items() of the returned reference, which has to
// outlive the call.
const json& object_or_empty(const json& o, const char* key, const std::string& where) {
  static const json empty = json::object();
  const json& v = member(o, key);
  if (v.is_null()) return empty;
  if (!v.is_object()) fail(where, std::string("\"") + key + "\" must be an object");
  return v;
}

const json& array_or_empty(const json& o, const char* key, const std::string& where) {
  static const json empty = json::array();
  const json& v = member(o, key);
  if (v.is_null()) return empty;
  if (!v.is_array()) fail(where, std::string("\"") + key + "\" must be a list");
  return v;
}

// A missing colour is opaque white, the neutral tint. A value that is not text takes the same
// error path as malformed hex.
Rgba color_of(const json& o, const char* key, const std::string& where) {
  const json& v = member(o, key);
  if (v.is_null()) return {};
  auto c = v.is_string() ? parse_rgba(v.get_ref<const std::string&>()) : std::nullopt;
  if (!c) fail(where, std::string("\"") + key + "\" must be a colour \"rrggbb\" or \"rrggbbaa\"");
  return *c;
}

Curve curve_of(const json& key, const std::string& where) {
  std::string c = text(key, "curve", where);
  if (c.empty() || c == "linear") return Curve::Linear;
  if (c == "stepped") return Curve::Stepped;
  fail(where, "unknown curve \"" + c + "\"");
}

double time_of(const json& key, const std::string& where) {
  double t = number(key, "time", 0, where);
  if (t < 0) fail(where, "\"time\" must not be negative");
  return t;
}

template <class F>
void sort_by_time(std::vector<F>& frames) {
  // Stable, so keys with equal times keep their order in the document.
  std::stable_sort(frames.begin(), frames.end(),
                   [](const F& a, const F& b) { return a.time < b.time; });
}

// Keys of one or two numbers: xk/yk name the members, scale multiplies them.
std::vector<Key> read_keys(const json& list, const char* xk, const char* yk, double def,
                           double scale, const std::string& where) {
  if (!list.is_array()) fail(where, "keys must be a list");
  std::vector<Key> keys;
  keys.reserve(list.size());
  for (const auto& k : list) {
    if (!k.is_object()) fail(where, "a key must be an object");
    Key key;
    key.time = time_of(k, where);
    key.x = number(k, xk, def, where) * scale;
    // A null yk marks a timeline of one number and leaves y at 0. The default is multiplied by
    // scale as well, which changes nothing because the one caller with a scale other than a fixed
    // 1 passes a default of 0. With scale 0.5, a translate key of {"x": 10} becomes (5, 0).
    key.y = yk ? number(k, yk, def, where) * scale : 0;
    key.curve = curve_of(k, where);
    keys.push_back(key);
  }
  sort_by_time(keys);
  return keys;
}

// Takes the data as const and builds the animation apart from it, so a throw halfway leaves the
// data untouched. Bones, slots and events must already be filled in, since names are resolved
// against them.
std::shared_ptr<Animation> read_animation_doc(const SkeletonData& data, const std::string& name,
                                              const json& doc, double scale) {
  const std::string where = "animation \"" + name + "\"";
  if (!doc.is_object()) fail(where, "must be an object");
  auto anim = std::make_shared<Animation>(name);

  for (const auto& [bone_name, timelines] : object_or_empty(doc, "bones", where).items()) {
    const std::string w = where + ", bone \"" + bone_name + "\"";
    int bone = data.find_bone(bone_name);
    if (bone < 0) fail(w, "no such bone");
    if (!timelines.is_object()) fail(w, "must be an object");
    // Only translation is a length, so only it takes the scale; angles and scale factors are kept
    // as written. A missing scale member means 1, while a missing angle or offset means 0.
    for (const auto& [kind, keys] : timelines.items()) {
      if (kind == "rotate")
        anim->rotate.push_back({bone, read_keys(keys, "angle", nullptr, 0, 1, w)});
      else if (kind == "translate")
        anim->translate.push_back({bone, read_keys(keys, "x", "y", 0, scale, w)});
      else if (kind == "scale")
        anim->scale.push_back({bone, read_keys(keys, "x", "y", 1, 1, w)});
      else
        fail(w, "unknown timeline \"" + kind + "\"");
    }
  }

  for (const auto& [slot_name, timelines] : object_or_empty(doc, "slots", where).items()) {
    const std::string w = where + ", slot \"" + slot_name + "\"";
    int slot = data.find_slot(slot_name);
    if (slot < 0) fail(w, "no such slot");
    if (!timelines.is_object()) fail(w, "must be an object");
    for (const auto& [kind, keys] : timelines.items()) {
      if (!keys.is_array()) fail(w, "keys must be a list");
      if (kind == "attachment") {
        AttachmentTimeline tl{slot, {}};
        for (const auto& k : keys) {
          if (!k.is_object()) fail(w, "a key must be an object");
          // Attachment keys have no curve. A key without a name stores an empty one, and names are
          // not checked against the skins here.
          tl.frames.push_back({time_of(k, w), text(k, "name", w)});
        }
        sort_by_time(tl.frames);
        anim->attachment.push_back(std::move(tl));
      } else if (kind == "color") {
        ColorTimeline tl{slot, {}};
        for (const auto& k : keys) {
          if (!k.is_object()) fail(w, "a key must be an object");
          tl.frames.push_back({time_of(k, w), color_of(k, "color", w), curve_of(k, w)});
        }
        sort_by_time(tl.frames);
        anim->color.push_back(std::move(tl));
      } else if (kind == "alpha") {
        // Only x carries the alpha; a key that leaves it out counts as fully opaque.
        anim->alpha.push_back({slot, read_keys(keys, "alpha", nullptr, 1, 1, w)});
      } else {
        fail(w, "unknown timeline \"" + kind + "\"");
      }
    }
  }

  for (const auto& k : array_or_empty(doc, "events", where)) {
    const std::string w = where + ", event";
    if (!k.is_object()) fail(w, "must be an object");
    Event e;
    e.time = time_of(k, w);
    e.name = text(k, "name", w);
    if (e.name.empty()) fail(w, "needs a \"name\"");
    // Values not keyed take the event's declared defaults.
    const EventData* def = data.find_event(e.name);
    // An event that the skeleton does not declare is accepted, with 0, 0 and an empty string as
    // its defaults.
    e.int_value = integer(k, "int", def ? def->int_value : 0, w);
    e.float_value = number(k, "float", def ? def->float_value : 0, w);
    // Tests for null rather than for empty text, so a key with "string": "" overrides a declared
    // default instead of falling back to it.
    e.string_value = member(k, "string").is_null() ? (def ? def->string_value : std::string())
                                                   : text(k, "string", w);
    anim->events.push_back(std::move(e));
  }
  sort_by_time(anim->events);
  // Called last, when every timeline has been added and its frames are in time order.
  anim->finish();
  return anim;
}

// Gives nullptr for a type other than region, which the caller skips, so one unsupported
// attachment does not stop the whole skeleton from loading. Malformed values still throw.
std::shared_ptr<Attachment> read_attachment(const std::string& name, const json& o, double scale,
                                            const std::string& where) {
  if (!o.is_object()) fail(where, "must be an object");
  std::string type = text(o, "type", where);
  if (!type.empty() && type != "region") {
    log_line("skeleton: " + where + ": attachments of type \"" + type + "\" are not drawn");
    return nullptr;
  }
  auto a = std::make_shared<Attachment>();
  a->name = name;
  a->image = text(o, "name", where);
  // The key in the skin and the image may differ: an entry "head" with "name": "head_blue" is
  // looked up as "head" but drawn from "head_blue". Without "name" both are "head".
  if (a->image.empty()) a->image = name;
  a->x = number(o, "x", 0, where) * scale;
  a->y = number(o, "y", 0, where) * scale;
  a->rotation = number(o, "rotation", 0, where);
  a->scale_x = number(o, "scaleX", 1, where);
  a->scale_y = number(o, "scaleY", 1, where);
  // The size is scaled here along with the offset, while scaleX and scaleY stay as written;
  // scaling those too would apply the factor twice.
  a->width = number(o, "width", 0, where) * scale;
  a->height = number(o, "height", 0, where) * scale;
  if (a->width < 0 || a->height < 0) fail(where, "width and height must not be negative");
  a->color = color_of(o, "color", where);
  return a;
}

}  // namespace

// Fills a fresh object and hands it out only at the end, so a failure at any point discards the
// partial data and the caller gets just the message.
ReadResult<SkeletonData> SkeletonJson::read(const json& doc) const {
  try {
    if (!doc.is_object()) fail("skeleton", "must be an object");
    auto data = std::make_shared<SkeletonData>();
    data->scale_ = scale_;

    const json& bones = array_or_empty(doc, "bones", "skeleton");
    if (bones.empty()) fail("skeleton", "needs at least one bone");
    for (const auto& b : bones) {
      if (!b.is_object()) fail("skeleton", "a bone must be an object");
      BoneData bd;
      bd.name = text(b, "name", "bone");
      const std::string w = "bone \"" + bd.name + "\"";
      if (bd.name.empty()) fail("bone", "needs a \"name\"");
      if (data->find_bone(bd.name) >= 0) fail(w, "is declared twice");
      std::string parent = text(b, "parent", w);
      if (!parent.empty()) {
        // The bone itself is not in the list yet, so it can't be its own parent, and a parent's
        // index is always lower than its child's. That rules out cycles and lets one forward pass
        // over the bones meet parents first.
        bd.parent = data->find_bone(parent);
        if (bd.parent < 0) fail(w, "parent \"" + parent + "\" must be a bone declared before it");
      }
      // Taken before the push, so the index equals the position in the vector; find_bone returns
      // this index and others use it to address the bone.
      bd.index = static_cast<int>(data->bones_.size());
      bd.length = number(b, "length", 0, w) * scale_;
      bd.x = number(b, "x", 0, w) * scale_;
      bd.y = number(b, "y", 0, w) * scale_;
      bd.rotation = number(b, "rotation", 0, w);
      bd.scale_x = number(b, "scaleX", 1, w);
      bd.scale_y = number(b, "scaleY", 1, w);
      data->bones_.push_back(std::move(bd));
    }

    for (const auto& s : array_or_empty(doc, "slots", "skeleton")) {
      if (!s.is_object()) fail("skeleton", "a slot must be an object");
      SlotData sd;
      sd.name = text(s, "name", "slot");
      const std::string w = "slot \"" + sd.name + "\"";
      if (sd.name.empty()) fail("slot", "needs a \"name\"");
      if (data->find_slot(sd.name) >= 0) fail(w, "is declared twice");
      std::string bone = text(s, "bone", w);
      sd.bone = data->find_bone(bone);
      // A slot without a "bone" member also ends here, because no bone can have an empty name.
      if (sd.bone < 0) fail(w, "no such bone \"" + bone + "\"");
      sd.index = static_cast<int>(data->slots_.size());
      sd.attachment = text(s, "attachment", w);
      sd.color = color_of(s, "color", w);
      data->slots_.push_back(std::move(sd));
    }

    for (const auto& [skin_name, slots] : object_or_empty(doc, "skins", "skeleton").items()) {
      const std::string w = "skin \"" + skin_name + "\"";
      if (!slots.is_object()) fail(w, "must be an object");
      // The default skin fills the object that default_skin_ already points to, so the list and
      // default_skin() share one skin. A separate object would leave default_skin() empty.
      auto skin = skin_name == "default" ? data->default_skin_ : std::make_shared<Skin>(skin_name);
      for (const auto& [slot_name, atts] : slots.items()) {
        int slot = data->find_slot(slot_name);
        if (slot < 0) fail(w, "no such slot \"" + slot_name + "\"");
        if (!atts.is_object()) fail(w + ", slot \"" + slot_name + "\"", "must be an object");
        for (const auto& [att_name, att] : atts.items()) {
          auto a = read_attachment(att_name, att, scale_, w + ", attachment \"" + att_name + "\"");
          if (a) skin->add(slot, att_name, std::move(a));
        }
      }
      data->skins_.push_back(std::move(skin));
    }
    // With no default skin in the document, the empty one goes to the front, so finding a skin by
    // the name "default" succeeds either way.
    if (!data->find_skin("default")) data->skins_.insert(data->skins_.begin(), data->default_skin_);

    // nlohmann::json keeps object members sorted by key, so skins, events and animations are
    // listed by name and not in the order of the document. Bones and slots are arrays and keep
    // theirs.
    for (const auto& [event_name, e] : object_or_empty(doc, "events", "skeleton").items()) {
      const std::string w = "event \"" + event_name + "\"";
      if (!e.is_object()) fail(w, "must be an object");
      EventData ed;
      ed.name = event_name;
      ed.int_value = integer(e, "int", 0, w);
      ed.float_value = number(e, "float", 0, w);
      ed.string_value = text(e, "string", w);
      data->events_.push_back(std::move(ed));
    }

    // Events come before this step because animation keys copy their declared defaults.
    for (const auto& [anim_name, a] : object_or_empty(doc, "animations", "skeleton").items())
      data->animations_.push_back(read_animation_doc(*data, anim_name, a, scale_));

    return {std::move(data), {}};
  } catch (const std::exception& e) {
    // Catches the JSON library's exceptions as well as BadData, so both come back as an error
    // value.
    return {nullptr, e.what()};
  }
}

ReadResult<SkeletonData> SkeletonJson::read_file(const std::filesystem::path& path) const {
  auto doc = files::read_json(path);
  if (!doc) return {nullptr, "cannot read a JSON document from " + path.string()};
  auto r = read(*doc);
  // Puts the path in front of the message, as in "rig.json: skeleton: needs at least one bone".
  if (!r) r.error = path.string() + ": " + r.error;
  return r;
}

ReadResult<SkeletonData> SkeletonJson::read_resource(std::string_view relative_path) const {
  auto p = files::path_in(files::Base::Resource, relative_path);
  if (!p) return {nullptr, "not a resource path: " + std::string(relative_path)};
  return read_file(*p);
}

ReadResult<const Animation> SkeletonJson::read_animation(SkeletonData& data, std::string_view name,
                                                         const json& doc) const {
  try {
    // Lengths are multiplied by this reader's scale, not by data.scale(), so use a reader with the
    // scale the skeleton was read at or the translations won't match the bones.
    std::shared_ptr<const Animation> anim =
        read_animation_doc(data, std::string(name), doc, scale_);
    // Reached only after the whole document has been read, which is what keeps the list unchanged
    // on failure. The list and the result share the same animation.
    data.add_animation(anim);
    return {std::move(anim), {}};
  } catch (const std::exception& e) {
    return {nullptr, e.what()};
  }
}

}  // namespace engine::skeleton
