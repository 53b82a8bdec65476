// Medal blocks: the panels of a minigame's three medal slots with a count bar toward the next
// medal, shown in the medals scene and in the finished popup.
#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "runtime/globals.h"
#include "runtime/lib_particles.h"
#include "runtime/sounds.h"
#include "runtime/utils.h"
#include "shell/lib_medals.h"

namespace shell::lib_medals {

namespace {

// Builds a block from a medal row and its stored count: slots at the back, reached medals hidden
// in front of them, and a nested count bar below. The block picks the bar's total with next_total,
// and the bar turns value and total into a fill scale and a text. Reached medals stay hidden until
// show_new_medals pops them in one after another; only then do they take touches, which make them
// bounce if the block is enabled. Tweens and timers are kept under names, so repeating an action
// replaces the earlier run.
const std::string kImages = "images/medals/";
constexpr const char* kFont = "FredokaOne-Regular";

void put_mask(engine::Group& layer, const std::string& base) {
  const bool hd = runtime::globals().suffix == "-hd";
  layer.set_mask(base + (hd ? "-hd.png" : ".png"));
  const double s = hd ? 0.5 : 1;
  layer.set_mask_transform(0, 0, s, s);
}

// Whole numbers are written without decimals and others without trailing zeros: 10.0 gives "10",
// and 2.5 goes from "2.500000" to "2.5".
std::string number(double v) {
  const double r = std::round(v);
  if (std::abs(v - r) < 1e-9) return std::to_string(static_cast<long long>(r));
  std::string s = std::to_string(v);
  while (!s.empty() && s.back() == '0') s.pop_back();
  return s;
}

}  // namespace

// ---- count bar ---------------------------------------------------------------------------------

std::shared_ptr<CountBar> new_progressbar(const CountBarParams& params) {
  auto bar = runtime::new_object_of<CountBar>({}, params.group);
  bar->opts = params;
  bar->create();
  return bar;
}

void CountBar::create() {
  add_layer("back");
  auto fill_layer = add_layer("fill");
  auto front = add_layer("front");
  auto f = engine::display::new_image(fill_layer.get(), kImages + "medals_progressbar_fill.png",
                                      124, 8);
  // Anchored at its left edge and placed at minus half its width (124 / 2 = 62), so scaling in x
  // makes the bar grow to the right from a fixed start.
  f->set_anchor(0, 0.5);
  f->set_x(-62);
  items["fill"] = f;
  put_mask(*fill_layer, kImages + "medals_progressbar_mask");
  items["frame"] =
      engine::display::new_image(front.get(), kImages + "medals_progressbar_frame.png", 132, 16);
  engine::TextStyle st;
  st.font = kFont;
  st.size = 7;
  st.align = engine::TextAlign::Center;
  auto t = engine::display::new_text(front.get(), "0/100", 0, 0, st);
  const engine::Color c = opts.font_color.value_or(engine::Color{158 / 255.0, 0, 70 / 255.0, 1});
  t->set_fill_color(c.r, c.g, c.b, c.a);
  t->name = "title";
  items["title"] = t;
  set_position(opts.x, opts.y);
  // With a total, value is a count and the text is set; without one, value is taken as a
  // percentage and the text keeps its initial "0/100".
  if (opts.total)
    set_value_calc(opts.value, opts.total, true);
  else
    set_value_percent(opts.value, true);
}

std::shared_ptr<engine::Text> CountBar::title() const {
  return std::dynamic_pointer_cast<engine::Text>(item("title"));
}

void CountBar::set_value_calc(std::optional<double> v, std::optional<double> t, bool instant) {
  const double val = v.value_or(0);
  // Returns before the division, leaving the numbers, the fill and the text as they were.
  if (!t || *t == 0) return;
  total = *t;
  value_orig = val;
  // Only the shown count is limited; value_orig keeps the number passed in. 12 of 30 fills 40
  // percent and reads "12/30", while 45 of 30 fills the bar and reads "30/30".
  value_cnt = std::clamp(val, 0.0, std::max(0.0, total));
  set_value_percent(100 * val / total, instant);
  if (auto tt = title()) tt->set_text(number(value_cnt) + "/" + number(total));
}

void CountBar::set_value_percent(std::optional<double> percent, bool instant) {
  const double p = std::clamp(percent.value_or(0), 0.0, 100.0);
  value = value_percent = p;
  cancel_transition("set_value");
  auto f = fill();
  if (!f) return;
  // The scale stays just above 0 even for an empty bar; the upper end is the image's full width.
  const double scale = std::clamp(p / 100, 0.00001, 1.0);
  if (instant) {
    f->set_x_scale(scale);
    return;
  }
  engine::TweenParams tp;
  tp.props = {{"xScale", scale}};
  tp.time = std::abs(f->x_scale() - scale) / (opts.speed > 0 ? opts.speed : 0.1);
  tp.easing = "outSine";
  transitions["set_value"] = engine::engine().tweens().to(f, tp);
}

// ---- medal block -------------------------------------------------------------------------------

std::shared_ptr<MedalsBlock> new_medals_block(const MedalsBlockParams& params) {
  auto block = runtime::new_object_of<MedalsBlock>({}, params.group);
  block->opts = params;
  block->create();
  return block;
}

void MedalsBlock::create() {
  popup_mode = opts.popup_mode;
  // A given id wins; the scene name is only looked up without one. If neither leads to a row, the
  // block has its layers and, outside a popup, its frame, but no slots or bar.
  if (!opts.id && !opts.scene_name.empty()) opts.id = get_medal_id(opts.scene_name);
  id = opts.id;
  new_medals.clear();
  auto back = add_layer("back");
  auto front = add_layer("front");
  add_layer("effects");
  if (!popup_mode) {
    auto frame = engine::display::new_image(back.get(), kImages + "square.png", frame_w, frame_h);
    frame->name = "frame";
    items["frame"] = frame;
  }
  const MedalRow* row = id ? medal_row(*id) : nullptr;
  if (row) {
    const json* entry = get_data(row->minigame);
    value = cnt_of(entry);
    const bool premium = runtime::setting_true("premium_version");
    if (!popup_mode) {
      // The premium build shows the minigame's icon in place of the row's title; the slots then
      // move down by 4, in the popup as well.
      if (premium) {
        auto icon = engine::display::new_image(back.get(), row->icon.image, row->icon.width,
                                               row->icon.height);
        icon->set_y(-28);
        icon->set_scale(0.5, 0.5);
        icon->name = "icon";
        items["icon"] = icon;
      } else {
        engine::TextStyle st;
        st.font = kFont;
        st.size = 10;
        st.align = engine::TextAlign::Center;
        auto t = engine::display::new_text(back.get(), row->name, 0, -frame_h / 2 + 13, st);
        t->name = "title";
        items["title"] = t;
      }
    }
    struct Slot {
      double x, y;
    };
    const Slot block_slots[] = {{-36, 3}, {0, -1}, {36, 3}};
    const Slot popup_slots[] = {{-53, 20}, {0, 0}, {53, 20}};
    // Popup medals are 1.2 times as large, 44.4 by 48 instead of 37 by 40; slot and medal use the
    // same factor so that they cover each other.
    const double f = popup_mode ? 1.2 : 1;
    const std::string slot_image =
        popup_mode ? "images/popups/medal_empty.png" : kImages + "medal_silhouet.png";
    std::weak_ptr<MedalsBlock> weak = std::static_pointer_cast<MedalsBlock>(shared());
    for (int i = 1; i <= 3; ++i) {
      const Slot s = (popup_mode ? popup_slots : block_slots)[i - 1];
      const double sy = s.y + (premium ? 4 : 0);
      auto slot = engine::display::new_image(back.get(), slot_image, 37 * f, 40 * f);
      slot->set_position(s.x, sy);
      slot->name = "shadow_" + std::to_string(i);
      if (!popup_mode) {
        slot->set_blend_mode(engine::BlendMode::Multiply);
        slot->set_alpha(0.75);
      }
      items[slot->name] = slot;
      const ImageRecord& img = row->images[static_cast<size_t>(i - 1)];
      // Tests each tier by itself: a value of 12 adds medal_1 and medal_2 and leaves the third
      // slot empty. new_medals therefore lists every reached medal, whether or not it was reached
      // just now.
      if (value >= totals[static_cast<size_t>(i - 1)] && !img.image.empty()) {
        auto medal =
            engine::display::new_image(front.get(), img.image, img.width * f, img.height * f);
        medal->set_position(s.x, sy);
        medal->set_visible(false);
        medal->name = "medal_" + std::to_string(i);
        // Stores the name as the medal's index; the same name is its key in items, through which
        // show_new_medals finds it.
        medal->data["idx"] = medal->name;
        items[medal->name] = medal;
        new_medals.push_back(medal->name);
      }
    }
    CountBarParams bp;
    bp.x = 0;
    bp.y = popup_mode ? 55 : 32;
    bp.group = front.get();
    bp.value = value;
    // A value of 12 aims at 30 and shows "12/30"; once gold is reached the total stays 30 and the
    // bar is full.
    bp.total = next_total(value);
    if (popup_mode) bp.font_color = engine::Color{96 / 255.0, 41 / 255.0, 178 / 255.0, 1};
    auto bar = new_progressbar(bp);
    if (!popup_mode) bar->set_scale(0.85);
    bar->name = "progress_bar";
    items["progress_bar"] = bar;
  }
  set_position(opts.x, opts.y);
}

std::shared_ptr<CountBar> MedalsBlock::progress_bar() const {
  // Gives nullptr when the block was created without a row, since no bar was added.
  return std::dynamic_pointer_cast<CountBar>(item("progress_bar"));
}

// Medals start at delay, delay + 150 and delay + 300 ms. The return value counts all reached
// medals, so a caller can tell at once whether anything will appear.
int MedalsBlock::show_new_medals(std::optional<double> delay) {
  const double d = delay.value_or(0);
  std::weak_ptr<MedalsBlock> weak = std::static_pointer_cast<MedalsBlock>(shared());
  for (size_t i = 0; i < new_medals.size(); ++i) {
    auto medal = item(new_medals[i]);
    if (!medal) continue;
    const std::string tween = "show_medal_" + std::to_string(i + 1);
    // Both are cancelled because an earlier call may still be waiting in its timer or already be
    // in its tween.
    cancel_transition(tween);
    cancel_timer(tween);
    std::weak_ptr<engine::DisplayObject> wm = medal;
    // The pop starts after its delay from half size, in front of the medals shown before it.
    timers[tween] = engine::engine().timers().after(
        d + static_cast<double>(i) * 150, [weak, wm, tween] {
          auto self = weak.lock();
          auto m = wm.lock();
          // Block or medal may have been destroyed during the delay; the weak pointers make the
          // late timer do nothing.
          if (!self || !m) return;
          if (auto par = m->parent()) par->insert(m);
          m->set_scale(0.5, 0.5);
          m->set_visible(true);
          engine::TweenParams p;
          p.props = {{"xScale", 1}, {"yScale", 1}};
          p.time = 1250;
          p.easing = "outElastic";
          p.on_complete = [weak, wm] {
            auto s = weak.lock();
            auto mm = wm.lock();
            if (!s || !mm) return;
            // The listener is added only when the pop has ended, so a touch cannot start a bounce
            // that drives the same scale as the pop.
            mm->add_touch_listener([weak, wm](const engine::TouchEvent& e) {
              auto s2 = weak.lock();
              auto m2 = wm.lock();
              return s2 && m2 ? s2->touch(m2, e) : true;
            });
          };
          self->transitions[tween] = engine::engine().tweens().to(m, p);
        });
  }
  return static_cast<int>(new_medals.size());
}

bool MedalsBlock::touch(const std::shared_ptr<engine::DisplayObject>& medal,
                        const engine::TouchEvent& e) {
  // is_enabled starts unset, and unset counts as off: medals do not react until enable(true) is
  // called. The touch is swallowed either way.
  if (is_enabled != true) return true;
  if (e.phase == engine::TouchPhase::Began) bounce(medal);
  return true;
}

// The key includes the medal's name, so different medals can bounce at the same time while a
// second touch on one restarts its own. The "bouncing" mark stays set until the way back to scale
// 1 has ended.
void MedalsBlock::bounce(const std::shared_ptr<engine::DisplayObject>& medal) {
  if (!medal) return;
  medal->data["bouncing"] = true;
  const std::string tween = "bounce_" + medal->name;
  cancel_transition(tween);
  std::weak_ptr<MedalsBlock> weak = std::static_pointer_cast<MedalsBlock>(shared());
  std::weak_ptr<engine::DisplayObject> wm = medal;
  engine::TweenParams up;
  up.props = {{"xScale", 1.1}, {"yScale", 1.1}};
  up.time = 100;
  up.easing = "outSine";
  up.on_complete = [weak, wm, tween] {
    auto self = weak.lock();
    auto m = wm.lock();
    if (!self || !m) return;
    engine::TweenParams down;
    down.props = {{"xScale", 1}, {"yScale", 1}};
    down.time = 1250;
    down.easing = "outElastic";
    down.on_complete = [wm] {
      if (auto mm = wm.lock()) mm->data.erase("bouncing");
    };
    // Stored under the same key as the first half, so a new touch can also cancel the return.
    self->transitions[tween] = engine::engine().tweens().to(m, down);
  };
  transitions[tween] = engine::engine().tweens().to(medal, up);
  runtime::lib_particles::Options o;
  o.play = true;
  o.stop = true;
  o.x = medal->x();
  o.y = medal->y() - 5;
  // The medal's x and y are reused for the stars, as both the effects layer and the medal's layer
  // belong to this block.
  o.group = layer("effects");
  o.properties = {{"velocityStart", 5},
                  {"velocityVariation", 5},
                  {"emissionRadius", 15},
                  {"emissionShape", 2}};
  runtime::lib_particles::stars(o);
  if (auto* s = runtime::sounds::module()) s->play_sound("medal_touch");
}

void MedalsBlock::on_destroy() {
  // The qualified name is needed: a plain on_destroy() here would find this method and call itself
  // without end.
  lib_medals::on_destroy();
  runtime::GameObject::on_destroy();
}

void on_destroy() {
  runtime::lib_particles::Options o;
  o.destroy = true;
  runtime::lib_particles::stars(o);
}

}  // namespace shell::lib_medals
