// The start and the end of a visit: the crowd is written to the shoppers file when the world is
// torn down on the way to a minigame or the medals scene, and read back at the next start, where
// the shopper who played walks out, the medal is welcomed and the arrivals, the thief clock and
// the traffic start.
#include <cmath>
#include <set>

#include "engine/core/engine.h"
#include "hub/lib_shoppers.h"
#include "hub/market.h"
#include "hub/market_items.h"
#include "hub/market_view.h"
#include "runtime/utils.h"

namespace hub {

namespace sg = scene_game;
using json = nlohmann::json;
using lib_shoppers::Character;

namespace {

// The shopper who played stands here on the return, by the exit door and the board.
constexpr double kReturnX = 400;
// On a return the view shows the exit door, the board and that shopper.
constexpr double kReturnView = 330;
constexpr double kDoneFirstStepMs = 1000;
// A visit from elsewhere slides the view to a shopper who asks.
constexpr double kIntroDelay = 400, kIntroSlide = 1000, kIntroFallbackX = 1000;

void debug(const std::string& text) { runtime::utils::debug_line(sg::kTag, text); }

int draw(int lo, int hi) { return static_cast<int>(engine::engine().random().range(lo, hi)); }

// The file comes from the documents folder and the parameters from other scenes: every value is
// checked before it is used, and one out of range counts as absent.
std::optional<int> whole_in(const json& obj, const char* key, int lo, int hi) {
  if (!obj.is_object()) return std::nullopt;
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_number()) return std::nullopt;
  const double v = it->get<double>();
  if (!std::isfinite(v) || v != std::floor(v) || v < lo || v > hi) return std::nullopt;
  return static_cast<int>(v);
}

std::optional<std::string> text_of(const json& obj, const char* key,
                                   std::initializer_list<const char*> allowed) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_string()) return std::nullopt;
  const auto v = it->get<std::string>();
  for (const char* a : allowed)
    if (v == a) return v;
  return std::nullopt;
}

lib_shoppers::OutfitIndexes outfit_of(const json& skin) {
  lib_shoppers::OutfitIndexes o;
  o.eyes = whole_in(skin, "eyes", 1, 4);
  o.top = whole_in(skin, "top", 1, 5);
  o.bottom = whole_in(skin, "bottom", 1, 5);
  return o;
}

std::optional<double> place_of(const json& rec) {
  auto it = rec.find("x");
  if (it == rec.end() || !it->is_number()) return std::nullopt;
  const double x = it->get<double>();
  if (!std::isfinite(x) || x < sg::world_left || x > sg::world_width) return std::nullopt;
  return x;
}

}  // namespace

// ---- the file --------------------------------------------------------------------------------

std::optional<json> Market::load_data_file() const {
  if (!runtime::utils::fileExists(sg::store_file)) return std::nullopt;
  auto data = runtime::utils::loadTable(sg::store_file);
  if (data) debug("loaded saved data file");
  return data;
}

void Market::save_data_file(bool clear) {
  json out = json::object();
  if (!clear) {
    json list = json::array();
    for (const auto& name : shoppers) {
      auto s = std::dynamic_pointer_cast<Character>(item(name));
      if (!s || s->bad_boy || s->state == "leaving") continue;
      json r = {{"id", s->id}, {"x", s->x()}, {"animation", s->basket_kind}};
      if (s->crowd.lane) r["lane"] = *s->crowd.lane;
      if (!s->state.empty()) r["state"] = s->state;
      if (!s->active_view.empty()) r["active_view"] = s->active_view;
      if (s->crowd.minigame) r["minigame"] = *s->crowd.minigame;
      if (const auto& k = s->skin_params)
        r["skin"] = {{"eyes", k->eyes.value_or(1)},
                     {"top", k->top.value_or(1)},
                     {"bottom", k->bottom.value_or(1)}};
      if (s->goods_id) r["goods_id"] = *s->goods_id;
      list.push_back(std::move(r));
    }
    out["shoppers"] = std::move(list);
  }
  if (!runtime::utils::saveTable(out, sg::store_file)) debug("could not write the shoppers file");
}

// ---- the start of a visit --------------------------------------------------------------------

