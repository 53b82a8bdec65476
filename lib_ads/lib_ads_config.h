#pragma once
// The provider list: for each store, which ad networks this build may use.
#include <string_view>

namespace lib_ads {

// The list as the JSON text the unit yields: store key -> provider name -> true or false.
std::string_view lib_ads_config();

}  // namespace lib_ads
