// The cashier minigame's game object: the counter scene with the shopper, the order of play from
// the greeting through the scans and the receipt to the payment, the choice between card and
// cash, and the hints.
#include "minigames/minigame_cashier.h"

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/display/display.h"
#include "runtime/globals.h"
#include "runtime/lib_particles.h"
#include "runtime/ui_effects.h"
#include "runtime/utils.h"

namespace minigames::cashier {

namespace {

namespace ls = hub::lib_shoppers;

int64_t random(int64_t lo, int64_t hi) { return engine::engine().random().range(lo, hi); }

// An outfit index of the entry outfit, when it is a whole number.
std::optional<int> outfit_index(const json& skin, const char* part) {
  // A missing part, a fraction such as 1.5 or a text all give no index; only a JSON integer is
  // taken.
  if (!skin.is_object()) return std::nullopt;
  auto it = skin.find(part);
  if (it == skin.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<int>();
}

// Cancelling alone would leave the target at whatever size the bounce had reached, so the scale is
// put back to 1 as well.
void cancel_bounce(const std::shared_ptr<engine::DisplayObject>& target) {
  if (!target) return;
  if (target->transition) engine::engine().tweens().cancel(target->transition);
  target->transition = {};
  target->set_scale(1, 1);
}

}  // namespace

// Picks card or cash so that the same one never comes three times in a row. last holds the latest
// choices, oldest first, and is updated here. With two equal entries the other kind is forced:
// card, card gives cash and leaves card, cash. With two different entries, or none, the toss
// decides.
int payment_choice(std::vector<int>& last, int toss, int roll) {
  int choice = toss;
  if (last.size() >= 2) {
    if (last[0] == last[1]) choice = last[0] == kCard ? kCash : kCard;
  } else if (last.size() == 1) {
    const int other = last[0] == kCard ? kCash : kCard;
    // With one entry, rolls 1 to 79 switch to the other kind and 80 to 100 repeat it.
    choice = roll < 80 ? other : last[0];
  }
  // The new choice is added first and the oldest dropped after, so two entries remain for the next
  // call.
  last.push_back(choice);
  while (last.size() >= 3) last.erase(last.begin());
  return choice;
}

std::shared_ptr<Belt> CashierGame::belt() const { return std::dynamic_pointer_cast<Belt>(item("belt")); }
std::shared_ptr<Scanner> CashierGame::scanner() const {
  return std::dynamic_pointer_cast<Scanner>(item("scanner"));
}
std::shared_ptr<ls::Character> CashierGame::shopper() const {
  return std::dynamic_pointer_cast<ls::Character>(item("shopper"));
}

// Does nothing when there is no shopper, so timers and callbacks can call it without checking.
void CashierGame::animate(const std::string& action) {
  if (auto s = shopper()) s->play_animation(action);
}

// ---- set-up ------------------------------------------------------------------------------------

void CashierGame::create() {
  finished_text = "CASHIER MINIGAME FINISHED";
  // The layers named here are the parents of everything built below, so the frame comes first.
  create_frame({"back", "character", "middle", "scanner", "front"});
  const Edges s = edges();
  auto back = layer("back");
  std::weak_ptr<CashierGame> weak = std::static_pointer_cast<CashierGame>(shared());

  items["bg"] = image_from_def(
      {{"image", "bg_cashier.png"}, {"width", 704}, {"height", 231}, {"x", 240}, {"y", -20},
       {"anchor_y", 0}},
      back.get());

  ls::CharacterParams cp;
  const auto id = params.find("character_id");
  // A whole-number character_id from the parameters fixes the shopper; without one, a random id
  // from 1 to 10 is drawn.
  cp.id = id != params.end() && id->is_number_integer() ? id->get<int>()
                                                        : static_cast<int>(random(1, 10));
  cp.start_view = "front";
  const json skin = params.value("character_skin", json());
  cp.skin.eyes = outfit_index(skin, "eyes");
  cp.skin.top = outfit_index(skin, "top");
  cp.skin.bottom = outfit_index(skin, "bottom");
  cp.x = 230;
  cp.y = s.bottom - 40;
  cp.group = back.get();
  auto shopper = ls::new_character(cp);
  items["shopper"] = shopper;
  // Records the outfit the shopper really got, with 1 for a part left unset. If the shopper
  // reports none, the requested skin is kept, or null when it was not an object.
  if (shopper->skin_params) {
    const auto& o = *shopper->skin_params;
    character_skin = {{"eyes", o.eyes.value_or(1)}, {"top", o.top.value_or(1)},
                      {"bottom", o.bottom.value_or(1)}};
  } else {
    character_skin = skin.is_object() ? skin : json();
  }
  timers["wave"] = engine::engine().timers().after(500, [weak] {
    if (auto self = weak.lock()) self->animate("wave");
  });

  BeltParams bp;
  bp.x = 240;
  bp.y = s.bottom - 68;
  bp.group = layer("middle").get();
  bp.scanned_callback = [weak] {
    if (auto self = weak.lock()) self->scanned_callback();
  };
  auto b = new_belt(bp);
  items["belt"] = b;
  b->load_items(static_cast<int>(random(5, 7)));

  RegisterParams rp;
  rp.x = 240;
  rp.y = s.bottom;
  rp.group = layer("front").get();
  rp.receipt_drop_layer = back;
  rp.bill_callback = [weak] {
    if (auto self = weak.lock()) self->bill_callback();
  };
  rp.bill_began_callback = [weak](const engine::TouchEvent& e) {
    if (auto self = weak.lock()) self->bill_began_callback(e);
  };
  items["register"] = new_register(rp);

  ScannerParams sp;
  sp.x = s.right - 60 - runtime::utils::get_safe_offset();
  sp.y = s.bottom - 160;
  sp.group = layer("scanner").get();
  // The answer is scan_finished, and the same true is given when the game has already gone.
  sp.began_callback = [weak](const engine::TouchEvent& e) {
    auto self = weak.lock();
    return self ? self->began_callback(e) : true;
  };
  // The scan rule is tested on every move of the scanner, so an item can be scanned in the middle
  // of a drag.
  sp.moved_callback = [weak](const engine::TouchEvent&) {
    auto self = weak.lock();
    if (!self) return;
    auto b = self->belt();
    auto sc = self->scanner();
    if (b && sc) scan_rule(*b, *sc);
  };
  sp.ended_callback = [weak](const engine::TouchEvent& e) {
    if (auto self = weak.lock()) self->ended_callback(e);
  };
  sp.scan_callback = [weak] {
    if (auto self = weak.lock()) self->scan_callback();
  };
  sp.on_scan_callback = [weak] {
    auto self = weak.lock();
    if (auto r = self ? self->cash_register() : nullptr) r->flash_light();
  };
  items["scanner"] = new_scanner(sp);

  on_pay = [weak] {
    if (auto self = weak.lock()) self->animate("pay");
  };
  total_price = 0;
  hint_timer(true);
}

// ---- order of play -----------------------------------------------------------------------------

void CashierGame::cancel_scan_hints() {
  cancel_bounce(scanner());
  if (auto b = belt()) cancel_bounce(b->get_active_item());
}

bool CashierGame::began_callback(const engine::TouchEvent&) {
  // While items remain, hints pause during the drag and ended_callback turns them on again; once
  // scanning is finished they stay on.
  hint_timer(scan_finished);
  cancel_scan_hints();
  return scan_finished;
}

void CashierGame::ended_callback(const engine::TouchEvent&) { hint_timer(true); }

void CashierGame::scan_callback() {
  auto b = belt();
  if (!b) return;
  // The price is added while the item is still the active one, before collect_item takes it. An
  // item without data adds nothing but is collected all the same.
  if (auto a = b->get_active_item(); a && a->data) total_price += price_units(*a->data);
  if (auto r = cash_register()) r->update(total_price);
  b->collect_item();
}

// The turn from scanning to paying: from here on began_callback answers true and hint points at
// the receipt, card or money instead of the scanner.
void CashierGame::scanned_callback() {
  scan_finished = true;
  if (auto r = cash_register()) r->print_bill();
  if (auto s = shopper()) s->start_random_behaviour(false);
  animate("yes");
}

void CashierGame::bill_began_callback(const engine::TouchEvent&) { hint_timer(false); }

void CashierGame::bill_callback() {
  animate("pay");
  // A reference into the globals, so payment_choice updates a history that outlasts this game
  // object.
  auto& last = runtime::globals().last_cashier_options;
  const int toss = static_cast<int>(random(1, 2));
  // The roll counts only with exactly one earlier choice; otherwise a fixed 100 is passed and
  // ignored.
  const int roll = last.size() == 1 ? static_cast<int>(random(1, 100)) : 100;
  const int choice = payment_choice(last, toss, roll);
  runtime::utils::debug_line(tag, "PAYING OPTION " + std::to_string(choice));
  if (choice == kCard)
    prepare_card();
  else
    prepare_money();
  hint_timer(true);
}

// ---- hints -------------------------------------------------------------------------------------

void CashierGame::hint() {
  namespace fx = runtime::ui_effects;
  if (!scan_finished) {
    std::weak_ptr<CashierGame> weak = std::static_pointer_cast<CashierGame>(shared());
    // The item's bounce starts when the scanner's ends. The item is looked up only then, as it may
    // have been scanned or replaced in the meantime.
    fx::hint_bounce(scanner(), 1, [weak] {
      auto self = weak.lock();
      auto b = self ? self->belt() : nullptr;
      auto a = b ? b->get_active_item() : nullptr;
      if (a && !a->scanned) fx::hint_bounce(a, 1, nullptr, 0.5);
    });
    return;
  }
  std::shared_ptr<engine::DisplayObject> target;
  // The furthest stage wins: a card first, then the last entry of money, then the receipt if it
  // may be hinted.
  if (auto c = card.get())
    target = c;
  else if (!money.empty())
    target = item(money.back());
  else if (auto r = cash_register(); r && r->receipt() && r->receipt()->hintable)
    target = r->receipt();
  // Without a target the hint is dropped and not counted towards the wave.
  if (!target) return;
  fx::hint_bounce(target, 1);
  // Every second hint that had a target also makes the shopper wave, after which the count starts
  // again from 0.
  if (++wave_cnt >= 2) {
    animate("wave");
    wave_cnt = 0;
  }
}

// ---- end ---------------------------------------------------------------------------------------

void CashierGame::game_completed(bool done) {
  // Read before the base call, which may change it, so that the shopper is told only at the first
  // completion.
  const bool first = !completed();
  PaymentGame::game_completed(done);
  if (!first) return;
  if (auto s = shopper()) s->start_random_behaviour(false);
}

void CashierGame::on_destroy() {
  runtime::lib_particles::Options o;
  // Asks the particle library to remove its stars, which are not among this game's own items,
  // before the base class tears down the rest.
  o.destroy = true;
  runtime::lib_particles::stars(o);
  PaymentGame::on_destroy();
}

void complete_def(shell::MinigameSceneDef& def) {
  def.new_game = [](engine::Group* view, const json& params) {
    return shell::new_minigame<CashierGame>(view, "minigame_cashier", params);
  };
}

}  // namespace minigames::cashier
