// The medal board by the exit: a medal per minigame as earned so far, a springy bounce when
// tapped, and the welcome of a minigame just completed: a star flies from the exit to its medal,
// a "+1" rises, the medal pulses and stars burst.
#include "engine/core/engine.h"
#include "hub/market_items.h"
#include "runtime/lib_particles.h"
#include "runtime/osd.h"
#include "runtime/sounds.h"
#include "shell/lib_medals.h"

namespace hub {

// Offsets from the foot of the board, with y negative upwards, because the board image is anchored
// at its bottom edge. Slot i is entry i - 1: slot 1 hangs at (-29, -164) and slot 10 alone at the
// bottom.
const std::array<SlotPlace, kBoardSlots> board_slots = {{
    {-29, -164},
    {0, -181.5},
    {29, -164},
    {-28, -129},
    {0, -146.5},
    {28, -129},
    {-27, -94},
    {0, -111.5},
    {27, -94},
    {0, -76.5},
}};

namespace {

const std::string kFolder = "images/medals/";
constexpr double kBoardW = 115, kBoardH = 218;
constexpr double kMedalW = 25, kMedalH = 27;
// Medals hang a little left of their slot's centre.
constexpr double kMedalShiftX = -2.5;
// Degrees: each medal hangs turned by a random amount from -10 to 10.
constexpr int kMaxTurn = 10;
constexpr double kWelcomeDelay = 1000;
constexpr const char* kThiefScene = "minigame_thief";

std::string medal_name(int slot) { return "medal_" + std::to_string(slot); }
std::string show_name(int slot) { return "show_medal_" + std::to_string(slot); }

void play(const char* sound) {
  // The sound module can be absent, and then the board works in silence.
  if (auto* m = runtime::sounds::module()) m->play_sound(sound);
}

}  // namespace

std::shared_ptr<Scoreboard> new_scoreboard(const ScoreboardParams& params) {
  auto board = runtime::new_object_of<Scoreboard>({}, params.group);
  board->opts = params;
  // The parent is needed only to insert the board, so the kept copy of the parameters drops it.
  board->opts.group = nullptr;
  board->create();
  return board;
}

void Scoreboard::create() {
  auto back = add_layer("back");
  add_layer("front");
  add_layer("effects");
  auto img = engine::display::new_image(back.get(), kFolder + "medals_board.png", kBoardW, kBoardH);
  // Anchored at the middle of the bottom edge, so opts.x and opts.y give the spot where the board
  // stands.
  img->set_anchor(0.5, 1);
  items["board"] = img;
  load_medals();
  set_position(opts.x, opts.y);
}

// Can be run again to refresh the board: each old medal is destroyed before its successor takes
// the same name. The loop stops at the shorter of the medal table and the ten slots, so a longer
// table does not read past board_slots.
void Scoreboard::load_medals() {
  auto front = layer("front");
  if (!front) return;
  const int rows = static_cast<int>(shell::lib_medals::medals_def().size());
  for (int i = 1; i <= rows && i <= kBoardSlots; ++i) {
    destroy_item(medal_name(i));
    const auto rec = shell::lib_medals::get_medal_image(i);
    const std::string file = rec.value("image", std::string());
    // A medal not yet earned comes back as the silhouette image. The board shows its own empty
    // medal instead, multiplied into the wood behind it.
    const bool none = file == shell::lib_medals::kSilhouette;
    auto medal = engine::display::new_image(front.get(), none ? kEmptyMedal : file, kMedalW, kMedalH);
    if (none) {
      medal->set_blend_mode(engine::BlendMode::Multiply);
      medal->set_alpha(0.9);
    }
    const SlotPlace& at = board_slots[static_cast<size_t>(i - 1)];
    medal->set_position(at.x + kMedalShiftX, at.y);
    medal->set_rotation(static_cast<double>(engine::engine().random().range(-kMaxTurn, kMaxTurn)));
    medal->name = medal_name(i);
    // 0 stands for not earned, otherwise it is the medal's id.
    medal->data["medal"] = none ? 0 : rec.value("id", 0);
    items[medal_name(i)] = medal;
  }
}

// Squashes the board for 100 ms, then lets it spring back for 750 ms. The targets are fixed
// scales, so a tap during a bounce starts from the current shape and still ends at 1.
void Scoreboard::bounce(Callback callback) {
  play("medal_board");
  cancel_transition("bounce");
  std::weak_ptr<GameObject> w = weak();
  engine::TweenParams squash;
  squash.props = {{"xScale", 1.05}, {"yScale", 0.95}};
  squash.time = 100;
  squash.easing = "outSine";
  // The lambda is mutable so that the callback can be moved on into the second stage.
  squash.on_complete = [w, cb = std::move(callback)]() mutable {
    auto self = w.lock();
    if (!self || self->is_destroyed()) return;
    engine::TweenParams back;
    back.props = {{"xScale", 1}, {"yScale", 1}};
    back.time = 750;
    back.easing = "outElastic";
    back.on_complete = [w, cb = std::move(cb)] {
      auto s = w.lock();
      if (!s || s->is_destroyed()) return;
      // Erased before the callback runs. If the callback starts a new bounce, its entry would
      // otherwise be wiped here.
      s->transitions.erase("bounce");
      if (cb) cb();
    };
    // Stored under the same name as the squash, so cancel_transition("bounce") reaches whichever
    // stage is running.
    self->transitions["bounce"] = engine::engine().tweens().to(self, back);
  };
  transitions["bounce"] = engine::engine().tweens().to(shared(), squash);
}

void Scoreboard::give_medal(const std::string& scene_name) {
  const auto slot = shell::lib_medals::get_medal_id(scene_name);
  // A scene without a medal, a slot off the board or a medal that was not built ends the welcome
  // quietly.
  if (!slot || *slot < 1 || *slot > kBoardSlots || !item(medal_name(*slot))) return;
  const int i = *slot;
  const bool from_thief = scene_name == kThiefScene;
  // A second call for the same slot within the delay starts the wait again, so one star flies and
  // not two.
  cancel_timer(show_name(i));
  std::weak_ptr<GameObject> w = weak();
  timers[show_name(i)] = engine::engine().timers().after(kWelcomeDelay, [w, i, from_thief] {
    auto self = std::static_pointer_cast<Scoreboard>(w.lock());
    if (!self || self->is_destroyed()) return;
    self->timers.erase(show_name(i));
    self->fly_star(i, from_thief);
  });
}

void Scoreboard::fly_star(int slot, bool from_thief) {
  auto medal = item(medal_name(slot));
  auto front = layer("front");
  if (!medal || !front) return;
  // The thief is caught out on the street, so his star comes from further off.
  const double sx = from_thief ? -190 : -60, sy = from_thief ? -90 : -110;
  const double time = from_thief ? 750 : 500;
  // The flight is stopped before its star is destroyed. There is one star for the whole board, so
  // a new flight replaces one still under way.
  cancel_transition("medal_star");
  destroy_item("medal_star");
  auto star = engine::display::new_image(front.get(), kFolder + "medals_particles_1.png", 31, 31);
  star->set_blend_mode(engine::BlendMode::Add);
  star->set_position(sx, sy);
  items["medal_star"] = star;

  engine::TweenParams tp;
  // The medal's position is read now, shift included: slot 1 is at (-31.5, -164), and its star
  // sets out from (-60, -110).
  tp.props = {{"x", medal->x()}, {"y", medal->y()}, {"rotation", 180}, {"xScale", 0.75},
              {"yScale", 0.75}};
  tp.time = time;
  tp.easing = "inSine";
  std::weak_ptr<GameObject> w = weak();
  tp.on_complete = [w, slot] {
    auto self = std::static_pointer_cast<Scoreboard>(w.lock());
    if (!self || self->is_destroyed()) return;
    self->transitions.erase("medal_star");
    // The star goes before the welcome starts, so it does not cover the pulsing medal.
    self->destroy_item("medal_star");
    self->welcome_medal(slot);
  };
  transitions["medal_star"] = engine::engine().tweens().to(star, tp);
}

void Scoreboard::welcome_medal(int slot) {
  auto medal = item(medal_name(slot));
  if (!medal) return;
  runtime::osd::Params notice;
  notice.text = "+1";
  notice.size = 10;
  // The channels run from 0 to 1, so the 0 to 255 values are divided by 255.
  notice.color = {255 / 255.0, 249 / 255.0, 175 / 255.0, 1};
  notice.x = medal->x();
  notice.y = medal->y();
  notice.group = layer("effects");
  notice.fadeout_delay = 750;
  runtime::osd::show(notice);

  // A medal 25 wide grows to 30 while its neighbours are some 29 away, so it is raised to keep
  // them from covering it.
  medal->to_front();
  // The same name as the delay timer in give_medal, but kept in transitions and not in timers, so
  // the two do not clash.
  const std::string pulse = show_name(slot);
  cancel_transition(pulse);
  std::weak_ptr<GameObject> w = weak();
  // load_medals can replace the medal during the pulse. The weak pointer lets the second stage
  // notice and stop.
  std::weak_ptr<engine::DisplayObject> wm = medal;
  engine::TweenParams grow;
  grow.props = {{"xScale", 1.2}, {"yScale", 1.2}};
  grow.time = 150;
  grow.easing = "outSine";
  grow.on_complete = [w, wm, pulse] {
    auto self = w.lock();
    auto m = wm.lock();
    if (!self || self->is_destroyed() || !m) return;
    engine::TweenParams settle;
    settle.props = {{"xScale", 1}, {"yScale", 1}};
    settle.time = 1250;
    settle.easing = "outElastic";
    self->transitions[pulse] = engine::engine().tweens().to(m, settle);
  };
  transitions[pulse] = engine::engine().tweens().to(medal, grow);

  runtime::lib_particles::Options burst;
  burst.play = true;
  burst.x = medal->x();
  burst.y = medal->y() - 5;
  burst.group = layer("effects");
  burst.properties = {{"velocityStart", 5}, {"velocityVariation", 5}};
  runtime::lib_particles::stars(burst);
  play("get_medal");
}

void Scoreboard::on_destroy() {
  // The notice and the stars are run by shared runtime modules and drawn into this board's effects
  // layer, so both are ended before the base class takes the board down.
  runtime::osd::destroy();
  runtime::lib_particles::Options gone;
  gone.destroy = true;
  runtime::lib_particles::stars(gone);
  runtime::GameObject::on_destroy();
}

}  // namespace hub
