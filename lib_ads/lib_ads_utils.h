#pragma once
// What the mediation core, the house-ad network, the simulated ads and every network adapter
// share: the log funnel to analytics, the test devices per store, the privacy flags, the switch
// for Android plugins and the install id kept in "adid.json".
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/numbers.h"

namespace lib_ads {

using json = nlohmann::json;

// ---- small helpers shared by the ad units ---------------------------------------------------

// True unless the value is absent (null) or false.
bool truthy(const json& v);
// The value read as a number: numbers as they are, texts holding a number (blanks around it
// allowed, hexadecimal with "0x"); nothing otherwise.
std::optional<double> to_number(const json& v);
// The value read by to_number as a whole number of I: nothing unless it is finite, whole and in
// I's range.
template <std::integral I>
std::optional<I> to_int(const json& v) {
  auto d = to_number(v);
  return d ? engine::checked_int<I>(*d) : std::nullopt;
}
// The plain text of a value: texts as they are, numbers in their shortest form ("4", "0.1"),
// "true"/"false", "nil" for null, the JSON text for records and lists.
std::string text_form(const json& v);
// One debug line "<TAG> (<epoch seconds>): <text>" when the setting `debug` is true.
void debug_print(std::string_view tag, std::string_view text);
// A debug dump: the label and the value's JSON text (debug builds only).
void debug_dump(std::string_view tag, std::string_view label, const json& value);

// ---- the utilities' state --------------------------------------------------------------------

class LibAdsUtils {
 public:
  // Settled on first use from the configuration of that moment.
  LibAdsUtils();

  // Turns an adapter's step record {category, action, label} into analytics events.
  void log(const json& record);
  // The test device ids of a store (the running one when empty); nothing for stores without.
  std::optional<std::vector<std::string>> get_test_devices(const std::string& store = "") const;
  // The saved install id; nothing when there is no file or it holds no id.
  std::optional<std::string> load_adid();
  // Stores the id in "adid.json" (nothing without an id).
  void save_adid(const std::optional<std::string>& adid, bool uuid = false);
  // Removes "adid.json".
  void delete_adid();

  std::string ADID_FILENAME = "adid.json";
  std::optional<std::string> ADID;
  bool use_android_plugins = false;
  bool gdpr_request = false;
  bool gdpr_consent = false;
  bool vungle_restrict_device_id = true;

 private:
  std::string store_;
  bool logging_disabled_ = false;
};

// The utilities of the running engine.
LibAdsUtils& lib_ads_utils();

// The actions of the log funnel that reach analytics, in order.
const std::vector<std::string>& analytics_actions();

}  // namespace lib_ads
