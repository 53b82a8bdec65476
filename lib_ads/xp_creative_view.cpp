/*
 * Turns a JSON layout and a JSON creative into a full-screen ad and runs it until it closes. The
 * factory checks both inputs, sizes a clipping container to the visible screen and fills in its
 * fields before calling create. That makes the layers and bands, builds the items in z order, adds
 * a close button if none is showing, and arms the keys last. Placing is worked out in view space
 * and written back in the coordinates of each object's parent, so moved or scaled groups do not
 * upset it. Taps and the back key lead to close, which acts once, reports through on_close and
 * destroys the view.
 */
#include "lib_ads/xp_creative_view.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/display/display.h"
#include "engine/files/files.h"
#include "engine/render/effects.h"
#include "engine/render/texture.h"
#include "lib_ads/lib_ads_host.h"
#include "lib_ads/lib_ads_utils.h"
#include "lib_ads/xp_rating_widget.h"
#include "runtime/globals.h"
#include "runtime/utils.h"
#include "shell/parental_gate.h"

namespace lib_ads {

namespace {

constexpr const char* kTag = "XP_CREATIVE_VIEW";
constexpr const char* kCloseButton = "images/interface/button_close_11.png";
constexpr size_t kMaxBlocks = 32;
constexpr size_t kMaxItems = 128;
constexpr size_t kMaxKey = 64;
constexpr size_t kMaxFileName = 128;
constexpr double kBackDelayMs = 1000;
constexpr double kPulseMs = 750;
// In view units, measured on the part of the close control that lies inside the screen.
constexpr double kMinCloseSide = 20;
// Compared with the product of the control's own alpha and that of each parent below the view.
constexpr double kMinCloseAlpha = 0.2;

void debug(const std::string& text) { debug_print(kTag, text); }

// Infinity and NaN are refused here because one such coordinate would spread through every later
// sum and transform.
std::optional<double> number(const json& v) {
  auto d = to_number(v);
  if (!d || !std::isfinite(*d)) return std::nullopt;
  return d;
}

// An absent key and a value that gives no finite number both yield def, so callers need no check
// of their own.
double number_or(const json& o, const char* key, double def) {
  auto it = o.find(key);
  if (it == o.end()) return def;
  return number(*it).value_or(def);
}

// Present and neither false nor null.
bool flag(const json& o, const char* key) {
  // Zero and the empty string count as set: `"left": 0` still selects the left edge.
  auto it = o.find(key);
  return it != o.end() && !it->is_null() && !(it->is_boolean() && !it->get<bool>());
}

// A registry key of an item: a string of at most 64 bytes.
std::optional<std::string> key_text(const json& o, const char* key) {
  // Numbers are not converted, which is why build_item reads a numeric `object_id` separately.
  auto it = o.find(key);
  if (it == o.end() || !it->is_string()) return std::nullopt;
  auto s = it->get<std::string>();
  if (s.empty() || s.size() > kMaxKey) return std::nullopt;
  return s;
}

// Three or four numbers, each held to 0..1.
std::optional<engine::Color> color_of(const json& v) {
  if (!v.is_array() || v.size() < 3 || v.size() > 4) return std::nullopt;
  // Alpha stays 1 when three numbers are given. One bad element rejects the whole colour, while an
  // out-of-range one is clamped: [2, 0.5, -1] gives (1, 0.5, 0, 1).
  double c[4] = {0, 0, 0, 1};
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) return std::nullopt;
    double d = v[i].get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    c[i] = std::clamp(d, 0.0, 1.0);
  }
  return engine::Color(c[0], c[1], c[2], c[3]);
}

// The cache name of an asset URL: its last path component without query or fragment.
std::optional<std::string> cache_name(const json& url) {
  if (!url.is_string()) return std::nullopt;
  std::string s = url.get<std::string>();
  // The query goes first, since a slash inside it would otherwise be taken for the last path
  // separator: "a/b.png?p=c/d" must give "b.png", not "d". With neither mark present, npos keeps
  // the whole string.
  s = s.substr(0, s.find_first_of("?#"));
  auto slash = s.find_last_of('/');
  if (slash != std::string::npos) s = s.substr(slash + 1);
  // The name is later joined to the cache folder, so length and form are checked before any path
  // is made from it.
  if (s.size() > kMaxFileName || !engine::files::is_safe_name(s)) return std::nullopt;
  return s;
}

// True when the cached image (or its "-hd" variant) is there and reads as an image.
bool image_readable(const std::string& file) {
  for (double scale : {engine::render::kHdScale, 1.0}) {
    // A file that is found but whose header cannot be read does not end the search; the next scale
    // is still tried.
    auto f = engine::render::find_image(file, engine::files::Base::Documents, scale);
    if (f && engine::render::read_image_header(f->path)) return true;
  }
  return false;
}

