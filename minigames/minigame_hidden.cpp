// The hidden-object minigame: the shopping list (dealing, layout, ticks, the hint pulse) and the
// game object with its start sequence, the judging of taps, the landings and the completion.
#include "minigames/minigame_hidden.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/display/display.h"
#include "minigames/minigame_helpers.h"
#include "runtime/sounds.h"
#include "runtime/ui_effects.h"

namespace minigames::hidden {

// ---- the shopping list -------------------------------------------------------------------------

double list_width(int id) {
  const auto* p = product(id);
  return p ? p->width * p->list_scale : 0;
}

std::vector<int> sort_for_list(std::vector<int> ids) {
  // The id breaks ties, so the same set of products gives the same layout whatever order it was
  // drawn in.
  std::stable_sort(ids.begin(), ids.end(), [](int a, int b) {
    const double wa = list_width(a), wb = list_width(b);
    return wa != wb ? wa > wb : a < b;
  });
  return ids;
}

std::shared_ptr<ShoppingList> new_shopping_list(const ShoppingListParams& params) {
  auto list = runtime::new_object_of<ShoppingList>({}, params.group);
  list->def = params;
  list->create();
  return list;
}

void ShoppingList::create() {
  auto paper_layer = add_layer("back");
  const std::string paper = std::string(kFolder) + "list.png";
  for (const char* key : {"list", "list_bottom"}) {
    auto img = engine::display::new_image(paper_layer.get(), paper, kListWidth, kListHeight);
    img->set_anchor(1, 1);
    img->name = key;
    items[key] = img;
  }
  // The mirrored copy hangs below the paper, so an overshoot of the slide shows no gap.
  item("list_bottom")->set_y_scale(-1);
  set_position(def.x, def.y);
  if (def.autoload) load_items();
  // The paper is anchored at its bottom edge, so at y 121 its top lies on the list's origin, the
  // bottom of the screen, and it is out of sight. show() raises it to y 20, which leaves 101 units
  // of paper above that edge.
  paper_layer->set_y(kListHeight);
}

void ShoppingList::load_items() {
  std::vector<int> ids;
  // Repeated draws are thrown away until kListLength different ids are held, so the catalogue must
  // have at least that many products or the loop would not end.
  while (static_cast<int>(ids.size()) < kListLength) {
    int id = 0;
    do {
      id = static_cast<int>(engine::engine().random().range(1, kProductCount));
    } while (std::find(ids.begin(), ids.end(), id) != ids.end());
    ids.push_back(id);
  }
  lay_out(sort_for_list(ids));
}

// Deals the sorted ids alternately to the two rows, which keeps the row lengths close because
// neighbours in the order have similar widths. Pictures of an earlier layout are destroyed first,
// since their keys are used again.
void ShoppingList::lay_out(const std::vector<int>& sorted_ids) {
  auto b = back();
  if (!b) return;
  for (const auto& e : list_items) destroy_item(e.idx);
  list_items.clear();
  std::vector<ListEntry> rows[2];
  double cursor[2] = {kListFirstX, kListFirstX};
  double total[2] = {0, 0};
  for (size_t i = 0; i < sorted_ids.size(); ++i) {
    const int id = sorted_ids[i];
    const auto* p = product(id);
    if (!p) continue;
    // Indexes 0, 2, 4 go to the upper row and 1, 3, 5 to the lower. An unknown id is skipped but
    // still uses up its turn.
    const size_t r = i % 2;
    const double lw = list_width(id);
    cursor[r] += lw / 2;
    auto img = engine::display::new_image(b.get(), product_image(id), p->width, p->height);
    img->set_anchor(0.5, 1);
    img->set_position(cursor[r], kListRowLines[r]);
    img->set_scale(p->list_scale, p->list_scale);
    cursor[r] += lw / 2 + kListGap;
    total[r] += lw + kListGap;
    ListEntry e;
    // The number is taken before the entry is pushed, so it counts from 1: the third product dealt
    // (i = 2) becomes item_1_2.
    e.idx = "item_" + std::to_string(r + 1) + "_" + std::to_string(rows[r].size() + 1);
    e.id = id;
    e.orig_scale = p->list_scale;
    img->name = e.idx;
    img->data = {{"idx", e.idx}, {"id", id}, {"orig_scale", e.orig_scale}};
    items[e.idx] = img;
    rows[r].push_back(e);
  }
  for (const auto& row : rows) list_items.insert(list_items.end(), row.begin(), row.end());
  const double longest = std::max(total[0], total[1]);
  // Shifts the whole layer, paper included, so that the longer row ends near the screen's right
  // edge. With a longest row of 290, list_x is 20; the pictures start at -305 and the last ends at
  // -25, as the total includes a trailing gap of 10.
  list_x = kListWidth - longest - 40;
  b->set_x(list_x);
}

void ShoppingList::show(std::function<void()> callback) {
  cancel_transition("show");
  auto b = back();
  // With no layer to slide, the callback still runs, so a start sequence waiting for the list goes
  // on.
  if (!b) {
    if (callback) callback();
    return;
  }
  if (auto* s = runtime::sounds::module()) s->play_sound("order_note");
  std::weak_ptr<ShoppingList> weak = std::static_pointer_cast<ShoppingList>(shared());
  transitions["show"] = tween_to(b, {{"y", kListShownY}}, 1250, "outElastic", [weak, callback] {
    auto self = weak.lock();
    if (!self || self->is_destroyed()) return;
    if (callback) callback();
  });
}

// The pointer leads into list_items and is good only until lay_out() or on_destroy() changes that
// vector.
ListEntry* ShoppingList::entry(const std::string& key) {
  for (auto& e : list_items)
    if (e.idx == key) return &e;
  return nullptr;
}

void ShoppingList::checkmark(const std::string& key) {
  auto* e = entry(key);
  auto img = item(key);
  auto b = back();
  if (!e || e->checked || !img || !b) return;
  // Set at once, not when the tick has grown, so a further tap on the same product already finds
  // the entry used up.
  e->checked = true;
  const std::string tick_key = "checkmark_" + key;
  auto tick =
      engine::display::new_image(b.get(), std::string(kFolder) + "tick.png", 26, 24);
  tick->set_position(img->x(), img->y() - 12);
  tick->name = tick_key;
  tick->set_scale(0.001, 0.001);
  items[tick_key] = tick;
  transitions[tick_key] = tween_to(tick, {{"xScale", 1}, {"yScale", 1}}, 1000, "outElastic");
}

// Ticked entries are passed over, so another copy of a product already collected counts as not
// needed.
bool ShoppingList::check_item_needed(int id, bool mark) {
  for (const auto& e : list_items) {
    if (e.checked || e.id != id) continue;
    if (mark) checkmark(e.idx);
    return true;
  }
  return false;
}

// An empty list counts as finished, as all_of is true when there is nothing to test.
bool ShoppingList::check_list_finished() const {
  return std::all_of(list_items.begin(), list_items.end(),
                     [](const ListEntry& e) { return e.checked; });
}

std::vector<int> ShoppingList::get_list_items() const {
  std::vector<int> ids;
  for (const auto& e : list_items) ids.push_back(e.id);
  return ids;
}

void ShoppingList::hint() {
  for (const auto& e : list_items) {
    if (e.checked) continue;
    // The entry's own scale is passed because the list pictures are drawn at list_scale and not at
    // 1.
    if (auto img = item(e.idx)) runtime::ui_effects::hint_bounce(img, e.orig_scale);
    return;
  }
}

void ShoppingList::on_destroy() {
  list_items.clear();
  runtime::GameObject::on_destroy();
}

// ---- the game ----------------------------------------------------------------------------------

std::shared_ptr<Shelves> HiddenGame::shelves() const {
  return std::dynamic_pointer_cast<Shelves>(item("shelves"));
}
std::shared_ptr<ShoppingList> HiddenGame::shopping_list() const {
  return std::dynamic_pointer_cast<ShoppingList>(item("shopping_list"));
}
std::shared_ptr<Trolley> HiddenGame::trolley() const {
  return std::dynamic_pointer_cast<Trolley>(item("trolley"));
}

// Builds the wall, the list and the trolley, and joins them by callbacks and by the dealt ids. The
// wall's callback holds the game weakly: the game keeps the wall in items, so a strong pointer
// would make a cycle.
void HiddenGame::create() {
  finished_text = "HIDDEN OBJECTS MINIGAME FINISHED";
  create_frame({"back", "front"});
  const auto sc = screen();
  std::weak_ptr<HiddenGame> weak = std::static_pointer_cast<HiddenGame>(shared());

  ShelvesParams wp;
  wp.group = layer("back").get();
  wp.x = sc.left;
  wp.y = 160;
  wp.item_callback = [weak](const std::shared_ptr<engine::DisplayObject>& product) {
    if (auto self = weak.lock()) self->item_callback(product);
  };
  auto wall = new_shelves(wp);
  items["shelves"] = wall;

  // The list first, then the trolley: the trolley is drawn over the list where they meet.
  ShoppingListParams lp;
  lp.group = layer("front").get();
  lp.x = sc.right;
  lp.y = sc.bottom;
  lp.autoload = true;
  auto list = new_shopping_list(lp);
  items["shopping_list"] = list;

  // The trolley picture is drawn at half size around its centre, so a quarter of the full width
  // puts its left edge 10 units inside the safe area.
  auto cart = new_trolley(layer("front").get(), sc.left + sc.safe + 10 + kTrolleyWidth / 4, 340);
  items["trolley"] = cart;

  // The wall is stocked last because it needs the ids the list dealt during its creation; this
  // puts each listed product on a shelf.
  wall->load_items(list->get_list_items());
}

// Each step starts the next from its completion callback: wall slide, enabling, list slide,
// judging. A missing wall or list is stepped over, and a game destroyed on the way ends the chain.
void HiddenGame::start() {
  std::weak_ptr<HiddenGame> weak = std::static_pointer_cast<HiddenGame>(shared());
  auto after_slide = [weak] {
    auto self = weak.lock();
    if (!self || self->is_destroyed()) return;
    // A press of the close button during the slide disabled the game under the quit question;
    // its resume enables it later.
    auto ui = self->interface();
    if (ui && ui->enabled) self->enable(true);
    auto arrived = [weak] {
      auto self = weak.lock();
      if (!self || self->is_destroyed()) return;
      // Until this is set, item_callback() answers even a listed product with the wobble.
      self->can_collect = true;
      self->hint_timer(true);
    };
    if (auto list = self->shopping_list())
      list->show(arrived);
    else
      arrived();
  };
  if (auto wall = shelves())
    wall->slide_hint(after_slide);
  else
    after_slide();
}

void HiddenGame::hint() {
  if (auto list = shopping_list()) list->hint();
}

void HiddenGame::item_callback(const std::shared_ptr<engine::DisplayObject>& product) {
  auto list = shopping_list();
  auto wall = shelves();
  if (!product || !list || !wall) return;
  // A product without an id reads as 0, which matches no list entry, as product ids start at 1.
  const int id = product->data.value("id", 0);
  // The entry is ticked here at the tap, before the flight, so a second copy tapped while the
  // first is in the air is denied.
  if (can_collect && list->check_item_needed(id, true)) {
    hint_timer(true);
    std::optional<engine::Vec2> point;
    // Without a trolley the point stays empty and collect_item() aims at the bottom-left corner of
    // the screen.
    if (auto cart = trolley()) point = cart->get_collect_coords();
    std::weak_ptr<HiddenGame> weak = std::static_pointer_cast<HiddenGame>(shared());
    wall->collect_item(
        product->name,
        [weak](const std::shared_ptr<engine::DisplayObject>& p) {
          if (auto self = weak.lock()) self->landed(p);
        },
        point);
    return;
  }
  wall->deny_item(product->name);
}

void HiddenGame::landed(const std::shared_ptr<engine::DisplayObject>& product) {
  if (is_destroyed() || !product) return;
  if (auto cart = trolley()) {
    // The back layer was added before the one with the trolley's picture, so the product is drawn
    // behind that picture.
    if (auto inside = cart->layer("back")) product->move_to(*inside);
    // The product passes from the wall's items to the trolley's under the same key, so that one
    // owner lists it from now on.
    cart->items[product->name] = product;
    if (auto wall = shelves()) wall->items.erase(product->name);
    cart->bounce();
  }
  auto list = shopping_list();
  // Ticks are set at the tap, so with several products in flight more than one landing can find
  // the list finished; completed() stops a second completion.
  if (list && list->check_list_finished() && !completed()) game_completed(true);
}

void complete_def(shell::MinigameSceneDef& def) {
  def.new_game = [](engine::Group* view, const nlohmann::json& params) {
    return shell::new_minigame<HiddenGame>(view, "minigame_hidden", params);
  };
  def.on_show_will = [](shell::MinigameGame& game) {
    if (auto* hidden = dynamic_cast<HiddenGame*>(&game)) hidden->start();
  };
}

}  // namespace minigames::hidden
