#pragma once
// The built-in ad settings document: in force until a valid downloaded document is cached.
#include <string_view>

namespace lib_ads {

// The document as JSON text, in the form the ad settings endpoint answers.
std::string_view lib_ads_settings();

// The rewarded placement whose views the huawei rewarded hook limits.
inline constexpr const char* kRewardedPlacement = "shop_reward";

}  // namespace lib_ads