// Only store pages and web pages leave the app from an ad.
bool url_allowed(const std::string& url) {
  if (url.empty() || url.size() > 4096) return false;
  // Printable ASCII without spaces is accepted; control characters and raw non-ASCII bytes refuse
  // the whole URL.
  for (unsigned char c : url)
    if (c <= 0x20 || c >= 0x7f) return false;
  auto colon = url.find(':');
  if (colon == std::string::npos) return false;
  std::string scheme = url.substr(0, colon);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Lowercasing lets "HTTPS" match. The compare stops at the end of the string, so a bare "http:"
  // fails without reading past it.
  if (scheme == "http" || scheme == "https") return url.compare(colon, 3, "://") == 0;
  return scheme == "market" || scheme == "itms-apps";
}

bool has_fill(const engine::DisplayObject& o) { return !o.is_group(); }

// The pulse animates the offsets of four corners, so objects of other kinds stay still.
bool pulses(const engine::DisplayObject& o) {
  return o.kind() == engine::DisplayKind::Image || o.kind() == engine::DisplayKind::Rectangle;
}

// Flattens an effect's parameters: {"horizontal": {"blurSize": 3}} gives "horizontal.blurSize".
void effect_params(engine::DisplayObject& obj, const json& params, const std::string& prefix,
                   int depth) {
  // The first call has depth 0, so five nested levels are read and anything deeper is dropped.
  // This bounds the recursion on template data.
  if (!params.is_object() || depth > 4) return;
  for (auto& [k, v] : params.items()) {
    if (k.empty() || k.size() > kMaxKey) continue;
    const std::string name = prefix.empty() ? k : prefix + "." + k;
    if (auto d = v.is_number() ? number(v) : std::nullopt) {
      obj.set_effect_param(name, *d);
    } else if (v.is_array() && !v.empty() && v.size() <= 4) {
      std::vector<double> vec;
      for (auto& e : v) {
        auto d = e.is_number() ? number(e) : std::nullopt;
        if (!d) break;
        vec.push_back(*d);
      }
      // A vector is set whole or not at all: [1, "a", 3] stops after one element, the sizes
      // differ, and nothing is set.
      if (vec.size() == v.size()) obj.set_effect_vector(name, std::move(vec));
    } else if (v.is_object()) {
      effect_params(obj, v, name, depth + 1);
    }
  }
}

}  // namespace

// ---- layout -------------------------------------------------------------------------------------

XpScreen xp_visible_screen() {
  const engine::Screen& sc = engine::screen();
  XpScreen s;
  // A negative origin widens the result on both sides: content width 320 with origin_x -20 gives
  // 360.
  s.W = sc.content_width - 2 * sc.origin_x;
  // Landscape measures the height from the origin and leaves the safe insets out of it; any other
  // setting takes the actual height less the top and bottom insets.
  if (runtime::setting<std::string>("orientation", "") == "landscape")
    s.H = sc.content_height - 2 * sc.origin_y;
  else
    s.H = sc.actual_content_height - sc.safe_top - sc.safe_bottom;
  return s;
}

// Portrait bands stack down the screen by `h`, landscape bands run across it by `w`. With H 480
// and heights 100, 200, 0 the bands are -240..-140, -140..60 and 60..240. No `type` means
// portrait, but an unknown or non-string one gives no bands.
std::vector<XpBand> xp_bands(const json& layout, double W, double H) {
  std::vector<XpBand> out;
  if (!layout.is_object()) return out;
  std::string type = "portrait";
  if (auto it = layout.find("type"); it != layout.end()) type = it->is_string() ? it->get<std::string>() : "";
  const bool portrait = type == "portrait";
  if (!portrait && type != "landscape") return out;
  const double extent = portrait ? H : W;
  const double start = -extent / 2, far = extent / 2;
  auto band = [&](double a, double b) {
    return portrait ? XpBand{-W / 2, W / 2, a, b} : XpBand{a, b, -H / 2, H / 2};
  };
  const json blocks = layout.value("blocks", json::array());
  if (!blocks.is_array() || blocks.empty()) return {band(start, far)};
  double edge = start, total = 0;
  for (size_t i = 0; i < blocks.size() && i < kMaxBlocks; ++i) {
    const json& b = blocks[i];
    auto size = b.is_object() ? number_or(b, portrait ? "h" : "w", 0) : 0.0;
    // A size that is absent, zero or negative takes all the remaining room, so it ends the list
    // and later blocks are ignored.
    if (!(size > 0)) {
      out.push_back(band(edge, far));
      break;
    }
    // The last band is cut at the screen edge: with H 480, heights 300 and 300 give -240..60 and
    // 60..240. The total then reaches the extent and the loop stops, so no empty or reversed band
    // follows. If the sizes add up to less than the extent, the rest belongs to no band.
    out.push_back(band(edge, std::min(edge + size, far)));
    edge += size;
    total += size;
    if (total >= extent) break;
  }
  return out;
}

