// The three popup kinds the app opens: the rate dialog, the minigame's finished popup with its
// medals and the interstitial's chance, and the question whether to quit a minigame.
#include "engine/core/engine.h"
#include "engine/scene/scene.h"
#include "lib_ads/lib_ads_v2.h"
#include "runtime/globals.h"
#include "runtime/utils.h"
#include "shell/lib_popups.h"

namespace shell::lib_popups {
namespace {

// Opens three kinds of popup by the same recipe: choose options, set the load_content hook, then
// call create() and post_create(). The hook stacks text and buttons downward in the content layer,
// and post_create adds the title image, which needs the frame's final height. In two kinds the
// buttons stay hidden until the popup is shown. In the minigame's finished popup they may also
// wait for an interstitial to close, with a timer as a fallback.
constexpr const char* kTag = "LIB POPUPS";
constexpr const char* kFolder = "images/popups/";

void debug(const std::string& m) { runtime::utils::print_debug(kTag, m); }

struct KindsState {
  MedalsBlockBuilder medals_builder;
};
// Held as an engine service, so the builder registered once is found by each finished popup
// created later.
KindsState& kinds_state() { return engine::engine().service<KindsState>(); }

// The fixed width includes the borders and makes side padding irrelevant. The height is left open,
// so the frame follows the content plus 35 above and 20 below.
PopupOptions kind_options(double width) {
  PopupOptions o;
  o.width = width;
  o.padding_top = 35;
  o.padding_bottom = 20;
  return o;
}

// A centred text of the kinds, anchored at its top, fitted to a width.
std::shared_ptr<ShadowText> kind_text(Popup& p, const std::string& text, double size,
                                      double max_width, double y) {
  ShadowTextOptions so;
  so.text = text;
  so.font = kFont;
  so.fontSize = size;
  so.offset_x = 1;
  so.offset_y = 2;
  // The content layer has to exist already, so this helper belongs inside load_content.
  so.parent = p.content().get();
  so.y = y;
  auto t = new_shadow_text(so);
  // Anchored at the top, the text grows downward from y, and the caller can add its height to find
  // the next free row.
  t->setAnchorY(0);
  set_max_width(t.get(), max_width);
  t->name = "text";
  p.items["text"] = t;
  return t;
}

std::shared_ptr<PopupButton> kind_button(Popup& p, const std::string& item, const char* image,
                                         const std::string& name, double x, double running_y) {
  PopupButtonDef d;
  d.image = std::string(kFolder) + image;
  d.name = name;
  d.x = x;
  // running_y is the row's top edge; half the height leads to the button's centre.
  d.y = running_y + d.height / 2;
  auto b = new_popup_button(p.content().get(), d);
  b->callback_bounce = true;
  // The items key is what later lookups use, and it differs from the button's name: "button_ok" is
  // the key of "button_close_minigame".
  p.items[item] = b;
  return b;
}

// The title image over frame and content, near the frame's top edge.
void add_title(Popup& p, const char* image, double w, double h, double offset) {
  auto f = p.frame();
  // Measured from the drawn frame, so the frame must have its final size. At a height of 155 and
  // an offset of 6 the title's y is -77.5 + 6 = -71.5.
  const double fh = f ? f->content_bounds().height() : 0;
  // The title is a child of the popup itself rather than of the content layer, so it does not
  // count in the content's measured size.
  auto t = engine::display::new_image(&p, std::string(kFolder) + image, w, h);
  t->set_position(0, -fh / 2 + offset);
  t->name = "title";
  p.items["title"] = t;
}

// Text height in the popup's units (the text may be scaled to fit).
double text_height(const ShadowText& t) { return t.content_bounds().height(); }

}  // namespace

// Without a builder the finished popup shows no medals and its button moves to the top.
void set_medals_block_builder(MedalsBlockBuilder builder) {
  kinds_state().medals_builder = std::move(builder);
}

// ---- rate dialog --------------------------------------------------------------------------

std::shared_ptr<Popup> new_rate_dialog(const KindOptions& opts) {
  debug("new_rate_dialog()");
  auto p = new_popup_of<Popup>(kind_options(320));
  Popup* raw = p.get();
  // The hook is stored in the popup, so it captures a plain pointer; a shared one would make the
  // popup own itself.
  p->load_content = [raw, opts] {
    if (auto close = raw->frame()->close_button()) {
      // The frame's cross serves as the "cancel" answer. It shares its callback with the confirm
      // button, and the two differ in their names.
      close->button_name = "button_rate_cancel";
      close->name = "button_rate_cancel";
      close->callback = opts.callback;
    }
    auto t = kind_text(
        *raw, "Please take a moment\nto rate Quintaro.\n\nThank you for your support.", 18, 280, 0);
    double y = text_height(*t) + 10;
    auto like = kind_button(*raw, "button_like", "button_like.png", "button_rate_confirm", 0, y);
    like->callback = opts.callback;
  };
  p->post_create = [raw] { add_title(*raw, "title_rate_us.png", 149, 45, 6); };
  // create() runs load_content and sizes the frame. Calling post_create() earlier would place the
  // title by the wrong height.
  p->create();
  p->post_create();
  return p;
}

// ---- minigame finished --------------------------------------------------------------------

class FinishedPopup : public Popup {
 public:
  using Popup::Popup;
  // Kept because the callback runs when the popup is destroyed, long after the creating function
  // has returned.
  KindOptions kind;
  MedalsBlock medals;
  // Identifies the listener for the interstitial's closing; reset to an empty id when nothing is
  // awaited.
  engine::ListenerId close_listener;

