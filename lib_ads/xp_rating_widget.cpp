/*
 * Turns a template's rating item into a display object with five stars, and a person icon with a
 * user count. Numbers from the item are tested and held to a range, or replaced by a default,
 * before they place anything. xp_star_frames and xp_users_text turn the raw values into what is
 * drawn and give nothing for an unusable one; new_rating_widget then leaves that half out and
 * still returns the object.
 */
#include "lib_ads/xp_rating_widget.h"

#include <algorithm>
#include <cmath>

#include "engine/display/display.h"
#include "lib_ads/lib_ads_utils.h"
#include "shell/lib_popups.h"

namespace lib_ads {

namespace {

using json = nlohmann::json;

constexpr const char* kStarSheet = "lib_ads/lib_ads_mivoka/star_rate.png";
constexpr const char* kPersonIcon = "lib_ads/lib_ads_mivoka/person_icon.png";
constexpr const char* kCountFont = "open_sans_regular_64";
constexpr double kGrey = 191.0 / 255.0;
constexpr size_t kMaxCountChars = 20;

// Infinity and NaN are refused here, because std::clamp would pass a NaN on into the layout.
std::optional<double> finite_number(const json& v) {
  auto d = to_number(v);
  if (!d || !std::isfinite(*d)) return std::nullopt;
  return d;
}

// A geometry value of the item held to [lo, hi]; def when missing or not a number.
double geometry(const json& p, const char* key, double def, double lo, double hi) {
  auto it = p.find(key);
  if (it == p.end()) return def;
  auto d = finite_number(*it);
  return d ? std::clamp(*d, lo, hi) : def;
}

// Present and neither false nor null.
bool shown(const json& p, const char* key) {
  // A 0 or an empty string therefore counts as shown.
  auto it = p.find(key);
  return it != p.end() && !it->is_null() && !(it->is_boolean() && !it->get<bool>());
}

// Takes three or four numbers, with alpha 1 when the fourth is missing, and holds each to 0..1:
// [2, 0, 0] gives opaque red. One bad entry gives the whole default grey, never a mix.
engine::Color count_color(const json& p) {
  engine::Color c(kGrey, kGrey, kGrey, 1);
  auto it = p.find("font_color");
  if (it == p.end() || !it->is_array() || it->size() < 3 || it->size() > 4) return c;
  double v[4] = {0, 0, 0, 1};
  for (size_t i = 0; i < it->size(); ++i) {
    if (!(*it)[i].is_number()) return c;
    double d = (*it)[i].get<double>();
    if (!std::isfinite(d)) return c;
    v[i] = std::clamp(d, 0.0, 1.0);
  }
  return engine::Color(v[0], v[1], v[2], v[3]);
}

std::shared_ptr<engine::ImageSheet> star_sheet() {
  std::vector<engine::SheetFrame> frames;
  // The frames stand in one column, 24 apart: the first starts at 2, the eleventh at 242 and ends
  // at 262, the sheet's height.
  for (int n = 1; n <= 11; ++n) frames.push_back({2, 2.0 + 24 * (n - 1), 20, 20});
  return engine::ImageSheet::frames(kStarSheet, frames, 22, 262);
}

}  // namespace

std::optional<std::array<int, 5>> xp_star_frames(const json& rating_value) {
  auto v = finite_number(rating_value);
  if (!v) return std::nullopt;
  // 3.7 gives 37 tenths, so n is 3 and k is 7: frames 11, 11, 11, 8, 1. 3.96 rounds to 40 tenths,
  // four full stars and an empty one. At 5 no star matches n + 1.
  const long tenths = std::lround(std::clamp(*v, 0.0, 5.0) * 10);
  const int n = static_cast<int>(tenths / 10), k = static_cast<int>(tenths % 10);
  std::array<int, 5> out{};
  for (int i = 1; i <= 5; ++i) out[i - 1] = i <= n ? 11 : i == n + 1 ? 1 + k : 1;
  return out;
}

std::optional<std::string> xp_users_text(const json& users_value) {
  if (users_value.is_null() || users_value.is_object() || users_value.is_array()) return std::nullopt;
  std::string text = text_form(users_value);
  // Cut before the grouping, so separators come on top of the 20 characters.
  if (text.size() > kMaxCountChars) text.resize(kMaxCountChars);
  return shell::lib_popups::comma_value(json(text));
}

runtime::GameObjectPtr new_rating_widget(const json& params, engine::Group* parent) {
  const json p = params.is_object() ? params : json::object();
  auto w = runtime::new_object({}, parent);
  w->params = p;
  const double item_width = geometry(p, "item_width", 205, 1, 1000);
  const double stars_min_x = geometry(p, "stars_min_x", 7, -1000, 1000);
  const double stars_max_x = geometry(p, "stars_max_x", 74, -1000, 1000);
  const double stars_scale = geometry(p, "stars_scale", 0.695, 0.1, 5);
  const double text_min_x = geometry(p, "text_min_x", 81, -1000, 1000);
  const double text_offset_x = geometry(p, "text_offset_x", 14, -1000, 1000);
  const double text_offset_y = geometry(p, "text_offset_y", 3, -1000, 1000);
  const double font_size = geometry(p, "font_size", 15, 4, 64);
  const double left = -item_width / 2;

  if (shown(p, "rating_show")) {
    if (auto frames = xp_star_frames(p.value("rating_value", json()))) {
      auto sheet = star_sheet();
      w->sprites["star_rate"] = sheet;
      // Stars are spaced as 16 wide but drawn 20 wide. With the defaults s is 11.12 and the gap is
      // (74 - 7 - 55.6) / 4 = 2.85.
      const double s = 16 * stars_scale;
      double g = (stars_max_x - stars_min_x - 5 * s) / 4;
      // When the range is too narrow for five stars they stand at step s, without a negative gap.
      if (!(g > 0)) g = 0;
      for (int i = 1; i <= 5; ++i) {
        engine::SpriteSequence seq{"stars", 1, 11, {}, 0, 0, false};
        auto star = engine::display::new_sprite(w.get(), sheet, {seq});
        star->set_frame((*frames)[i - 1]);
        star->set_size(20 * stars_scale, 20 * stars_scale);
        star->set_position(left + stars_min_x + s / 2 + (i - 1) * (s + g), -s / 2);
        const std::string name = "star_" + std::to_string(i);
        star->name = name;
        w->items[name] = star;
      }
    }
  }

  if (shown(p, "users_show")) {
    if (auto text = xp_users_text(p.value("users_value", json()))) {
      const double icon_x = left + text_min_x;
      auto icon = engine::display::new_image(w.get(), kPersonIcon, 11, 11);
      // The lower left corner is the anchor, so the icon stands on the base line.
      icon->set_anchor(0, 1);
      icon->set_position(icon_x, 0);
      icon->name = "person_icon";
      w->items["person_icon"] = icon;
      engine::TextStyle style;
      style.font = kCountFont;
      style.size = font_size;
      auto count = engine::display::new_text(w.get(), *text, 0, 0, style);
      count->set_anchor(0, 1);
      count->set_position(icon_x + text_offset_x, text_offset_y);
      auto c = count_color(p);
      count->set_text_color(c.r, c.g, c.b, c.a);
      count->name = "users";
      w->items["users"] = count;
    }
  }
  return w;
}

}  // namespace lib_ads