double xp_pulse_factor(double W, double H) {
  // A square screen counts as portrait. At 320 x 480 the share is 0.03; at 360 x 640 it is 0.04.
  const double design = W > H ? 480 : 320;
  return W <= design ? 0.03 : 0.04;
}

// ---- the view -----------------------------------------------------------------------------------

std::shared_ptr<engine::DisplayObject> new_xp_creative_view(const XpCreativeParams& params) {
  const json& t = params.template_data;
  const json& a = params.assets_data;
  // Both checks come before any display object exists, so a refusal leaves nothing to clean up.
  if (!t.is_object() || !t.contains("layout") || !t["layout"].is_object()) {
    debug("no layout in the template");
    return nullptr;
  }
  if (!a.is_object() || !a.contains("assets") || !a["assets"].is_object()) {
    debug("no assets in the creative");
    return nullptr;
  }
  const XpScreen s = xp_visible_screen();
  runtime::ObjectOptions opts;
  opts.is_container = true;
  // The clip area is 2 units larger each way than the visible screen; bands, placing and clamping
  // use the exact W and H.
  opts.width = s.W + 2;
  opts.height = s.H + 2;
  auto v = runtime::new_object_of<XpCreativeView>(opts, nullptr);
  v->W = s.W;
  v->H = s.H;
  v->assets_data = a;
  v->template_data = t;
  v->on_close = params.on_close;
  const auto& sc = engine::screen();
  v->set_position(sc.centre_x, sc.centre_y);
  // Must follow the assignments above, because create reads the data and sizes. It also hands out
  // weak pointers to the view, which needs the object to be owned by a shared pointer already, so
  // it cannot run in the constructor.
  v->create();
  return v;
}

void XpCreativeView::create() {
  // Made before any item, so the order of these three does not depend on which item names a layer
  // first. Layers with other names are added by parent_for when an item asks for them.
  add_layer("back");
  add_layer("main");
  add_layer("front");
  if (auto u = assets_data.find("url"); u != assets_data.end() && u->is_string())
    action_url = u->get<std::string>();
  const json& layout = template_data["layout"];
  bands = xp_bands(layout, W, H);

  // The items with their keys (a list's keys are their 1-based positions), in z order; equal z
  // keep the order of the template.
  struct Entry {
    std::string key;
    const json* item;
    double z;
  };
  std::vector<Entry> entries;
  // The choice between an element and a temporary yields a copy, which this reference keeps alive
  // until create returns. The entries point into that copy, so it must outlive the build loop.
  const json& items_in = layout.contains("items") ? layout["items"] : json();
  auto collect = [&](const std::string& key, const json& item) {
    // The cap applies before sorting, so an item past the limit is dropped whatever its z. A
    // skipped list element still uses up its position, and the keys of the others do not shift.
    if (!item.is_object() || entries.size() >= kMaxItems) return;
    entries.push_back({key, &item, number_or(item, "z", 1)});
  };
  if (items_in.is_array()) {
    for (size_t i = 0; i < items_in.size(); ++i) collect(std::to_string(i + 1), items_in[i]);
  } else if (items_in.is_object()) {
    // nlohmann::json iterates an object in sorted key order, so with equal z the item "10" is
    // built before "2".
    for (auto& [k, item] : items_in.items()) collect(k, item);
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& x, const Entry& y) { return x.z < y.z; });
  // The index is the place in z order, not the template key, and becomes the key in `items`. An
  // item that fails to build leaves a gap in the numbers.
  for (size_t i = 0; i < entries.size(); ++i) build_item(*entries[i].item, entries[i].key, int(i) + 1);

  // Checked after all items are built, since a later control item or custom_params can hide or
  // move a close button made earlier.
  if (!has_visible_close()) add_fallback_close();
  start(true);
}

std::shared_ptr<engine::Group> XpCreativeView::parent_for(const json& item) {
  const std::string layer_name = key_text(item, "layer").value_or("main");
  auto l = layer(layer_name);
  if (!l) l = add_layer(layer_name);
  // Set anew for each item that names the layer, with 0 for an absent value, so the last item
  // built decides where the layer stands.
  l->set_position(number_or(item, "layer_x", 0), number_or(item, "layer_y", 0));
  auto group_name = key_text(item, "group");
  if (!group_name) return l;
  // Groups are found by name alone: a group stays in the layer of the first item that named it,
  // even if a later item gives another layer.
  auto g = group(*group_name);
  if (!g) g = add_group(*group_name, layer_name);
  g->set_position(number_or(item, "group_x", 0), number_or(item, "group_y", 0));
  return g;
}

