// Image definitions: the records from which add_image builds images, sprites, tiled rectangles
// and shapes; load_def builds layers, groups and items from a list of them; add_shadow_shader
// dresses one child with the outline and shadow effect through a snapshot.
#include <cmath>
#include <map>

#include "engine/core/engine.h"
#include "runtime/globals.h"
#include "runtime/lib_object.h"
#include "runtime/utils.h"

namespace runtime {

namespace {

// A missing key, a value of another type and a def that is not an object (find then returns end())
// all give the fallback.
double num(const json& def, const char* key, double fallback) {
  auto it = def.find(key);
  return it != def.end() && it->is_number() ? it->get<double>() : fallback;
}
// The type check comes first because the constant operator[] may only be used for a key that
// exists. A key set to null counts as absent.
bool has(const json& def, const char* key) {
  return def.is_object() && def.contains(key) && !def[key].is_null();
}

// Built on first use. Map nodes stay where they are when others are added, so the pointers that
// sprite_layout hands out remain valid.
std::map<std::string, json>& layouts() {
  static std::map<std::string, json> m;
  return m;
}

// The image sheet of a layout's sheet options: a grid ({width, height, numFrames}) or a frame
// list ({frames: [{x, y, width, height}]}), with the sheet's content size when given.
std::shared_ptr<engine::ImageSheet> make_sheet(const std::string& image, const json& opts) {
  double sw = num(opts, "sheetContentWidth", 0), sh = num(opts, "sheetContentHeight", 0);
  if (opts.contains("frames") && opts["frames"].is_array()) {
    std::vector<engine::SheetFrame> frames;
    for (const auto& f : opts["frames"])
      frames.push_back({num(f, "x", 0), num(f, "y", 0), num(f, "width", 0), num(f, "height", 0)});
    return engine::ImageSheet::frames(image, std::move(frames), sw, sh);
  }
  return engine::ImageSheet::grid(image, num(opts, "width", 0), num(opts, "height", 0),
                                  static_cast<int>(num(opts, "numFrames", 1)), sw);
}

// Missing fields give a sequence of one frame starting at 1. Entries of frames that aren't numbers
// are dropped: [1, "a", 3] becomes 1, 3.
engine::SpriteSequence read_sequence(const json& s) {
  engine::SpriteSequence q;
  q.name = s.value("name", std::string("default"));
  q.start = static_cast<int>(num(s, "start", 1));
  q.count = static_cast<int>(num(s, "count", 1));
  if (s.contains("frames") && s["frames"].is_array())
    for (const auto& f : s["frames"])
      if (f.is_number()) q.frames.push_back(f.get<int>());
  q.time = num(s, "time", 0);
  q.loop_count = static_cast<int>(num(s, "loopCount", 0));
  q.bounce = s.value("loopDirection", std::string()) == "bounce";
  return q;
}

// Fills in the layout's sheet and sequences; a layout without sequences gets the one sequence
// "empty" of every frame, stored into the layout so later sprites share it.
void settle_layout(json& layout) {
  // options and sequences are accepted as other names for sheet and sequenceData. Existing main
  // keys are kept, so settling a layout a second time changes nothing.
  if (!layout.contains("sheet") && layout.contains("options")) layout["sheet"] = layout["options"];
  if (!layout.contains("sequenceData") && layout.contains("sequences"))
    layout["sequenceData"] = layout["sequences"];
  if (!layout.contains("sequenceData") || layout["sequenceData"].is_null()) {
    // value returns a copy that the reference keeps alive, so writing to layout below can't
    // disturb it. A sheet of {"numFrames": 8} gives count 8, a frames list gives its length, and
    // no sheet gives 1.
    const json& sheet = layout.value("sheet", json::object());
    int count = sheet.contains("frames") && sheet["frames"].is_array()
                    ? static_cast<int>(sheet["frames"].size())
                    : static_cast<int>(num(sheet, "numFrames", 1));
    layout["sequenceData"] = {{"name", "empty"}, {"start", 1}, {"count", count},
                              {"time", 0},       {"loopCount", 0}};
  }
}

// Arguments that are missing or not numbers become 0. A polygon without a point list or a line
// with fewer than four values gives nullptr, which sends add_image to its fallback.
std::shared_ptr<engine::DisplayObject> make_shape(const std::string& kind, const json& a,
                                                  engine::Group* parent) {
  auto arg = [&a](size_t i) { return i < a.size() && a[i].is_number() ? a[i].get<double>() : 0.0; };
  namespace d = engine::display;
  if (kind == "newRect") return d::new_rect(parent, arg(0), arg(1), arg(2), arg(3));
  if (kind == "newRoundedRect")
    return d::new_rounded_rect(parent, arg(0), arg(1), arg(2), arg(3), arg(4));
  if (kind == "newCircle") return d::new_circle(parent, arg(0), arg(1), arg(2));
  if (kind == "newPolygon" && a.size() >= 3 && a[2].is_array()) {
    std::vector<engine::Vec2> v;
    const json& flat = a[2];
    // Coordinates are read in pairs and a leftover one is dropped: [0, 0, 10, 0, 10] gives two
    // points. A string or null among them makes get throw.
    for (size_t i = 0; i + 1 < flat.size(); i += 2)
      v.push_back({flat[i].get<double>(), flat[i + 1].get<double>()});
    return d::new_polygon(parent, arg(0), arg(1), std::move(v));
  }
  if (kind == "newLine" && a.size() >= 4) {
    std::vector<engine::Vec2> pts;
    for (size_t i = 0; i + 1 < a.size(); i += 2) pts.push_back({arg(i), arg(i + 1)});
    return d::new_line(parent, std::move(pts));
  }
  return nullptr;
}

// The list must match the kinds make_shape handles, so a new kind goes in both. Whether
// shape_params holds enough values is decided there, not here.
bool shape_known(const json& def) {
  static const char* kinds[] = {"newRect", "newRoundedRect", "newCircle", "newPolygon", "newLine"};
  if (!has(def, "shape") || !def["shape"].is_string() || !has(def, "shape_params")) return false;
  for (const char* k : kinds)
    if (def["shape"] == k) return true;
  return false;
}

// A colour of components 0 to 1 with alpha 1 when missing.
std::array<double, 4> unit_color(const json& c) {
  std::array<double, 4> out{1, 1, 1, 1};
  if (!c.is_array()) return out;
  for (size_t i = 0; i < 4 && i < c.size(); ++i)
    if (c[i].is_number()) out[i] = c[i].get<double>();
  return out;
}

void set_filter(engine::DisplayObject& o, const json& def) {
  // The effect is set before its parameters, because the record case below starts from the vectors
  // of the current effect.
  o.set_fill_effect(def["filter"].get<std::string>());
  if (!has(def, "filter_params") || !def["filter_params"].is_object()) return;
  for (const auto& [key, v] : def["filter_params"].items()) {
    if (v.is_number()) {
      o.set_effect_param(key, v.get<double>());
    } else if (v.is_array()) {
      std::vector<double> vec;
      for (const auto& x : v) vec.push_back(x.is_number() ? x.get<double>() : 0);
      o.set_effect_vector(key, vec);
    } else if (v.is_object()) {
      // A record sets the parameter's components one by one (x/y/z/w or r/g/b/a).
      auto cur = o.fill_effect().vectors.count(key) ? o.fill_effect().vectors.at(key)
                                                    : std::vector<double>{};
      // x and r both mean component 0, y and g component 1, and so on. Components not named keep
      // their value: {"y": 0.5} turns {1, 2, 3} into {1, 0.5, 3}, and an empty vector into {0,
      // 0.5}.
      static const char* names[2][4] = {{"x", "y", "z", "w"}, {"r", "g", "b", "a"}};
      for (const auto& [sub, sv] : v.items()) {
        if (!sv.is_number()) continue;
        for (const auto& row : names)
          for (size_t i = 0; i < 4; ++i)
            if (sub == row[i]) {
              if (cur.size() <= i) cur.resize(i + 1, 0);
              cur[i] = sv.get<double>();
            }
        o.set_effect_param(key + "." + sub, sv.get<double>());
      }
      if (!cur.empty()) o.set_effect_vector(key, cur);
    }
  }
}

}  // namespace

void register_sprite_layout(const std::string& name, json layout) {
  layouts()[name] = std::move(layout);
}

// The pointer leads into the registry itself, so what settle_layout fills in through it is there
// for later sprites of that name.
json* sprite_layout(const std::string& name) {
  auto it = layouts().find(name);
  return it == layouts().end() ? nullptr : &it->second;
}

// Takes the first source that fits (sprite_data, fill, known shape, then rect or image) and
// applies the common properties to the result. params come after the plain properties and can
// override them; the filter comes last.
ImageResult add_image(const json& def_in, engine::Group* parent,
                      std::shared_ptr<engine::ImageSheet> sheet) {
  const json def = def_in.is_object() ? def_in : json::object();
  namespace d = engine::display;
  ImageResult out;
  std::string image = def.value("image", std::string());
  if (has(def, "sprite_data")) {
    json local;
    json* layout = nullptr;
    // A name settles the registered layout in place, while an inline record is copied and settled
    // for this sprite alone. An unregistered name uses empty_layout, which gets the one-frame
    // sequence "empty".
    if (def["sprite_data"].is_string()) {
      layout = sprite_layout(def["sprite_data"].get<std::string>());
    } else {
      local = def["sprite_data"];
      layout = &local;
    }
    json empty_layout = json::object();
    if (!layout || !layout->is_object()) layout = &empty_layout;
    settle_layout(*layout);
    if (!sheet) sheet = make_sheet(image, layout->value("sheet", json::object()));
    std::vector<engine::SpriteSequence> seqs;
    const json& sd = (*layout)["sequenceData"];
    if (sd.is_array())
      for (const auto& s : sd) seqs.push_back(read_sequence(s));
    else if (sd.is_object())
      seqs.push_back(read_sequence(sd));
    auto sp = d::new_sprite(parent, sheet, std::move(seqs));
    if (def.contains("sequence") && def["sequence"].is_string())
      sp->set_sequence(def["sequence"].get<std::string>());
    if (def.contains("frame") && def["frame"].is_number()) sp->set_frame(def["frame"].get<int>());
    if (!(def.value("no_autoplay", false) == true)) sp->play();
    out.object = sp;
    out.sheet = sheet;
  } else if (has(def, "fill") && def["fill"].is_object()) {
    const json& f = def["fill"];
    auto r = d::new_rect(parent, 0, 0, num(def, "width", 0), num(def, "height", 0));
    // The repeating paint takes the inverse of the grid numbers: grid_x 4 gives 0.25. A grid
    // number of 0 gives 1 instead of a division by zero.
    double gx = num(f, "grid_x", 1), gy = num(f, "grid_y", 1);
    engine::Paint p = engine::Paint::repeating(f.value("image", std::string()),
                                               gx != 0 ? 1 / gx : 1, gy != 0 ? 1 / gy : 1);
    if (has(f, "offset_x")) p.offset_x = num(f, "offset_x", 0);
    if (has(f, "offset_y")) p.offset_y = num(f, "offset_y", 0);
    r->set_fill(p);
    out.object = r;
  } else if (shape_known(def)) {
    out.object = make_shape(def["shape"].get<std::string>(), def["shape_params"], parent);
  }
  // There is no object yet when nothing above matched or make_shape returned nullptr. A path
  // without an image gets a rect of size 0 by 0, to which the corner offsets are applied further
  // down.
  if (!out.object) {
    if (has(def, "path") && image.empty())
      out.object = d::new_rect(parent, 0, 0, 0, 0);
    else
      out.object = d::new_image(parent, image, num(def, "width", 0), num(def, "height", 0));
  }
  auto& o = *out.object;
  o.set_anchor(num(def, "anchor_x", 0.5), num(def, "anchor_y", 0.5));
  o.set_position(num(def, "x", 0), num(def, "y", 0));
  o.set_rotation(num(def, "rotation", 0));
  o.set_alpha(num(def, "alpha", 1));
  if (has(def, "visible")) o.set_visible(def["visible"] == true);
  // scale is the fallback for each axis: scale 2 with scale_y 1 gives 2 by 1.
  double scale = num(def, "scale", 1);
  o.set_scale(num(def, "scale_x", scale), num(def, "scale_y", scale));
  if (has(def, "blend") && def["blend"].is_string())
    if (auto m = engine::blend_mode_from_name(def["blend"].get<std::string>())) o.set_blend_mode(*m);
  if (has(def, "tint")) {
    auto c = utils::rgb2unit(def["tint"]);
    o.set_fill_color(c[0], c[1], c[2], c[3]);
  } else if (has(def, "unit_tint")) {
    auto c = unit_color(def["unit_tint"]);
    o.set_fill_color(c[0], c[1], c[2], c[3]);
  }
  if (has(def, "path") && def["path"].is_object()) {
    const json& p = def["path"];
    engine::CornerOffsets c;
    c.x1 = num(p, "x1", 0), c.y1 = num(p, "y1", 0), c.x2 = num(p, "x2", 0), c.y2 = num(p, "y2", 0);
    c.x3 = num(p, "x3", 0), c.y3 = num(p, "y3", 0), c.x4 = num(p, "x4", 0), c.y4 = num(p, "y4", 0);
    o.set_corners(c);
  }
  if (has(def, "params") && def["params"].is_object())
    for (const auto& [k, v] : def["params"].items())
      if (!o.set(k, v)) o.data[k] = v;  // not a display property: kept as the caller's field
  if (has(def, "filter") && def["filter"].is_string()) set_filter(o, def);
  return out;
}

void GameObject::load_def(const json& list) {
  if (!list.is_array()) return;
  int i = 0;
  for (const auto& entry : list) {
    // Counted before any entry is skipped, so a made-up key follows the place in the list: the
    // third entry is "item_3" even if the first two built nothing.
    ++i;
    if (!entry.is_object()) continue;
    // A name, or a record {idx, x, y}; a place is given only to what is made now.
    auto name_of = [](const json& v) -> std::string {
      if (v.is_string()) return v.get<std::string>();
      if (v.is_object() && v.contains("idx") && v["idx"].is_string()) return v["idx"];
      return {};
    };
    auto place = [](engine::Group& g, const json& v) {
      if (v.is_object()) g.set_position(num(v, "x", 0), num(v, "y", 0));
    };
    std::shared_ptr<engine::Group> l, g;
    if (has(entry, "layer")) {
      std::string ln = name_of(entry["layer"]);
      l = layer(ln);
      if (!l && !ln.empty()) {
        l = add_layer(ln);
        if (l) place(*l, entry["layer"]);
      }
    }
    if (has(entry, "group")) {
      std::string gn = name_of(entry["group"]);
      // Groups are looked up by name alone. An existing group is used wherever it lies, and the
      // entry's layer then has no say.
      g = group(gn);
      if (!g && !gn.empty()) {
        g = l ? add_group(gn, l->data.value("layer_idx", std::string())) : add_group(gn);
        if (g) place(*g, entry["group"]);
      }
    }
    bool builds = has(entry, "image") || has(entry, "sprite_data") || has(entry, "fill") ||
                  has(entry, "shape") || has(entry, "path");
    if (!builds) continue;
    engine::Group* parent = g ? g.get() : l ? l.get() : this;
    std::string key;
    if (entry.contains("idx") && !entry["idx"].is_null())
      key = entry["idx"].is_string() ? entry["idx"].get<std::string>() : utils::text_form(entry["idx"]);
    else
      key = "item_" + std::to_string(i);
    // items holds only a weak pointer; the parent keeps the object alive. With a repeated idx the
    // name leads to the last object built.
    items[key] = add_image(entry, parent).object;
  }
}

// Wraps the child in a snapshot that takes its place in the parent and carries the effect. The
// result is nullptr when the child isn't found, has no parent or bears the mark of an earlier
// wrapping.
std::shared_ptr<engine::Snapshot> GameObject::add_shadow_shader(const std::string& item_name,
                                                                const std::string& registry_name,
                                                                const ShadowOptions& o) {
  if (item_name.empty() || registry_name.empty()) return nullptr;
  std::shared_ptr<engine::DisplayObject> child;
  if (registry_name == "items") child = item(item_name);
  else if (registry_name == "groups") child = group(item_name);
  else if (registry_name == "layers") child = layer(item_name);
  if (!child || !child->parent_ptr() || child->data.value("shadow_snapshot", false) == true)
    return nullptr;
  auto set_effect = [&o](engine::DisplayObject& on, double w, double h) {
    on.set_fill_effect("filter.custom.outline");
    on.set_effect_vector("outline", {o.outline_size, 0, 0, 0});
    on.set_effect_vector("shadow", {o.shadow_size, o.shadow_offset, 0, 0});
    on.set_effect_vector("size", {w, h, 0, 0});
    on.set_effect_vector("params", {o.ignore_holes, 0, 0, 0});
  };
  // The effect goes on the child's own fill with its unpadded size. nullptr comes back even when
  // it was set, and no mark is left, so a later call may set it again.
  if (o.dont_make_snapshot) {
    if (child->fill().type != engine::PaintType::None) set_effect(*child, child->width(), child->height());
    return nullptr;
  }
  // Leaves room for outline and shadow on both sides. A child of 100 by 50 with outline_size 1,
  // shadow_size 2 and shadow_offset -3 gives w = 100 + 4 + 2 = 106 and h = 50 + 4 + 2 + 6 = 62.
  double w = std::max(child->width(), child->content_width()) + 2 * o.shadow_size +
             2 * o.outline_size + o.width_offset;
  double h = std::max(child->height(), child->content_height()) + 2 * o.shadow_size +
             2 * o.outline_size + o.height_offset + 2 * std::fabs(o.shadow_offset);
  // The index is read while the child is still in its parent, so the snapshot lands at the child's
  // depth. A negative index puts it on top.
  auto parent = child->parent_ptr();
  int at = parent->index_of(child.get());
  auto snap = std::make_shared<engine::Snapshot>(w, h);
  if (at >= 0) parent->insert(at, snap);
  else parent->insert(snap);
  set_effect(*snap, w, h);
  shadow_snapshots[item_name] = snap;
  child->data["shadow_snapshot"] = true;
  // Saved before the move: the snapshot takes over this position and the child goes to 0, 0 inside
  // it, so from now on the snapshot is what places the pair. invalidate follows once the child is
  // in its final place.
  double cx = child->x(), cy = child->y();
  snap->insert(child);
  snap->set_position(cx, cy);
  child->set_position(0, 0);
  snap->invalidate();
  std::weak_ptr<GameObject> self = weak();
  // The flag keeps this to one listener per object, serving all its snapshots. The weak pointer
  // means the listener neither keeps the object alive nor acts once it is gone.
  if (globals().mivoka_settings.value("targetPlatform", std::string()) != "itunes" &&
      !system_listener_added) {
    system_listener_added = true;
    system_listener_ = engine::engine().events().add("system", [self](const engine::Event& e) {
      if (auto s = self.lock(); s && e.value("type", std::string()) == "resume")
        s->redraw_snapshots(false);
      return false;
    });
  }
  // The frame listener is added with the first snapshot that asks for it; later ones only need
  // their entry in the second map.
  if (o.update_on_enterFrame) {
    enterFrame_shadow_snapshots[item_name] = snap;
    if (!enterFrame_listener_added) {
      enterFrame_listener_added = true;
      frame_listener_ = engine::engine().frames().add([self](const engine::FrameEvent&) {
        if (auto s = self.lock()) s->redraw_snapshots(true);
      });
    }
  }
  return snap;
}

// Both arms are maps of one type, so the loop runs over the chosen map without a copy. Entries
// whose snapshot is gone are skipped.
void GameObject::redraw_snapshots(bool frame_only) {
  for (auto& [n, w] : frame_only ? enterFrame_shadow_snapshots : shadow_snapshots)
    if (auto s = w.lock()) s->invalidate();
}

}  // namespace runtime
