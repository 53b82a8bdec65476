// The cashier's belt and scanner: the articles on the belt line, the advance with its wrapping
// lines, an article's hop off the belt, and the scanner's hold, light, hum and read.
#include "minigames/minigame_cashier_belt.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "runtime/globals.h"
#include "runtime/lib_particles.h"

namespace minigames::cashier {

namespace {

// Runs a round of scanning as a chain of tweens: load_items queues the articles, scan_rule starts
// a read on the front one, and collect_item takes it away, then advances the belt or reports that
// it is empty. Calling collect_item is left to the owner. An article stays first in articles until
// it has fallen out of sight, and is_moving bars reads during an advance. Tween callbacks hold
// weak pointers and look the objects up again before touching them.
int64_t random(int64_t lo, int64_t hi) { return engine::engine().random().range(lo, hi); }

void play(const std::string& name) {
  if (auto* s = runtime::sounds::module()) s->play_sound(name);
}

}  // namespace

// The origin is the offset of the visible area from the 480 by 320 design space: an x origin of
// -20 gives left -20 and right 500.
Edges edges() {
  const auto& g = runtime::globals();
  return {g.screenOriginX, 480 - g.screenOriginX, g.screenOriginY, 320 - g.screenOriginY};
}

// Rounds instead of cutting, since a price like 1.3 has no exact binary form and its product could
// land just below 13.
int price_units(const ArticleDef& def) {
  return def.price ? static_cast<int>(std::lround(*def.price * 10)) : 0;
}

std::shared_ptr<engine::DisplayObject> image_from_def(const json& def, engine::Group* parent) {
  // Works on a copy, so the caller's definition keeps its bare file name. Anything but an object
  // becomes an empty one, because value() throws on other json types.
  json d = def.is_object() ? def : json::object();
  d["image"] = std::string(kFolder) + d.value("image", std::string());
  return runtime::add_image(d, parent).object;
}

// ---- article ---------------------------------------------------------------------------------

std::shared_ptr<Article> new_article(const ArticleParams& params) {
  auto a = runtime::new_object_of<Article>({}, params.group);
  const int rows = static_cast<int>(articles_def.size());
  // An id outside the table is treated like a missing one and drawn at random, which keeps the
  // index id - 1 below in range.
  a->id = params.id && *params.id >= 1 && *params.id <= rows ? *params.id
                                                             : static_cast<int>(random(1, rows));
  a->data = &articles_def[static_cast<size_t>(a->id - 1)];
  // Anchored at the bottom edge, so the article's origin is the point standing on the belt line
  // and the table's barcode offsets apply unchanged.
  auto pic = image_from_def({{"image", std::string("cas_items/") + a->data->image},
                             {"width", a->data->width},
                             {"height", a->data->height},
                             {"anchor_y", 1}},
                            a.get());
  a->items["article"] = pic;
  a->set_position(params.x, params.y);
  return a;
}

// ---- belt ------------------------------------------------------------------------------------

std::shared_ptr<Belt> new_belt(const BeltParams& params) {
  auto b = runtime::new_object_of<Belt>({}, params.group);
  b->opts = params;
  b->opts.group = nullptr;
  b->create();
  return b;
}

void Belt::create() {
  add_layer("collect");
  auto back = add_layer("back");
  auto roller = add_layer("roller");
  roller->set_y(kRollerY);
  items["belt"] = image_from_def(
      {{"image", "conv_belt.png"}, {"width", 704}, {"height", 109}, {"anchor_y", 1}}, back.get());
  // The two lines start half a loop apart, at -249.75 and 249.75; move shifts both by the same dx.
  const double xs[] = {-kLoopEnd / 2, kLoopEnd / 2};
  for (int i = 0; i < 2; ++i)
    items["shine_" + std::to_string(i + 1)] =
        image_from_def({{"image", "conv_belt_line.png"},
                        {"width", 295},
                        {"height", 42},
                        {"x", xs[i]},
                        {"y", get_belt_y(xs[i])}},
                       roller.get());
  set_position(opts.x, opts.y);
}

// The duration is the distance divided by kBeltSpeed, so dx must be positive; 250 takes 1000 ms.
// Items given the same dx arrive together, which lets move take the end of one line as the end of
// the whole advance.
void Belt::move_item(const std::string& name, double dx, bool wrap, std::function<void()> on_done) {
  auto obj = item(name);
  // A missing item still reports done, so that move, which waits for shine_1 to clear is_moving,
  // is not left hanging.
  if (!obj) {
    if (on_done) on_done();
    return;
  }
  const std::string tween = "move_" + name;
  cancel_transition(tween);
  std::weak_ptr<Belt> weak = std::static_pointer_cast<Belt>(shared());
  const double x = obj->x();
  // Splits the way at the loop's end, keeping the speed equal in both legs. A line at 249.75 moved
  // by 250 covers 249.75 in 999 ms, is set to -499.5 and does the remaining 0.25 in 1 ms.
  if (wrap && x + dx > kLoopEnd) {
    const double first = kLoopEnd - x;
    const double rest = dx - first;
    transitions[tween] = tween_to(
        obj, {{"x", kLoopEnd}, {"y", get_belt_y(kLoopEnd)}}, first / kBeltSpeed, "linear",
        [weak, name, rest, on_done] {
          auto self = weak.lock();
          auto o = self ? self->item(name) : nullptr;
          if (!o) return;
          o->set_position(-kLoopEnd, get_belt_y(-kLoopEnd));
          const double to = -kLoopEnd + rest;
          self->transitions["move_" + name] =
              tween_to(o, {{"x", to}, {"y", get_belt_y(to)}}, rest / kBeltSpeed, "linear",
                       [on_done] {
                         if (on_done) on_done();
                       });
        });
    return;
  }
  const double to = x + dx;
  transitions[tween] = tween_to(
      obj, {{"x", to}, {"y", get_belt_y(to)}}, dx / kBeltSpeed, "linear",
      [weak, name, wrap, on_done] {
        auto self = weak.lock();
        auto o = self ? self->item(name) : nullptr;
        // Looping lines skip the wobble. on_done below runs as the wobble starts and does not wait
        // for it.
        if (o && !wrap) {
          // An article wobbles as it stops.
          const std::string wobble = "wobble_" + name;
          self->cancel_transition(wobble);
          std::weak_ptr<engine::DisplayObject> wo = o;
          self->transitions[wobble] = tween_to(o, {{"rotation", 3}}, 50, "outSine", [weak, wo, wobble] {
            auto s = weak.lock();
            auto t = wo.lock();
            if (s && t && !t->is_removed())
              s->transitions[wobble] = tween_to(t, {{"rotation", 0}}, 300, "outElastic");
          });
        }
        if (on_done) on_done();
      });
}

void Belt::load_items(int n) {
  // Keys are reused from load to load, so the old articles go first; afterwards their keys would
  // lead to the new ones.
  for (const auto& key : articles) destroy_item(key);
  articles.clear();
  auto roller = layer("roller");
  for (int k = 1; k <= n; ++k) {
    const std::string key = "article_" + std::to_string(k);
    // The first three stand at 30, -220 and -470, so each advance by kArticleSpacing brings the
    // next one to exactly 30.
    const double x = kFirstArticleX - (k - 1) * kArticleSpacing;
    ArticleParams p;
    p.x = x;
    p.y = get_belt_y(x);
    p.group = roller.get();
    auto a = new_article(p);
    a->idx = key;
    a->name = key;
    items[key] = a;
    articles.push_back(key);
  }
}

void Belt::move(double dx) {
  // Set before the tweens start: with shine_1 missing, on_done runs at once, and a flag set after
  // that would stay true.
  is_moving = true;
  play("cash_conveyor_belt");
  std::weak_ptr<Belt> weak = std::static_pointer_cast<Belt>(shared());
  move_item("shine_1", dx, true, [weak] {
    if (auto self = weak.lock()) self->is_moving = false;
  });
  move_item("shine_2", dx, true);
  for (const auto& key : articles) move_item(key, dx, false);
}

std::shared_ptr<Article> Belt::get_active_item() const {
  if (articles.empty()) return nullptr;
  return std::dynamic_pointer_cast<Article>(item(articles.front()));
}

// Squashes for 100 ms, rises for 200 and falls for 300. The sideways slide starts with the rise
// and lasts 500 ms, so it ends together with the fall. During all this get_active_item still
// returns the article, so call this once for each article.
void Belt::collect_item() {
  auto a = get_active_item();
  if (!a) return;
  const std::string key = a->idx;
  const double h = a->data ? a->data->height : 0;
  auto roller = layer("roller");

  runtime::lib_particles::Options stars;
  stars.x = a->x();
  stars.y = a->y() - h / 2;
  stars.group = roller;
  stars.properties = {{"velocityStart", 10}, {"velocityVariation", 10}};
  stars.one_shot = true;
  stars.play = true;
  stars.emission_rate = 15;
  runtime::lib_particles::stars(stars);
  play("cash_jump_0" + std::to_string(random(1, 6)));

  std::weak_ptr<Belt> weak = std::static_pointer_cast<Belt>(shared());
  std::weak_ptr<Article> wa = a;
  const std::string name = "collect_" + key;
  cancel_transition(name);
  transitions[name] = tween_to(a, {{"xScale", 1.3}, {"yScale", 0.7}}, 100, "outSine", [weak, wa, key] {
    auto self = weak.lock();
    auto art = wa.lock();
    if (!self || !art || art->is_removed()) return;
    const std::string name = "collect_" + key;
    self->transitions[name + "_x"] = tween_to(art, {{"x", art->x() + 70}}, 500, "linear");
    self->transitions[name + "_y"] = tween_to(
        art, {{"y", art->y() - 50}, {"xScale", 1}, {"yScale", 1}}, 200, "outSine", [weak, wa, key] {
          auto self = weak.lock();
          auto art = wa.lock();
          auto collect = self ? self->layer("collect") : nullptr;
          if (!art || art->is_removed() || !collect) return;
          // Behind the belt picture, at the same place on screen, and down out of sight.
          art->move_to(*collect);
          self->transitions["collect_" + key + "_y"] =
              tween_to(art, {{"y", art->y() + 200}}, 300, "inSine", [weak, key] {
                auto self = weak.lock();
                if (!self) return;
                // The key leaves the list before the advance, so move shifts just the remaining
                // articles and the next one is already the active item.
                std::erase(self->articles, key);
                self->destroy_item(key);
                if (!self->articles.empty())
                  self->move(kArticleSpacing);
                else if (self->opts.scanned_callback)
                  self->opts.scanned_callback();
              });
        });
  });
}

void Belt::on_destroy() {
  runtime::lib_particles::Options o;
  o.destroy = true;
  runtime::lib_particles::stars(o);
  runtime::GameObject::on_destroy();
}

// ---- scanner ---------------------------------------------------------------------------------

std::shared_ptr<Scanner> new_scanner(const ScannerParams& params) {
  auto s = runtime::new_object_of<Scanner>({}, params.group);
  s->opts = params;
  s->opts.group = nullptr;
  s->create();
  return s;
}

void Scanner::create() {
  auto pic = image_from_def(
      {{"image", "scanner.png"}, {"width", kScannerWidth}, {"height", kScannerHeight}}, this);
  items["scanner"] = pic;
  items["light"] = image_from_def({{"image", "scanner_light.png"},
                                   {"width", 98},
                                   {"height", 62},
                                   {"x", -67},
                                   {"y", 2},
                                   {"alpha", 0}},
                                  this);
  items["line"] = image_from_def({{"image", "scanner_line.png"},
                                  {"width", 54},
                                  {"height", 5},
                                  {"x", scan_x},
                                  {"y", scan_y},
                                  {"alpha", 0}},
                                 this);
  std::weak_ptr<Scanner> weak = std::static_pointer_cast<Scanner>(shared());
  // The picture is the only part that takes touches; the scanner hears them as a whole so that
  // the drag moves the whole scanner.
  listener_ = add_touch_listener([weak](const engine::TouchEvent& e) {
    auto self = weak.lock();
    return self && self->touch(e);
  });
  listening_ = true;
  drag_.on_move = [weak](const engine::TouchEvent& e) {
    auto self = weak.lock();
    if (!self) return;
    auto pic = self->item("scanner");
    const auto to = self->drag_.follow(e);
    const Edges s = edges();
    // Half the picture stays inside the visible edges, with 50 more kept free at the top. Unscaled
    // and with a screen origin of 0, x stays between 49 and 431, y between 101 and 269.
    const double w = pic ? pic->content_width() : kScannerWidth;
    const double h = pic ? pic->content_height() : kScannerHeight;
    // Each axis alone: a coordinate beyond its border is not taken.
    if (to.x > s.left + w / 2 && to.x < s.right - w / 2) self->set_x(to.x);
    if (to.y > s.top + h / 2 + 50 && to.y < s.bottom - h / 2) self->set_y(to.y);
    if (self->opts.moved_callback) self->opts.moved_callback(e);
  };
  drag_.on_release = [weak](const engine::TouchEvent& e) {
    auto self = weak.lock();
    if (!self) return;
    self->turn_on(false);
    self->park();
    if (self->opts.ended_callback) self->opts.ended_callback(e);
  };
  set_position(opts.x, opts.y);
  enabled = false;
}

void Scanner::turn_on(bool on) {
  cancel_transition("turn_on");
  if (auto light = item("light"))
    transitions["turn_on"] = tween_to(light, {{"alpha", on ? 1.0 : 0.0}}, 100);
  if (on) {
    // A handle whose sound has ended is dropped so the hum can start anew; a live one is kept, so
    // turning on twice does not layer two loops.
    if (!runtime::sounds::play_is_current(hum)) hum = {};
    if (!hum)
      if (auto* s = runtime::sounds::module()) hum = keep_play(s->play_sound("cash_scan_on", {}, -1));
  } else {
    runtime::sounds::stop_play(hum);
    hum = {};
  }
}

void Scanner::park() {
  cancel_transition("park");
  transitions["park"] = tween_to(shared(), {{"x", opts.x}, {"y", opts.y}}, 200);
}

void Scanner::scan() {
  if (is_scanning) return;
  is_scanning = true;
  cancel_transition("scan");
  std::weak_ptr<Scanner> weak = std::static_pointer_cast<Scanner>(shared());
  if (auto line = item("line")) {
    std::weak_ptr<engine::DisplayObject> wl = line;
    transitions["scan"] = tween_to(line, {{"alpha", 1}}, 100, "linear", [weak, wl] {
      auto self = weak.lock();
      auto l = wl.lock();
      if (!self || !l || l->is_removed()) return;
      self->transitions["scan"] = tween_to(l, {{"alpha", 0}}, 250, "inSine", [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->is_scanning = false;
        if (self->opts.scan_callback) self->opts.scan_callback();
      });
    });
  }
  // Runs inside scan(), before scan_rule marks the article as scanned. scan_callback comes 350 ms
  // after the start, once the line has faded in and out.
  if (opts.on_scan_callback) opts.on_scan_callback();
  play("cash_scan_read");
}

// A press passes three gates in order: enabled and free, the owner's began_callback, then the drag
// itself. Light and hum start after the last one, so a refused press never lights the scanner.
bool Scanner::touch(const engine::TouchEvent& e) {
  if (e.phase == engine::TouchPhase::Began) {
    if (!enabled || drag_.active()) return false;
    if (opts.began_callback && opts.began_callback(e)) {
      // Refused for good: the scanner takes no touch again and leaves this one unclaimed.
      if (listening_) remove_touch_listener(listener_);
      listening_ = false;
      return false;
    }
    if (!drag_.touch(*this, e, true)) return false;
    // The way home may still be running when the scanner is caught again, and it would pull
    // against the finger.
    cancel_transition("park");
    turn_on(true);
    return true;
  }
  // A hold that began always ends, enabled or not.
  return drag_.touch(*this, e, true);
}

void Scanner::on_destroy() {
  // The hum loops without end, so it has to be stopped here or it would outlast the scanner.
  runtime::sounds::stop_play(hum);
  hum = {};
  drag_.release();
  runtime::GameObject::on_destroy();
}

// ---- the scanning rule -----------------------------------------------------------------------

bool scan_rule(Belt& belt, Scanner& scanner) {
  if (belt.is_moving) return false;
  auto a = belt.get_active_item();
  if (!a || a->scanned || !a->data) return false;
  // Article and scanner have different parents, so both points are brought to screen space before
  // they are compared.
  const auto code = a->local_to_content(a->data->scan_x, a->data->scan_y);
  const auto beam = scanner.local_to_content(scanner.scan_x, scanner.scan_y);
  // Both limits are strict: 19 across and 7 down reads, 20 across does not.
  if (!(std::abs(code.x - beam.x) < 20 && std::abs(code.y - beam.y) < 8)) return false;
  scanner.scan();
  // The article stays in front until collect_item has finished, so without this mark later move
  // events of the same hold could read it again.
  a->scanned = true;
  return true;
}

}  // namespace minigames::cashier