// Makes or finds one object, then applies the steps in a fixed order. The offset follows placing,
// keeping inside follows the offset, and custom_params come late so that they can override
// position and colour. Any failure before the object exists skips this item and lets the rest of
// the ad go on.
void XpCreativeView::build_item(const json& item, const std::string& key, int index) {
  std::string type = "image";
  if (auto it = item.find("type"); it != item.end()) type = it->is_string() ? it->get<std::string>() : "";
  if (type != "image" && type != "rect" && type != "rating" && type != "control") return;
  auto parent = parent_for(item);
  const double max_side = 4 * std::max(W, H);
  auto size = [&](const char* k, double def) {
    auto d = number(item.value(k, json()));
    // An unusable size falls back to the default and is not clamped: on a 320 x 480 view the limit
    // is 1920, so a width of 2000 becomes 320.
    return d && *d > 0 && *d <= max_side ? *d : def;
  };

  std::shared_ptr<engine::DisplayObject> obj;
  const bool control = type == "control";
  if (type == "rect") {
    auto r = engine::display::new_rect(parent.get(), 0, 0, size("w", W), size("h", H));
    auto c = color_of(item.value("color", json())).value_or(engine::Color(1, 1, 1, 1));
    r->set_fill_color(c.r, c.g, c.b, c.a);
    obj = r;
  } else if (type == "image") {
    auto asset = key_text(item, "asset");
    const json& assets = assets_data["assets"];
    if (!asset || !assets.contains(*asset)) {
      debug("image item " + key + ": no such asset");
      return;
    }
    auto name = cache_name(assets[*asset]);
    if (!name) {
      debug("image item " + key + ": no usable file name");
      return;
    }
    const std::string file = "xpcache/" + *name;
    if (!image_readable(file)) {
      debug("image item " + key + ": cannot read " + file);
      return;
    }
    obj = engine::display::new_image(parent.get(), file, size("w", W), size("h", H));
  } else if (type == "rating") {
    json p = item;
    // These four values come from the creative alone. One the creative lacks is erased, so a value
    // written in the template never reaches the widget.
    for (const char* k : {"rating_value", "users_value", "rating_show", "users_show"}) {
      if (assets_data.contains(k)) p[k] = assets_data[k];
      else p.erase(k);
    }
    obj = new_rating_widget(p, parent.get());
  } else {
    // A control item makes nothing: it looks up an object that exists already and applies placing,
    // touch and other settings to it. An entry in "items" is therefore found only if it was built
    // earlier in z order.
    auto registry = key_text(item, "object");
    std::optional<std::string> id = key_text(item, "object_id");
    if (!id) {
      auto n = item.find("object_id");
      // Keys in `items` are numbers in text form, so an `object_id` of 2 is looked up as "2".
      if (n != item.end() && n->is_number_integer()) id = std::to_string(n->get<long long>());
    }
    if (registry && id) {
      if (*registry == "layers") obj = layer(*id);
      else if (*registry == "groups") obj = group(*id);
      else if (*registry == "items") obj = this->item(*id);
    }
    if (!obj) {
      debug("control item " + key + ": no such object");
      return;
    }
  }
  if (!obj) return;
  // An object reached through a control item keeps its own name and its own entry in `items`.
  if (!control) obj->name = "xp_item_" + key;

  place(*obj, item, !control && key_text(item, "group").has_value(), control);
  move_in_view(*obj, number_or(item, "offset_x", 0), number_or(item, "offset_y", 0));
  // Corrects the result of the offset too, but an x or y in custom_params is applied later and is
  // not held inside.
  if (flag(item, "fix_coords")) keep_inside(*obj);
  if (auto t = item.find("touch_id"); t != item.end() && t->is_string())
    make_touchable(*obj, t->get<std::string>());
  if (has_fill(*obj)) apply_fill_effect(*obj, item);
  if (auto cp = item.find("custom_params"); cp != item.end()) apply_custom_params(*obj, *cp);
  if (!control) items[std::to_string(index)] = obj;

  // The pulse: the layout's entry named by the item's asset asks for it.
  if (auto asset = key_text(item, "asset")) {
    // A static null makes both arms of the choice below lvalues, so `all` refers to the template
    // itself and `entry` can point into it.
    static const json none;
    const json& layout = template_data.at("layout");
    const json& all = layout.contains("items") ? layout.at("items") : none;
    const json* entry = nullptr;
    if (all.is_object() && all.contains(*asset)) {
      // The entry is found by the asset name, not by this item's own key: an item with asset "btn"
      // pulses if the layout item called "btn" has `animate` 1. In a list, asset "3" means the
      // third item.
      entry = &all.at(*asset);
    } else if (all.is_array()) {
      for (size_t i = 0; i < all.size(); ++i)
        if (std::to_string(i + 1) == *asset) entry = &all[i];
    }
    if (entry && entry->is_object()) {
      auto an = entry->find("animate");
      if (an != entry->end() && an->is_number() && an->get<double>() == 1) animate_action_button(*obj);
    }
  }
}

