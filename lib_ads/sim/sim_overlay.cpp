// What a person sees of a simulated ad: a full-screen card with a close control for
// interstitials and rewarded videos, a strip for banners, on the stage layer "sim_native_ads".
#include <algorithm>
#include <cctype>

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
constexpr int kRewardSeconds = 5;
constexpr int kSkipSeconds = 3;

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

engine::Color tint(const std::string& provider, double a = 1) {
  auto c = engine::render::placeholder_color(provider);
  return engine::Color(c.r / 255.0, c.g / 255.0, c.b / 255.0, a);
}

struct OverlayState {
  engine::Handle<engine::Group> card;
  engine::Handle<engine::Group> banner;
  engine::ListenerId keys;
  engine::Timer countdown;
};

OverlayState& ov() { return engine::engine().service<OverlayState>(); }

void close_card() {
  auto& s = ov();
  if (s.countdown) engine::engine().timers().cancel(s.countdown);
  if (s.keys) engine::input().remove_key_listener(s.keys);
  s.keys = {};
  if (auto g = s.card.get()) g->remove_self();
  s.card = {};
}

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
  bg->set_fill_color(t.r * 0.25, t.g * 0.25, t.b * 0.25, 0.92);
  bg->add_touch_listener([](const engine::TouchEvent&) { return true; });
  // The card: a tap is a click on the ad.
  auto card = engine::display::new_rounded_rect(g.get(), sc.centre_x, sc.centre_y, 300, 170, 8);
  card->id = "sim_ad_card";
  card->set_fill_color(t.r, t.g, t.b, 1);
  auto on_click = r.on_click;
  card->add_touch_listener([on_click](const engine::TouchEvent& e) {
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
  text(rewarded ? "REWARDED VIDEO" : video ? "SIMULATED VIDEO" : "SIMULATED INTERSTITIAL", -10, 14);
  text(r.placement, 20, 10);
  auto status = text(rewarded ? "Reward in " + std::to_string(kRewardSeconds)
                     : video  ? "Skip in " + std::to_string(kSkipSeconds)
                              : "",
                     50, 12);
  // The close control, top right inside the safe area.
  auto done = std::make_shared<bool>(!rewarded);
  auto on_close = r.on_close, on_abort = r.on_abort;
  auto close = [done, on_close, on_abort] {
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
    if (k.name == "back" && !k.down) engine::engine().timers().after(0, close);
    return true;
  });
  if (rewarded) {
    auto left = std::make_shared<int>(kRewardSeconds);
    engine::Handle<engine::Text> st = status;
    ov().countdown = engine::engine().timers().schedule(
        1000,
        [left, st, done](engine::TimerEvent&) {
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
          --*left;
          if (auto s = st.get()) s->set_text(*left > 0 ? "Skip in " + std::to_string(*left) : "Skip");
        },
        kSkipSeconds);
  }
  if (!r.interactive) return;
}

void show_banner(const std::string& provider, bool shown, const std::string& y_align) {
  auto& s = ov();
  if (!shown) {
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
  const double w = 320, h = 50;
  const double y = y_align == "bottom"
                       ? sc.origin_y + sc.actual_content_height - sc.safe_bottom - h / 2
                       : sc.origin_y + sc.safe_top + h / 2;
  auto strip = engine::display::new_rect(g.get(), sc.centre_x, y, w, h);
  auto t = tint(provider);
  strip->set_fill_color(t.r, t.g, t.b, 1);
  strip->add_touch_listener([](const engine::TouchEvent&) { return true; });
  engine::TextStyle st;
  st.size = 12;
  st.align = engine::TextAlign::Center;
  auto label = engine::display::new_text(g.get(), upper(provider) + " BANNER 320x50", sc.centre_x,
                                         y, st);
  label->set_text_color(1, 1, 1);
}

}  // namespace

void install_overlay() {
  auto& o = overlay();
  o.show = show_card;
  o.close = close_card;
  o.banner = show_banner;
}

}  // namespace lib_ads::sim
