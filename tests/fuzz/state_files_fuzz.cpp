// The state files of the documents folder, which a crash, a full disk or a person may have
// damaged. The first byte chooses the file; the rest is its content, read and then used through
// the app's own functions:
//   0 the session "session.dat"            3 the options file "options.data"
//   1 a JSON table file (loadTable)        4 the ad bookkeeping "lib_ads_data.json"
//   2 the medals "minigames_data.json"     5 the pending local notifications
#include <cstddef>
#include <cstdint>

#include "engine/device/device.h"
#include "engine/device/notifications.h"
#include "fuzz_env.h"
#include "lib_ads/lib_ads_v2.h"
#include "runtime/database.h"
#include "runtime/globals.h"
#include "runtime/load_save.h"
#include "runtime/utils.h"
#include "shell/lib_medals.h"

namespace {

using fuzzenv::json;
namespace medals = shell::lib_medals;

void session(fuzzenv::Fresh& env, const std::string& content) {
  env.write_doc("session.dat", content);
  runtime::utils::load_or_create_session();
  runtime::globals().session["music"] = false;
  runtime::utils::saveSession();
  runtime::utils::load_or_create_session();
}

void table(fuzzenv::Fresh& env, const std::string& content) {
  env.write_doc("table.json", content);
  auto t = runtime::utils::loadTable("table.json");
  if (!t) return;
  json copy = runtime::utils::copy_table(*t);
  runtime::utils::print_r(copy);
  runtime::utils::saveTable(copy, "table.json");
}

void medal_file(fuzzenv::Fresh& env, const std::string& content) {
  env.write_doc(medals::kDataFile, content);
  for (const auto& row : medals::medals_def()) {
    medals::count_of(row.minigame);
    medals::get_medal_id(row.minigame);
  }
  medals::add_score("minigame_cashier");
  for (std::optional<int> tier : {std::optional<int>(), std::optional<int>(1), std::optional<int>(3)})
    medals::next_total(medals::count_medals(tier));
  for (int id = 0; id <= 11; ++id) medals::get_medal_image(id);
}

void options(fuzzenv::Fresh& env, const std::string& content) {
  env.write_doc(runtime::database::kFile, content);
  runtime::database::new_();
  auto r = runtime::database::getRateDialog();
  runtime::database::setRateDialog(r.choice, r.date);
  runtime::database::getRateDialog();
}

void ads_data(fuzzenv::Fresh& env, const std::string& content) {
  env.write_doc("lib_ads_data.json", content);
  auto core = std::make_shared<lib_ads::LibAdsV2>();
  runtime::globals().lib_ads = core;
  core->load_data_file();
  core->should_update_settings();
  core->get_data("last_suspend");
  core->get_data("cnt", "ads_counter");
  core->log_ads_displayed({{"name", "interstitial_event"}, {"action", "displayed"}, {"provider", "admob"}});
  core->set_data("seen", true, "house");
  core->load_data_file();
}

void notifications(fuzzenv::Fresh& env, const std::string& content) {
  env.write_doc(engine::device::kLocalNotificationsFile, content);
  engine::device::schedule_notification(60, {{"alert", "Come back!"}});
  engine::device::cancel_notifications();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzzenv::Fresh env;
  const std::string content = fuzzenv::text(data + 1, size - 1);
  switch (data[0] % 6) {
    case 0: session(env, content); break;
    case 1: table(env, content); break;
    case 2: medal_file(env, content); break;
    case 3: options(env, content); break;
    case 4: ads_data(env, content); break;
    case 5: notifications(env, content); break;
  }
  return 0;
}
