#pragma once
// The store-rating display a house-ad template can place: five stars filled to the rating and
// the number of users beside a person icon. Its origin is the middle of its width on the base
// line.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "runtime/lib_object.h"

namespace lib_ads {

// The sheet frame (1 empty .. 11 full) of each of the five stars, or nothing when the rating is
// not a number.
std::optional<std::array<int, 5>> xp_star_frames(const nlohmann::json& rating_value);
// The user count as the widget writes it ("1 234 567"), or nothing when there is no value.
std::optional<std::string> xp_users_text(const nlohmann::json& users_value);

// Makes the widget in parent from a template's rating item (which carries the creative's
// rating_value, users_value, rating_show and users_show). Its stars are items "star_1" ..
// "star_5", the icon "person_icon" and the count "users".
runtime::GameObjectPtr new_rating_widget(const nlohmann::json& params, engine::Group* parent);

}  // namespace lib_ads