// ---- placing ------------------------------------------------------------------------------------

engine::Affine XpCreativeView::view_to_content() const { return world_transform() * child_transform(); }

namespace {
// A child's x and y pass through the group's child transform and then its world transform; both
// are needed to reach content space.
engine::Affine children_to_content(const engine::Group& g) { return g.world_transform() * g.child_transform(); }
// A transform without an inverse, such as one with zero scale, falls back to identity so that the
// calculation can go on.
engine::Affine inverse_or_identity(const engine::Affine& a) { return a.inverse().value_or(engine::Affine{}); }
}  // namespace

engine::Bounds XpCreativeView::bounds_in_view(const engine::DisplayObject& obj) const {
  return obj.content_bounds().transformed(inverse_or_identity(view_to_content()));
}

// dx and dy are in view units while the object's position is in its parent's. Under a parent
// scaled by 2, an object at x 30 stands at 60 in the view; moving it by 10 gives 70, stored as x
// 35.
void XpCreativeView::move_in_view(engine::DisplayObject& obj, double dx, double dy) {
  if (dx == 0 && dy == 0) return;
  auto* parent = obj.parent();
  if (!parent) return;
  const engine::Affine to_content = children_to_content(*parent);
  const engine::Affine v = view_to_content();
  const engine::Affine v_inv = inverse_or_identity(v);
  const engine::Vec2 at = v_inv.apply(to_content.apply({obj.x(), obj.y()}));
  const engine::Vec2 to = inverse_or_identity(to_content).apply(v.apply({at.x + dx, at.y + dy}));
  obj.set_position(to.x, to.y);
}

// "fixed" writes x and y in parent coordinates, "relative" aligns to a band in view space, and any
// other value leaves the object where it is. A control item without `position` counts as fixed, so
// its object goes to x and y, each 0 by default.
void XpCreativeView::place(engine::DisplayObject& obj, const json& item, bool in_group,
                           bool is_control) {
  std::string position = "fixed";
  if (auto it = item.find("position"); it != item.end()) position = it->is_string() ? it->get<std::string>() : "";
  // A grouped item is positioned by its group's coordinates; a control item may still align an
  // object that sits in a group.
  if (in_group && !is_control) position = "fixed";
  const bool own_anchor = !obj.is_group();
  auto anchor = [&](const char* k, double def) { return std::clamp(number_or(item, k, def), 0.0, 1.0); };

  if (position == "fixed") {
    if (own_anchor) obj.set_anchor(anchor("anchor_x", 0.5), anchor("anchor_y", 0.5));
    obj.set_position(number_or(item, "x", 0), number_or(item, "y", 0));
    return;
  }
  if (position != "relative") return;

  XpBand b{-W / 2, W / 2, -H / 2, H / 2};
  // `block` counts from 1. A fraction, zero or a number past the last band leaves the whole view
  // as the area.
  if (auto n = number(item.value("block", json())); n && *n >= 1 && *n <= double(bands.size()) &&
                                                    std::floor(*n) == *n)
    b = bands[size_t(*n) - 1];
  // Groups have no anchor to align by, so they go by the bounds of their content.
  const bool by_content = obj.is_group() || flag(item, "block_align");
  const bool space = item.value("align_mode", json()) == "space";

  // The point that stands for the object in view space: its anchor point (its origin for
  // groups), and for the content rule its bounds.
  auto origin_in_view = [&]() {
    auto* parent = obj.parent();
    engine::Vec2 p{obj.x(), obj.y()};
    if (parent) p = children_to_content(*parent).apply(p);
    return inverse_or_identity(view_to_content()).apply(p);
  };
  auto axis = [&](bool horizontal) {
    const double lo = horizontal ? b.x_min : b.y_min, hi = horizontal ? b.x_max : b.y_max;
    if (by_content) {
      engine::Bounds c = bounds_in_view(obj);
      const double c_lo = c.empty ? (horizontal ? origin_in_view().x : origin_in_view().y)
                                  : (horizontal ? c.x_min : c.y_min);
      const double c_size = horizontal ? c.width() : c.height();
      const double f = number_or(item, horizontal ? "align_x" : "align_y", 0.5);
      double target_lo;
      // "space" shares out the free room, the other rule puts the object's centre at the fraction.
      // For a band of -240..240, size 100 and fraction 1, "space" gives 140..240, flush with the
      // end, and the other gives 190..290. At 0.5 both give -50..50. An object larger than the
      // band starts at its low edge.
      if (space) target_lo = lo + std::max(0.0, hi - lo - c_size) * f;
      else target_lo = lo + (hi - lo) * f - c_size / 2;
      const double d = target_lo - c_lo;
      move_in_view(obj, horizontal ? d : 0, horizontal ? 0 : d);
      return;
    }
    const char* near_edge = horizontal ? "left" : "top";
    const char* far_edge = horizontal ? "right" : "bottom";
    const char* anchor_key = horizontal ? "anchor_x" : "anchor_y";
    double a = 0.5, target = 0;
    // The near edge wins when both are set. The default anchor of 0 or 1 puts the object's own
    // edge on the band's edge.
    if (flag(item, near_edge)) a = anchor(anchor_key, 0), target = lo;
    else if (flag(item, far_edge)) a = anchor(anchor_key, 1), target = hi;
    else a = anchor(anchor_key, 0.5);
    if (own_anchor) horizontal ? obj.set_anchor_x(a) : obj.set_anchor_y(a);
    // Read after the anchor is set, and measured in the view, so the shift below is right even
    // inside a moved group.
    const engine::Vec2 at = origin_in_view();
    const double d = target - (horizontal ? at.x : at.y);
    move_in_view(obj, horizontal ? d : 0, horizontal ? 0 : d);
  };
  axis(true);
  axis(false);
}

