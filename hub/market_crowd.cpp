// The shopper crowd: making shoppers, each shopper's next step, the walk in through the entrance
// door to a trolley or a basket, and the walk out through the exit door.
#include "hub/market_crowd.h"

#include <algorithm>
#include <array>

#include "engine/core/engine.h"
#include "hub/market.h"
#include "hub/market_items.h"
#include "runtime/utils.h"

namespace hub {

namespace sg = scene_game;
using lib_shoppers::Character;
using ShopperPtr = std::shared_ptr<Character>;

namespace {

// Shoppers from the street stop here and ask for the entrance door to open.
constexpr double kEntranceX = 1992;
// Where a shopper taking a basket stops; also the fallback stop for a trolley when the first
// entrance trolley cannot be found.
constexpr double kBasketStackX = 1760;
// A shopper taking a trolley stops this far left of the entrance stack's first trolley.
constexpr double kTrolleyGap = 40;
// Shoppers stop this far right of the exit door before it opens for them.
constexpr double kExitStop = 312;
// The small side step through a doorway.
constexpr double kDoorStep = 5;
constexpr double kStreetScale = 0.9;
constexpr double kDoorCloseMs = 500;
constexpr double kTakeCarryMs = 500;
constexpr double kFirstAskMs = 1000;

void debug(const std::string& text) { runtime::utils::debug_line(sg::kTag, text); }

// Callers count on both ends being possible: draw(1, 100) <= 50 is an even chance, and draw(0,
// size - 1) picks an index.
int draw(int lo, int hi) { return static_cast<int>(engine::engine().random().range(lo, hi)); }

// The cast is unchecked, so pass only weak pointers that came from a Market. The result is empty
// once the world is gone.
std::shared_ptr<Market> lock(const std::weak_ptr<runtime::GameObject>& w) {
  return std::static_pointer_cast<Market>(w.lock());
}

// True once the world or the shopper is being torn down: a pending walk then stops.
bool tearing_down(const Market& world, const ShopperPtr& shopper) {
  return world.destroying || world.is_destroyed() || !shopper || shopper->is_destroyed();
}

// Arms the shopper's one pending step.
void arm_next(Market& world, const ShopperPtr& shopper, double delay) {
  shopper->cancel_timer("next_action");
  std::weak_ptr<runtime::GameObject> ww = world.weak();
  std::weak_ptr<runtime::GameObject> ws = shopper->weak();
  shopper->timers["next_action"] = engine::engine().timers().after(delay, [ww, ws] {
    auto s = std::static_pointer_cast<Character>(ws.lock());
    auto w = lock(ww);
    if (!s || s->is_destroyed()) return;
    // Erased before the step runs, because next_action may arm a new timer under the same key;
    // erasing afterwards would drop the new handle and leave that timer beyond the reach of
    // cancel_timer.
    s->timers.erase("next_action");
    if (w && !w->is_destroyed()) w->next_action(s);
  });
}

// The shared closing timer of a door: after 500 ms the door's touch comes back and it closes.
void arm_door_close(Market& world, const char* timer, const char* door_name) {
  // Each shopper who passes restarts the wait, so the door closes 500 ms after the last one. The
  // callback keeps both names as bare pointers, so they must be string literals or otherwise
  // outlive the timer.
  world.cancel_timer(timer);
  std::weak_ptr<runtime::GameObject> ww = world.weak();
  world.timers[timer] = engine::engine().timers().after(kDoorCloseMs, [ww, timer, door_name] {
    auto w = lock(ww);
    if (!w || w->is_destroyed()) return;
    w->timers.erase(timer);
    if (auto door = w->door(door_name)) {
      door->enable(true);
      door->open(false);
    }
  });
}

// One step down each time a shopper is kept waiting: happy, normal, sad, impatient. Impatient is
// the floor and maps to itself.
const char* lower_mood(const std::string& mood) {
  if (mood == "happy") return "normal";
  if (mood == "normal") return "sad";
  return "impatient";
}

// The stack's answer to a shopper taking a carry from it.
void take_from_stack(Market& world, const std::string& carry) {
  if (carry == "trolley")
    world.trolley_animation("entrance");
  else
    world.basket_animation(0.25);
}

void enter_store(Market& world, const ShopperPtr& shopper);
void leave_store(Market& world, const ShopperPtr& shopper);

// The callbacks are built last step first, since each captures the one that follows it. They run
// as: walk to the door, door opens (on_open), step through (through_door), reach the stack
// (at_carry), then the first ordinary step. Each one locks weak pointers again, because the world
// or the shopper may go away during a walk.
void enter_store(Market& world, const ShopperPtr& shopper) {
  debug("enter store " + (shopper ? shopper->name : std::string()));
  if (tearing_down(world, shopper)) {
    debug("destroying, cancelling");
    return;
  }
  const std::string carry = draw(1, 100) <= 50 ? "basket" : "trolley";
  // The side step already heads for the chosen stack: 1992 - 5 = 1987 for a basket, 1992 + 5 =
  // 1997 for a trolley.
  const double step = carry == "basket" ? -kDoorStep : kDoorStep;
  std::weak_ptr<runtime::GameObject> ww = world.weak();
  std::weak_ptr<runtime::GameObject> ws = shopper->weak();

  auto at_carry = [ww, ws, carry] {
    auto w = lock(ww);
    auto s = std::static_pointer_cast<Character>(ws.lock());
    if (!w || tearing_down(*w, s)) return;
    take_from_stack(*w, carry);
    s->set_basket(carry);
    // Until now the state was "entering", which next_action answers with enter_store; "idle" lets
    // the next step choose a destination instead.
    s->state = "idle";
    s->set_view("side");
    arm_next(*w, s, kTakeCarryMs);
  };
  auto through_door = [ww, ws, at_carry, carry] {
    auto w = lock(ww);
    auto s = std::static_pointer_cast<Character>(ws.lock());
    if (!w || tearing_down(*w, s)) return;
    arm_door_close(*w, "close_entrance", "door_entrance");
    double x = kBasketStackX;
    if (carry == "trolley")
      if (auto first = w->item("trolley_entrance_1")) x = first->x() - kTrolleyGap;
    s->walk_to(x, "side", std::nullopt, at_carry);
  };
  auto on_open = [ww, ws, step, through_door] {
    auto w = lock(ww);
    auto s = std::static_pointer_cast<Character>(ws.lock());
    if (!w || tearing_down(*w, s)) return;
    const int lane = draw(1, 3);
    // The change from the street to a shopping lane comes before the walk, whose target y of 0 and
    // scale of 1 are meant in the new lane.
    if (auto l = w->layer("shopping_lane_" + std::to_string(lane))) s->move_to(*l);
    s->crowd.lane = lane;
    // Cancelled a second time because another shopper may have passed and armed the closing while
    // this one waited for the slide.
    w->cancel_timer("close_entrance");
    s->walk_to(s->x() + step, "front", std::nullopt, through_door, 0.0, 1.0);
  };
  // Runs when a later call replaces the door's slide. The whole entry starts again, with a fresh
  // draw of basket or trolley.
  auto on_cancel = [ww, ws] {
    auto w = lock(ww);
    auto s = std::static_pointer_cast<Character>(ws.lock());
    if (!w || w->destroying || !s) return;
    debug("try enter again " + s->name);
    enter_store(*w, s);
  };
  shopper->walk_to(kEntranceX, "front", std::nullopt, [ww, ws, on_open, on_cancel] {
    auto w = lock(ww);
    auto s = std::static_pointer_cast<Character>(ws.lock());
    if (!w || tearing_down(*w, s)) return;
    auto door = w->door("door_entrance");
    if (!door) return;
    // Taps are off while a shopper uses the door, so a touch cannot toggle it; arm_door_close
    // turns them on again. The pending close is cancelled before opening, since it would otherwise
    // replace the slide and send the shopper into a retry.
    door->enable(false);
    w->cancel_timer("close_entrance");
    door->open(true, on_open, on_cancel);
  });
}

// Built last step first like enter_store. The order of play is: win or lose animation, walk to the
// exit, door opens, step through, walk along the street, removal from the world.
void leave_store(Market& world, const ShopperPtr& shopper) {
  debug("leave store " + (shopper ? shopper->name : std::string()));
  if (!shopper || shopper->is_destroyed()) return;
  // Set first, because next_action ignores a leaving shopper and the saved crowd leaves it out.
  shopper->state = "leaving";
  shopper->start_random_behaviour(false);
  std::weak_ptr<runtime::GameObject> ww = world.weak();
  std::weak_ptr<runtime::GameObject> ws = shopper->weak();

  auto at_end = [ww, ws] {
    auto w = lock(ww);
    auto s = std::static_pointer_cast<Character>(ws.lock());
    if (!w || tearing_down(*w, s)) return;
    w->remove_shopper(s);
  };
  auto outside = [ww, ws, at_end] {
    auto w = lock(ww);
    auto s = std::static_pointer_cast<Character>(ws.lock());
    if (!w || tearing_down(*w, s)) return;
    // Behind the walls from here on.
    if (auto street = w->layer("outside_lane")) s->move_to(*street);
    arm_door_close(*w, "close_exit", "door_exit");
    s->walk_to(-sg::shopper_margin, "side", std::nullopt, at_end);
  };
  auto on_open = [ww, ws, outside] {
    auto w = lock(ww);
    auto s = std::static_pointer_cast<Character>(ws.lock());
    if (!w || tearing_down(*w, s)) return;
    auto& names = w->shoppers;
    auto it = std::find(names.rbegin(), names.rend(), s->name);
    // The name goes as soon as the door is open, so the place in the crowd is free while the
    // shopper is still walking off. A reverse iterator's base() points one past its element, hence
    // the next(): for the last of three names this gives begin() + 2.
    if (it != names.rend()) names.erase(std::next(it).base());
    w->cancel_timer("close_exit");
    // Up to the street's line, in the shopper's own lane coordinates.
    double y = s->y();
    // With the street at y 700 and the lane at 620, the target is 80 inside the lane, which is the
    // same height on screen. The shopper can then change layers in the next callback without a
    // jump.
    if (auto street = w->layer("outside_lane"))
      if (auto* lane = s->parent()) y = street->y() - lane->y();
    s->walk_to(kExitStop - kDoorStep, "side", std::nullopt, outside, y, kStreetScale);
  };
  auto on_cancel = [ww, ws] {
    auto w = lock(ww);
    auto s = std::static_pointer_cast<Character>(ws.lock());
    if (!w || w->destroying || !s) return;
    debug("try leaving again " + s->name);
    leave_store(*w, s);
  };
  auto to_door = [ww, ws, on_open, on_cancel] {
    auto w = lock(ww);
    auto s = std::static_pointer_cast<Character>(ws.lock());
    if (!w || tearing_down(*w, s)) {
      debug("destroying, cancelling");
      return;
    }
    s->walk_to(kExitStop, "back", std::nullopt, [ww, ws, on_open, on_cancel] {
      auto w = lock(ww);
      auto s = std::static_pointer_cast<Character>(ws.lock());
      if (!w || tearing_down(*w, s)) return;
      auto door = w->door("door_exit");
      if (!door) return;
      door->enable(false);
      w->cancel_timer("close_exit");
      door->open(true, on_open, on_cancel);
    });
  };
  // A view without that action (the back view of a second try) plays nothing and never ends:
  // the shopper then goes on at once.
  if (!shopper->play_animation(shopper->crowd.success ? "win" : "lose", to_door)) to_door();
}

}  // namespace

std::vector<int> shopper_ids() { return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}; }

