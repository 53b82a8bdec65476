#pragma once
// A whole rig for characters: every view of both kinds with the goods slots ("basket_fill_01",
// "basket_floor_fill", "trolley_fill") and their fillings, and a file for every animation of
// the animation table in its view (loops last 1 s, the others 0.5 s).
#include <string>

#include "hub/lib_shoppers.h"
#include "shoppers_env.h"

namespace character_fixture {

using nlohmann::json;
namespace ls = hub::lib_shoppers;

inline json rig() {
  auto region = [](double w, double h) {
    return json{{"x", 0}, {"y", 0}, {"width", w}, {"height", h}};
  };
  json fills = json::object();
  json goods = json::object(), trolley = json::object();
  for (int i = 1; i <= 7; ++i) {
    goods["basket_fill_0" + std::to_string(i)] = region(40, 20);
    trolley["trolley_fill_0" + std::to_string(i)] = region(80, 40);
  }
  fills["basket_fill_01"] = goods;
  fills["basket_floor_fill"] = goods;
  fills["trolley_fill"] = trolley;
  fills["body"] = {{"body", region(240, 520)}};
  return {
      {"bones", {{{"name", "root"}}, {{"name", "body"}, {"parent", "root"}, {"y", -260}}}},
      {"slots",
       {{{"name", "body"}, {"bone", "body"}, {"attachment", "body"}},
        {{"name", "basket_fill_01"}, {"bone", "body"}},
        {{"name", "basket_floor_fill"}, {"bone", "root"}},
        {{"name", "trolley_fill"}, {"bone", "root"}}}},
      {"skins", {{"default", fills}}},
      {"animations", json::object()},
  };
}

inline json sway(double length) {
  return {{"bones",
           {{"body",
             {{"rotate", {{{"time", 0}, {"angle", 0}}, {{"time", length}, {"angle", 5}}}}}}}}};
}

inline void write_rig(const std::filesystem::path& res) {
  for (const char* kind : {"boy", "girl"})
    for (const auto& [view, actions] : ls::shopper_animations) {
      shoppers_fixture::write(res, ls::skeleton_path(kind, view), rig());
      for (const auto& [action, moods] : actions)
        for (const auto& [mood, carries] : moods)
          for (const auto& [carry, list] : carries)
            for (const auto& e : list)
              shoppers_fixture::write(res, ls::animation_file(kind, view, e.name),
                                      sway(e.loop ? 1 : 0.5));
    }
}

}  // namespace character_fixture

struct CharacterEnv : ShoppersEnv {
  explicit CharacterEnv(uint64_t seed = 7) {
    character_fixture::write_rig(res);
    engine::engine().random().seed(seed);
  }
};

// The name of what the view plays on its track (empty when nothing).
inline std::string playing(const hub::lib_shoppers::CharacterView& v) {
  auto e = v.state ? v.state->current(0) : nullptr;
  return e && e->animation() ? e->animation()->name() : "";
}