// On each axis one edge is corrected, the low one first, so an object too large for the screen
// still sticks out at the other side.
void XpCreativeView::keep_inside(engine::DisplayObject& obj) {
  engine::Bounds c = bounds_in_view(obj);
  if (c.empty) return;
  double dx = 0, dy = 0;
  if (c.x_min < -W / 2) dx = -W / 2 - c.x_min;
  else if (c.x_max > W / 2) dx = W / 2 - c.x_max;
  if (c.y_min < -H / 2) dy = -H / 2 - c.y_min;
  else if (c.y_max > H / 2) dy = H / 2 - c.y_max;
  move_in_view(obj, dx, dy);
}

// ---- effects and display properties -------------------------------------------------------------

void XpCreativeView::apply_fill_effect(engine::DisplayObject& obj, const json& item) {
  // Blur takes precedence over `effect`. A value that gives no number means 64, and numbers are
  // held to 0..128.
  if (flag(item, "blur")) {
    const double size = std::clamp(number(item["blur"]).value_or(64), 0.0, 128.0);
    obj.set_fill_effect("filter.blurGaussian");
    obj.set_effect_param("horizontal.blurSize", size);
    obj.set_effect_param("vertical.blurSize", size);
    return;
  }
  auto e = item.find("effect");
  if (e == item.end() || !e->is_object()) return;
  auto name = key_text(*e, "name");
  if (!name || !engine::render::effects().find(*name)) {
    debug("unknown effect ignored");
    return;
  }
  obj.set_fill_effect(*name);
  if (auto p = e->find("params"); p != e->end()) effect_params(obj, *p, "", 0);
}

// An allow-list: unknown names are logged and skipped, and a known name with a value of the wrong
// type is passed over silently. x and y are in the parent's coordinates, not the view's.
void XpCreativeView::apply_custom_params(engine::DisplayObject& obj, const json& params) {
  if (!params.is_object()) return;
  static const char* const kNumbers[] = {"alpha", "rotation", "xScale", "yScale", "x",
                                         "y",     "anchorX",  "anchorY", "strokeWidth"};
  for (auto& [k, v] : params.items()) {
    if (k == "color") {
      auto c = color_of(v);
      if (c && has_fill(obj)) obj.set_fill_color(c->r, c->g, c->b, c->a);
      continue;
    }
    if (k == "isVisible") {
      if (v.is_boolean()) obj.set_visible(v.get<bool>());
      continue;
    }
    if (k == "blendMode") {
      if (v == "normal" || v == "add" || v == "multiply" || v == "screen") obj.set("blendMode", v);
      continue;
    }
    if (std::find(std::begin(kNumbers), std::end(kNumbers), k) != std::end(kNumbers)) {
      auto d = v.is_number() ? number(v) : std::nullopt;
      if (!d) continue;
      if (k == "anchorX" || k == "anchorY") d = std::clamp(*d, 0.0, 1.0);
      obj.set(k, *d);
      continue;
    }
    debug("custom_params: ignored " + k.substr(0, kMaxKey));
  }
}