  std::shared_ptr<PopupButton> ok() const {
    return std::dynamic_pointer_cast<PopupButton>(item("button_ok"));
  }

  // Hides the button, or reveals it at once or with an elastic growth from a quarter of its size.
  // Revealing it also unblocks the back button and enables the medals, so neither responds through
  // this path before the button is there.
  void show_button(bool show, bool instant = false) {
    // Any call makes the fallback timer pointless, and leaving it running would start the
    // animation a second time.
    cancel_timer("show_button_backup");
    auto b = ok();
    if (!b) return;
    // A tween still running would compete with the new one for the scale.
    engine::engine().tweens().cancel(b->effects["show_button"]);
    b->set_visible(show);
    if (!show) return;
    if (instant) {
      b->set_scale(1, 1);
    } else {
      engine::TweenParams tp;
      tp.props = {{"xScale", 1}, {"yScale", 1}};
      tp.time = 750;
      tp.easing = "outElastic";
      // The tween may outlast the button, so it must not own it.
      std::weak_ptr<PopupButton> wb = b;
      tp.on_start = [wb] {
        if (auto b = wb.lock()) b->set_scale(0.25, 0.25);
      };
      b->set_scale(0.25, 0.25);
      b->effects["show_button"] = engine::engine().tweens().to(std::weak_ptr<PopupButton>(b), tp);
    }
    if (auto l = lib_popups::layer()) l->back_button_blocked = false;
    if (medals.enable) medals.enable(true);
  }

  // Starts or stops waiting for the interstitial to close. An earlier listener is removed first,
  // so repeated calls never leave two.
  void start(bool flag) {
    engine::engine().events().remove(close_listener);
    close_listener = {};
    if (!flag) return;
    std::weak_ptr<FinishedPopup> w = std::static_pointer_cast<FinishedPopup>(shared());
    close_listener = engine::engine().events().add("interstitialClose", [w](const json&) {
      // The event can arrive when the popup is already gone or being torn down, hence both checks.
      if (auto p = w.lock(); p && !p->is_destroyed()) p->interstitialClose();
      return false;
    });
  }

  // The common end of all paths: the ad's close event, the fallback timer, or no ad at all.
  // Listening stops first, so a later event cannot replay the button's animation.
  void interstitialClose() {
    start(false);
    show_button(true);
  }

