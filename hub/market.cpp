// The market world: its make-up, the station slots, the two loops with the street volume, the
// removal of shoppers and the enable switch. Taps are in market_taps.cpp, the visit's start
// and teardown with the shoppers file in market_store.cpp.
#include "hub/market.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/display/display.h"
#include "engine/display/stage.h"
#include "hub/lib_shoppers.h"
#include "hub/market_items.h"
#include "runtime/utils.h"

namespace hub {

namespace sg = scene_game;
namespace sounds = runtime::sounds;

namespace {

constexpr const char* kScreen1 = "images/supermarket_screen_1/";
constexpr const char* kScreen2 = "images/supermarket_screen_2/";
constexpr const char* kScreen3 = "images/supermarket_screen_3/";
constexpr const char* kShadow = "images/shadow.png";
constexpr const char* kTrolley = "images/trolley.png";
// Drawn size is about 86 by 96 units; the shadows use the drawn width, not the image's.
constexpr double kTrolleyW = 246, kTrolleyH = 273, kTrolleyScale = 0.35;
constexpr double kBasketW = 61, kBasketH = 60, kBasketScale = 0.72;
// The y on which the lower edges of both trolley stacks stand and where their shadows are centred.
constexpr double kStackFloor = 143;
// The street volume moves this much a frame toward its target.
constexpr double kVolumeStep = 0.04;

// Both lo and hi can come up, so callers pass size - 1 to pick from a list, and draw(1, 100) <= 50
// is an even chance.
int draw(int lo, int hi) { return static_cast<int>(engine::engine().random().range(lo, hi)); }

// Cuts to three decimals, rounding down: 0.1239 becomes 0.123. traffic_volume needs this to
// compare two volumes with ==.
double cut3(double v) { return std::floor(v * 1000) / 1000; }

ImageDef def(std::string image, double w, double h, double x = 0, double y = 0) {
  ImageDef d;
  d.image = std::move(image);
  d.width = w;
  d.height = h;
  d.x = x;
  d.y = y;
  return d;
}

// An image of the definition inserted into layer (on top, or at index).
std::shared_ptr<engine::Image> put(engine::Group& layer, const ImageDef& d,
                                   std::optional<int> index = std::nullopt) {
  auto img = image_from_def(d);
  // This tests whether an index was given, not its value: index 0 is a real request and puts the
  // image beneath everything else in the layer.
  if (index)
    layer.insert(*index, img);
  else
    layer.insert(img);
  return img;
}

// A shadow centred under a stack of images of drawn width w whose centres run from x0 to x1.
ImageDef stack_shadow(double x0, double x1, double w, double y) {
  // With centres at 0 and 88 and a drawn width of 86, the shadow is 174 wide and centred at 44,
  // reaching the outer edges of both end images.
  return def(kShadow, (x1 - x0) + w, 8, (x0 + x1) / 2, y);
}

}  // namespace

namespace {

// The screen as the thief run sees it: its edges, its front and quick-icon layers, and the
// world as the touch listener of the thief and his icon.
ThiefScreen thief_screen(Market& world) {
  const auto& visit = world.opts.visit;
  ThiefScreen s;
  // Without a visit the edges keep the defaults of ThiefScreen.
  if (visit) {
    const sg::Metrics& m = visit->metrics;
    s.left = m.left;
    s.right = m.right;
    s.top = m.top;
    s.visible_height = m.visible_height;
    s.inset = m.inset;
  }
  std::weak_ptr<sg::Visit> wv = visit;
  // The layer is looked up at each call, so a visit or screen that has gone by then gives nullptr
  // instead of a stale layer.
  s.layer = [wv](const std::string& name) -> std::shared_ptr<engine::Group> {
    auto v = wv.lock();
    auto screen = v ? v->game.lock() : nullptr;
    return screen ? screen->layer(name) : nullptr;
  };
  // The world owns the thief run that receives this screen, so a strong reference in the listener
  // could form a cycle and keep the world alive.
  std::weak_ptr<runtime::GameObject> ww = world.weak();
  s.listen = [ww](const std::shared_ptr<engine::DisplayObject>& target) {
    target->add_touch_listener([ww](const engine::TouchEvent& e) {
      auto self = std::static_pointer_cast<Market>(ww.lock());
      return self && self->touch(e);
    });
  };
  return s;
}

}  // namespace

std::shared_ptr<Market> new_market(const MarketParams& params) {
  auto world = runtime::new_object_of<Market>({}, params.group);
  world->name = "market";
  // The parameters must be in place before create(), which reads the visit from them when it
  // builds the thief's screen.
  world->opts = params;
  world->opts.group = nullptr;
  world->create();
  return world;
}

// The layers come first because the make_ steps look them up by name and insert into them. The
// switch is thrown last because it works through the items made up to then.
void Market::create() {
  for (const auto& l : kMarketLayers) add_layer(l.name)->set_y(l.y);
  make_scenery();
  make_doors();
  make_scoreboard();
  make_bags();
  make_stacks();
  make_station_icons();
  traffic = std::make_unique<Traffic>(*this);
  thief_run = std::make_unique<ThiefRun>(*this, thief_screen(*this));
  // The frame list gets a weak reference, so a registered listener does not keep the world alive.
  std::weak_ptr<GameObject> w = weak();
  frame_listener_ = engine::engine().frames().add(
      [w](const engine::FrameEvent&) {
        if (auto self = std::static_pointer_cast<Market>(w.lock())) self->enterFrame();
      },
      this);
  ambient_sound(true);
  traffic_sound(true);
  enable(true);
}

void Market::make_scenery() {
  auto& outside = *layer("outside_scenery");
  auto& pavement = *layer("pavement");
  auto& walls = *layer("market_walls");
  const std::string s1 = kScreen1;
  // Each end of the shop gets the same outdoor set. 285 is the middle of the first 570-wide screen
  // and 1995 the middle of the fourth, 1710 + 285.
  const struct {
    const char* end;
    double x;
  } ends[] = {{"exit", 285}, {"entrance", 1995}};
  for (const auto& e : ends) {
    const std::string end = e.end;
    items["outside_at_" + end] = put(outside, def(s1 + "bg.png", 570, 226, e.x));
    ImageDef strip = def(s1 + "pavement_bg.png", 570, 21, e.x);
    // Anchored at the bottom, the strip stands on the layer's zero line; the mat's lower edge lies
    // 2 units above it.
    strip.anchor_y = 1;
    items["pavement_at_" + end] = put(pavement, strip);
    ImageDef mat = def(s1 + "pavement.png", 196, 18, e.x - 1, -2);
    mat.anchor_y = 1;
    items["doormat_at_" + end] = put(pavement, mat);
  }
  const struct {
    const char* name;
    std::string image;
    double left;
  } screens[] = {{"scr_1", s1 + "wall.png", 0},
                 {"scr_2", std::string(kScreen2) + "bg.png", 570},
                 {"scr_3", std::string(kScreen3) + "bg.png", 1140},
                 {"scr_4", s1 + "wall.png", 1710}};
  for (const auto& s : screens) {
    ImageDef d = def(s.image, 570, 360, s.left);
    // Anchored on the left, the four walls join without a gap at 0, 570, 1140 and 1710, and end at
    // 2280.
    d.anchor_x = 0;
    items[s.name] = put(walls, d);
  }
  // -180 is the top edge of the 360-high walls. Inserted after them, the lights are drawn over
  // them.
  ImageDef lights = def(s1 + "bg_line_top.png", sg::world_width, 51, 0, -180);
  lights.anchor_x = lights.anchor_y = 0;
  items["over_lights"] = put(walls, lights);
}

void Market::make_doors() {
  auto walls = layer("market_walls");
  const std::pair<const char*, double> doors[] = {{"door_exit", 282}, {"door_entrance", 1992}};
  for (const auto& [name, x] : doors) {
    auto door = new_door({x, 32, walls.get()});
    door->name = name;
    door->enable(true);
    // The map holds only weak references, as the lock() in remove_shopper shows; the layer keeps
    // the door alive.
    items[name] = door;
  }
}

void Market::make_scoreboard() {
  auto board = new_scoreboard({480, 155, layer("market_items").get()});
  board->name = "scoreboard";
  tappable(board, "scoreboard");
  items["scoreboard"] = board;
}

void Market::make_bags() {
  ImageDef d = def(std::string(kScreen2) + "bags.png", 53, 62, 654, 63);
  // They hang from the hook at the image's pixel (33, 3).
  d.anchor_x = 33.0 / 53;
  // Rotation turns about the anchor, so swing_bags pivots on the hook, and (654, 63) is where the
  // hook is. The .0 matters: 3 / 62 in integers would be 0.
  d.anchor_y = 3.0 / 62;
  auto bags = put(*layer("market_items"), d);
  bags->name = "bags";
  items["bags"] = bags;
  std::weak_ptr<GameObject> w = weak();
  // Also while the world is disabled, and never claimed: a drag may start on the bags.
  bags->add_touch_listener([w](const engine::TouchEvent& e) {
    auto self = std::static_pointer_cast<Market>(w.lock());
    if (self && e.phase == engine::TouchPhase::Began) self->swing_bags();
    return false;
  });
}

void Market::swing_bags() {
  auto bags = item("bags");
  // A tap during a swing is ignored; the handle counts as active until the chain's last step
  // clears it.
  if (!bags || bags->transition.active()) return;
  if (auto* s = sounds::module()) s->play_sound("shop_bag_move");
  struct Step {
    double rotation, time;
    const char* easing;
  };
  // After the first two swings each is half the one before, ending at rest. The whole run takes
  // 1687.5 ms.
  static constexpr Step kSwing[] = {{15, 250, "outSine"},
                                    {-15, 500, "inOutSine"},
                                    {7.5, 375, "inOutSine"},
                                    {-3.75, 375, "inOutSine"},
                                    {0, 187.5, "inOutSine"}};
  std::weak_ptr<engine::DisplayObject> wb = bags;
  // Each step starts the next by calling this same function. Its own capture is weak because a
  // strong one would be a cycle that is never freed; once swing_bags returns, only the pending
  // tween's callback holds it.
  auto run = std::make_shared<std::function<void(size_t)>>();
  *run = [wb, run_weak = std::weak_ptr<std::function<void(size_t)>>(run)](size_t i) {
    auto b = wb.lock();
    if (!b) return;
    // Index 5 is past the last step: clearing the handle lets the next tap start a new swing.
    if (i == std::size(kSwing)) {
      b->transition = {};
      return;
    }
    engine::TweenParams p;
    p.props = {{"rotation", kSwing[i].rotation}};
    p.time = kSwing[i].time;
    p.easing = kSwing[i].easing;
    // The chain holds itself alive through its own tweens.
    p.on_complete = [run = run_weak.lock(), i] {
      if (run) (*run)(i + 1);
    };
    b->transition = engine::engine().tweens().to(b, p);
  };
  (*run)(0);
}

void Market::make_stacks() {
  auto& shop = *layer("market_items");
  const double trolley_w = kTrolleyW * kTrolleyScale;
  auto trolley = [](double x, double scale_x) {
    ImageDef d = def(kTrolley, kTrolleyW, kTrolleyH, x, kStackFloor);
    d.anchor_y = 1;
    // The horizontal scale is separate so that the entrance stack can pass a negative one and be
    // mirrored.
    d.scale_x = scale_x;
    d.scale_y = kTrolleyScale;
    return d;
  };
  // The exit stack lies beneath the board and the bags, trolley 1 frontmost.
  double first = 0, last = 0;
  for (int i = 1; i <= 5; ++i) {
    // Trolley 1 stands at -10 and trolley 5 at 78, each shifted by up to 3 units either way so the
    // stack looks uneven.
    const double x = -10 + 22 * (i - 1) + draw(-3, 3);
    if (i == 1) first = x;
    last = x;
    // Index 0 puts each new trolley beneath those already there, which leaves trolley 1 in front.
    auto t = put(shop, trolley(x, kTrolleyScale), 0);
    const std::string name = "trolley_exit_" + std::to_string(i);
    t->name = name;
    tappable(t, "trolley_exit");
    items[name] = t;
  }
  // Inserted last at index 0, the shadow lies beneath all five. It uses the drawn positions, so it
  // fits the shifted stack.
  items["trolley_exit_shadow"] = put(shop, stack_shadow(first, last, trolley_w, kStackFloor), 0);

  // The entrance stack, mirrored, trolley 3 frontmost, its shadow beneath it.
  const int below = static_cast<int>(shop.num_children());
  for (int i = 1; i <= 3; ++i) {
    const double x = 2160 + 22 * (i - 1) + draw(-3, 3);
    if (i == 1) first = x;
    last = x;
    auto t = put(shop, trolley(x, -kTrolleyScale));
    const std::string name = "trolley_entrance_" + std::to_string(i);
    t->name = name;
    tappable(t, "trolley_entrance");
    items[name] = t;
  }
  items["trolley_entrance_shadow"] =
      put(shop, stack_shadow(first, last, trolley_w, kStackFloor), below);

  // The baskets stand inside each other: from the bottom back 5, back 4, front 5, back 3, ...
  ImageDef shadow = def(kShadow, kBasketW * kBasketScale, 8, 1760, 140);
  items["basket_entrance_shadow"] = put(shop, shadow);
  auto half = [&](int i, bool front) {
    const std::string file = std::string(lib_shoppers::kAttachmentFolder) +
                             (front ? "basket_01.png" : "basket_02.png");
    // Each basket stands 10 units above the one before it: number 1 at 141, number 5 at 101.
    ImageDef d = def(file, kBasketW, kBasketH, 1760, 141 - 10 * (i - 1));
    d.anchor_y = 1;
    d.scale = kBasketScale;
    auto img = put(shop, d);
    const std::string name = "basket_entrance_" + std::to_string(i) + (front ? "" : "_back");
    img->name = name;
    // Only the front halves listen for taps; the backs are just drawn.
    if (front) tappable(img, "basket_entrance");
    items[name] = img;
  };
  // A basket's front is drawn after the back of the basket below it and before that one's front,
  // so it looks sunk into it. Changing this order breaks the nesting.
  half(5, false);
  for (int i = 4; i >= 1; --i) {
    half(i, false);
    half(i + 1, true);
  }
  half(1, true);
}

void Market::make_station_icons() {
  auto walls = layer("market_walls");
  for (int s = 1; s <= static_cast<int>(sg::stations_def().size()); ++s) {
    const sg::StationDef& row = *sg::station(s);
    if (!row.in_store) continue;
    for (size_t i = 0; i < row.icons.size(); ++i) {
      const sg::StationIcon& icon = row.icons[i];
      // Both numbers count from 1: the second icon of station 3 would be minigame_icon_3_2.
      const std::string name = "minigame_icon_" + std::to_string(s) + "_" + std::to_string(i + 1);
      auto g = add_group(name, "market_walls");
      g->name = name;
      g->set_position(icon.x, sg::kIconY);
      items[name] = put(*g, def(row.folder + icon.image, sg::kIconWidth, sg::kIconHeight));
      auto active =
          put(*g, def(row.folder + icon.image_active, sg::kIconWidth, sg::kIconHeight));
      // The lit twin fades in when the icon is tapped.
      active->set_alpha(0);
      items[name + "_active"] = active;
      // The group carries the station number and the listener, so a tap on either twin counts as a
      // tap on that station's icon.
      g->data["minigame"] = s;
      tappable(g, "icon");
    }
  }
}

void Market::tappable(const std::shared_ptr<engine::DisplayObject>& obj, const char* kind) {
  // The listener passes on only the event, so what was tapped has to be recorded on the object
  // itself.
  obj->data["kind"] = kind;
  obj->data["touch_enabled"] = true;
  std::weak_ptr<GameObject> w = weak();
  obj->add_touch_listener([w](const engine::TouchEvent& e) {
    auto self = std::static_pointer_cast<Market>(w.lock());
    // The touch is claimed only when the world still exists and touch() claims it.
    return self && self->touch(e);
  });
}

// ---- sounds ------------------------------------------------------------------------------------

namespace {
// Starts a looping catalogue sound and holds its play; nothing while sound is off or no
// channel is free.
sounds::Play start_loop(const char* name, std::optional<double> volume) {
  auto* s = sounds::module();
  if (!s) return {};
  auto ch = s->play_sound(name, volume, -1);
  // Channels count from 1, so zero or no value means that nothing started, and the empty play
  // tells the callers so.
  if (!ch || *ch <= 0) return {};
  return sounds::audio().current(*ch);
}
}  // namespace

void Market::ambient_sound(bool on) {
  if (on) {
    // Switching on twice does not stack two loops; if the earlier play has ended, a new one
    // starts.
    if (!sounds::play_is_current(ambient_play)) ambient_play = start_loop("amb_store", {});
    return;
  }
  sounds::stop_play(ambient_play);
  ambient_play = {};
}

void Market::traffic_sound(bool on) {
  if (on) {
    // The street loop starts silent, and traffic_volume raises it once an open door is near
    // enough.
    if (!sounds::play_is_current(traffic_play)) traffic_play = start_loop("amb_street_loop", 0.0);
    return;
  }
  sounds::stop_play(traffic_play);
  traffic_play = {};
}

void Market::enterFrame() { traffic_volume(); }

void Market::traffic_volume() {
  if (!sounds::play_is_current(traffic_play)) return;
  auto& audio = sounds::audio();
  double volume = audio.volume(traffic_play.channel);
  double target = 0;
  const double visible = opts.visit->metrics.visible_width;
  const double centre = engine::Screen::kContentWidth / 2;
  for (const char* name : {"door_exit", "door_entrance"}) {
    auto d = door(name);
    if (!d) continue;
    // Content coordinates move with the scrolled world, so the distance changes as the view passes
    // a door.
    const double distance = std::abs(d->local_to_content(0, 0).x - centre);
    // A door a full visible width or more from the centre is not heard. This also keeps the factor
    // below above zero.
    if (distance >= visible) continue;
    const DoorOpening o = d->is_opened();
    // A half-open door a quarter of the visible width from the centre gives 0.75 * 0.5 = 0.375.
    // Values are not added up: if both doors qualify, the entrance's counts.
    if (o.open) target = (1 - distance / visible) * o.openness;
  }
  volume = cut3(volume);
  target = std::clamp(cut3(target), 0.0, 1.0);
  if (volume == target) return;
  // From 0 to 0.375 takes about ten frames. The last step is only the remaining difference, so the
  // volume lands on the target instead of swinging around it.
  const double step = std::clamp(target - volume, -kVolumeStep, kVolumeStep);
  audio.set_volume(traffic_play.channel, std::clamp(volume + step, 0.0, 1.0));
}

// ---- station slots -----------------------------------------------------------------------------

std::map<int, std::string>& Market::slots() {
  // The states belong to the visit rather than the world, so they last as long as the visit does.
  // They are filled at the first call, with the in-store stations only.
  auto& slots = opts.visit->minigame_slots;
  if (!slots) {
    slots.emplace();
    for (int s = 1; s <= static_cast<int>(sg::stations_def().size()); ++s)
      if (sg::station(s)->in_store) (*slots)[s] = "available";
  }
  return *slots;
}

int Market::count_minigames(std::string_view state) const {
  const auto& slots = opts.visit->minigame_slots;
  // Counting does not fill the table, so before the first slots() call the answer is 0 even for
  // "available".
  if (!slots) return 0;
  return static_cast<int>(
      std::count_if(slots->begin(), slots->end(), [&](const auto& s) { return s.second == state; }));
}

std::optional<Reservation> Market::get_available_minigame(std::optional<std::string> state,
                                                          std::optional<int> preferred) {
  auto& all = slots();
  std::vector<int> free;
  for (const auto& [s, st] : all)
    if (st == "available") free.push_back(s);
  if (free.empty()) return std::nullopt;
  int chosen = 0;
  // A preferred station that is taken or unknown is not an error: one of the free ones is drawn
  // instead.
  if (preferred && std::find(free.begin(), free.end(), *preferred) != free.end())
    chosen = *preferred;
  else
    chosen = free[static_cast<size_t>(draw(0, static_cast<int>(free.size()) - 1))];
  // The slot is marked before returning, so the next call cannot hand out the same station.
  all[chosen] = state.value_or("waiting");
  const auto& icons = sg::station(chosen)->icons;
  // A station can have several icons, and the x of one is drawn as the place to stand. Every
  // in-store station must list at least one, or there is nothing to draw from.
  const double x = icons[static_cast<size_t>(draw(0, static_cast<int>(icons.size()) - 1))].x;
  return Reservation{chosen, x};
}

// ---- shoppers, switch, start -------------------------------------------------------------------

void Market::remove_shopper(const std::shared_ptr<lib_shoppers::Character>& shopper) {
  if (!shopper) return;
  // The id goes back before the possible spawn below, so a newcomer can already use it.
  opts.visit->free_ids.push_back(shopper->id);
  for (auto it = items.begin(); it != items.end(); ++it) {
    // The shopper is found by identity, since the caller passes the object and not its key.
    if (it->second.lock() != shopper) continue;
    const std::string key = it->first;  // the entry goes with the item
    shoppers.erase(std::remove(shoppers.begin(), shoppers.end(), key), shoppers.end());
    destroy_item(key);
    // The iterator points at the removed entry and must not be advanced, so the loop has to end
    // here.
    break;
  }
  // This runs even when no entry matched, so a shopper missing from the map is removed as well.
  shopper->destroy();
  // Half of the removals bring a new shopper, so the crowd thins out unless others are spawned
  // elsewhere.
  if (draw(1, 100) <= 50) spawn_shopper();
}

void Market::enable(bool flag) {
  enabled = flag;
  // The bags' own listener does not look at this flag, so they swing even while the world is
  // disabled.
  shell::enable_items(items, flag);
}

void Market::spawn_bad_boy() {
  if (thief_run) thief_run->spawn_bad_boy();
}

void Market::start_bad_boy() {
  if (thief_run) thief_run->start_bad_boy();
}

void Market::start_traffic(bool on) {
  if (traffic) traffic->start_traffic(on);
}

std::shared_ptr<Door> Market::door(const std::string& name) const {
  // A missing item or one that is not a door gives nullptr, which traffic_volume skips.
  return std::dynamic_pointer_cast<Door>(item(name));
}

std::shared_ptr<Scoreboard> Market::scoreboard() const {
  return std::dynamic_pointer_cast<Scoreboard>(item("scoreboard"));
}

}  // namespace hub