// ---- the pulse ----------------------------------------------------------------------------------

void XpCreativeView::animate_action_button(engine::DisplayObject& obj) {
  if (!pulses(obj) || is_destroyed()) return;
  std::string key;
  // The key is stored on the object, so a second call restarts the same pulse instead of running
  // two at once, while different objects get different keys.
  if (auto k = obj.data.find("xp_pulse"); k != obj.data.end() && k->is_string()) key = k->get<std::string>();
  else key = "pulse_" + std::to_string(++pulses_), obj.data["xp_pulse"] = key;
  cancel_transition(key);
  // Starts from straight corners; after a cancelled pulse they could still be stretched, and the
  // new one would begin from there.
  obj.set_corners({});
  const double f = xp_pulse_factor(W, H);
  // Each corner moves outward by this much: a 200 x 60 button at 0.04 gets 8 and 2.4, so it grows
  // to 216 x 64.8 and back.
  const double dx = obj.content_width() * f, dy = obj.content_height() * f;
  engine::TweenParams p;
  p.props = {{"x1", -dx}, {"y1", -dy}, {"x2", -dx}, {"y2", dy},
             {"x3", dx},  {"y3", dy},  {"x4", dx},  {"y4", -dy}};
  p.time = kPulseMs;
  p.easing = "linear";
  p.iterations = -1;  // out, then back (yoyo), for ever
  p.yoyo = true;
  p.label = key;
  // Weak, so an endless tween does not keep the object alive.
  std::weak_ptr<engine::PropertyTarget> target = obj.shared_from_this();
  transitions[key] = engine::engine().tweens().to(target, p);
}

// ---- touch, keys and closing --------------------------------------------------------------------

void XpCreativeView::make_touchable(engine::DisplayObject& obj, const std::string& touch_id) {
  // The role is rewritten on every call but the listener is added once, so a control item can
  // change what an already touchable object does.
  obj.data["touch_id"] = touch_id.substr(0, kMaxKey);
  if (obj.data.value("xp_touchable", false)) return;
  obj.data["xp_touchable"] = true;
  // The object holds this listener, so strong pointers here would form a cycle and neither the
  // view nor the object would be freed.
  std::weak_ptr<XpCreativeView> self = std::static_pointer_cast<XpCreativeView>(shared());
  std::weak_ptr<engine::DisplayObject> target = obj.shared_from_this();
  obj.add_touch_listener([self, target](const engine::TouchEvent& e) {
    auto v = self.lock();
    auto o = target.lock();
    if (!v || !o || v->is_destroyed()) return false;
    return v->touch(*o, e);
  });
}

bool XpCreativeView::touch(engine::DisplayObject& obj, const engine::TouchEvent& e) {
  const std::string id = obj.data.value("touch_id", std::string());
  // Swallows every phase without taking focus, so the touch triggers nothing and goes no further.
  if (id == "block") return true;
  auto& in = engine::input();
  switch (e.phase) {
    case engine::TouchPhase::Began:
      in.set_focus(&obj, e.id);
      break;
    case engine::TouchPhase::Moved:
      break;
    case engine::TouchPhase::Ended:
    case engine::TouchPhase::Cancelled:
      // Requires this object to hold the focus for the same touch id, so a finger that came down
      // elsewhere does not trigger it.
      if (in.focus(e.id).get() == &obj) {
        // Released before acting, because act may destroy the view and this object with it.
        in.release_focus(e.id);
        act(id);
      }
      break;
  }
  return true;
}

void XpCreativeView::act(const std::string& touch_id) {
  if (touch_id == "close") {
    close(false);
    return;
  }
  if (touch_id != "action") return;
  // The dialog can outlast the view, so its callback holds a weak pointer and does nothing once
  // the ad is gone.
  std::weak_ptr<XpCreativeView> self = std::static_pointer_cast<XpCreativeView>(shared());
  shell::parental_gate::show_dialog({[self] {
                                       auto v = self.lock();
                                       if (!v || v->is_destroyed()) return;
                                       // The gate's closing cleared the flag; the ad is still up.
                                       runtime::globals().KEY_EVENT_BLOCKED = true;
                                       // A refused address still ends the ad, but reports clicked
                                       // as false, since nothing was opened.
                                       if (!url_allowed(v->action_url)) {
                                         debug("action url missing or refused: " +
                                               v->action_url.substr(0, 256));
                                         v->close(false);
                                         return;
                                       }
                                       runtime::utils::state().open_url(v->action_url);
                                       v->close(true);
                                     },
                                     nullptr});
}

