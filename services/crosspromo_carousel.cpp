/*
 * Builds the full-screen carousel from a private copy of the loaded feed and drives it until it is
 * destroyed. Pages sit in one row where x 0 means centred, and wrap-around is done by moving the
 * two neighbours of the middle page to its sides rather than by keeping a long strip. Drags,
 * arrows and snapping all go through get_middle_creative, fix_middles_neighbours and the single
 * kSnapMiddle tween, so a new move has to cancel the previous one. The enabled flag gates touches:
 * it is unset until the fade-in ends and false while a download or close press plays. Callbacks
 * hold weak pointers, so one that fires after destruction does nothing.
 */
#include "services/crosspromo_carousel.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/display/display.h"
#include "runtime/globals.h"
#include "runtime/start.h"
#include "runtime/ui_effects.h"
#include "runtime/utils.h"
#include "services/crosspromo_feed.h"
#include "services/lib_crosspromo_icon.h"
#include "services/service_util.h"
#include "shell/parental_gate.h"

namespace services::lib_crosspromo_icon {

namespace {

// The visible screen in content coordinates.
struct Area {
  double W, H, cx, cy, left, right, top, bottom, safe;
  bool portrait;
};
// Read afresh on each call, so callers work with the screen as it is now. The origin need not be
// 0, which is why right and bottom are computed from left and top.
Area area() {
  const auto& s = engine::screen();
  Area a;
  a.W = s.actual_content_width;
  a.H = s.actual_content_height;
  a.cx = s.centre_x;
  a.cy = s.centre_y;
  a.left = s.origin_x;
  a.top = s.origin_y;
  a.right = a.left + a.W;
  a.bottom = a.top + a.H;
  a.safe = runtime::utils::get_safe_offset();
  a.portrait = orientation() == "portrait";
  return a;
}

std::string folder(const char* name) { return std::string(kImageFolder) + name; }

// A touch without a position, or an object with empty bounds, counts as inside, so such a release
// still acts as a tap.
bool inside(const engine::DisplayObject& o, const engine::TouchEvent& e) {
  if (!e.has_position) return true;
  const auto b = o.content_bounds();
  return b.empty || b.contains({e.x, e.y});
}

bool ends(const engine::TouchEvent& e) {
  return e.phase == engine::TouchPhase::Ended || e.phase == engine::TouchPhase::Cancelled;
}

// The press of the carousel's buttons: 80, 70, 60 ms to 0.9, 1.1, 1 of the x scale it has.
void press(const std::shared_ptr<engine::DisplayObject>& o, std::function<void()> done) {
  runtime::ui_effects::BounceParams p;
  // Scaling relative to the present x scale keeps a mirrored object mirrored: the left arrow at -1
  // goes through -0.9 and -1.1 back to -1. The y scale is taken to be 1 at rest.
  const double sx = o->x_scale();
  p.times = {80, 70, 60};
  p.scales_x = {0.9 * sx, 1.1 * sx, sx};
  p.scales_y = {0.9, 1.1, 1};
  p.end_scale_x = sx;
  p.callback = std::move(done);
  runtime::ui_effects::bounce(o, p);
}

// The URL comes from the feed, so its scheme is checked against this list before the parental gate
// is shown. The opening itself happens in the callback handed to the gate; a refused link ends
// here with a debug line.
void open_link(const std::string& url) {
  if (!link_allowed(url, {"https", "http", "market", "itms-apps"})) {
    debug("Link refused: " + url);
    return;
  }
  shell::parental_gate::show_dialog({[url] { runtime::utils::state().open_url(url); }, nullptr});
}

}  // namespace

// ---- page --------------------------------------------------------------------------------------

void Creative::create() {
  const Area a = area();
  // The container is centred on the screen, so the picture added to it at its default position
  // lands in the middle.
  auto box = engine::display::new_container(this, a.W, a.H);
  box->set_position(a.cx, a.cy);
  layers["creative"] = box;
  if (auto im = entry_images(entry)) {
    // entry_images has already checked that this record exists and that width and height are
    // positive numbers, which is what makes the dereferences below valid. An entry that fails the
    // check gets a page without a picture.
    const json& rec = entry["image_" + orientation()];
    auto pic = engine::display::new_image(box.get(), im->creative_shown,
                                          *number_of(rec["width"]), *number_of(rec["height"]));
    pic->name = "creative";
    items["creative"] = pic;
  }
  auto button = engine::display::new_image(this, folder("xp_download_now_red.png"), 180, 56);
  button->name = "download_button";
  // The half size is multiplied by 1.1 because the pulse grows the button that far. In portrait
  // its centre is 56 * 0.5 * 1.1 + 23 = 53.8 above the bottom edge, so 23 units stay free even at
  // full swell.
  if (a.portrait)
    button->set_position(a.cx, a.bottom - 56 * 0.5 * 1.1 - 23);
  else
    button->set_position(a.right - 180 * 0.5 * 1.1 - 5, a.bottom - 56 * 0.5 * 1.1 - 5);
  // A strong pointer here would form a cycle, as the page holds the button and the button holds
  // the listener.
  std::weak_ptr<Creative> self = std::static_pointer_cast<Creative>(shared());
  button->add_touch_listener([self](const engine::TouchEvent& e) {
    auto p = self.lock();
    return p ? p->touch(e) : true;
  });
  items["download_button"] = button;
  animate_download_button(true);
}

void Creative::animate_download_button(bool on) {
  // Cancelled even when switching on, so two pulses cannot run on the same button.
  cancel_transition("bounce_download");
  auto button = item("download_button");
  if (!on || !button) return;
  engine::TweenParams t;
  t.props = {{"xScale", 1.1}, {"yScale", 1.1}};
  t.time = kPulseMs;
  t.iterations = -1;
  t.yoyo = true;
  transitions["bounce_download"] = engine::engine().tweens().to(button, t);
}

// A tap is a press and a release with the same touch id, ending on the button. Focus taken at the
// press brings the release here even if the finger has slid off.
bool Creative::touch(const engine::TouchEvent& e) {
  auto c = carousel.lock();
  if (c && !c->is_enabled()) return true;
  auto button = item("download_button");
  if (!button) return true;
  if (e.phase == engine::TouchPhase::Began) {
    engine::input().set_focus(button.get(), e.id);
    touch_id_ = e.id;
    return true;
  }
  if (!ends(e) || !touch_id_ || *touch_id_ != e.id) return true;
  engine::input().release_focus(e.id);
  touch_id_.reset();
  if (!inside(*button, e)) return true;
  // Blocks the rest of the carousel while the press plays; the callback below enables it again.
  // The pulse is stopped too, since both animate the button's scale.
  if (c) c->enabled = false;
  play_sound("button_sound");
  animate_download_button(false);
  std::weak_ptr<Creative> self = std::static_pointer_cast<Creative>(shared());
  press(button, [self] {
    auto p = self.lock();
    if (!p) return;
    p->animate_download_button(true);
    if (auto c = p->carousel.lock()) c->enabled = true;
    runtime::utils::logEvent("crosspromo_creative_touched",
                             {{"app_name", p->entry.value("app_name", json(""))}});
    if (p->entry.contains("app_url") && p->entry["app_url"].is_string())
      open_link(p->entry["app_url"].get<std::string>());
  });
  return true;
}

// ---- dots --------------------------------------------------------------------------------------

void Dots::create(int n, int start) {
  count = n;
  add_layer("dots");
  for (int i = 1; i <= n; ++i) {
    auto g = add_group("dot_" + std::to_string(i), "dots");
    // Centres the row on the group's origin with 15 units between dots: three dots land at -15, 0
    // and 15, four at -22.5, -7.5, 7.5 and 22.5.
    g->set_x((i - n / 2.0 - 0.5) * 15);
    auto off = engine::display::new_image(g.get(), folder("xp_spot_empty.png"), 10, 10);
    auto on = engine::display::new_image(g.get(), folder("xp_spot_full.png"), 10, 10);
    off->name = "dot_off_" + std::to_string(i);
    on->name = "dot_on_" + std::to_string(i);
    items[off->name] = off;
    items[on->name] = on;
  }
  set_dot(start);
}

// Pages count from 1. A number outside 1 to count leaves every dot empty.
void Dots::set_dot(int page) {
  for (int i = 1; i <= count; ++i) {
    if (auto on = item("dot_on_" + std::to_string(i))) on->set_visible(i == page);
    if (auto off = item("dot_off_" + std::to_string(i))) off->set_visible(i != page);
  }
}

// ---- carousel ----------------------------------------------------------------------------------

std::shared_ptr<Creative> Carousel::page(int i) const {
  // Gives nullptr when the item is absent or is not a Creative, so callers test the result unless
  // the index came from get_middle_creative.
  return std::dynamic_pointer_cast<Creative>(item("creative_" + std::to_string(i)));
}

void Carousel::create() {
  debug("Creating crosspromo");
  const Area a = area();
  // Stays set for the life of the carousel; on_destroy clears it.
  runtime::globals().KEY_EVENT_BLOCKED = true;
  std::weak_ptr<Carousel> self = std::static_pointer_cast<Carousel>(shared());
  key_listener_ = engine::input().add_key_listener([self](const engine::KeyEvent& k) {
    auto c = self.lock();
    return c ? c->key(k) : false;
  });

  auto back = add_layer("back");
  auto bg = engine::display::new_rect(back.get(), a.cx, a.cy, a.W, a.H);
  bg->set_fill_color(0, 0, 0);
  bg->name = "bg";
  // Reports every touch as handled, so the backdrop does not let taps through to what lies behind
  // the carousel.
  bg->add_touch_listener([](const engine::TouchEvent&) { return true; });
  items["bg"] = bg;

  auto box = engine::display::new_container(this, a.W, a.H);
  box->set_position(a.cx, a.cy);
  box->name = "middle";
  layers["middle"] = box;
  auto middle = engine::display::new_group(box.get());
  // Children of the container are placed from its centre. This offset undoes that, so pages can
  // use ordinary content coordinates and a page with x 0 fills the screen exactly.
  middle->set_position(-a.cx, -a.cy);
  groups["middle"] = middle;
  // Takes the drags that begin where no picture is.
  auto pad = engine::display::new_rect(middle.get(), a.cx, a.cy, a.W, a.H);
  pad->set_visible(false);
  pad->set_hit_testable(true);
  box->add_touch_listener([self](const engine::TouchEvent& e) {
    auto c = self.lock();
    return c ? c->touch(e) : true;
  });

  const auto entries = entries_of(feed);
  int start = 0;
  int i = 0;
  for (const auto& entry : entries) {
    ++i;
    auto p = runtime::new_object_of<Creative>({}, middle.get());
    p->name = "creative_" + std::to_string(i);
    p->id = i;
    p->entry = entry;
    // Set before create so that the page can reach the carousel from its first touch. It is weak
    // because the carousel holds its pages through items.
    p->carousel = self;
    p->create();
    items[p->name] = p;
    // The first entry with the wanted sku wins. A missing app_sku compares as null and so matches
    // no string.
    if (!start && entry.value("app_sku", json()) == json(sku)) start = i;
  }
  page_count_ = i;
  if (!start) start = 1;
  // Lays the pages out in a plain row around the start page. With W 320, three pages and start 1
  // they stand at 0, 320 and 640; fix_middles_neighbours below then brings page 3 round to -320.
  for (int k = 1; k <= page_count_; ++k) page(k)->set_x((k - start) * a.W);

  add_layer("front");
  if (page_count_ > 1) {
    // The direction is the way the pages move, not the way the arrow points: the left arrow pushes
    // them right (+1) and brings in the previous page. arrow_touch reads it back from data.
    for (const auto& [name, dir] : {std::pair{"arrow_left", 1}, std::pair{"arrow_right", -1}}) {
      auto arrow = engine::display::new_image(layer("front").get(), folder("xp_arrow.png"), 30, 35);
      arrow->name = name;
      arrow->data["direction"] = dir;
      if (dir > 0) {
        // Both arrows share one picture, mirrored here for the left side.
        arrow->set_x_scale(-1);
        arrow->set_position(a.left + 20 + a.safe, a.cy);
      } else {
        arrow->set_position(a.right - 20 - a.safe, a.cy);
      }
      const std::string n = name;
      arrow->add_touch_listener([self, n](const engine::TouchEvent& e) {
        auto c = self.lock();
        return c ? c->arrow_touch(e, n) : true;
      });
      items[name] = arrow;
    }
    new_dots(start);
  }
  fix_middles_neighbours();

  auto ad = engine::display::new_image(layer("front").get(), folder("xp_ad_sticker.png"), 45, 31);
  ad->name = "ad";
  ad->set_anchor(0, 1);
  ad->set_position(a.left + a.safe + 4, a.bottom - 3);
  items["ad"] = ad;

  auto close_button = engine::display::new_image(layer("front").get(), folder("xp_cancel.png"), 40, 40);
  close_button->name = "close";
  close_button->set_position(a.right - 25 - a.safe,
                             a.top + 25 + (a.portrait ? runtime::utils::get_safe_offset("portrait") : 0));
  close_button->add_touch_listener([self](const engine::TouchEvent& e) {
    auto c = self.lock();
    return c ? c->close_touch(e) : true;
  });
  items["close"] = close_button;

  // The carousel starts almost transparent and becomes usable only when the fade-in completes,
  // because enabled has no value until then and is_enabled treats that as false.
  set_alpha(0.01);
  set_hit_testable(true);
  engine::TweenParams t;
  t.props = {{"alpha", 1}};
  t.time = kFadeMs;
  t.easing = "inSine";
  t.on_complete = [self] {
    if (auto c = self.lock()) c->enabled = true;
  };
  transition = engine::engine().tweens().to(weak_from_this(), t);
}

void Carousel::new_dots(int start) {
  const Area a = area();
  auto d = runtime::new_object_of<Dots>({}, layer("front").get());
  d->name = "dots";
  d->set_position(a.cx, a.bottom - 10);
  d->create(page_count_, start);
  items["dots"] = d;
}

// Pages stand one screen width apart, so one of them is within half a width of the centre. At
// exactly half two qualify and the lower index wins. With W 320 a page at x 40 gives "left", as
// the gap opens on its left; x 0 or below gives "right".
std::optional<std::pair<int, std::string>> Carousel::get_middle_creative() const {
  const double half = area().W / 2;
  for (int i = 1; i <= page_count_; ++i) {
    auto p = page(i);
    if (!p) continue;
    if (std::fabs(p->x()) <= half) return std::pair{i, std::string(p->x() > 0 ? "left" : "right")};
  }
  return std::nullopt;
}

// Places the previous and next page beside the current one and hides the rest. Without an index
// the page nearest the centre is the anchor. A slide passes its own page and x instead, because
// past the halfway point the nearest page is already the neighbour and the anchor would jump in
// mid-tween.
void Carousel::fix_middles_neighbours(std::optional<int> index, const std::string& side,
                                      std::optional<double> x) {
  auto mid = get_middle_creative();
  // The dots follow the page nearest the centre even when another page is the anchor, so during an
  // arrow step they change at the halfway point.
  if (mid)
    if (auto d = std::dynamic_pointer_cast<Dots>(item("dots"))) d->set_dot(mid->first);
  int idx = 0;
  std::string s;
  if (index) {
    idx = *index;
    s = side;
  } else if (mid) {
    idx = mid->first;
    s = mid->second;
  }
  auto cur = idx ? page(idx) : nullptr;
  if (!cur) return;
  const int n = page_count_;
  // Wraps at both ends: of five pages, page 1 has neighbours 5 and 2. With two pages both
  // neighbours are the same page.
  const int prev = idx == 1 ? n : idx - 1;
  const int next = idx == n ? 1 : idx + 1;
  const double base = x.value_or(cur->x());
  const double W = area().W;
  auto p = page(prev), q = page(next);
  if (n >= 2) {
    // With two pages the single neighbour can stand on one side only, so it goes where the gap is.
    // With W 320, base 40 and side "left" it is put at -280.
    if (prev == next)
      p->set_x(s == "left" ? base - W : base + W);
    else
      p->set_x(base - W), q->set_x(base + W);
    p->to_front();
    cur->to_front();
    q->to_front();
  }
  // Only the middle page and its neighbours draw, so only their pictures are loaded.
  for (int i = 1; i <= n; ++i)
    if (auto pg = page(i)) pg->set_visible(i == idx || i == prev || i == next);
}

// Tweens one page to x and drags its neighbours along on each update. When it completes, the
// neighbours are arranged again around whichever page is now central, and only then does done run.
// A cancelled slide does not run done, so on_cancel has to release the arrows itself.
void Carousel::slide_middle(int index, const std::string& side, double to, double ms,
                            std::function<void()> done) {
  auto p = page(index);
  if (!p) return;
  std::weak_ptr<Carousel> self = std::static_pointer_cast<Carousel>(shared());
  std::weak_ptr<Creative> wp = p;
  engine::TweenParams t;
  t.props = {{"x", to}};
  t.time = ms;
  t.easing = "inOutSine";
  t.on_update = [self, wp, index, side] {
    auto c = self.lock();
    auto pg = wp.lock();
    if (c && pg) c->fix_middles_neighbours(index, side, pg->x());
  };
  t.on_complete = [self, done] {
    if (auto c = self.lock()) {
      c->fix_middles_neighbours();
      if (done) done();
    }
  };
  t.on_cancel = [self] {
    if (auto c = self.lock()) c->arrows_disabled = false;
  };
  // Kept under this key so that a new drag or arrow step can stop it with cancel_transition.
  transitions[kSnapMiddle] = engine::engine().tweens().to(std::weak_ptr<engine::DisplayObject>(p), t);
}

void Carousel::snap_back() {
  auto mid = get_middle_creative();
  if (!mid) return;
  auto p = page(mid->first);
  // The time grows with the distance, one millisecond per unit plus 100: a page 120 units off
  // takes 220 ms.
  slide_middle(mid->first, mid->second, 0, std::fabs(p->x()) + 100, nullptr);
}

// Moves the pages with the finger and on release either turns the page or snaps to the nearest
// one. With fewer than two pages drags are swallowed without effect.
bool Carousel::touch(const engine::TouchEvent& e) {
  if (!is_enabled() || page_count_ < 2) return true;
  auto box = layer("middle");
  if (e.phase == engine::TouchPhase::Began) {
    engine::input().set_focus(box.get(), e.id);
    drag_id_ = e.id;
    // A page caught in mid-slide stays where it is and the drag carries on from there. Cancelling
    // also clears arrows_disabled.
    cancel_transition(kSnapMiddle);
    start_time = engine::engine().now_ms();
    last_x_ = e.x;
    return true;
  }
  if (!drag_id_ || *drag_id_ != e.id) return true;
  if (e.phase == engine::TouchPhase::Moved) {
    // Only the distance since the last event is added, so last_x_ has to be updated after each
    // move.
    const double dx = e.x - last_x_;
    for (int i = 1; i <= page_count_; ++i)
      if (auto p = page(i)) p->translate(dx, 0);
    fix_middles_neighbours();
    last_x_ = e.x;
    return true;
  }
  engine::input().release_focus(e.id);
  drag_id_.reset();
  last_x_ = e.x;
  auto mid = get_middle_creative();
  if (!mid) return true;
  const double duration = engine::engine().now_ms() - start_time;
  const double dx = e.x - e.x_start, dy = e.y - e.y_start;
  // 0 degrees is a level swipe and 90 a vertical one: 40 across and 10 down give about 14, which
  // is below kFlickMaxAngle.
  const double angle = std::atan2(std::fabs(dy), std::fabs(dx)) * 180 / M_PI;
  const double mx = page(mid->first)->x();
  if (duration < kFlickMs && std::fabs(dx) > kFlickMinDx && angle < kFlickMaxAngle) {
    const bool left = dx > 0;
    // A step is needed only while the dragged page is still the middle one. After 200 units of a
    // 320 wide screen the neighbour, now at -120, is the middle page, so snap_back finishes the
    // turn; a step on top of it would skip a page.
    if (std::fabs(dx) < area().W / 2 && (left ? mx > 0 : mx < 0)) {
      debug(std::string("Swipe: ") + (left ? "left" : "right"));
      if (!arrows_disabled) arrow_step(left ? 1 : -1);
      return true;
    }
  }
  snap_back();
  return true;
}

bool Carousel::arrow_touch(const engine::TouchEvent& e, const std::string& arrow_name) {
  // An arrow is dead while a step is running, so quick taps do not pile up.
  if (arrows_disabled || !is_enabled() || page_count_ < 2) return true;
  auto arrow = item(arrow_name);
  if (!arrow) return true;
  if (e.phase == engine::TouchPhase::Began) {
    engine::input().set_focus(arrow.get(), e.id);
    button_touch_id_ = e.id;
    return true;
  }
  if (!ends(e) || !button_touch_id_ || *button_touch_id_ != e.id) return true;
  engine::input().release_focus(e.id);
  button_touch_id_.reset();
  if (!inside(*arrow, e)) return true;
  play_sound("button_sound");
  // The step does not wait for the press animation; both run together.
  press(arrow, nullptr);
  arrow_step(arrow->data.value("direction", 1));
  return true;
}

void Carousel::arrow_step(int direction) {
  auto mid = get_middle_creative();
  if (!mid) return;
  const std::string side = direction > 0 ? "left" : "right";
  // Has to come before the flag is set: cancelling a running slide calls on_cancel, which clears
  // arrows_disabled.
  cancel_transition(kSnapMiddle);
  arrows_disabled = true;
  std::weak_ptr<Carousel> self = std::static_pointer_cast<Carousel>(shared());
  // The middle page is sent a full width away, so the page following it in from the side of the
  // gap ends at x 0.
  slide_middle(mid->first, side, direction * area().W, kArrowStepMs, [self] {
    if (auto c = self.lock()) c->arrows_disabled = false;
  });
}

// A release off the button gives the focus back and leaves the carousel open. A tap keeps the
// focus and the touch id, and close releases them after the fade.
bool Carousel::close_touch(const engine::TouchEvent& e) {
  if (!is_enabled()) return true;
  auto button = item("close");
  if (!button) return true;
  if (e.phase == engine::TouchPhase::Began) {
    engine::input().set_focus(button.get(), e.id);
    button_touch_id_ = e.id;
    return true;
  }
  if (!ends(e) || !button_touch_id_ || *button_touch_id_ != e.id) return true;
  if (!inside(*button, e)) {
    engine::input().release_focus(e.id);
    button_touch_id_.reset();
    return true;
  }
  enabled = false;
  play_sound("button_sound");
  std::weak_ptr<Carousel> self = std::static_pointer_cast<Carousel>(shared());
  press(button, [self] {
    if (auto c = self.lock()) c->close();
  });
  return true;
}

void Carousel::close() {
  // Done first because the fade-in animates alpha as well.
  cancel_transition();
  std::weak_ptr<Carousel> self = std::static_pointer_cast<Carousel>(shared());
  engine::TweenParams t;
  t.props = {{"alpha", 0}};
  t.time = kFadeMs;
  t.easing = "inSine";
  t.on_complete = [self] {
    auto c = self.lock();
    if (!c) return;
    if (c->button_touch_id_) engine::input().release_focus(*c->button_touch_id_);
    c->button_touch_id_.reset();
    // The button's focus has been given back just above; with enabled true, on_destroy skips its
    // own release.
    c->enabled = true;
    c->destroy();
  };
  transition = engine::engine().tweens().to(weak_from_this(), t);
}

// Both phases of the back key are consumed, but only the press closes. This works even while the
// carousel is disabled, for instance during the fade-in. Other keys are left to the remaining
// listeners.
bool Carousel::key(const engine::KeyEvent& k) {
  debug(std::string("key pressed - phase: ") + k.phase() + ", keyName: " + k.name);
  if (!runtime::is_back_key(k.name)) return false;
  if (k.down) {
    enabled = false;
    close();
  }
  return true;
}

void Carousel::on_destroy() {
  debug("Destroying crosspromo");
  auto& s = state();
  // The shared pointer is cleared only if it refers to this carousel or to a dead one, so
  // destroying an old carousel does not unregister a newer one.
  if (s.crosspromo_obj.lock().get() == this || s.crosspromo_obj.expired()) s.crosspromo_obj.reset();
  runtime::globals().KEY_EVENT_BLOCKED = false;
  if (key_listener_) engine::input().remove_key_listener(key_listener_);
  key_listener_ = {};
  if (!is_enabled()) {
    if (drag_id_) engine::input().release_focus(*drag_id_);
    if (button_touch_id_) engine::input().release_focus(*button_touch_id_);
  }
  if (auto& f = runtime::utils::state().check_show_banner) f("crosspromo", "close", "");
  if (auto b = button()) {
    // The pending automatic change is replaced by one 250 ms from now, so the hub's icon moves on
    // soon after closing.
    b->cancel_timer(kAutoIconChange);
    std::weak_ptr<IconButton> wb = b;
    b->timers[kAutoIconChange] = engine::engine().timers().after(250, [wb] {
      if (auto btn = wb.lock()) btn->change_crosspromo_icon();
    });
  }
  feed = json::object();
  engine::engine().events().dispatch({{"name", "on_crosspromo_open"}, {"mode", false}});
  GameObject::on_destroy();
}

// The feed is copied so that a refresh replacing loaded_feed cannot alter the pages on show. The
// object is registered before create runs, so carousel() already finds it during the build.
std::shared_ptr<Carousel> new_crosspromo(const std::string& sku) {
  auto c = runtime::new_object_of<Carousel>({}, nullptr);
  c->name = "crosspromo";
  c->sku = sku;
  c->feed = runtime::utils::copy_table(state().loaded_feed);
  state().crosspromo_obj = c;
  c->create();
  return c;
}

std::shared_ptr<Carousel> carousel() { return state().crosspromo_obj.lock(); }

void destroy() {
  if (auto c = carousel()) c->destroy();
}

}  // namespace services::lib_crosspromo_icon
