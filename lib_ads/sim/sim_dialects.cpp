// The dialect of each simulated ad plugin module, one row each.
#include <cctype>

#include "lib_ads/sim/sim_network.h"

namespace lib_ads::sim {

namespace {

// A myTarget slot: a whole number of up to ten digits, as text or number.
bool mytarget_slot(const std::string&, const json& id) {
  if (id.is_number_unsigned() || (id.is_number_integer() && id.get<long long>() >= 0)) return true;
  if (!id.is_string()) return false;
  const std::string& s = id.get_ref<const std::string&>();
  if (s.empty() || s.size() > 10) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

Dialect mytarget() {
  Dialect d;
  d.module = "plugin.mivoka.lib_ads.mytarget";
  d.provider = "mytarget";
  d.event_name = "MyTargetEvent";
  d.functions = {
      {"init", {Call::init, "", -1, -1}},
      {"load_interstitial", {Call::load, "interstitial", 0, -1}},
      {"show_interstitial", {Call::show, "interstitial", -1, -1}},
      {"load_banner", {Call::load, "banner", 0, 1}},
      {"show_banner", {Call::show_banner, "banner", -1, -1}},
      {"hide_banner", {Call::hide_banner, "banner", -1, -1}},
      {"load_video", {Call::load, "rewarded", 0, -1}},
      {"show_video", {Call::show, "rewarded", -1, -1}},
  };
  d.id_ok = mytarget_slot;
  return d;
}

}  // namespace

const std::vector<Dialect>& dialects() {
  static const std::vector<Dialect> rows = {mytarget()};
  return rows;
}

}  // namespace lib_ads::sim