bool XpCreativeView::key(const engine::KeyEvent& e) {
  if (is_destroyed()) return false;
  // The gate clears the flag when it closes, while the ad is still up: set it again.
  runtime::globals().KEY_EVENT_BLOCKED = true;
  // Until the delay has passed every key is swallowed, not just the back key.
  if (!back_button_enabled) {
    debug("back button not enabled");
    return true;
  }
  const DeviceInfo d = host().device ? host().device() : DeviceInfo{};
  const bool back = (e.name == "back" && d.platform == "android") || (e.name == "q" && d.simulator);
  if (!back) return false;
  // A press closes; a release is merely taken. A key pressed during the delay and released after
  // it therefore does not close the ad.
  if (e.down) close(false);
  return true;
}

void XpCreativeView::close(bool clicked) {
  // Guards against a second call, including one made from inside the callback below.
  if (closing_ || is_destroyed()) return;
  closing_ = true;
  // Keeps the view alive to the end of this method, even if the callback or destroy drops the last
  // other reference.
  auto keep = shared();
  // Cleared before the callback, so the loader already finds keys unblocked when it hears of the
  // close.
  runtime::globals().KEY_EVENT_BLOCKED = false;
  // Calls a copy, so the callback may replace or clear on_close while it runs. The view is
  // destroyed after it returns.
  if (auto cb = on_close) cb(clicked);
  destroy();
}

void XpCreativeView::start(bool on) {
  // Stops whatever was armed before in both cases, so arming twice does not leave two listeners.
  cancel_timer(std::string("enable_back_button"));
  if (key_listener_) engine::input().remove_key_listener(key_listener_);
  key_listener_ = {};
  if (!on) return;
  back_button_enabled = false;
  std::weak_ptr<XpCreativeView> self = std::static_pointer_cast<XpCreativeView>(shared());
  key_listener_ = engine::input().add_key_listener([self](const engine::KeyEvent& e) {
    auto v = self.lock();
    return v && v->key(e);
  });
  timers["enable_back_button"] = engine::engine().timers().after(kBackDelayMs, [self] {
    if (auto v = self.lock()) v->back_button_enabled = true;
  });
}

void XpCreativeView::on_destroy() {
  // The listener is registered with the engine's input, outside the view, so it is removed
  // explicitly. With false, start returns before it asks for a shared pointer.
  start(false);
  runtime::GameObject::on_destroy();
}

// ---- the fallback close -------------------------------------------------------------------------

bool XpCreativeView::has_visible_close() const {
  const engine::Bounds area = engine::Bounds::of(-W / 2, -H / 2, W, H);
  bool found = false;
  engine::display::walk(*this, [&](const engine::DisplayObject& o) {
    // The walk has no early exit, so `found` turns the remaining visits into no-ops.
    if (found || o.data.value("touch_id", std::string()) != "close" || !o.data.value("xp_touchable", false))
      return;
    double alpha = 1;
    // One hidden parent rules the control out, and alphas multiply: 0.4 inside 0.4 gives 0.16 and
    // fails, 0.5 inside 0.5 gives 0.25 and passes.
    for (const engine::DisplayObject* p = &o; p && p != this; p = p->parent()) {
      if (!p->is_visible()) return;
      alpha *= p->alpha();
    }
    if (alpha < kMinCloseAlpha) return;
    // Only the on-screen part counts: a 40 wide button with 15 units showing is not enough.
    engine::Bounds in = bounds_in_view(o).intersect(area);
    found = !in.empty && in.width() >= kMinCloseSide && in.height() >= kMinCloseSide;
  });
  return found;
}

void XpCreativeView::add_fallback_close() {
  const auto& sc = engine::screen();
  const double side = 40, margin = 4;
  // On a 320 x 480 view with no insets the centre is (136, -216), which leaves 4 units to the top
  // and right edges.
  const double cx = W / 2 - sc.safe_right - margin - side / 2;
  const double cy = -H / 2 + sc.safe_top + margin + side / 2;
  auto put = [&](engine::Group* parent) {
    auto b = engine::display::new_image(parent, kCloseButton, side, side);
    b->name = "xp_close_fallback";
    // Moves by the measured bounds rather than setting x and y, so a shifted front layer does not
    // carry the button off its corner.
    move_in_view(*b, cx - bounds_in_view(*b).x_min - side / 2, cy - bounds_in_view(*b).y_min - side / 2);
    make_touchable(*b, "close");
    items["close_fallback"] = b;
  };
  debug("no usable close control: adding one");
  fallback_close = true;
  put(layer("front").get());
  // A front layer hidden or moved away by the template still must not hide it.
  if (!has_visible_close()) {
    // The first button is removed before the second takes the same key. Placed directly in the
    // view, the new one has no layer above it that could hide, fade or shift it.
    destroy_item("close_fallback");
    put(this);
  }
}

}  // namespace lib_ads