  // Reveals new medals and then either schedules an interstitial or shows the button directly.
  void shown() {
    const int n = medals.show_new_medals ? medals.show_new_medals() : 0;
    auto& ads = runtime::globals().lib_ads;
    if (ads && ads->check_will_show_interstitial("change_scene")) {
      start(true);
      std::weak_ptr<FinishedPopup> w = std::static_pointer_cast<FinishedPopup>(shared());
      cancel_timer("show_interstitial");
      // Each new medal adds 100 to the wait. With three of them the ad is requested at 1300 and
      // the fallback fires at 6300, so the gap between the two stays at 5000.
      timers["show_interstitial"] = engine::engine().timers().after(n * 100.0 + 1000, [] {
        // The ads library is looked up again because it may have gone since the timer was set.
        if (auto& a = runtime::globals().lib_ads) a->show_interstitial("change_scene");
      });
      cancel_timer("show_button_backup");
      // If no close event has arrived by then, the popup frees its button itself, so a failed ad
      // cannot leave the user stuck. The log entry is written just for this case.
      timers["show_button_backup"] = engine::engine().timers().after(n * 100.0 + 6000, [w] {
        auto p = w.lock();
        if (!p || p->is_destroyed()) return;
        p->interstitialClose();
        runtime::utils::logEvent("interstitial_failed_buttons_timer", {{"failed", true}});
      });
      return;
    }
    interstitialClose();
  }
};

std::shared_ptr<Popup> new_minigame_finished_popup(const KindOptions& opts) {
  // Read at creation and captured, so the medals belong to the scene that was current at that
  // moment.
  const std::string scene = engine::scenes().current_name();
  debug("new_minigame_finished_popup()");
  debug("scene_name: " + scene);
  auto p = new_popup_of<FinishedPopup>(kind_options(230));
  // Has to be set before create(), which copies the flag into the frame's options.
  p->opts.hide_close_button = true;
  p->kind = opts;
  FinishedPopup* raw = p.get();
  p->load_content = [raw, scene] {
    auto content = raw->content();
    double y = 0;
    if (auto& build = kinds_state().medals_builder) {
      raw->medals = build(content.get(), scene);
    }
    if (auto v = raw->medals.view) {
      const double h = v->content_bounds().height();
      // With a height of 80 the view's centre is at 20, so a centred view spans -20 to 60. The
      // button's row then starts at 92, leaving a gap of 32.
      v->set_y(h / 2 - 20);
      v->name = "medals";
      raw->items["medals"] = v;
      y = h + 12;
    }
    auto ok = kind_button(*raw, "button_ok", "button_ok.png", "button_close_minigame", 0, y);
    ok->no_button_sound = true;
    // Stays hidden until on_show leads to shown(), which decides when it may appear.
    raw->show_button(false);
  };
  p->post_create = [raw] { add_title(*raw, "title_game_finished.png", 167, 47, 4); };
  p->on_show = [raw] { raw->shown(); };
  // Runs before the base class cleans up. The listener goes first, so the callback cannot trigger
  // it on a popup that is closing.
  p->on_destroy_self = [raw] {
    raw->start(false);
    if (raw->kind.callback) raw->kind.callback(json::object());
  };
  p->create();
  p->post_create();
  return p;
}

// ---- minigame quit ------------------------------------------------------------------------

class QuitPopup : public Popup {
 public:
  using Popup::Popup;

  void show_button(bool show, bool instant = false) {
    int k = 0;
    for (const char* n : {"button_close", "button_ok"}) {
      // Counted before the check for a missing button, so each button keeps its own delay: 0 for
      // "button_close" and 50 for "button_ok".
      ++k;
      auto b = std::dynamic_pointer_cast<PopupButton>(item(n));
      if (!b) continue;
      const std::string slot = std::string("show_button_") + n;
      engine::engine().tweens().cancel(b->effects[slot]);
      // Hidden even when about to be shown; the tween makes it visible at its start, so the
      // delayed button does not appear early at full size.
      b->set_visible(false);
      if (!show) continue;
      if (instant) {
        b->set_visible(true);
        b->set_scale(1, 1);
        continue;
      }
      engine::TweenParams tp;
      tp.props = {{"xScale", 1}, {"yScale", 1}};
      tp.time = 750;
      tp.delay = 50.0 * (k - 1);
      tp.easing = "outElastic";
      std::weak_ptr<PopupButton> wb = b;
      tp.on_start = [wb] {
        if (auto b = wb.lock()) {
          b->set_scale(0.25, 0.25);
          b->set_visible(true);
        }
      };
      b->effects[slot] = engine::engine().tweens().to(std::weak_ptr<PopupButton>(b), tp);
    }
  }
};

std::shared_ptr<Popup> new_minigame_quit_popup(const KindOptions& opts) {
  debug("new_minigame_quit_popup()");
  debug("scene_name: " + engine::scenes().current_name());
  auto po = kind_options(250);
  // The frame's cross means the same as resume and passes an empty object. The wrapper is made
  // just when a callback exists, since calling an empty function would throw.
  if (opts.resume_callback) po.close_callback = [cb = opts.resume_callback] { cb(json::object()); };
  auto p = new_popup_of<QuitPopup>(po);
  QuitPopup* raw = p.get();
  p->load_content = [raw, opts] {
    auto t = kind_text(*raw, "Do you want to quit?", 20, 210, 0);
    const double y = text_height(*t) + 10;
    auto ok = kind_button(*raw, "button_ok", "button_ok.png", "button_quit_minigame", 35, y);
    ok->callback = opts.quit_callback;
    ok->no_button_sound = true;
    // Shares its y with the other button, and the offsets of -35 and 35 place the pair evenly
    // around the centre.
    auto x = kind_button(*raw, "button_close", "button_x.png", "button_resume_minigame", -35, y);
    x->callback = opts.resume_callback;
    x->no_button_sound = true;
    raw->show_button(false);
  };
  p->post_create = [raw] { add_title(*raw, "title_mng.png", 149, 45, 6); };
  // The buttons were hidden while loading, so their animation starts when the popup is shown
  // rather than when it is built.
  p->on_show = [raw] { raw->show_button(true); };
  p->create();
  p->post_create();
  return p;
}

}  // namespace shell::lib_popups