// Returns the new shopper's name, or nothing when the world is gone or the crowd is full. The
// shopper is stored in items, given its first pending step and touch listener, and then counted in
// shoppers.
std::optional<std::string> Market::spawn_shopper(const ShopperParams& params) {
  if (is_destroyed()) return std::nullopt;
  if (!params.force_spawn && static_cast<int>(shoppers.size()) >= sg::max_shoppers) {
    debug("max shoppers reached: " + std::to_string(shoppers.size()));
    return std::nullopt;
  }
  ++shoppers_cnt;
  const std::string name = "shopper_" + std::to_string(shoppers_cnt);
  auto& ids = opts.visit->free_ids;
  // A refill holds all ten ids, including those of shoppers still present. It also ensures that
  // the random pick below has at least one id to choose from.
  if (ids.empty()) ids = shopper_ids();
  int id = 0;
  if (params.id) {
    id = *params.id;
    // A requested id is used even when the pool no longer holds it; it is only taken out if found.
    auto it = std::find(ids.rbegin(), ids.rend(), id);
    if (it != ids.rend()) ids.erase(std::next(it).base());
  } else {
    const auto i = static_cast<size_t>(draw(0, static_cast<int>(ids.size()) - 1));
    id = ids[i];
    ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(i));
  }

  lib_shoppers::CharacterParams cp;
  cp.id = id;
  cp.mode = "market";
  cp.start_view = "front";
  cp.skin = params.skin;
  cp.direction = params.direction;
  int lane = 0;
  if (params.inside) {
    cp.animation = params.animation;
    if (cp.animation != "basket" && cp.animation != "trolley")
      cp.animation = draw(1, 100) <= 50 ? "basket" : "trolley";
    cp.goods = params.goods;
    cp.goods_id = params.goods_id;
    // A lane outside 1 to 3 counts as absent, so 0 or 4 leads to a draw. It is settled here
    // because it decides the parent group the character is made in.
    lane = params.lane && *params.lane >= 1 && *params.lane <= 3 ? *params.lane : draw(1, 3);
    cp.group = layer("shopping_lane_" + std::to_string(lane)).get();
  } else {
    cp.animation = "none";
    cp.group = layer("outside_lane").get();
  }
  auto shopper = lib_shoppers::new_character(cp);
  shopper->name = name;
  items[name] = shopper;
  double delay = 0;

  if (params.inside) {
    shopper->crowd.lane = lane;
    std::optional<Reservation> r;
    // This claims the slot as "active" at once, so the request counts from the start. If no slot
    // is free, the shopper is placed like an ordinary one below.
    if ((params.minigame && params.state == "waiting") || params.force_minigame)
      r = get_available_minigame("active", params.minigame);
    if (r) {
      shopper->set_x(r->x);
      shopper->crowd.minigame = r->id;
      shopper->state = "waiting";
      shopper->crowd.touch_enabled = true;
      shopper->speak(true);
      delay = kFirstAskMs;
    } else {
      // The argument of value_or is evaluated first, so a random number is drawn even when x is
      // given.
      shopper->set_x(params.x.value_or(draw(static_cast<int>(sg::walk_inset),
                                            static_cast<int>(sg::world_width - sg::walk_inset))));
      if (params.state == "active") {
        // A shopper back from its game becomes "done", so its first step goes to leave_store,
        // where success picks the win or lose animation.
        shopper->state = "done";
        shopper->crowd.success = params.success;
      }
    }
  } else {
    shopper->set_scale(kStreetScale);
    shopper->state = "entering";
    shopper->set_x(params.x.value_or(sg::world_width + sg::shopper_margin));
  }
  // An explicit delay wins even when it is 0: a shopper placed asking then steps at once instead
  // of after 1000 ms.
  arm_next(*this, shopper, params.action_delay.value_or(delay));

  debug("create shopper " + std::to_string(id) + " - " + name);
  std::weak_ptr<GameObject> w = weak();
  shopper->add_touch_listener([w](const engine::TouchEvent& e) {
    auto self = lock(w);
    return self && self->touch(e);
  });
  shoppers.push_back(name);
  return name;
}