bool Market::restore_shoppers(const json& saved, bool success) {
  debug("load old shoppers");
  bool returned = false;
  std::set<int> ids;
  for (const auto& rec : saved) {
    const auto id = whole_in(rec, "id", 1, 10);
    if (!id) {
      debug("saved shopper skipped: " + rec.dump());
      continue;
    }
    // Two records of one character would share one id in the pool.
    if (ids.count(*id)) {
      debug("saved shopper skipped, id " + std::to_string(*id) + " twice");
      continue;
    }
    const auto state =
        text_of(rec, "state", {"entering", "idle", "walking", "waiting", "active", "done"});
    ShopperParams p;
    p.inside = true;
    p.id = id;
    if (state == "entering") {
      p.goods = true;
    } else {
      p.lane = whole_in(rec, "lane", 1, 3);
      p.animation = text_of(rec, "animation", {"basket", "trolley"});
      if (auto skin = rec.find("skin"); skin != rec.end()) p.skin = outfit_of(*skin);
      const auto goods = whole_in(rec, "goods_id", 1, 7);
      if (state == "active" && !returned) {
        // The shopper who played.
        returned = true;
        p.x = kReturnX;
        p.direction = -1;
        p.state = "active";
        p.success = success;
        p.goods = success;
        if (success) p.goods_id = goods;
        p.action_delay = kDoneFirstStepMs;
      } else {
        p.x = place_of(rec);
        p.goods = true;
        p.goods_id = goods;
        if (state == "waiting") {
          p.state = "waiting";
          p.minigame = whole_in(rec, "minigame", 1, 9);
          p.action_delay = sg::request_wait;
        } else {
          p.action_delay = 0;
        }
      }
    }
    if (spawn_shopper(p)) ids.insert(*id);
  }
  return returned;
}

void Market::start(const json& given) {
  auto& visit = *opts.visit;
  const json params = given.is_object() ? given : json::object();
  const bool success = params.value("success", json()) == true;
  const json scene = params.value("scene", json());

  visit.free_ids = shopper_ids();
  json saved = json::array();
  if (auto data = load_data_file()) {
    if (data->is_object())
      if (auto it = data->find("shoppers"); it != data->end() && it->is_array())
        saved = runtime::utils::copy_table(*it);
  }
  shoppers.clear();
  bool returned = false;
  if (!saved.empty()) returned = restore_shoppers(saved, success);
  save_data_file(true);

  if (!returned) {
    if (const auto id = whole_in(params, "character_id", 1, 10)) {
      ShopperParams p;
      p.inside = true;
      p.id = id;
      if (auto skin = params.find("character_skin"); skin != params.end())
        p.skin = outfit_of(*skin);
      p.x = kReturnX;
      p.lane = 1;
      p.direction = -1;
      p.state = "active";
      p.success = success;
      p.goods = success;
      p.action_delay = kDoneFirstStepMs;
      p.force_spawn = true;
      spawn_shopper(p);
      returned = true;
    }
  }

  const int crowd = draw(sg::start_shoppers_min, sg::start_shoppers_max);
  for (int missing = crowd - static_cast<int>(shoppers.size()); missing > 0; --missing) {
    ShopperParams p;
    p.inside = true;
    p.goods = true;
    if (count_minigames("active") < sg::min_requests) {
      p.force_minigame = true;
      p.action_delay = sg::request_wait;
    } else {
      p.action_delay = 0;
    }
    spawn_shopper(p);
  }

  if (scene == "minigame_thief") {
    returned = true;
    thief_animation(success);
    if (thief_run) thief_run->stamp_clock();
  }

  auto screen = visit.game.lock();
  auto view = screen ? screen->view() : nullptr;
  if (returned) {
    if (view) view->set_position(kReturnView);
    if (success) {
      if (auto board = scoreboard(); board && scene.is_string())
        board->give_medal(scene.get<std::string>());
      visit.rate_after_win = true;
    }
  } else {
    if (screen) screen->enable(false);
    std::optional<double> x;
    std::vector<double> all;
    for (const auto& name : shoppers) {
      auto s = std::dynamic_pointer_cast<Character>(item(name));
      if (!s) continue;
      all.push_back(s->x());
      if (!x && s->state == "waiting" && s->crowd.minigame) x = s->x();
    }
    if (!x && !all.empty()) x = all[static_cast<size_t>(draw(0, static_cast<int>(all.size()) - 1))];
    std::weak_ptr<sg::Screen> ws = screen;
    if (view)
      view->set_position(
          x.value_or(kIntroFallbackX), true,
          [ws] {
            if (auto s = ws.lock(); s && !s->is_destroyed()) s->enable(true);
          },
          kIntroSlide, kIntroDelay);
    else if (screen)
      screen->enable(true);
  }

  cancel_timer("spawn");
  std::weak_ptr<GameObject> w = weak();
  timers["spawn"] = engine::engine().timers().schedule(
      sg::spawn_interval,
      [w](engine::TimerEvent&) {
        if (auto self = std::static_pointer_cast<Market>(w.lock())) self->spawn_shopper();
      },
      0);
  start_bad_boy();
  start_traffic(true);
}

void Market::thief_animation(bool success) {
  debug(std::string("play thief_animation - success ") + (success ? "true" : "false"));
}

// ---- the end of a visit ----------------------------------------------------------------------

void Market::on_destroy() {
  destroying = true;
  engine::engine().frames().remove(frame_listener_);
  frame_listener_ = {};
  ambient_sound(false);
  traffic_sound(false);
  auto& visit = *opts.visit;
  // The crowd is kept only for a minigame or the medals scene; going home starts afresh.
  save_data_file(!visit.chosen_minigame.has_value());
  shoppers.clear();
  visit.free_ids.clear();
  visit.minigame_slots.reset();
  visit.chosen_minigame.reset();
  runtime::GameObject::on_destroy();
}

}  // namespace hub
