// The popup module's own image button: single images or three slices per look, icons, a label
// fitted to a width, and a toggle mode; and the toggle made of a push button of the widget set.
#include "engine/input/input.h"
#include "shell/lib_popups.h"

namespace shell::lib_popups {
namespace {

// Builds buttons with a "default" and an "over" layer, of which one is visible at a time, and
// turns touch phases into looks and callbacks. The constructor function fills both layers, fits
// label, icons and slices to each other, and then installs a listener that leads to touch(). A
// press takes the input focus, moves switch the look as the finger leaves or returns, and the
// release gives the focus back and settles the state. The second half applies the same touch cycle
// to an existing push button, with the on/off state kept in a separate toggle object.
std::shared_ptr<engine::DisplayObject> slice(engine::Group* g, const SliceDef& d, double ax,
                                             const char* name, OwnButton& b) {
  auto o = engine::display::new_image(g, d.file, d.width, d.height);
  o->set_anchor_x(ax);
  o->name = name;
  b.items[name] = o;
  return o;
}

// An event without a position counts as inside, and the borders belong to the area.
bool inside(const engine::DisplayObject& o, const engine::TouchEvent& e) {
  if (!e.has_position) return true;
  auto b = o.content_bounds();
  return e.x >= b.x_min && e.x <= b.x_max && e.y >= b.y_min && e.y <= b.y_max;
}

// The icon of one look: an image path, an image definition, or a list of them ("<name>_1", ...).
void add_icon(OwnButton& b, engine::Group* layer, const json& icon, const std::string& name) {
  const auto& o = b.params;
  // Registers an icon under its key, which is how the aligning code finds it later. Images that
  // could not be made are skipped.
  auto keep = [&](std::shared_ptr<engine::DisplayObject> obj, const std::string& key) {
    if (!obj) return;
    obj->name = key;
    b.items[key] = obj;
  };
  if (icon.is_string()) {
    // An icon given as a bare path takes the button's size unless it has its own.
    auto img = engine::display::new_image(layer, icon.get<std::string>(), o.icon_width.value_or(o.width),
                                          o.icon_height.value_or(o.height));
    img->set_position(o.icon_x, o.icon_y);
    keep(img, name);
  } else if (icon.is_object()) {
    keep(runtime::add_image(icon, layer).object, name);
  } else if (icon.is_array()) {
    int i = 0;
    // The counter advances for failed entries too, so a list whose second image is missing yields
    // "_1" and "_3".
    for (const json& def : icon) keep(runtime::add_image(def, layer).object, name + "_" + std::to_string(++i));
  }
}

// The first icon of a look, whichever form it was given in.
std::shared_ptr<engine::DisplayObject> first_icon(const OwnButton& b, const std::string& name) {
  auto icon = b.item(name);
  return icon ? icon : b.item(name + "_1");
}

}  // namespace

// Assembles the button in an order that matters: images and icons, then the label, then the
// slices, which may take their width from the label. Touches and custom parameters come last.
std::shared_ptr<OwnButton> new_button(const OwnButtonOptions& opts) {
  auto b = runtime::new_object_of<OwnButton>({}, opts.group);
  b->params = opts;
  auto def = b->add_layer("default");
  auto over = b->add_layer("over");
  if (opts.default3) {
    b->create_mode = "3_slices";
    for (auto [look, layer] : {std::pair{"default", def}, std::pair{"over", over}}) {
      const ThreeSlices& t =
          std::string(look) == "over" && opts.over3 ? *opts.over3 : *opts.default3;
      const std::string p = look;
      slice(layer.get(), t.left, 1, (p + "_left").c_str(), *b);
      slice(layer.get(), t.middle, 0.5, (p + "_middle").c_str(), *b);
      if (t.right) {
        slice(layer.get(), *t.right, 0, (p + "_right").c_str(), *b);
      } else {
        // A missing right slice is the left one mirrored. Anchored at its inner edge and flipped,
        // it extends to the right from the point where align() puts it.
        slice(layer.get(), t.left, 1, (p + "_right").c_str(), *b)->set_x_scale(-1);
      }
    }
  } else {
    auto add = [&](engine::Group* g, const std::string& f, const char* n) {
      auto o = engine::display::new_image(g, f, opts.width, opts.height);
      o->name = n;
      b->items[n] = o;
    };
    add(def.get(), opts.defaultFile, "bg_default");
    add(over.get(), opts.overFile.empty() ? opts.defaultFile : opts.overFile, "bg_over");
  }
  add_icon(*b, def.get(), opts.default_icon, "ic_default");
  // The over look falls back to the default icon when none is given.
  add_icon(*b, over.get(), opts.over_icon.is_null() ? opts.default_icon : opts.over_icon, "ic_over");
  if (opts.label) {
    engine::TextStyle st{opts.font, opts.fontSize, 0, opts.label_align};
    for (auto [g, n, c] :
         {std::tuple{def.get(), "default_label", opts.label_default},
          std::tuple{over.get(), "over_label", opts.label_over.value_or(opts.label_default)}}) {
      // The texts start empty; set_label() below fills both and applies the width limit. It needs
      // the icons to exist already, because it may align them with the label.
      auto t = engine::display::new_text(g, "", opts.label_x_offset, opts.label_y_offset, st);
      t->set_fill(engine::Paint::solid(c));
      if (opts.label_anchor_x) t->set_anchor_x(*opts.label_anchor_x);
      if (opts.label_anchor_y) t->set_anchor_y(*opts.label_anchor_y);
      t->name = n;
      b->items[n] = t;
    }
    b->set_label(*opts.label);
  }
  b->align();
  b->set_state("default");
  b->is_toggle = opts.is_toggle;
  if (!opts.no_touch) {
    // The button owns this listener, so a strong pointer here would keep it alive forever.
    std::weak_ptr<OwnButton> w = b;
    b->add_touch_listener([w](const engine::TouchEvent& e) {
      auto s = w.lock();
      return s && s->touch(e);
    });
  }
  b->set_position(opts.x, opts.y);
  b->data = opts.data.is_null() ? json::object() : opts.data;
  if (opts.params.is_object())
    for (const auto& [k, v] : opts.params.items())
      if (!b->set(k, v)) b->data[k] = v;
  // Applied after the default look was set above, so a toggle created as on ends up showing
  // "over".
  if (opts.is_toggle) b->set_toggle_state(opts.state);
  b->setEnabled(true);
  return b;
}

// Writes the same text to both looks, so switching between them does not change the wording. A new
// text has a new width, which is why the icon is aligned again at the end.
void OwnButton::set_label(const std::string& text) {
  for (const char* n : {"default_label", "over_label"}) {
    auto t = std::dynamic_pointer_cast<engine::Text>(item(n));
    if (!t) continue;
    t->set_text(text);
    if (params.label_max_width) set_max_width(t.get(), *params.label_max_width);
  }
  label = text;
  if (params.align_icon) align_icon(*params.align_icon, params.icon_spacing);
}

// Sets the middle slice's width and moves the outer slices to its ends; buttons of single images
// are left alone. The width comes from the argument, then a positive option, then the label, else
// 50. With a label of 80 and a min_width of 100, the middle is 100 wide and the ends sit at -50
// and 50.
void OwnButton::align(std::optional<double> width) {
  if (create_mode != "3_slices") return;
  double w = 50;
  if (width)
    w = *width;
  else if (params.width > 0)
    w = params.width;
  else if (auto l = item("default_label"))
    w = l->content_bounds().width();
  if (params.min_width) w = std::max(w, *params.min_width);
  for (const char* look : {"default", "over"}) {
    const std::string p = look;
    if (auto m = item(p + "_middle")) m->set_width(w);
    if (auto l = item(p + "_left")) l->set_x(-w / 2);
    if (auto r = item(p + "_right")) r->set_x(w / 2);
  }
}

// Centres label and icon together as one row, replacing their earlier x positions. With "right"
// the label stands to the right of the icon, and any other side swaps them. For an icon of 20, a
// label of 60 and spacing 5 the row is 85 wide, with the label at 12.5 and the icon at -32.5,
// given centred anchors.
void OwnButton::align_icon(const std::string& side, double spacing) {
  auto label_obj = item("default_label");
  auto icon = first_icon(*this, "ic_default");
  if (!label_obj || !icon) return;
  // The scale counts because a fitted label may be shrunk, and its absolute value because a
  // mirrored object has a negative one.
  const double lw = label_obj->width() * std::abs(label_obj->x_scale());
  const double iw = icon->width() * std::abs(icon->x_scale());
  const double total = iw + lw + spacing;
  double lx = total / 2 - lw / 2, ix = -(total / 2 - iw / 2);
  if (side != "right") {
    lx = -lx;
    ix = -ix;
  }
  label_obj->set_x(lx);
  icon->set_x(ix);
  // The over look takes the default look's positions, so nothing jumps when the button is pressed.
  if (auto o = item("over_label")) o->set_x(lx);
  if (auto o = first_icon(*this, "ic_over")) o->set_x(ix);
}

// Any name other than "over" gives the default look.
void OwnButton::set_state(const std::string& look) {
  const bool over = look == "over";
  if (auto l = layer("over")) l->set_visible(over);
  if (auto l = layer("default")) l->set_visible(!over);
  state = over ? "over" : "default";
}

// The on state of a toggle is shown with the over look. No callback is run from here.
void OwnButton::set_toggle_state(bool s) {
  toggle_state = s;
  set_state(s ? "over" : "default");
}

// Returns true once a touch is handled; a disabled button returns false and changes nothing.
bool OwnButton::touch(const engine::TouchEvent& e) {
  if (!is_enabled) return false;
  // A callback may drop the last other reference to the button, and this one keeps it valid until
  // the return.
  auto keep = shared();
  auto& in = engine::input();
  // A toggle previews the state it would change to: one that is on shows "default" while pressed
  // and "over" once the finger slides off.
  const std::string pressed_look = is_toggle ? (toggle_state ? "default" : "over") : "over";
  const std::string rest_look = is_toggle ? (toggle_state ? "over" : "default") : "default";
  // onEvent is used when neither onPress nor onRelease is set; with either of them present it is
  // not called.
  const bool only_event = params.onEvent && !params.onPress && !params.onRelease;
  bool ended_outside = false;
  switch (e.phase) {
    case engine::TouchPhase::Began:
      in.set_focus(this, e.id);
      data["isFocus"] = true;
      set_state(pressed_look);
      if (!only_event && params.onPress) params.onPress(e);
      break;
    case engine::TouchPhase::Moved:
      // Without a press that began here, the touch is consumed but no callback hears of it.
      if (!data.value("isFocus", false)) return true;
      set_state(inside(*this, e) ? pressed_look : rest_look);
      if (!only_event && params.onMove) params.onMove(e);
      break;
    case engine::TouchPhase::Ended:
    case engine::TouchPhase::Cancelled: {
      if (!data.value("isFocus", false)) return true;
      in.release_focus(e.id);
      data["isFocus"] = false;
      const bool in_bounds = inside(*this, e);
      ended_outside = !in_bounds;
      // The state flips before onRelease, so the callback reads the new value.
      if (in_bounds && is_toggle) toggle_state = !toggle_state;
      if (in_bounds && e.phase == engine::TouchPhase::Ended && !only_event && params.onRelease)
        params.onRelease(e);
      // Read again after the callback, so a state the callback has set is the one shown.
      set_state(is_toggle ? (toggle_state ? "over" : "default") : "default");
      break;
    }
  }
  if (only_event) {
    engine::TouchEvent ev = e;
    // A finger lifted outside is reported as cancelled, so a listener that acts on Ended does not
    // take it for a tap.
    if (ended_outside) ev.phase = engine::TouchPhase::Cancelled;
    params.onEvent(ev);
  }
  return true;
}


std::shared_ptr<ToggleButton> create_toggle_button(const std::shared_ptr<engine::PushButton>& button) {
  if (!button) return nullptr;
  auto toggle = std::make_shared<ToggleButton>(button);
  // The handler shares ownership of the toggle while the toggle refers weakly to the button. The
  // toggle thus lives as long as the handler, without a cycle.
  button->set_touch_handler([toggle](const engine::TouchEvent& e) { return toggle->touch(e); });
  toggle->set_toggle_state(false);
  return toggle;
}

// The state is stored even when the button is already gone; just the drawing is skipped.
void ToggleButton::set_toggle_state(bool on) {
  on_ = on;
  if (auto b = button_.lock()) b->show_pressed(on);
}

bool ToggleButton::touch(const engine::TouchEvent& e) {
  auto b = button_.lock();
  if (!b || !b->is_enabled()) return true;  // a disabled toggle swallows its touches
  const engine::ButtonDef& def = b->def();
  // As with the image button, on_event is heard when neither a press nor a release handler is
  // defined.
  const bool only_event = def.on_event && !def.on_press && !def.on_release;
  const bool in_bounds = inside(*b, e);
  engine::TouchEvent heard = e;
  switch (e.phase) {
    case engine::TouchPhase::Began:
      engine::input().set_focus(b.get(), e.id);
      focused_ = true;
      // Shows the opposite of the current state as a preview; on_ itself changes on release.
      b->show_pressed(!on_);
      if (!only_event && def.on_press) def.on_press(e);
      break;
    case engine::TouchPhase::Moved:
      if (!focused_) return true;
      b->show_pressed(in_bounds ? !on_ : on_);
      break;
    case engine::TouchPhase::Ended:
    case engine::TouchPhase::Cancelled:
      if (!focused_) return true;
      focused_ = false;
      engine::input().release_focus(e.id);
      if (in_bounds) {
        // Flipped before on_release so that the handler sees the new state. Outside the bounds the
        // state stays and on_event hears a cancelled phase.
        on_ = !on_;
        if (!only_event && def.on_release) def.on_release(e);
      } else {
        heard.phase = engine::TouchPhase::Cancelled;
      }
      b->show_pressed(on_);
      break;
  }
  if (only_event) def.on_event(heard);
  return true;
}

}  // namespace shell::lib_popups
