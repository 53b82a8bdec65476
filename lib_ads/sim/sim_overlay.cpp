// What a person sees of a simulated ad: a full-screen card with a close control for
// interstitials and rewarded videos, a strip for banners, on the stage layer "sim_native_ads".
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/display/display.h"
#include "engine/display/stage.h"
#include "engine/input/input.h"
#include "engine/render/texture.h"
#include "engine/widgets/button.h"
#include "lib_ads/sim/sim_network.h"

namespace lib_ads::sim {

namespace {

constexpr const char* kLayer = "sim_native_ads";
// Used both as the first number shown and as the repeat count of the one-second countdown, so the
// last tick lands on zero.
constexpr int kRewardSeconds = 5;
constexpr int kSkipSeconds = 3;

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Scales channels of 0 to 255 to the 0 to 1 range that Color is given here, so 51 becomes 0.2. The
// floating divisor keeps the fraction.
engine::Color tint(const std::string& provider, double a = 1) {
  auto c = engine::render::placeholder_color(provider);
  return engine::Color(c.r / 255.0, c.g / 255.0, c.b / 255.0, a);
}

// At most one card and one banner exist at a time. Both are kept as handles and tested before use,
// since the group behind one may be gone.
struct OverlayState {
  engine::Handle<engine::Group> card;
  engine::Handle<engine::Group> banner;
  engine::ListenerId keys;
  engine::Timer countdown;
};

OverlayState& ov() { return engine::engine().service<OverlayState>(); }

// Takes the card down without calling any of the request's callbacks; reporting is left to the
// close control. It may run with no card up, as each part is tested first. The countdown is
// cancelled so that it does not tick on for a card that has left the stage.
void close_card() {
  auto& s = ov();
  if (s.countdown) engine::engine().timers().cancel(s.countdown);
  if (s.keys) engine::input().remove_key_listener(s.keys);
  s.keys = {};
  if (auto g = s.card.get()) g->remove_self();
  s.card = {};
}

// A card that is still up is replaced, and its on_close and on_abort are not called. Everything
// drawn below hangs on one group, so removing that group clears the whole card.
void show_card(const ShowRequest& r) {
  close_card();
  auto layer = engine::stage().layer(kLayer);
  layer->to_front();
  const auto& sc = engine::screen();
  auto g = engine::display::new_group(layer.get());
  g->id = "sim_ad";
  ov().card = g;
  // The whole visible screen, dark, tinted by the network's colour; it swallows every touch.
  auto bg = engine::display::new_rect(g.get(), sc.centre_x, sc.centre_y, sc.actual_content_width,
                                      sc.actual_content_height);
  auto t = tint(r.provider);
  // A quarter of the tint gives a dark shade of the same hue: a channel of 0.8 becomes 0.2.
  bg->set_fill_color(t.r * 0.25, t.g * 0.25, t.b * 0.25, 0.92);
  bg->add_touch_listener([](const engine::TouchEvent&) { return true; });
  // The card: a tap is a click on the ad.
  auto card = engine::display::new_rounded_rect(g.get(), sc.centre_x, sc.centre_y, 300, 170, 8);
  card->id = "sim_ad_card";
  card->set_fill_color(t.r, t.g, t.b, 1);
  // Copied out of the request, because r is only a reference and the touch comes long after this
  // call has returned.
  auto on_click = r.on_click;
  card->add_touch_listener([on_click](const engine::TouchEvent& e) {
    // Only the end of a touch counts, so one tap reports one click and not one for each phase.
    if (e.phase == engine::TouchPhase::Ended && on_click) on_click();
    return true;
  });
  auto text = [&](const std::string& s, double dy, double size) {
    engine::TextStyle st;
    st.size = size;
    st.align = engine::TextAlign::Center;
    auto tx = engine::display::new_text(g.get(), s, sc.centre_x, sc.centre_y + dy, st);
    tx->set_text_color(1, 1, 1);
    return tx;
  };
  const bool rewarded = r.kind == "rewarded";
  const bool video = r.kind == "video";
  text(upper(r.provider), -45, 24);
  text(rewarded                ? "REWARDED VIDEO"
       : video                 ? "SIMULATED VIDEO"
       : r.kind == "inspector" ? "AD INSPECTOR"
                               : "SIMULATED INTERSTITIAL",
       -10, 14);
  text(r.placement, 20, 10);
  auto status = text(rewarded ? "Reward in " + std::to_string(kRewardSeconds)
                     : video  ? "Skip in " + std::to_string(kSkipSeconds)
                              : "",
                     50, 12);
  // The close control, top right inside the safe area.
  auto done = std::make_shared<bool>(!rewarded);
  auto on_close = r.on_close, on_abort = r.on_abort;
  // The flag is shared with the countdown below. On a rewarded card X calls on_abort until the
  // fifth tick has set it, and on_close from then on; the other kinds start with it set.
  auto close = [done, on_close, on_abort] {
    // The card goes first, because a callback may show the next ad at once, and closing afterwards
    // would take down that new card.
    close_card();
    if (*done) {
      if (on_close) on_close();
    } else if (on_abort) {
      on_abort();
    }
  };
  engine::ButtonDef b;
  b.width = b.height = 32;
  b.label = "X";
  b.font_size = 16;
  b.corner_radius = 16;
  b.fill_default = {0.1, 0.1, 0.1, 0.9};
  b.fill_over = {0.3, 0.3, 0.3, 0.9};
  b.label_default = b.label_over = {1, 1, 1, 1};
  b.x = sc.origin_x + sc.actual_content_width - sc.safe_right - 24;
  b.y = sc.origin_y + sc.safe_top + 24;
  b.id = "sim_ad_close";
  b.on_release = [close](const engine::TouchEvent&) { close(); };
  engine::new_button(g.get(), std::move(b));
  // Every key is swallowed; back closes (or aborts).
  ov().keys = engine::input().add_key_listener([close](const engine::KeyEvent& k) {
    // Acts when the key is let go. The close is put off to a timer because it removes this very
    // key listener, which is still running here.
    if (k.name == "back" && !k.down) engine::engine().timers().after(0, close);
    return true;
  });
  if (rewarded) {
    auto left = std::make_shared<int>(kRewardSeconds);
    // A handle and not an owning pointer, so the timer does not keep the text alive after the card
    // is gone.
    engine::Handle<engine::Text> st = status;
    ov().countdown = engine::engine().timers().schedule(
        1000,
        [left, st, done](engine::TimerEvent&) {
          // From 5 the ticks show 4, 3, 2 and 1; the fifth reaches 0, marks the reward as earned
          // and changes what X reports.
          --*left;
          auto s = st.get();
          if (!s) return;
          if (*left > 0) {
            s->set_text("Reward in " + std::to_string(*left));
          } else {
            *done = true;
            s->set_text("Reward earned");
          }
        },
        kRewardSeconds);
  }
  if (video) {
    // A skippable video: the countdown only tells when skipping is offered; X always closes.
    auto left = std::make_shared<int>(kSkipSeconds);
    engine::Handle<engine::Text> st = status;
    ov().countdown = engine::engine().timers().schedule(
        1000,
        [left, st](engine::TimerEvent&) {
          // From 3 the texts are "Skip in 2", "Skip in 1" and then plain "Skip".
          --*left;
          if (auto s = st.get()) s->set_text(*left > 0 ? "Skip in " + std::to_string(*left) : "Skip");
        },
        kSkipSeconds);
  }
  if (!r.interactive) return;
}

std::string number_text(double v) {
  char buf[32];
  // %g drops needless zeros, so 320.0 prints as "320" and 52.5 as "52.5".
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Hiding keeps the group and only makes it invisible. Showing builds the strip anew each time,
// since size, edge, provider and sticker may all differ from the last look.
void show_banner(const BannerLook& look) {
  auto& s = ov();
  if (!look.shown) {
    if (auto g = s.banner.get()) g->set_visible(false);
    return;
  }
  if (auto g = s.banner.get()) g->remove_self();
  auto layer = engine::stage().layer(kLayer);
  layer->to_front();
  const auto& sc = engine::screen();
  auto g = engine::display::new_group(layer.get());
  g->id = "sim_ad_banner";
  s.banner = g;
  // The full width for the sizes that fill it; wider sizes (a leaderboard) are cut to it.
  const double w = look.width > 0 ? std::min(look.width, sc.actual_content_width)
                                   : sc.actual_content_width;
  const double h = look.height;
  // y is the strip's centre, hence the half height. With the origin at 0, a top inset of 20 and a
  // height of 50 it is 45. Any word other than "bottom" means the top.
  const double y = look.y_align == "bottom"
                       ? sc.origin_y + sc.actual_content_height - sc.safe_bottom - h / 2
                       : sc.origin_y + sc.safe_top + h / 2;
  auto strip = engine::display::new_rect(g.get(), sc.centre_x, y, w, h);
  strip->id = "sim_ad_strip";
  auto t = tint(look.provider);
  strip->set_fill_color(t.r, t.g, t.b, 1);
  strip->set_stroke_color(1, 1, 1, 0.8);
  strip->set_stroke_width(1);
  strip->add_touch_listener([](const engine::TouchEvent&) { return true; });
  engine::TextStyle st;
  st.size = 12;
  st.align = engine::TextAlign::Center;
  std::string label = upper(look.provider) + " BANNER ";
  // The size name "BANNER" is left out because the label already holds that word. The numbers that
  // follow are the drawn width and height, after any cut to the screen.
  if (!look.size.empty() && look.size != "BANNER") label += look.size + " ";
  label += number_text(w) + "x" + number_text(h);
  auto text = engine::display::new_text(g.get(), label, sc.centre_x, y, st);
  text->set_text_color(1, 1, 1);
  if (look.sticker) {
    // The network's sticker: a small tag at the strip's top left corner.
    const double tx = sc.centre_x - w / 2 + 14, ty = y - h / 2 + 8;
    // The tag is placed by its centre. On a strip 320 wide it sits 146 left of the middle and
    // spans 158 to 134, which leaves a margin of 2 at the edge.
    auto tag = engine::display::new_rect(g.get(), tx, ty, 24, 14);
    tag->id = "sim_ad_sticker";
    tag->set_fill_color(1, 0.8, 0.1, 1);
    engine::TextStyle ts;
    ts.size = 9;
    ts.align = engine::TextAlign::Center;
    auto tl = engine::display::new_text(g.get(), "AD", tx, ty, ts);
    tl->set_text_color(0, 0, 0);
  }
}

}  // namespace

// Until this has run the hooks keep what they held before; running it again just sets the same
// three functions.
void install_overlay() {
  auto& o = overlay();
  o.show = show_card;
  o.close = close_card;
  o.banner = show_banner;
}

}  // namespace lib_ads::sim
