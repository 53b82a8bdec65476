// The pieces popups are made of: the nine-piece frame with its close button, the base popup that
// sizes its frame around its content, the shadow text, the separator line, the centred notice.
#include <algorithm>

#include "engine/core/engine.h"
#include "lib_ads/lib_ads_v2.h"
#include "runtime/globals.h"
#include "runtime/osd.h"
#include "runtime/utils.h"
#include "shell/lib_popups.h"

namespace shell::lib_popups {
namespace {

// Builds the visual parts of a popup from images and texts that each object registers by name in
// its items, so later calls look parts up again and skip those that are gone. A popup's create()
// makes the frame, adds the content layer, lets load_content fill it, then measures that content
// and resizes the frame around it. That order matters, because the measuring step sees just what
// has been loaded by then. Shadow text and separator follow the same pattern of named children
// that setters rearrange. The last two functions stand apart and use the on-screen display and the
// ads library.
constexpr const char* kTag = "LIB POPUPS";
constexpr const char* kFolder = "images/popups/";

void debug(const std::string& m) { runtime::utils::print_debug(kTag, m); }

// One image of the frame with its starting size and anchor. Anchors face the inner rectangle:
// "top" hangs on its lower edge (0.5, 1), so it grows outward from the line where set_size()
// places it.
struct Piece {
  const char* name;
  const char* image;
  double w, h, ax, ay;
};
// In drawing order: the corners lie on top.
constexpr Piece kFrame[] = {
    {"center", "popup_inside.png", 4, 4, 0.5, 0.5},
    {"top", "popup_side_up.png", 4, 55, 0.5, 1},
    {"bottom", "popup_side_low.png", 4, 55, 0.5, 0},
    {"left", "popup_side_l.png", 55, 4, 1, 0.5},
    {"right", "popup_side_r.png", 55, 4, 0, 0.5},
    {"top_l", "popup_edge_up_l.png", 55, 55, 1, 1},
    {"top_r", "popup_edge_up_r.png", 55, 55, 0, 1},
    {"bottom_l", "popup_edge_down_l.png", 55, 55, 1, 0},
    {"bottom_r", "popup_edge_down_r.png", 55, 55, 0, 0},
};

}  // namespace

// ---- frame --------------------------------------------------------------------------------

std::shared_ptr<PopupFrame> new_popup_frame(const FrameOptions& opts) {
  debug("new_popup_frame()");
  auto f = runtime::new_object_of<PopupFrame>({}, opts.group);
  f->name = "frame";
  auto back = f->add_layer("back");
  auto front = f->add_layer("front");
  for (const auto& p : kFrame) {
    auto img = engine::display::new_image(back.get(), std::string(kFolder) + p.image, p.w, p.h);
    img->set_anchor(p.ax, p.ay);
    img->name = p.name;
    f->items[p.name] = img;
  }
  // Without this button close_button() returns null, and set_size() and enable() then skip it.
  if (!opts.hide_close_button) {
    PopupButtonDef d;
    d.image = "images/interface/button_close_11.png";
    d.over_image = "images/interface/button_close_12.png";
    d.width = d.height = 35;
    d.name = "button_close_popup";
    auto b = new_popup_button(front.get(), d);
    b->callback_bounce = true;
    b->close_callback = opts.close_callback;
    // set_size() reads both offsets, so they have to be set before it is called below.
    b->offset_x = -8;
    b->offset_y = 7;
    f->items["button_close"] = b;
  }
  // A tap on the frame never reaches what lies below.
  back->add_touch_listener([](const engine::TouchEvent&) { return true; });
  f->set_size();
  return f;
}

// The lookup goes by the items key, not by the object's own name, which is "button_close_popup".
// The result is null when the button was left out.
std::shared_ptr<PopupButton> PopupFrame::close_button() const {
  return std::dynamic_pointer_cast<PopupButton>(item("button_close"));
}

// Lays the pieces around an inner rectangle w by h centred on the origin. For inner sizes of 200
// by 100, "top" sits at y -50, "left" at x -100, and the 55-unit corners bring the whole to 310 by
// 210. A missing size, or one below the minimum, becomes the minimum.
void PopupFrame::set_size(std::optional<double> width, std::optional<double> height, bool outer) {
  const double least_w = outer ? min_outer_width : 0, least_h = outer ? min_outer_height : 0;
  double w = width && *width >= least_w ? *width : least_w;
  double h = height && *height >= least_h ? *height : least_h;
  // An outer size includes the borders, so the minimum is taken off to get the inner rectangle.
  // The clamp above keeps the result from going negative.
  if (outer) {
    w -= least_w;
    h -= least_h;
  }
  auto place = [&](const char* n, double x, double y, std::optional<double> pw,
                   std::optional<double> ph) {
    auto o = item(n);
    if (!o) return;
    if (pw) o->set_width(*pw);
    if (ph) o->set_height(*ph);
    o->set_position(x, y);
  };
  // The centre stretches both ways and each side along one axis, while the corners keep their size
  // and just move.
  place("center", 0, 0, w, h);
  place("top", 0, -h / 2, w, std::nullopt);
  place("bottom", 0, h / 2, w, std::nullopt);
  place("left", -w / 2, 0, std::nullopt, h);
  place("right", w / 2, 0, std::nullopt, h);
  place("top_l", -w / 2, -h / 2, std::nullopt, std::nullopt);
  place("top_r", w / 2, -h / 2, std::nullopt, std::nullopt);
  place("bottom_l", -w / 2, h / 2, std::nullopt, std::nullopt);
  place("bottom_r", w / 2, h / 2, std::nullopt, std::nullopt);
  if (auto b = close_button()) {
    auto tr = item("top_r");
    const double trw = tr ? tr->width() : 55, trh = tr ? tr->height() : 55;
    // The button follows the outer corner of "top_r". With w 200, h 100, a 55-unit corner and the
    // offsets -8 and 7 it lands at x 100 + 55 - 3 - 8 = 144 and y -50 - 55 + 3 + 7 = -95.
    b->set_position(w / 2 + trw - 3 + b->offset_x, -h / 2 - trh + 3 + b->offset_y);
  }
}

void PopupFrame::enable(bool flag) {
  if (auto b = close_button()) b->set_enabled(flag);
}

// ---- base popup ---------------------------------------------------------------------------

std::shared_ptr<Popup> new_popup(const PopupOptions& opts) { return new_popup_of<Popup>(opts); }

std::shared_ptr<PopupFrame> Popup::frame() const {
  return std::dynamic_pointer_cast<PopupFrame>(item("frame"));
}

// Runs once the options and load_content are set, since both are read here. Callers that need the
// final frame size have to wait until it returns.
void Popup::create() {
  debug("new_popup()");
  FrameOptions fo;
  fo.group = this;
  fo.hide_close_button = opts.hide_close_button;
  fo.close_callback = opts.close_callback;
  items["frame"] = new_popup_frame(fo);
  add_layer("content");
  // The frame and the content layer already exist here, so load_content may use both.
  if (load_content) load_content();
  align_content();
  double y = 0;
  // An explicit y wins. Otherwise the popup moves down by 25 while a banner is shown, and stays at
  // 0 without one.
  if (opts.y)
    y = *opts.y;
  else if (auto& ads = runtime::globals().lib_ads; ads && ads->is_banner_shown)
    y = 25;
  set_position(opts.x, y);
}

// Centres the content on the frame, then sizes the frame to content plus padding. On an axis with
// a fixed size, padding neither resizes the frame nor shifts the content.
void Popup::align_content() {
  auto f = frame();
  auto c = content();
  if (!f || !c) return;
  // Bounds in the popup's own space: the popup is not placed or scaled yet.
  auto b = c->content_bounds();
  const auto origin = f->local_to_content(0, 0);
  double w = b.width(), h = b.height();
  // An empty layer counts as size zero, which leaves a frame made of padding alone or of the
  // minimum.
  if (c->num_children() == 0) w = h = 0;
  const double cx = (b.x_min + b.x_max) / 2, cy = (b.y_min + b.y_max) / 2;
  if (c->num_children() > 0) {
    // skip_x_align keeps the horizontal placing chosen by load_content; the vertical centring
    // still happens.
    if (!opts.skip_x_align) c->translate(origin.x - cx, 0);
    c->translate(0, origin.y - cy);
  }
  double fw, fh;
  if (opts.width) {
    fw = *opts.width;
  } else {
    fw = w + opts.padding_left + opts.padding_right;
    c->translate((opts.padding_left - opts.padding_right) / 2, 0);
  }
  if (opts.height) {
    fh = *opts.height;
  } else {
    fh = h + opts.padding_top + opts.padding_bottom;
    // Half the difference turns the centred content into one with the requested gaps. With height
    // 100, top 35 and bottom 20, the frame asks for 155 and the content moves down 7.5, leaving 35
    // above and 20 below.
    c->translate(0, (opts.padding_top - opts.padding_bottom) / 2);
  }
  // These sizes include the borders, hence the outer flag.
  f->set_size(fw, fh, true);
}

// Passes the flag to push buttons and, through the frame, to the close button. Items are weak
// references, so destroyed ones are skipped, and other kinds of item are left alone.
void Popup::enable(bool flag) {
  for (auto& [n, w] : items) {
    auto o = w.lock();
    if (!o) continue;
    if (auto* b = dynamic_cast<engine::PushButton*>(o.get()))
      b->set_enabled(flag);
    else if (auto* f = dynamic_cast<PopupFrame*>(o.get()))
      f->enable(flag);
  }
}

void Popup::on_destroy() {
  if (on_destroy_self) {
    // The copy keeps the function alive while it runs, even if it replaces or clears
    // on_destroy_self. The base class cleans up afterwards, so the callback still finds the
    // popup's parts.
    auto fn = on_destroy_self;
    fn();
  }
  runtime::GameObject::on_destroy();
}

// ---- shadow text --------------------------------------------------------------------------

std::shared_ptr<ShadowText> new_shadow_text(const ShadowTextOptions& opts) {
  auto t = runtime::new_object_of<ShadowText>({}, opts.parent);
  engine::TextStyle st{opts.font, opts.fontSize, 0, opts.align};
  // The shadow is created first so that the text is drawn over it.
  auto shadow = engine::display::new_text(t.get(), opts.text, opts.offset_x, opts.offset_y, st);
  shadow->set_fill(engine::Paint::solid(opts.s_color));
  shadow->name = "shadow";
  t->items["shadow"] = shadow;
  auto text = engine::display::new_text(t.get(), opts.text, 0, 0, st);
  text->set_fill(engine::Paint::solid(opts.t_color));
  text->name = "text";
  t->items["text"] = text;
  t->text = opts.text;
  t->set_position(opts.x, opts.y);
  return t;
}

std::shared_ptr<engine::Text> ShadowText::text_object() const {
  return std::dynamic_pointer_cast<engine::Text>(item("text"));
}
std::shared_ptr<engine::Text> ShadowText::shadow_object() const {
  return std::dynamic_pointer_cast<engine::Text>(item("shadow"));
}

void ShadowText::setText(const std::string& t) {
  text = t;
  if (auto o = text_object()) o->set_text(t);
  if (auto o = shadow_object()) o->set_text(t);
}

void ShadowText::setFillColor(const engine::Color& c) {
  if (auto o = text_object()) o->set_fill(engine::Paint::solid(c));
}

void ShadowText::setShadowColor(const engine::Color& c) {
  if (auto o = shadow_object()) o->set_fill(engine::Paint::solid(c));
}

// The offset counts from the text's current position, not from the parent's origin.
void ShadowText::setShadowOffset(double x, double y) {
  auto t = text_object();
  if (auto s = shadow_object(); s && t) s->set_position(t->x() + x, t->y() + y);
}

// Both copies get the same anchor so the shadow keeps its offset. An axis without a value stays as
// it is.
void ShadowText::setAnchor(std::optional<double> x, std::optional<double> y) {
  for (auto o : {text_object(), shadow_object()}) {
    if (!o) continue;
    if (x) o->set_anchor_x(*x);
    if (y) o->set_anchor_y(*y);
  }
}

// ---- separator ----------------------------------------------------------------------------

std::shared_ptr<Separator> new_separator(const SeparatorOptions& opts) {
  auto s = runtime::new_object_of<Separator>({}, opts.group);
  auto add = [&](const char* n, const char* img) {
    auto o = engine::display::new_image(s.get(), std::string(kFolder) + img, 5, 5);
    o->name = n;
    s->items[n] = o;
    return o;
  };
  add("left", "line_edge.png")->set_anchor_x(1);
  auto right = add("right", "line_edge.png");
  // The right cap is the left image mirrored. Its anchor stays on the edge that meets the middle,
  // so the flipped image extends to the right.
  right->set_anchor_x(1);
  right->set_x_scale(-1);
  add("middle", "line_middle.png");
  s->set_width(opts.width, opts.outer_size);
  s->set_position(opts.x, opts.y);
  return s;
}

// Sets the middle's width and moves the caps to its ends. An inner width of 200 puts them at -100
// and 100; an outer width first loses the minimum, and one below that minimum gives a middle of
// zero.
void Separator::set_width(std::optional<double> width, bool outer) {
  const double least = outer ? min_outer_width : 0;
  double w = width && *width >= least ? *width : least;
  w -= least;
  if (auto m = item("middle")) m->set_width(w);
  if (auto l = item("left")) l->set_x(-w / 2);
  if (auto r = item("right")) r->set_x(w / 2);
}

// ---- notice and video question ------------------------------------------------------------

void show_osd_info(const json& text, bool, std::optional<double> size) {
  runtime::osd::Params p;
  p.text = text.is_string() ? text.get<std::string>() : runtime::utils::text_form(text);
  p.font = kFont;
  p.size = size.value_or(20);
  p.x = 240;
  p.y = 160;
  p.fadeout_delay = 1000;
  // The shadow is a copy shifted by one unit, half transparent black. It gets its own distance
  // value and is shown before the text.
  runtime::osd::Params shadow = p;
  shadow.x += 1;
  shadow.y += 1;
  shadow.color = {0, 0, 0, 128 / 255.0};
  shadow.distance = 98;
  p.distance = 100;
  runtime::osd::show(shadow);
  runtime::osd::show(p);
}

// The setting counts as off when absent. The checks run left to right, so the ads library is not
// touched while it is null.
bool is_video_ready(const std::string& name) {
  auto& ads = runtime::globals().lib_ads;
  return runtime::setting<bool>("showAds", false) && ads && ads->is_video_ready(name).first;
}

}  // namespace shell::lib_popups
