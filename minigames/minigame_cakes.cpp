/*
 * Runs a sorting puzzle in which runs of cakes are lifted, carried sideways and dropped among four
 * stands. The rule functions work on plain colour and size lists, and the board obtains those
 * lists from its live cakes through specs. A touch on a column goes through that column's drag to
 * lift, carry and drop. Lift moves a run out of the stacks into the column, and drop puts it into
 * the stacks of the target stand before the cakes have flown there. The busy flag then keeps new
 * touches out until the last cake lands.
 */
#include "minigames/minigame_cakes.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/display/display.h"
#include "minigames/minigame_helpers.h"
#include "runtime/globals.h"
#include "runtime/lib_particles.h"
#include "runtime/utils.h"

namespace minigames::minigame_cakes {

namespace {

constexpr const char* kTag = "MINIGAME_CAKES";
constexpr const char* kFolder = "images/mng_cakes/";
constexpr double kCakeW = 105, kCakeH = 69;
constexpr double kCX = 240, kCY = 160;
constexpr double kBase = kCY + 116;       // stacks rest on this line
constexpr double kCarryBase = kCY - 60;   // a lifted run's lowest cake rests on this line
constexpr double kStep = 100;             // ms between the landings of a run's cakes

void debug(const std::string& message) { runtime::utils::debug_line(kTag, message); }

std::string col_name(int k) { return "col_" + std::to_string(k); }

}  // namespace

// Stand lists bottom up, colour slot / size.
const std::array<Stacks, 10> cake_layouts_def = {{
    {{{{2, 1}, {1, 3}}, {{2, 4}, {2, 2}}, {{1, 4}, {1, 2}}, {{2, 3}, {1, 1}}}},
    {{{{2, 3}, {2, 1}}, {{1, 4}}, {{2, 4}, {1, 2}}, {{2, 2}, {1, 3}, {1, 1}}}},
    {{{{1, 4}, {2, 3}, {3, 4}}, {{2, 2}, {1, 3}}, {{3, 3}, {1, 2}}, {{3, 2}, {2, 4}}}},
    {{{{3, 3}, {3, 1}, {1, 2}}, {{3, 4}, {1, 3}, {2, 1}}, {{2, 4}, {3, 2}},
      {{1, 4}, {2, 3}, {2, 2}, {1, 1}}}},
    {{{{1, 3}, {2, 1}, {2, 2}}, {{3, 3}, {1, 4}, {1, 2}, {3, 1}}, {{2, 4}, {3, 2}, {1, 1}},
      {{3, 4}, {2, 3}}}},
    {{{},
      {{1, 3}, {3, 4}, {3, 2}, {2, 3}, {2, 2}, {1, 1}},
      {{1, 4}, {3, 3}, {2, 4}, {3, 1}, {1, 2}, {2, 1}},
      {}}},
    {{{{2, 4}, {3, 2}, {2, 1}}, {{1, 4}, {3, 3}, {1, 1}}, {{2, 3}, {3, 4}, {1, 3}},
      {{1, 2}, {3, 1}, {2, 2}}}},
    {{{{3, 2}, {1, 4}, {2, 1}}, {{2, 4}, {2, 2}, {3, 3}}, {{3, 4}, {1, 2}, {1, 3}},
      {{3, 1}, {2, 3}}}},
    {{{{2, 4}, {1, 3}, {3, 3}, {1, 1}}, {{2, 1}, {1, 2}, {3, 1}, {3, 2}},
      {{1, 4}, {2, 3}, {3, 4}, {2, 2}}, {}}},
    {{{{2, 4}, {1, 2}, {1, 1}}, {{2, 3}, {2, 1}, {3, 2}}, {{1, 4}, {1, 3}, {3, 4}, {3, 1}},
      {{3, 3}, {2, 2}}}},
}};

// ---- the rules ---------------------------------------------------------------------------------

size_t run_length(const Stack& stack) {
  // An empty stack has to leave here, because the loop below starts at size() - 1, which would
  // wrap around for an unsigned 0.
  if (stack.empty()) return 0;
  size_t n = 1;
  // Walks down from the top and stops at the first break in colour or size. Bottom up, {1,3},
  // {2,3}, {2,2} gives 2: the size 3 cake of colour 2 is one larger than the top, but the cake
  // under it has another colour.
  for (size_t i = stack.size() - 1; i > 0; --i) {
    const CakeDef& above = stack[i];
    const CakeDef& below = stack[i - 1];
    if (below.color != above.color || below.size != above.size + 1) break;
    ++n;
  }
  return n;
}

// Looser than run_length and is_sorted: a size 1 cake may land on a size 3 of its colour, but the
// two then lift separately and keep the board unsorted.
bool accepts(const Stack& stack, CakeDef lowest) {
  return stack.empty() ||
         (stack.back().color == lowest.color && stack.back().size >= lowest.size);
}

// Checks only the order of what it is given, not that cakes are missing, so four empty stands
// count as sorted.
bool is_sorted(const Stacks& stacks) {
  std::vector<int> colours;  // the colour of each stand passed so far
  for (const auto& stack : stacks) {
    if (stack.empty()) continue;
    // The bottom cake sets the stand's colour; the loop below compares the cakes above it with
    // that colour.
    const int colour = stack.front().color;
    if (std::find(colours.begin(), colours.end(), colour) != colours.end()) return false;
    colours.push_back(colour);
    for (size_t j = 1; j < stack.size(); ++j)
      if (stack[j].color != colour || stack[j].size != stack[j - 1].size - 1) return false;
  }
  return true;
}

int nearest_stand(double x, const std::array<double, 4>& stand_xs, double bound) {
  int best = 0;
  double distance = bound;
  for (int i = 0; i < 4; ++i) {
    const double d = std::abs(x - stand_xs[i]);
    // The strict comparison makes the lower number win a tie and leaves 0 when no stand is nearer
    // than bound.
    if (d < distance) {
      distance = d;
      best = i + 1;
    }
  }
  return best;
}

// ---- cakes ------------------------------------------------------------------------------------

void Cake::create() {
  auto picture = engine::display::new_image(
      this, kFolder + std::string("cake_") + std::to_string(image_id) + ".png", kCakeW, kCakeH);
  // Anchored on its bottom edge, so that the landing squash presses it down onto that edge.
  picture->set_anchor(0.5, 1);
  // With the anchor on the bottom edge, half the height moves the picture down so that the cake's
  // origin stays at the picture's middle.
  picture->set_position(0, kCakeH / 2);
  items["cake"] = picture;
  set_scale(scale());
}

void Cake::take_off() {
  // A repeated call changes nothing, so a cake already in the air keeps its place in the drawing
  // order.
  if (!on) return;
  on = false;
  to_front();
}

runtime::sounds::Play Cake::put_on_callback() {
  static const char* const kFalls[] = {"hanoi_fall_01", "hanoi_fall_02", "hanoi_fall_03",
                                       "hanoi_fall_04"};
  runtime::sounds::Play play;
  if (auto* s = runtime::sounds::module())
    play = keep_play(s->play_sound(kFalls[engine::engine().random().range(0, 3)]));
  // A squash still running from an earlier landing would pull at the same scales as the new one.
  cancel_transition("bounce");
  auto picture = item("cake");
  if (!picture) return play;
  std::weak_ptr<Cake> weak = std::static_pointer_cast<Cake>(shared());
  // Two steps: 50 ms to 1.11 wide and 0.85 high, then about 167 ms back to 1. Only the picture is
  // scaled, so the cake's own size scale stays untouched. The weak pointer lets the second step be
  // skipped when the cake has gone.
  transitions["bounce"] =
      tween_to(picture, {{"xScale", 1.1111111111111112}, {"yScale", 0.85}}, 50, "linear", [weak] {
        auto self = weak.lock();
        auto pic = self ? self->item("cake") : nullptr;
        if (!pic) return;
        self->transitions["bounce"] =
            tween_to(pic, {{"xScale", 1}, {"yScale", 1}}, 166.66666666666666, "linear");
      });
  return play;
}

std::shared_ptr<Cake> new_cake(int color, int size, int image_id, engine::Group* parent) {
  auto cake = runtime::new_object_of<Cake>({}, parent);
  // The fields must be set before create, which reads image_id for the picture and size for the
  // scale.
  cake->color = color;
  cake->size = size;
  cake->image_id = image_id;
  cake->create();
  return cake;
}

double stack_y(const Cake& cake, const Cake* below, double base) {
  const double s = cake.scale();
  // On a bare stand the offset depends on the scale: a size 4 cake (scale 1) sits 38 above base, a
  // size 1 cake (scale 0.4) 15.2 + 12 = 27.2 above it.
  if (!below) return base - 38 * s - 20 * (1 - s);
  const double b = below->scale();
  // A cake on one of its own size or smaller is set closer, with 0.45 instead of 0.5. Size 3 on
  // size 2 goes 38 * 1.4 * 0.45 = 23.9 above it, while size 3 on size 4 goes 38 * 1.8 * 0.5 - 1 =
  // 33.2 above it.
  if (below->size <= cake.size) return below->y() - 38 * (b + s) * 0.45;
  return below->y() - 38 * (b + s) * 0.5 + 1;
}

// ---- the board --------------------------------------------------------------------------------

std::shared_ptr<CakesBoard> new_cakes_board(const CakesBoardParams& params) {
  auto board = runtime::new_object_of<CakesBoard>({}, params.group);
  board->opts = params;
  board->create();
  return board;
}

void CakesBoard::create() {
  const auto& g = runtime::globals();
  // The origin is the visible left edge in design units: -44 gives edges at -44 and 524 and a
  // visible width of 568.
  left_ = g.screenOriginX;
  right_ = 480 - g.screenOriginX;
  visible_w_ = right_ - left_;
  const double visible_h = 320 - 2 * g.screenOriginY;
  // The layers must exist before the background, stands and cakes are built, since each of those
  // is created inside one of them.
  for (const char* l : {"back", "stands", "front", "touch"}) add_layer(l);
  auto bg = engine::display::new_image(layer("back").get(), kFolder + std::string("bg_cakes.png"),
                                       704, 360);
  bg->set_position(kCX, kCY);
  items["bg"] = bg;
  // Fills stand_xs_, which build_cakes reads through stand_x, so it has to run first.
  build_stands(visible_h);
  set_position(opts.x, opts.y);

  auto& random = engine::engine().random();
  // Shuffles the six looks by swapping each place from the last down with a random place up to and
  // including itself. A colour slot so gets a different look from visit to visit, and no two slots
  // share one.
  for (int i = 6; i >= 2; --i) std::swap(looks[i - 1], looks[random.range(1, i) - 1]);
  layout = static_cast<int>(random.range(1, 10));
  build_cakes();
}

void CakesBoard::build_stands(double visible_h) {
  // Each column is w wide and the columns meet without overlapping, with a quarter of w left free
  // at both edges. A visible width of 480 from 0 gives w = 106.7 and stands at 80, 186.7, 293.3
  // and 400.
  const double w = visible_w_ / 4.5;
  // The listeners and drags belong to the board's own parts, so they hold it weakly; a strong
  // pointer would keep the board alive through itself.
  std::weak_ptr<CakesBoard> weak = std::static_pointer_cast<CakesBoard>(shared());
  for (int i = 1; i <= 4; ++i) {
    const double x = left_ + (i - 0.25) * w;
    stand_xs_[i - 1] = x;
    auto stand = engine::display::new_image(layer("stands").get(),
                                            kFolder + std::string("stand.png"), 98, 80);
    stand->set_position(x, kCY + 120);
    items["stand_" + std::to_string(i)] = stand;

    auto column = engine::display::new_rect(layer("touch").get(), x, kCY, w, visible_h);
    column->set_visible(false);
    // The column is invisible, so it is made touchable explicitly; it takes touches over the full
    // visible height, not just on the cakes.
    column->set_hit_testable(true);
    column->id = std::to_string(i);
    column->name = col_name(i);
    column->add_touch_listener([weak, i](const engine::TouchEvent& e) {
      auto self = weak.lock();
      return self && self->column_touch(i, e);
    });
    items[col_name(i)] = column;

    auto& drag = columns_[i - 1].drag;
    drag.on_press = [weak, i](const engine::TouchEvent& e) {
      if (auto self = weak.lock()) self->lift(i, e);
    };
    drag.on_move = [weak, i](const engine::TouchEvent& e) {
      if (auto self = weak.lock()) self->carry(i, e);
    };
    drag.on_release = [weak, i](const engine::TouchEvent& e) {
      if (auto self = weak.lock()) self->drop(i, e);
    };
  }
}

void CakesBoard::build_cakes() {
  auto front = layer("front");
  const Stacks& start = cake_layouts_def[layout - 1];
  for (int i = 1; i <= 4; ++i) {
    // Cakes are created bottom up, because each one's y is worked out from the cake placed just
    // before it.
    std::shared_ptr<Cake> below;
    for (const CakeDef& def : start[i - 1]) {
      auto cake = new_cake(def.color, def.size, looks[def.color - 1], front.get());
      cake->set_coords(stand_x(i), stack_y(*cake, below.get(), kBase));
      stacks[i - 1].push_back(cake);
      // The items table holds the owning pointers; stacks and columns keep only weak ones. The
      // running count gives each cake a key of its own that doesn't change when it moves to
      // another stand.
      items["cake_" + std::to_string(++cake_count_)] = cake;
      below = cake;
    }
  }
}

// Lifted cakes are missing here, since lift takes them out of the stacks.
Stacks CakesBoard::specs() const {
  Stacks out;
  for (size_t i = 0; i < stacks.size(); ++i)
    for (const auto& w : stacks[i])
      if (auto c = w.lock()) out[i].push_back({c->color, c->size});
  return out;
}

std::vector<std::shared_ptr<Cake>> CakesBoard::carried(int k) const {
  std::vector<std::shared_ptr<Cake>> out;
  for (const auto& w : columns_[k - 1].cakes)
    if (auto c = w.lock()) out.push_back(c);
  return out;
}

std::shared_ptr<Cake> CakesBoard::top(int i) const {
  const auto& stack = stacks[i - 1];
  return stack.empty() ? nullptr : stack.back().lock();
}

bool CakesBoard::column_touch(int k, const engine::TouchEvent& e) {
  if (busy) return false;
  auto column = item(col_name(k));
  if (!column) return false;
  // A press on an empty stand is taken without starting a drag. This includes a stand whose whole
  // stack is in the air.
  if (e.phase == engine::TouchPhase::Began && stacks[k - 1].empty()) return true;
  return columns_[k - 1].drag.touch(*column, e, true);
}

double CakesBoard::carried_x(int k, const engine::TouchEvent& e) const {
  const auto run = carried(k);
  // The lowest cake is the widest of a run, so half its width keeps the whole run on screen: 52.5
  // for size 4.
  const double half = run.empty() ? 0 : kCakeW * run.front()->scale() / 2;
  const double x = e.x + columns_[k - 1].x_start;
  // The inner max keeps the upper limit from falling below the lower one, which std::clamp does
  // not allow.
  return std::clamp(x, left_ + half, std::max(left_ + half, right_ - half));
}

void CakesBoard::lift(int k, const engine::TouchEvent& e) {
  auto& col = columns_[k - 1];
  auto column = item(col_name(k));
  // Remembers how far the finger is from the column's middle, so the run starts centred on its
  // stand and keeps that distance. A press at 90 on a stand at 80 stores -10, and moving to 200
  // puts the run at 190.
  col.x_start = (column ? column->x() : stand_x(k)) - e.x;

  std::vector<std::shared_ptr<Cake>> stack;
  Stack defs;
  for (const auto& w : stacks[k - 1])
    if (auto c = w.lock()) {
      stack.push_back(c);
      defs.push_back({c->color, c->size});
    }
  const size_t n = run_length(defs);
  debug("cakes to pick up: " + std::to_string(n));
  if (n == 0) return;
  // Copies the top n cakes into the column before the stack is cut down to the rest; both use the
  // local list, so neither assignment disturbs the other.
  col.cakes.assign(stack.end() - static_cast<std::ptrdiff_t>(n), stack.end());
  stacks[k - 1].assign(stack.begin(), stack.end() - static_cast<std::ptrdiff_t>(n));

  const auto run = carried(k);
  const double dy = stack_y(*run.front(), nullptr, kCarryBase) - run.front()->y();
  const double x = carried_x(k, e);
  for (const auto& cake : run) {
    cake->set_x(x);
    cake->cancel_transition();
    cake->take_off();
    // Every cake gets the same dy and duration, which keeps the run's spacing even if it is
    // dropped halfway up. From a bare stand dy is -176 and the lift takes 188 ms; a run from
    // higher up has less to go and is quicker.
    cake->transition = tween_to(cake, {{"y", cake->y() + dy}}, 100 - dy / 2, "linear");
  }
  if (auto* s = runtime::sounds::module()) cake_sound = keep_play(s->play_sound("hanoi_lift"));
}

void CakesBoard::carry(int k, const engine::TouchEvent& e) {
  const double x = carried_x(k, e);
  for (const auto& cake : carried(k)) cake->set_x(x);
}

void CakesBoard::drop(int k, const engine::TouchEvent& e) {
  const auto run = carried(k);
  if (run.empty()) return;
  // Must come before the column is cleared, because carried_x takes the cake width from the
  // carried run.
  const double x = carried_x(k, e);
  columns_[k - 1].cakes.clear();

  const int nearest = nearest_stand(x, stand_xs_, visible_w_);
  debug("On stand id: " + std::to_string(nearest));
  const auto& lowest = run.front();
  // The run's own stand is the fallback and isn't tested with accepts: a run may return onto a
  // cake of another colour, where it lay in the start layout.
  int target = k;
  if (nearest > 0 && accepts(specs()[nearest - 1], {lowest->color, lowest->size}))
    target = nearest;
  else
    debug("Return to previous stand");

  busy = true;
  // Read before the run is pushed, or it would return a cake of the run itself.
  const auto below = top(target);
  const double dx = stand_x(target) - lowest->x();
  const double dy = stack_y(*lowest, below.get(), kBase) - lowest->y();
  // Longer flights take longer. From the carrying height to a neighbouring stand 106.7 away, dy =
  // 176 gives 100 + (88 + 13.3) / 2 * 1.25, about 163 ms.
  const double t = 100 + (dy / 2 + std::abs(dx) / 8) / 2 * 1.25;
  std::weak_ptr<CakesBoard> weak = std::static_pointer_cast<CakesBoard>(shared());
  for (size_t i = 0; i < run.size(); ++i) {
    const auto& cake = run[i];
    stacks[target - 1].push_back(cake);
    cake->cancel_transition();
    cake->put_on();
    cake->to_front();
    std::weak_ptr<Cake> landing = cake;
    // All cakes shift by the lowest one's dx and dy, and each higher cake takes 100 ms more. A run
    // of three lands after about 163, 263 and 363 ms in the example above.
    cake->transition = tween_to(cake, {{"x", cake->x() + dx}, {"y", cake->y() + dy}},
                                t + static_cast<double>(i) * kStep, "inQuad",
                                [weak, landing, first = i == 0] {
                                  auto self = weak.lock();
                                  auto c = landing.lock();
                                  if (self && c) self->landed(c, first);
                                });
  }
  cancel_timer("busy");
  // Ends together with the last cake's flight, so no column can lift a cake that is still moving.
  timers["busy"] = engine::engine().timers().after(
      t + static_cast<double>(run.size() - 1) * kStep, [weak] {
        if (auto self = weak.lock()) self->busy = false;
      });
  // The stacks already hold the run at its target, so the callback can run while the cakes are
  // still in the air.
  check_completed();
  runtime::sounds::stop_play(cake_sound);
}

void CakesBoard::landed(const std::shared_ptr<Cake>& cake, bool lowest) {
  cake_sound = cake->put_on_callback();
  // Each cake of a run plops, but only the lowest throws crumbs, from just above its bottom edge.
  if (lowest)
    init_cake_particles(true, cake->image_id, cake->x(), cake->y() + 0.4 * kCakeH * cake->scale(),
                        cake.get());
}

void CakesBoard::init_cake_particles(bool on, int image_id, double x, double y, const Cake* cake) {
  auto& pkg = runtime::lib_particles::package();
  const std::string id = std::to_string(image_id);
  const std::string type_1 = "P_cake_" + id + "_1", type_2 = "P_cake_" + id + "_2";
  struct Row {
    std::string emitter;
    double rotation;
    const std::string& type;
  };
  const Row rows[] = {{"E_cake_" + id + "_1", 180, type_2},
                      {"E_cake_" + id + "_2", -90, type_1},
                      {"E_cake_" + id + "_3", 90, type_1}};
  if (!on) {
    // An emitter that was never made is skipped, so this also works for looks that had no landing.
    for (const auto& r : rows) {
      if (!pkg.get_emitter(r.emitter)) continue;
      pkg.stop(r.emitter);
      pkg.clear(r.emitter);
      pkg.delete_emitter(r.emitter);
    }
    pkg.delete_type(type_1);
    pkg.delete_type(type_2);
    return;
  }
  if (!cake) return;
  // Types and emitters are made at the first landing of a look and reused for its later ones.
  if (!pkg.get_emitter(rows[0].emitter)) {
    const auto type_props = [&](double velocity, double variation, double weight) {
      return runtime::lib_particles::json{
          {"imagePath", kFolder + std::string("cake_") + id + "_particle.png"},
          {"imageWidth", 30},
          {"imageHeight", 30},
          {"velocityStart", velocity},
          {"velocityVariation", variation},
          {"directionVariation", 100},
          {"weight", weight},
          {"alphaStart", 1},
          {"scaleStart", 1},
          {"scaleOutDelay", 0},
          {"scaleOutSpeed", -3.5},
          {"rotationVariation", 360},
          {"rotationChange", 90},
          {"emissionShape", 2},
          {"emissionRadius", 5},
          {"lifeTime", 2000},
          {"killOutsideScreen", false},
          {"autoOrientation", true}};
    };
    pkg.create_type(type_1, type_props(100, 50, 0.8));
    pkg.create_type(type_2, type_props(10, 100, 0.5));
    auto front = layer("front");
    for (const auto& r : rows) {
      auto emitter = pkg.create_emitter(r.emitter, x, y, r.rotation, false, false);
      if (emitter && front) front->insert(emitter);
      pkg.attach(r.emitter, r.type, 2, 1000, 0);
    }
  }
  const double w = kCakeW * cake->scale(), h = kCakeH * cake->scale();
  const std::pair<double, double> places[] = {
      {x, y + h / 20}, {x - w / 3, y - h / 20}, {x + w / 3, y - h / 20}};
  for (size_t i = 0; i < 3; ++i) {
    const auto& r = rows[i];
    // Rate and place are set again at every landing, since cakes of one look differ in size: 105 /
    // 30 = 3.5 for size 4, 42 / 30 = 1.4 for size 1.
    pkg.set_emission_rate(r.emitter, r.type, w / 30);
    if (auto emitter = pkg.get_emitter(r.emitter))
      emitter->set_position(places[i].first, places[i].second);
    pkg.start(r.emitter, true);
  }
}

bool CakesBoard::check_completed() {
  if (!is_sorted(specs())) return false;
  debug("COMPLETED");
  if (opts.callback) opts.callback();
  return true;
}

void CakesBoard::on_destroy() {
  for (auto& col : columns_) col.drag.release();
  // The emitters are registered by name in the shared particle package, so all six looks are
  // removed here. The null cake is fine because the removal path returns before using it.
  for (int id = 1; id <= 6; ++id) init_cake_particles(false, id, 0, 0, nullptr);
  GameObject::on_destroy();
}

// ---- the game object --------------------------------------------------------------------------

CakesGame::CakesGame(bool clip, double w, double h) : shell::MinigameGame(clip, w, h) {
  finished_text = "CAKES OBJECTS MINIGAME FINISHED";
}

void CakesGame::create() {
  create_frame({"back", "middle", "front", "effects"});
  // The board is kept in this game's items, so its callback holds the game weakly to avoid a
  // cycle.
  std::weak_ptr<CakesGame> weak = std::static_pointer_cast<CakesGame>(shared());
  CakesBoardParams p;
  p.group = layer("front").get();
  p.callback = [weak] {
    if (auto self = weak.lock()) self->game_completed(true);
  };
  items["cakes"] = new_cakes_board(p);
  enable(true);
}

std::shared_ptr<CakesBoard> CakesGame::board() const {
  // Null before create has stored the board.
  return std::dynamic_pointer_cast<CakesBoard>(item("cakes"));
}

void complete_def(shell::MinigameSceneDef& def) {
  def.new_game = [](engine::Group* view, const shell::json& params) {
    return shell::new_minigame<CakesGame>(view, "minigame_cakes", params);
  };
}

}  // namespace minigames::minigame_cakes
