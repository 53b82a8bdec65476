// The rule that decides when the rate popup may come up, and what its answers change.
#include "runtime/database.h"
#include "runtime/globals.h"
#include "runtime/utils.h"

namespace runtime::utils {
namespace {

// Fires once in the app's life: the first call more than `rate_after_first_run` seconds after
// the first start marks the session and lets the popup come up regardless of the day rule.
bool first_run_rule(long long now) {
  auto& session = globals().session;
  const auto& s = globals().mivoka_settings;
  if (!s.contains("rate_after_first_run") || !s["rate_after_first_run"].is_number()) return false;
  if (session.value("first_day_rate", json()) == json(1)) return false;
  json first = session.value("first_run", json());
  double first_run = first.is_number() ? first.get<double>() : static_cast<double>(now);
  if (static_cast<double>(now) - first_run <= s["rate_after_first_run"].get<double>())
    return false;
  session["first_day_rate"] = 1;
  saveSession();
  return true;
}

}  // namespace

bool rateDialog() {
  database::new_();
  if (!state().showRateDialog || !setting_true("rateDialog")) return false;
  auto stored = database::getRateDialog();
  const long long now = epoch_now();
  const bool fired = first_run_rule(now);
  if (stored.choice != json(1)) return false;
  const double days = setting<double>("rate_after_days", 1);
  const bool day_passed =
      stored.date.is_number() && stored.date.get<double>() + 86400.0 * days <= now;
  if (!day_passed && !fired) return false;
  // Without the popup layer nothing can be shown, so nothing is reported as shown.
  if (!state().show_popup) return false;
  state().show_popup("rate_dialog", json::object(), rate_dialog_answer);
  return true;
}

void rate_dialog_answer(const json& event) {
  json index = event.is_object() ? event.value("index", json()) : json();
  if (index == json(2)) {
    database::setRateDialog(1, epoch_now());
  } else if (index == json(1)) {
    const std::string url = setting<std::string>("ReviewURL", "");
    if (state().open_url && !url.empty()) state().open_url(url);
    database::setRateDialog(2, epoch_now());
  }
}

}  // namespace runtime::utils
