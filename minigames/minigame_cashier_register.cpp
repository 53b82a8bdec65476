// The cashier's register (keys, display, scan light, drawer), its receipt, and the payment laid
// out on the counter and dragged into the drawer or the card reader.
#include "minigames/minigame_cashier_register.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/display/display.h"
#include "engine/input/input.h"
#include "runtime/lib_particles.h"
#include "runtime/sounds.h"

namespace minigames::cashier {

namespace {

// Takes a visit from the register's display and receipt to the finished payment. print_bill puts
// out a receipt that reports back once it has been dragged and dropped. prepare_money or
// prepare_card throws the payment onto the counter, payment_touch drags a piece and to_target
// sends it to its place. Cash completes the game when the last key leaves money, the card when it
// has flown back to the shopper. Pieces change layers on the way, so positions pass through screen
// space between parents. The starting money and the payment share drawer_count, which keeps the
// coin stacks growing.
int64_t random(int64_t lo, int64_t hi) { return engine::engine().random().range(lo, hi); }

void play(const std::string& name) {
  if (auto* s = runtime::sounds::module()) s->play_sound(name);
}

// A tween that starts after delay ms.
engine::Tween tween_after(const std::shared_ptr<engine::DisplayObject>& target, double delay,
                          std::vector<std::pair<std::string, double>> props, double ms,
                          const char* easing, std::function<void()> done) {
  engine::TweenParams p;
  p.props = std::move(props);
  p.time = ms;
  p.delay = delay;
  p.easing = easing;
  p.on_complete = std::move(done);
  return engine::engine().tweens().to(target, std::move(p));
}

// Stops a hint bounce running on the target and sets its scale back.
void cancel_hint(engine::DisplayObject& target) {
  // The bounce has to stop before the scale is reset, or its next step would overwrite it. The
  // handle is cleared so that a later call does not cancel it again.
  if (target.transition) engine::engine().tweens().cancel(target.transition);
  target.transition = {};
  target.set_scale(1, 1);
}

void star_burst(const std::shared_ptr<engine::Group>& group, double x, double y) {
  runtime::lib_particles::Options o;
  o.x = x;
  o.y = y;
  o.group = group;
  o.properties = {{"velocityStart", 10}, {"velocityVariation", 10}};
  o.one_shot = true;
  o.play = true;
  o.emission_rate = 15;
  runtime::lib_particles::stars(o);
}

// The point of a parent's space that lies at (x, y) on screen.
engine::Vec2 to_local(const engine::DisplayObject* parent, engine::Vec2 p) {
  // Without a parent the screen point is used as it is; the same fallback serves when the
  // conversion yields nothing.
  if (!parent) return p;
  return parent->content_to_local(p.x, p.y).value_or(p);
}

}  // namespace

// Greedy from the table's last row to its first, taking at most kMaxPiecesOfOne of each. If a row
// were worth 5, a remainder of 12 would give two such pieces and pass 2 on to the rows before it.
// The result holds rows counted from 0, with equal pieces side by side. With piece values above 0,
// a total of 0 gives an empty list, which prepare_money has to handle.
std::vector<int> split_money(int total) {
  std::vector<int> rows;
  int left = total;
  for (int r = static_cast<int>(money_def.size()) - 1; r >= 0; --r) {
    int taken = 0;
    while (money_def[static_cast<size_t>(r)].value <= left && taken < kMaxPiecesOfOne) {
      rows.push_back(r);
      left -= money_def[static_cast<size_t>(r)].value;
      ++taken;
    }
  }
  return rows;
}

// ---- receipt ---------------------------------------------------------------------------------

std::shared_ptr<Receipt> new_receipt(const ReceiptParams& params) {
  auto r = runtime::new_object_of<Receipt>({}, params.group);
  r->opts = params;
  r->opts.group = nullptr;
  r->create();
  return r;
}

void Receipt::create() {
  // Two pictures stand for one receipt: bill_1 while it is in the slot, bill_2 from the press on.
  // Both start hidden, and show reveals the first.
  items["bill_1"] = image_from_def(
      {{"image", "bill1.png"}, {"width", 32}, {"height", 47}, {"anchor_y", 0.99}, {"visible", false}},
      this);
  items["bill_2"] = image_from_def(
      {{"image", "bill2.png"}, {"width", 32}, {"height", 57}, {"anchor_y", 1}, {"visible", false}},
      this);
  set_position(opts.x, opts.y);
  std::weak_ptr<Receipt> weak = std::static_pointer_cast<Receipt>(shared());
  drag_.on_press = [weak](const engine::TouchEvent& e) {
    auto self = weak.lock();
    if (!self) return;
    cancel_hint(*self);
    self->hintable = false;
    play("cash_bill_cut");
    if (auto b = self->item("bill_1")) b->set_visible(false);
    if (auto b = self->item("bill_2")) b->set_visible(true);
    // Lifts by the same 35 that each move subtracts, so the receipt does not jump when a move
    // takes over from this tween.
    self->transitions["grab"] = tween_to(self->shared(), {{"y", self->y() - 35}}, 50);
    if (self->opts.began_callback) self->opts.began_callback(e);
  };
  drag_.on_move = [weak](const engine::TouchEvent& e) {
    auto self = weak.lock();
    auto parent = self ? self->parent() : nullptr;
    if (!self) return;
    auto want = self->drag_.follow(e);
    want.y -= 35;
    // The edges are screen values, so the current and the wanted point are compared in screen
    // space and the result is turned back.
    const auto cur = parent ? parent->local_to_content(self->x(), self->y()) : engine::Vec2{self->x(), self->y()};
    const auto to = parent ? parent->local_to_content(want.x, want.y) : want;
    auto b2 = self->item("bill_2");
    const double w = b2 ? b2->content_width() : 32, h = b2 ? b2->content_height() : 57;
    const Edges s = edges();
    engine::Vec2 next = cur;
    if (to.x > s.left + w / 2 && to.x < s.right - w / 2) next.x = to.x;
    // The anchor is the bottom edge, so the full height counts upwards and nothing downwards.
    // Unscaled and with a screen origin of 0, y stays between 107 and 320, x between 16 and 464. A
    // refused axis keeps its current value.
    if (to.y > s.top + h + 50 && to.y < s.bottom) next.y = to.y;
    const auto local = to_local(parent, next);
    self->set_position(local.x, local.y);
  };
  // Where the receipt is let go does not matter: a release anywhere hands it over.
  drag_.on_release = [weak](const engine::TouchEvent&) {
    if (auto self = weak.lock()) self->park();
  };
}

void Receipt::show() {
  auto b1 = item("bill_1");
  if (!b1) return;
  b1->set_visible(true);
  b1->set_y_scale(0.01);
  std::weak_ptr<Receipt> weak = std::static_pointer_cast<Receipt>(shared());
  cancel_transition("show");
  transitions["show"] = tween_to(b1, {{"yScale", 1}}, 750, "outElastic", [weak] {
    auto self = weak.lock();
    // The listener is added when the growth ends, so the receipt cannot be torn off during those
    // 750 ms. The test keeps a second show from adding another listener and a parked receipt from
    // getting one.
    if (!self || self->parked_ || self->listening_) return;
    self->listener_ = self->add_touch_listener([weak](const engine::TouchEvent& e) {
      auto s = weak.lock();
      return s && s->touch(e);
    });
    self->listening_ = true;
    self->hintable = true;
  });
}

bool Receipt::touch(const engine::TouchEvent& e) {
  if (parked_) return false;
  // Stops the lift before a move sets the position, since both write y. It has to come before the
  // drag handles a press, because on_press starts the new lift.
  cancel_transition("grab");
  if (e.phase == engine::TouchPhase::Began && !enabled) return false;
  return drag_.touch(*this, e, enabled);
}

void Receipt::park() {
  if (parked_) return;
  // Set first, so that a release callback arriving out of drag_.release would return at the guard
  // above and the way out runs once.
  parked_ = true;
  hintable = false;
  drag_.release();
  if (listening_) remove_touch_listener(listener_);
  listening_ = false;
  cancel_transition("grab");
  cancel_transition("park");
  const auto centre = to_local(parent(), {240, 160});
  std::weak_ptr<Receipt> weak = std::static_pointer_cast<Receipt>(shared());
  // Goes to the screen's centre in 250 ms, then changes to the drop layer and sinks by 200 in
  // another 250, so park_callback follows after 500 ms.
  transitions["park"] = tween_to(shared(), {{"x", centre.x}, {"y", centre.y}}, 250, "outSine", [weak] {
    auto self = weak.lock();
    if (!self) return;
    if (auto drop = self->opts.drop_layer.lock(); drop && !drop->is_removed()) self->move_to(*drop);
    self->transitions["park"] = tween_to(self->shared(), {{"y", self->y() + 200}}, 250, "inSine", [weak] {
      auto self = weak.lock();
      // The callback set in print_bill destroys this receipt; self keeps the object alive until
      // the call returns.
      if (self && self->opts.park_callback) self->opts.park_callback();
    });
  });
}

// ---- register --------------------------------------------------------------------------------

std::shared_ptr<Register> new_register(const RegisterParams& params) {
  auto r = runtime::new_object_of<Register>({}, params.group);
  r->opts = params;
  r->opts.group = nullptr;
  r->create();
  return r;
}

void Register::create() {
  auto back = add_layer("back");
  auto front = add_layer("front");
  items["register"] = image_from_def(
      {{"image", "cash_regist.png"}, {"width", 704}, {"height", 323}, {"anchor_y", 1}}, back.get());

  std::weak_ptr<Register> weak = std::static_pointer_cast<Register>(shared());
  const auto keys = keys_def;  // the table stays as it is
  for (const auto& k : keys) {
    engine::ButtonDef d;
    const std::string base = std::string(kFolder) + "button/butt_" + std::to_string(k.image);
    d.default_file = base + ".png";
    d.over_file = base + "_activ.png";
    d.width = k.width;
    d.height = k.height;
    d.x = k.x;
    d.y = k.y;
    d.id = k.id;
    d.on_press = [weak](const engine::TouchEvent& e) {
      if (auto self = weak.lock()) self->button_touch(e);
    };
    auto b = engine::new_button(front.get(), d);
    b->name = std::string("btn_") + k.id;
    items[b->name] = b;
  }

  auto display = engine::display::new_text(front.get(), "", -156, -260,
                                           {"FredokaOne-Regular", 20, 80, engine::TextAlign::Right});
  display->set_text_color(0, 1, 0);
  items["display"] = display;
  // Yellow is added after green at the same spot and starts transparent, so flash_light fades just
  // the yellow one.
  auto light = add_group("light", "front");
  light->set_position(-99, -314.5);
  items["light_green"] = image_from_def(
      {{"image", "cashier_button_on.png"}, {"width", 13}, {"height", 13}}, light.get());
  items["light_yellow"] = image_from_def(
      {{"image", "cashier_button_off.png"}, {"width", 13}, {"height", 13}, {"alpha", 0}},
      light.get());

  // Up to two pieces of each kind lie in the drawer from the start. They go through
  // place_in_drawer, so drawer_count includes them and the shopper's coins stack on top.
  for (size_t i = 0; i < money_def.size(); ++i) {
    const int n = static_cast<int>(random(0, 2));
    const auto& m = money_def[i];
    for (int j = 1; j <= n; ++j) {
      const auto at = place_in_drawer(static_cast<int>(i));
      auto piece = image_from_def({{"image", m.image},
                                   {"width", m.width},
                                   {"height", m.height},
                                   {"x", at.x},
                                   {"y", at.y},
                                   {"rotation", at.rotation}},
                                  front.get());
      piece->name = "start_money_" + std::to_string(i + 1) + "_" + std::to_string(j);
      items[piece->name] = piece;
    }
  }

  // Comes after the items are built, because update and enable find the text and the keys by name.
  update(0);
  set_position(opts.x, opts.y);
  enable(false);
}

std::string Register::display_text() const {
  char buf[32];
  // Shows 0 as 0.00 and 12.5 as 12.50. snprintf stops at the buffer's size, so a huge value is cut
  // short and not written past the end.
  std::snprintf(buf, sizeof buf, "%4.2f", value);
  return buf;
}

void Register::update(double v) {
  value = v;
  if (auto t = std::dynamic_pointer_cast<engine::Text>(item("display"))) t->set_text(display_text());
}

void Register::enable(bool flag) {
  enabled = flag;
  for (const auto& k : keys_def)
    if (auto b = std::dynamic_pointer_cast<engine::PushButton>(item(std::string("btn_") + k.id)))
      b->set_enabled(flag);
}

bool Register::button_touch(const engine::TouchEvent& e) {
  if (e.phase != engine::TouchPhase::Began || !enabled) return false;
  play("cash_button");
  return true;
}

void Register::flash_light() {
  cancel_transition("light_yellow");
  auto light = item("light_yellow");
  if (!light) return;
  std::weak_ptr<Register> weak = std::static_pointer_cast<Register>(shared());
  std::weak_ptr<engine::DisplayObject> wl = light;
  // Fades up in 50 ms, holds for 250 and fades down in 50. A call during a flash cancels it and
  // starts the sequence anew.
  transitions["light_yellow"] = tween_to(light, {{"alpha", 1}}, 50, "linear", [weak, wl] {
    auto self = weak.lock();
    auto l = wl.lock();
    if (self && l && !l->is_removed())
      self->transitions["light_yellow"] = tween_after(l, 250, {{"alpha", 0}}, 50, "linear", nullptr);
  });
}

std::shared_ptr<Receipt> Register::receipt() const {
  return std::dynamic_pointer_cast<Receipt>(item("bill"));
}

void Register::print_bill() {
  destroy_item("bill");
  std::weak_ptr<Register> weak = std::static_pointer_cast<Register>(shared());
  ReceiptParams p;
  p.x = -190;
  p.y = -162;
  p.group = layer("front").get();
  p.drop_layer = opts.receipt_drop_layer;
  p.park_callback = [weak] {
    auto self = weak.lock();
    if (!self) return;
    // Removed before bill_callback runs, so receipt() already returns null there.
    self->destroy_item("bill");
    if (self->opts.bill_callback) self->opts.bill_callback();
  };
  p.began_callback = [weak](const engine::TouchEvent& e) {
    auto self = weak.lock();
    if (self && self->opts.bill_began_callback) self->opts.bill_began_callback(e);
  };
  auto r = new_receipt(p);
  r->name = "bill";
  items["bill"] = r;
  play("shop_bill_print");
  r->show();
}

// The row counts from 0. Each coin lies 5 higher than the one before, so with two in the row the
// third goes up by 10; other money stays level and is turned by up to 3 either way. The count
// rises when the place is handed out, not on landing, so two coins sent in quick succession get
// different heights.
DrawerPlace Register::place_in_drawer(int row) {
  const auto& m = money_def[static_cast<size_t>(row)];
  DrawerPlace out{m.register_x + static_cast<double>(random(-2, 2)), m.register_y, 0};
  if (m.is_coin())
    out.y -= 5.0 * drawer_count[static_cast<size_t>(row)];
  else
    out.rotation = static_cast<double>(random(-3, 3));
  ++drawer_count[static_cast<size_t>(row)];
  return out;
}

// ---- payment ---------------------------------------------------------------------------------

std::shared_ptr<Register> PaymentGame::cash_register() const {
  return std::dynamic_pointer_cast<Register>(item("register"));
}

void PaymentGame::prepare_money() {
  const auto rows = split_money(total_price);
  if (rows.empty()) {
    // Nothing to pay in cash: the card keeps the game able to end.
    prepare_card();
    return;
  }
  play("cash_money_receive");
  money.clear();
  auto character = layer("character");
  const Edges s = edges();
  std::weak_ptr<PaymentGame> weak = std::static_pointer_cast<PaymentGame>(shared());
  int coins_before = 0;
  for (size_t n = 0; n < rows.size(); ++n) {
    const int row = rows[n];
    const auto& m = money_def[static_cast<size_t>(row)];
    const std::string key = "money_" + std::to_string(n + 1);
    const engine::Vec2 spot = m.is_coin() ? engine::Vec2{246, s.bottom - 120}
                                          : engine::Vec2{295, s.bottom - 121};
    const engine::Vec2 mid{kFromX + (spot.x - kFromX) * 0.5, spot.y - 70};
    engine::Vec2 end{spot.x + static_cast<double>(random(-5, 5)), spot.y};
    // One count runs across all coin kinds, since they share a spot on the counter.
    if (m.is_coin()) end.y -= 5.0 * coins_before++;
    auto piece = image_from_def(
        {{"image", m.image}, {"width", m.width}, {"height", m.height}, {"x", kFromX}, {"y", kFromY}},
        character.get());
    piece->name = key;
    // money_id counts from 1; to_target takes the 1 off again to get the drawer row.
    piece->data = {{"money_id", row + 1}, {"idx", key}, {"kind", m.kind}, {"value", m.value}};
    items[key] = piece;
    // All keys are listed before the first piece lands, so money cannot run empty in to_target
    // while a later piece is still in the air.
    money.push_back(key);
    std::weak_ptr<engine::DisplayObject> wp = piece;
    // Each piece starts 100 ms after the one before, flies for 200 ms and bounces down for 300, so
    // the third one can be touched after 700 ms.
    transitions[key] = tween_after(
        piece, static_cast<double>(n) * 100, {{"x", mid.x}, {"y", mid.y}}, 200, "outSine",
        [weak, wp, key, end] {
          auto self = weak.lock();
          auto p = wp.lock();
          auto middle = self ? self->layer("middle") : nullptr;
          if (!p || p->is_removed() || !middle) return;
          p->move_to(*middle);
          self->transitions[key] = tween_to(p, {{"x", end.x}, {"y", end.y}}, 300, "outBounce", [weak, wp] {
            auto self = weak.lock();
            auto p = wp.lock();
            if (self && p && !p->is_removed()) self->lay_touchable(p);
          });
        });
  }
}

void PaymentGame::prepare_card() {
  auto g = add_group("card", "character");
  if (!g) return;
  g->data = {{"kind", "card"}, {"idx", "card"}, {"register_x", kReaderX}, {"register_y", kReaderY}};
  // The item named card is just one of the two pictures; the group holding both is kept in the
  // card member. The side picture shows until card_go_in swaps them.
  items["card"] = image_from_def(
      {{"image", "card.png"}, {"width", 47}, {"height", 13}, {"visible", false}}, g.get());
  items["card_side"] =
      image_from_def({{"image", "card_side.png"}, {"width", 47}, {"height", 33}}, g.get());
  g->set_position(kFromX, kFromY);
  card = g;
  const Edges s = edges();
  const engine::Vec2 mid{272.5, s.bottom - 191};
  const engine::Vec2 end{295 + static_cast<double>(random(-5, 5)), s.bottom - 121};
  std::weak_ptr<PaymentGame> weak = std::static_pointer_cast<PaymentGame>(shared());
  std::weak_ptr<engine::Group> wg = g;
  cancel_transition("card");
  transitions["card"] = tween_to(g, {{"x", mid.x}, {"y", mid.y}}, 200, "outSine", [weak, wg, end] {
    auto self = weak.lock();
    auto c = wg.lock();
    auto middle = self ? self->layer("middle") : nullptr;
    if (!c || c->is_removed() || !middle) return;
    c->move_to(*middle);
    self->cancel_timer("card_sound_delay");
    // Sounds halfway through the 300 ms bounce that starts on the next line.
    self->timers["card_sound_delay"] = engine::engine().timers().after(150, [] { play("cash_card_throw"); });
    self->transitions["card"] = tween_to(c, {{"x", end.x}, {"y", end.y}}, 300, "outBounce", [weak, wg] {
      auto self = weak.lock();
      auto c = wg.lock();
      if (self && c && !c->is_removed()) self->lay_touchable(c);
    });
  });
}

void PaymentGame::lay_touchable(const std::shared_ptr<engine::DisplayObject>& piece) {
  std::weak_ptr<PaymentGame> weak = std::static_pointer_cast<PaymentGame>(shared());
  std::weak_ptr<engine::DisplayObject> wp = piece;
  // The piece owns this listener, so a strong pointer to the piece inside it would be a cycle that
  // keeps it alive.
  piece->add_touch_listener([weak, wp](const engine::TouchEvent& e) {
    auto self = weak.lock();
    auto p = wp.lock();
    return self && p && self->payment_touch(p, e);
  });
}

bool PaymentGame::payment_touch(const std::shared_ptr<engine::DisplayObject>& piece,
                                const engine::TouchEvent& e) {
  cancel_transition("grab");
  if (e.phase == engine::TouchPhase::Began) {
    // One drag_ serves all pieces, so a press on a second piece is refused while the first is
    // held.
    if (!enabled || drag_.active()) return false;
    if (!drag_.touch(*piece, e, true)) return false;
    held_ = engine::Handle<engine::DisplayObject>(piece);
    cancel_hint(*piece);
    if (auto front = layer("front")) piece->move_to(*front);
    const auto at = piece->parent() ? piece->parent()->local_to_content(piece->x(), piece->y())
                                    : engine::Vec2{piece->x(), piece->y()};
    // Measured on screen after the change of layer. A finger at 250 on a piece at 246 gives 4, and
    // moving to 300 puts the piece at 296. Across, the piece keeps its grip; in height it is aimed
    // 35 above the finger.
    offset_x_ = e.x - at.x;
    const auto to = to_local(piece->parent(), {e.x - offset_x_, e.y - 35});
    transitions["grab"] = tween_to(piece, {{"x", to.x}, {"y", to.y}}, 50);
    hint_timer(false);
    return true;
  }
  // Moves and releases come this far, and those of a piece other than the held one are left
  // unclaimed.
  if (held_.get() != piece) return false;
  if (e.phase == engine::TouchPhase::Moved) {
    if (!drag_.touch(*piece, e, true)) return false;
    const engine::Vec2 want{e.x - offset_x_, e.y - 35};
    const auto cur = piece->parent() ? piece->parent()->local_to_content(piece->x(), piece->y())
                                     : engine::Vec2{piece->x(), piece->y()};
    const double w = piece->content_width(), h = piece->content_height();
    const Edges s = edges();
    engine::Vec2 next = cur;
    if (want.x > s.left + w / 2 && want.x < s.right - w / 2) next.x = want.x;
    if (want.y > s.top + h / 2 + 50 && want.y < s.bottom - h / 2) next.y = want.y;
    const auto local = to_local(piece->parent(), next);
    piece->set_position(local.x, local.y);
    return true;
  }
  // Released or cancelled, enabled or not: every piece goes to its place and is moved once.
  if (!drag_.touch(*piece, e, true)) return false;
  held_.reset();
  // The listeners go before the piece flies off, so it cannot be caught on its way and sent to a
  // second place.
  piece->clear_touch_listeners();
  to_target(piece);
  return true;
}

// No drop zone is tested: wherever the piece was let go, it glides to the reader or to its place
// in the drawer. That place is in the register's space, so it is converted through the screen to
// the piece's present parent.
void PaymentGame::to_target(const std::shared_ptr<engine::DisplayObject>& piece) {
  auto reg = cash_register();
  const std::string key = piece->data.value("idx", std::string());
  const std::string kind = piece->data.value("kind", std::string());
  const bool is_card = kind == "card";
  DrawerPlace place{kReaderX, kReaderY, 0};
  if (!is_card && reg) place = reg->place_in_drawer(piece->data.value("money_id", 1) - 1);
  const auto screen = reg ? reg->local_to_content(place.x, place.y) : engine::Vec2{place.x, place.y};
  const auto to = to_local(piece->parent(), screen);
  std::weak_ptr<PaymentGame> weak = std::static_pointer_cast<PaymentGame>(shared());
  const std::string name = "collect_" + key;
  cancel_transition(name);
  transitions[name] = tween_to(piece, {{"x", to.x}, {"y", to.y}, {"rotation", place.rotation}}, 200,
                               "outSine", [weak, kind, is_card] {
                                 if (is_card) {
                                   play("cash_card_pay");
                                   if (auto self = weak.lock()) self->card_go_in();
                                 } else {
                                   play(kind == "coin" ? "cash_coins_collect" : "cash_money_collect");
                                 }
                               });
  cancel_timer(name);
  // The target is in the space of the piece's parent, which fits the burst because payment_touch
  // has moved the piece to the front layer. The card's burst comes 1000 ms after the release,
  // while the card rests in the reader.
  timers[name] = engine::engine().timers().after(is_card ? 1000 : 50, [weak, to] {
    auto self = weak.lock();
    if (self) star_burst(self->layer("front"), to.x, to.y);
  });
  if (is_card) return;  // the hint stays off while the card is in the reader
  // Cash counts at the release, not on arrival: the last piece completes the game while its 200 ms
  // glide has just begun.
  std::erase(money, key);
  if (money.empty())
    game_completed(true);
  else
    hint_timer(true);
}

void PaymentGame::card_go_in() {
  auto c = card.get();
  auto reg = cash_register();
  if (!c) return;
  if (auto i = item("card")) i->set_visible(true);
  if (auto i = item("card_side")) i->set_visible(false);
  const auto reader = to_local(c->parent(), reg ? reg->local_to_content(kReaderX, kReaderY)
                                                : engine::Vec2{kReaderX, kReaderY});
  std::weak_ptr<PaymentGame> weak = std::static_pointer_cast<PaymentGame>(shared());
  std::weak_ptr<engine::Group> wc = c;
  cancel_transition("collect_card");
  // Counted from the release, the card reaches the reader after 200 ms, sinks in for 500, waits
  // for 1000 and comes out for 500, so return_to_character starts at about 2200 ms.
  transitions["collect_card"] =
      tween_to(c, {{"y", reader.y - 4.5}, {"yScale", 0.1}}, 500, "outSine", [weak, wc, reader] {
        auto self = weak.lock();
        auto c = wc.lock();
        if (!self || !c || c->is_removed()) return;
        self->transitions["collect_card"] =
            tween_after(c, 1000, {{"y", reader.y}, {"yScale", 1}}, 500, "outSine", [weak] {
              auto self = weak.lock();
              if (!self) return;
              if (auto i = self->item("card")) i->set_visible(false);
              if (auto i = self->item("card_side")) i->set_visible(true);
              self->return_to_character();
            });
      });
}

void PaymentGame::return_to_character() {
  auto c = card.get();
  if (!c) return;
  // Runs as the card leaves the reader, 400 ms before the game is completed, and may be unset.
  if (on_pay) on_pay();
  const Edges s = edges();
  std::weak_ptr<PaymentGame> weak = std::static_pointer_cast<PaymentGame>(shared());
  std::weak_ptr<engine::Group> wc = c;
  cancel_transition("card");
  const auto mid = to_local(c->parent(), {272.5, s.bottom - 191});
  transitions["card"] = tween_to(c, {{"x", mid.x}, {"y", mid.y}}, 200, "outSine", [weak, wc] {
    auto self = weak.lock();
    auto c = wc.lock();
    auto character = self ? self->layer("character") : nullptr;
    if (!c || c->is_removed() || !character) return;
    c->move_to(*character);
    // The middle point was computed for the old parent, so after the change of layer the home
    // point is worked out in the shopper's layer.
    const auto home = to_local(character.get(), {kFromX, kFromY});
    self->transitions["card"] = tween_to(c, {{"x", home.x}, {"y", home.y}}, 200, "outSine", [weak] {
      // A card payment completes the game here, at the end of the flight, so cancelling the card
      // tween on its way home would also keep the game from ending.
      if (auto self = weak.lock()) self->game_completed(true);
    });
  });
}

}  // namespace minigames::cashier