// One turn of a shopper's loop. Entering and done shoppers are handed to the door walks; the
// others stay put, or walk to a station to ask, to a station to browse, or to a random spot, tried
// in that order. Arrival arms the next turn.
void Market::next_action(const std::shared_ptr<lib_shoppers::Character>& shopper) {
  if (!shopper || shopper->is_destroyed()) return;
  shopper->cancel_timer("next_action");
  if (shopper->state == "leaving") return;
  if (shopper->state == "entering") {
    enter_store(*this, shopper);
    return;
  }
  if (shopper->state == "done") {
    leave_store(*this, shopper);
    return;
  }
  auto& crowd = shopper->crowd;
  const int asked = count_minigames("active");
  const bool waiting = shopper->state == "waiting";
  // A waiting shopper's own slot is part of the count, so leaving at the minimum would drop below
  // it. With a minimum of 2, it stays at 2 requests and may give up at 3. Staying costs one step
  // of mood and 3 to 5 seconds.
  if ((waiting && asked <= sg::min_requests) || crowd.stay_still) {
    shopper->set_mood(lower_mood(shopper->mood));
    arm_next(*this, shopper, draw(3000, 5000));
    return;
  }

  shopper->set_mood(draw(1, 100) <= 50 ? "normal" : "happy");
  static constexpr std::array<const char*, 3> kViews = {"side", "front", "back"};
  std::string end_view = kViews[static_cast<size_t>(draw(0, 2))];
  // Never true for a shopper who was waiting: the check above already kept it in place at or below
  // the minimum.
  const bool forced = asked < sg::min_requests;
  if (forced) {
    end_view = "front";
    debug("force minigame for " + shopper->name);
  }
  crowd.touch_enabled = false;
  std::optional<int> given_back;
  if (crowd.minigame) {
    // The old slot is freed before a new one is sought, and its id is remembered so that browsing
    // does not pick the same station again.
    slots()[*crowd.minigame] = "available";
    given_back = crowd.minigame;
    crowd.minigame.reset();
  }

  std::optional<double> destination;
  bool asking = false;
  // Without force, asking needs the front view (1 in 3) and an even draw, so it is tried in about
  // 1 turn of 6. A shopper who has just given up waiting does not ask again on this turn.
  if (!waiting && end_view == "front" && (forced || draw(1, 100) <= 50)) {
    // The slot is held as "waiting" during the walk and becomes "active" only on arrival.
    if (auto r = get_available_minigame("waiting")) {
      destination = r->x;
      crowd.minigame = r->id;
      asking = true;
    }
  }
  if (!destination) {
    if (auto r = get_available_minigame("browsing")) {
      // The search has already claimed the slot, so turning it down means setting it back to
      // "available"; the shopper then gets a random spot. An empty given_back equals no id.
      if (r->id == given_back) {
        slots()[r->id] = "available";
      } else {
        destination = r->x;
        crowd.minigame = r->id;
        crowd.browsing = true;
        end_view = draw(1, 100) <= 30 ? "side" : "back";
      }
    }
  }
  if (!destination) {
    destination = draw(static_cast<int>(sg::walk_inset),
                       static_cast<int>(sg::world_width - sg::walk_inset));
    debug("RANDOM DESTINATION");
  }

  shopper->state = "walking";
  std::weak_ptr<GameObject> ww = weak();
  std::weak_ptr<GameObject> ws = shopper->weak();
  shopper->walk_to(*destination, end_view, std::nullopt, [ww, ws, asking] {
    auto w = lock(ww);
    auto s = std::static_pointer_cast<Character>(ws.lock());
    if (!w || tearing_down(*w, s)) return;
    double delay = draw(4000, 6000);
    // The slot is checked again on arrival, since the write to slots() below needs an id.
    if (asking && s->crowd.minigame) {
      s->speak(true);
      s->crowd.touch_enabled = true;
      w->slots()[*s->crowd.minigame] = "active";
      s->state = "waiting";
      delay = sg::request_wait;
    } else if (s->crowd.browsing) {
      // The slot stays claimed while the shopper looks around; its next turn frees it. After a
      // random walk the state remains "walking", which next_action treats like "idle".
      s->crowd.browsing = false;
      s->state = "idle";
    }
    arm_next(*w, s, delay);
  });
}

}  // namespace hub
