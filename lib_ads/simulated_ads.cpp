/*
 * Stands in for the ad networks' adapters with one that draws its own creatives and reports
 * through engine events. The adapter registry asks for a provider and gets an adapter whose
 * functions forward to a SimulatedPlugin. Loads go through preload, which after a delay sets a
 * ready flag and then sends the preload event. Shows open a creative, which announces itself,
 * clears the flag and runs until finish sends the closing event. The flags live in one engine
 * service, so all simulated providers share them.
 */
#include "lib_ads/simulated_ads.h"

#include <algorithm>
#include <cctype>

#include "engine/core/engine.h"
#include "engine/display/shapes.h"
#include "engine/display/stage.h"
#include "engine/display/text.h"
#include "lib_ads/lib_ads_host.h"
#include "lib_ads/lib_ads_utils.h"
#include "runtime/globals.h"

namespace lib_ads {

namespace {

constexpr const char* kTag = "SIMULATED_ADS";
constexpr const char* kLayer = "simulated_ads";
// For a radius of 50 the side is 70.71 and the diagonal 100, so the corners lie on the circle and
// a turned square stays within the same radius.
constexpr double kSquareSide = 1.4142;  // of the radius: a square as wide as the circle's box

void debug(const std::string& text) { debug_print(kTag, text); }

struct SimulatedAdsService {
  SimulatedAds unit;
};

// The visible screen in content units.
double visible_w() {
  const auto& sc = engine::screen();
  // The origin is negative where the screen shows more than the content area: a content width of
  // 480 with an origin of -20 gives 520.
  return sc.content_width - 2 * sc.origin_x;
}
double visible_h() {
  const auto& sc = engine::screen();
  return sc.content_height - 2 * sc.origin_y;
}

double random_unit() { return engine::engine().random().unit(); }
int random_int(int lo, int hi) { return static_cast<int>(engine::engine().random().range(lo, hi)); }

std::shared_ptr<engine::Text> bold_text(engine::Group* parent, const std::string& s, double x,
                                        double y, double size) {
  engine::TextStyle st;
  st.font = "native.systemFontBold";
  st.size = size;
  st.align = engine::TextAlign::Center;
  auto t = engine::display::new_text(parent, s, x, y, st);
  t->set_text_color(0, 0, 0);
  return t;
}

std::string title_of(std::string type) {
  // "rewarded_video" becomes "REWARDED VIDEO". The cast to unsigned char is needed because toupper
  // is undefined for negative values.
  for (char& c : type) c = c == '_' ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return type;
}

}  // namespace

// ---- the unit -----------------------------------------------------------------------------------

SimulatedAds::SimulatedAds() {
  // The host may have no device function set; that counts as not being a simulator, which also
  // keeps log_action silent.
  is_simulator = host().device ? host().device().simulator : false;
  // Held as a replaceable function, so the outcome of an interstitial load can be fixed in
  // advance.
  fill_roll = [] { return static_cast<int>(engine::engine().random().upto(100)); };
}

SimulatedAds& simulated_ads() { return engine::engine().service<SimulatedAdsService>().unit; }

// The factory's answer may be null, which tells the registry to use the real unit for that
// provider.
void use_simulated_ads() {
  adapter_registry().simulated = [](const std::string& provider) {
    return simulated_ads().get_lib_ads_simulated_plugin({{"provider", provider}});
  };
}

// Gives the address so that callers can write the flag as well as read it. An unknown ad type
// gives null, which both preload and open_simulated_creative test for.
bool* SimulatedAds::ready_flag(const std::string& ad_type) {
  if (ad_type == "interstitial") return &interstitial_ready;
  if (ad_type == "interstitial_video") return &interstitial_video_ready;
  if (ad_type == "rewarded_video") return &rewarded_video_ready;
  return nullptr;
}

// Each call makes a new plugin, so a banner belongs to one adapter, while the ready flags are
// common to all.
AdapterPtr SimulatedAds::get_lib_ads_simulated_plugin(const json& params) {
  const std::string provider = params.value("provider", "");
  if (std::find(keep_libraries.begin(), keep_libraries.end(), provider) != keep_libraries.end()) {
    const std::string unit = "lib_ads_" + provider;
    debug("keep original library for provider: " + provider + " " + unit);
    // The registry loads the real unit.
    return nullptr;
  }
  debug("load simulated ads library for provider: " + provider);
  return SimulatedPlugin::adapter_of(std::make_shared<SimulatedPlugin>(params));
}

// Nothing changes until the delay has passed; the timer works on its own copies of the arguments.
// A failed load writes false, so it also clears a flag left by an earlier good one.
void SimulatedAds::preload(const std::string& ad_type, bool success, double delay,
                           const json& extra) {
  engine::engine().timers().after(delay, [ad_type, success, extra] {
    // Set before the event goes out, so a listener that asks for readiness already gets the new
    // answer. The flag is chosen by the real type, though a video interstitial is reported under
    // the plain interstitial's event name.
    if (bool* flag = simulated_ads().ready_flag(ad_type)) *flag = success;
    const std::string reported = ad_type == "interstitial_video" ? "interstitial" : ad_type;
    json ev = {{"name", reported + "_event"}, {"action", "preload"}, {"success", success}};
    // Entries of extra overwrite action and success if they carry those keys. The name is kept
    // out, because it decides which listeners get the event.
    if (extra.is_object())
      for (const auto& [k, v] : extra.items())
        if (k != "name") ev[k] = v;
    auto& events = engine::engine().events();
    events.dispatch(ev);
    // A rewarded load is announced twice with the same fields, first as "rewarded_video_event" and
    // then as "video_event".
    if (ad_type == "rewarded_video") {
      ev["name"] = "video_event";
      events.dispatch(ev);
    }
  });
}

// ---- the creative -------------------------------------------------------------------------------

std::shared_ptr<SimulatedCreative> open_simulated_creative(const std::string& ad_type,
                                                           const json& extra) {
  // Stays set while the creative is up; finish clears it again, so a creative has to end through
  // finish.
  runtime::globals().KEY_EVENT_BLOCKED = true;
  // A creative comes up over everything shown now, the ad loading screen included.
  auto layer = engine::stage().layer(kLayer);
  layer->to_front();
  auto c = runtime::new_object_of<SimulatedCreative>({}, layer.get());
  c->ad_type = ad_type;
  c->is_video = ad_type == "interstitial_video" || ad_type == "rewarded_video";
  c->provider = extra.is_object() ? extra.value("provider", "") : "";
  // The type, the provider and is_video must be set before this call, because build reads them for
  // the texts and for the choice of items.
  c->build();
  const auto& sc = engine::screen();
  // The children are placed around 0, 0, so putting the object at the content's centre centres the
  // whole creative.
  c->set_position(sc.content_width / 2, sc.content_height / 2);
  if (c->is_video) {
    // The timers hold only a weak pointer, so they do not keep a closed creative alive, and each
    // tick checks that it still stands.
    std::weak_ptr<SimulatedCreative> weak = std::static_pointer_cast<SimulatedCreative>(c->shared());
    c->timers["play_timer"] = engine::engine().timers().schedule(
        1000,
        [weak](engine::TimerEvent&) {
          auto self = weak.lock();
          if (!self || self->is_destroyed()) return;
          // play_time is also the repeat count given below. Starting from 5, the fifth tick
          // reaches 0 and finishes with success, which is what earns the reward of a rewarded
          // video.
          --self->play_time;
          if (auto t = std::dynamic_pointer_cast<engine::Text>(self->item("timer")))
            t->set_text(std::to_string(self->play_time));
          if (self->play_time <= 0) self->finish(true);
        },
        c->play_time, "", "play_timer");
    // About twenty bursts a second with ten shapes each; burst removes every shape again when its
    // animation ends.
    c->timers["content_timer"] = engine::engine().timers().schedule(
        50,
        [weak](engine::TimerEvent&) {
          if (auto self = weak.lock(); self && !self->is_destroyed()) self->burst();
        },
        0, "", "content_timer");
  } else {
    c->still_shapes();
  }
  const std::string event = ad_type == "rewarded_video" ? "video_event" : "interstitial_event";
  engine::engine().events().dispatch(
      {{"name", event}, {"action", "displayed"}, {"provider", c->provider}});
  // Showing uses up the loaded ad. Listeners of "displayed" still see the flag as it was, since it
  // is cleared after the dispatch.
  if (bool* flag = simulated_ads().ready_flag(ad_type)) *flag = false;
  // Lets a "debug_close_creative" event end the creative without a touch. Its "finished" value is
  // passed to finish as the success; a missing one is read as null.
  struct Listener : engine::EventListener {
    std::weak_ptr<SimulatedCreative> creative;
    bool on_event(const engine::Event& e) override {
      if (auto self = creative.lock(); self && !self->is_destroyed())
        self->finish(truthy(e.value("finished", json())));
      return false;
    }
  };
  auto l = std::make_shared<Listener>();
  l->creative = std::static_pointer_cast<SimulatedCreative>(c->shared());
  // The creative owns the listener, and the listener points back weakly, so the two do not keep
  // each other alive.
  c->debug_listener_ = l;
  engine::engine().events().add("debug_close_creative", c->debug_listener_);
  return c;
}

// Places everything relative to the centre: -W / 2 is the left edge and -H / 2 the top. The
// background comes first, then the layer for the shapes, then the texts, so that the shapes do not
// cover the title or the X.
void SimulatedCreative::build() {
  const double W = visible_w(), H = visible_h();
  const auto& sc = engine::screen();
  auto bg = engine::display::new_rect(this, 0, 0, W, H);
  bg->set_fill_color(random_unit(), random_unit(), random_unit());
  bg->add_touch_listener([](const engine::TouchEvent&) { return true; });
  items["creative"] = bg;
  add_layer("content");
  auto title = bold_text(this, title_of(ad_type), 0, -H / 2 + 20 + sc.safe_top, 20);
  items["title"] = title;
  items["provider"] = bold_text(this, "<= " + provider + " =>", 0, title->y() + 20, 14);
  if (is_video) {
    items["timer"] = bold_text(this, std::to_string(play_time), 0, 0, 16);
    // Shows how many shapes are alive; burst updates it.
    items["cntr"] = bold_text(this, "0", 0, H / 2 - 10, 10);
  }
  auto close = bold_text(this, "X", W / 2 - 20 - sc.safe_right, -H / 2 + 20, 16);
  std::weak_ptr<SimulatedCreative> weak = std::static_pointer_cast<SimulatedCreative>(shared());
  close->add_touch_listener([weak](const engine::TouchEvent& e) {
    // Reacts as soon as the finger goes down. Closing by X passes false, so a rewarded video left
    // this way reports no success.
    if (e.phase == engine::TouchPhase::Began)
      if (auto self = weak.lock(); self && !self->is_destroyed()) self->finish(false);
    return true;
  });
  items["close"] = close;
}

// Picks a radius and a centre that keep the shape on the screen, with 50 more free at the top for
// the title lines. For a 320 x 480 screen and a radius of 40, x lies between -120 and 120 and y
// between -150 and 200.
void SimulatedCreative::random_spot(int& r, int& x, int& y) const {
  const double W = visible_w(), H = visible_h();
  r = random_int(30, 60);
  x = random_int(static_cast<int>(-W / 2 + r), static_cast<int>(W / 2 - r));
  y = random_int(static_cast<int>(-H / 2 + r + 50), static_cast<int>(H / 2 - r));
}

std::shared_ptr<engine::DisplayObject> SimulatedCreative::make_shape(bool square, double r,
                                                                     double x, double y,
                                                                     double rotation) {
  auto content = layer("content");
  std::shared_ptr<engine::DisplayObject> s;
  if (square)
    s = engine::display::new_rect(content.get(), x, y, kSquareSide * r, kSquareSide * r);
  else
    s = engine::display::new_circle(content.get(), x, y, r);
  s->set_rotation(rotation);
  // The counter only grows, so a name is not used twice within one creative. burst reads the
  // counter right after this call to get the same name.
  items["content_" + std::to_string(++shapes_made)] = s;
  return s;
}

// Sends out ten shapes of the same form from one spot, each growing after the one before it, like
// rings.
void SimulatedCreative::burst() {
  int r = 0, x = 0, y = 0;
  random_spot(r, x, y);
  // Both the growing time of one shape and the span over which the ten starts are spread. With
  // 2000 the shapes start at 0, 200 and so on up to 1800, and the last one ends at 3800.
  const int d = random_int(1000, 3000);
  const double rotation = random_int(0, 18) * 20.0;
  // The counter runs through 0, 1 and 2, so one burst in three is made of squares and the others
  // of circles.
  shape_counter = (shape_counter + 1) % 3;
  const bool square = shape_counter == 0;
  std::weak_ptr<SimulatedCreative> weak = std::static_pointer_cast<SimulatedCreative>(shared());
  for (int i = 1; i <= 10; ++i) {
    auto s = make_shape(square, r, x, y, rotation);
    // Hidden until its own delay is over; otherwise all ten would stand there at full size from
    // the start.
    s->set_visible(false);
    const std::string name = "content_" + std::to_string(shapes_made);
    std::weak_ptr<engine::DisplayObject> ws = s;
    engine::TweenParams p;
    p.props = {{"xScale", 1}, {"yScale", 1}};
    p.delay = (i - 1) * d / 10.0;
    p.time = d;
    p.easing = "outSine";
    p.on_start = [ws] {
      if (auto o = ws.lock()) {
        // The colour is drawn when the shape starts, so each ring of a burst gets its own.
        o->set_fill_color(random_unit(), random_unit(), random_unit());
        o->set_scale(0.1, 0.1);
        o->set_visible(true);
      }
    };
    p.on_complete = [weak, name] {
      if (auto self = weak.lock(); self && !self->is_destroyed()) {
        // The finished tween is forgotten and its shape destroyed; without this both maps would
        // grow by ten entries with every burst.
        self->transitions.erase(name);
        self->destroy_item(name);
      }
    };
    transitions[name] = engine::engine().tweens().to(ws, std::move(p));
  }
  if (auto t = std::dynamic_pointer_cast<engine::Text>(item("cntr"))) {
    auto content = layer("content");
    t->set_text(std::to_string(content ? content->num_children() : 0));
  }
}

// For creatives without video: ten shapes at full size that do not move and stay until the
// creative is closed.
void SimulatedCreative::still_shapes() {
  for (int i = 0; i < 10; ++i) {
    int r = 0, x = 0, y = 0;
    random_spot(r, x, y);
    const double rotation = random_int(0, 18) * 20.0;
    shape_counter = (shape_counter + 1) % 3;
    auto s = make_shape(shape_counter == 0, r, x, y, rotation);
    s->set_fill_color(random_unit(), random_unit(), random_unit());
  }
}

// The common end for the X, the play timer and the debug event. The guard lets only the first of
// them through, so one creative sends one closing event. The success value is reported for
// rewarded videos only; other types just say "closed".
void SimulatedCreative::finish(bool success) {
  if (finished_) return;
  finished_ = true;
  // Holds a reference to the end of the method, since removing the object from its parent could
  // otherwise release it while it is still running.
  auto keep = shared();
  auto& events = engine::engine().events();
  if (ad_type == "rewarded_video")
    events.dispatch({{"name", "video_event"}, {"action", "playback_ended"}, {"success", success}});
  else
    events.dispatch({{"name", "interstitial_event"}, {"action", "closed"}});
  debug_listener_.reset();
  // Cleared only after the closing event, so listeners of that event still find the keys blocked
  // and the creative on the stage.
  runtime::globals().KEY_EVENT_BLOCKED = false;
  destroy();
  remove_self();
}

// ---- the fake adapter ---------------------------------------------------------------------------

SimulatedPlugin::SimulatedPlugin(json params) : data(std::move(params)) {
  provider = data.value("provider", "");
}

// Writes to the log on a simulator only; elsewhere it does nothing.
void SimulatedPlugin::log_action(const std::string& action) {
  if (simulated_ads().is_simulator)
    lib_ads_utils().log({{"category", "ads_" + provider}, {"action", action}});
}

void SimulatedPlugin::init(const json&) {
  debug("init");
  log_action("init");
}

void SimulatedPlugin::load_interstitial(const json&) {
  debug("load_interstitial");
  // Plain interstitials are the one type whose load can fail here: a roll of 90 fills, 91 does
  // not. Both video loads pass true.
  const bool fill = simulated_ads().fill_roll() <= 90;
  simulated_ads().preload("interstitial", fill, 2000, {{"provider", provider}});
}

void SimulatedPlugin::show_interstitial(const json&) {
  debug("show_interstitial");
  // The ready flag is not asked; the creative opens even without a load before it.
  open_simulated_creative("interstitial", {{"provider", provider}});
  log_action("interstitial_displayed");
}

void SimulatedPlugin::load_video(const json&) {
  debug("load_video");
  simulated_ads().preload("interstitial_video", true, 2000, {{"provider", provider}});
}

void SimulatedPlugin::show_video(const json&) {
  debug("show_video");
  open_simulated_creative("interstitial_video", {{"provider", provider}});
  // Logged under the same action as a plain interstitial.
  log_action("interstitial_displayed");
}

void SimulatedPlugin::load_rewarded_video(const json&) {
  debug("load_rewarded_video");
  simulated_ads().preload("rewarded_video", true, 2000, {{"provider", provider}});
}

void SimulatedPlugin::show_rewarded_video(const json&) {
  debug("show_rewarded_video");
  open_simulated_creative("rewarded_video", {{"provider", provider}});
  log_action("rewarded_displayed");
}

bool SimulatedPlugin::is_rewarded_video_ready(const json&) {
  debug("is_rewarded_video_ready");
  // Answers from the common flag, so a load made through one simulated provider counts for the
  // others too.
  return simulated_ads().rewarded_video_ready;
}

void SimulatedPlugin::load_banner(const json&) {
  debug("load_banner");
  // A banner that still stands is kept, and no second event is sent. One that was removed from the
  // stage in some other way is replaced by a new one.
  if (banner_obj && !banner_obj->is_removed()) return;
  const auto& sc = engine::screen();
  // The centre lies 25 below the visible top, half the height of 50, so the strip touches the
  // upper edge. It appears at once, without the delay of the other loads.
  auto b = engine::display::new_rect(engine::stage().layer(kLayer).get(), sc.content_width / 2,
                                     sc.origin_y + 25, 320, 50);
  b->set_fill_color(random_unit(), random_unit(), random_unit(), 0.5);
  b->set_stroke_color(0.25, 0.25, 0.25);
  b->set_stroke_width(1);
  b->name = "simulated_banner";
  banner_obj = b;
  engine::engine().events().dispatch(
      {{"name", "banner_event"}, {"action", "show"}, {"success", true}});
}

void SimulatedPlugin::show_banner(const json&) {
  debug("show_banner");
  if (banner_obj) banner_obj->set_visible(true);
}

// Hiding drops the banner altogether, so load_banner has to build a new one before anything can be
// seen again.
void SimulatedPlugin::hide_banner(const json& hook) {
  debug("hide_banner");
  destroy_banner(hook);
}

void SimulatedPlugin::destroy_banner(const json&) {
  debug("destroy_banner");
  if (banner_obj) banner_obj->remove_self();
  // Forgetting the object makes a second destroy do nothing and lets the next load_banner go
  // ahead.
  banner_obj.reset();
}

// Each function holds a shared pointer to the plugin, so the plugin and its banner reference live
// as long as the adapter or a copy of one of its functions.
AdapterPtr SimulatedPlugin::adapter_of(const std::shared_ptr<SimulatedPlugin>& p) {
  auto a = std::make_shared<Adapter>();
  a->init = [p](const json& v) { p->init(v); };
  a->load_interstitial = [p](const json& h) { p->load_interstitial(h); };
  a->show_interstitial = [p](const json& h) { p->show_interstitial(h); };
  a->load_video = [p](const json& h) { p->load_video(h); };
  a->show_video = [p](const json& h) { p->show_video(h); };
  a->load_rewarded_video = [p](const json& h) { p->load_rewarded_video(h); };
  a->show_rewarded_video = [p](const json& h) { p->show_rewarded_video(h); };
  a->is_rewarded_video_ready = [p](const json& h) { return p->is_rewarded_video_ready(h); };
  a->load_banner = [p](const json& h) { p->load_banner(h); };
  a->hide_banner = [p](const json& h) { p->hide_banner(h); };
  a->destroy_banner = [p](const json& h) { p->destroy_banner(h); };
  return a;
}

}  // namespace lib_ads
